/*
 * Carries out the project tree's edits on disk and then brings the window's model, reached through
 * the host, in line with them. Operations on an existing item first check that it lies in the
 * project, and those that move it away also check for unsaved edits, before the disk is touched. A
 * failure is reported and returns before the references are changed. After a move, remapReferences
 * re-keys what the window holds for the old place; after a move to the Trash, forgetReferences
 * drops it. Cut and Copy leave a record in clipboard_, and paste acts on that record, not on the
 * system clipboard.
 */
#include "QuelboProjectFileOperations.h"

#include "libs/platform/QuelboRegularFile.h"

#include "QuelboProjectContainment.h"

#include "libs/platform/QuelboAtomicFile.h"
#include "apps/quelbo/foundation/QuelboTextUtil.h"
#include "apps/quelbo/foundation/QuelboAppFolders.h"
#include "libs/utilities/QuelboFileUtil.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QStringDecoder>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString pathOf(const QUrl &url)
{
    return QuelboTextUtil::standardizedPath(url);
}

// An item that exists, a dangling link included.
bool itemExists(const QString &path)
{
    const QFileInfo info(path);
    // exists() follows links and is false for a dangling one, yet such a link still occupies its
    // name.
    return info.exists() || info.isSymLink();
}

bool removeItem(const QString &path)
{
    const QFileInfo info(path);
    // isDir() is true for a link to a folder as well. Without the link test, removing such a link
    // would empty the folder it points to.
    if (info.isDir() && !info.isSymLink())
        return QDir(path).removeRecursively();
    return QFile::remove(path);
}

// Moves without replacing anything at the target. Across file systems the
// item is copied, then removed from its old place.
std::expected<void, QString> moveItem(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    // The kernel checks the target and renames in one step, so an item that turns up at the target
    // after the caller's own check gives an error and is not overwritten.
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return {};
    // errno is saved at once, because later calls may overwrite it.
    int error = errno;
    if (error == EINVAL || error == ENOSYS) {
        // A file system without the no-replace flag: the caller checked the
        // target is free just before.
        if (::rename(source.constData(), target.constData()) == 0)
            return {};
        error = errno;
    }
    // EXDEV means the two paths are on different file systems, where a rename is impossible; it
    // can come from either rename above. Any other error is final, such as EEXIST for a taken
    // target.
    if (error != EXDEV)
        return std::unexpected(systemError(error));
    if (auto copied = QuelboAppFolders::copyItem(from, to); !copied) {
        removeItem(to);
        return std::unexpected(copied.error().reason);
    }
    // The copy is kept on this failure, because the source may already be partly removed and the
    // copy may be the only whole one.
    if (!removeItem(from))
        return std::unexpected(QStringLiteral("The copy at %1 was made, but %2 could not be removed.").arg(to, from));
    return {};
}

std::expected<void, QString> copyItem(const QString &from, const QString &to)
{
    if (auto copied = QuelboAppFolders::copyItem(from, to); !copied) {
        // Leave no half copy behind.
        if (itemExists(to))
            removeItem(to);
        return std::unexpected(copied.error().reason);
    }
    return {};
}

void putOnClipboard(QMimeData *data)
{
    // The clipboard takes ownership of the data. Without a clipboard nobody else would free it, so
    // it is deleted here; callers must not use the pointer afterwards.
    if (QClipboard *clipboard = QGuiApplication::clipboard()) {
        clipboard->clear();
        clipboard->setMimeData(data);
    } else {
        delete data;
    }
}

} // namespace

QuelboProjectFileOperations::QuelboProjectFileOperations(Host &host) : host_(host) {}

std::optional<QString> QuelboProjectFileOperations::validItemName(const QString &name)
{
    // Trimming comes first so the checks see the name that will be used: " a.py " gives "a.py",
    // while " .. " is refused as "..". A "/" would let a name reach into another folder.
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || trimmed == u"." || trimmed == u".." || trimmed.contains(u'/') || trimmed.contains(QChar(0)))
        return std::nullopt;
    return trimmed;
}

