#include "apps/quelbo/helper_client/QuelboHelperClient.h"

#include "apps/quelbo/helper_client/QuelboHelperFamilySupport.h"

#include <algorithm>

namespace {

// Characters past which an output buffer takes the cap's whole room.
constexpr qsizetype kReserveFrom = 262'144;

// UTF-8 size of a UTF-16 text, counted without encoding it. Output is mostly
// ASCII and can be megabytes: blocks of a fixed length counted without
// branches (the compiler turns them into vector code) give what each
// character adds beyond its first byte, a surrogate counting as a 3-byte
// character; the rare pairs are then counted as the 4 bytes they are.
qint64 utf8Size(const QString &text)
{
    const auto extraBytes = [](char16_t c) { return quint16(c >= 0x80) + quint16(c >= 0x800); };
    const auto isSurrogate = [](char16_t c) { return quint16((c & 0xF800) == 0xD800); };
    const char16_t *data = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype n = text.size();
    constexpr qsizetype block = 64; // 2 extra bytes each at most: fits 16 bits
    qint64 extra = 0;
    quint16 surrogates = 0;
    qsizetype i = 0;
    for (; i + block <= n; i += block) {
        quint16 blockExtra = 0, blockSurrogates = 0;
        for (qsizetype k = 0; k < block; ++k) {
            blockExtra += extraBytes(data[i + k]);
            blockSurrogates |= isSurrogate(data[i + k]);
        }
        extra += blockExtra;
        surrogates |= blockSurrogates;
    }
    for (; i < n; ++i) {
        extra += extraBytes(data[i]);
        surrogates |= isSurrogate(data[i]);
    }
    qint64 size = n + extra;
    if (surrogates) {
        for (i = 0; i + 1 < n; ++i) {
            if (QChar::isHighSurrogate(data[i]) && QChar::isLowSurrogate(data[i + 1])) {
                size -= 2;
                ++i;
            }
        }
    }
    return size;
}

} // namespace

std::optional<QString> QuelboHelperClient::decodedBase64Text(const QJsonValue &value)
{
    if (!value.isString() || value.toString().isEmpty())
        return std::nullopt;
    auto bytes = QuelboHelperFamilySupport::strictBase64(value.toString());
    if (!bytes)
        return std::nullopt;
    return QString::fromUtf8(*bytes);
}

void QuelboHelperClient::appendTrimmedOutput(const QString &chunk, QuelboTrimmedOutput &buffer)
{
    if (chunk.isEmpty())
        return;
    using Mark = QuelboTrimmedOutput::Mark;
    auto &marks = buffer.marks;
    const Mark &origin = buffer.origin;
    if (marks.isEmpty())
        marks.append(origin); // text set directly counts as one chunk
    // A chunk that completes a surrogate pair the last one began: the pair is
    // one 4-byte character, not two lone halves, and its chunk starts with it.
    const bool joinsPair = !buffer.text.isEmpty() && buffer.text.back().isHighSurrogate() && chunk.front().isLowSurrogate();
    const qint64 join = joinsPair ? 1 : 0;
    marks.append({origin.offset + buffer.text.size() - join, origin.utf8Offset + buffer.utf8Size - 3 * join});
    // Grown by doubling, a long output would be copied into fresh memory
    // again and again, each time in one turn of the main thread. Past a
    // small size it takes the cap's room at once: a character is at least a
    // byte, so the cap in bytes bounds the characters held between trims
    // (a trim frees room at the front that later appends move into). An
    // empty buffer shares the chunk instead.
    // The room a trim freed at the front counts too: the text moves back
    // into it in place, where fresh memory would be faulted in page by page.
    const qsizetype needed = buffer.text.size() + chunk.size();
    const qsizetype room = buffer.text.capacity() + buffer.text.data_ptr().freeSpaceAtBegin();
    if (!buffer.text.isEmpty() && needed > room && needed > kReserveFrom)
        // Room for the cap and a chunk above it, of any size a read brings,
        // before the first trim frees the front.
        buffer.text.reserve(std::max<qsizetype>(needed, outputCapBytes + std::max<qsizetype>(chunk.size(), kReserveFrom)));
    buffer.text.append(chunk);
    buffer.utf8Size += utf8Size(chunk) - 2 * join;
    if (buffer.utf8Size <= outputCapBytes)
        return;
    // Keep the newest characters, never splitting one, and never more than
    // half the cap in bytes, so the next trim waits for the next crossing
    // (at a byte or more per character, that keeps at most
    // outputKeptCharacters). The cut is the first character boundary with at
    // most that much after it: found from the last chunk that starts before
    // it, then walked within that chunk.
    static_assert(outputKeptCharacters >= outputCapBytes / 2);
    const qint64 cutBytes = buffer.utf8Size - outputCapBytes / 2;
    const auto after = std::upper_bound(marks.cbegin(), marks.cend(), origin.utf8Offset + cutBytes,
                                         [](qint64 utf8Offset, const Mark &mark) { return utf8Offset < mark.utf8Offset; });
    const Mark &from = *std::prev(after);
    const QChar *text = buffer.text.constData();
    const qsizetype size = buffer.text.size();
    qsizetype start = from.offset - origin.offset;
    qint64 bytes = from.utf8Offset - origin.utf8Offset;
    while (start < size && bytes < cutBytes) {
        const char16_t c = text[start].unicode();
        if (QChar::isHighSurrogate(c) && start + 1 < size && text[start + 1].isLowSurrogate()) {
            bytes += 4;
            start += 2;
        } else {
            bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
            ++start;
        }
    }
    if (start > 0 && start < size && text[start].isLowSurrogate() && text[start - 1].isHighSurrogate()) {
        bytes += 3; // text set directly began inside a pair: its lone half goes too
        ++start;
    }
    // In place: dropping a string's front only moves where it starts, and the
    // notice goes into the room that leaves, so a trim neither allocates nor
    // copies what it keeps (fresh megabytes cost the main thread page faults).
    buffer.text.remove(0, start);
    buffer.text.prepend(outputDroppedNotice);
    const Mark kept{origin.offset + start, origin.utf8Offset + bytes};
    const qint64 noticeBytes = utf8Size(outputDroppedNotice);
    marks.remove(0, std::partition_point(marks.cbegin(), marks.cend(), [&](const Mark &mark) {
                        return mark.offset <= kept.offset;
                    }) - marks.cbegin());
    buffer.origin = {kept.offset - outputDroppedNotice.size(), kept.utf8Offset - noticeBytes};
    marks.prepend(kept);
    marks.prepend(buffer.origin);
    buffer.utf8Size = noticeBytes + buffer.utf8Size - bytes;
}
