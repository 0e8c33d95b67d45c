// Documents and tabs, and opening files.
#include "QuelboDocumentsModel.h"

#include "QuelboActiveEditor.h"
#include "QuelboDocumentsFileOperationsHost.h"
#include "QuelboGitModel.h"
#include "QuelboNavigationModel.h"
#include "QuelboProjectFileOperations.h"

#include "apps/quelbo/foundation/QuelboEditorSettings.h"
#include "apps/quelbo/foundation/QuelboTextUtil.h"
#include "apps/quelbo/foundation/QuelboAppFolders.h"

#include "libs/platform/QuelboRegularFile.h"
#include "libs/utilities/QuelboPathContainment.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStringDecoder>
#include <QTimer>

#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The key of every per-file table here. Files are compared by it too, so two URLs that standardize
// to the same path share one tab and one set of states.
QString keyOf(const QUrl &url) { return QuelboTextUtil::standardizedPath(url); }

// With nothing selected the answer is false, so callers need no test of their own for an empty
// selection.
bool sameFile(const std::optional<QUrl> &a, const QUrl &b) { return a && keyOf(*a) == keyOf(b); }

} // namespace

QuelboDocumentsModel::QuelboDocumentsModel(const QUrl &projectURL, Parts parts, Hooks hooks, QObject *parent)
    : QObject(parent), projectURL_(projectURL), parts_(parts), hooks_(std::move(hooks))
{
    // The host is built first because the file operations take a reference to it.
    fileOperationsHost_ = std::make_unique<FileOperationsHost>(*this);
    fileOperations_ = std::make_unique<QuelboProjectFileOperations>(*fileOperationsHost_);
    recoveryTimer_.setSingleShot(true);
    recoveryTimer_.setInterval(recoveryCopyDelayMs);
    connect(&recoveryTimer_, &QTimer::timeout, this, &QuelboDocumentsModel::writeRecoveryCopy);
    // Every way a document becomes clean announces it.
    connect(this, &QuelboDocumentsModel::dirtyChanged, this, &QuelboDocumentsModel::dropRecoveryCopyWhenClean);
    // changed() is also emitted while edits are still unsaved, for example when the
    // unsaved-changes question comes up, so the slot has to test the state itself.
    connect(this, &QuelboDocumentsModel::changed, this, &QuelboDocumentsModel::dropRecoveryCopyWhenClean);
    readRecoveryOffers();
}

// A running timer means edits whose copy is still due; waiting for the timeout is no longer
// possible here, so the copy is written at once.
QuelboDocumentsModel::~QuelboDocumentsModel()
{
    // Edits still unsaved when the window goes are kept for the next start.
    if (recoveryTimer_.isActive())
        writeRecoveryCopy();
}

// The hook, when set, wins over the stored setting. Either is asked on every call, so a changed
// setting counts from the next open or close.
bool QuelboDocumentsModel::autoSaveEnabled() const
{
    return hooks_.autoSave ? hooks_.autoSave() : QuelboEditorSettingsStore::shared().settings().autoSave;
}

void QuelboDocumentsModel::showError(const QString &message) const
{
    if (hooks_.showError)
        hooks_.showError(message);
}

void QuelboDocumentsModel::showStatus(const QString &status) const
{
    if (hooks_.showStatus)
        hooks_.showStatus(status);
}

// There is one flag, for the selected file alone. It is stored before the signal, so slots that
// read it see the new value, and setting the same value again emits nothing.
void QuelboDocumentsModel::setDirty(bool dirty)
{
    if (state_.isDirty == dirty)
        return;
    state_.isDirty = dirty;
    Q_EMIT dirtyChanged(dirty);
}

void QuelboDocumentsModel::bumpEditorRevision()
{
    ++editor_.editorRevision;
    Q_EMIT editorRevisionChanged(editor_.editorRevision);
}

// ---- Kinds ------------------------------------------------------------------------