std::optional<QString> QuelboProjectFileOperations::validatedItemName(const QString &name)
{
    auto accepted = validItemName(name);
    if (!accepted)
        host_.setErrorMessage(QStringLiteral("Enter a valid file or folder name."));
    return accepted;
}

QUrl QuelboProjectFileOperations::uniqueItemURL(const QUrl &url)
{
    return QuelboFileUtil::uniqueFileUrl(url).value_or(url);
}

bool QuelboProjectFileOperations::selectedDocumentBlocksMove(const QUrl &item) const
{
    const auto selected = host_.selectedFileURL();
    return host_.isDirty() && selected && QuelboProjectContainment::isInsideAsWritten(*selected, item);
}

bool QuelboProjectFileOperations::isSubject(const QUrl &item) const
{
    const QUrl project = host_.projectURL();
    // The project folder counts as inside itself, so it has to be ruled out separately.
    return pathOf(item) != pathOf(project) && QuelboProjectContainment::isInside(item, project);
}

std::optional<QUrl> QuelboProjectFileOperations::createPythonFile()
{
    const QDir project(pathOf(host_.projectURL()));
    QString name = QStringLiteral("untitled.py");
    // Numbering starts at 2: with untitled.py and untitled2.py present, the new file is
    // untitled3.py.
    for (int counter = 2; itemExists(project.filePath(name)); ++counter)
        name = QStringLiteral("untitled%1.py").arg(counter);
    auto created = createPythonFileNamed(name);
    if (!created) {
        // createPythonFileNamed returns a failed write to its caller without showing it, so the
        // message is set here.
        host_.setErrorMessage(created.error().description());
        return std::nullopt;
    }
    return *created;
}

std::expected<QUrl, QuelboProjectFileError> QuelboProjectFileOperations::createPythonFileNamed(const QString &name)
{
    const auto accepted = validatedItemName(name);
    // The suffix is compared in lower case, so "Run.PY" is accepted and keeps its spelling. A name
    // refused by validatedItemName has already set the error message; one that only lacks the
    // suffix is reported through the returned error alone.
    if (!accepted || !accepted->toLower().endsWith(QStringLiteral(".py")))
        return std::unexpected(QuelboProjectFileError{QuelboProjectFileError::Kind::invalidFileName, {}});
    // A taken name is not an error: the file gets a free name beside it, so callers must use the
    // returned URL and not the name they passed.
    const QUrl file = uniqueItemURL(QUrl::fromLocalFile(QDir(pathOf(host_.projectURL())).filePath(*accepted)));
    if (auto written = QuelboAtomicFile::writeAtomically(file.toLocalFile(), QByteArrayLiteral("# New Python file\n"));
        !written)
        return std::unexpected(QuelboProjectFileError{QuelboProjectFileError::Kind::writeFailed, written.error()});
    host_.refreshProjectTree();
    host_.openFile(file);
    return file;
}

void QuelboProjectFileOperations::createProjectItem(const QUrl &folder, const QString &name, bool isFolder)
{
    const auto accepted = validatedItemName(name);
    // The name is checked first, so a bad one is reported even when the folder is outside the
    // project. The project folder itself is a valid place for a new item.
    if (!accepted || !QuelboProjectContainment::isInside(folder, host_.projectURL()))
        return;
    const QUrl item = uniqueItemURL(QUrl::fromLocalFile(QDir(pathOf(folder)).filePath(*accepted)));
    const QByteArray path = QFile::encodeName(item.toLocalFile());
    if (isFolder) {
        // mkdir fails when the name is already taken, so an item made since uniqueItemURL looked
        // is reported and not reused. The process's umask narrows the mode.
        if (::mkdir(path.constData(), 0777) != 0) {
            host_.setErrorMessage(systemError(errno));
            return;
        }
        host_.refreshProjectTree();
        return;
    }
    // O_EXCL refuses any existing item, a dangling link included, so nothing made in the meantime
    // is truncated or written through. The file starts empty and is closed before the editor opens
    // it.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        host_.setErrorMessage(QStringLiteral("The file “%1” could not be created: %2")
                                  .arg(QFileInfo(item.toLocalFile()).fileName(), systemError(errno)));
        return;
    }
    ::close(fd);
    host_.refreshProjectTree();
    host_.openFile(item);
}

