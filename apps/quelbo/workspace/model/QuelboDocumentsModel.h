#pragma once

#include "QuelboCoverageLineData.h"
#include "QuelboDocumentKind.h"
#include "QuelboDocumentViewState.h"
#include "QuelboEditorCaretStatus.h"

#include "apps/quelbo/foundation/QuelboDocumentDirtyTracker.h"
#include "apps/quelbo/workspace/chrome/QuelboWorkspaceLayoutModes.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QuelboActiveEditor;
class QuelboGitModel;
class QuelboLocalHistoryStore;
class QuelboNavigationModel;
class QuelboProjectFileOperations;
class QuelboToolResultsModel;

// The documents of a project window: the tabs and the selected file, what
// each file held when the window last loaded or saved it (so typing a change
// back is clean again and another program's write is noticed), the editors'
// view states and preview modes, the questions about unsaved and outside
// changes, and saving, one save at a time. What typing changes has its own
// signals, so a keystroke reaches only the views that show it: every edit
// emits editorRevisionChanged(), a caret move caretStatusChanged(), the
// selected file turning dirty or clean dirtyChanged(). Every other change
// (tabs, selection, kinds, prompts, view modes) is announced with changed(),
// a new selection also with selectedFileChanged(). What belongs to the rest of the window (its error
// alert, the status line, what follows a save) it asks through its hooks.
class QuelboDocumentsModel : public QObject {
    Q_OBJECT
public:
    // What a file on disk looked like when the window last loaded or saved
    // it: modification time to the nanosecond, and size.
    struct FileStamp {
        qint64 modifiedNanoseconds = 0;
        qint64 size = 0;
        bool operator==(const FileStamp &) const = default;
        static std::optional<FileStamp> of(const QString &path);
    };

    // Why the window does not write a file where it is: its permissions (or
    // its folder's) forbid it, or it lies outside the project (a bundled stub,
    // the standard library) and is shown for reading only. The user's copy
    // of the lessons and examples in the data folder counts as their own.
    // A file too large to edit is opened, once the user agreed, for reading
    // only and without the code features.
    enum class ReadOnlyReason { permissions, outsideProject, tooLarge };

    // Files larger than this open only after a question, read-only.
    static constexpr qint64 largeFileBytes = 50 * 1024 * 1024;
    // Files larger than this are not opened at all: they are never read whole.
    static constexpr qint64 largestOpenedBytes = 256 * 1024 * 1024;
    // Files larger than this, or with a line longer than the next, are shown
    // in the plain mode: editable, with colours and code aids limited.
    static constexpr qint64 plainModeBytes = 8 * 1024 * 1024;
    static constexpr qsizetype plainModeLineLength = 10000;

    // Unsaved edits are copied aside this long after the typing stops.
    static constexpr int recoveryCopyDelayMs = 1500;

    // Unsaved edits of a file in the project that an earlier run kept and
    // never saved (it crashed, was killed, or its session ended with a
    // failed save), offered back when the project opens.
    struct RecoveryOffer {
        QUrl fileURL;
        QDateTime savedAt;
        // The file on disk changed (or went) after the edits began.
        bool fileChangedSince = false;
        bool operator==(const RecoveryOffer &) const = default;
    };

    struct State {
        QList<QUrl> openFiles;                 // tabs in order, each file once
        std::optional<QUrl> selectedFileURL;   // as it was opened, not standardized
        bool isDirty = false;
        // Keyed by standardized path.
        QHash<QString, QuelboDocumentKind> documentKinds;
        QHash<QString, FileStamp> knownModificationDates;
        QHash<QString, QuelboEditorViewMode> viewModes;
        QHash<QString, QuelboDocumentViewState> nativeDocumentViewStates;
        QHash<QString, QSet<QString>> nativeFoldKeysByFile;
        std::optional<QUrl> unsavedChangesConfirmationURL;
        std::optional<QUrl> externalChangeConfirmationURL;
        std::optional<QUrl> reloadDiscardConfirmationURL;
        // A save of a read-only file waits for the user: another place, or nothing.
        std::optional<QUrl> readOnlySaveConfirmationURL;
        // A file over the large-file size waits for the user before it is opened.
        std::optional<QUrl> largeFileConfirmationURL;
        // Large files the user agreed to open read-only, by standardized path.
        QSet<QString> acceptedLargeFiles;
        // Files shown in the plain mode (large, or with very long lines), by standardized path.
        QSet<QString> plainDocuments;
        // Keyed by standardized path, as found when the file was opened.
        QHash<QString, ReadOnlyReason> readOnlyReasons;
        // Stamp of the newest open request; a pending open runs only while it matches.
        qint64 fileSelectionGeneration = 0;
        // Kept edits not answered yet, oldest first.
        QList<RecoveryOffer> recoveryOffers;
    };

    struct EditorState {
        qint64 editGeneration = 0;
        qint64 editorRevision = 0;
        QuelboEditorCaretStatus editorStatus;
        QuelboDocumentDirtyTracker dirtyTracker;
    };