QuelboDocumentKind QuelboDocumentsModel::documentKind(const std::optional<QUrl> &fileURL) const
{
    if (!fileURL)
        return QuelboDocumentKind::text;
    // A file without a recorded kind counts as text, which includes one that could not be opened
    // when its kind was to be determined.
    return state_.documentKinds.value(keyOf(*fileURL), QuelboDocumentKind::text);
}

// The kind is decided once per path and then kept: later calls return at once, even if the
// contents have changed since.
void QuelboDocumentsModel::recordDocumentKind(const QUrl &fileURL)
{
    const QString key = keyOf(fileURL);
    if (state_.documentKinds.contains(key))
        return;
    if (QuelboTextUtil::isImage(fileURL)) {
        state_.documentKinds.insert(key, QuelboDocumentKind::image);
        return;
    }
    // A named pipe or device is never opened here (the open would wait or
    // act); the editor's load refuses it.
    if (QuelboRegularFile::specialKind(key))
        return;
    QFile file(key);
    if (!file.open(QIODevice::ReadOnly))
        return; // decided by a later open
    // The start of the file tells text from binary; a huge file is never
    // read whole for it (a piece cut inside a character is no error: the
    // decoder keeps the partial character for a next piece that never comes).
    constexpr qint64 sniffBytes = 4 * 1024 * 1024;
    // An empty file gives length 0: nothing is mapped, the read returns no bytes, and the file is
    // recorded as text.
    const qint64 length = std::min(file.size(), sniffBytes);
    const uchar *mapped = length > 0 ? file.map(0, length) : nullptr;
    // The byte array does not copy the mapped memory, so it must not be used after `file` goes out
    // of scope and the mapping ends. If mapping fails, the same piece is read instead.
    const QByteArray bytes = mapped ? QByteArray::fromRawData(reinterpret_cast<const char *>(mapped), length)
                                    : file.read(length);
    QStringDecoder decoder(QStringDecoder::Utf8);
    // decode() only prepares the conversion; storing the result in a QString is what runs it.
    // Without this line hasError() below would have nothing to report and every file would pass as
    // text.
    const QString decoded = decoder.decode(bytes);
    state_.documentKinds.insert(key, decoder.hasError() ? QuelboDocumentKind::binary : QuelboDocumentKind::text);
    // The size test looks at the whole file, while the line test sees only the bytes taken above
    // and is skipped once the size has decided.
    bool plain = file.size() > plainModeBytes;
    for (qsizetype start = 0; !plain && start < bytes.size();) {
        const qsizetype end = bytes.indexOf('\n', start);
        // Length is counted in bytes without the newline, so a line of two-byte letters reaches
        // the limit at half as many letters. A line exactly at the limit is still normal. The last
        // piece, without a newline, is measured to the end of the bytes.
        plain = (end < 0 ? bytes.size() : end) - start > plainModeLineLength;
        start = end < 0 ? bytes.size() : end + 1;
    }
    if (plain)
        state_.plainDocuments.insert(key);
}

// The first reason that applies is returned: too large, then outside the project, then
// permissions. An accepted large file outside the project therefore reports its size, and a
// write-protected library file reports its place.
std::optional<QuelboDocumentsModel::ReadOnlyReason> QuelboDocumentsModel::findReadOnlyReason(const QUrl &fileURL) const
{
    const QString key = keyOf(fileURL);
    const QFileInfo info(key);
    if (!info.exists())
        return std::nullopt; // a file still to be written
    // Compared by canonical paths, so a link into the project counts as inside
    // and "/a/p2" is not taken for a file of "/a/p".
    if (state_.acceptedLargeFiles.contains(key))
        return ReadOnlyReason::tooLarge;
    // The canonical path is empty when the project folder does not exist; the outside test below
    // is then skipped, as otherwise every file would count as outside.
    const QString root = QFileInfo(projectURL_.toLocalFile()).canonicalFilePath();
    const QString canonical = info.canonicalFilePath();
    // The user's own copy of the lessons and example scripts, in the
    // application's data folder, is edited like a file of the project.
    using QuelboPathContainment::Mode;
    const bool inExamples = QuelboAppFolders::examplesFolderURL
        && QuelboPathContainment::isInside(canonical, QuelboAppFolders::examplesFolderURL->toLocalFile(), Mode::strictlyInside);
    if (projectURL_.isLocalFile() && !root.isEmpty() && !QuelboPathContainment::isInside(canonical, root, Mode::strictlyInside)
        && !inExamples)
        return ReadOnlyReason::outsideProject;
    // A file without any write permission counts as read-only also for root,
    // who could write it anyway; the replacement needs its folder writable too.
    struct stat status {};
    const QByteArray name = QFile::encodeName(canonical);
    // 0222 holds the write bits of owner, group and others. Mode 0444 leaves 0 and is read-only
    // for everyone; mode 0644 leaves 0200 and goes on to the next test, which asks whether this
    // user may write.
    if (::stat(name.constData(), &status) == 0 && (status.st_mode & 0222) == 0)
        return ReadOnlyReason::permissions;
    if (::access(name.constData(), W_OK) != 0 || ::access(QFile::encodeName(info.canonicalPath()).constData(), W_OK) != 0)
        return ReadOnlyReason::permissions;
    return std::nullopt;
}

