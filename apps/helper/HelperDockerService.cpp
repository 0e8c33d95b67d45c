#include "apps/helper/HelperDockerService.h"

#include "apps/helper/HelperCommandLineTools.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <optional>

namespace HelperDockerService {

namespace {

using namespace std::chrono_literals;
namespace Tools = HelperCommandLineTools;

// Worded so the services surface recognises it and offers the download.
const QString notInstalled = QStringLiteral("Docker is not installed: the Docker CLI was not found on PATH. "
                                            "Install Docker Desktop or Docker Engine, then click Check Again.");

Tools::Options optionsFor(const QJsonObject &body, std::chrono::milliseconds limit)
{
    Tools::Options options;
    options.limit = limit;
    // The project folder is the context compose files and relative paths are read in.
    const QString project = HelperBody::textOr(body, "projectPath");
    if (!project.isEmpty() && QFileInfo(project).isDir())
        options.workingDirectory = project;
    return options;
}

// The container's state record as JSON once it stopped running or after
// the settling time, whichever comes first; none when it cannot be read.
std::optional<QString> settledState(const QString &docker, const QString &containerID, const Tools::Options &options)
{
    constexpr auto settling = 400ms;
    constexpr auto step = 50ms;
    std::optional<QString> state;
    for (auto waited = 0ms; waited <= settling; waited += step) {
        QThread::msleep(static_cast<unsigned long>(step.count()));
        auto read = Tools::run(docker, {QStringLiteral("container"), QStringLiteral("inspect"), QStringLiteral("--format"),
                                        QStringLiteral("{{json .State}}"), containerID},
                               options);
        if (!read || read->exitCode != 0)
            return state;
        state = read->stdoutText.trimmed();
        if (!state->contains(QLatin1String("\"Running\":true")))
            return state;
    }
    return state;
}

} // namespace

HelperReply status(const QJsonObject &body)
{
    const QString docker = Tools::find(QStringLiteral("docker"));
    if (docker.isEmpty())
        return Tools::missingToolReply(notInstalled);
    // Seven short calls must fit in the application's 65 seconds.
    const auto options = optionsFor(body, 10s);

    auto context = Tools::run(docker, {QStringLiteral("context"), QStringLiteral("show")}, options);
    if (!context)
        return Tools::missingToolReply(context.error());
    // Older clients have no "context show": they always use the default context.
    const QString contextName = context->exitCode == 0 ? context->stdoutText.trimmed() : QStringLiteral("default");

    // The address the client talks to: the one a start hint is for.
    auto endpoint = Tools::run(docker, {QStringLiteral("context"), QStringLiteral("inspect"), QStringLiteral("--format"),
                                        QStringLiteral("{{.Endpoints.docker.Host}}")},
                               options);
    const QString endpointText = endpoint && endpoint->exitCode == 0 ? endpoint->stdoutText.trimmed() : QString();

    // The server version is the first thing that needs the engine: when it
    // is not running, its answer is the one the user sees.
    auto version = Tools::run(docker, {QStringLiteral("version"), QStringLiteral("--format"), QStringLiteral("{{.Server.Version}}")},
                              options);
    if (!version)
        return Tools::missingToolReply(version.error());
    if (version->exitCode != 0)
        return Tools::commandReply(*version);

    struct Section {
        const char *marker;
        QStringList arguments;
    };
    // Whole identifiers and commands: the user copies the one and reads the other in the details.
    const QString json = QStringLiteral("{{json .}}");
    const QList<Section> sections{
        {"__QUELBO_DOCKER_CONTAINERS__",
         {QStringLiteral("ps"), QStringLiteral("--all"), QStringLiteral("--no-trunc"), QStringLiteral("--format"), json}},
        {"__QUELBO_DOCKER_IMAGES__", {QStringLiteral("image"), QStringLiteral("ls"), QStringLiteral("--no-trunc"), QStringLiteral("--format"), json}},
        {"__QUELBO_DOCKER_NETWORKS__", {QStringLiteral("network"), QStringLiteral("ls"), QStringLiteral("--no-trunc"), QStringLiteral("--format"), json}},
        {"__QUELBO_DOCKER_VOLUMES__", {QStringLiteral("volume"), QStringLiteral("ls"), QStringLiteral("--format"), json}},
    };
    QString output = QStringLiteral("__QUELBO_DOCKER_CONTEXT__") + contextName + QLatin1Char('\n')
                     + QStringLiteral("__QUELBO_DOCKER_VERSION__") + version->stdoutText.trimmed() + QLatin1Char('\n')
                     + QStringLiteral("__QUELBO_DOCKER_ENDPOINT__") + endpointText + QLatin1Char('\n');
    for (const Section &section : sections) {
        auto listed = Tools::run(docker, section.arguments, options);
        if (!listed)
            return Tools::missingToolReply(listed.error());
        if (listed->exitCode != 0)
            return Tools::commandReply(*listed);
        output += QLatin1String(section.marker) + QLatin1Char('\n') + listed->stdoutText;
        if (!output.endsWith(QLatin1Char('\n')))
            output += QLatin1Char('\n');
    }
    return Tools::commandReply({0, output, QString(), false});
}

HelperReply container(const QJsonObject &body)
{
    static const QStringList operations{QStringLiteral("start"), QStringLiteral("stop"), QStringLiteral("restart"),
                                        QStringLiteral("unpause")};
    static const QRegularExpression identifier(QRegularExpression::anchoredPattern(QStringLiteral("[A-Fa-f0-9]{12,64}")));
    const QString operation = HelperBody::textOr(body, "operation");
    const QString containerID = HelperBody::textOr(body, "containerID");
    if (!operations.contains(operation))
        return Tools::refusedCommandReply(QStringLiteral("The container operation must be start, stop, restart or unpause."));
    if (!identifier.match(containerID).hasMatch())
        return Tools::refusedCommandReply(QStringLiteral("The container identifier is not valid."));
    const QString docker = Tools::find(QStringLiteral("docker"));
    if (docker.isEmpty())
        return Tools::missingToolReply(notInstalled);
    auto finished = Tools::run(docker, {operation, containerID}, optionsFor(body, 120s));
    if (!finished)
        return Tools::missingToolReply(finished.error());
    // The engine calls a start done once the process runs; one whose
    // command exits at once is not running a moment later. The state the
    // engine holds after a short wait goes back with the reply.
    if (finished->exitCode == 0 && (operation == QLatin1String("start") || operation == QLatin1String("restart")))
        if (const auto state = settledState(docker, containerID, optionsFor(body, 10s)))
            finished->stdoutText += QLatin1Char('\n') + QuelboHelperWire::dockerStateMarker() + *state + QLatin1Char('\n');
    return Tools::commandReply(*finished);
}

} // namespace HelperDockerService
