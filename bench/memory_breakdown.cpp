// links: quelbo_shell
// Where the memory of an open project window goes: the window on an Xvfb
// display with the Helper running and ten files open (see
// ProjectWindowHome.h), QUELBO_MEMORY_SECONDS (20 unless given) after it
// settled, each process of its tree read from /proc/<pid>/smaps and summed by
// part (the application; the web engine's renderer; the rest of the web
// engine: zygotes, the GPU and utility processes; the language server's node
// processes; the Python worker; anything else) and by kind of mapping:
//   heap       anonymous memory: the heaps, stacks and the JavaScript heaps
//   libraries  the shared libraries mapped (code and their data)
//   shared     shared memory between the processes (memfd, /dev/shm, SysV)
//   files      other mapped files: fonts, the engine's resource packs, ICU data
// Each figure is the proportional set size (PSS) in MB, so memory shared by
// processes is split between them and the sums add up; the tree's unique set
// size (USS, private pages only) is given beside it. The Helper runs as its
// own daemon and is reported apart. A bare Qt window and a bare web-engine
// window (bench/programs/) are read the same way in the same run.
// With QUELBO_MEMORY_TYPE=1 the benchmark types a key into the editor once
// the window settled, as a user would, so the language server is started
// before it is read. QUELBO_COMPARE_PROGRAM=<another build>/bin/quelbo adds
// that build's window (with that build's Helper) to the same run; Kate, when
// installed, opens the same ten files in the same run. Run from
// build/bench/ with everything built.
//
// Measured on a copy of Python 3.11's standard library (652 files), ten
// files open, on a machine shared with other builds (the libraries' PSS
// moves with how many other processes map the same engine, so USS is the
// steadier figure). The tree without the language server: 135-151 MB PSS,
// 83-85 MB USS, once the window starts its language server (51-72 MB), its
// warm run process (11 MB) and pip's list only when first used; 143-149 MB
// PSS, 94-96 MB USS before. Of the 135-151 MB the application is 84-86 (of
// it 23 heap, 48-50 libraries, 12 files), the renderer 46 (12 heap, 33
// libraries) and the engine's zygotes 19. The bare web window: 140-151 MB
// PSS, 96-105 USS; the bare Qt window 7-8 MB. A desktop editor's
// figure measured elsewhere, 65-107 MB, was not measured here: the tree is at
// the bare web window's floor, within 1.5x of 107 MB but not of 65.
// With a key typed, 60 s after the window settled, at a load of 17-27, two
// runs: the tree without the language server 136-138 MB PSS, 99 USS (the
// application 81-82, the renderer 30, the zygotes 15, the warm run process
// 11); Kate in the same run 100 MB PSS, 83 USS, so 1.4x of Kate's PSS; the
// bare web window 136-147. The language server, its young generation capped
// at 4 MiB a half: 82-83 MB, the build before 88-117 MB in the same runs.
#include "SettledWindows.h"


#include <benchmark/benchmark.h>

