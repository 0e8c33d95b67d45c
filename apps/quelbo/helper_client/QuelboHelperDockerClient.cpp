/*
 * Runs Docker operations through the Helper and turns the replies into values the app can show.
 * Each operation posts a JSON body through request, which settles transport, HTTP status and
 * decoding errors; the caller then checks whether the Docker command itself succeeded. A status
 * reply carries one text with marker lines and JSON rows, which parseSnapshot splits, decodes and
 * sorts. A failed command is reported with its own output where there is some, otherwise with a
 * fixed sentence.
 */
#include "apps/quelbo/helper_client/QuelboHelperDockerClient.h"

#include "libs/utilities/QuelboJson.h"
#include "libs/helper_protocol/QuelboHelperTextRules.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

using Code = QuelboExternalHelperErrorCode;
using Error = QuelboExternalHelperError;

Error dockerFailure(const QString &message)
{
    return Error::make(Code::dockerFailed, message);
}

// Standard error, then standard output, each trimmed, empty ones dropped.
QString joinedOutputs(const QuelboHelperWire::DockerCommandResponse &reply)
{
    // Standard error leads because the result serves as a failure message. With " denied\n" and an
    // empty standard output the result is "denied", without a stray line break; with both empty it
    // is empty, and callers test for that to use their own text.
    QList<QString> parts;
    for (const QString &text : {reply.stderrText, reply.stdoutText}) {
        const QString part = QuelboHelperText::trimmed(text);
        if (!part.isEmpty())
            parts.append(part);
    }
    return parts.join(QLatin1Char('\n'));
}

template <typename T, typename Key>
void sortByName(QList<T> &list, Key key)
{
    // The key is computed anew for each comparison. Entries whose keys compare equal keep the
    // order in which Docker listed them.
    std::stable_sort(list.begin(), list.end(), [&](const T &a, const T &b) {
        return QuelboHelperText::compareLocalizedStandard(key(a), key(b)) < 0;
    });
}

// The order matters: parseSnapshot uses each value as an index into its array of rows, and later
// reads slots 0 to 3 in this same order.
enum class Section { containers, images, networks, volumes };

} // namespace

QuelboHelperDockerClient::Result<QuelboHelperDockerClient::DockerCommandResponse>
QuelboHelperDockerClient::request(const QString &path, const QJsonObject &body, double timeout) const
{
    // A success here means only that a command reply was decoded. The Docker command may still
    // have failed, so callers must also look at isSuccessful.
    const auto reply = client_.send(client_.makeJsonRequest(path, QStringLiteral("POST"), body, timeout));
    if (!reply)
        return std::unexpected(reply.error());
    const QuelboHelperFamilyTexts texts{
        Code::dockerFailed,
        QStringLiteral("Docker Services requires Quelbo Helper 0.3.2 or later. Update the Helper, then click Check Again."),
        QString(), 200};
    // The body is passed as empty because this policy decides by status alone. A 404 yields the
    // update sentence above, a 401 the unauthorized error.
    if (auto error = quelboHelperStatusError(QuelboHelperReplyPolicy::versionedWithUpdateText,
                                             reply->response.statusCode, {}, texts))
        return std::unexpected(*error);
    auto decoded = QuelboJson::decode<DockerCommandResponse>(reply->body);
    if (!decoded)
        return std::unexpected(Error::decodingFailed(decoded.error()));
    return *decoded;
}

