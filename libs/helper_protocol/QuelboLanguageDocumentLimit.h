#pragma once

#include <QString>
#include <QStringView>

#include <chrono>
#include <optional>

// What the language features serve: documents up to a size the language
// server checks again within seconds of an edit, and the time a request on a document of
// a given size may take. The Helper, the application's own language server
// client and the editors judge a request by the same numbers, so a document
// over the limit is refused before anything is sent.
namespace QuelboLanguageDocumentLimit {

// The largest document served, in UTF-8 bytes: the most the language server
// answers while the user types. The server checks the whole file again after
// every edit, and a request that comes meanwhile waits for that check (the
// text is not what costs: an unchanged one is never sent again). On a machine
// of 15 cores under a load of 8 to 21 the check after an edit took 0.7-1.2 s
// at 64 KiB, 2-3.3 s at 256 KiB, 3.3-5.5 s at 512 KiB, 4.7-8 s at 768 KiB,
// 6-8 s at 1 MiB and 19-20 s at 3 MiB, the server alone as long as through
// the Helper (bench_helper_document_size): past this the answers come too
// late to help.
inline constexpr qint64 largestDocumentBytes = 512 << 10;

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
