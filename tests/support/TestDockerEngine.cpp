/*
 * Runs a private dockerd under a temporary folder and drives it through the docker command line
 * client. The constructor calls start(), which finds the programs, launches the daemon, polls it
 * until it answers and then imports a small busybox image; a failure at any step leaves a text in
 * reason_, which is what ready() tests. All client calls go through docker(), whose environment
 * points at the private socket. stop() works from the inside out: containers and volumes while the
 * daemon can still remove them, then the daemon, stray processes and mounts, so that folder_ can
 * be deleted last.
 */
#include "support/TestDockerEngine.h"

#include "support/TestProcesses.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// Long enough for a loaded machine; the engine's own start takes a second or two.
constexpr int startLimitMilliseconds = 90000;

// Looks in the given folders first and on PATH only when they lack the program; the result is
// empty when neither has it.
QString found(const QString &program, const QStringList &folders)
{
    const QString there = QStandardPaths::findExecutable(program, folders);
    return there.isEmpty() ? QStandardPaths::findExecutable(program) : there;
}

// The processes whose command line names the folder: the daemon, its
// containerd and the shims of containers, which outlive their daemon.
QList<pid_t> processesNaming(const QString &folder)
{
    QList<pid_t> pids;
    const QByteArray needle = folder.toLocal8Bit();
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool number = false;
        // Entries such as "self" or "sys" fail the conversion and are skipped. The test's own
        // process is left out so that stop() can't signal it.
        const pid_t pid = pid_t(entry.toLongLong(&number));
        if (!number || pid == ::getpid())
            continue;
        QFile command(QStringLiteral("/proc/%1/cmdline").arg(entry));
        // A process may end between the listing and the open; it then simply doesn't count.
        if (command.open(QIODevice::ReadOnly) && command.readAll().contains(needle))
            pids.append(pid);
    }
    return pids;
}

} // namespace

TestDockerEngine::TestDockerEngine()
    : folder_(QDir::tempPath() + QStringLiteral("/quelbo-docker-XXXXXX"))
{
    // A start that fails halfway may already have a daemon running, so it is cleaned up at once.
    // stop() leaves reason_ alone, so ready() stays false.
    if (!start())
        stop();
}

TestDockerEngine::~TestDockerEngine() { stop(); }

QString TestDockerEngine::host() const { return QStringLiteral("unix://") + folder_.filePath(QStringLiteral("docker.sock")); }

QMap<QString, QString> TestDockerEngine::clientEnvironment() const
{
    return {{QStringLiteral("DOCKER_HOST"), host()},
            {QStringLiteral("DOCKER_CONFIG"), folder_.filePath(QStringLiteral("config"))},
            {QStringLiteral("PATH"), folder_.filePath(QStringLiteral("bin")) + QStringLiteral(":/usr/bin:/bin")}};
}

std::expected<QString, QString> TestDockerEngine::docker(const QStringList &arguments) const
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const auto variables = clientEnvironment();
    // Laid over the inherited environment, so DOCKER_HOST, DOCKER_CONFIG and PATH from the machine
    // are replaced and the rest is passed on.
    for (auto it = variables.cbegin(); it != variables.cend(); ++it)
        environment.insert(it.key(), it.value());
    process.setProcessEnvironment(environment);
    process.start(client_, arguments);
    // On a timeout the return destroys the QProcess, which kills the client still running.
    if (!process.waitForStarted() || !process.waitForFinished(startLimitMilliseconds))
        return std::unexpected(QStringLiteral("docker %1 did not finish").arg(arguments.join(u' ')));
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::unexpected(QString::fromUtf8(process.readAllStandardError()).trimmed());
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

void TestDockerEngine::removeAllContainers() const
{
    // The listing has one ID per line. With no containers the call is skipped, because "docker rm"
    // without a name is an error.
    if (auto all = docker({QStringLiteral("ps"), QStringLiteral("--all"), QStringLiteral("--quiet")}); all && !all->isEmpty())
        docker(QStringList{QStringLiteral("rm"), QStringLiteral("--force"), QStringLiteral("--volumes")} + all->split(u'\n', Qt::SkipEmptyParts));
}

