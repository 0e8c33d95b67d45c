/*
 * Lays out the application's folders under the platform's data location, fills them with the
 * shipped editor page, examples and starter projects, and records the places in static URL fields.
 * setupAppSupportFolders() drives this: a folder the application needs ends it with an error,
 * while trouble with examples or starter projects is only logged. Copying into the user's folders
 * adds what is absent and keeps what is there, except for a starter manifest still in a known
 * older form; the editor page is replaced whole. The package folder methods choose a site-packages
 * folder from those fields and a bookmark ID kept in the settings. writeMCPState() depends on the
 * set-up having named its file.
 */
#include "QuelboAppFolders.h"
#include "libs/platform/QuelboStateFile.h"

#include "QuelboFolderBookmarks.h"
#include "libs/platform/QuelboAtomicFile.h"
#include "libs/platform/QuelboProjectTrust.h"
#include "QuelboTextUtil.h"
#include "libs/platform/QuelboResources.h"
#include "libs/platform/QuelboSettingsStore.h"
#include "libs/utilities/QuelboLog.h"
#include "libs/utilities/QuelboPathContainment.h"
#include "apps/quelbo/foundation/QuelboFoundationLogging.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QStandardPaths>

#include <algorithm>

// Empty until the step that sets them has run, so a set-up that stops early leaves the later
// fields as they were. Readers must handle an empty value.
std::optional<QUrl> QuelboAppFolders::appSupportFolderURL;
std::optional<QUrl> QuelboAppFolders::aceFolderURL;
std::optional<QUrl> QuelboAppFolders::bookmarkFolderURL;
std::optional<QUrl> QuelboAppFolders::projectsFolderURL;
std::optional<QUrl> QuelboAppFolders::mcpStateFileURL;
std::optional<QUrl> QuelboAppFolders::userSitePackagesURL;
std::optional<QUrl> QuelboAppFolders::examplesFolderURL;
std::optional<QUrl> QuelboAppFolders::projectPackageFolderURL;
std::optional<QUrl> QuelboAppFolders::projectSitePackagesURL;
QList<QUrl> QuelboAppFolders::starterProjectURLs;

