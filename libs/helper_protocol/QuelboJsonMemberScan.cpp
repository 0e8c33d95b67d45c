#include "libs/helper_protocol/QuelboJsonMemberScan.h"

#include <cstring>

namespace QuelboJsonMemberScan {

namespace {

class ObjectScan {
public:
    explicit ObjectScan(QByteArrayView text) : text_(text) {}

    // One answer per key; all absent when the text is not an object the
    // scan understands.
    QList<std::optional<Span>> members(const QList<QByteArrayView> &keys)
    {
        QList<std::optional<Span>> found(keys.size());
        const QList<std::optional<Span>> none(keys.size());
        skipSpace();
        if (!take('{'))
            return none;
        skipSpace();
        if (take('}'))
            return found;
        for (;;) {
            skipSpace();
            const auto name = string();
            skipSpace();
            if (!name || !take(':'))
                return none;
            skipSpace();
            const qsizetype index = keys.indexOf(text_.sliced(name->begin, name->end - name->begin));
            if (index >= 0) {
                const auto value = string();
                // A repeated member is left to the parser to decide.
                if (!value || found[index])
                    return none;
                found[index] = value;
            } else if (!skipValue(0)) {
                return none;
            }
            skipSpace();
            if (take('}'))
                break;
            if (!take(','))
                return none;
        }
        skipSpace();
        return at_ == text_.size() ? found : none;
    }

private:
    bool take(char c)
    {
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    void skipSpace()
    {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r'))
            ++at_;
    }
    std::optional<Span> string()
    {
        if (!take('"'))
            return std::nullopt;
        const qsizetype begin = at_;
        // From quote to quote (a string may be many megabytes): the one that
        // follows an even run of backslashes closes it.
        while (at_ < text_.size()) {
            const void *found = std::memchr(text_.data() + at_, '"', size_t(text_.size() - at_));
            if (!found)
                break;
            const qsizetype quote = static_cast<const char *>(found) - text_.data();
            qsizetype backslashes = 0;
            while (quote - backslashes > begin && text_[quote - backslashes - 1] == '\\')
                ++backslashes;
            at_ = quote + 1;
            if (backslashes % 2 == 0)
                return Span{begin, quote};
        }
        at_ = text_.size();
        return std::nullopt;
    }
    bool skipValue(int depth)
    {
        if (depth > 64 || at_ >= text_.size())
            return false;
        const char c = text_[at_];
        if (c == '"')
            return string().has_value();
        if (c == '{' || c == '[') {
            const char close = c == '{' ? '}' : ']';
            ++at_;
            skipSpace();
            if (take(close))
                return true;
            for (;;) {
                skipSpace();
                if (c == '{') {
                    if (!string())
                        return false;
                    skipSpace();
                    if (!take(':'))
                        return false;
                    skipSpace();
                }
                if (!skipValue(depth + 1))
                    return false;
                skipSpace();
                if (take(close))
                    return true;
                if (!take(','))
                    return false;
            }
        }
        // A number or a literal: the parse of the rest judges it.
        const qsizetype begin = at_;
        while (at_ < text_.size() && !QByteArrayView(",}] \t\n\r").contains(text_[at_]))
            ++at_;
        return at_ > begin;
    }

    QByteArrayView text_;
    qsizetype at_ = 0;
};

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::optional<Span> stringMember(QByteArrayView text, QByteArrayView key)
{
    return ObjectScan(text).members({key}).first();
}

QList<std::optional<Span>> stringMembers(QByteArrayView text, const QList<QByteArrayView> &keys)
{
    return ObjectScan(text).members(keys);
}

std::optional<qint64> utf8SizeOf(QByteArrayView escaped)
{
    qint64 size = 0;
    for (qsizetype at = 0; at < escaped.size();) {
        if (escaped[at] != '\\') {
            ++size;
            ++at;
            continue;
        }
        if (at + 1 >= escaped.size())
            return std::nullopt;
        if (escaped[at + 1] != 'u') {
            if (!QByteArrayView("\"\\/bfnrt").contains(escaped[at + 1]))
                return std::nullopt;
            ++size;
            at += 2;
            continue;
        }
        if (at + 6 > escaped.size())
            return std::nullopt;
        int unit = 0;
        for (int i = 2; i < 6; ++i) {
            const int digit = hexValue(escaped[at + i]);
            if (digit < 0)
                return std::nullopt;
            unit = unit * 16 + digit;
        }
        // Each half of a surrogate pair counts two of the pair's four bytes.
        size += unit < 0x80 ? 1 : unit < 0x800 || (unit >= 0xd800 && unit < 0xe000) ? 2 : 3;
        at += 6;
    }
    return size;
}

} // namespace QuelboJsonMemberScan
