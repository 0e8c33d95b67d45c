#include "apps/quelbo/helper_client/QuelboHelperTerminalTypes.h"

#include "apps/quelbo/helper_client/QuelboHelperFamilySupport.h"
#include "apps/quelbo/helper_client/QuelboHelperJson.h"

using QuelboHelperJson::Reader;
using QuelboHelperJson::Writer;

namespace QuelboHelperWire {

std::expected<TerminalSession, QString> TerminalSession::fromJson(const QJsonObject &object)
{
    TerminalSession session;
    return Reader(object)
        .required("sessionID", session.id)
        .required("shell", session.shell)
        .required("workingDirectory", session.workingDirectory)
        .result(session);
}

QJsonObject TerminalSession::toJson() const
{
    return Writer().set("sessionID", id).set("shell", shell).set("workingDirectory", workingDirectory).object();
}

std::expected<TerminalOutput, QString> TerminalOutput::fromJson(const QJsonObject &object)
{
    const QJsonValue output = object.value(QLatin1String("output"));
    if (!output.isString())
        return std::unexpected(QStringLiteral("\"output\" is not a text"));
    auto bytes = QuelboHelperFamilySupport::strictBase64(output.toString());
    if (!bytes)
        return std::unexpected(QStringLiteral("\"output\" is not Base64"));
    auto cursor = QuelboHelperFamilySupport::integerValue(object.value(QLatin1String("cursor")));
    if (!cursor)
        return std::unexpected(QStringLiteral("\"cursor\" is not an integer"));
    const QJsonValue running = object.value(QLatin1String("running"));
    if (!running.isBool())
        return std::unexpected(QStringLiteral("\"running\" is not a Boolean"));
    TerminalOutput result;
    result.data = *bytes;
    result.cursor = *cursor;
    result.running = running.toBool();
    result.exitCode = QuelboHelperFamilySupport::int32Value(object.value(QLatin1String("exitCode")));
    const QJsonValue truncated = object.value(QLatin1String("truncated"));
    result.truncated = truncated.isBool() && truncated.toBool();
    return result;
}

QJsonObject TerminalOutput::toJson() const
{
    return Writer()
        .set("output", QString::fromLatin1(data.toBase64()))
        .set("cursor", cursor)
        .set("running", running)
        .set("exitCode", exitCode)
        .set("truncated", truncated)
        .object();
}

} // namespace QuelboHelperWire