namespace {

const QString kPackageFolderKey = QStringLiteral("Quelbo.ProjectPackageFolderBookmarkID");

QString pathOf(const QUrl &url) { return QuelboTextUtil::standardizedPath(url); }
QUrl dirUrl(const QString &path) { return QUrl::fromLocalFile(path.endsWith(u'/') ? path : path + u'/'); }
QUrl fileUrl(const QString &path) { return QUrl::fromLocalFile(path); }

bool exists(const QString &path)
{
    // A dangling symbolic link still takes the name.
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

std::expected<void, QuelboAppFoldersError> makeFolder(const QString &path)
{
    // An existing folder counts as success, so every launch can call this again. mkpath also makes
    // missing parents and fails when a file has the name, which the reason below tells apart from
    // other failures.
    if (QFileInfo(path).isDir() || QDir().mkpath(path))
        return {};
    return std::unexpected(QuelboAppFoldersError{QuelboAppFoldersErrorKind::createFolderFailed, path,
                                          exists(path) ? QStringLiteral("a file is in the way") : QStringLiteral("cannot create folder")});
}

// The stamp lies inside the copy it describes. folderListing() leaves it out, since a copy would
// otherwise always hold one file more than the shipped folder.
const QString kCopyStampName = QStringLiteral(".quelbo-copy-stamp");

// Every file below a folder with its size (and, for the shipped side, its
// modification time), one line each in path order.
QByteArray folderListing(const QString &root, bool withTimes)
{
    QStringList lines;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        // Paths are taken relative to the root so that listings of two different folders can be
        // equal. A file of 120 bytes at mode/a.js gives "mode/a.js", a tab and "120", then a tab
        // and the milliseconds when times are asked for.
        const QString relative = QuelboPathContainment::relativePathAsWritten(info.filePath(), root).value_or(info.filePath());
        if (relative == kCopyStampName)
            continue;
        QString line = relative + u'\t' + QString::number(info.size());
        if (withTimes)
            line += u'\t' + QString::number(info.lastModified().toMSecsSinceEpoch());
        lines.append(line);
    }
    // QDirIterator promises no order; without the sort, two equal folders could give different
    // text.
    lines.sort();
    return lines.join(u'\n').toUtf8();
}

// A copy is current when it was made from the shipped folder as it is now
// and still holds exactly its files.
bool copyIsCurrent(const QString &resource, const QString &copy)
{
    QFile stamp(QDir(copy).filePath(kCopyStampName));
    // The stamp holds the shipped listing, times included, from when the copy was made. A shipped
    // file added, removed, resized or given a new time makes the two differ, and so does a missing
    // stamp.
    if (!stamp.open(QIODevice::ReadOnly) || stamp.readAll() != folderListing(resource, true))
        return false;
    // The second test looks at the copy itself, for files added, deleted or resized there. Times
    // are left out because copied files need not keep the shipped ones.
    return folderListing(copy, false) == folderListing(resource, false);
}

// The result is dropped on purpose: without a matching stamp copyIsCurrent() says no, and the next
// set-up merely makes the copy again.
void markCopy(const QString &resource, const QString &copy)
{
    (void)QuelboAtomicFile::writeAtomically(QDir(copy).filePath(kCopyStampName), folderListing(resource, true));
}

// Direct items of a folder, hidden items skipped, in name order.
std::expected<QFileInfoList, QuelboAppFoldersError> listFolder(const QString &path)
{
    const QDir dir(path);
    // entryInfoList gives an empty list for a folder that is missing or unreadable, so both are
    // checked first; otherwise a failure would look like an empty folder.
    if (!dir.exists() || !QFileInfo(path).isReadable())
        return std::unexpected(QuelboAppFoldersError{QuelboAppFoldersErrorKind::listFailed, path, QStringLiteral("cannot list folder")});
    // QDir::System keeps dangling links in the list; QDir::Hidden is absent, which is what skips
    // hidden items.
    return dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
}

// Nothing is returned both for a file that cannot be opened and for one with invalid UTF-8. The
// decoder is used because QString::fromUtf8 would put replacement characters in place of bad bytes
// and give no sign of it.
std::optional<QString> readUtf8(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    QStringDecoder decoder(QStringConverter::Utf8);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

QString appFoldersErrorMessage(const QuelboAppFoldersError &error)
{
    QString what;
    // Without a default branch, compilers that check enum switches can point out a new kind that
    // has no words yet.
    switch (error.kind) {
    case QuelboAppFoldersErrorKind::createFolderFailed: what = QStringLiteral("Could not create the folder "); break;
    case QuelboAppFoldersErrorKind::removeFailed: what = QStringLiteral("Could not remove "); break;
    case QuelboAppFoldersErrorKind::listFailed: what = QStringLiteral("Could not list the folder "); break;
    case QuelboAppFoldersErrorKind::copyFailed: what = QStringLiteral("Could not copy to "); break;
    case QuelboAppFoldersErrorKind::writeFailed: what = QStringLiteral("Could not write "); break;
    case QuelboAppFoldersErrorKind::readFailed: what = QStringLiteral("Could not read "); break;
    }
    // With a reason the text reads "Could not create the folder /a/b: a file is in the way"; with
    // an empty one it ends after the path, without the colon.
    return what + error.path + (error.reason.isEmpty() ? QString() : QStringLiteral(": ") + error.reason);
}

void QuelboAppFolders::resetState()
{
    // The list is kept by hand: a new URL field must be added here too, or it survives a reset.
    for (auto *field : {&appSupportFolderURL, &aceFolderURL, &bookmarkFolderURL, &projectsFolderURL, &mcpStateFileURL,
                        &userSitePackagesURL, &examplesFolderURL, &projectPackageFolderURL, &projectSitePackagesURL})
        field->reset();
    starterProjectURLs.clear();
}

// Only names a place below the data location, without creating anything. Empty when the platform
// reports no such location.
std::optional<QUrl> QuelboAppFolders::appSupportFileURL(const QString &name)
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (base.isEmpty())
        return std::nullopt;
    return fileUrl(QDir(base).filePath(name));
}

std::optional<QUrl> QuelboAppFolders::documentsFolderURL()
{
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (docs.isEmpty())
        return std::nullopt;
    return dirUrl(docs);
}

std::optional<QUrl> QuelboAppFolders::userProjectsFolderURL()
{
    const auto docs = documentsFolderURL();
    if (!docs)
        return std::nullopt;
    return dirUrl(QDir(pathOf(*docs)).filePath(QStringLiteral("Quelbo Projects")));
}

std::optional<QUrl> QuelboAppFolders::newDocumentResourceURL()
{
    const QString path = QuelboResources::path(QStringLiteral("new_doc.py"));
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    return fileUrl(path);
}

std::optional<QUrl> QuelboAppFolders::sampleFileURL()
{
    const auto docs = documentsFolderURL();
    if (!docs)
        return std::nullopt;
    return fileUrl(QDir(pathOf(*docs)).filePath(QStringLiteral("sample.py")));
}

// Links are made anew, files copied and folders walked by recursion. The first failure ends the
// whole copy and leaves in place what was copied so far, so a caller that needs all or nothing
// must clean up or mark completion itself.
std::expected<void, QuelboAppFoldersError> QuelboAppFolders::copyItem(const QString &source, const QString &destination)
{
    const QFileInfo info(source);
    // Links are tested first because isDir() follows them: a link to a folder would be copied as a
    // full folder, and one pointing at its own parent would make the recursion run in circles.
    if (info.isSymLink()) {
        // symLinkTarget() returns an absolute path, so the new link leads to the very target of
        // the old one, not to a copy of that target.
        if (!QFile::link(info.symLinkTarget(), destination))
            return std::unexpected(QuelboAppFoldersError{QuelboAppFoldersErrorKind::copyFailed, destination, QStringLiteral("cannot copy link")});
        return {};
    }
    if (!info.isDir()) {
        QFile file(source);
        // QFile::copy refuses to overwrite, so a taken name is an error for files as well.
        if (!file.copy(destination))
            return std::unexpected(QuelboAppFoldersError{QuelboAppFoldersErrorKind::copyFailed, destination, file.errorString()});
        return {};
    }
    // Needed because mkpath succeeds on a folder that already exists, which would let the copy mix
    // with its contents. Callers that want to add to a folder use mergeResourceExamples() or
    // copyMissingItems().
    if (exists(destination))
        return std::unexpected(QuelboAppFoldersError{QuelboAppFoldersErrorKind::copyFailed, destination, QStringLiteral("the name is taken")});
    if (!QDir().mkpath(destination))
        return std::unexpected(QuelboAppFoldersError{QuelboAppFoldersErrorKind::copyFailed, destination, QStringLiteral("cannot create folder")});
    const QFileInfoList items = QDir(source).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo &item : items) {
        if (auto copied = copyItem(item.filePath(), QDir(destination).filePath(item.fileName())); !copied)
            return copied;
    }
    return {};
}

