/*
 * Reads Docker's output into typed values. A list row is one line of JSON text: decodeRow parses
 * it and reads it through a field list that maps the tool's capitalised keys to members.
 * dockerRunStateIn instead looks for a marker in a command's text output and reads the JSON record
 * behind it. Command replies use one field list for both directions, while the rows are only ever
 * decoded here.
 */
#include "libs/helper_protocol/QuelboHelperDockerTypes.h"

#include "libs/utilities/QuelboJson.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace QuelboHelperWire {

// The key is name:tag, or the name alone when the tag is the none placeholder. With both
// repository and tag at that placeholder, the ID "sha256:0123456789abcdef" gives "0123456789ab".
QString DockerImage::displayKey() const
{
    QString base = repository;
    if (repository == QLatin1String("<none>")) {
        QString shortID = imageID;
        // The prefix has to go before the cut, or the twelve characters would be spent on
        // "sha256:" and only five digits.
        shortID.remove(QStringLiteral("sha256:"));
        base = shortID.left(12);
    }
    return tag == QLatin1String("<none>") ? base : base + QLatin1Char(':') + tag;
}

const auto dockerCommandResponseFields = [](auto &m, auto &v) {
    m.required("ok", v.ok);
    m.required("exitCode", v.exitCode);
    m.required("stdout", v.stdoutText);
    m.required("stderr", v.stderrText);
};

std::expected<DockerCommandResponse, QString> DockerCommandResponse::fromJson(const QJsonObject &object)
{
    return QuelboJson::read<DockerCommandResponse>(object, dockerCommandResponseFields);
}

QJsonObject DockerCommandResponse::toJson() const
{
    return QuelboJson::write(*this, dockerCommandResponseFields);
}

QString dockerContainerOperationText(DockerContainerOperation operation)
{
    switch (operation) {
    case DockerContainerOperation::start:
        return QStringLiteral("start");
    case DockerContainerOperation::stop:
        return QStringLiteral("stop");
    case DockerContainerOperation::restart:
        return QStringLiteral("restart");
    case DockerContainerOperation::unpause:
        return QStringLiteral("unpause");
    }
    // Reached only by a value outside the enumerators. Having no default case lets the compiler
    // warn when an enumerator is added without its text.
    return QString();
}

namespace {

// A line that does not parse and a row that does not fit its fields both come back as an error
// text, so callers have one kind of failure to handle.
template <typename Row, typename Fields>
std::expected<Row, QString> decodeRow(const QByteArray &line, const Fields &fields)
{
    auto object = QuelboJson::parseObject(line);
    if (!object)
        return std::unexpected(object.error());
    return QuelboJson::read<Row>(*object, fields);
}

} // namespace

std::expected<DockerContainer, QString> decodeDockerPSRow(const QByteArray &line)
{
    return decodeRow<DockerContainer>(line, [](auto &m, auto &v) {
        m.required("ID", v.id);
        m.required("Image", v.image);
        m.required("Command", v.command);
        m.required("CreatedAt", v.createdAt);
        m.required("RunningFor", v.runningFor);
        m.required("Ports", v.ports);
        m.required("State", v.state);
        m.required("Status", v.status);
        // The tool's key is plural, but its text goes unsplit into the single name member.
        m.required("Names", v.name);
    });
}

std::expected<DockerImage, QString> decodeDockerImageRow(const QByteArray &line)
{
    return decodeRow<DockerImage>(line, [](auto &m, auto &v) {
        m.required("Containers", v.containers);
        m.required("CreatedAt", v.createdAt);
        m.required("CreatedSince", v.createdSince);
        m.required("Digest", v.digest);
        m.required("ID", v.imageID);
        m.required("Repository", v.repository);
        m.required("Size", v.size);
        m.required("Tag", v.tag);
    });
}

std::expected<DockerNetwork, QString> decodeDockerNetworkRow(const QByteArray &line)
{
    return decodeRow<DockerNetwork>(line, [](auto &m, auto &v) {
        m.required("CreatedAt", v.createdAt);
        m.required("Driver", v.driver);
        m.required("ID", v.networkID);
        m.withDefault("IPv4", v.ipv4, QString()); // engines before 27 leave it out
        // IPv6 and Internal stay the tool's text, since their members are strings and not bools.
        m.required("IPv6", v.ipv6);
        m.required("Internal", v.internalNetwork);
        m.required("Name", v.name);
        m.required("Scope", v.scope);
    });
}

std::expected<DockerVolume, QString> decodeDockerVolumeRow(const QByteArray &line)
{
    return decodeRow<DockerVolume>(line, [](auto &m, auto &v) {
        m.required("Driver", v.driver);
        m.required("Labels", v.labels);
        m.required("Mountpoint", v.mountpoint);
        m.required("Name", v.name);
        m.required("Scope", v.scope);
        m.required("Size", v.size);
    });
}

QString dockerStateMarker() { return QStringLiteral("__QUELBO_DOCKER_STATE__"); }

std::optional<DockerContainerRunState> dockerRunStateIn(const QString &output)
{
    const QString marker = dockerStateMarker();
    // The last marker counts, so the same text printed earlier in the output is not taken for the
    // state record.
    const qsizetype at = output.lastIndexOf(marker);
    if (at < 0)
        return std::nullopt;
    QString line = output.mid(at + marker.size());
    // Without a newline indexOf gives -1, and left(-1) returns the whole string, so a record that
    // ends the output is read too.
    line = line.left(line.indexOf(QLatin1Char('\n'))).trimmed();
    const QJsonDocument document = QJsonDocument::fromJson(line.toUtf8());
    // Text that is not JSON leaves a null document with an empty object, so it fails the Status
    // test below and needs no check of its own.
    const QJsonObject state = document.object();
    if (!state.value(QStringLiteral("Status")).isString())
        return std::nullopt;
    // Only Status has to be there: a missing ExitCode becomes 0 and a missing Error an empty
    // string.
    return DockerContainerRunState{state.value(QStringLiteral("Status")).toString(), state.value(QStringLiteral("ExitCode")).toInt(),
                                   state.value(QStringLiteral("Error")).toString()};
}

} // namespace QuelboHelperWire