void QuelboProjectFileOperations::renameProjectItem(const QUrl &item, const QString &newName)
{
    if (!isSubject(item))
        return;
    const auto accepted = validatedItemName(newName);
    if (!accepted)
        return;
    // Moving the file away under unsaved edits is refused before anything is changed on disk.
    if (selectedDocumentBlocksMove(item)) {
        host_.setErrorMessage(QStringLiteral("Save the open file before renaming this item."));
        return;
    }
    const QString from = pathOf(item);
    // The item stays in its folder and only the last part changes: /p/src/a.py with " b.py "
    // becomes /p/src/b.py. An unchanged name ends quietly below, before the existence test would
    // find the item itself.
    const QString to = QFileInfo(from).dir().filePath(*accepted);
    if (to == from)
        return;
    // Gives a clearer message than the system's. moveItem still guards against an item that
    // appears after this test.
    if (itemExists(to)) {
        host_.setErrorMessage(QStringLiteral("An item named “") + *accepted + QStringLiteral("” already exists."));
        return;
    }
    if (auto moved = moveItem(from, to); !moved) {
        host_.setErrorMessage(moved.error());
        return;
    }
    // Reached only once the move has succeeded, so the window never points to a place the item did
    // not reach.
    remapReferences(QUrl::fromLocalFile(from), QUrl::fromLocalFile(to));
    host_.refreshProjectTree();
}

void QuelboProjectFileOperations::duplicateProjectItem(const QUrl &item)
{
    if (!isSubject(item))
        return;
    const QString from = pathOf(item);
    // The item occupies its own URL, so asking for a free one always looks for a new name beside
    // it.
    const QUrl copy = uniqueItemURL(QUrl::fromLocalFile(from));
    // The copy is made from disk. Unsaved edits in the window are not part of it, which is why no
    // check for them is needed.
    if (auto copied = copyItem(from, copy.toLocalFile()); !copied) {
        host_.setErrorMessage(copied.error());
        return;
    }
    host_.refreshProjectTree();
    if (!QFileInfo(copy.toLocalFile()).isDir())
        host_.openFile(copy);
}

void QuelboProjectFileOperations::copyProjectItem(const QUrl &item, bool cutting)
{
    if (!isSubject(item))
        return;
    const QUrl standardized = QuelboTextUtil::standardizedFileUrl(item);
    auto *data = new QMimeData;
    data->setUrls({standardized});
    putOnClipboard(data);
    // Replaces any earlier record. The system clipboard gets the same URL for Cut and for Copy;
    // whether the item is to be moved is known only here.
    clipboard_ = Clipboard{standardized, cutting};
    host_.setCanPasteProjectItem(true);
}