// Answers from what was recorded and does not look at the disk, so a permission changed since then
// shows only after the reason is recorded again.
std::optional<QuelboDocumentsModel::ReadOnlyReason> QuelboDocumentsModel::readOnlyReason(const std::optional<QUrl> &fileURL) const
{
    if (!fileURL)
        return std::nullopt;
    const auto found = state_.readOnlyReasons.constFind(keyOf(*fileURL));
    if (found == state_.readOnlyReasons.constEnd())
        return std::nullopt;
    return *found;
}

QString QuelboDocumentsModel::readOnlyNotice(ReadOnlyReason reason)
{
    switch (reason) {
    case ReadOnlyReason::permissions:
        return QStringLiteral("Read-only: this file\u2019s permissions don\u2019t allow saving it. Save As keeps your changes elsewhere.");
    case ReadOnlyReason::outsideProject:
        return QStringLiteral("Read-only: this file is outside the project.");
    case ReadOnlyReason::tooLarge:
        return QStringLiteral("Read-only: this file is too large to edit. Highlighting and code features are off.");
    }
    return {};
}

bool QuelboDocumentsModel::isPlainDocument(const std::optional<QUrl> &fileURL) const
{
    return fileURL && state_.plainDocuments.contains(keyOf(*fileURL));
}

QString QuelboDocumentsModel::plainModeNotice()
{
    return QStringLiteral("Plain mode: this file is large or has very long lines, so highlighting and bracket matching are "
                          "limited.");
}

// No file and no reason both compare unequal to the two values, so edits are accepted. Missing
// permissions do not block typing either, because the text can still be saved elsewhere.
bool QuelboDocumentsModel::acceptsEdits(const std::optional<QUrl> &fileURL) const
{
    const auto reason = readOnlyReason(fileURL);
    return reason != ReadOnlyReason::outsideProject && reason != ReadOnlyReason::tooLarge;
}

