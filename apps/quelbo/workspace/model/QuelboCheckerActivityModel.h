#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <optional>

class QuelboHelperClient;

// What the window knows of its project's checker: whether it analyses, and
// since when, be it the application's own warm language server or the
// Helper's (asked once a second, only while a language request to it waits
// or it last said it analyses). While it does, changed() comes every second
// as well, so that what shows the time counts. It also tells both servers
// whether the window is in use, so that they are kept while it is.
class QuelboCheckerActivityModel : public QObject {
    Q_OBJECT
public:
    explicit QuelboCheckerActivityModel(const QString &projectPath, QuelboHelperClient &helper,
                                        QObject *parent = nullptr);
    ~QuelboCheckerActivityModel() override;

    std::optional<std::chrono::steady_clock::time_point> analysingSince() const;
    // "Analysing project… 8 s" while the server analyses.
    std::optional<QString> statusText() const;

    // The window is active (in use) or no longer is. The Helper hears of it
    // only for a project whose language requests it answers, and again at
    // most once a minute while the window stays in use.
    void setWindowInUse(bool inUse);

    static constexpr std::chrono::seconds helperPollInterval{1};
    static constexpr std::chrono::minutes helperInUseInterval{1};

Q_SIGNALS:
    void changed();

private:
    void take();
    void helperRequestsChanged(const QString &projectPath);
    void pollHelper();
    void tellHelperInUse(bool inUse);
    void setHelperSince(std::optional<std::chrono::steady_clock::time_point> since);

    QString projectPath_;
    QuelboHelperClient *helper_;
    int watch_ = 0;
    std::optional<std::chrono::steady_clock::time_point> localSince_;
    std::optional<std::chrono::steady_clock::time_point> helperSince_;
    QTimer tick_;
    QTimer helperPoll_;
    bool helperPollInFlight_ = false;
    bool windowInUse_ = false;
    QTimer helperInUse_;
    bool helperToldInUse_ = false;
};