// The base folder comes first since everything else lies below it. Each required step returns its
// error at once, with the fields set so far kept. It can run at every launch, as existing folders
// are accepted and current copies kept.
std::expected<void, QuelboAppFoldersError> QuelboAppFolders::setupAppSupportFolders()
{
    const auto baseUrl = appSupportFileURL(appSupportFolderName);
    // Without a data location there is nothing to lay out. This counts as success, so callers
    // cannot take success to mean that the fields are set.
    if (!baseUrl)
        return {};
    const QString base = pathOf(*baseUrl);
    ALog(quelboFoundationLog()).debug(QStringLiteral("group_app_support ") + baseUrl->toString(QUrl::FullyEncoded));
    const QDir baseDir(base);

    if (auto made = makeFolder(base); !made)
        return made;
    appSupportFolderURL = fileUrl(base);
    for (const char *name : {"Sessions", "EditorPref"}) {
        if (auto made = makeFolder(baseDir.filePath(QLatin1String(name))); !made)
            return made;
    }

    const QString ace = baseDir.filePath(QStringLiteral("ace"));
    const QString aceResource = QuelboResources::path(QStringLiteral("ace"));
    // The editor page is replaced whole when the shipped one changed; an
    // untouched copy of the same page is kept, which spares every launch
    // copying the whole editor.
    const bool aceCurrent = QFileInfo(aceResource).isDir() && QFileInfo(ace).isDir() && !QFileInfo(ace).isSymLink()
        && copyIsCurrent(aceResource, ace);
    // copyItem() refuses a taken name, so whatever stands here must go before a new copy can be
    // made. That includes a plain file or a link, even a dangling one.
    if (!aceCurrent && exists(ace)) {
        // A link is removed as a link. Running removeRecursively() through it would delete the
        // contents of the folder it points to.
        const bool removed = QFileInfo(ace).isDir() && !QFileInfo(ace).isSymLink() ? QDir(ace).removeRecursively() : QFile::remove(ace);
        if (!removed)
            return std::unexpected(QuelboAppFoldersError{QuelboAppFoldersErrorKind::removeFailed, ace, QStringLiteral("cannot remove the old editor page")});
    }
    if (!aceCurrent && QFileInfo(aceResource).isDir()) {
        if (auto copied = copyItem(aceResource, ace); !copied)
            return copied;
        // Stamped only after the copy is complete. One that broke off halfway has no stamp, so the
        // next set-up replaces it instead of taking it for current.
        markCopy(aceResource, ace);
    }
    aceFolderURL = fileUrl(ace);

    const QString bookmarks = baseDir.filePath(QStringLiteral("Bookmark"));
    if (auto made = makeFolder(bookmarks); !made)
        return made;
    bookmarkFolderURL = fileUrl(bookmarks);

    const QString projects = baseDir.filePath(QStringLiteral("Projects"));
    if (auto made = makeFolder(projects); !made)
        return made;
    projectsFolderURL = dirUrl(projects);

    if (auto made = makeFolder(baseDir.filePath(QStringLiteral("Sidebar"))); !made)
        return made;
    // Only the name is settled here; writeMCPState() creates the file and does nothing while this
    // field is empty.
    mcpStateFileURL = fileUrl(baseDir.filePath(QStringLiteral("mcp-state.json")));

    const QString sitePackages = baseDir.filePath(QStringLiteral("site-packages"));
    if (auto made = makeFolder(sitePackages); !made)
        return made;
    userSitePackagesURL = fileUrl(sitePackages);
    ALog(quelboFoundationLog()).debug(QStringLiteral("User site-packages: ") + sitePackages);

    // Examples and starter projects are conveniences: a failure to copy them is
    // logged and the launch goes on.
    const QString examplesResource = QuelboResources::path(QStringLiteral("Examples"));
    const QString examples = baseDir.filePath(QStringLiteral("Examples"));
    if (QFileInfo(examplesResource).isDir()) {
        // An existing folder is merged into rather than replaced, which keeps the user's changes
        // and still brings in examples that were shipped later.
        if (exists(examples)) {
            if (auto merged = mergeResourceExamples(fileUrl(examplesResource), fileUrl(examples)); !merged)
                ALog(quelboFoundationLog()).error(QStringLiteral("Could not add the bundled examples: ") + appFoldersErrorMessage(merged.error()));
        } else if (auto copied = copyItem(examplesResource, examples); !copied) {
            ALog(quelboFoundationLog()).error(QStringLiteral("Could not copy the bundled examples: ") + appFoldersErrorMessage(copied.error()));
        } else {
            ALog(quelboFoundationLog()).debug(QStringLiteral("✓ Copied Examples from bundle to: ") + examples);
        }
    }
    // Set whether or not the copying worked, so the folder it names may be missing or incomplete.
    examplesFolderURL = fileUrl(examples);

    if (auto installed = installStarterProjects(); !installed)
        ALog(quelboFoundationLog()).error(QStringLiteral("Could not install the starter projects: ") + appFoldersErrorMessage(installed.error()));
    return {};
}

