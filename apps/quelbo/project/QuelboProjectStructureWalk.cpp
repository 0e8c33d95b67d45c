// The bounded file walk, the tests folder and the test frameworks.
#include "apps/quelbo/project/QuelboProjectStructure.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <functional>

using PS = QuelboProjectStructure;

namespace {

// The closing slash keeps a prefix test from matching a sibling: "/a/pro" is a prefix of
// "/a/project", but "/a/pro/" is not.
QString withTrailingSlash(const QString &path)
{
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

// Depth-first walk of a folder in name order, hidden entries skipped and the
// skipped folder names never entered. A symbolic link to a folder is entered
// only when its target lies inside the root and has not been visited yet, so
// a link loop or a link out of the project can't make the walk unbounded.
// `visit` returns false to stop the walk.
void walkProject(const QString &root, const std::function<bool(const QFileInfo &, const QString &path)> &visit)
{
    // The canonical path is empty when the root doesn't exist, so a missing folder ends the walk
    // without a single visit.
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    if (canonicalRoot.isEmpty() || !QFileInfo(canonicalRoot).isDir())
        return;
    const QString rootPrefix = withTrailingSlash(canonicalRoot);
    // Holds resolved folder paths and starts with the root, so a link back to the root is not
    // entered.
    QSet<QString> visited{canonicalRoot};
    bool stopped = false;
    std::function<void(const QString &)> walk = [&](const QString &folder) {
        // Leaving QDir::Hidden out of the filter is what drops the hidden entries.
        QFileInfoList entries =
            QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::NoSort);
        // Comparing QString values ignores the locale, so an unchanged tree is walked in the same
        // order each time and a walk cut short covers the same entries.
        std::sort(entries.begin(), entries.end(),
                  [](const QFileInfo &a, const QFileInfo &b) { return a.fileName() < b.fileName(); });
        for (const QFileInfo &entry : entries) {
            // The flag is shared by all levels of the recursion, so a stop deep in the tree also
            // ends the loops above it.
            if (stopped)
                return;
            const QString path = PS::childPath(folder, entry.fileName());
            // The visitor sees an entry before the folder tests below, so a skipped folder is
            // still reported, though its contents are not.
            if (!visit(entry, path)) {
                stopped = true;
                return;
            }
            if (!entry.isDir() || PS::skippedFolderNames().contains(entry.fileName()))
                continue;
            // Plain folders are recorded as well as links, so the first way in by name order wins.
            // If the link "a" points to its sibling "b", the files are reported under "a/" and "b"
            // is not entered again.
            const QString canonical = entry.canonicalFilePath();
            if (canonical.isEmpty() || visited.contains(canonical))
                continue;
            if (entry.isSymLink() && !withTrailingSlash(canonical).startsWith(rootPrefix))
                continue;
            visited.insert(canonical);
            // Continues with the path as written and not the resolved one, so visitors get paths
            // that start with the root they passed in.
            walk(path);
        }
    };
    walk(root);
}

} // namespace

PS::FileCounts PS::countProjectFiles(const QString &root)
{
    FileCounts counts;
    int entries = 0;
    walkProject(root, [&](const QFileInfo &entry, const QString &path) {
        // Folders and files of other kinds count towards the limit too. With a limit of 3, a tree
        // of exactly 3 entries is complete, and a fourth sets the flag and stops the walk.
        if (++entries > fileScanLimit) {
            counts.limitReached = true;
            return false;
        }
        // Returning true only passes over this entry; false would end the whole walk.
        if (!entry.isFile())
            return true;
        const QString suffix = entry.suffix();
        if (suffix == QStringLiteral("ipynb")) {
            ++counts.notebooks;
        } else if (suffix == QStringLiteral("py")) {
            ++counts.pythonFiles;
            // Test files are a subset: such a file raises both counts. Notebooks are counted apart
            // from both.
            if (isTestFile(path, root))
                ++counts.testFiles;
        }
        return true;
    });
    return counts;
}