QuelboHelperDockerClient::Result<QuelboHelperDockerClient::DockerSnapshot>
QuelboHelperDockerClient::parseSnapshot(const DockerCommandResponse &reply)
{
    QString output = reply.stdoutText;
    // Carriage returns go first, since the section markers below are compared with whole lines and
    // a trailing one would stop them from matching.
    output.remove(QLatin1Char('\r'));
    output = QuelboHelperText::trimmed(output);
    // A failed command is reported before the markers are looked for, so the user sees Docker's
    // message and not the complaint about an invalid response.
    if (!reply.isSuccessful()) {
        const QString message = joinedOutputs(reply);
        return std::unexpected(
            dockerFailure(message.isEmpty() ? QStringLiteral("Docker could not list its containers.") : message));
    }
    // Besides the line feed this splits at vertical tab, form feed, next line, and the Unicode
    // line and paragraph separators. Being static, the pattern is built once.
    static const QRegularExpression lineBreak(QStringLiteral("[\\n\\x{0B}\\x{0C}\\x{85}\\x{2028}\\x{2029}]"));
    const QList<QString> lines = output.split(lineBreak);

    const QString contextMarker = QStringLiteral("__QUELBO_DOCKER_CONTEXT__");
    const QString versionMarker = QStringLiteral("__QUELBO_DOCKER_VERSION__");
    std::optional<QString> context;
    std::optional<QString> version;
    const QString endpointMarker = QStringLiteral("__QUELBO_DOCKER_ENDPOINT__");
    QString endpoint;
    // The first context and version lines win. A line holding nothing but the marker still counts
    // as found, with an empty value, because the optional is then set.
    for (const QString &line : lines) {
        if (endpoint.isEmpty() && line.startsWith(endpointMarker))
            endpoint = line.mid(endpointMarker.size());
        if (!context && line.startsWith(contextMarker))
            context = line.mid(contextMarker.size());
        if (!version && line.startsWith(versionMarker))
            version = line.mid(versionMarker.size());
    }
    // Context and version are mandatory; a missing endpoint is accepted and stays an empty string
    // in the snapshot.
    if (!context || !version)
        return std::unexpected(dockerFailure(QStringLiteral("Docker returned an invalid service response.")));

    QList<QByteArray> collected[4];
    Section section = Section::containers;
    // A marker line switches the section for the rows after it. Rows before the first marker count
    // as containers, and any other line that does not start with a brace, such as the context
    // line, is skipped.
    for (const QString &line : lines) {
        if (line == QLatin1String("__QUELBO_DOCKER_CONTAINERS__"))
            section = Section::containers;
        else if (line == QLatin1String("__QUELBO_DOCKER_IMAGES__"))
            section = Section::images;
        else if (line == QLatin1String("__QUELBO_DOCKER_NETWORKS__"))
            section = Section::networks;
        else if (line == QLatin1String("__QUELBO_DOCKER_VOLUMES__"))
            section = Section::volumes;
        else if (line.startsWith(QLatin1Char('{')))
            collected[int(section)].append(line.toUtf8());
    }

    DockerSnapshot snapshot;
    snapshot.context = *context;
    snapshot.serverVersion = *version;
    snapshot.endpoint = endpoint;
    // Stops at the first row that does not decode. The callers below then return that error, so
    // one bad row fails the whole snapshot and no partial list gets out.
    auto decodeAll = [](const QList<QByteArray> &rows, auto decode, auto &out) -> std::optional<Error> {
        for (const QByteArray &row : rows) {
            auto record = decode(row);
            if (!record)
                return Error::decodingFailed(record.error());
            out.append(*record);
        }
        return std::nullopt;
    };
    if (auto e = decodeAll(collected[0], QuelboHelperWire::decodeDockerPSRow, snapshot.containers))
        return std::unexpected(*e);
    if (auto e = decodeAll(collected[1], QuelboHelperWire::decodeDockerImageRow, snapshot.images))
        return std::unexpected(*e);
    if (auto e = decodeAll(collected[2], QuelboHelperWire::decodeDockerNetworkRow, snapshot.networks))
        return std::unexpected(*e);
    if (auto e = decodeAll(collected[3], QuelboHelperWire::decodeDockerVolumeRow, snapshot.volumes))
        return std::unexpected(*e);

    sortByName(snapshot.containers, [](const DockerContainer &c) { return c.name; });
    // Images have no single name field, so they sort by the text built from repository and tag.
    sortByName(snapshot.images, [](const DockerImage &i) { return i.displayKey(); });
    sortByName(snapshot.networks, [](const DockerNetwork &n) { return n.name; });
    sortByName(snapshot.volumes, [](const DockerVolume &v) { return v.name; });
    return snapshot;
}

QuelboHelperDockerClient::Result<QuelboHelperDockerClient::DockerSnapshot>
QuelboHelperDockerClient::status(const QUrl &projectURL) const
{
    auto reply = request(QStringLiteral("v1/docker/status"),
                         QJsonObject{{QStringLiteral("projectPath"), projectURL.path()}}, 65);
    if (!reply)
        return std::unexpected(reply.error());
    return parseSnapshot(*reply);
}

QuelboHelperDockerClient::Result<std::optional<QuelboHelperWire::DockerContainerRunState>>
QuelboHelperDockerClient::containerAction(DockerContainerOperation operation, const QString &containerID,
                                          const QUrl &projectURL) const
{
    // Only 12 to 64 hexadecimal digits pass, from Docker's short form to the full identifier. A
    // container name such as "web" is refused here, before any request is sent.
    static const QRegularExpression identifier(QRegularExpression::anchoredPattern(QStringLiteral("[A-Fa-f0-9]{12,64}")));
    if (!identifier.match(containerID).hasMatch())
        return std::unexpected(dockerFailure(QStringLiteral("Docker returned an invalid container identifier.")));
    const QString operationText = QuelboHelperWire::dockerContainerOperationText(operation);
    auto reply = request(QStringLiteral("v1/docker/container"),
                         QJsonObject{{QStringLiteral("projectPath"), projectURL.path()},
                                     {QStringLiteral("operation"), operationText},
                                     {QStringLiteral("containerID"), containerID}},
                         125);
    if (!reply)
        return std::unexpected(reply.error());
    if (reply->isSuccessful())
        return QuelboHelperWire::dockerRunStateIn(reply->stdoutText);
    // With no output from a failed stop, the message reads "Docker could not stop this container."
    const QString message = joinedOutputs(*reply);
    return std::unexpected(dockerFailure(message.isEmpty() ? QStringLiteral("Docker could not ") + operationText
                                                                 + QStringLiteral(" this container.")
                                                           : message));
}