std::expected<void, QuelboAppFoldersError> QuelboAppFolders::mergeResourceExamples(const QUrl &source, const QUrl &destination)
{
    auto items = listFolder(pathOf(source));
    if (!items)
        return std::unexpected(items.error());
    const QDir target(pathOf(destination));
    for (const QFileInfo &item : *items) {
        const QString to = target.filePath(item.fileName());
        if (exists(to)) {
            if (item.isDir()) {
                if (auto merged = mergeResourceExamples(fileUrl(item.filePath()), fileUrl(to)); !merged)
                    return merged;
            }
            continue;
        }
        if (auto copied = copyItem(item.filePath(), to); !copied)
            return copied;
        ALog(quelboFoundationLog()).debug(QStringLiteral("Added bundled example: ") + item.fileName());
    }
    return {};
}

std::expected<QList<QUrl>, QuelboAppFoldersError> QuelboAppFolders::resourceStarterProjects(const QUrl &folder)
{
    auto items = listFolder(pathOf(folder));
    if (!items)
        return std::unexpected(items.error());
    QList<QUrl> projects;
    for (const QFileInfo &item : *items) {
        // Loose files beside the project folders are not projects and are passed over.
        if (item.isDir())
            projects.append(dirUrl(item.filePath()));
    }
    // Compares names by character code, independent of the listing's own order. Numbers in front
    // sort as intended only while they are padded: "06" comes before "10", but "6" would come
    // after it.
    std::sort(projects.begin(), projects.end(),
              [](const QUrl &a, const QUrl &b) { return QFileInfo(pathOf(a)).fileName() < QFileInfo(pathOf(b)).fileName(); });
    return projects;
}

