// links: quelbo_helper_client quelbo_platform quelbo_test_support Qt6::Network
// Listing the installed packages of a .venv that holds 100 packages, through
// the real stand-in Helper, both ways in the same run and in turn:
// - the pip operation: what the Packages surface does now, one
//   "v1/pip/start" with pip's argument list and its output read as it comes;
// - the terminal reference: the road it replaced, kept here as the
//   reference only: the environment asked for the interpreter, a terminal
//   started, a quoted shell line typed into it that frames pip's output in
//   Base64 between markers, reads of up to 500 ms until the end marker, and
//   the terminal closed. The Helper no longer offers the bare /bin/sh that
//   road asked for, so the line goes to the terminal's plain bash without
//   start-up files: a few milliseconds more to start than /bin/sh.
// The packages are wheels made here and installed with
// `pip install --no-index`: nothing reaches the network. Goal: the pip
// operation faster than the reference (saved_ms above 0); pip alone is the
// floor. Run from build/bench/.
#include "apps/helper/StandInHelper.cpp"

#include "apps/quelbo/helper_client/QuelboHelperEnvironmentClient.h"
#include "apps/quelbo/helper_client/QuelboHelperPackageClient.h"
#include "apps/quelbo/helper_client/QuelboHelperSocketTransport.h"
#include "apps/quelbo/helper_client/QuelboHelperTerminalClient.h"
#include "libs/helper_protocol/QuelboHelperPipTypes.h"
#include "libs/helper_protocol/QuelboHelperTextRules.h"
#include "libs/platform/QuelboProjectTrust.h"

#include <QCoreApplication>
#include <QProcess>
#include <QScopeGuard>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

constexpr int packageCount = 100;

// Writes `count` one-module wheels into `folder` and installs them from
// there into the .venv, offline.
const char *makeWheels = R"PY(
import sys, zipfile, pathlib, hashlib, base64
folder = pathlib.Path(sys.argv[1]); count = int(sys.argv[2])
folder.mkdir(parents=True, exist_ok=True)
for i in range(count):
    name = f"tinypkg{i:03d}"
    info = f"{name}-1.0.{i}.dist-info"
    files = {
        f"{name}.py": f"VALUE = {i}\n",
        f"{info}/METADATA": f"Metadata-Version: 2.1\nName: {name}\nVersion: 1.0.{i}\n",
        f"{info}/WHEEL": "Wheel-Version: 1.0\nGenerator: bench\nRoot-Is-Purelib: true\nTag: py3-none-any\n",
    }
    record = []
    for path, text in files.items():
        digest = base64.urlsafe_b64encode(hashlib.sha256(text.encode()).digest()).rstrip(b"=").decode()
        record.append(f"{path},sha256={digest},{len(text.encode())}")
    record.append(f"{info}/RECORD,,")
    files[f"{info}/RECORD"] = "\n".join(record) + "\n"
    with zipfile.ZipFile(folder / f"{name}-1.0.{i}-py3-none-any.whl", "w") as wheel:
        for path, text in files.items():
            wheel.writestr(path, text)
)PY";

struct Setup {
    StandInHelper helper;
    std::unique_ptr<QuelboHelperClient> client;
    QString project = helper.home.path() + QStringLiteral("/hundred");
    bool ready = false;

    Setup()
    {
        QDir().mkpath(project);
        const QString venv = project + QStringLiteral("/.venv");
        const QString wheels = helper.home.path() + QStringLiteral("/wheels");
        if (QProcess::execute(QStringLiteral("/usr/bin/python3.11"), {QStringLiteral("-m"), QStringLiteral("venv"), venv}) != 0)
            return;
        if (QProcess::execute(QStringLiteral("/usr/bin/python3.11"),
                              {QStringLiteral("-c"), QString::fromUtf8(makeWheels), wheels, QString::number(packageCount)}) != 0)
            return;
        QStringList install{QStringLiteral("-m"), QStringLiteral("pip"), QStringLiteral("install"), QStringLiteral("-q"),
                            QStringLiteral("--no-index"), QStringLiteral("--find-links"), wheels};
        for (int i = 0; i < packageCount; ++i)
            install << QStringLiteral("tinypkg%1").arg(i, 3, 10, QLatin1Char('0'));
        if (QProcess::execute(venv + QStringLiteral("/bin/python"), install) != 0)
            return;
        if (!QuelboProjectTrust::trust(project))
            return;
        if (!helper.start())
            return;
        client = helper.makeOwnClient();
        ready = true;
    }
};

Setup &setup()
{
    static auto *made = new Setup(); // lives as long as the program
    return *made;
}

// ---- The reference: the terminal road as it was ----------------------------------------------

const QString beginMarker = QStringLiteral("__QUELBO_COMMAND_BEGIN__");
const QString endMarker = QStringLiteral("__QUELBO_COMMAND_END__:");

