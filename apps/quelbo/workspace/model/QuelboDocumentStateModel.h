#pragma once

#include "QuelboCoverageLineData.h"
#include "QuelboDocumentKind.h"
#include "QuelboEditorCaretStatus.h"

#include "apps/quelbo/foundation/QuelboDocumentDirtyTracker.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QuelboActiveEditor;
class QuelboDocumentsFileOperationsHost;
class QuelboToolResultsModel;

// What the window knows of each file it opened, apart from where it sits in
// the tabs: its kind, what it held on disk when last loaded or saved (so
// typing a change back is clean again and another program's write is
// noticed), why it is read-only or plain, and of the selected file whether it
// has unsaved changes and where the caret is. Typing reaches the views only
// through the fine signals: every edit emits editorRevisionChanged(), a caret
// move caretStatusChanged(), the selected file turning dirty or clean
// dirtyChanged().
class QuelboDocumentStateModel : public QObject {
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

    using Continuation = std::function<void()>;

    struct Hooks {
        // The file the tabs have selected.
        std::function<std::optional<QUrl>()> selectedFile;
    };

    QuelboDocumentStateModel(const QUrl &projectURL, QuelboActiveEditor &editor, QuelboToolResultsModel &results,
                             Hooks hooks, QObject *parent = nullptr);

    // ---- The selected file ------------------------------------------------------------
    bool isDirty() const { return isDirty_; }
    // Counts every edit reported; a save compares it to tell typing that came meanwhile.
    qint64 editGeneration() const { return editGeneration_; }
    // Counts every change of the editor's text, reloads included.
    qint64 editorRevision() const { return editorRevision_; }
    const QuelboEditorCaretStatus &editorStatus() const { return editorStatus_; }
    const QuelboDocumentDirtyTracker &dirtyTracker() const { return dirtyTracker_; }

    // ---- Each file ----------------------------------------------------------------------
    QuelboDocumentKind documentKind(const std::optional<QUrl> &fileURL) const;
    // The stamp the file had when the window last loaded or saved it.
    std::optional<FileStamp> knownStamp(const QUrl &fileURL) const;
    bool fileChangedOnDisk(const QUrl &fileURL) const;
    std::optional<ReadOnlyReason> readOnlyReason(const std::optional<QUrl> &fileURL) const;
    // The sign the editor shows above a read-only file; a file outside the
    // project says where it comes from when its path tells.
    static QString readOnlyNotice(ReadOnlyReason reason, const std::optional<QUrl> &fileURL = std::nullopt);
    // Where a Python file outside the project comes from, as the notice
    // says it ("the package “flask”", "the Python standard library"); none
    // when its path does not tell.
    static std::optional<QString> libraryOrigin(const QString &path);
    // Whether the editors take typing for the file: a file outside the
    // project is shown for reading only; one whose permissions forbid
    // writing can still be edited and saved elsewhere.
    bool acceptsEdits(const std::optional<QUrl> &fileURL) const;
    bool isPlainDocument(const std::optional<QUrl> &fileURL) const;
    // The sign over a file shown in the plain mode.
    static QString plainModeNotice();
    bool isLargeFileAccepted(const QUrl &fileURL) const;
    // The coverage marks of the file, while the text is the one they were taken on.
    QuelboCoverageLineData coverageLines(const QUrl &fileURL) const;

    // ---- What the editors report --------------------------------------------------------
    void documentDidLoad(const QString &text, const QUrl &fileURL);
    // `change` says where the text changed since the editor's last report,
    // when the editor knows; the unsaved-changes test then skips what it
    // already compared.
    void documentTextDidChange(const std::optional<QString> &text, const std::optional<QUrl> &fileURL,
                               const std::optional<QuelboDocumentTextChange> &change = std::nullopt);
    void setEditorStatus(const QuelboEditorCaretStatus &status);
    // Reports the editor's text to the unsaved-changes test first when it
    // differs from the disk while the flag says it does not (typing the
    // editor has not reported yet); `done` runs after.
    void catchUpWithEditor(const QUrl &fileURL, Continuation done);

    // ---- What the tabs, saves and outside writers record ---------------------------------
    // A file being opened: its kind, and whether (and why) it is read-only.
    void recordOpened(const QUrl &fileURL);
    // Checked again before a save: the permissions may have changed since the file opened.
    std::optional<ReadOnlyReason> recheckReadOnly(const QUrl &fileURL);
    // The user agreed to open the large file, read-only.
    void acceptLargeFile(const QUrl &fileURL);
    // What is on disk now is the file's saved text (a save, Git, a replace or
    // another tool wrote it, or it was reloaded); its stamp is recorded with it.
    void adoptTextAsSaved(const QUrl &fileURL, const QString &text);
    // The selected file's unsaved-changes flag, as a save or an outside writer knows it.
    void setSelectedDocumentDirty(bool dirty);
    // The editor's text changed without typing (a reload).
    void bumpEditorRevision();
    // The selected file was reloaded from disk over the editor's text: as
    // one edit the user can undo where the editor can take it so.
    void reloadSelectedDocument();

Q_SIGNALS:
    // An editor loaded the file's text from disk.
    void loaded(const QUrl &fileURL);
    void dirtyChanged(bool dirty);
    void caretStatusChanged();
    void editorRevisionChanged(qint64 revision);
    // An edit left the file's text differing from the disk (the copy of
    // unsaved edits follows it).
    void unsavedTextChanged(const QUrl &fileURL, const QString &text);
    // A file's read-only reason was found to differ from what it was.
    void readOnlyReasonChanged(const QUrl &fileURL);

private:
    friend class QuelboDocumentsFileOperationsHost;
    std::optional<ReadOnlyReason> findReadOnlyReason(const QUrl &fileURL) const;
    // The file's text on disk when a reload can be one undoable edit.
    std::optional<QString> undoableReloadText(const QUrl &fileURL) const;
    void recordDocumentKind(const QUrl &fileURL);
    void recordModificationDate(const QUrl &fileURL);
    void setReadOnlyReason(const QUrl &fileURL, std::optional<ReadOnlyReason> reason);
    // Files renamed or moved keep their states; a file mapped to nothing loses them.
    void remapFiles(const std::function<std::optional<QUrl>(const QUrl &)> &map);

    QUrl projectURL_;
    QuelboActiveEditor &editor_;
    QuelboToolResultsModel &results_;
    Hooks hooks_;
    bool isDirty_ = false;
    qint64 editGeneration_ = 0;
    qint64 editorRevision_ = 0;
    QuelboEditorCaretStatus editorStatus_;
    QuelboDocumentDirtyTracker dirtyTracker_;
    // Keyed by standardized path.
    QHash<QString, QuelboDocumentKind> documentKinds_;
    QHash<QString, FileStamp> knownModificationDates_;
    // As found when the file was opened (or last saved).
    QHash<QString, ReadOnlyReason> readOnlyReasons_;
    // Large files the user agreed to open read-only.
    QSet<QString> acceptedLargeFiles_;
    // Files shown in the plain mode (large, or with very long lines).
    QSet<QString> plainDocuments_;
};