// A project not yet in the user's folder is copied whole and then trusted. One already there only
// gets its manifest refreshed and its missing tests added. The first error ends the loop, so later
// projects wait for another launch.
std::expected<void, QuelboAppFoldersError> QuelboAppFolders::installStarterProjects()
{
    const auto userProjects = userProjectsFolderURL();
    if (!userProjects)
        return {};
    const QString root = QDir::cleanPath(pathOf(*userProjects));
    if (auto made = makeFolder(root); !made)
        return made;
    const QString source = QuelboResources::path(QStringLiteral("Examples/StarterProjects"));
    // Missing shipped projects are no error: the user's projects folder has been made by now and
    // stays useful without them.
    if (!QFileInfo(source).isDir()) {
        ALog(quelboFoundationLog()).warning(QStringLiteral("Starter projects were not found in the app bundle"));
        return {};
    }
    auto projects = resourceStarterProjects(fileUrl(source));
    if (!projects)
        return std::unexpected(projects.error());
    // Cleared only once the shipped projects could be listed; the returns above leave the previous
    // list standing.
    starterProjectURLs.clear();
    for (const QUrl &project : *projects) {
        const QString name = QFileInfo(pathOf(project)).fileName();
        const QString target = QDir(root).filePath(name);
        starterProjectURLs.append(dirUrl(target));
        // Goes by name alone: anything with the project's name, even a dangling link, counts as
        // present and is not copied over.
        if (exists(target)) {
            if (auto refreshed = refreshStarterManifest(project, dirUrl(target)); !refreshed)
                return refreshed;
            if (auto tests = installMissingStarterTests(project, dirUrl(target)); !tests)
                return tests;
            continue;
        }
        if (auto copied = copyItem(pathOf(project), target); !copied)
            return copied;
        ALog(quelboFoundationLog()).debug(QStringLiteral("Copied starter project to: ") + target);
        // Quelbo made this folder from its own files: nothing in it came from
        // elsewhere, so it is trusted as it is made. A copy made before (which
        // the user may have changed or replaced since) is left as it is.
        if (auto trusted = QuelboProjectTrust::trust(target); !trusted)
            ALog(quelboFoundationLog()).warning(QStringLiteral("Could not trust the starter project %1: %2").arg(target, trusted.error()));
    }
    return {};
}

