/*
 * Carries JSON messages over a socket as frames: a four-byte big-endian length, then that many
 * bytes of compact JSON. QuelboHelperFrameReader takes frames off a descriptor and stops for good
 * once the stream is out of step. The envelopes turn the JSON into requests and replies, whose
 * bodies travel as Base64 text. A frame is either parsed whole by next, or taken as bytes from
 * nextPayload, which suits fromPayload: that keeps a large body out of the JSON parser and decodes
 * it in the buffer it came in.
 */
#include "libs/helper_protocol/QuelboHelperFrame.h"
#include "libs/helper_protocol/QuelboJsonMemberScan.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <sys/socket.h>

namespace QuelboHelperFrame {

// The length counts the payload without the header, highest byte first whatever the machine's own
// order. A payload of 300 bytes is led by 00 00 01 2c.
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

// An absent or null value gives empty bytes, while a value of another kind or bad Base64 gives
// nullopt. Callers must keep the two apart: the first is a message without a body, the second an
// error.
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

// Decodes the strict Base64 text at [span.begin, span.end) of buffer into
// the start of the same buffer, a piece at a time (the decoded bytes never
// overtake the text still to be read), and cuts the buffer to them.
bool decodeBase64InPlace(QByteArray &buffer, QuelboJsonMemberScan::Span span)
{
    // Four characters make three bytes, so each full piece ends on a group border and decodes by
    // itself: 65536 characters give 49152 bytes.
    constexpr qsizetype piece = 64 * 1024; // a multiple of 4
    qsizetype written = 0;
    for (qsizetype at = span.begin; at < span.end; at += piece) {
        const qsizetype length = std::min(piece, span.end - at);
        // fromRawData copies nothing, so text is a view into the buffer and must not be used after
        // the memmove below, which may write over it.
        const QByteArray text = QByteArray::fromRawData(buffer.constData() + at, length);
        // Padding may only close the text.
        if (at + length < span.end && text.contains('='))
            return false;
        const auto result = QByteArray::fromBase64Encoding(text, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
        if (!result)
            return false;
        // The second piece is read from 65536 past span.begin but written at 49152, so writing
        // stays behind reading.
        std::memmove(buffer.data() + written, result.decoded.constData(), size_t(result.decoded.size()));
        written += result.decoded.size();
    }
    buffer.truncate(written);
    return true;
}

} // namespace

// Finds the body's text by a scan, parses the JSON with that text cut out, then decodes the text
// in the payload's own buffer. The id is set as soon as the payload proves to be an object, so
// even a request that fails later can be answered by id. When admit says no, the envelope comes
// back with an empty body and no error, so the caller has to remember the refusal itself.
std::expected<QuelboHelperRequestEnvelope, QString> QuelboHelperRequestEnvelope::fromPayload(QByteArray payload, QString *id,
                                                                                        const BodyAdmission &admit)
{
    if (id)
        id->clear();
    // The body's Base64 text, when it holds no escape (Base64 never needs one).
    auto body = QuelboJsonMemberScan::stringMember(payload, "body");
    // With an escape in it the raw text is not the string's value, so the whole payload goes
    // through the parser and base64Field instead.
    if (body && QByteArrayView(payload).sliced(body->begin, body->end - body->begin).contains('\\'))
        body.reset();
    // Everything but the body's text, which is small; parsed as a whole
    // payload would be.
    const QByteArray rest = body ? payload.first(body->begin) + payload.sliced(body->end) : QByteArray();
    const QJsonDocument document = QJsonDocument::fromJson(body ? rest : payload);
    if (!document.isObject())
        return std::unexpected(QStringLiteral("not a JSON object"));
    const QJsonObject object = document.object();
    if (id) {
        const QJsonValue given = object.value(QStringLiteral("id"));
        *id = given.isString() ? given.toString() : QString();
    }
    auto envelope = fromJson(object);
    if (!envelope)
        return envelope;
    if (admit) {
        // The size strict Base64 text decodes to: three bytes for every four
        // characters, less the padding.
        qsizetype size = envelope->body.size();
        if (body) {
            const QByteArrayView text = QByteArrayView(payload).sliced(body->begin, body->end - body->begin);
            // Eight characters ending in "==" give 8 / 4 * 3 - 2 = 4 bytes. The double sign is
            // tested first, as such text also ends with a single one. The text is not yet checked,
            // so the figure holds only if it decodes below.
            size = text.size() / 4 * 3 - (text.endsWith("==") ? 2 : text.endsWith('=') ? 1 : 0);
        }
        if (!admit(*envelope, size)) {
            // Matters when the body went through the parser, as fromJson has then already decoded
            // it.
            envelope->body.clear();
            return envelope;
        }
    }
    if (!body)
        return envelope;
    if (!decodeBase64InPlace(payload, *body))
        return std::unexpected(QStringLiteral("body is not Base64 text"));
    // The buffer, now cut to the decoded bytes, becomes the body without another copy.
    envelope->body = std::move(payload);
    return envelope;
}

QJsonObject QuelboHelperRequestEnvelope::toJson() const
{
    QJsonObject object{{QStringLiteral("id"), id},
                       {QStringLiteral("method"), method},
                       {QStringLiteral("path"), path},
                       {QStringLiteral("body"), QString::fromLatin1(body.toBase64())}};
    // Without headers the key is left out, which fromJson reads back as an empty map.
    if (!headers.isEmpty()) {
        QJsonObject h;
        for (auto it = headers.cbegin(); it != headers.cend(); ++it)
            h.insert(it.key(), it.value());
        object.insert(QStringLiteral("headers"), h);
    }
    return object;
}

// An empty id or method counts as missing, and the path must begin with a slash. Body and headers
// may be absent or null, but one header value that is not text fails the whole request.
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
    // A value that is no number becomes -1, which is whole and would pass the comparison, so
    // isDouble has to reject it. 200 passes, while 200.5 is cut to 200 and differs.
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

QuelboHelperFrameReader::QuelboHelperFrameReader(int fd, std::uint32_t maximumPayloadSize)
    : fd_(fd), maximum_(maximumPayloadSize)
{
}

// recv may give fewer bytes than asked for, hence the loop. endedCleanly is written only on
// failure, and is true when no byte of this read had arrived.
bool QuelboHelperFrameReader::readExactly(char *data, qsizetype size, bool *endedCleanly)
{
    qsizetype got = 0;
    while (got < size) {
        const ssize_t n = ::recv(fd_, data + got, size_t(size - got), 0);
        // A signal broke the call off before it took any data, so it is simply repeated.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (endedCleanly)
                *endedCleanly = got == 0;
            return false;
        }
        got += n;
    }
    return true;
}

