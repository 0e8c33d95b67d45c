// Small forgiving readers of manifest texts.
#include "apps/quelbo/project/QuelboProjectManifestReaders.h"

#include <QList>
#include <QRegularExpression>

#include <algorithm>

namespace QuelboProjectManifestReaders {

namespace {

// quotedStrings() shuts these same seven characters out of a quoted string by pattern, so a change
// here belongs there too.
bool isLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return u == 0x0A || u == 0x0B || u == 0x0C || u == 0x0D || u == 0x85 || u == 0x2028 || u == 0x2029;
}

// Strips runs of either quote from each end without pairing them: "'a'" in double quotes gives a.
// For text made only of quotes the first loop uses everything up, the second stops at once and the
// result is empty.
QString trimQuotes(const QString &s)
{
    qsizetype b = 0, e = s.size();
    auto isQuote = [](QChar c) { return c == QLatin1Char('"') || c == QLatin1Char('\''); };
    while (b < e && isQuote(s[b]))
        ++b;
    while (e > b && isQuote(s[e - 1]))
        --e;
    return s.mid(b, e - b);
}

// The whole text when `c` does not occur. Quotes are not looked at, unlike in
// firstOutsideStrings().
QString beforeFirst(const QString &s, QChar c)
{
    const qsizetype i = s.indexOf(c);
    return i < 0 ? s : s.left(i);
}

std::optional<QString> nonEmpty(const QString &s)
{
    if (s.isEmpty())
        return std::nullopt;
    return s;
}

// Where `wanted` first occurs outside double- and single-quoted strings, or
// -1. Only double-quoted strings know the backslash escape.
qsizetype firstOutsideStrings(const QString &text, QChar wanted)
{
    bool inDouble = false, inSingle = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (inDouble) {
            // Steps over the escaped character, so that \" does not end the string.
            if (c == QLatin1Char('\\'))
                ++i;
            else if (c == QLatin1Char('"'))
                inDouble = false;
        } else if (inSingle) {
            if (c == QLatin1Char('\''))
                inSingle = false;
        } else if (c == QLatin1Char('"')) {
            inDouble = true;
        } else if (c == QLatin1Char('\'')) {
            inSingle = true;
        } else if (c == wanted) {
            return i;
        }
    }
    return -1;
}

} // namespace

// Gives one piece more than there are breaks: a text that ends in a break yields a last empty
// line, and an empty text yields one empty line. Callers thus get at least one element.
QStringList lines(const QString &text)
{
    QStringList out;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isLineBreak(text[i]))
            continue;
        out << text.mid(start, i - start);
        // CR LF is one break: an empty piece between them would end every
        // continued list of a Windows-written manifest.
        if (text[i] == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
            ++i;
        // After CR LF, `i` already stands on the LF, so the next piece starts behind both.
        start = i + 1;
    }
    out << text.mid(start);
    return out;
}

// Quotes are tracked from the start of the given line, so a "#" inside a string stays: a = "x#y" #
// z keeps everything up to the second "#".
QString withoutComment(const QString &line)
{
    const qsizetype hash = firstOutsideStrings(line, QLatin1Char('#'));
    return hash < 0 ? line : line.left(hash);
}

// Keeps the number of lines, but each kind of line break comes out as a plain LF.
QString withoutComments(const QString &text)
{
    QStringList kept = lines(text);
    for (QString &line : kept)
        line = withoutComment(line);
    return kept.join(QLatin1Char('\n'));
}

// Reads the value that starts on lines[index], which must exist, and joins the following lines
// until the array closes. `index` is left on the last line used, so a caller's loop can go on with
// the next one. If the array never closes, `index` equals lines.size() and `closed` is false; a
// value without "[" counts as closed and leaves `index` alone.
ArrayText arrayValueText(const QStringList &lines, qsizetype &index)
{
    const QString &line = lines[index];
    ArrayText array{withoutComment(line.mid(line.indexOf(QLatin1Char('=')) + 1)), true};
    if (!array.text.contains(QLatin1Char('[')) || closesArray(array.text))
        return array;
    while (++index < lines.size()) {
        const QString element = withoutComment(lines[index]);
        array.text += QLatin1Char('\n') + element;
        // Testing the new line alone is enough, because the loop goes on only while the earlier
        // ones did not close the array.
        if (closesArray(element))
            return array;
    }
    array.closed = false;
    return array;
}