QString QuelboAppFolders::neuralNetworkReferenceManifest()
{
    // Must match the older manifest letter for letter, as refreshStarterManifest() compares the
    // whole text. Only white space at the two ends is free, so the missing final newline does not
    // matter. A change to any other character would make untouched copies look edited and keep
    // them from being refreshed.
    return QStringLiteral("[project]\n"
                          "name = \"ai-neural-network\"\n"
                          "version = \"1.0.0\"\n"
                          "description = \"A beginner PyTorch neural network that learns the XOR pattern\"\n"
                          "requires-python = \">=3.11\"\n"
                          "dependencies = [\n"
                          "    \"torch>=2.2\",\n"
                          "]\n"
                          "\n"
                          "[tool.quelbo]\n"
                          "requires-helper = true");
}

// Replaces the user's manifest only if its text equals the older form, known from a fixed text for
// one project and worked out from the shipped file for the others. An edited manifest never
// matches and is kept.
std::expected<void, QuelboAppFoldersError> QuelboAppFolders::refreshStarterManifest(const QUrl &project, const QUrl &userCopy)
{
    const QString name = QFileInfo(pathOf(project)).fileName();
    const auto fresh = readUtf8(QDir(pathOf(project)).filePath(QStringLiteral("pyproject.toml")));
    if (!fresh)
        return {};
    const QString userPath = QDir(pathOf(userCopy)).filePath(QStringLiteral("pyproject.toml"));
    const auto user = readUtf8(userPath);
    // A manifest that is gone or cannot be read is left alone, so one the user deleted is not put
    // back.
    if (!user)
        return {};
    QString reference;
    if (name == QLatin1String("06_AI_Neural_Network")) {
        reference = neuralNetworkReferenceManifest();
    } else {
        // The older form is the shipped manifest up to its setuptools table. From "A",
        // "[tool.setuptools]" and "B" on three lines, the reference is "A". The newlines in the
        // search text make it match the header only as a whole line; without that header there is
        // no older form to compare with.
        const qsizetype cut = fresh->indexOf(QLatin1String("\n[tool.setuptools]\n"));
        if (cut < 0)
            return {};
        reference = fresh->left(cut);
    }
    // Trimming keeps a final newline from counting as an edit. For manifests cut at the setuptools
    // table, a refreshed copy holds more than the reference, so the next launch stops here and
    // does not write again.
    if (reference.trimmed() != user->trimmed())
        return {};
    if (auto written = QuelboAtomicFile::writeAtomically(userPath, fresh->toUtf8(), {.kind = QuelboAtomicFile::Kind::document}); !written)
        return std::unexpected(QuelboAppFoldersError{QuelboAppFoldersErrorKind::writeFailed, userPath, written.error()});
    ALog(quelboFoundationLog()).debug(QStringLiteral("Updated unmodified starter manifest: ") + name);
    return {};
}

std::expected<void, QuelboAppFoldersError> QuelboAppFolders::installMissingStarterTests(const QUrl &project, const QUrl &userCopy)
{
    const QString source = QDir(pathOf(project)).filePath(QStringLiteral("tests"));
    if (!QFileInfo(source).isDir())
        return {};
    const QString target = QDir(pathOf(userCopy)).filePath(QStringLiteral("tests"));
    // Made only when the name is free; an existing folder goes straight on to copyMissingItems(),
    // which fills the gaps.
    if (!exists(target)) {
        if (auto made = makeFolder(target); !made)
            return made;
    }
    // A file named tests belongs to the user and is kept. Success is returned so that
    // installStarterProjects() goes on with the remaining projects.
    if (!QFileInfo(target).isDir()) {
        ALog(quelboFoundationLog()).warning(QStringLiteral("Skipped starter tests because tests is not a directory: ") + pathOf(userCopy));
        return {};
    }
    return copyMissingItems(fileUrl(source), fileUrl(target));
}

