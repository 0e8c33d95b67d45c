// Pip bootstrap, the package listing and the version text.
#include "QuelboEmbeddedPython.h"

#include "apps/quelbo/runtime/QuelboRuntimeLogging.h"
#include "apps/quelbo/runtime/QuelboToolchain.h"
#include "libs/platform/QuelboResources.h"
#include "libs/utilities/QuelboApplicationThreadPool.h"
#include "libs/utilities/QuelboLog.h"

#include <QCollator>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QSet>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace {

void logDebug(const QString &message) { ALog(quelboRuntimeLog()).log(message, QuelboLogLevel::debug); }
void logError(const QString &message) { ALog(quelboRuntimeLog()).log(message, QuelboLogLevel::error); }

// Copies a file, link or whole folder tree and stops at the first failure, whose message travels
// back up through the recursion unchanged. What was copied by then stays on disk, so the caller
// has to delete the partial destination.
std::expected<void, QString> copyRecursively(const QString &source, const QString &destination)
{
    const QFileInfo info(source);
    // Links are tested before folders because isDir follows a link: a link to a folder would
    // otherwise be copied as a full tree, and one pointing back to a parent would recurse without
    // end.
    if (info.isSymLink()) {
        if (!QFile::link(info.symLinkTarget(), destination))
            return std::unexpected(QStringLiteral("Could not copy ") + source);
        return {};
    }
    if (!info.isDir()) {
        QFile file(source);
        // QFile::copy refuses to overwrite, so a destination that already exists counts as a
        // failure.
        if (!file.copy(destination))
            return std::unexpected(QStringLiteral("Could not copy ") + source + QStringLiteral(": ") + file.errorString());
        return {};
    }
    if (!QDir().mkpath(destination))
        return std::unexpected(QStringLiteral("Could not create ") + destination);
    const QDir dir(source);
    // Hidden and System bring in dot files and, on Unix, broken links, which a plain listing
    // leaves out. NoDotAndDotDot keeps the recursion from entering the folder itself or its
    // parent.
    const auto entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : entries) {
        auto copied = copyRecursively(dir.filePath(name), destination + QLatin1Char('/') + name);
        if (!copied)
            return copied;
    }
    return {};
}

// Deletes whatever stands at the path, and returns false when that fails or nothing is there. A
// link to a folder is removed as a link, so the contents of its target are left alone.
bool removePath(const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        return QDir(path).removeRecursively();
    return QFile::remove(path);
}

// Wraps a result known at once in a future that is already finished, so the early exits of
// ensurePipInstalled look to the caller just like the background copy.
QFuture<QuelboEmbeddedPython::PipResult> readyPip(QuelboEmbeddedPython::PipResult result)
{
    QPromise<QuelboEmbeddedPython::PipResult> promise;
    promise.start();
    promise.addResult(std::move(result));
    promise.finish();
    return promise.future();
}

} // namespace

