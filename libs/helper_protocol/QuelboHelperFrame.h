#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>

// One message between the application and the Helper: a 4-byte big-endian
// length followed by that many bytes of compact UTF-8 JSON (one object).
// Request and reply both travel this way; docs/helper-protocol.md is the
// contract a Helper implements.
namespace QuelboHelperFrame {

// A frame larger than these cannot be a real message; the stream is treated
// as corrupt and the connection dropped. The largest request carries a whole
// edited file; the largest reply carries a git command's 64 MiB of output,
// escaped as JSON and then Base64.
inline constexpr std::uint32_t maximumRequestPayloadSize = 64u * 1024u * 1024u;
inline constexpr std::uint32_t maximumReplyPayloadSize = 256u * 1024u * 1024u;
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
    // The same from a frame's payload, which it takes: the body is decoded
    // from Base64 into the payload's own buffer, so a large request is never
    // held twice. On failure, id is the request's id when it has one (to
    // answer it), and the reason is "not a JSON object" for a payload that
    // is not one.
    //
    // When admit is given, it is asked with the envelope (its body still
    // empty) and the number of bytes the body will have once decoded, before
    // the body is decoded; false leaves the body undecoded and empty, for a
    // caller that refuses the request from its kind and size alone.
    using BodyAdmission = std::function<bool(const QuelboHelperRequestEnvelope &head, qsizetype bodySize)>;
    static std::expected<QuelboHelperRequestEnvelope, QString> fromPayload(QByteArray payload, QString *id = nullptr,
                                                                           const BodyAdmission &admit = {});
};

// The Helper's answer to one request.
struct QuelboHelperReplyEnvelope {
    QString id;
    qint64 status = 0;    // HTTP-like status code
    QByteArray body;

    QJsonObject toJson() const;
    static std::expected<QuelboHelperReplyEnvelope, QString> fromJson(const QJsonObject &object);
};

// Reads whole frames from a connected stream socket, one at a time, the one
// reader of both ends. It reads a frame's header, then exactly its payload
// into one buffer of that size, never more: a peer cannot make it hold
// bytes it has not agreed to.
class QuelboHelperFrameReader {
public:
    enum class Status {
        frame,         // object holds the payload, or nothing when it was not a JSON object
        closed,        // the peer closed the stream (or it failed) between frames
        corruptStream, // a header above the maximum, or the stream ended inside a frame
        refused,       // admit() said no: the payload was left unread
    };

    struct Result {
        Status status = Status::closed;
        std::optional<QJsonObject> object;
        std::uint32_t payloadSize = 0;
        QByteArray payload; // from nextPayload() only
    };

    QuelboHelperFrameReader(int fd, std::uint32_t maximumPayloadSize);

    // Blocks until one whole frame has been read. When admit is given, it is
    // asked with the payload's size after the header and before any payload
    // byte is read (it may wait, for example for a byte budget); false
    // refuses the frame.
    Result next(const std::function<bool(std::uint32_t)> &admit = {});
    // The same, leaving the payload unparsed in payload (object stays empty).
    Result nextPayload(const std::function<bool(std::uint32_t)> &admit = {});

private:
    bool readExactly(char *data, qsizetype size, bool *endedCleanly);

    int fd_;
    std::uint32_t maximum_;
    bool corrupt_ = false;
};
