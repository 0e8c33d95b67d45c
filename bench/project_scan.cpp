// links: quelbo_project
// A project scan of a tree of 100,000 entries that holds a Python project,
// next to `find . -type f | wc -l` on the same tree in the same run. The
// project has fewer test files than the import scan may read, so that scan
// visits every entry of the tree: the worst case of its bound. The wide tree
// puts 2,000 folders at the top, where every look-up of the scan starts.
#include "apps/quelbo/project/QuelboProjectStructure.h"
#include "apps/quelbo/project/QuelboProjectWalk.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int dataFolders = 100;
constexpr int filesPerFolder = 999;  // 100 folders + 99,900 files

void touch(const QString &path, const QByteArray &content = {})
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    if (!content.isEmpty() && ::write(fd, content.constData(), size_t(content.size())) < 0)
        perror("write");
    ::close(fd);
}

const QString &projectTree()
{
    static QTemporaryDir dir;
    static const QString root = [] {
        const QString r = dir.path() + "/project";
        QDir().mkpath(r + "/src/shop/api");
        QDir().mkpath(r + "/tests");
        touch(r + "/pyproject.toml",
              "[project]\nname = \"shop\"\nrequires-python = \">=3.10\"\ndependencies = [\n  \"fastapi>=0.110\",\n"
              "  \"sqlalchemy>=2\",\n]\n\n[project.optional-dependencies]\ndev = [\n  \"pytest>=8\",\n]\n\n"
              "[tool.pytest.ini_options]\ntestpaths = [\"tests\"]\n");
        touch(r + "/src/shop/__init__.py");
        touch(r + "/src/shop/__main__.py", "from shop.api import app\n");
        touch(r + "/src/shop/api/__init__.py", "from fastapi import FastAPI\napp = FastAPI()\n");
        for (int i = 0; i < 10; ++i)
            touch(QString("%1/tests/test_%2.py").arg(r).arg(i), "import pytest\n\ndef test_ok():\n    assert True\n");
        // Data next to the code: "data" sorts before "src" and "tests".
        for (int f = 0; f < dataFolders; ++f) {
            const QString folder = QString("%1/data/batch%2").arg(r).arg(f, 3, 10, QLatin1Char('0'));
            QDir().mkpath(folder);
            for (int i = 0; i < filesPerFolder; ++i)
                touch(QString("%1/item%2.csv").arg(folder).arg(i, 4, 10, QLatin1Char('0')));
        }
        return r;
    }();
    return root;
}

constexpr int wideFolders = 2000;
constexpr int filesPerWideFolder = 5;

const QString &wideTree()
{
    static QTemporaryDir dir;
    static const QString root = [] {
        const QString r = dir.path() + "/wide";
        QDir().mkpath(r);
        touch(r + "/pyproject.toml", "[project]\nname = \"wide\"\ndependencies = [\"requests\"]\n");
        touch(r + "/main.py", "print('wide')\n");
        for (int f = 0; f < wideFolders; ++f) {
            const QString folder = QString("%1/part%2").arg(r).arg(f, 4, 10, QLatin1Char('0'));
            QDir().mkpath(folder);
            // Every tenth folder is a package.
            if (f % 10 == 0)
                touch(folder + "/__init__.py");
            for (int i = 0; i < filesPerWideFolder; ++i)
                touch(QString("%1/module%2.py").arg(folder).arg(i));
        }
        return r;
    }();
    return root;
}

void findFiles(benchmark::State &state, const QString &root)
{
    QByteArray count;
    for (auto _ : state) {
        QProcess process;
        process.setWorkingDirectory(root);
        process.start("/bin/sh", {"-c", "find . -type f | wc -l"});
        process.waitForFinished(-1);
        count = process.readAllStandardOutput().trimmed();
    }
    state.counters["files"] = count.toDouble();
}

void scanTree(benchmark::State &state, const QString &root)
{
    QuelboProjectStructure result;
    for (auto _ : state) {
        result = QuelboProjectStructure::scan(root);
        benchmark::DoNotOptimize(result);
    }
    state.counters["pythonFiles"] = result.pythonFileCount;
    state.counters["packages"] = double(result.packageNames.size());
    state.counters["limitReached"] = result.fileScanLimitReached ? 1 : 0;
    state.counters["testFrameworks"] = double(result.testFrameworkNames.size());
}

void BM_WideProjectScan(benchmark::State &state)
{
    scanTree(state, wideTree());
}
BENCHMARK(BM_WideProjectScan)->Unit(benchmark::kMillisecond);

// The reference: the wide tree listed by find, counted by wc.
void BM_WideFindFilesReference(benchmark::State &state)
{
    findFiles(state, wideTree());
}
BENCHMARK(BM_WideFindFilesReference)->Unit(benchmark::kMillisecond);

void BM_ProjectScan(benchmark::State &state)
{
    scanTree(state, projectTree());
}
BENCHMARK(BM_ProjectScan)->Unit(benchmark::kMillisecond);

// The reference: the same tree listed by find, counted by wc.
void BM_FindFilesReference(benchmark::State &state)
{
    findFiles(state, projectTree());
}
BENCHMARK(BM_FindFilesReference)->Unit(benchmark::kMillisecond);

void BM_FileWalk(benchmark::State &state)
{
    const QString root = projectTree();
    for (auto _ : state)
        benchmark::DoNotOptimize(QuelboProjectWalk::countProjectFiles(root));
}
BENCHMARK(BM_FileWalk)->Unit(benchmark::kMillisecond);

void BM_TestImportScan(benchmark::State &state)
{
    const QString root = projectTree();
    for (auto _ : state)
        benchmark::DoNotOptimize(QuelboProjectWalk::testFrameworkImports(root));
}
BENCHMARK(BM_TestImportScan)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
