#pragma once

#include <QObject>

#include <memory>

class QuelboSoftwareUpdater;

// The process-wide owner of the software updater. It mirrors on the main
// thread whether a check for updates can start now, so "Check for Updates…"
// follows it; the updater's values, its first one included, arrive through
// the event loop.
class QuelboUpdaterController : public QObject {
    Q_OBJECT
public:
    // Made on first use with the standard updater, which never accepts a check.
    static QuelboUpdaterController &shared();

    explicit QuelboUpdaterController(std::unique_ptr<QuelboSoftwareUpdater> updater, QObject *parent = nullptr);
    ~QuelboUpdaterController() override;

    bool canCheckForUpdates() const { return canCheckForUpdates_; }
    QuelboSoftwareUpdater &updater() const { return *updater_; }
    // A user-initiated check; the updater shows everything that follows.
    void checkForUpdates();

Q_SIGNALS:
    void canCheckForUpdatesChanged(bool canCheck);

private:
    void setCanCheckForUpdates(bool canCheck);

    std::unique_ptr<QuelboSoftwareUpdater> updater_;
    bool canCheckForUpdates_ = false;
};
