#include "QuelboLanguageDocumentLimit.h"

namespace QuelboLanguageDocumentLimit {

qint64 utf8Size(QStringView text)
{
    qint64 size = 0;
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        // A surrogate pair (4 bytes) counts 2 for each half.
        size += unit < 0x80 ? 1 : unit < 0x800 || c.isSurrogate() ? 2 : 3;
    }
    return size;
}

std::optional<QString> refusal(qint64 bytes)
{
    if (bytes <= largestDocumentBytes)
        return std::nullopt;
    return QStringLiteral("The file is too large for language features (%1 MiB; the most is %2 MiB).")
        .arg(double(bytes) / (1 << 20), 0, 'f', 1)
        .arg(largestDocumentBytes >> 20);
}

std::chrono::milliseconds timeLimit(qint64 bytes)
{
    using namespace std::chrono_literals;
    // 30 seconds answer any file of everyday size; a file of megabytes gets
    // 30 seconds more for each, as its first check needs on a busy machine.
    return 30s + std::chrono::milliseconds(bytes * 30'000 / (1 << 20));
}

} // namespace QuelboLanguageDocumentLimit
