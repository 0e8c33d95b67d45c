#pragma once

#include <QString>
#include <QStringView>

#include <chrono>
#include <optional>

// What the language features serve: documents up to a size the language
// server checks within its memory, and the time a request on a document of
// a given size may take. The Helper, the application's own language server
// client and the editors judge a request by the same numbers, so a document
// over the limit is refused before anything is sent.
namespace QuelboLanguageDocumentLimit {

// The largest document served, in UTF-8 bytes. Checking a file costs the
// server about 400 times its size in memory on each of its two threads; a
// bigger one takes a server capped at 1.5 GiB a thread past its cap.
inline constexpr qint64 largestDocumentBytes = 3 << 20;

// The size of a text in UTF-8, without encoding it.
qint64 utf8Size(QStringView text);

// The same for a document's text. The editors hand the very same shared text
// with request after request while the user does not type, so the last text
// measured is remembered (by its shared data, which cannot change while it is
// held here) and not read again: on a file of megabytes that read is most of
// what a request costs this process.
qint64 documentSize(const QString &text);

// What the user is told of a document of `bytes` UTF-8 bytes over the
// limit; none when it is within the limit.
std::optional<QString> refusal(qint64 bytes);
inline std::optional<QString> refusal(const QString &text) { return refusal(documentSize(text)); }

// How long a request on a document of `bytes` may take before it is given up:
// the first check of a large file takes the server many seconds a megabyte.
std::chrono::milliseconds timeLimit(qint64 bytes);

} // namespace QuelboLanguageDocumentLimit
