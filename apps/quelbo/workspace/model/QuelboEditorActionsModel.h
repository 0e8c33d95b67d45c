#pragma once

#include "QuelboEditorCaretStatus.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QTimer>

#include <functional>
#include <optional>

class QuelboActiveEditor;
class QuelboHelperClient;
class QuelboWorkspaceRuntime;
class QuelboProjectStore;
class QuelboToolResultsModel;

// The editor menu's actions on the active document: problem navigation,
// Reformat Code and Optimize Imports, Extract Variable and Extract Method,
// and the one-line status they (and saving, and the run side) report
// through. The transforms never touch the file on disk: they hand a copy of
// the buffer to a tool and put the answer back as one undoable edit, only
// when the user neither switched files nor typed. Each change of the state
// is announced with changed(). The selected file, its caret, opening a file
// and the window's error alert belong to the documents: it asks the window
// for them through its hooks.
class QuelboEditorActionsModel : public QObject {
    Q_OBJECT
public:
    struct State {
        // Cleared 4 seconds after it was set unless replaced meanwhile.
        std::optional<QString> status;
        // A transform runs; a second one is not started.
        bool transformRunning = false;
    };

    struct Hooks {
        // The file the editor shows, as it was opened, and where its caret stands.
        std::function<std::optional<QUrl>()> selectedFile;
        std::function<QuelboEditorCaretStatus()> caret;
        // Opens the file at the line, once unsaved changes are settled.
        std::function<void(const QUrl &fileURL, qint64 line)> openFile;
        // Shows the window's error alert.
        std::function<void(const QString &message)> showError;
    };

    // The transforms run through the window's runtime and ask the window's
    // Helper through helper.
    QuelboEditorActionsModel(const QUrl &projectURL, QuelboActiveEditor &editor, QuelboProjectStore &projectStore,
                             QuelboHelperClient &helper, QuelboWorkspaceRuntime &runtime,
                             QuelboToolResultsModel &toolResults, Hooks hooks, QObject *parent = nullptr);

    const State &state() const { return state_; }

    // A one-line status cleared 4 seconds later unless replaced.
    void setStatus(const QString &status);

    // ---- Problems -------------------------------------------------------------------
    // Opens the next (or previous) diagnostic after the caret in the
    // navigation order, wrapping round at either end.
    void goToAdjacentDiagnostic(bool forward);

    // ---- Transforms -----------------------------------------------------------------
    // A Python file is selected and no transform runs.
    bool canTransformSelectedFile() const;
    // Optimize Imports (true) or Reformat Code (false) of the editor's text.
    void optimizeImports(bool organizesImports);
    // Extract Method (true) or Extract Variable (false) of the selection.
    void extractVariable(bool extractsMethod, const QString &name);

Q_SIGNALS:
    void changed();

private:
    std::optional<QUrl> selectedFile() const;
    // The transforms' shared start: a non-Python file is refused with the
    // status, a second request while one runs is ignored, "TITLE…" is shown.
    // Gives the standardized path of the file being transformed.
    std::optional<QString> beginEditorTransform(const QString &title);
    // Their shared end: the tool's text replaces the buffer as one undoable
    // edit, only while the same file is active and still holds startText;
    // unchangedStatus, when given, is shown instead of an edit that changes
    // nothing.
    void applyEditorTransform(const QString &title, const QString &path, const QString &startText,
                              const QString &busyWords, const QString &newText, const QString &toolLabel,
                              const std::optional<QString> &unchangedStatus);
    void finishEditorTransform(const QString &status);

    QUrl projectURL_;
    QuelboActiveEditor &editor_;
    QuelboProjectStore &projectStore_;
    QuelboHelperClient &helper_;
    QuelboWorkspaceRuntime &runtime_;
    QuelboToolResultsModel &toolResults_;
    Hooks hooks_;
    State state_;
    // Ends the newest status; each new status starts it again, so an older
    // one's time never cuts a newer one short.
    QTimer statusExpiry_;
};
