/*
 * Converts Docker records between JSON and the structs the client uses. A command reply is read
 * and written with the same four keys, while the listing rows are only read, each from one line of
 * JSON text. The row decoders share decodeRow, which parses the line and reports errors, so each
 * of them supplies just the mapping from key to field. Two small helpers give an image its display
 * text and an operation its wire word.
 */
#include "apps/quelbo/helper_client/QuelboHelperDockerTypes.h"

#include "apps/quelbo/helper_client/QuelboHelperJson.h"

namespace QuelboHelperWire {

QString DockerImage::displayKey() const
{
    QString base = repository;
    if (repository == QLatin1String("<none>")) {
        QString shortID = imageID;
        shortID.remove(QStringLiteral("sha256:"));
        base = shortID.left(12);
    }
    return tag == QLatin1String("<none>") ? base : base + QLatin1Char(':') + tag;
}

std::expected<DockerCommandResponse, QString> DockerCommandResponse::fromJson(const QJsonObject &object)
{
    DockerCommandResponse response;
    // The chain fills response through references, and result then hands back either that record
    // or the reader's error text.
    return QuelboHelperJson::Reader(object)
        .required("ok", response.ok)
        .required("exitCode", response.exitCode)
        .required("stdout", response.stdoutText)
        .required("stderr", response.stderrText)
        .result(response);
}

QJsonObject DockerCommandResponse::toJson() const
{
    return QuelboHelperJson::Writer()
        .set("ok", ok)
        .set("exitCode", exitCode)
        .set("stdout", stdoutText)
        .set("stderr", stderrText)
        .object();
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
    }
    // Reached only by a value outside the enumerators.
    return QString();
}

namespace {

// The return type follows from what fill returns, so one template serves all four row types. Text
// that does not parse returns its error before fill runs.
template <typename Fill>
auto decodeRow(const QByteArray &line, Fill fill) -> std::expected<decltype(fill(std::declval<QuelboHelperJson::Reader &>())), QString>
{
    auto object = QuelboHelperJson::parseObject(line);
    if (!object)
        return std::unexpected(object.error());
    QuelboHelperJson::Reader reader(*object);
    auto record = fill(reader);
    // The reader must be asked after fill has run, because fill returns a record even when a field
    // could not be read.
    return reader.result(record);
}

} // namespace

std::expected<DockerContainer, QString> decodeDockerPSRow(const QByteArray &line)
{
    return decodeRow(line, [](QuelboHelperJson::Reader &r) {
        DockerContainer c;
        // The keys are matched by exact spelling, as Docker prints them: the plural Names goes
        // into the single name field.
        r.required("ID", c.id)
            .required("Image", c.image)
            .required("Command", c.command)
            .required("CreatedAt", c.createdAt)
            .required("RunningFor", c.runningFor)
            .required("Ports", c.ports)
            .required("State", c.state)
            .required("Status", c.status)
            .required("Names", c.name);
        return c;
    });
}

std::expected<DockerImage, QString> decodeDockerImageRow(const QByteArray &line)
{
    return decodeRow(line, [](QuelboHelperJson::Reader &r) {
        DockerImage i;
        r.required("Containers", i.containers)
            .required("CreatedAt", i.createdAt)
            .required("CreatedSince", i.createdSince)
            .required("Digest", i.digest)
            .required("ID", i.imageID)
            .required("Repository", i.repository)
            .required("Size", i.size)
            .required("Tag", i.tag);
        return i;
    });
}

std::expected<DockerNetwork, QString> decodeDockerNetworkRow(const QByteArray &line)
{
    return decodeRow(line, [](QuelboHelperJson::Reader &r) {
        DockerNetwork n;
        // Internal lands in internalNetwork and ID in networkID, so key and field names differ
        // here.
        r.required("CreatedAt", n.createdAt)
            .required("Driver", n.driver)
            .required("ID", n.networkID)
            .required("IPv4", n.ipv4)
            .required("IPv6", n.ipv6)
            .required("Internal", n.internalNetwork)
            .required("Name", n.name)
            .required("Scope", n.scope);
        return n;
    });
}

std::expected<DockerVolume, QString> decodeDockerVolumeRow(const QByteArray &line)
{
    return decodeRow(line, [](QuelboHelperJson::Reader &r) {
        DockerVolume v;
        // Volume rows carry no ID key; the name is what tells volumes apart.
        r.required("Driver", v.driver)
            .required("Labels", v.labels)
            .required("Mountpoint", v.mountpoint)
            .required("Name", v.name)
            .required("Scope", v.scope)
            .required("Size", v.size);
        return v;
    });
}

} // namespace QuelboHelperWire
