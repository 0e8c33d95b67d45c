#include "QuelboJsonEncodable.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace {

std::expected<void, ZoError> writeBytes(const std::optional<QUrl> &url, const QByteArray &bytes)
{
    if (!url || url->isEmpty())
        return std::unexpected(zojsonable_error::url_missing);
    QFile file(url->toLocalFile());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return std::unexpected(ZoPlatformError{QStringLiteral("QFileDevice"), int(file.error()), file.errorString()});
    return {};
}

} // namespace

QByteArray zo_json_bytes(const QJsonValue &value, bool pretty)
{
    const auto format = pretty ? QJsonDocument::Indented : QJsonDocument::Compact;
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(format).trimmed();
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(format).trimmed();
    // A scalar: written inside an array, then taken out of it.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

std::expected<QString, ZoError> ZoJsonable::to_json() const
{
    const auto data = to_json_data();
    if (!data)
        return std::unexpected(data.error());
    return QString::fromUtf8(*data);
}

std::expected<QString, ZoError> ZoJsonable::to_json_pretty() const
{
    const auto value = zo_encode();
    if (!value)
        return std::unexpected(value.error());
    return QString::fromUtf8(zo_json_bytes(*value, true));
}

std::expected<QByteArray, ZoError> ZoJsonable::to_json_data() const
{
    const auto value = zo_encode();
    if (!value)
        return std::unexpected(value.error());
    return zo_json_bytes(*value, false);
}

std::expected<void, ZoError> ZoJsonable::to_json_url(const std::optional<QUrl> &url) const
{
    if (!url || url->isEmpty())
        return std::unexpected(zojsonable_error::url_missing);
    const auto data = to_json_data();
    if (!data)
        return std::unexpected(data.error());
    return writeBytes(url, *data);
}

std::expected<void, ZoError> ZoJsonable::to_json_url_pretty(const std::optional<QUrl> &url) const
{
    if (!url || url->isEmpty())
        return std::unexpected(zojsonable_error::url_missing);
    const auto text = to_json_pretty();
    if (!text)
        return std::unexpected(text.error());
    return writeBytes(url, text->toUtf8());
}

std::expected<QJsonObject, ZoError> ZoJsonable::to_json_dict() const
{
    const auto data = to_json_data();
    if (!data)
        return std::unexpected(data.error());
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(*data, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        // Qt's document parser takes no scalar at the top level: such a value is no object either.
        const QByteArray first = data->trimmed().left(1);
        if (first != "{" && first != "[")
            return std::unexpected(zojsonable_error::json_serialize);
        return std::unexpected(ZoPlatformError{QStringLiteral("QJsonParseError"), int(parseError.error), parseError.errorString()});
    }
    if (!document.isObject())
        return std::unexpected(zojsonable_error::json_serialize);
    return document.object();
}

QString ZoJsonable::description() const
{
    const auto text = to_json_pretty();
    return text ? *text : QStringLiteral("not convertible");
}