std::optional<QuelboDocumentsModel::FileStamp> QuelboDocumentsModel::FileStamp::of(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    // Seconds are widened to 64 bits before the multiplication: 2 s and 5 ns become 2000000005.
    // The size is kept as well, so a write that leaves the time unchanged but alters the length is
    // still noticed.
    return FileStamp{qint64(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec, qint64(info.st_size)};
}

// A file with no recorded stamp is reported as unchanged. Any difference counts, so a file put
// back with an older time is noticed like a newer one.
bool QuelboDocumentsModel::fileChangedOnDisk(const QUrl &fileURL) const
{
    const QString key = keyOf(fileURL);
    const auto known = state_.knownModificationDates.constFind(key);
    if (known == state_.knownModificationDates.constEnd())
        return false;
    // An unreadable date never counts as a change.
    const auto current = FileStamp::of(key);
    return current && *current != *known;
}

// If the stamp cannot be read, the old one is dropped; fileChangedOnDisk() then answers false
// instead of comparing with a state that no longer applies.
void QuelboDocumentsModel::recordModificationDate(const QUrl &fileURL)
{
    const QString key = keyOf(fileURL);
    if (auto stamp = FileStamp::of(key))
        state_.knownModificationDates.insert(key, *stamp);
    else
        state_.knownModificationDates.remove(key);
}

// ---- Opening ----------------------------------------------------------------------

void QuelboDocumentsModel::openWithoutHistory(const QUrl &fileURL, qint64 line, qint64 column)
{
    // Goes past openFileRequest(), so open comparisons stay as they are and no history is asked
    // for; the questions about large files and unsaved edits still apply.
    openFileAt(fileURL, line, column, 0, false);
}

// ---- The open step ---------------------------------------------------------------

void QuelboDocumentsModel::openStep(qint64 generation, const QUrl &fileURL, std::optional<qint64> line,
                                          qint64 column, qint64 length, bool recordHistory, Continuation completion)
{
    // Of several quick requests only the newest opens.
    if (generation != state_.fileSelectionGeneration)
        return;
    // Recorded while the file left is still the selected one.
    parts_.navigation.recordOpening(fileURL, line, recordHistory);
    const QString key = keyOf(fileURL);
    // A file that already has a tab keeps its place and its original URL; only a new key is
    // appended.
    if (std::none_of(state_.openFiles.cbegin(), state_.openFiles.cend(),
                     [&key](const QUrl &url) { return keyOf(url) == key; }))
        state_.openFiles.append(fileURL);
    // Worked out before the selection is assigned below, after which the two would always be
    // equal.
    const bool selectionChanged = !sameFile(state_.selectedFileURL, fileURL);
    recordDocumentKind(fileURL);
    // Unlike the kind, the reason is found anew at every open, and an old entry is removed when
    // the file has become writable.
    if (const auto reason = findReadOnlyReason(fileURL))
        state_.readOnlyReasons.insert(key, *reason);
    else
        state_.readOnlyReasons.remove(key);
    state_.selectedFileURL = fileURL;
    // The flag now stands for the new file, so it starts clean. Unsaved edits of the file left
    // must have been dealt with before this step, which is why openFileAt() goes through
    // resolveUnsavedChanges(). A jump within the same file keeps its flag.
    if (selectionChanged)
        setDirty(false);
    // Emitted once tab, kind, reason and selection are all in place, so that slots never see a
    // half-opened file.
    Q_EMIT changed();
    if (selectionChanged)
        Q_EMIT selectedFileChanged();
    QuelboAppFolders::writeMCPState(projectURL_, fileURL);
    if (line)
        parts_.editor.reveal(fileURL, *line, std::max<qint64>(column, 1), length);
    if (completion)
        completion();
}

// The way in for opens that belong in the history; it also puts away any comparison on show.
void QuelboDocumentsModel::openFileRequest(const QUrl &fileURL, std::optional<qint64> line, qint64 column, qint64 length)
{
    parts_.git.hideComparisons();
    openFileAt(fileURL, line, column, length, true);
}

void QuelboDocumentsModel::openFileAt(const QUrl &fileURL, std::optional<qint64> line, qint64 column, qint64 length,
                                      bool recordHistory)
{
    // A very large file is asked about before anything reads it.
    const QString key = keyOf(fileURL);
    // An accepted file passes this test, which lets the stored request below run again without
    // asking twice. A missing file has size 0 and passes too.
    if (!state_.acceptedLargeFiles.contains(key) && !QuelboRegularFile::specialKind(key)
        && QFileInfo(key).size() > largeFileBytes) {
        const QPointer<QuelboDocumentsModel> self(this);
        // Keeps the whole request, position included, until the user answers. A second large file
        // asked about meanwhile replaces both this and the URL. The guarded pointer covers a model
        // destroyed before the answer.
        largeFileOpen_ = [self, fileURL, line, column, length, recordHistory] {
            if (self)
                self->openFileAt(fileURL, line, column, length, recordHistory);
        };
        state_.largeFileConfirmationURL = fileURL;
        Q_EMIT changed();
        return;
    }
    // Each request takes the next number. If A gets 1 and B gets 2 while A still waits for a save,
    // A's step later finds 1 against 2 and does nothing.
    const qint64 generation = ++state_.fileSelectionGeneration;
    const QPointer<QuelboDocumentsModel> self(this);
    Continuation continuation = [self, generation, fileURL, line, column, length, recordHistory] {
        if (self)
            self->openStep(generation, fileURL, line, column, length, recordHistory, {});
    };
    // A jump inside the file being edited needs no confirmation.
    if (state_.isDirty && !autoSaveEnabled() && sameFile(state_.selectedFileURL, fileURL)) {
        // Going on to resolveUnsavedChanges() would ask about this same file, and discarding there
        // reloads it from disk, losing the typing for the sake of a mere jump.
        continuation();
        return;
    }
    resolveUnsavedChanges(fileURL, std::move(continuation));
}

// Positions count from 1, so a line of 0 or less opens at the first line.
void QuelboDocumentsModel::openFile(const QUrl &fileURL, qint64 line)
{
    openFileRequest(fileURL, std::max<qint64>(line, 1));
}

void QuelboDocumentsModel::openFileSelecting(const QUrl &fileURL, qint64 line, qint64 column, qint64 length)
{
    openFileRequest(fileURL, std::max<qint64>(line, 1), std::max<qint64>(column, 1), std::max<qint64>(length, 0));
}

void QuelboDocumentsModel::openFile(const QUrl &fileURL)
{
    // A path ending in a slash names a folder, which has no text to open.
    if (fileURL.path().endsWith(u'/'))
        return;
    openFileRequest(fileURL, std::nullopt);
}

void QuelboDocumentsModel::openLargeFileReadOnly()
{
    // Question and stored request are both emptied before the signal, so slots see the question
    // gone and a second call finds nothing to run.
    const auto url = std::exchange(state_.largeFileConfirmationURL, std::nullopt);
    Continuation open = std::exchange(largeFileOpen_, {});
    Q_EMIT changed();
    if (!url || !open)
        return;
    const QString key = keyOf(*url);
    // The size is read again because the file may have grown while the question was open.
    const qint64 size = QFileInfo(key).size();
    if (size > largestOpenedBytes) {
        showError(QStringLiteral("The file \u201c%1\u201d is too large to open (%2 MB). Quelbo opens files of up to %3 MB.")
                      .arg(QFileInfo(key).fileName())
                      .arg(size / (1024 * 1024))
                      .arg(largestOpenedBytes / (1024 * 1024)));
        return;
    }
    // Must come before the stored request runs: openFileAt() looks here and would otherwise ask
    // again. The entry also makes findReadOnlyReason() report the file as too large.
    state_.acceptedLargeFiles.insert(key);
    open();
}

void QuelboDocumentsModel::cancelLargeFileOpen()
{
    state_.largeFileConfirmationURL.reset();
    largeFileOpen_ = {};
    Q_EMIT changed();
}

// Opens the first of the two that exists, so main.py wins over README.md; with neither, nothing is
// opened.
void QuelboDocumentsModel::openDefaultFile()
{
    for (const QString &name : {QStringLiteral("main.py"), QStringLiteral("README.md")}) {
        const QString path = projectURL_.toLocalFile() + u'/' + name;
        if (QFileInfo::exists(path)) {
            openFile(QUrl::fromLocalFile(path));
            return;
        }
    }
}

// ---- Unsaved changes ----------------------------------------------------------------

void QuelboDocumentsModel::resolveUnsavedChanges(const std::optional<QUrl> &target, Continuation continuation)
{
    // With nothing to lose, the continuation runs before this call returns; in the other cases it
    // runs later or not at all.
    if (!state_.isDirty || !state_.selectedFileURL) {
        continuation();
        return;
    }
    if (autoSaveEnabled()) {
        const QPointer<QuelboDocumentsModel> self(this);
        // The save starts from the event loop, after the caller has returned. The timer is tied to
        // this object and does not fire once it is gone.
        QTimer::singleShot(0, this, [self, continuation] {
            if (self)
                self->saveThenContinue(continuation);
        });
        return;
    }
    // Copied now, because the selection may be another file by the time the user answers.
    const QUrl current = *state_.selectedFileURL;
    const QPointer<QuelboDocumentsModel> self(this);
    // A newer question replaces (and drops) a pending one.
    unsavedChangesContinuation_ = [self, target, current, continuation] {
        if (!self)
            return;
        // Reopening the file that was not saved shows what is on disk.
        if (target && keyOf(*target) == keyOf(current))
            self->parts_.editor.reloadDocumentFromDisk();
        continuation();
    };
    state_.unsavedChangesConfirmationURL = current;
    Q_EMIT changed();
}

// Ends the question and hands over what was waiting on it. The result is empty when the file asked
// about is no longer selected, so a late answer cannot discard another file's edits.
QuelboDocumentsModel::Continuation QuelboDocumentsModel::takeUnsavedChangesContinuation()
{
    const auto url = state_.unsavedChangesConfirmationURL;
    Continuation action = std::move(unsavedChangesContinuation_);
    // A moved-from std::function may still hold something, so it is emptied explicitly.
    unsavedChangesContinuation_ = {};
    state_.unsavedChangesConfirmationURL.reset();
    Q_EMIT changed();
    if (!url || !state_.selectedFileURL || keyOf(*url) != keyOf(*state_.selectedFileURL))
        return {};
    return action;
}

void QuelboDocumentsModel::discardUnsavedChangesAndContinue()
{
    Continuation action = takeUnsavedChangesContinuation();
    if (!action)
        return;
    // Cleared before the action, which may reload, switch or close the file and should find no
    // unsaved edits left.
    setDirty(false);
    action();
}

void QuelboDocumentsModel::saveThenContinue(Continuation action)
{
    const QPointer<QuelboDocumentsModel> self(this);
    saveSelectedFile(false, [self, action] {
        // The action is dropped if the document is still dirty after the save, so the window does
        // not leave a file whose edits are not on disk.
        if (self && !self->state_.isDirty && action)
            action();
    });
}

// ---- Closing tabs --------------------------------------------------------------------

void QuelboDocumentsModel::closeFile(const QUrl &fileURL)
{
    // Only the selected file can have unsaved edits, so any other tab closes without a question.
    if (!sameFile(state_.selectedFileURL, fileURL)) {
        closeFileWithoutSaving(fileURL);
        return;
    }
    // Typing the editor has not reported yet counts as unsaved too.
    const QPointer<QuelboDocumentsModel> self(this);
    catchUpWithEditor(fileURL, [self, fileURL] {
        if (!self)
            return;
        // Tested again because the selection may have changed before the editor caught up, and
        // because the flag may only now be up to date.
        if (!sameFile(self->state_.selectedFileURL, fileURL) || !self->state_.isDirty) {
            self->closeFileWithoutSaving(fileURL);
            return;
        }
        // No target is passed, so discarding closes the tab without first reloading the file from
        // disk.
        self->resolveUnsavedChanges(std::nullopt, [self, fileURL] {
            if (self)
                self->closeFileWithoutSaving(fileURL);
        });
    });
}

// Takes away the tab and, if needed, the selection; the recorded kind and read-only reason stay,
// so a file opened again keeps the kind found the first time.
void QuelboDocumentsModel::closeFileWithoutSaving(const QUrl &fileURL)
{
    const QString key = keyOf(fileURL);
    state_.openFiles.removeIf([&key](const QUrl &url) { return keyOf(url) == key; });
    if (sameFile(state_.selectedFileURL, fileURL)) {
        // The last tab, not a neighbour, becomes the selection.
        state_.selectedFileURL = state_.openFiles.isEmpty() ? std::nullopt : std::optional(state_.openFiles.last());
        // Comes after the new selection is set, so slots of dirtyChanged() already see the file
        // the clean flag belongs to.
        setDirty(false);
        Q_EMIT selectedFileChanged();
    }
    Q_EMIT changed();
}
