#pragma once

#include "QuelboHelperInstallerDownloadError.h"

#include "libs/helper_protocol/QuelboHelperReleaseTypes.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QThreadPool;
class QuelboHelperClient;
class QuelboHelperDownloadSession;

// Brings a released Quelbo Helper onto the user's disk and installs it:
// asks where to keep the release archive, downloads it, checks its length
// and SHA-256 against the release, keeps the verified copy where the user
// chose, then installs the Helper program from it and starts it. The
// verified archive can be installed again later without a download. One
// model for the process, on the main thread; nothing of it is stored.
class QuelboHelperInstallerDownload final : public QObject {
    Q_OBJECT

public:
    using HelperRelease = QuelboHelperWire::HelperRelease;

    struct State {
        double progress = 0;               // of the download; 1 once verified and kept
        bool isDownloading = false;
        bool isVerifying = false;          // checking and keeping the copy
        bool isOpening = false;            // installing the program and starting it
        bool isChoosingDestination = false;
        std::optional<QString> installerPath; // the verified archive where the user chose
        bool hasOpenedInstaller = false;   // installed and started since the last start or reset
        std::optional<QString> statusMessage;
        std::optional<QString> errorMessage;

        bool isBusy() const { return isChoosingDestination || isDownloading || isVerifying || isOpening; }
        bool operator==(const State &) const = default;
    };

    // Asks where to keep the archive, starting from the suggested path, and
    // answers once, on the main thread: a path, or nothing when the user
    // declined.
    using ChooseDestination = std::function<void(const QString &suggestedPath, std::function<void(std::optional<QString>)> answer)>;
    // What the model asks of its surroundings; tests give their own.
    struct Services {
        // The views set the application's save dialog (setDestinationChooser);
        // without one, nothing is downloaded.
        ChooseDestination chooseDestination;
        // Starts the installed Helper (or restarts an older one that is
        // running) and tells whether it answers.
        std::function<QFuture<bool>()> startHelper;
        QString installedProgramPath; // where the Helper program is installed
        QString temporaryRoot;        // where downloads and unpacking happen; the system's when empty
        QString downloadsFolder;      // where the dialog starts
        QThreadPool *pool = nullptr;  // file work; the application's pool when none
        int idleTimeoutMs = 60'000;
    };

    // Over the application's Helper client.
    static Services defaultServices(QuelboHelperClient &client);

    explicit QuelboHelperInstallerDownload(Services services, QObject *parent = nullptr);
    ~QuelboHelperInstallerDownload() override;

    const State &state() const { return state_; }
    bool isBusy() const { return state_.isBusy(); }

    // Starts with the question where to keep the archive. onDestinationChosen
    // hears true just before the download starts, false when the user
    // declined. Does nothing while busy.
    void start(const HelperRelease &release, std::function<void(bool)> onDestinationChosen = {});
    void setDestinationChooser(ChooseDestination choose);
    // Installs from the verified archive again (checked once more first).
    void openInstaller();
    // Stops the download and the installing at once; a verification under
    // way runs to its end and a passed one is not recorded.
    void cancel();
    // Forgets the outcome of an earlier run while nothing runs.
    void reset();

    // The texts of the phases, for the views that repeat them.
    static QString downloadingText(const QString &version);
    static QString installedText();

Q_SIGNALS:
    void changed();

private:
    void update(const std::function<void(State &)> &change);
    void forgetOutcome();
    void startDownload(const HelperRelease &release, const QString &destination);
    void verify(quint64 run, const HelperRelease &release, const QString &downloaded, const QString &destination);
    void endRun(quint64 run);
    QThreadPool *pool() const;

    Services services_;
    State state_;
    std::optional<HelperRelease> installerRelease_;
    QPointer<QuelboHelperDownloadSession> session_;
    quint64 run_ = 0;       // the download that counts; a cancel moves it on
    quint64 openRun_ = 0;   // the same for installing
    // Set by a cancel while an install runs, so the install leaves the Helper alone.
    std::shared_ptr<std::atomic_bool> installCancelled_;
};