// Fills gaps level by level without touching what exists. A missing folder is copied whole by
// copyItem(), hidden items included, while the listing here skips hidden ones.
std::expected<void, QuelboAppFoldersError> QuelboAppFolders::copyMissingItems(const QUrl &source, const QUrl &destination)
{
    auto items = listFolder(pathOf(source));
    if (!items)
        return std::unexpected(items.error());
    const QDir target(pathOf(destination));
    for (const QFileInfo &item : *items) {
        const QString to = target.filePath(item.fileName());
        if (exists(to)) {
            // The listing was taken earlier, so the shipped item is looked up afresh; one that has
            // disappeared since then is reported instead of skipped.
            if (!exists(item.filePath()))
                return std::unexpected(QuelboAppFoldersError{QuelboAppFoldersErrorKind::readFailed, item.filePath(), QStringLiteral("the item vanished")});
            // Both sides must be folders to go deeper. Where the user has a file under a shipped
            // folder's name, the file stays and the folder is skipped.
            if (item.isDir() && QFileInfo(to).isDir()) {
                if (auto copied = copyMissingItems(fileUrl(item.filePath()), fileUrl(to)); !copied)
                    return copied;
            }
            continue;
        }
        if (auto copied = copyItem(item.filePath(), to); !copied)
            return copied;
        ALog(quelboFoundationLog()).debug(QStringLiteral("Installed missing starter test: ") + to);
    }
    return {};
}

// ---- project package folder

std::expected<QUrl, QuelboAppFoldersError> QuelboAppFolders::setProjectPackageFolder(const QUrl &folder)
{
    // Looks up the folder's bookmark ID, creates or renews the bookmark under it, saves the ID in
    // the settings and then activates the folder. configureProjectPackageFolder() uses the saved
    // ID to find the folder again.
    QuelboFolderBookmarks &store = QuelboFolderBookmarks::shared();
    std::optional<QString> id;
    {
        // bookmarkID() is called with the store's lock held, here and below. The inner scope
        // releases it before createBookmark(), which is called without it.
        QMutexLocker guard(&store.lock());
        id = store.bookmarkID(folder);
    }
    // Passing the ID found above lets a folder that is already known keep it; an empty one means
    // the store had none.
    std::optional<QString> stored = store.createBookmark(folder, id, false);
    // If no bookmark could be made, an ID the store holds for the folder is used, and failing that
    // one derived from the folder's URL. The setting therefore always receives a string.
    if (!stored) {
        QMutexLocker guard(&store.lock());
        stored = store.bookmarkID(folder);
        if (!stored)
            stored = QuelboTextUtil::base64EncodedUTF8(folder.toString(QUrl::FullyEncoded));
    }
    QuelboSettingsStore::standard().setValue(kPackageFolderKey, *stored);
    return activateProjectPackageFolder(folder);
}

std::expected<QUrl, QuelboAppFoldersError> QuelboAppFolders::activateProjectPackageFolder(const QUrl &folder)
{
    // Only named here: the folder is the user's, and the packages folder is
    // made when a package is installed into it, not when a project opens.
    const QString sitePackages = projectSitePackagesPath(pathOf(folder));
    // The two fields belong together: they are set here as a pair and cleared as a pair, so that
    // the package path never refers to another project's folder.
    projectPackageFolderURL = folder;
    projectSitePackagesURL = dirUrl(sitePackages);
    ALog(quelboFoundationLog()).debug(QStringLiteral("[PROJECT-PACKAGES] Active package folder: ") + sitePackages);
    return *projectSitePackagesURL;
}

QString QuelboAppFolders::projectSitePackagesPath(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral(".quelbo-packages/site-packages"));
}

