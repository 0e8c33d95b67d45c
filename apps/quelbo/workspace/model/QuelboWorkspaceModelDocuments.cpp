// Documents and tabs, and opening files.
#include "QuelboWorkspaceModel.h"

#include "QuelboActiveEditor.h"
#include "QuelboProjectContainment.h"

#include "apps/quelbo/foundation/QuelboEditorSettings.h"
#include "apps/quelbo/foundation/QuelboTextUtil.h"
#include "apps/quelbo/foundation/QuelboAppFolders.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStringDecoder>
#include <QTimer>

#include <sys/stat.h>

namespace {

// Files are compared and looked up by this standardized path, not by URL, so two URLs that
// standardize to the same path share one tab, one kind and one stamp.
QString keyOf(const QUrl &url) { return QuelboTextUtil::standardizedPath(url); }

// With no file in the optional the answer is false, so an empty selection matches nothing.
bool sameFile(const std::optional<QUrl> &a, const QUrl &b) { return a && keyOf(*a) == keyOf(b); }

} // namespace

// The callback in services_ wins over the shared settings when one is set. The value is read at
// each call, so a changed setting counts from the next question on.
bool QuelboWorkspaceModel::autoSaveEnabled() const
{
    return services_.autoSave ? services_.autoSave() : QuelboEditorSettingsStore::shared().settings().autoSave;
}

// ---- Relative paths and kinds ------------------------------------------------------

QString QuelboWorkspaceModel::relativePath(const QUrl &fileURL) const
{
    return QuelboProjectContainment::shownRelativePath(fileURL, projectURL_);
}

// Text is the answer both for no file and for a file whose kind is not recorded, such as one that
// could not be read.
QuelboDocumentKind QuelboWorkspaceModel::documentKind(const std::optional<QUrl> &fileURL) const
{
    if (!fileURL)
        return QuelboDocumentKind::text;
    return documents_.documentKinds.value(keyOf(*fileURL), QuelboDocumentKind::text);
}

// The kind is decided once for a path and then kept. An image is told from its URL without reading
// it; other files count as text when their whole content decodes as UTF-8, which makes an empty
// file text.
void QuelboWorkspaceModel::recordDocumentKind(const QUrl &fileURL)
{
    const QString key = keyOf(fileURL);
    if (documents_.documentKinds.contains(key))
        return;
    if (QuelboTextUtil::isImage(fileURL)) {
        documents_.documentKinds.insert(key, QuelboDocumentKind::image);
        return;
    }
    QFile file(key);
    if (!file.open(QIODevice::ReadOnly))
        return; // decided by a later open
    // An empty file is not mapped, and a failed mapping falls back to readAll. fromRawData copies
    // nothing, so the bytes are valid only while the file object still holds the mapping; decoding
    // has to finish inside this function.
    const uchar *mapped = file.size() > 0 ? file.map(0, file.size()) : nullptr;
    const QByteArray bytes = mapped ? QByteArray::fromRawData(reinterpret_cast<const char *>(mapped), file.size())
                                    : file.readAll();
    QStringDecoder decoder(QStringDecoder::Utf8);
    // decode() returns a lazy proxy, and turning it into a QString is what runs the decoder.
    // Without this line hasError() below would have nothing to report. A byte such as 0xFF, which
    // UTF-8 never uses, makes the file binary.
    const QString decoded = decoder.decode(bytes);
    documents_.documentKinds.insert(key, decoder.hasError() ? QuelboDocumentKind::binary : QuelboDocumentKind::text);
}

