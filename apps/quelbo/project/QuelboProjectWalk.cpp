// The bounded file walk.
#include "apps/quelbo/project/QuelboProjectWalk.h"
#include "apps/quelbo/project/QuelboProjectFiles.h"

#include <QFile>

#include <algorithm>
#include <vector>

#include <cstdlib>

#include <dirent.h>
#include <sys/stat.h>

using namespace QuelboProjectFiles;

namespace QuelboProjectWalk {

const QSet<QString> &skippedFolderNames()
{
    static const QSet<QString> names = {
        QStringLiteral(".direnv"), QStringLiteral(".env"), QStringLiteral(".eggs"), QStringLiteral(".git"),
        QStringLiteral(".hatch"), QStringLiteral(".mypy_cache"), QStringLiteral(".nox"), QStringLiteral(".pixi"),
        QStringLiteral(".pytest_cache"), QStringLiteral(".ruff_cache"), QStringLiteral(".tox"), QStringLiteral(".venv"),
        QStringLiteral(".virtualenv"), QStringLiteral("__pycache__"), QStringLiteral("__pypackages__"),
        QStringLiteral("build"), QStringLiteral("dist"), QStringLiteral("env"), QStringLiteral("venv"),
        QStringLiteral("virtualenv")};
    return names;
}

namespace {

// The test-file rule on a path relative to the root and the file's name, as
// bytes (its patterns are ASCII, so UTF-8 paths compare the same).
bool isTestRelativePath(const QByteArray &relative, const QByteArray &name)
{
    const qsizetype dot = name.lastIndexOf('.');
    const QByteArray stem = dot > 0 ? name.left(dot) : name;
    return relative.startsWith("tests/") || relative.startsWith("test/") || relative.contains("/tests/")
        || relative.contains("/test/") || stem.startsWith("test_") || stem.endsWith("_test");
}

const QSet<QByteArray> &skippedFolderBytes()
{
    static const QSet<QByteArray> names = [] {
        QSet<QByteArray> out;
        for (const QString &name : skippedFolderNames())
            out.insert(QFile::encodeName(name));
        return out;
    }();
    return names;
}

// One entry met by the walk: its path relative to the root and its name, as
// the file system spells them.
struct WalkEntry {
    const QByteArray &relative;
    const QByteArray &name;
    bool regularFile;  // a regular file itself, not a link to one
};

// Depth-first walk of a folder in name order, hidden entries skipped and the
// skipped folder names never entered. It reads entry types from the folder
// listing (no status query per file), so a visit costs about what `find`
// pays. A symbolic link to a folder is entered only when its target lies
// inside the root and no folder with that identity was entered yet, so a
// link loop or a link out of the project can't make the walk unbounded.
// `visit` returns false to stop the walk.
class ProjectWalk {
public:
    explicit ProjectWalk(const QString &root) : root_(QFile::encodeName(root))
    {
        char *resolved = ::realpath(root_.constData(), nullptr);
        if (resolved) {
            canonicalRoot_ = resolved;
            ::free(resolved);
            if (!canonicalRoot_.endsWith('/'))
                canonicalRoot_ += '/';
        }
    }

    template <typename Visit>
    void run(Visit visit)
    {
        if (canonicalRoot_.isEmpty())
            return;
        stopped_ = false;
        walk(root_, QByteArray(), visit);
    }

    // Walks only the folder at `relative` below the root; a later run()
    // does not enter it again.
    template <typename Visit>
    void runFrom(const QByteArray &relative, Visit visit)
    {
        if (canonicalRoot_.isEmpty() || relative.isEmpty())
            return;
        stopped_ = false;
        walk(root_ + '/' + relative, relative, visit);
    }

private:
    struct Listed {
        QByteArray name;
        unsigned char type;
    };