// "[ tool.x ] # note" gives "tool.x". A "[[x]]" line gives nothing, while "[]" gives an empty name
// rather than nothing, so the result has to be tested as an optional.
std::optional<QString> tableHeaderName(const QString &line)
{
    const QString t = beforeFirst(line, QLatin1Char('#')).trimmed();
    if (t.size() < 2 || !t.startsWith(QLatin1Char('[')) || !t.endsWith(QLatin1Char(']'))
        || t.startsWith(QStringLiteral("[[")))
        return std::nullopt;
    return t.mid(1, t.size() - 2).trimmed();
}

// The comment is cut off before "=" is looked for, so "# a = 1" sets no key. Quotes around the key
// are dropped: "a-b" = 1 gives a-b. Comparing the result with a name is simply false for a line
// without a key.
std::optional<QString> keyName(const QString &line)
{
    const QString t = beforeFirst(line, QLatin1Char('#'));
    const qsizetype eq = t.indexOf(QLatin1Char('='));
    if (eq < 0)
        return std::nullopt;
    return nonEmpty(trimQuotes(t.left(eq).trimmed()));
}

// A quoted value runs to its own closing quote and may hold "#" or the other quote; whatever
// follows it is ignored. A bare value ends at "#", so 3.11 # note gives 3.11. A value that is
// blank after trimming counts as none.
std::optional<QString> scalarValue(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    const QChar first = t[0];
    if (first == QLatin1Char('"') || first == QLatin1Char('\'')) {
        QString value;
        const bool escapes = first == QLatin1Char('"');
        for (qsizetype i = 1; i < t.size(); ++i) {
            const QChar c = t[i];
            // Only double-quoted text has escapes. The backslash is dropped and the next character
            // taken as it stands, so \" does not end the value; a backslash at the very end is
            // kept.
            if (escapes && c == QLatin1Char('\\') && i + 1 < t.size()) {
                value += t[++i];
                continue;
            }
            if (c == first)
                break;
            value += c;
        }
        return nonEmpty(value.trimmed());
    }
    return nonEmpty(beforeFirst(t, QLatin1Char('#')).trimmed());
}

namespace {

// The text after "=" on the first line of `table` that sets `key`.
std::optional<QString> rawTableValue(const QString &key, const QString &table, const QString &text)
{
    // Empty until the first header, so keys above it belong to no table and cannot match.
    std::optional<QString> current;
    for (const QString &line : lines(text)) {
        if (auto header = tableHeaderName(line)) {
            current = header;
            continue;
        }
        // keyName() found its "=" ahead of any "#", so the first "=" of the raw line is the same
        // one.
        if (current == table && line.contains(QLatin1Char('=')) && keyName(line) == key)
            return line.mid(line.indexOf(QLatin1Char('=')) + 1);
    }
    return std::nullopt;
}

} // namespace

// The first line that sets the key decides. If its value is blank the answer is nothing, and later
// lines are not tried.
std::optional<QString> tableValue(const QString &key, const QString &table, const QString &text)
{
    const auto raw = rawTableValue(key, table, text);
    return raw ? scalarValue(*raw) : std::nullopt;
}

// Each key once, in order of first appearance, also when the table's header occurs several times.
// The arguments come in the opposite order to tableKeys(); both are strings, so the compiler does
// not notice a swap.
QStringList uniqueTableKeys(const QString &text, const QString &table)
{
    QStringList keys;
    std::optional<QString> current;
    for (const QString &line : lines(text)) {
        if (auto header = tableHeaderName(line)) {
            current = header;
            continue;
        }
        if (current != table)
            continue;
        if (auto key = keyName(line); key && !keys.contains(*key))
            keys << *key;
    }
    return keys;
}

