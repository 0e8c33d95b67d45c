#pragma once

#include "apps/quelbo/helper_client/QuelboHelperClient.h"
#include "apps/quelbo/project/QuelboProjectSnapshot.h"
#include "libs/helper_protocol/QuelboHelperEnvironmentTypes.h"
#include "libs/helper_protocol/QuelboHelperPipTypes.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// What a project window knows of the Helper: whether it answers and which
// version, whether its set-up dialog shows and for which version, the
// project environment it last reported with its packages, and the project
// snapshots read with it. It asks the Helper for its status itself and
// follows its connection; what the window runs on the Helper starts and
// stops through the hooks. It changes only through its operations, each
// followed by changed().
class QuelboHelperStatusModel : public QObject {
    Q_OBJECT
public:
    // The Helper version the window asks for unless an action needs a newer one.
    static const QString baseRequiredVersion;

    struct State {
        bool helperAvailable = false;
        std::optional<QString> helperVersion;
        // Why the Helper's features are off although it may answer (a
        // required update set aside); none otherwise.
        std::optional<QString> helperHeldOffReason;
        bool helperStatusChecked = false;
        // The Helper is installed here (Quelbo starts it when it is not
        // running), and why it is not running when it could not be started:
        // such a Helper is started, never set up again.
        bool helperInstalled = false;
        std::optional<QString> helperStartFailure;
        bool helperSetupPresented = false;
        QString helperRequiredVersion = baseRequiredVersion;
        std::optional<QuelboProjectSnapshot> projectNeedSnapshot;
        // The project environment as the Helper last reported it.
        QString environmentStatus = QStringLiteral("Checking project environment\u2026");
        QStringList installedPackages; // "name version", or as the environment listed them
        QList<QuelboHelperWire::PythonPackage> pythonPackages;
        // The newest versions are asked of the package indexes after the
        // installed list is shown: while they are on their way, and why
        // they did not come.
        bool latestVersionsPending = false;
        std::optional<QString> latestVersionsFailure;
        std::optional<QuelboProjectSnapshot> projectSettingsSnapshot; // while the settings dialog shows
    };

    struct Hooks {
        // What the project needs, read with the Helper's status (none when
        // the Helper is not there).
        std::function<QuelboProjectSnapshot(const std::optional<QuelboHelperClient::HelperStatus> &)> projectSnapshot;
        // The status check found the Helper: what the window shows of it is loaded.
        std::function<void()> helperAvailable;
        // The check found none: what ran on it stops.
        std::function<void()> helperUnavailable;
    };

    // The process's Helper feature gate decides, with the Helper's answer,
    // whether its features are on; the status is read again when it changes.
    explicit QuelboHelperStatusModel(QuelboHelperClient &client, Hooks hooks = {}, QObject *parent = nullptr);

    const State &state() const { return state_; }

    // ---- Connection --------------------------------------------------------------
    // Asks the Helper for its status; the project's needs, or what the
    // window runs on the Helper, follow the answer.
    void refreshDependentState();
    // The connection dropped (nothing is asked of the Helper then, which
    // would start it again) or was made again: unless the window already
    // knows the Helper is there or a check is under way, the full check runs
    // as at opening.
    void handleConnectionChange(bool connected);
    // Branch operations need Helper 0.5.0 or later.
    bool supportsBranchOperations() const;
    // The answer of a status request: the status counts as checked.
    void reportStatus(bool available);
    void reportStatus(bool available, const std::optional<QString> &version);
    // The connection dropped; what was checked stays checked.
    void connectionLost();
    // The user asks for the installed Helper to be started (after it kept
    // ending or could not start): it is tried again from a fresh count.
    void startHelper();
    // What the window says when the Helper it used ended and was started again.
    static QString restartedNotice() { return QStringLiteral("Quelbo Helper stopped and was started again"); }
    // The status is read again at the next chance (after a run, an install,
    // the set-up dialog, another window's news).
    void invalidateStatus();

    // ---- The set-up dialog ---------------------------------------------------------
    // Shows the dialog; an action that needs a newer Helper than the base
    // names its version. An installed Helper that is not running is started
    // instead.
    void presentSetup(const std::optional<QString> &requiredVersion = std::nullopt);
    // Closes it: the version asked for is the base again and the status is read again.
    void dismissSetup();

    // ---- The project environment ----------------------------------------------------
    void setEnvironmentStatus(const QString &status);
    // The environment's line ("Python 3.11 \u00B7 .venv", or that the .venv is
    // missing) and its package names, without versions yet.
    void setEnvironment(const QuelboHelperWire::ProjectEnvironment &environment);
    // No environment to list: the packages are forgotten and the line says why.
    void clearEnvironment(const QString &status);
    // The installed packages with their versions.
    void setPackages(const QList<QuelboHelperWire::PythonPackage> &packages);
    // The versions could not be listed: the names stay, the line says why.
    void failPackages(const QString &reason);
    // The newest versions are being asked for; a list set meanwhile keeps
    // the newest versions last known for packages whose version it keeps.
    void beginLatestVersions();
    // The newest version of each package that has one above its own, by
    // lower-cased name; a package not named is up to date.
    void setLatestVersions(const QHash<QString, QString> &latest);
    // The indexes did not answer: the installed list stays as it is.
    void failLatestVersions(const QString &reason);

    // ---- Snapshots -----------------------------------------------------------------
    void setProjectNeedSnapshot(const QuelboProjectSnapshot &snapshot);
    // While the settings dialog shows, its snapshot follows too.
    void publishSnapshot(const QuelboProjectSnapshot &snapshot, bool settingsShown);
    void setSettingsSnapshot(const std::optional<QuelboProjectSnapshot> &snapshot);

Q_SIGNALS:
    void changed();
    // A line for the window's status bar (the Helper was started again).
    void notice(const QString &text);

private:
    void followStatus(const std::optional<QuelboHelperClient::HelperStatus> &status);

    QuelboHelperClient &client_;
    Hooks hooks_;
    State state_;
    int statusChecksUnderWay_ = 0;
    // The Helper the window used ended: the check under way starts it again.
    bool restartingAfterLoss_ = false;
};