// Judges by path and name without opening the file. Folder names are matched below the root only:
// with the root "/x/tests/app", the file "/x/tests/app/main.py" is checked as "main.py" and is no
// test.
bool PS::isTestFile(const QString &filePath, const QString &root)
{
    const QString r = QDir::cleanPath(root);
    const QString p = QDir::cleanPath(filePath);
    const QString prefix = withTrailingSlash(r);
    const QFileInfo info(p);
    // A file outside the root is cut down to its name, so only the "test_" or "_test" rule can
    // still match.
    const QString relative = p.startsWith(prefix) ? p.mid(prefix.size()) : info.fileName();
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? name.left(dot) : name;
    return relative.startsWith(QStringLiteral("tests/")) || relative.startsWith(QStringLiteral("test/"))
        || relative.contains(QStringLiteral("/tests/")) || relative.contains(QStringLiteral("/test/"))
        || stem.startsWith(QStringLiteral("test_")) || stem.endsWith(QStringLiteral("_test"));
}

// Searches from the outside in: the project root, the source folder, then packages one level below
// the source folder, or below the root if there is none. The first hit ends the search.
std::optional<QString> PS::detectTestsDirectory(const QString &root, const std::optional<QString> &sourcePath)
{
    const QStringList names = {QStringLiteral("tests"), QStringLiteral("test")};
    if (auto hit = firstPresentDirectory(root, names))
        return hit;
    if (sourcePath)
        if (auto hit = firstPresentDirectory(*sourcePath, names))
            return hit;
    const QString base = sourcePath.value_or(root);
    QFileInfoList entries = QDir(base).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::NoSort);
    std::sort(entries.begin(), entries.end(),
              [](const QFileInfo &a, const QFileInfo &b) { return a.fileName() < b.fileName(); });
    for (const QFileInfo &entry : entries) {
        const QString name = entry.fileName();
        if (!entry.isDir() || skippedFolderNames().contains(name) || packageSearchExclusions().contains(name))
            continue;
        const QString package = childPath(base, name);
        // Without an __init__.py the folder is not taken for a package, and a tests folder inside
        // it is not reported.
        if (!fileLookup(package, QStringLiteral("__init__.py")))
            continue;
        if (auto hit = firstPresentDirectory(package, names))
            return hit;
    }
    return std::nullopt;
}

// Searches for substrings and doesn't parse Python, so a mention in a comment counts as well. One
// file can add both names.
QSet<QString> PS::testFrameworkImports(const QString &root)
{
    QSet<QString> found;
    int read = 0;
    walkProject(root, [&](const QFileInfo &entry, const QString &path) {
        if (!entry.isFile() || entry.suffix() != QStringLiteral("py") || !isTestFile(path, root))
            return true;
        // The count goes up before the file is read, so unreadable test files use up the limit
        // too.
        if (++read > testImportFileLimit)
            return false;
        const auto text = readText(path);
        if (!text)
            return true;
        if (text->contains(QStringLiteral("import pytest")) || text->contains(QStringLiteral("from pytest"))
            || text->contains(QStringLiteral("pytest.")))
            found.insert(QStringLiteral("pytest"));
        if (text->contains(QStringLiteral("import unittest")) || text->contains(QStringLiteral("from unittest"))
            || text->contains(QStringLiteral("unittest.")))
            found.insert(QStringLiteral("unittest"));
        return true;
    });
    return found;
}

// Combines configuration files, declared dependencies and imports. The order of the checks fixes
// the order of the result, and a name appears at most once. As part of the standard library,
// unittest is recognised by imports alone.
QStringList PS::detectTestFrameworks(const QString &root, const QStringList &dependencies,
                                     const QStringList &groupDependencies, const std::optional<QString> &pytestConfigPath,
                                     const std::optional<QString> &toxConfigPath)
{
    const QSet<QString> names = normalizedDependencyNames(dependencies + groupDependencies);
    const QSet<QString> imports = testFrameworkImports(root);
    QStringList out;
    if (pytestConfigPath || names.contains(QStringLiteral("pytest")) || imports.contains(QStringLiteral("pytest")))
        out << QStringLiteral("pytest");
    if (toxConfigPath || names.contains(QStringLiteral("tox")))
        out << QStringLiteral("tox");
    if (names.contains(QStringLiteral("nose")) || names.contains(QStringLiteral("nose2")))
        out << QStringLiteral("nose");
    if (imports.contains(QStringLiteral("unittest")))
        out << QStringLiteral("unittest");
    return out;
}