std::expected<QString, QString> TestDockerEngine::runSleeping(const QString &name) const
{
    // With an init process, so a stop ends it at once instead of after the engine's grace.
    return docker({QStringLiteral("run"), QStringLiteral("--detach"), QStringLiteral("--init"), QStringLiteral("--network"),
                   QStringLiteral("none"), QStringLiteral("--name"), name, image(), QStringLiteral("sleep"), QStringLiteral("100000")});
}

bool TestDockerEngine::start()
{
    // Each failing step uses the comma operator to set reason_ and return false in one statement.
    // A new failure path must set reason_ too, since ready() knows of a failure only by that text.
    if (!folder_.isValid())
        return reason_ = QStringLiteral("no temporary folder for the engine"), false;
    if (::geteuid() != 0)
        return reason_ = QStringLiteral("a Docker engine of the test's own needs root; this test runs as an ordinary user"), false;
    const QStringList system{QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin"), QStringLiteral("/sbin"), QStringLiteral("/bin")};
    const QString dockerd = found(QStringLiteral("dockerd"), system);
    // The client packaged with the engine, not a newer one elsewhere on PATH.
    client_ = QFileInfo(dockerd).dir().filePath(QStringLiteral("docker"));
    if (!QFileInfo(client_).isExecutable())
        client_ = found(QStringLiteral("docker"), system);
    const QString busybox = found(QStringLiteral("busybox"), system);
    if (dockerd.isEmpty() || client_.isEmpty() || busybox.isEmpty())
        return reason_ = QStringLiteral("dockerd, docker or busybox is not installed (Debian's docker.io and busybox-static)"), false;

    QDir root(folder_.path());
    for (const char *sub : {"bin", "config", "data", "exec", "image/bin"})
        root.mkpath(QString::fromLatin1(sub));
    // clientEnvironment() puts this bin folder first on PATH, so a plain "docker" run by the
    // tested code finds this client.
    QFile::link(client_, folder_.filePath(QStringLiteral("bin/docker")));

    // Its own settings file: the machine's /etc/docker/daemon.json is not this engine's.
    QFile config(folder_.filePath(QStringLiteral("config/daemon.json")));
    if (config.open(QIODevice::WriteOnly))
        config.write("{}\n");
    config.close();

    daemon_ = std::make_unique<QProcess>();
    daemon_->setProcessChannelMode(QProcess::MergedChannels);
    // The output goes to a file instead of a pipe nobody reads, and the failure branch below
    // quotes its end.
    daemon_->setStandardOutputFile(folder_.filePath(QStringLiteral("dockerd.log")));
    // A test process that dies still takes its engine down with it.
    daemon_->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    daemon_->start(dockerd, {QStringLiteral("--host"), host(), QStringLiteral("--data-root"), folder_.filePath(QStringLiteral("data")),
                             QStringLiteral("--exec-root"), folder_.filePath(QStringLiteral("exec")), QStringLiteral("--pidfile"),
                             folder_.filePath(QStringLiteral("dockerd.pid")), QStringLiteral("--storage-driver"), QStringLiteral("vfs"),
                             QStringLiteral("--iptables=false"), QStringLiteral("--ip6tables=false"), QStringLiteral("--bridge=none"),
                             QStringLiteral("--config-file"), folder_.filePath(QStringLiteral("config/daemon.json"))});
    if (!daemon_->waitForStarted())
        return reason_ = QStringLiteral("dockerd did not start: ") + daemon_->errorString(), false;

    // Polling also stops when the daemon exits, so that an early crash is reported at once instead
    // of after the full limit. A true result therefore doesn't prove an answer, and the state is
    // checked again below.
    const bool answered = waitUntil([this] {
        return daemon_->state() != QProcess::Running || docker({QStringLiteral("version")}).has_value();
    }, startLimitMilliseconds);
    if (!answered || daemon_->state() != QProcess::Running) {
        QFile log(folder_.filePath(QStringLiteral("dockerd.log")));
        log.open(QIODevice::ReadOnly);
        const QStringList lines = QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
        // Quotes the last three lines of the log: with 10 lines mid() starts at 7, and with 2
        // lines qMax turns -1 into 0 and both are kept.
        return reason_ = QStringLiteral("dockerd did not answer: ") + lines.mid(qMax(0, lines.size() - 3)).join(u'\n'), false;
    }

    // The image: a busybox root with the few commands the tests run.
    const QString image = folder_.filePath(QStringLiteral("image"));
    QFile::copy(busybox, image + QStringLiteral("/bin/busybox"));
    // The link target is relative, so it resolves to the busybox beside it inside a container,
    // where the host's path doesn't exist. Busybox picks its command from the name it is called
    // by.
    for (const char *command : {"sh", "sleep", "echo", "true"})
        QFile::link(QStringLiteral("busybox"), image + QStringLiteral("/bin/") + QString::fromLatin1(command));
    const QString archive = folder_.filePath(QStringLiteral("image.tar"));
    // Packing "." from within the folder makes the archive's top level the container's root.
    if (QProcess::execute(QStringLiteral("tar"), {QStringLiteral("-C"), image, QStringLiteral("-cf"), archive, QStringLiteral(".")}) != 0)
        return reason_ = QStringLiteral("tar could not pack the image's root"), false;
    // The qualified name is needed because the local variable image hides the static function.
    if (auto imported = docker({QStringLiteral("import"), archive, TestDockerEngine::image()}); !imported)
        return reason_ = QStringLiteral("docker import failed: ") + imported.error(), false;
    return true;
}

void TestDockerEngine::stop()
{
    // Containers and volumes go first, since only a running daemon can remove them. If it never
    // started or has already exited, this part is skipped and the cleanup below still runs.
    if (daemon_ && daemon_->state() == QProcess::Running) {
        removeAllContainers();
        if (auto volumes = docker({QStringLiteral("volume"), QStringLiteral("ls"), QStringLiteral("--quiet")}); volumes && !volumes->isEmpty())
            docker(QStringList{QStringLiteral("volume"), QStringLiteral("rm"), QStringLiteral("--force")}
                   + volumes->split(u'\n', Qt::SkipEmptyParts));
        daemon_->terminate();
        // SIGTERM gives the daemon 30 seconds to shut down in order; after that it is killed.
        if (!daemon_->waitForFinished(30000)) {
            daemon_->kill();
            daemon_->waitForFinished();
        }
    }
    daemon_.reset();
    // Whatever the daemon left behind (its containerd, a shim) ends too.
    const QString path = folder_.path();
    // These processes aren't children held by a QProcess, so they are found by the folder's path
    // on their command line. The list is read anew for each round, because processes end in the
    // meantime.
    for (pid_t pid : processesNaming(path))
        ::kill(pid, SIGTERM);
    if (!waitUntil([&] { return processesNaming(path).isEmpty(); }, 10000))
        for (pid_t pid : processesNaming(path))
            ::kill(pid, SIGKILL);
    // Waits for the killed ones to be gone, as they could still hold mounts or files in the
    // folder.
    waitUntil([&] { return processesNaming(path).isEmpty(); }, 10000);
    // A mount the daemon could not undo would keep the folder from going.
    QFile mounts(QStringLiteral("/proc/self/mounts"));
    if (mounts.open(QIODevice::ReadOnly) && mounts.readAll().contains(path.toLocal8Bit())) {
        QProcess umount;
        umount.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        for (const char *sub : {"/exec", "/data"}) {
            // A lazy unmount detaches the tree at once even if something still uses it, and the
            // recursive option takes the mounts nested below along.
            umount.start(QStringLiteral("umount"), {QStringLiteral("--recursive"), QStringLiteral("--lazy"), path + QLatin1String(sub)});
            umount.waitForFinished();
        }
    }
}