// A payload that is not a JSON object still gives the status frame, with object left empty: its
// bytes were taken in full, so the stream is in step and the next frame can be read.
QuelboHelperFrameReader::Result QuelboHelperFrameReader::next(const std::function<bool(std::uint32_t)> &admit)
{
    Result result = nextPayload(admit);
    if (result.status != Status::frame)
        return result;
    QJsonParseError error;
    // The payload is moved out, so the caller gets the object and not the raw bytes.
    const QJsonDocument document = QJsonDocument::fromJson(std::exchange(result.payload, {}), &error);
    if (error.error == QJsonParseError::NoError && document.isObject())
        result.object = document.object();
    return result;
}

// Nothing here clears corrupt_ once it is set, because a reader that lost its place cannot tell a
// header from payload bytes. The limit and admit both come before the allocation, so a huge
// announced length costs no memory.
QuelboHelperFrameReader::Result QuelboHelperFrameReader::nextPayload(const std::function<bool(std::uint32_t)> &admit)
{
    if (corrupt_)
        return {Status::corruptStream, std::nullopt, 0, {}};
    unsigned char header[QuelboHelperFrame::headerSize];
    bool clean = false;
    if (!readExactly(reinterpret_cast<char *>(header), sizeof header, &clean)) {
        // An end before the first header byte is a normal close between frames; after one to three
        // bytes a frame was cut off.
        corrupt_ = !clean;
        return {clean ? Status::closed : Status::corruptStream, std::nullopt, 0, {}};
    }
    // The header bytes are unsigned and widened before the shift; a signed char from 0x80 up would
    // spread its sign over the higher bits.
    const std::uint32_t size = (std::uint32_t(header[0]) << 24) | (std::uint32_t(header[1]) << 16)
                               | (std::uint32_t(header[2]) << 8) | std::uint32_t(header[3]);
    if (size > maximum_) {
        corrupt_ = true;
        return {Status::corruptStream, std::nullopt, size, {}};
    }
    if (admit && !admit(size)) {
        // The payload stays unread, so the stream is out of step from here on.
        corrupt_ = true;
        return {Status::refused, std::nullopt, size, {}};
    }
    // Skipping the zero fill is fine because readExactly fills every byte or the buffer is
    // dropped.
    QByteArray payload(qsizetype(size), Qt::Uninitialized);
    // No clean end is possible here, since the header has promised these bytes.
    if (!readExactly(payload.data(), payload.size(), nullptr)) {
        corrupt_ = true;
        return {Status::corruptStream, std::nullopt, size, {}};
    }
    return {Status::frame, std::nullopt, size, std::move(payload)};
}
