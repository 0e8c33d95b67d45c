#include "libs/helper_protocol/QuelboHelperFrame.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cstring>

namespace QuelboHelperFrame {

QByteArray encode(const QJsonObject &object)
{
    const QByteArray payload = QJsonDocument(object).toJson(QJsonDocument::Compact);
    QByteArray frame;
    frame.reserve(headerSize + payload.size());
    const auto size = static_cast<std::uint32_t>(payload.size());
    frame.append(static_cast<char>((size >> 24) & 0xff));
    frame.append(static_cast<char>((size >> 16) & 0xff));
    frame.append(static_cast<char>((size >> 8) & 0xff));
    frame.append(static_cast<char>(size & 0xff));
    frame.append(payload);
    return frame;
}

} // namespace QuelboHelperFrame

namespace {

std::optional<QByteArray> base64Field(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return QByteArray();
    if (!value.isString())
        return std::nullopt;
    auto decoded = QByteArray::fromBase64Encoding(value.toString().toLatin1(),
                                                  QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

} // namespace

QJsonObject QuelboHelperRequestEnvelope::toJson() const
{
    QJsonObject object{{QStringLiteral("id"), id},
                       {QStringLiteral("method"), method},
                       {QStringLiteral("path"), path},
                       {QStringLiteral("body"), QString::fromLatin1(body.toBase64())}};
    if (!headers.isEmpty()) {
        QJsonObject h;
        for (auto it = headers.cbegin(); it != headers.cend(); ++it)
            h.insert(it.key(), it.value());
        object.insert(QStringLiteral("headers"), h);
    }
    return object;
}

std::expected<QuelboHelperRequestEnvelope, QString> QuelboHelperRequestEnvelope::fromJson(const QJsonObject &object)
{
    QuelboHelperRequestEnvelope envelope;
    const QJsonValue id = object.value(QStringLiteral("id"));
    const QJsonValue method = object.value(QStringLiteral("method"));
    const QJsonValue path = object.value(QStringLiteral("path"));
    if (!id.isString() || id.toString().isEmpty())
        return std::unexpected(QStringLiteral("missing id"));
    if (!method.isString() || method.toString().isEmpty())
        return std::unexpected(QStringLiteral("missing method"));
    if (!path.isString() || !path.toString().startsWith(QLatin1Char('/')))
        return std::unexpected(QStringLiteral("missing or relative path"));
    auto body = base64Field(object, QStringLiteral("body"));
    if (!body)
        return std::unexpected(QStringLiteral("body is not Base64 text"));
    const QJsonValue headers = object.value(QStringLiteral("headers"));
    if (!headers.isUndefined() && !headers.isNull()) {
        if (!headers.isObject())
            return std::unexpected(QStringLiteral("headers is not an object"));
        const QJsonObject h = headers.toObject();
        for (auto it = h.constBegin(); it != h.constEnd(); ++it) {
            if (!it.value().isString())
                return std::unexpected(QStringLiteral("header value is not text"));
            envelope.headers.insert(it.key(), it.value().toString());
        }
    }
    envelope.id = id.toString();
    envelope.method = method.toString();
    envelope.path = path.toString();
    envelope.body = *body;
    return envelope;
}

QJsonObject QuelboHelperReplyEnvelope::toJson() const
{
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("status"), static_cast<double>(status)},
                       {QStringLiteral("body"), QString::fromLatin1(body.toBase64())}};
}

std::expected<QuelboHelperReplyEnvelope, QString> QuelboHelperReplyEnvelope::fromJson(const QJsonObject &object)
{
    QuelboHelperReplyEnvelope envelope;
    const QJsonValue id = object.value(QStringLiteral("id"));
    if (!id.isString() || id.toString().isEmpty())
        return std::unexpected(QStringLiteral("missing id"));
    envelope.id = id.toString();
    const QJsonValue status = object.value(QStringLiteral("status"));
    const double code = status.toDouble(-1);
    if (!status.isDouble() || code != static_cast<double>(static_cast<qint64>(code)))
        return std::unexpected(QStringLiteral("status is not an integer"));
    envelope.status = static_cast<qint64>(code);
    auto body = base64Field(object, QStringLiteral("body"));
    if (!body)
        return std::unexpected(QStringLiteral("body is not Base64 text"));
    envelope.body = *body;
    return envelope;
}

void QuelboHelperFrameReader::append(const QByteArray &bytes)
{
    append(bytes.constData(), bytes.size());
}

void QuelboHelperFrameReader::append(const char *data, qsizetype size)
{
    // Drop consumed bytes now and then rather than on every frame.
    if (offset_ > 0 && offset_ >= buffer_.size() / 2) {
        buffer_.remove(0, offset_);
        offset_ = 0;
    }
    buffer_.append(data, size);
}

QuelboHelperFrameReader::Result QuelboHelperFrameReader::next()
{
    if (corrupt_)
        return {Status::corruptStream, std::nullopt, {}};
    const qsizetype available = buffer_.size() - offset_;
    if (available < QuelboHelperFrame::headerSize)
        return {};
    const auto *p = reinterpret_cast<const unsigned char *>(buffer_.constData() + offset_);
    const std::uint32_t size = (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8)
                               | std::uint32_t(p[3]);
    if (size > QuelboHelperFrame::maximumPayloadSize) {
        corrupt_ = true;
        return {Status::corruptStream, std::nullopt, {}};
    }
    if (available < QuelboHelperFrame::headerSize + qsizetype(size))
        return {};
    Result result;
    result.status = Status::frame;
    result.payload = buffer_.mid(offset_ + QuelboHelperFrame::headerSize, size);
    offset_ += QuelboHelperFrame::headerSize + size;
    if (offset_ == buffer_.size()) {
        buffer_.clear();
        offset_ = 0;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(result.payload, &error);
    if (error.error == QJsonParseError::NoError && document.isObject())
        result.object = document.object();
    return result;
}