namespace {

using namespace projectwindow;

int waitSeconds()
{
    bool given = false;
    const int seconds = qEnvironmentVariableIntValue("QUELBO_MEMORY_SECONDS", &given);
    return given && seconds >= 0 ? seconds : 20;
}

enum class Kind { heap, libraries, shared, files };
constexpr std::pair<Kind, const char *> kindNames[] = {
    {Kind::heap, "heap"}, {Kind::libraries, "libraries"}, {Kind::shared, "shared"}, {Kind::files, "files"}};

// What a mapping of smaps holds, from its path (the header line's sixth field).
Kind kindOf(const QByteArray &path)
{
    if (path.isEmpty() || path.startsWith('['))
        return Kind::heap; // [heap], [stack], [anon:…] and unnamed mappings
    if (path.startsWith("/memfd:") || path.startsWith("/dev/shm/") || path.startsWith("/SYSV") || path.startsWith("/dev/"))
        return Kind::shared;
    if (path.endsWith(".so") || path.contains(".so."))
        return Kind::libraries;
    return Kind::files;
}

struct ProcessMemory {
    std::map<Kind, double> pssKB;
    double ussKB = 0;
};

ProcessMemory readMemory(pid_t pid)
{
    ProcessMemory memory;
    QFile smaps(QStringLiteral("/proc/%1/smaps").arg(pid));
    if (!smaps.open(QIODevice::ReadOnly))
        return memory;
    Kind kind = Kind::heap;
    const auto kilobytes = [](const QByteArray &line) {
        return line.mid(line.indexOf(':') + 1).trimmed().split(' ').value(0).toDouble();
    };
    for (const QByteArray &line : smaps.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        // A mapping's header starts with its address range ("7f00-7f80");
        // the fields below it with a name and a colon ("Pss:").
        const QByteArray first = line.left(line.indexOf(' '));
        if (first.contains('-') && !first.endsWith(':')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            kind = kindOf(fields.size() >= 6 ? fields.mid(5).join(' ') : QByteArray());
            continue;
        }
        if (line.startsWith("Pss:"))
            memory.pssKB[kind] += kilobytes(line);
        else if (line.startsWith("Private_Clean:") || line.startsWith("Private_Dirty:"))
            memory.ussKB += kilobytes(line);
    }
    return memory;
}

// The parts reported; the web engine is split into its renderer and the rest.
enum class Row { application, renderer, webEngineOther, languageServer, pythonWorker, other, helper };
constexpr std::pair<Row, const char *> rowNames[] = {
    {Row::application, "application"},   {Row::renderer, "renderer"},          {Row::webEngineOther, "web_engine_other"},
    {Row::languageServer, "language_server"}, {Row::pythonWorker, "python_worker"}, {Row::other, "other"},
    {Row::helper, "helper"},
};

Row rowOf(pid_t pid, const ProcessStat &stat, pid_t application, const std::map<pid_t, ProcessStat> &tree, pid_t helper)
{
    switch (partOf(pid, stat, application, tree, helper)) {
    case Part::application: return Row::application;
    case Part::languageServer: return Row::languageServer;
    case Part::pythonWorker: return Row::pythonWorker;
    case Part::helper: return Row::helper;
    case Part::other: return Row::other;
    case Part::webEngine: break;
    }
    // The renderers are what the engine's zygote forks: they keep the
    // zygote's arguments, so they are told by their parent.
    const auto parent = tree.find(stat.parent);
    const bool renderer = parent != tree.end() && parent->second.name.startsWith("QtWebEngineProc");
    return renderer ? Row::renderer : Row::webEngineOther;
}

// Types one letter and takes it back in the window's editor, so that what
// starts when the window is first used (the language server) has started.
void useTheWindow(const QProcessEnvironment &environment, const QString &program)
{
    QProcess tool;
    tool.setProcessEnvironment(environment);
    // The display runs no window manager, which activating a window would
    // wait for: the keyboard is given to the window directly. A Qt window's
    // class is its program's name.
    tool.start("xdotool", {"search", "--sync", "--onlyvisible", "--class", QFileInfo(program).fileName(), "windowfocus",
                           "--sync", "key", "--clearmodifiers", "x", "BackSpace"});
    tool.waitForFinished(20000);
}

void reportMemory(benchmark::State &state, QProcess &process, const Home &home)
{
    process.setStandardErrorFile(QProcess::nullDevice());
    if (qEnvironmentVariableIntValue("QUELBO_MEMORY_TYPE") == 1)
        useTheWindow(home.environment, process.program());
    QThread::sleep(waitSeconds());
    const pid_t application = pid_t(process.processId());
    const pid_t helper = pid_t(home.helper.processId());
    const auto tree = processTree({application, helper});
    std::map<Row, ProcessMemory> rows;
    for (const auto &[pid, stat] : tree) {
        const ProcessMemory memory = readMemory(pid);
        ProcessMemory &row = rows[rowOf(pid, stat, application, tree, helper)];
        for (const auto &[kind, kilobytes] : memory.pssKB)
            row.pssKB[kind] += kilobytes;
        row.ussKB += memory.ussKB;
    }
    double treeKB = 0, treeUssKB = 0, serverKB = 0;
    for (const auto &[row, name] : rowNames) {
        const ProcessMemory &memory = rows[row];
        double sum = 0;
        for (const auto &[kind, kindName] : kindNames) {
            const double kilobytes = memory.pssKB.contains(kind) ? memory.pssKB.at(kind) : 0;
            state.counters[std::string(name) + "_" + kindName + "_mb"] = kilobytes / 1024;
            sum += kilobytes;
        }
        state.counters[std::string(name) + "_pss_mb"] = sum / 1024;
        if (row == Row::helper)
            continue;
        treeKB += sum;
        treeUssKB += memory.ussKB;
        if (row == Row::languageServer)
            serverKB += sum;
    }
    state.counters["tree_pss_mb"] = treeKB / 1024;
    state.counters["tree_without_language_server_pss_mb"] = (treeKB - serverKB) / 1024;
    state.counters["tree_without_language_server_uss_mb"] = (treeUssKB - rows[Row::languageServer].ussKB) / 1024;
    state.SetIterationTime(1);
}

} // namespace

int main(int argc, char **argv)
{
    projectwindow::registerSettledWindows("BM_ProjectWindowMemory", "BM_ReferenceBareQtWindowMemory", "BM_ReferenceBareWebWindowMemory",
                                          reportMemory, "BM_ReferenceKateMemory");
    return projectwindow::runSettledWindowBenches(argc, argv);
}