// Like uniqueTableKeys(), but a repeated key is listed again each time.
QStringList tableKeys(const QString &table, const QString &text)
{
    QStringList keys;
    bool inside = false;
    for (const QString &line : lines(text)) {
        if (auto header = tableHeaderName(line)) {
            inside = *header == table;
            continue;
        }
        if (inside)
            if (auto key = keyName(line))
                keys << *key;
    }
    return keys;
}

// The name is escaped, so its dots match only dots. For "tool.x", [tool.x] always matches; with
// `allowingSubtables` so do [tool.x.y] and [tool.x-y]. Only white space may stand before the
// bracket, which leaves out commented headers.
bool textDeclaresTable(const QString &name, const QString &text, bool allowingSubtables)
{
    const QString pattern = QStringLiteral("(?m)^\\s*\\[\\s*") + QRegularExpression::escape(name)
        + (allowingSubtables ? QStringLiteral("(?:\\s*\\]|[.-])") : QStringLiteral("\\s*\\]"));
    const QRegularExpression re(pattern);
    return re.isValid() && re.match(text).hasMatch();
}

// A "]" inside quotes does not count: "a]" leaves the array open, "a"] closes it.
bool closesArray(const QString &text)
{
    return firstOutsideStrings(text, QLatin1Char(']')) >= 0;
}

QStringList quotedStrings(const QString &text)
{
    QStringList out;
    // A quoted string never spans lines: a stray quote in one line must not
    // pair with a quote on a later one.
    static const QRegularExpression re(
        QStringLiteral("\"([^\"\\n\\r\\x{0B}\\x{0C}\\x{85}\\x{2028}\\x{2029}]+)\"|'([^'\\n\\r\\x{0B}\\x{0C}\\x{85}\\x{2028}\\x{2029}]+)'"));
    auto it = re.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        // Group 1 holds double-quoted text and group 2 single-quoted; the one that took no part
        // starts at -1. Blank strings are skipped, the others are returned untrimmed.
        for (int g = 1; g <= 2; ++g) {
            if (m.capturedStart(g) >= 0 && !m.captured(g).trimmed().isEmpty()) {
                out << m.captured(g);
                break;
            }
        }
    }
    return out;
}

// Collects the keys at the outermost bracket level by buffering text from an opening bracket or
// comma up to "=". For { a = 1, b = { c = 2 } } the result is a and b: the inner brace raises the
// depth to 2, where "c" is passed over.
QStringList inlineTableKeys(const QString &text)
{
    QStringList keys;
    int depth = 0;
    bool capturing = false, inDouble = false, inSingle = false, escaped = false;
    QString buffer;
    for (const QChar c : text) {
        if (inDouble) {
            if (escaped)
                escaped = false;
            else if (c == QLatin1Char('\\'))
                escaped = true;
            else if (c == QLatin1Char('"'))
                inDouble = false;
            // The buffer is filled only while a key is being read, so quoted keys get in and
            // quoted values do not. Separators inside quotes never reach the tests below.
            if (capturing)
                buffer += c;
            continue;
        }
        if (inSingle) {
            if (c == QLatin1Char('\''))
                inSingle = false;
            if (capturing)
                buffer += c;
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            (c == QLatin1Char('"') ? inDouble : inSingle) = true;
            if (capturing)
                buffer += c;
            continue;
        }
        if (c == QLatin1Char('{') || c == QLatin1Char('[')) {
            ++depth;
            if (depth == 1) {
                capturing = true;
                buffer.clear();
            }
            continue;
        }
        if (c == QLatin1Char('}') || c == QLatin1Char(']')) {
            if (depth == 1) {
                capturing = false;
                buffer.clear();
            }
            // Kept from going below zero, or a stray closing bracket would stop the next opening
            // one from reaching depth 1.
            depth = std::max(0, depth - 1);
            continue;
        }
        if (depth != 1)
            continue;
        if (c == QLatin1Char(',')) {
            capturing = true;
            buffer.clear();
        } else if (c == QLatin1Char('=')) {
            // Only the first "=" after a bracket or comma ends a key; capturing then stays off
            // until the next comma at this depth.
            if (capturing) {
                const QString key = trimQuotes(buffer.trimmed());
                if (!key.isEmpty() && !keys.contains(key))
                    keys << key;
            }
            capturing = false;
            buffer.clear();
        } else if (capturing) {
            buffer += c;
        }
    }
    return keys;
}

