#pragma once

#include "QuelboDocumentViewState.h"

#include "apps/quelbo/workspace/chrome/model/QuelboWorkspaceLayoutModes.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QuelboActiveEditor;
class QuelboDocumentStateModel;
class QuelboDocumentsFileOperationsHost;
class QuelboGitModel;
class QuelboNavigationModel;

// The tabs of a project window and the selected file: opening (one request
// at a time, the newest winning, large files only after a question), closing,
// the question about unsaved changes before the selection moves, and what
// each file shows (editor or preview, the native editor's view state). The
// tabs emit tabsChanged() when their list changes, selectedFileChanged() when
// another file is selected, viewModeChanged() and questionChanged() for the
// rest; typing never reaches them.
class QuelboEditorTabsModel : public QObject {
    Q_OBJECT
public:
    using Continuation = std::function<void()>;

    // The window's parts the tabs work with.
    struct Parts {
        QuelboActiveEditor &editor;
        QuelboNavigationModel &navigation;
        QuelboGitModel &git;
        QuelboDocumentStateModel &documents;
    };

    struct Hooks {
        // The editor setting "autoSave"; empty: the settings document's value.
        std::function<bool()> autoSave;
        // The window's error alert.
        std::function<void(const QString &message)> showError;
        // Saves the selected file; `done` runs when it is clean after.
        std::function<void(Continuation done)> saveThenContinue;
    };

    QuelboEditorTabsModel(const QUrl &projectURL, Parts parts, Hooks hooks, QObject *parent = nullptr);

    // Tabs in order, each file once.
    const QList<QUrl> &openFiles() const { return openFiles_; }
    // As it was opened, not standardized.
    const std::optional<QUrl> &selectedFileURL() const { return selectedFileURL_; }
    bool isSelected(const QUrl &fileURL) const;
    bool isSelectedFilePython() const;
    QString selectedFileDisplayName() const;
    static bool isPreviewable(const QUrl &fileURL);
    // The editor setting "autoSave" as this window reads it.
    bool autoSaveEnabled() const;

    // ---- Opening and closing ----------------------------------------------------------
    void openFile(const QUrl &fileURL);
    void openFile(const QUrl &fileURL, qint64 line);
    // Opens the file with `length` characters from the place selected (a
    // search result: the occurrence itself).
    void openFileSelecting(const QUrl &fileURL, qint64 line, qint64 column, qint64 length);
    // Opens the file at the place, once unsaved changes are settled, without
    // adding to the history (Back and Forward do).
    void openWithoutHistory(const QUrl &fileURL, qint64 line, qint64 column);
    // main.py, else README.md, when the project has one.
    void openDefaultFile();
    // A file over the large-file size waits for the user before it is opened.
    const std::optional<QUrl> &largeFileConfirmationURL() const { return largeFileConfirmationURL_; }
    // The answers to "Open Large File?".
    void openLargeFileReadOnly();
    void cancelLargeFileOpen();
    void closeFile(const QUrl &fileURL);
    void closeFileWithoutSaving(const QUrl &fileURL);
    // Save As moved the selected file's text to `to`: its tab and view state follow.
    void moveSelectedTab(const QUrl &to);

    // ---- Tabs across restarts -----------------------------------------------------------
    // A tab and where its caret stood when it was last seen.
    struct TabPlace {
        QUrl fileURL;
        qint64 line = 1;
        qint64 column = 1;
        bool operator==(const TabPlace &) const = default;
    };
    // The tabs in order, the selected one's place being its caret now.
    QList<TabPlace> tabPlaces() const;
    // The tabs of an earlier session come back: listed in their order, the
    // `selected` one opened at its place, each other one at its own place
    // the first time it is selected. Nothing happens when tabs are open.
    void restoreTabs(const QList<TabPlace> &tabs, qsizetype selected);

    // ---- Unsaved changes ----------------------------------------------------------------
    // The file whose unsaved changes wait for an answer before the selection moves.
    const std::optional<QUrl> &unsavedChangesConfirmationURL() const { return unsavedChangesConfirmationURL_; }
    void resolveUnsavedChanges(const std::optional<QUrl> &target, Continuation continuation);
    Continuation takeUnsavedChangesContinuation();
    // The unsaved-changes answer "Don't Save": the file counts as clean and
    // the pending action runs.
    void discardUnsavedChangesAndContinue();

    // ---- What each file shows -----------------------------------------------------------
    QuelboEditorViewMode viewMode(const std::optional<QUrl> &fileURL) const;
    void setEditorViewMode(QuelboEditorViewMode mode, const std::optional<QUrl> &fileURL);
    // The native editor's selections, scroll position and folded regions of
    // a file, kept while the window is open; a moved file keeps them.
    std::optional<QuelboDocumentViewState> viewState(const QUrl &fileURL) const;
    QSet<QString> foldKeys(const QUrl &fileURL) const;
    void rememberViewState(const QUrl &fileURL, const QuelboDocumentViewState &state);
    void rememberFoldKeys(const QUrl &fileURL, const QSet<QString> &foldKeys);
    void moveViewState(const QUrl &from, const QUrl &to, const QSet<QString> &foldKeys);

Q_SIGNALS:
    void tabsChanged();
    void selectedFileChanged();
    void viewModeChanged(const QUrl &fileURL);
    // The unsaved-changes or the large-file question came or went.
    void questionChanged();

private:
    friend class QuelboDocumentsFileOperationsHost;
    void showError(const QString &message) const;
    void openFileRequest(const QUrl &fileURL, std::optional<qint64> line, qint64 column = 1, qint64 length = 0);
    // Opens the file at the place once unsaved changes are settled; only the
    // newest of several requests opens.
    void openFileAt(const QUrl &fileURL, std::optional<qint64> line, qint64 column, qint64 length, bool recordHistory);
    void openStep(qint64 generation, const QUrl &fileURL, std::optional<qint64> line, qint64 column, qint64 length,
                  bool recordHistory);
    void setOpenFiles(const QList<QUrl> &files);
    // Emits selectedFileChanged() when the file differs from the one selected.
    void select(const std::optional<QUrl> &fileURL);
    void remapFiles(const std::function<std::optional<QUrl>(const QUrl &)> &map);

    QUrl projectURL_;
    Parts parts_;
    Hooks hooks_;
    QList<QUrl> openFiles_;
    std::optional<QUrl> selectedFileURL_;
    std::optional<QUrl> unsavedChangesConfirmationURL_;
    std::optional<QUrl> largeFileConfirmationURL_;
    // Keyed by standardized path.
    QHash<QString, QuelboEditorViewMode> viewModes_;
    QHash<QString, QuelboDocumentViewState> viewStates_;
    QHash<QString, QSet<QString>> foldKeysByFile_;
    // Where each open tab's caret stood when another tab was selected.
    QHash<QString, TabPlace> places_;
    // Restored tabs not shown yet: the first opening goes to their place.
    QSet<QString> unshownRestoredTabs_;
    // The restored selected tab until an editor has shown it.
    QString restoredAwaitingEditor_;
    // Stamp of the newest open request; a pending open runs only while it matches.
    qint64 fileSelectionGeneration_ = 0;
    Continuation unsavedChangesContinuation_;
    // The open that waits for the answer about a large file.
    Continuation largeFileOpen_;
};