void QuelboProjectFileOperations::pasteProjectItem(const QUrl &destination)
{
    if (!clipboard_) {
        clearClipboard();
        return;
    }
    const Clipboard clipboard = *clipboard_;
    const QString itemPath = pathOf(clipboard.url);
    const QString folder = pathOf(destination);
    // A record whose item is gone, or a destination that is no folder in the project, ends the
    // paste silently and forgets the record. The failures further down keep it, so the user can
    // save the file or choose another folder and paste again.
    if (!itemExists(itemPath) || !QuelboProjectContainment::isInside(destination, host_.projectURL())
        || !QFileInfo(folder).isDir()) {
        clearClipboard();
        return;
    }
    const bool itemIsFolder = QFileInfo(itemPath).isDir() && !QFileInfo(itemPath).isSymLink();
    // Refuses /p/src pasted into /p/src or /p/src/lib, where a copy would have to contain itself
    // and a move has no valid target.
    if (itemIsFolder && QuelboProjectContainment::isInside(destination, clipboard.url)) {
        host_.setErrorMessage(QStringLiteral("A folder cannot be pasted inside itself."));
        return;
    }
    const QUrl target = uniqueItemURL(QUrl::fromLocalFile(QDir(folder).filePath(QFileInfo(itemPath).fileName())));
    if (clipboard.cutting) {
        // Matters only for a cut: a copy leaves the open file where it is.
        if (selectedDocumentBlocksMove(clipboard.url)) {
            host_.setErrorMessage(QStringLiteral("Save the open file before moving this item."));
            return;
        }
        if (auto moved = moveItem(itemPath, target.toLocalFile()); !moved) {
            host_.setErrorMessage(moved.error());
            return;
        }
        remapReferences(clipboard.url, target);
        // A cut can be pasted once, since its old URL no longer exists. After a copy the record
        // stays, so the same item can be pasted again.
        clearClipboard();
        host_.refreshProjectTree();
        return;
    }
    if (auto copied = copyItem(itemPath, target.toLocalFile()); !copied) {
        host_.setErrorMessage(copied.error());
        return;
    }
    host_.refreshProjectTree();
}

void QuelboProjectFileOperations::moveProjectItemToTrash(const QUrl &item)
{
    if (!isSubject(item))
        return;
    if (selectedDocumentBlocksMove(item)) {
        host_.setErrorMessage(QStringLiteral("Save the open file before moving this item to the Trash."));
        return;
    }
    QFile file(pathOf(item));
    if (!file.moveToTrash()) {
        host_.setErrorMessage(file.errorString());
        return;
    }
    // Comes after the item has left the disk, so it compares paths as written; resolving links
    // would no longer work for it.
    forgetReferences(item);
    host_.refreshProjectTree();
}

void QuelboProjectFileOperations::copyProjectItemPath(const QString &text)
{
    auto *data = new QMimeData;
    data->setText(text);
    putOnClipboard(data);
    // The text has replaced the item on the system clipboard, so the record for pasting is dropped
    // too. Otherwise Paste would still insert the earlier item.
    clearClipboard();
}

void QuelboProjectFileOperations::copyRelativeProjectItemPath(const QUrl &item)
{
    // The project folder itself is copied as ".", a path a shell accepts.
    if (const auto relative = QuelboProjectContainment::relativePath(item, host_.projectURL()))
        copyProjectItemPath(relative->isEmpty() ? QStringLiteral(".") : *relative);
}

void QuelboProjectFileOperations::reloadProjectItemFromDisk(const QUrl &item)
{
    if (!QuelboProjectContainment::isInside(item, host_.projectURL()))
        return;
    host_.refreshProjectTree();
    const auto selected = host_.selectedFileURL();
    // For a folder, or a file that is not the selected one, refreshing the tree is all that
    // happens.
    if (selected && pathOf(*selected) == pathOf(item) && !QFileInfo(pathOf(item)).isDir())
        requestReloadFromDisk();
}

void QuelboProjectFileOperations::requestReloadFromDisk()
{
    const auto selected = host_.selectedFileURL();
    if (!selected)
        return;
    if (host_.isDirty()) {
        // Nothing is reloaded yet. Setting this URL asks for confirmation, and
        // reloadDiscardingChanges finishes the work.
        host_.setReloadDiscardConfirmationURL(*selected);
        return;
    }
    host_.reloadDocumentFromDisk();
}