    // The window's parts the documents work with.
    struct Parts {
        QuelboActiveEditor &editor;
        QuelboLocalHistoryStore &localHistory;
        QuelboNavigationModel &navigation;
        QuelboGitModel &git;
        QuelboToolResultsModel &results;
    };

    struct Hooks {
        // The editor setting "autoSave"; empty: the settings document's value.
        std::function<bool()> autoSave;
        // The window's error alert.
        std::function<void(const QString &message)> showError;
        // The editor's one-line status.
        std::function<void(const QString &status)> showStatus;
        // A file was written by a save: its analysis and the tree follow.
        std::function<void(const QUrl &fileURL)> saved;
        // The project tree lists the folder again.
        std::function<void()> refreshProjectTree;
        // An item of the tree was copied or cut, or the clipboard emptied.
        std::function<void()> clipboardChanged;
        // Bookmarks and breakpoints on files at or under `from` move to `to`.
        std::function<void(const QUrl &from, const QUrl &to)> moveBookmarks;
    };

    using Continuation = std::function<void()>;

    QuelboDocumentsModel(const QUrl &projectURL, Parts parts, Hooks hooks, QObject *parent = nullptr);
    ~QuelboDocumentsModel() override;

    const State &state() const { return state_; }
    const EditorState &editor() const { return editor_; }
    // Creating, renaming, moving and deleting project files, which the tabs
    // and the per-file states follow.
    QuelboProjectFileOperations &fileOperations() const { return *fileOperations_; }

    // The editor setting "autoSave" as this window reads it.
    bool autoSaveEnabled() const;

    // ---- Kinds and stamps -----------------------------------------------------------
    QuelboDocumentKind documentKind(const std::optional<QUrl> &fileURL) const;
    bool fileChangedOnDisk(const QUrl &fileURL) const;
    bool isSelectedFilePython() const;
    std::optional<ReadOnlyReason> readOnlyReason(const std::optional<QUrl> &fileURL) const;
    // The sign the editor shows above a read-only file.
    static QString readOnlyNotice(ReadOnlyReason reason);
    // Whether the editors take typing for the file: a file outside the
    // project is shown for reading only; one whose permissions forbid
    // writing can still be edited and saved elsewhere.
    bool acceptsEdits(const std::optional<QUrl> &fileURL) const;
    bool isPlainDocument(const std::optional<QUrl> &fileURL) const;
    // The sign over a file shown in the plain mode.
    static QString plainModeNotice();
    QString selectedFileDisplayName() const;
    static bool isPreviewable(const QUrl &fileURL);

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
    // The answers to "Open Large File?".
    void openLargeFileReadOnly();
    void cancelLargeFileOpen();
    void closeFile(const QUrl &fileURL);
    void closeFileWithoutSaving(const QUrl &fileURL);

    // ---- Unsaved changes ----------------------------------------------------------------
    void resolveUnsavedChanges(const std::optional<QUrl> &target, Continuation continuation);
    Continuation takeUnsavedChangesContinuation();
    // The unsaved-changes answer "Don't Save": the file counts as clean and
    // the pending action runs.
    void discardUnsavedChangesAndContinue();
    // Saves the selected file and runs the action only when it is clean after.
    void saveThenContinue(Continuation action);

    // ---- What the editors report --------------------------------------------------------
    void documentDidLoad(const QString &text, const QUrl &fileURL);
    // `change` says where the text changed since the editor's last report,
    // when the editor knows; the unsaved-changes test then skips what it
    // already compared.
    void documentTextDidChange(const std::optional<QString> &text, const std::optional<QUrl> &fileURL,
                               const std::optional<QuelboDocumentTextChange> &change = std::nullopt);
    void setEditorStatus(const QuelboEditorCaretStatus &status);
    QuelboEditorViewMode viewMode(const std::optional<QUrl> &fileURL) const;
    void setEditorViewMode(QuelboEditorViewMode mode, const std::optional<QUrl> &fileURL);
    QuelboCoverageLineData coverageLines(const QUrl &fileURL) const;
    // The native editor's selections, scroll position and folded regions of
    // a file, kept while the window is open; a moved file keeps them.
    void rememberViewState(const QUrl &fileURL, const QuelboDocumentViewState &state);
    void rememberFoldKeys(const QUrl &fileURL, const QSet<QString> &foldKeys);
    void moveViewState(const QUrl &from, const QUrl &to, const QSet<QString> &foldKeys);

    // ---- Outside changes ----------------------------------------------------------------
    // The file was written behind the editor while the user typed: the
    // window asks "File Changed on Disk".
    void askAboutExternalChange(const QUrl &fileURL);
    std::optional<QUrl> externalChangePromptURL();
    void overwriteExternalChange();
    void reloadExternalChange();
    // The user kept the editor's text rather than reload over unsaved changes.
    void dismissReloadDiscard();
    // The user declined to save a read-only file elsewhere.
    void dismissReadOnlySave();
    // What is on disk now is the file's saved text (Git, a replace or another
    // tool wrote it); its stamp is recorded with it.
    void adoptTextAsSaved(const QUrl &fileURL, const QString &text);
    // The selected file's unsaved-changes flag, as an outside writer knows it.
    void setSelectedDocumentDirty(bool dirty);
    // The selected file was reloaded from disk over the editor's text.
    void reloadSelectedDocument();