QString framedLine(const QString &command)
{
    return QStringLiteral("__quelbo_command_file=$(/usr/bin/mktemp \"${TMPDIR:-/tmp}/quelbo-command.XXXXXX\"); (")
           + command
           + QStringLiteral(") > \"$__quelbo_command_file\" 2>&1; __quelbo_command_status=$?; printf '\\n")
           + beginMarker
           + QStringLiteral("\\n'; /usr/bin/base64 < \"$__quelbo_command_file\"; /bin/rm -f \"$__quelbo_command_file\"; printf '\\n")
           + endMarker + QStringLiteral("%d\\n' \"$__quelbo_command_status\"\n");
}

// The Base64 payload between the last markers, once the end marker carries
// its status.
std::optional<QByteArray> framedPayload(const QByteArray &output)
{
    const QString text = QString::fromUtf8(output);
    const qsizetype end = text.lastIndexOf(endMarker);
    if (end < 0 || end + endMarker.size() >= text.size() || !text.at(end + endMarker.size()).isDigit())
        return std::nullopt;
    const qsizetype begin = QStringView(text).left(end).lastIndexOf(beginMarker);
    if (begin < 0)
        return std::nullopt;
    QString payload;
    for (QChar c : QStringView(text).mid(begin + beginMarker.size(), end - begin - beginMarker.size())) {
        if (!c.isSpace())
            payload.append(c);
    }
    return QByteArray::fromBase64(payload.toLatin1());
}

std::optional<qsizetype> listThroughTerminal(QuelboHelperClient &client, const QUrl &project)
{
    auto environment = client.environment().projectEnvironment(project, false, std::nullopt);
    if (!environment)
        return std::nullopt;
    auto session = client.terminals().start(project, project, 120, 24, false);
    if (!session)
        return std::nullopt;
    const auto close = qScopeGuard([&] { client.terminals().close(session->id); });
    const QString line = framedLine(QuelboHelperText::shellQuoted(environment->pythonExecutable)
                                    + QStringLiteral(" -m pip list --format=json --disable-pip-version-check"));
    if (!client.terminals().request(QStringLiteral("v1/terminal/write"), QuelboHelperTerminalClient::writeBody(session->id, line)))
        return std::nullopt;
    QByteArray output;
    qint64 cursor = 0;
    for (int reads = 0; reads < 120; ++reads) {
        auto read = client.terminals().read(session->id, cursor);
        if (!read)
            return std::nullopt;
        output.append(read->data);
        cursor = read->cursor;
        if (auto payload = framedPayload(output)) {
            auto listed = QuelboHelperWire::decodePipListing(*payload);
            return listed ? std::optional(listed->size()) : std::nullopt;
        }
    }
    return std::nullopt;
}

// ---- The measurements ------------------------------------------------------------------------

bool listsEverything(const Setup &s, bool terminal)
{
    const QUrl project = QUrl::fromLocalFile(s.project);
    if (terminal) {
        const auto listed = listThroughTerminal(*s.client, project);
        return listed && *listed >= packageCount;
    }
    const auto listed = s.client->packages().listInstalledPackages(project, false, std::nullopt);
    return listed && listed->size() >= packageCount;
}

// Both roads in turn within each iteration, the first of them alternating,
// so a machine busy with other work weighs on both alike; the counters are
// each road's mean time in milliseconds.
void BM_PipListing_BothRoadsInTurn(benchmark::State &state)
{
    Setup &s = setup();
    if (!s.ready) {
        state.SkipWithError("the Helper or the .venv could not be set up");
        return;
    }
    using Clock = std::chrono::steady_clock;
    std::chrono::duration<double, std::milli> operation{0}, terminal{0};
    bool terminalFirst = false;
    for (auto _ : state) {
        const auto started = Clock::now();
        for (const bool road : {terminalFirst, !terminalFirst}) {
            const auto before = Clock::now();
            if (!listsEverything(s, road)) {
                state.SkipWithError(road ? "the terminal road did not list the packages"
                                         : "the pip operation did not list the packages");
                return;
            }
            (road ? terminal : operation) += Clock::now() - before;
        }
        terminalFirst = !terminalFirst;
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - started).count());
    }
    const double n = double(state.iterations());
    state.counters["pip_operation_ms"] = operation.count() / n;
    state.counters["terminal_reference_ms"] = terminal.count() / n;
    state.counters["saved_ms"] = (terminal - operation).count() / n;
}
BENCHMARK(BM_PipListing_BothRoadsInTurn)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// The floor: pip started directly, no Helper on the way.
void BM_PipListing_PipAlone(benchmark::State &state)
{
    Setup &s = setup();
    if (!s.ready) {
        state.SkipWithError("the Helper or the .venv could not be set up");
        return;
    }
    for (auto _ : state) {
        QProcess pip;
        pip.start(s.project + QStringLiteral("/.venv/bin/python"),
                  {QStringLiteral("-m"), QStringLiteral("pip"), QStringLiteral("list"), QStringLiteral("--format=json"),
                   QStringLiteral("--disable-pip-version-check")});
        if (!pip.waitForFinished(60000) || pip.exitCode() != 0) {
            state.SkipWithError("pip did not list the packages");
            return;
        }
    }
}
BENCHMARK(BM_PipListing_PipAlone)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
