#include "QuelboLanguageDocumentLimit.h"

#include <QMutex>

#include <cstring>

namespace QuelboLanguageDocumentLimit {

namespace {

// The bytes beyond one that a UTF-16 unit takes in UTF-8; each half of a
// surrogate pair (4 bytes) counts 1.
int moreBytes(char16_t unit)
{
    return int(unit >= 0x80) + int(unit >= 0x800) - int(unit >= 0xD800 && unit < 0xE000);
}

} // namespace

qint64 utf8Size(QStringView text)
{
    // Every unit is at least one byte. Four units at a time are passed over
    // when all are ASCII, as source text mostly is: the editors ask this of
    // a file of megabytes on every request.
    const char16_t *units = text.utf16();
    const qsizetype count = text.size();
    qint64 more = 0;
    qsizetype i = 0;
    for (; i + 4 <= count; i += 4) {
        quint64 word;
        std::memcpy(&word, units + i, sizeof word);
        if ((word & 0xFF80FF80FF80FF80ull) == 0)
            continue;
        for (qsizetype k = i; k < i + 4; ++k)
            more += moreBytes(units[k]);
    }
    for (; i < count; ++i)
        more += moreBytes(units[i]);
    return count + more;
}

qint64 documentSize(const QString &text)
{
    // Texts over the limit are not kept: they are refused, and may be large.
    static QMutex lock;
    static QString last;
    static qint64 lastSize = 0;
    {
        const QMutexLocker locker(&lock);
        if (text.constData() == last.constData() && text.size() == last.size())
            return lastSize;
    }
    const qint64 size = utf8Size(text);
    const QMutexLocker locker(&lock);
    if (size <= largestDocumentBytes) {
        last = text;
        lastSize = size;
    }
    return size;
}

std::optional<QString> refusal(qint64 bytes)
{
    if (bytes <= largestDocumentBytes)
        return std::nullopt;
    // Rounded up, so a file just over the limit never reads as its size.
    const auto tenthsOfMiB = [](qint64 size) { return double((size * 10 + (1 << 20) - 1) >> 20) / 10; };
    return QStringLiteral("The file is too large for language features (%1 MiB; the most is %2 MiB).")
        .arg(tenthsOfMiB(bytes), 0, 'f', 1)
        .arg(double(largestDocumentBytes) / (1 << 20), 0, 'f', 1);
}

std::chrono::milliseconds timeLimit(qint64 bytes)
{
    using namespace std::chrono_literals;
    // 30 seconds answer any file of everyday size; a file of megabytes gets
    // 30 seconds more for each, as its first check needs on a busy machine.
    return 30s + std::chrono::milliseconds(bytes * 30'000 / (1 << 20));
}

} // namespace QuelboLanguageDocumentLimit