    // ---- Saving -------------------------------------------------------------------------
    // Saves of one window run one after another; `done` runs when this one
    // has finished, whatever its outcome.
    void saveSelectedFile(bool overwrite = false, Continuation done = {});
    // The save before a run: saves the selected file when the editor's text
    // as it is now (typing the editor has not reported yet included)
    // differs from the disk, which also marks it modified at once; `done`
    // runs after, whatever happened.
    void saveSelectedFileIfChanged(Continuation done);
    // Writes the editor's text to the destination and moves the tab there
    // when nothing changed meanwhile; the old file stays as it was.
    void saveFileTo(const QUrl &destination);
    bool isSaving() const { return saveRunning_; }

    // ---- Recovery copies ----------------------------------------------------------------
    // Writes the copy of the unsaved edits now rather than after the pause
    // (the session ends, or the window goes with edits unsaved) and waits
    // until it is on disk.
    void flushRecoveryCopy();
    // The answers to an offer: the kept text goes into the editor as an
    // unsaved edit of the file; or the copy is deleted; or it is left for
    // the next time the project opens.
    void restoreRecoveryCopy(const QUrl &fileURL);
    void discardRecoveryCopy(const QUrl &fileURL);
    void postponeRecoveryCopy(const QUrl &fileURL);
    // What the question about an offer says.
    QString recoveryOfferText(const RecoveryOffer &offer) const;

Q_SIGNALS:
    void changed();
    void selectedFileChanged();
    void editorRevisionChanged(qint64 revision);
    void caretStatusChanged();
    void dirtyChanged(bool dirty);

private:
    class FileOperationsHost;
    void recordDocumentKind(const QUrl &fileURL);
    std::optional<ReadOnlyReason> findReadOnlyReason(const QUrl &fileURL) const;
    void recordModificationDate(const QUrl &fileURL);
    void setDirty(bool dirty);
    void bumpEditorRevision();
    void showError(const QString &message) const;
    void showStatus(const QString &status) const;
    void openFileRequest(const QUrl &fileURL, std::optional<qint64> line, qint64 column = 1, qint64 length = 0);
    // Opens the file at the place once unsaved changes are settled; only the
    // newest of several requests opens.
    void openFileAt(const QUrl &fileURL, std::optional<qint64> line, qint64 column, qint64 length, bool recordHistory);
    void openStep(qint64 generation, const QUrl &fileURL, std::optional<qint64> line, qint64 column, qint64 length,
                  bool recordHistory, Continuation completion);
    // Saves and Saves As waiting for the one running; each calls its
    // argument when it has finished.
    void enqueueSave(std::function<void(Continuation)> save);
    void runNextSave();
    void performSave(bool overwrite, Continuation done);
    void performSaveAs(const QUrl &destination, Continuation done);
    void finishSave(Continuation done);
    // After a save that saw typing while it ran: the flag follows the
    // editor's text, now compared with what was written.
    void settleDirtyAfterSave(const QUrl &fileURL, Continuation done);
    // Reports the editor's text to the unsaved-changes test first when it
    // differs from the disk while the flag says it does not.
    void catchUpWithEditor(const QUrl &fileURL, Continuation done);
    // Keeps the copy of the edits up to date with the dirty flag: the text
    // is copied a moment after the typing stops, and the copy goes once
    // the document is clean again (saved, discarded, typed back).
    void scheduleRecoveryCopy(const QUrl &fileURL, const QString &text);
    void writeRecoveryCopy();
    void dropRecoveryCopyWhenClean();
    void readRecoveryOffers();
    // After a restored file loads: its kept text goes into the editor.
    void applyRestoredText(const QUrl &fileURL);

    QUrl projectURL_;
    Parts parts_;
    Hooks hooks_;
    State state_;
    EditorState editor_;
    std::unique_ptr<FileOperationsHost> fileOperationsHost_;
    std::unique_ptr<QuelboProjectFileOperations> fileOperations_;
    Continuation unsavedChangesContinuation_;
    // The open that waits for the answer about a large file.
    Continuation largeFileOpen_;
    QList<std::function<void(Continuation)>> pendingSaves_;
    bool saveRunning_ = false;
    // The file whose edits the store holds a copy of, by standardized path,
    // and the text waiting for the pause to end.
    std::optional<QString> recoveryFile_;
    std::optional<QString> pendingRecoveryText_;
    QTimer recoveryTimer_;
    // A restored file's kept text, until the editor has loaded the file.
    std::optional<std::pair<QString, QString>> pendingRestore_;
};