// The stamp joins the modification time in nanoseconds with the size: 2 s and 5 ns become
// 2000000005. Seconds are widened to 64 bits before the multiplication. A path that stat cannot
// read gives no stamp.
std::optional<QuelboWorkspaceModel::FileStamp> QuelboWorkspaceModel::FileStamp::of(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return FileStamp{qint64(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec, qint64(info.st_size)};
}

// A file without a recorded stamp counts as unchanged, since there is nothing to compare it with.
// The stamps are tested for inequality, not for order.
bool QuelboWorkspaceModel::fileChangedOnDisk(const QUrl &fileURL) const
{
    const QString key = keyOf(fileURL);
    const auto known = documents_.knownModificationDates.constFind(key);
    if (known == documents_.knownModificationDates.constEnd())
        return false;
    // An unreadable date never counts as a change.
    const auto current = FileStamp::of(key);
    return current && *current != *known;
}

// When the file cannot be read its old stamp is dropped, so fileChangedOnDisk answers false until
// a new one is recorded.
void QuelboWorkspaceModel::recordModificationDate(const QUrl &fileURL)
{
    const QString key = keyOf(fileURL);
    if (auto stamp = FileStamp::of(key))
        documents_.knownModificationDates.insert(key, *stamp);
    else
        documents_.knownModificationDates.remove(key);
}

// ---- Navigation ------------------------------------------------------------------

QuelboNavigationModel::Hooks QuelboWorkspaceModel::navigationHooks()
{
    // The hooks hold a plain pointer to this model and must not be called after it is gone.
    // Openings through them pass recordHistory as false, and they skip openFileRequest, so Git
    // comparisons stay as they are.
    QuelboNavigationModel::Hooks hooks;
    hooks.selectedFile = [this] { return documents_.selectedFileURL; };
    hooks.caret = [this] { return editor_.editorStatus; };
    hooks.openFile = [this](const QUrl &fileURL, qint64 line, qint64 column) { openFileAt(fileURL, line, column, false); };
    return hooks;
}

// ---- The open step ---------------------------------------------------------------

void QuelboWorkspaceModel::openStep(qint64 generation, const QUrl &fileURL, std::optional<qint64> line,
                                          qint64 column, bool recordHistory, Continuation completion)
{
    // Of several quick requests only the newest opens.
    if (generation != documents_.fileSelectionGeneration)
        return;
    // Recorded while the file left is still the selected one.
    navigationModel_->recordOpening(fileURL, line, recordHistory);
    const QString key = keyOf(fileURL);
    if (std::none_of(documents_.openFiles.cbegin(), documents_.openFiles.cend(),
                     [&key](const QUrl &url) { return keyOf(url) == key; }))
        documents_.openFiles.append(fileURL);
    // Compared before selectedFileURL is assigned below; afterwards the two would always match and
    // the change would go unnoticed.
    const bool selectionChanged = !sameFile(documents_.selectedFileURL, fileURL);
    recordDocumentKind(fileURL);
    documents_.selectedFileURL = fileURL;
    // The dirty flag describes the selected file alone. A jump within the same file keeps it, so
    // unsaved edits are still known.
    if (selectionChanged)
        documents_.isDirty = false;
    Q_EMIT changed();
    if (selectionChanged)
        Q_EMIT selectedFileChanged();
    QuelboAppFolders::writeMCPState(projectURL_, fileURL);
    // Revealing comes after the signals, so directly connected listeners have already handled the
    // new selection. Without a line the caret is left to the editor.
    if (line)
        editorBridge_->reveal(fileURL, *line, std::max<qint64>(column, 1));
    if (completion)
        completion();
}

// The entry for openings that count as history, unlike those from the navigation hooks. The column
// is 1 because callers give a line at most.
void QuelboWorkspaceModel::openFileRequest(const QUrl &fileURL, std::optional<qint64> line)
{
    gitModel_.hideComparisons();
    openFileAt(fileURL, line, 1, true);
}

void QuelboWorkspaceModel::openFileAt(const QUrl &fileURL, std::optional<qint64> line, qint64 column, bool recordHistory)
{
    // Each request takes the next number and its step carries it along. If request 4 waits for a
    // save while request 5 arrives, step 4 later finds 5 as the current number and returns without
    // opening.
    const qint64 generation = ++documents_.fileSelectionGeneration;
    const QPointer<QuelboWorkspaceModel> self(this);
    Continuation continuation = [self, generation, fileURL, line, column, recordHistory] {
        if (self)
            self->openStep(generation, fileURL, line, column, recordHistory, {});
    };
    // A jump inside the file being edited needs no confirmation.
    if (documents_.isDirty && !autoSaveEnabled() && sameFile(documents_.selectedFileURL, fileURL)) {
        continuation();
        return;
    }
    // With auto save on, a jump inside a dirty file comes here too and is saved first.
    resolveUnsavedChanges(fileURL, std::move(continuation));
}

void QuelboWorkspaceModel::openFile(const QUrl &fileURL, qint64 line)
{
    openFileRequest(fileURL, std::max<qint64>(line, 1));
}

// A URL ending in a slash names a folder and is ignored. No line is passed on, so openStep reveals
// no position.
void QuelboWorkspaceModel::openFile(const QUrl &fileURL)
{
    if (fileURL.path().endsWith(u'/'))
        return;
    openFileRequest(fileURL, std::nullopt);
}

void QuelboWorkspaceModel::openDefaultFile()
{
    // The order is the preference: README.md is opened only when main.py does not exist, and with
    // neither nothing opens.
    for (const QString &name : {QStringLiteral("main.py"), QStringLiteral("README.md")}) {
        const QString path = projectURL_.toLocalFile() + u'/' + name;
        if (QFileInfo::exists(path)) {
            openFile(QUrl::fromLocalFile(path));
            return;
        }
    }
}

// ---- Unsaved changes ----------------------------------------------------------------

void QuelboWorkspaceModel::resolveUnsavedChanges(const std::optional<QUrl> &target, Continuation continuation)
{
    // With nothing to lose the continuation runs at once, before this call returns. The other two
    // ways run it later or not at all, so callers must put whatever depends on it inside it.
    if (!documents_.isDirty || !documents_.selectedFileURL) {
        continuation();
        return;
    }
    if (autoSaveEnabled()) {
        const QPointer<QuelboWorkspaceModel> self(this);
        // The save starts from the event loop, after the caller has returned.
        QTimer::singleShot(0, this, [self, continuation] {
            if (self)
                self->saveThenContinue(continuation);
        });
        return;
    }
    // Copied now, because the selection may be another one by the time the question is answered.
    const QUrl current = *documents_.selectedFileURL;
    const QPointer<QuelboWorkspaceModel> self(this);
    // A newer question replaces (and drops) a pending one.
    unsavedChangesContinuation_ = [self, target, current, continuation] {
        if (!self)
            return;
        // Reopening the file that was not saved shows what is on disk.
        if (target && keyOf(*target) == keyOf(current))
            self->editorBridge_->reloadDocumentFromDisk();
        continuation();
    };
    documents_.unsavedChangesConfirmationURL = current;
    Q_EMIT changed();
}

QuelboWorkspaceModel::Continuation QuelboWorkspaceModel::takeUnsavedChangesContinuation()
{
    const auto url = documents_.unsavedChangesConfirmationURL;
    // Both the action and the URL are taken out before changed() is emitted, so a listener sees no
    // open question. A moved-from function has an unspecified state, hence the explicit reset.
    Continuation action = std::move(unsavedChangesContinuation_);
    unsavedChangesContinuation_ = {};
    documents_.unsavedChangesConfirmationURL.reset();
    Q_EMIT changed();
    // The answer holds only for the file it was asked about. If the selection has changed since,
    // the action is dropped.
    if (!url || !documents_.selectedFileURL || keyOf(*url) != keyOf(*documents_.selectedFileURL))
        return {};
    return action;
}

void QuelboWorkspaceModel::discardUnsavedChangesAndContinue()
{
    Continuation action = takeUnsavedChangesContinuation();
    if (!action)
        return;
    // Cleared before the action runs, because openStep leaves the flag alone when the target is
    // the file already selected.
    setDirty(false);
    action();
}

void QuelboWorkspaceModel::saveThenContinue(Continuation action)
{
    const QPointer<QuelboWorkspaceModel> self(this);
    saveSelectedFile(false, [self, action] {
        // If the document is still dirty when the save reports back, through a failure or further
        // typing, the action is dropped and the user stays in the file.
        if (self && !self->documents_.isDirty && action)
            action();
    });
}

// ---- Closing tabs --------------------------------------------------------------------

void QuelboWorkspaceModel::closeFile(const QUrl &fileURL)
{
    // Only the selected file can be dirty, so other tabs close without a question.
    if (sameFile(documents_.selectedFileURL, fileURL) && documents_.isDirty) {
        const QPointer<QuelboWorkspaceModel> self(this);
        // No target is passed, so discarding does not reload a document that is about to close.
        resolveUnsavedChanges(std::nullopt, [self, fileURL] {
            if (self)
                self->closeFileWithoutSaving(fileURL);
        });
        return;
    }
    closeFileWithoutSaving(fileURL);
}

void QuelboWorkspaceModel::closeFileWithoutSaving(const QUrl &fileURL)
{
    const QString key = keyOf(fileURL);
    documents_.openFiles.removeIf([&key](const QUrl &url) { return keyOf(url) == key; });
    if (sameFile(documents_.selectedFileURL, fileURL)) {
        // The last tab, not a neighbour, becomes the selection.
        documents_.selectedFileURL = documents_.openFiles.isEmpty() ? std::nullopt : std::optional(documents_.openFiles.last());
        // The flag belonged to the closed file and is cleared before listeners hear of the new
        // selection. Closing a tab in the background skips this block and keeps the flag.
        documents_.isDirty = false;
        Q_EMIT selectedFileChanged();
    }
    Q_EMIT changed();
}