QFuture<QuelboEmbeddedPython::PipResult> QuelboEmbeddedPython::ensurePipInstalled()
{
    // The folder callbacks may be unset, and calling an empty std::function throws, so each use
    // tests the callback first and treats an unset one as having no folder.
    const std::optional<QString> userSite = folders_.userSitePackages ? folders_.userSitePackages() : std::nullopt;
    if (!userSite)
        return readyPip(std::unexpected(QuelboPipFailure{QuelboPipError::userSitePackagesNotFound, {}}));
    logDebug(QStringLiteral("[PIP] Checking pip installation..."));
    // Only the entry named "pip" is looked for; its version is not compared with the bundled one,
    // so an existing pip is never replaced from here.
    if (QFileInfo::exists(*userSite + QStringLiteral("/pip"))) {
        logDebug(QStringLiteral("✓ pip already installed in user site-packages"));
        return readyPip({});
    }
    const QString bundle = QuelboResources::path(QStringLiteral("pip-bundle"));
    if (!QFileInfo(bundle).isDir()) {
        logError(QStringLiteral("⚠️ pip-bundle not found in app bundle"));
        return readyPip(std::unexpected(QuelboPipFailure{QuelboPipError::pipBundleNotFound, {}}));
    }

    // Each entry is copied under a temporary name beside its destination and
    // then renamed, so that an interrupted copy never looks like an installed pip.
    return QtConcurrent::run(QuelboApplicationThreadPool::current(), [bundle, userSite = *userSite]() -> PipResult {
        // From here on the code runs on a pool thread, possibly after the calling method has
        // returned. It therefore works on its own copies of the two paths and touches no member of
        // the runner.
        const QDir source(bundle);
        if (!source.isReadable())
            return std::unexpected(QuelboPipFailure{QuelboPipError::fileOperationFailed,
                                                    QStringLiteral("Could not list ") + bundle});
        const QStringList names = source.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString &name : names) {
            const QString destination = userSite + QLatin1Char('/') + name;
            // Eight hex digits of a fresh UUID keep attempts apart, as in "pip.partial-1a2b3c4d".
            // Since the name lies in the same folder as the destination, the later rename stays
            // within one folder.
            const QString partial = destination + QStringLiteral(".partial-")
                + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
            auto copied = copyRecursively(source.filePath(name), partial);
            if (!copied) {
                // Only the entry in progress is undone; entries renamed into place in earlier
                // rounds remain.
                removePath(partial);
                return std::unexpected(QuelboPipFailure{QuelboPipError::fileOperationFailed, copied.error()});
            }
            // exists follows links and reports false for a broken one, hence the extra isSymLink
            // test. The old entry has to go first because QDir::rename fails when the destination
            // exists.
            if (QFileInfo::exists(destination) || QFileInfo(destination).isSymLink()) {
                if (!removePath(destination)) {
                    removePath(partial);
                    return std::unexpected(QuelboPipFailure{QuelboPipError::fileOperationFailed,
                                                            QStringLiteral("Could not remove ") + destination});
                }
            }
            if (!QDir().rename(partial, destination)) {
                removePath(partial);
                return std::unexpected(QuelboPipFailure{QuelboPipError::fileOperationFailed,
                                                        QStringLiteral("Could not move into place ") + destination});
            }
        }
        logDebug(QStringLiteral("✓ pip installed to user site-packages: ") + userSite);
        return {};
    });
}