namespace {

// Ends at an extras bracket, a version operator or a space: "requests[socks]>=2" gives "requests".
// Text that starts with one of these gives nothing.
std::optional<QString> nameBeforeSpecifier(const QString &text)
{
    static const QString separators = QStringLiteral("[<>=!~ ");
    qsizetype end = 0;
    while (end < text.size() && !separators.contains(text[end]))
        ++end;
    return nonEmpty(text.left(end).trimmed());
}

} // namespace

// Comment and environment marker are cut first, so that nothing in them is taken for part of the
// requirement. Lines that start with "-" are installer options, such as "-r base.txt", and name no
// package.
std::optional<QString> requirementName(const QString &specifier)
{
    const QString t = beforeFirst(beforeFirst(specifier, QLatin1Char('#')), QLatin1Char(';')).trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1Char('-')))
        return std::nullopt;
    // Has to come before the "://" test: "pkg @ address" contains an address too, but states its
    // name in front of it. A bare address names nothing.
    const qsizetype at = t.indexOf(QStringLiteral(" @ "));
    if (at >= 0) {
        if (auto name = nameBeforeSpecifier(t.left(at).trimmed()))
            return name;
    }
    if (t.contains(QStringLiteral("://")))
        return std::nullopt;
    return nameBeforeSpecifier(t);
}

// Lets spellings of one package compare equal: "My_Pkg.Core" and "my-pkg-core" both become
// "my-pkg-core".
QString normalizedName(const QString &name)
{
    QString n = name.toLower();
    n.replace(QLatin1Char('_'), QLatin1Char('-'));
    n.replace(QLatin1Char('.'), QLatin1Char('-'));
    return n;
}

std::optional<QString> dependencyName(const QString &specifier)
{
    auto name = requirementName(specifier);
    if (!name)
        return std::nullopt;
    static const QStringList dropped = {QStringLiteral("python"), QStringLiteral("pip"), QStringLiteral("setuptools"),
                                        QStringLiteral("wheel")};
    // Compared in normalized form, so "Setuptools>=61" is dropped as well, while the names that
    // are kept are returned as written.
    if (dropped.contains(normalizedName(*name)))
        return std::nullopt;
    return name;
}

