#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <cstdint>
#include <expected>
#include <optional>

// One message between the application and the Helper: a 4-byte big-endian
// length followed by that many bytes of compact UTF-8 JSON (one object).
// Request and reply both travel this way; docs/helper-protocol.md is the
// contract a Helper implements.
namespace QuelboHelperFrame {

// A frame larger than this cannot be a real message; the stream is treated as
// corrupt and the connection dropped.
inline constexpr std::uint32_t maximumPayloadSize = 256u * 1024u * 1024u;
inline constexpr int headerSize = 4;

QByteArray encode(const QJsonObject &object);

} // namespace QuelboHelperFrame

// The request sent by the application.
struct QuelboHelperRequestEnvelope {
    QString id;           // chosen by the client; echoed in the reply
    QString method;       // "GET" or "POST"
    QString path;         // "/v1/status": the request path behind a leading slash
    QByteArray body;      // raw bytes (JSON for every current request), may be empty
    QMap<QString, QString> headers;

    QJsonObject toJson() const;
    // Fails with a short reason when a field is missing or malformed.
    static std::expected<QuelboHelperRequestEnvelope, QString> fromJson(const QJsonObject &object);
};

// The Helper's answer to one request.
struct QuelboHelperReplyEnvelope {
    QString id;
    qint64 status = 0;    // HTTP-like status code
    QByteArray body;

    QJsonObject toJson() const;
    static std::expected<QuelboHelperReplyEnvelope, QString> fromJson(const QJsonObject &object);
};

// Cuts a byte stream into frames. Feed it whatever the socket gave; take
// complete frames out with next().
class QuelboHelperFrameReader {
public:
    enum class Status { frame, needMoreData, corruptStream };

    struct Result {
        Status status = Status::needMoreData;
        // For Status::frame: the parsed object, or nothing when the payload was
        // not a JSON object (the frame is skipped, the stream stays usable).
        std::optional<QJsonObject> object;
        QByteArray payload;
    };

    void append(const QByteArray &bytes);
    void append(const char *data, qsizetype size);
    Result next();
    qsizetype bufferedBytes() const { return buffer_.size() - offset_; }

private:
    QByteArray buffer_;
    qsizetype offset_ = 0;
    bool corrupt_ = false;
};