// Collects the folders, lists each through listInstalledPackages, then merges the names without
// regard to case. With no .venv folder to offer, the project environment gives an empty list.
QStringList QuelboEmbeddedPython::installedPackages(bool fromProjectEnvironment) const
{
    QStringList folders;
    if (fromProjectEnvironment) {
        if (const auto venv = folders_.projectVenvSitePackages ? folders_.projectVenvSitePackages() : std::nullopt)
            folders << *venv;
    } else {
        // Everything a run imports from beside the standard library: the
        // bundled packages, the toolchain's, then the project's or the
        // user's own, so the dependency check knows numpy is there.
        const QString root = QuelboResources::root();
        folders << root + QStringLiteral("/site-packages");
        if (const auto toolchain = QuelboToolchain::pythonPackagesPath())
            folders << *toolchain;
        const auto project = folders_.projectSitePackages ? folders_.projectSitePackages() : std::nullopt;
        // A project folder that exists takes the place of the user's folder; the two are never
        // listed together. A path that is named but not there falls back to the user's.
        if (project && QFileInfo(*project).isDir())
            folders << *project;
        else if (const auto user = folders_.userSitePackages ? folders_.userSitePackages() : std::nullopt)
            folders << *user;
    }
    QStringList names;
    QSet<QString> seen;
    for (const QString &folder : std::as_const(folders)) {
        auto listed = listInstalledPackages(folder);
        if (!listed) {
            // A folder that cannot be listed is logged and skipped, so the names from the others
            // still come through.
            logError(QStringLiteral("Failed to load packages: ") + listed.error());
            continue;
        }
        for (const QString &name : std::as_const(*listed))
            if (!seen.contains(name.toLower())) {
                // Case is folded only for the comparison. If an earlier folder gives "NumPy" and a
                // later one "numpy", the list shows "NumPy".
                seen.insert(name.toLower());
                names << name;
            }
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Each folder's list arrives sorted, but joined end to end they are not, so the merged list is
    // sorted again.
    std::sort(names.begin(), names.end(), [&](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
    return names;
}

namespace {

// A metadata folder's own name is the distribution's, its dashes written as
// underscores, then a dash and the version ("Zebra-1.0", "attrs-22-py3.11").
QString nameBeforeVersion(const QString &stem)
{
    // The first dash counts, not the last: "attrs-22-py3.11" has it at index 5 and gives "attrs".
    // With no dash (-1) or a leading one (0) the whole stem is returned, so a non-empty stem never
    // yields an empty name.
    const qsizetype dash = stem.indexOf(QLatin1Char('-'));
    return dash > 0 ? stem.left(dash) : stem;
}

} // namespace

// Derives names from the folder's direct entries. The set merges a package folder with its
// metadata when both give the same spelling; differing ones, such as "yaml" and "PyYAML", are both
// listed.
std::expected<QStringList, QString> QuelboEmbeddedPython::listInstalledPackages(const QString &folder)
{
    const QDir dir(folder);
    if (!QFileInfo(folder).isDir() || !dir.isReadable())
        return std::unexpected(QStringLiteral("The folder \u201C") + folder + QStringLiteral("\u201D couldn\u2019t be opened."));
    QSet<QString> names;
    const auto entries = dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    for (const QFileInfo &entry : entries) {
        const QString name = entry.fileName();
        if (name.startsWith(QLatin1Char('.')) || name == QStringLiteral("__pycache__") || name.endsWith(QStringLiteral(".pth"))
            || name.endsWith(QStringLiteral(".pyc")))
            continue;
        if (name.endsWith(QStringLiteral(".dist-info"))) {
            const auto fromMetadata = packageName(entry.filePath() + QStringLiteral("/METADATA"));
            // The suffix ".dist-info" has 10 characters, so without a usable METADATA file
            // "Zebra-1.0.dist-info" becomes "Zebra-1.0" and then "Zebra".
            names.insert(fromMetadata ? *fromMetadata : nameBeforeVersion(name.chopped(10)));
        } else if (name.endsWith(QStringLiteral(".egg-info"))) {
            // A distribution's packages install an egg-info file or folder
            // of the same metadata ("coverage-6.5.0.egg-info").
            const auto fromMetadata =
                packageName(entry.isDir() ? entry.filePath() + QStringLiteral("/PKG-INFO") : entry.filePath());
            // Here the suffix has 9 characters: "coverage-6.5.0.egg-info" is cut to
            // "coverage-6.5.0" and then to "coverage".
            names.insert(fromMetadata ? *fromMetadata : nameBeforeVersion(name.chopped(9)));
        } else if (name.endsWith(QStringLiteral(".py"))) {
            // A module made of a single file is listed without its ending, "six.py" as "six".
            names.insert(name.chopped(3));
        } else {
            // Everything else keeps its full entry name, package folders and loose files alike.
            names.insert(name);
        }
    }
    QStringList sorted(names.begin(), names.end());
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // A QSet has no defined order, so sorting is what makes the result readable.
    std::sort(sorted.begin(), sorted.end(), [&](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
    return sorted;
}

// Returns the value of the first "Name: " line. An unreadable file, a missing line or a blank
// value gives nothing, and listInstalledPackages then falls back to the entry's own name.
std::optional<QString> QuelboEmbeddedPython::packageName(const QString &metadataPath)
{
    QFile file(metadataPath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString text = QString::fromUtf8(file.readAll());
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("Name: "))) {
            // The prefix "Name: " is 6 characters long. Trimming also drops the carriage return
            // that splitting at line feeds leaves in files with Windows line ends.
            const QString name = line.mid(6).trimmed();
            if (name.isEmpty())
                return std::nullopt;
            return name;
        }
    }
    return std::nullopt;
}