namespace {

std::optional<QList<int>> versionComponents(const QString &text)
{
    const QRegularExpression re(QStringLiteral("^\\s*\\d+(?:\\.\\d+){0,2}"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    QList<int> out;
    for (const QString &piece : m.captured(0).trimmed().split(QLatin1Char('.'), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int v = piece.toInt(&ok);
        if (ok)
            out << v;
    }
    if (out.isEmpty())
        return std::nullopt;
    return out;
}

// Raises the leftmost part that is not zero: 1.2.3 gives 2.0, 0.2.3 gives 0.3.0 and 0.0.3 gives
// 0.0.4. The size is tested before each later part is read, as the list may hold one to three
// numbers.
QList<int> caretUpperBound(const QList<int> &c)
{
    if (c.value(0) > 0)
        return {c[0] + 1, 0};
    if (c.size() >= 2 && c[1] > 0)
        return {0, c[1] + 1, 0};
    if (c.size() == 3)
        return {0, 0, c[2] + 1};
    return {0, 0, 1};
}

// Raises the second part if there is one, otherwise the first: 1.2.3 and 1.2 both give 1.3.0, and
// 1 gives 2.0.
QList<int> tildeUpperBound(const QList<int> &c)
{
    if (c.size() >= 2)
        return {c[0], c[1] + 1, 0};
    return {c.value(0) + 1, 0};
}

} // namespace

// Rewrites caret and tilde constraints as a pair of bounds: "^1.2.3" becomes ">=1.2.3,<2.0" and
// "~1.2" becomes ">=1.2,<1.3.0". Anything else comes back trimmed but otherwise unchanged,
// including a caret or tilde with no readable number behind it.
QString poetryConstraintSpecifier(const QString &value)
{
    const QString v = value.trimmed();
    auto join = [](const QList<int> &c) {
        QStringList parts;
        for (int n : c)
            parts << QString::number(n);
        return parts.join(QLatin1Char('.'));
    };
    if (v.startsWith(QLatin1Char('^'))) {
        if (auto c = versionComponents(v.mid(1)))
            return QStringLiteral(">=") + join(*c) + QStringLiteral(",<") + join(caretUpperBound(*c));
    }
    // "~=" is a Python specifier already and must not be read as a tilde constraint.
    if (!v.startsWith(QLatin1Char('~')) || v.startsWith(QStringLiteral("~=")))
        return v;
    if (auto c = versionComponents(v.mid(1)))
        return QStringLiteral(">=") + join(*c) + QStringLiteral(",<") + join(tildeUpperBound(*c));
    return v;
}

// ---- Python-source readers -----------------------------------------------

std::optional<QString> balancedBracketText(qsizetype position, const QString &text)
{
    // Also turns away the -1 that a regular expression match reports for a group that took no
    // part.
    if (position < 0 || position >= text.size())
        return std::nullopt;
    const QChar open = text[position];
    QChar close;
    if (open == QLatin1Char('['))
        close = QLatin1Char(']');
    else if (open == QLatin1Char('('))
        close = QLatin1Char(')');
    else if (open == QLatin1Char('{'))
        close = QLatin1Char('}');
    else
        return std::nullopt;
    // Only brackets of the opening kind are counted; other kinds pass as ordinary text. Brackets
    // in strings and comments are skipped, so ["a]", "b"] runs to the last bracket. The result
    // includes both brackets, and text that ends before the depth is back at zero gives nothing.
    int depth = 0;
    bool inDouble = false, inSingle = false, inComment = false, escaped = false;
    for (qsizetype i = position; i < text.size(); ++i) {
        const QChar c = text[i];
        if (inComment) {
            if (isLineBreak(c))
                inComment = false;
            continue;
        }
        if (escaped) {
            escaped = false;
            continue;
        }
        const bool inString = inDouble || inSingle;
        if (inString && c == QLatin1Char('\\')) {
            escaped = true;
            continue;
        }
        if (!inString && c == QLatin1Char('#')) {
            inComment = true;
            continue;
        }
        if (c == QLatin1Char('"') && !inSingle) {
            // A triple quote toggles three times and so leaves the same state as a single one.
            inDouble = !inDouble;
            continue;
        }
        if (c == QLatin1Char('\'') && !inDouble) {
            inSingle = !inSingle;
            continue;
        }
        if (inString)
            continue;
        if (c == open) {
            ++depth;
        } else if (c == close) {
            --depth;
            if (depth == 0)
                return text.mid(position, i - position + 1);
        }
    }
    return std::nullopt;
}

namespace {

// Walks back to the start of the line and looks at the text before `position` alone, so only a "#"
// that opens the line counts.
bool isInCommentedLine(qsizetype position, const QString &text)
{
    qsizetype start = std::min(position, text.size());
    while (start > 0 && !isLineBreak(text[start - 1]))
        --start;
    return text.mid(start, position - start).trimmed().startsWith(QLatin1Char('#'));
}

// The commented-line test looks at the text before the name itself: the
// character matched in front of the name may be the line break that ends a
// previous comment line, which says nothing about the assignment's own line.
qsizetype namePosition(const QRegularExpressionMatch &m)
{
    // Group 1 is empty at a line start and otherwise the one character in front, so its end is
    // where the name begins.
    return m.capturedEnd(1);
}

qsizetype matchPosition(const QRegularExpressionMatch &m)
{
    // A dictionary lead starts with the key's own quote, so the match start is already on the
    // right line.
    return m.capturedStart(0);
}

// Hands each match of `pattern` whose `position` is not on a commented line to
// `visit`, in order, until it returns true.
template <typename Visit>
void forEachUncommentedMatch(const QString &pattern, const QString &text,
                             qsizetype (*position)(const QRegularExpressionMatch &), Visit visit)
{
    // Multiline makes "^" in a lead match at each line start, not only at the start of the text.
    const QRegularExpression re(pattern, QRegularExpression::MultilineOption);
    if (!re.isValid())
        return;
    auto it = re.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        if (isInCommentedLine(position(m), text))
            continue;
        if (visit(m))
            return;
    }
}

// The trimmed text of whichever of two quoted alternatives matched, unless empty.
std::optional<QString> quotedValue(const QRegularExpressionMatch &m, int doubleQuoted, int singleQuoted)
{
    for (int g : {doubleQuoted, singleQuoted}) {
        const QString v = m.captured(g).trimmed();
        if (m.capturedStart(g) >= 0 && !v.isEmpty())
            return v;
    }
    return std::nullopt;
}

// Where setup.py gives a value: the pattern before it, how many groups that
// pattern has, and where a match counts for the commented-line test.
struct ValueLead {
    QString pattern;
    // Must equal the number of capturing groups in `pattern`, because the value's groups are
    // numbered after them. With the 1 of an assignment lead, an opening bracket is group 2 and the
    // texts of the two quote styles are groups 3 and 4.
    int groups;
    qsizetype (*position)(const QRegularExpressionMatch &);
};

// "name = ..."
ValueLead assignmentLead(const QString &name)
{
    // The character in front must not belong to an identifier, so looking for "packages" does not
    // stop at "my_packages = ...".
    return {QStringLiteral("(^|[^A-Za-z0-9_])") + QRegularExpression::escape(name) + QStringLiteral("\\s*=\\s*"), 1,
            namePosition};
}

// "'key': ..."
ValueLead dictionaryLead(const QString &key)
{
    return {QStringLiteral("[\"']") + QRegularExpression::escape(key) + QStringLiteral("[\"']\\s*:\\s*"), 0,
            matchPosition};
}

// The collection after the first uncommented lead whose value opens with one
// of `brackets`, through its closing bracket.
std::optional<QString> leadCollectionText(const ValueLead &lead, const QString &brackets, const QString &text)
{
    std::optional<QString> found;
    forEachUncommentedMatch(lead.pattern + QStringLiteral("([") + brackets + QStringLiteral("])"), text,
                            lead.position, [&](const QRegularExpressionMatch &m) {
                                // Stops at the first match even if its bracket never closes; the
                                // result is then nothing. A lead followed by something else, such
                                // as a variable name, is no match at all, and the search passes it
                                // by.
                                found = balancedBracketText(m.capturedStart(lead.groups + 1), text);
                                return true;
                            });
    return found;
}

// The first non-empty quoted string after an uncommented lead.
std::optional<QString> leadStringValue(const ValueLead &lead, const QString &text)
{
    std::optional<QString> found;
    forEachUncommentedMatch(lead.pattern + QStringLiteral("(\"([^\"]+)\"|'([^']+)')"), text, lead.position,
                            [&](const QRegularExpressionMatch &m) {
                                found = quotedValue(m, lead.groups + 2, lead.groups + 3);
                                // A blank string returns false here, which lets a later assignment
                                // supply the value.
                                return found.has_value();
                            });
    return found;
}

} // namespace

std::optional<QString> assignedCollectionText(const QString &name, const QString &text)
{
    // The brackets go into a character class of the pattern, hence the escapes. Assignments may
    // also open with "{", which dictionaryCollectionText() does not accept.
    return leadCollectionText(assignmentLead(name), QStringLiteral("\\[\\(\\{"), text);
}

std::optional<QString> assignedStringValue(const QString &name, const QString &text)
{
    return leadStringValue(assignmentLead(name), text);
}

std::optional<QString> dictionaryCollectionText(const QString &key, const QString &text)
{
    return leadCollectionText(dictionaryLead(key), QStringLiteral("\\[\\("), text);
}

std::optional<QString> dictionaryStringValue(const QString &key, const QString &text)
{
    return leadStringValue(dictionaryLead(key), text);
}

// Looks at the first match only and returns its first group that is not blank, trimmed. A pattern
// without groups, or one that is invalid, gives nothing.
std::optional<QString> firstCapture(const QString &text, const QString &pattern)
{
    const QRegularExpression re(pattern);
    if (!re.isValid())
        return std::nullopt;
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    for (int g = 1; g <= re.captureCount(); ++g) {
        const QString v = m.captured(g).trimmed();
        if (m.capturedStart(g) >= 0 && !v.isEmpty())
            return v;
    }
    return std::nullopt;
}

// The table has to open and close on the key's own line; the text is returned with its braces.
std::optional<QString> inlineTableValue(const QString &key, const QString &table, const QString &text)
{
    const auto raw = rawTableValue(key, table, text);
    if (!raw)
        return std::nullopt;
    const QString v = beforeFirst(*raw, QLatin1Char('#')).trimmed();
    if (v.startsWith(QLatin1Char('{')) && v.endsWith(QLatin1Char('}')))
        return v;
    return std::nullopt;
}

std::optional<QString> packageDirTableRoot(const QString &text)
{
    bool inTable = false;
    for (const QString &line : lines(text)) {
        if (auto header = tableHeaderName(line)) {
            inTable = *header == QStringLiteral("tool.setuptools.package-dir");
            continue;
        }
        if (!inTable)
            continue;
        // keyName() gives nothing for a key made only of quotes, so the line is matched by a
        // pattern instead: "" = "src" gives src.
        if (auto v = firstCapture(line, QStringLiteral("(?:''|\"\")\\s*=\\s*(?:\"([^\"]+)\"|'([^']+)')")))
            return v;
    }
    return std::nullopt;
}

namespace {

std::optional<QString> packageDirRootValue(const QString &value)
{
    QString v = beforeFirst(value, QLatin1Char('#')).trimmed();
    if (v.startsWith(QLatin1Char('=')))
        v = v.mid(1).trimmed();
    return nonEmpty(v);
}

} // namespace

// Walks the options of one setup.cfg section. For an option line `visit` gets the name and the
// text after "="; for each indented line below it, no name and the whole line with its
// indentation. `isOption` should accept only lines with "=", as they are split there. The walk
// ends once `visit` returns true.
void forEachSetupCfgValue(const QString &text, const QString &section,
                          const std::function<bool(const QString &line)> &isOption,
                          const std::function<bool(const std::optional<QString> &name, const QString &value)> &visit)
{
    std::optional<QString> current;
    bool continuing = false;
    for (const QString &line : lines(text)) {
        if (auto header = tableHeaderName(line)) {
            current = header;
            continuing = false;
            continue;
        }
        if (current != section)
            continue;
        if (isOption(line)) {
            const qsizetype equals = line.indexOf(QLatin1Char('='));
            continuing = true;
            if (visit(line.left(equals), line.mid(equals + 1)))
                return;
        } else if (continuing) {
            // An empty or unindented line ends the value; testing for empty first also keeps
            // line[0] within range.
            if (line.isEmpty() || !line[0].isSpace())
                continuing = false;
            else if (visit(std::nullopt, line))
                return;
        }
    }
}

// In the usual form "package_dir =" is followed by an indented "= src". The first visit gets an
// empty value and returns false, the second gets the indented line, and packageDirRootValue()
// strips its "=" to give "src".
std::optional<QString> setupCfgPackageDir(const QString &text)
{
    std::optional<QString> found;
    forEachSetupCfgValue(
        text, QStringLiteral("options"),
        [](const QString &line) { return keyName(line) == QStringLiteral("package_dir"); },
        [&](const std::optional<QString> &, const QString &value) {
            found = packageDirRootValue(value);
            return found.has_value();
        });
    return found;
}

// ---- Python version hints -------------------------------------------------

std::optional<QString> normalizedVersionHint(const QString &text)
{
    const QRegularExpression whitespace(QStringLiteral("\\s+"));
    const QStringList pieces = text.trimmed().split(whitespace, Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return std::nullopt;
    // Only the first word counts: "python-3.12.1" followed by a line "3.11" gives "3.12.1".
    QString hint = pieces.first();
    if (hint.startsWith(QStringLiteral("python-")))
        hint = hint.mid(7);
    if (hint.isEmpty())
        return std::nullopt;
    return hint;
}

namespace {

std::optional<QString> miseToolVersion(const QString &value)
{
    const QString v = value.trimmed();
    if (v.isEmpty())
        return std::nullopt;
    // The first quoted string wins, so both "3.12" and ["3.12", "3.11"] give 3.12.
    if (auto quoted = firstCapture(v, QStringLiteral("\"([^\"]+)\"|'([^']+)'")))
        return quoted;
    const QRegularExpression separators(QStringLiteral("[,\\]]"));
    // Unquoted values: [3.12, 3.11] splits into "[3.12" and " 3.11", and the loops below strip the
    // bracket left on the first piece.
    const QStringList pieces = beforeFirst(v, QLatin1Char('#')).split(separators, Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return std::nullopt;
    QString first = pieces.first();
    auto strip = [](QChar c) {
        return c == QLatin1Char('[') || c == QLatin1Char(']') || c == QLatin1Char(' ') || c == QLatin1Char('\t')
            || c == QLatin1Char('\r') || c == QLatin1Char('\n');
    };
    while (!first.isEmpty() && strip(first.front()))
        first.remove(0, 1);
    while (!first.isEmpty() && strip(first.back()))
        first.chop(1);
    if (first.isEmpty())
        return std::nullopt;
    return first;
}

} // namespace

// The first python key in a [tools] table settles the answer, even when no version can be read
// from it.
std::optional<QString> misePythonVersion(const QString &text)
{
    std::optional<QString> current;
    for (const QString &line : lines(text)) {
        if (auto header = tableHeaderName(line)) {
            current = header;
            continue;
        }
        if (current != QStringLiteral("tools") || keyName(line) != QStringLiteral("python"))
            continue;
        const auto version = miseToolVersion(line.mid(line.indexOf(QLatin1Char('=')) + 1));
        if (!version)
            return std::nullopt;
        return normalizedVersionHint(*version);
    }
    return std::nullopt;
}

std::optional<QString> condaPythonVersion(const QString &text)
{
    // An operator or space must follow "python", so "- python-dateutil=2" does not match. "-
    // python>=3.10,<3.13" gives the first number, 3.10, and a bare "- python" is passed over.
    const QRegularExpression re(QStringLiteral("^-\\s*python(?:[=<>!~ ]+)([0-9]+(?:\\.[0-9]+){0,2})"));
    for (const QString &line : lines(text)) {
        const QString t = beforeFirst(line, QLatin1Char('#')).trimmed();
        if (t.isEmpty())
            continue;
        const auto m = re.match(t);
        if (m.hasMatch())
            return m.captured(1);
    }
    return std::nullopt;
}

// ---- Tasks ----------------------------------------------------------------

bool declaresPixiTasks(const QString &text, const std::optional<QString> &tablePrefix)
{
    // With the prefix "tool.pixi" the names looked for start with "tool.pixi."; without one they
    // stand at the top level, as in [tasks].
    const QString p = tablePrefix ? *tablePrefix + QLatin1Char('.') : QString();
    std::optional<QString> current;
    for (const QString &line : lines(text)) {
        if (auto header = tableHeaderName(line)) {
            current = header;
            if (*header == p + QStringLiteral("tasks")
                || (header->startsWith(p + QStringLiteral("feature.")) && header->endsWith(QStringLiteral(".tasks"))))
                return true;
            continue;
        }
        // The inline form: under [feature.test], a line tasks = { ... } declares tasks just as a
        // [feature.test.tasks] header does.
        if (current && current->startsWith(p + QStringLiteral("feature.")) && keyName(line) == QStringLiteral("tasks")
            && line.contains(QLatin1Char('{')))
            return true;
    }
    return false;
}

} // namespace QuelboProjectManifestReaders
