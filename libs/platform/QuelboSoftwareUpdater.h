#pragma once

#include <QObject>

// The application's own updater. Debian's package manager updates Quelbo,
// so the standard updater never accepts a check: it reports that none can
// start and a requested one does nothing. Another updater (a test's) says
// when a check can start through canCheckForUpdatesChanged, from any thread.
class QuelboSoftwareUpdater : public QObject {
    Q_OBJECT
public:
    explicit QuelboSoftwareUpdater(QObject *parent = nullptr);
    ~QuelboSoftwareUpdater() override;

    virtual bool canCheckForUpdates() const;
    // A check the user asked for; the updater shows whatever follows.
    virtual void checkForUpdates();

Q_SIGNALS:
    void canCheckForUpdatesChanged(bool canCheck);
};
