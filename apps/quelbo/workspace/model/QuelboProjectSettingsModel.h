#pragma once

#include "QuelboProjectSettingsError.h"

#include "apps/quelbo/project/QuelboProjectSettingsTypes.h"

#include <QFuture>
#include <QObject>
#include <QString>
#include <QUrl>

#include <expected>
#include <functional>
#include <optional>

class QuelboHelperClient;
class QuelboHelperStatusModel;
class QuelboProjectStore;
class QuelboRunModel;
class QuelboSettingsStore;
class QuelboWorkspaceRuntime;
struct QuelboProjectSnapshot;

// A project window's settings: whether the settings dialog shows and at
// which section, whether the clone dialog shows, the reads of the Helper and
// the project environment the dialog asks for, and the apply of what the
// user saved; and which run configuration the toolbar runs. The settings
// live in the project store; the Helper's answers go to the Helper status
// model and the toolbar's configurations to the run model, which announce
// them. Its own state is announced with changed(). The selected document
// and what the window reads again after an apply it asks of the window
// through its hooks.
class QuelboProjectSettingsModel : public QObject {
    Q_OBJECT
public:
    struct State {
        bool projectSettingsPresented = false;
        QuelboProjectSettingsSection projectSettingsInitialSection = QuelboProjectSettingsSection::interpreter;
        bool cloneRepositoryPresented = false;
    };

    struct Hooks {
        // The selected file when it is a Python file.
        std::function<std::optional<QUrl>()> selectedPythonFile;
        // After an apply: what depends on the Helper and the interpreter is read again.
        std::function<void()> settingsApplied;
    };

    struct Parts {
        QuelboProjectStore &projectStore;
        QuelboSettingsStore &defaults;
        QuelboHelperClient &helperClient;
        QuelboHelperStatusModel &helperStatus;
        QuelboRunModel &runModel;
        const QuelboWorkspaceRuntime &runtime;
    };

    using Outcome = std::expected<QuelboProjectSettingsHelperStatus, QuelboProjectSettingsError>;

    // Runs the toolbar's current selected file unless the project's last
    // run was a stored configuration.
    QuelboProjectSettingsModel(const QUrl &projectURL, Parts parts, Hooks hooks, QObject *parent = nullptr);

    const State &state() const { return state_; }

    // ---- The dialogs ---------------------------------------------------------------
    void presentProjectSettings(QuelboProjectSettingsSection section);
    void editRunConfigurations();
    // Closes the settings dialog; its snapshot stays until the next opening.
    void dismissProjectSettings();
    // The clone dialog, or the Helper set-up when there is no Helper to clone with.
    void presentCloneRepository();
    void dismissCloneRepository();

    // ---- What the settings dialog reads and saves ------------------------------------
    QFuture<QuelboProjectSettingsHelperStatus> refreshHelperStatus();
    // Makes the environment of the dialog's current choice ready for the editor tools.
    // The project's .venv is made or used only in a folder the user trusts:
    // an untrusted folder is asked about first, and Don't Trust ends it
    // with folderNotTrusted, having run nothing.
    QFuture<Outcome> loadProjectEnvironment(QuelboInterpreterMode mode, const QString &customInterpreterPath);
    // How the window asks whether to trust the folder: `answered` gets the
    // user's answer (true once the folder is trusted).
    using TrustQuestion = std::function<void(std::function<void(bool trusted)> answered)>;
    void setTrustQuestion(TrustQuestion ask) { askToTrust_ = std::move(ask); }
    // Saves every choice with one write, closes the dialog and has the
    // Helper state read again. When the write is refused nothing changes and
    // the dialog stays; the reason comes back.
    std::expected<void, QString> applyProjectSettings(const QuelboProjectSettingsResult &result);

    // ---- The toolbar's run configuration ----------------------------------------------
    QString activeRunConfigurationName() const;
    QString runTargetName() const;
    bool canRunActiveConfiguration() const;
    // A detected configuration the project does not hold yet joins it.
    void selectRunConfiguration(const QString &id);
    void setUsesCurrentSelectedFileRunConfiguration(bool uses);
    void refreshToolbarRunConfigurations();

Q_SIGNALS:
    void changed();

private:
    QuelboProjectSettingsHelperStatus settingsStatus(const QuelboProjectSnapshot &snapshot) const;
    QFuture<Outcome> prepareEnvironment(const std::optional<QString> &customPath);
    bool usesCurrentSelectedFile() const;

    QUrl projectURL_;
    Parts parts_;
    Hooks hooks_;
    State state_;
    TrustQuestion askToTrust_;
};