void QuelboAppFolders::configureProjectPackageFolder()
{
    const QJsonValue saved = QuelboSettingsStore::standard().value(kPackageFolderKey);
    // No saved string means no folder to restore, and the fields stay as they are.
    if (!saved.isString())
        return;
    const auto model = QuelboFolderBookmarks::shared().bookmarkModel(saved.toString());
    // The bookmark must be known and also lead to a folder; an ID whose folder cannot be resolved
    // is handled like a missing one.
    if (model && model->resolvedUrl) {
        if (auto activated = activateProjectPackageFolder(*model->resolvedUrl); !activated)
            ALog(quelboFoundationLog()).error(QStringLiteral("[PROJECT-PACKAGES] Failed to configure project package folder: ")
                          + appFoldersErrorMessage(activated.error()));
        return;
    }
    ALog(quelboFoundationLog()).warning(QStringLiteral("[PROJECT-PACKAGES] Saved project bookmark not found"));
    // With both fields empty, sitePackagesURL() falls back to the user's own packages instead of a
    // stale project. The saved ID stays in the settings, so a later call can still succeed if the
    // bookmark resolves again.
    projectPackageFolderURL.reset();
    projectSitePackagesURL.reset();
}

std::optional<QUrl> QuelboAppFolders::sitePackagesURL(bool includingProject)
{
    // The flag governs only the virtual environment, which comes before everything else when asked
    // for. The project's own packages folder below is considered either way.
    if (includingProject) {
        if (auto venv = projectVenvSitePackagesURL())
            return venv;
    }
    // Activation only names this folder, so it may not be on disk yet. Until it is, the user's
    // folder is the answer, which is itself empty before the set-up has run.
    if (projectSitePackagesURL && exists(pathOf(*projectSitePackagesURL)))
        return projectSitePackagesURL;
    return userSitePackagesURL;
}

std::optional<QUrl> QuelboAppFolders::projectVenvSitePackagesURL()
{
    if (!projectPackageFolderURL)
        return std::nullopt;
    // Follows the layout .venv/lib/pythonX.Y/site-packages. A project without such an environment
    // makes the listing fail, which here simply means there is none.
    auto items = listFolder(QDir(pathOf(*projectPackageFolderURL)).filePath(QStringLiteral(".venv/lib")));
    if (!items)
        return std::nullopt;
    // listFolder gives name order; text order puts python3.10 before python3.9, as intended.
    QStringList names;
    for (const QFileInfo &item : *items)
        names.append(item.fileName());
    // Text order compares character by character: in python3.10 and python3.9 the "1" sorts before
    // the "9", so 3.10 is tried first.
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) { return a.compare(b) < 0; });
    const QDir lib(QDir(pathOf(*projectPackageFolderURL)).filePath(QStringLiteral(".venv/lib")));
    for (const QString &name : names) {
        if (!name.startsWith(QLatin1String("python")))
            continue;
        const QString candidate = lib.filePath(name + QStringLiteral("/site-packages"));
        // The first name with a real site-packages folder wins. If python3.10 has none, the loop
        // goes on to python3.9.
        if (QFileInfo(candidate).isDir())
            return dirUrl(candidate);
    }
    return std::nullopt;
}

// ---- MCP state file

void QuelboAppFolders::writeMCPState(const std::optional<QUrl> &projectURL, const std::optional<QUrl> &selectedFileURL)
{
    if (!mcpStateFileURL)
        return;
    // Built from scratch on each call. A project or file that is not given leaves its key out
    // altogether, so nothing from an earlier state lingers.
    QJsonObject state;
    if (projectURL)
        state.insert(QStringLiteral("projectPath"), pathOf(*projectURL));
    if (selectedFileURL)
        state.insert(QStringLiteral("selectedFilePath"), pathOf(*selectedFileURL));
    state.insert(QStringLiteral("updatedAt"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    // The Helper's reader expects every "/" escaped; in JSON text a "/" can only
    // stand inside a string, so escaping all of them is exact.
    QByteArray bytes = QJsonDocument(state).toJson(QJsonDocument::Indented);
    // The path /home/u becomes \/home\/u, which a JSON parser reads back as /home/u. Qt writes
    // slashes unescaped, so none is escaped twice.
    bytes.replace("/", "\\/");
    // A failed write is only logged. Each call writes the complete state, so the next one that
    // succeeds makes up for it.
    if (auto written = QuelboStateFile::write(pathOf(*mcpStateFileURL), bytes); !written)
        ALog(quelboFoundationLog()).error(QStringLiteral("[MCP] Failed to write state: ") + written.error());
}