void QuelboProjectFileOperations::reloadDiscardingChanges()
{
    const auto confirmed = host_.reloadDiscardConfirmationURL();
    if (!confirmed)
        return;
    // Cleared before the checks that follow, so one confirmation can be used only once, even when
    // it no longer applies.
    host_.setReloadDiscardConfirmationURL(std::nullopt);
    const auto selected = host_.selectedFileURL();
    // The selection may have changed while the question was open; going on would discard the edits
    // of a different file.
    if (!selected || pathOf(*selected) != pathOf(*confirmed))
        return;
    QString text;
    if (const auto bytes = QuelboRegularFile::readAll(pathOf(*confirmed))) {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        const QString decoded = decoder(*bytes);
        if (!decoder.hasError())
            text = decoded;
    }
    const QUrl url = QuelboTextUtil::standardizedFileUrl(*confirmed);
    host_.recordReloadedText(url, text);
    host_.setIsDirty(false);
    host_.incrementEditorRevision();
    host_.reloadDocumentFromDisk();
}

QUrl QuelboProjectFileOperations::mappedURL(const QUrl &url, const QUrl &from, const QUrl &to)
{
    const QString path = pathOf(url);
    const QString old = pathOf(from);
    if (path == old)
        return QuelboTextUtil::standardizedFileUrl(to);
    // The rest of the path is kept from its "/" onwards. Moving /p/src to /p/lib turns
    // /p/src/a/b.py into /p/lib plus "/a/b.py", while /p/src2/b.py is not inside and stays as it
    // is.
    if (QuelboProjectContainment::isInsideAsWritten(url, from))
        return QuelboTextUtil::standardizedFileUrl(QUrl::fromLocalFile(pathOf(to) + path.mid(old.size())));
    return QuelboTextUtil::standardizedFileUrl(url);
}

void QuelboProjectFileOperations::remapReferences(const QUrl &from, const QUrl &to)
{
    const auto selected = host_.selectedFileURL();
    std::optional<QUrl> mappedSelection;
    if (selected) {
        mappedSelection = mappedURL(*selected, from, to);
        // Told before the selection is changed, and only when the selected file really gets a new
        // URL.
        if (*mappedSelection != *selected)
            host_.documentDidMove(*selected, *mappedSelection);
    }
    QList<QUrl> files = host_.openFiles();
    for (QUrl &file : files)
        file = mappedURL(file, from, to);
    host_.setOpenFiles(files);
    host_.setSelectedFileURL(mappedSelection);
    // This map answers with a URL for every key, so no state is dropped, unlike in
    // forgetReferences.
    host_.remapPerFileStates([&](const QUrl &url) { return std::optional(mappedURL(url, from, to)); });
    host_.moveBookmarks(from, to);
    // Comes last because the state file holds the current selection, which must already be the
    // mapped one.
    host_.writeMCPState();
}

void QuelboProjectFileOperations::forgetReferences(const QUrl &item)
{
    QList<QUrl> files = host_.openFiles();
    // Drops the item and, for a folder, each open file below it.
    files.removeIf([&](const QUrl &url) { return QuelboProjectContainment::isInsideAsWritten(url, item); });
    host_.setOpenFiles(files);
    const auto selected = host_.selectedFileURL();
    if (selected && QuelboProjectContainment::isInsideAsWritten(*selected, item)) {
        host_.setSelectedFileURL(files.isEmpty() ? std::nullopt : std::optional(files.last()));
        host_.setIsDirty(false);
    }
    host_.remapPerFileStates([&](const QUrl &url) -> std::optional<QUrl> {
        // None drops the state of a removed file; other keys are returned unchanged.
        if (QuelboProjectContainment::isInsideAsWritten(url, item))
            return std::nullopt;
        return url;
    });
    host_.writeMCPState();
}

void QuelboProjectFileOperations::clearClipboard()
{
    clipboard_.reset();
    // The flag follows the record: copyProjectItem sets both, and this clears both. Resetting one
    // alone would leave Paste offered with nothing to paste.
    host_.setCanPasteProjectItem(false);
}
