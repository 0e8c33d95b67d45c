#pragma once

#include "QuelboProjectInterpreterSettingsPresentation.h"
#include "QuelboProjectSettingsState.h"

#include "apps/quelbo/project/QuelboProjectAccessPresentation.h"

#include <QFuture>
#include <QWidget>

#include <expected>
#include <functional>

class QStackedWidget;
class QTabBar;
class QuelboProjectEditorSettingsView;
class QuelboProjectInterpreterSettingsView;
class QuelboProjectRunSettingsView;
class QuelboProjectSettingsFooter;
class QuelboProjectSettingsHeader;
class QuelboProjectTaskSettingsView;

// The project settings dialog's content: a header naming the project, the
// four sections, and Cancel and Save. It edits a private copy of the
// settings; nothing reaches the project before Save hands one result to
// its host, and Cancel drops every edit. Work it starts (a Helper refresh, a
// Pyright install) reports back only while the view exists.
class QuelboProjectSettingsView : public QWidget {
    Q_OBJECT
public:
    using HelperStatus = QuelboProjectSettingsHelperStatus;
    using InstallOutcome = std::expected<HelperStatus, QString>;

    // What leaves the dialog; the host binds them.
    struct Actions {
        std::function<void()> openProject;
        // Empty where the application cannot download the Helper.
        std::function<void()> openHelperDownload;
        std::function<QFuture<HelperStatus>()> refreshHelperStatus;
        // Prepares the project environment, editor tools included, for a
        // mode and custom path; fails with a message.
        std::function<QFuture<InstallOutcome>(QuelboInterpreterMode, const QString &)> installPyright;
        // Writes the result; the reason when it could not, and the dialog
        // then stays open with what was typed.
        std::function<std::expected<void, QString>(const QuelboProjectSettingsResult &)> save;
        std::function<void()> cancel;
    };

    // The file panels; each gives the chosen path, or nothing when cancelled.
    struct Panels {
        std::function<std::optional<QString>(const std::optional<QString> &projectRoot)> chooseScript;
        std::function<std::optional<QString>()> chooseInterpreter;
        std::function<std::optional<QString>(const QString &title, const QString &currentPath)> chooseDirectory;
        static Panels fileDialogs(QWidget *parent);
    };

    QuelboProjectSettingsView(const QuelboProjectSettingsInitialState &initial, QuelboProjectSettingsSection section,
                              QuelboProjectAccessStatus accessStatus, Actions actions, QWidget *parent = nullptr,
                              std::optional<Panels> panels = std::nullopt);
    ~QuelboProjectSettingsView() override;

    // Shown in place of a folder path when the window has no folder.
    static QString noProjectFolderText() { return QStringLiteral("No project folder selected."); }

    const QuelboProjectSettingsEditState &state() const { return state_; }
    // Changes the edit state and shows the result everywhere.
    void edit(const std::function<void(QuelboProjectSettingsEditState &)> &change);
    QuelboProjectInterpreterSettingsPresentation interpreterPresentation() const;
    std::optional<QString> saveValidationMessage() const;

    void selectSection(QuelboProjectSettingsSection section);
    void save();
    void cancel();
    void refreshHelperStatus();
    void installPyright();
    void installPyrightIfNeeded();
    void chooseCustomInterpreter();
    void chooseScript();
    void chooseDirectory(const QString &title, QString QuelboProjectSettingsEditState::*field);
    void openHelperDownload();
    bool canOpenHelperDownload() const { return bool(actions_.openHelperDownload); }

    QuelboProjectSettingsHeader *header() const { return header_; }
    QuelboProjectSettingsFooter *footer() const { return footer_; }
    QTabBar *sectionBar() const { return sections_; }
    QuelboProjectInterpreterSettingsView *interpreterView() const { return interpreter_; }
    QuelboProjectRunSettingsView *runView() const { return run_; }
    QuelboProjectTaskSettingsView *taskView() const { return tasks_; }
    QuelboProjectEditorSettingsView *editorView() const { return editor_; }

    QSize sizeHint() const override { return {800, 580}; }

private:
    void refresh();
    QWidget *formPage(QWidget *section);

    QuelboProjectSettingsEditState state_;
    QuelboProjectAccessStatus accessStatus_;
    Actions actions_;
    Panels panels_;
    QString automaticCheckKey_;
    QuelboProjectSettingsHeader *header_;
    QTabBar *sections_;
    QStackedWidget *pages_;
    QuelboProjectInterpreterSettingsView *interpreter_;
    QuelboProjectRunSettingsView *run_;
    QuelboProjectTaskSettingsView *tasks_;
    QuelboProjectEditorSettingsView *editor_;
    QuelboProjectSettingsFooter *footer_;
    bool refreshing_ = false;
};