    template <typename Visit>
    void walk(const QByteArray &folder, const QByteArray &relativeFolder, Visit &visit)
    {
        DIR *dir = ::opendir(folder.constData());
        if (!dir)
            return;
        struct stat st {};
        if (::fstat(::dirfd(dir), &st) != 0 || visited_.contains({st.st_dev, st.st_ino})) {
            ::closedir(dir);
            return;
        }
        visited_.insert({st.st_dev, st.st_ino});
        std::vector<Listed> entries;
        while (const dirent *e = ::readdir(dir)) {
            if (e->d_name[0] != '.')
                entries.push_back({QByteArray(e->d_name), e->d_type});
        }
        ::closedir(dir);
        std::sort(entries.begin(), entries.end(), [](const Listed &a, const Listed &b) { return a.name < b.name; });

        for (const Listed &entry : entries) {
            if (stopped_)
                return;
            const QByteArray path = folder + '/' + entry.name;
            const QByteArray relative = relativeFolder.isEmpty() ? entry.name : relativeFolder + '/' + entry.name;
            unsigned char type = entry.type;
            if (type == DT_UNKNOWN) {
                struct stat ls {};
                if (::lstat(path.constData(), &ls) != 0)
                    continue;
                type = S_ISDIR(ls.st_mode) ? DT_DIR : S_ISREG(ls.st_mode) ? DT_REG : S_ISLNK(ls.st_mode) ? DT_LNK : DT_UNKNOWN;
            }
            if (!visit(WalkEntry{relative, entry.name, type == DT_REG})) {
                stopped_ = true;
                return;
            }
            if (skippedFolderBytes().contains(entry.name))
                continue;
            if (type == DT_DIR || (type == DT_LNK && isLinkIntoTheRoot(path)))
                walk(path, relative, visit);
        }
    }

    bool isLinkIntoTheRoot(const QByteArray &path) const
    {
        struct stat target {};
        if (::stat(path.constData(), &target) != 0 || !S_ISDIR(target.st_mode))
            return false;
        char *resolved = ::realpath(path.constData(), nullptr);
        if (!resolved)
            return false;
        QByteArray canonical(resolved);
        ::free(resolved);
        canonical += '/';
        return canonical.startsWith(canonicalRoot_);
    }

    QByteArray root_;
    QByteArray canonicalRoot_;
    QSet<std::pair<dev_t, ino_t>> visited_;
    bool stopped_ = false;
};

} // namespace

FileCounts countProjectFiles(const QString &root)
{
    FileCounts counts;
    int entries = 0;
    ProjectWalk(root).run([&](const WalkEntry &entry) {
        if (++entries > fileScanLimit) {
            counts.limitReached = true;
            return false;
        }
        if (!entry.regularFile)
            return true;
        if (entry.name.endsWith(".ipynb")) {
            ++counts.notebooks;
        } else if (entry.name.endsWith(".py")) {
            ++counts.pythonFiles;
            if (isTestRelativePath(entry.relative, entry.name))
                ++counts.testFiles;
        }
        return true;
    });
    return counts;
}

QSet<QString> testFrameworkImports(const QString &root, const std::optional<QString> &testsFolder)
{
    QSet<QString> found;
    int read = 0;
    int entries = 0;
    bool inTestsFolder = false;
    ProjectWalk walk(root);
    const auto visit = [&](const WalkEntry &entry) {
        // The tests folder is where the imports are: only the rest of the
        // project counts against the entry bound.
        if (!inTestsFolder && ++entries > fileScanLimit)
            return false;
        if (!entry.regularFile || !entry.name.endsWith(".py") || !isTestRelativePath(entry.relative, entry.name))
            return true;
        if (++read > testImportFileLimit)
            return false;
        const auto text = readText(childPath(root, QFile::decodeName(entry.relative)));
        if (!text)
            return true;
        if (text->contains(QStringLiteral("import pytest")) || text->contains(QStringLiteral("from pytest"))
            || text->contains(QStringLiteral("pytest.")))
            found.insert(QStringLiteral("pytest"));
        if (text->contains(QStringLiteral("import unittest")) || text->contains(QStringLiteral("from unittest"))
            || text->contains(QStringLiteral("unittest.")))
            found.insert(QStringLiteral("unittest"));
        return true;
    };
    const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    if (testsFolder && testsFolder->startsWith(prefix)) {
        inTestsFolder = true;
        walk.runFrom(QFile::encodeName(testsFolder->mid(prefix.size())), visit);
        inTestsFolder = false;
    }
    if (read <= testImportFileLimit)
        walk.run(visit);
    return found;
}

} // namespace QuelboProjectWalk
