#include "QuelboJsonEncodable.h"

#include "libs/platform/QuelboAtomicFile.h"

#include <QFileDevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace {

std::expected<void, QuelboError> writeBytes(const std::optional<QUrl> &url, const QByteArray &bytes)
{
    if (!url || url->isEmpty())
        return std::unexpected(QuelboJsonCodingError::urlMissing);
    if (const auto written = QuelboAtomicFile::writeAtomically(url->toLocalFile(), bytes); !written)
        return std::unexpected(QuelboPlatformError{QStringLiteral("QFileDevice"), int(QFileDevice::WriteError), written.error()});
    return {};
}

} // namespace

QByteArray jsonBytes(const QJsonValue &value, bool pretty)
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

std::expected<QString, QuelboError> QuelboJsonEncodable::jsonText() const
{
    const auto data = jsonData();
    if (!data)
        return std::unexpected(data.error());
    return QString::fromUtf8(*data);
}

std::expected<QString, QuelboError> QuelboJsonEncodable::prettyJsonText() const
{
    const auto value = encodeJson();
    if (!value)
        return std::unexpected(value.error());
    return QString::fromUtf8(jsonBytes(*value, true));
}

std::expected<QByteArray, QuelboError> QuelboJsonEncodable::jsonData() const
{
    const auto value = encodeJson();
    if (!value)
        return std::unexpected(value.error());
    return jsonBytes(*value, false);
}

std::expected<void, QuelboError> QuelboJsonEncodable::writeJson(const std::optional<QUrl> &url) const
{
    if (!url || url->isEmpty())
        return std::unexpected(QuelboJsonCodingError::urlMissing);
    const auto data = jsonData();
    if (!data)
        return std::unexpected(data.error());
    return writeBytes(url, *data);
}

std::expected<void, QuelboError> QuelboJsonEncodable::writePrettyJson(const std::optional<QUrl> &url) const
{
    if (!url || url->isEmpty())
        return std::unexpected(QuelboJsonCodingError::urlMissing);
    const auto text = prettyJsonText();
    if (!text)
        return std::unexpected(text.error());
    return writeBytes(url, text->toUtf8());
}

std::expected<QJsonObject, QuelboError> QuelboJsonEncodable::jsonObject() const
{
    const auto data = jsonData();
    if (!data)
        return std::unexpected(data.error());
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(*data, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        // Qt's document parser takes no scalar at the top level: such a value is no object either.
        const QByteArray first = data->trimmed().left(1);
        if (first != "{" && first != "[")
            return std::unexpected(QuelboJsonCodingError::jsonSerialize);
        return std::unexpected(QuelboPlatformError{QStringLiteral("QJsonParseError"), int(parseError.error), parseError.errorString()});
    }
    if (!document.isObject())
        return std::unexpected(QuelboJsonCodingError::jsonSerialize);
    return document.object();
}

QString QuelboJsonEncodable::description() const
{
    const auto text = prettyJsonText();
    return text ? *text : QStringLiteral("not convertible");
}
