/*
 * Finds the foldable blocks of a text and picks the one that belongs to a line. regions cuts the
 * text into line records and hands them to one scanner per language family: indentation for
 * Python, tags for HTML, braces for CSS, JavaScript and JSON, headings and fences for Markdown.
 * Python text is masked first, so its scanner sees no strings or comments. Scanners work with
 * indexes into the record list, while the regions carry line numbers counted from 1 and offsets
 * into the text.
 */
#include "QuelboFolding.h"

#include "QuelboEditorRegex.h"
#include "QuelboEditorText.h"

#include <QRegularExpression>

namespace QuelboFolding {

namespace {

// Wider than QuelboEditorText::isLineBreak, as it includes VT and FF; those do not end a line
// record but are trimmed from its ends.
bool isNewlineCharacter(QChar c)
{
    return c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r' || c == QChar(0x0085) || c == QChar(0x2028)
        || c == QChar(0x2029);
}

QString trimmedNewlines(QStringView line)
{
    return QuelboEditorText::trimmedWhere(line, isNewlineCharacter).toString();
}

// In masked Python text a line holding only a comment or string content is all spaces, so it
// counts as blank and cannot end a block by its indentation.
bool isBlank(const LineRecord &record)
{
    return QStringView(record.text).trimmed().isEmpty();
}

// Hiding starts after the terminator of the first line. The caller's hiddenEnd decides about the
// last line: its end hides it too, its start leaves it visible.
QuelboFoldRegion regionBetween(const LineRecord &first, const LineRecord &last, qsizetype hiddenEnd)
{
    const qsizetype hiddenStart = first.range.end();
    return {first.number, last.number, {hiddenStart, hiddenEnd - hiddenStart}};
}

// Works in two passes: the first joins physical lines into statements and notes those ending in a
// colon, the second measures each body by indentation. It expects lines of masked text, since it
// counts brackets without regard to quotes.
QList<QuelboFoldRegion> pythonRegions(const QList<LineRecord> &lines)
{
    struct Header
    {
        qsizetype first;
        qsizetype last;
    };
    QList<Header> headers;
    // Index of the line where the current statement began, or -1 between statements.
    qsizetype statementStart = -1;
    int depth = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (isBlank(lines[i]))
            continue;
        if (statementStart < 0)
            statementStart = i;
        const QStringView t = QStringView(lines[i].text).trimmed();
        for (QChar c : t) {
            if (c == u'(' || c == u'[' || c == u'{')
                ++depth;
            else if (c == u')' || c == u']' || c == u'}')
                --depth;
        }
        // An open bracket or a trailing backslash carries the statement on. For "def f(", "a,",
        // "):" the depth runs 1, 1, 0, and the header covers all three lines.
        if (depth > 0 || t.endsWith(u'\\')) {
            // A surplus closer before a backslash must not leave a negative depth, which would
            // swallow an opening bracket on the next line.
            depth = std::max(depth, 0);
            continue;
        }
        if (t.endsWith(u':'))
            headers.append({statementStart, i});
        depth = 0;
        statementStart = -1;
    }

    QList<QuelboFoldRegion> result;
    for (const Header &header : std::as_const(headers)) {
        // The first line of the header sets the level, because its continuation lines may be
        // indented in any way.
        const int baseIndentation = lines[header.first].indentation;
        qsizetype lastBody = -1;
        for (qsizetype j = header.last + 1; j < lines.size(); ++j) {
            if (isBlank(lines[j]))
                continue;
            if (lines[j].indentation <= baseIndentation)
                break;
            lastBody = j;
        }
        // A header without an indented line below it has nothing to fold.
        if (lastBody < 0 || lines[header.last].range.end() >= lines[lastBody].range.end())
            continue;
        const QuelboFoldRegion region = regionBetween(lines[header.last], lines[lastBody], lines[lastBody].range.end());
        result.append({lines[header.first].number, region.endLine, region.hiddenCharacterRange});
    }
    return result;
}

// Keeps a stack of open tags and matches each line by itself; names are lowered so that "<DIV>"
// pairs with "</div>".
QList<QuelboFoldRegion> htmlRegions(const QList<LineRecord> &lines)
{
    static const QRegularExpression tagPattern = QuelboEditorRegex::compile(
        uR"re(<\s*(/?)\s*([A-Za-z][A-Za-z0-9:-]*)\b[^>]*(/?)>)re", QRegularExpression::CaseInsensitiveOption);
    if (!tagPattern.isValid())
        return {};
    struct Open
    {
        QString name;
        qsizetype line;
    };
    QList<Open> stack;
    QList<QuelboFoldRegion> result;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const LineRecord &line = lines[i];
        QRegularExpressionMatchIterator it = tagPattern.globalMatch(line.text);
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            const QString name = match.captured(2).toLower();
            if (match.capturedView(1) == u"/") {
                // Pairs with the nearest open tag of the same name and removes just that one. Tags
                // opened later, such as an li without a closing tag inside a ul, stay on the
                // stack, and a closing tag without a partner is ignored.
                for (qsizetype k = stack.size() - 1; k >= 0; --k) {
                    if (stack[k].name != name)
                        continue;
                    const LineRecord &opening = lines[stack[k].line];
                    stack.remove(k);
                    // The closing line stays visible. If it directly follows the opening line, the
                    // range between them is empty and no region is made.
                    if (opening.number < line.number && opening.range.end() < line.range.location)
                        result.append(regionBetween(opening, line, line.range.location));
                    break;
                }
                continue;
            }
            // The greedy [^>]* takes the slash before the third group can, so a self-closing tag
            // is recognised by the end of the whole match.
            if (match.capturedView(0).endsWith(u"/>") || QuelboEditorLanguage::htmlVoidElements().contains(name))
                continue;
            stack.append({name, i});
        }
    }
    return result;
}

// The text must be the one the records were made from, since their ranges index into it. Strings
// and block comments carry over from line to line. Inner blocks close first and so come before
// outer ones in the result.
QList<QuelboFoldRegion> braceRegions(const QList<LineRecord> &lines, const QString &text)
{
    QList<qsizetype> stack;
    QList<QuelboFoldRegion> result;
    QChar quote;
    bool inString = false;
    bool inBlockComment = false;
    bool escaped = false;
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const LineRecord &line = lines[index];
        // Declared inside the loop, so a line comment ends with its line.
        bool inLineComment = false;
        const qsizetype end = line.range.end();
        for (qsizetype i = line.range.location; i < end; ++i) {
            const QChar c = text[i];
            const QChar next = i + 1 < text.size() ? text[i + 1] : QChar();
            if (inLineComment)
                continue;
            if (inBlockComment) {
                if (c == u'*' && next == u'/') {
                    inBlockComment = false;
                    ++i;
                }
                continue;
            }
            if (escaped) {
                escaped = false;
                continue;
            }
            if (c == u'\\') {
                // A backslash escapes the next character only within a string.
                escaped = inString;
                continue;
            }
            if (inString) {
                if (c == quote)
                    inString = false;
                continue;
            }
            if (c == u'/' && next == u'*') {
                inBlockComment = true;
                ++i;
            } else if (c == u'/' && next == u'/') {
                inLineComment = true;
                ++i;
            } else if (c == u'"' || c == u'\'' || c == u'`') {
                inString = true;
                quote = c;
            } else if (c == u'{') {
                stack.append(index);
            } else if (c == u'}' && !stack.isEmpty()) {
                const LineRecord &opening = lines[stack.takeLast()];
                if (opening.number < line.number && opening.range.end() < line.range.location)
                    result.append(regionBetween(opening, line, line.range.location));
            }
        }
    }
    return result;
}

// Collects headings and fence pairs in one pass, then builds the heading regions followed by the
// fence regions, so the result is not sorted by line.
QList<QuelboFoldRegion> markdownRegions(const QList<LineRecord> &lines)
{
    static const QRegularExpression headingPattern = QuelboEditorRegex::compile(uR"re(^(#{1,6})\s+.+$)re");
    static const QRegularExpression fencePattern = QuelboEditorRegex::compile(uR"re(^\s*(```|~~~))re");
    if (!headingPattern.isValid() || !fencePattern.isValid())
        return {};
    struct Heading
    {
        qsizetype line;
        qsizetype level;
    };
    QList<Heading> headings;
    QList<std::pair<qsizetype, qsizetype>> fences;
    std::optional<std::pair<qsizetype, QString>> openFence;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QRegularExpressionMatch fence = fencePattern.match(lines[i].text);
        if (fence.hasMatch()) {
            if (!openFence) {
                openFence = std::pair{i, fence.captured(1)};
            } else if (openFence->second == fence.capturedView(1)) {
                fences.append({openFence->first, i});
                openFence.reset();
            }
            continue;
        }
        // Inside a fence a line such as "# note" is code, not a heading.
        if (openFence)
            continue;
        const QRegularExpressionMatch heading = headingPattern.match(lines[i].text);
        if (heading.hasMatch())
            headings.append({i, heading.capturedLength(1)});
    }

    QList<QuelboFoldRegion> result;
    for (qsizetype h = 0; h < headings.size(); ++h) {
        qsizetype last = lines.size() - 1;
        for (qsizetype k = h + 1; k < headings.size(); ++k) {
            // A section ends before the next heading of the same or a higher rank. With levels 1,
            // 2, 2, 1 at indexes 0, 3, 5, 8 the sections end at 7, 4 and 7, and the last runs to
            // the end of the text.
            if (headings[k].level <= headings[h].level) {
                last = headings[k].line - 1;
                break;
            }
        }
        const LineRecord &heading = lines[headings[h].line];
        // Comparing the ends also rejects a heading followed only by the empty last record, which
        // holds no characters.
        if (last > headings[h].line && heading.range.end() < lines[last].range.end())
            result.append(regionBetween(heading, lines[last], lines[last].range.end()));
    }
    for (const auto &[open, close] : std::as_const(fences)) {
        // Needs at least one line between the fences; both fence lines stay visible.
        if (close > open + 1 && lines[open].range.end() < lines[close].range.location)
            result.append(regionBetween(lines[open], lines[close], lines[close].range.location));
    }
    return result;
}

} // namespace

// "a\n" gives record 1 with {0,2} and an empty record 2 with {2,0}. Each step takes in at least
// one unit, so the loop ends.
QList<LineRecord> lineRecords(const QString &text)
{
    QList<LineRecord> records;
    qsizetype location = 0;
    int number = 1;
    while (location < text.size()) {
        const QuelboTextRange range = QuelboEditorText::lineRange(text, location);
        LineRecord record{number++, range, trimmedNewlines(QStringView(text).mid(range.location, range.length)), 0};
        record.indentation = QuelboEditorText::indentationWidth(record.text);
        records.append(record);
        location = range.end();
    }
    if (text.isEmpty() || text.back() == u'\n')
        records.append({number, {text.size(), 0}, QString(), 0});
    return records;
}

// Overwrites strings and comments with spaces but leaves line breaks and the length alone, so
// offsets found in the result hold in the original. Brackets, colons and "#" inside a string can
// then no longer mislead pythonRegions.
QString maskedPythonText(const QString &text)
{
    enum class State { top, comment, shortString, tripleString };
    QString masked = text;
    const qsizetype length = text.size();
    State state = State::top;
    QChar quote;
    bool escaped = false;
    auto isBreak = [](QChar c) { return c == u'\n' || c == u'\r'; };
    for (qsizetype i = 0; i < length; ++i) {
        const QChar c = text[i];
        switch (state) {
        case State::top:
            if (c == u'"' || c == u'\'') {
                quote = c;
                escaped = false;
                // Three quotes in a row are tested before one. An empty string, two quotes, fails
                // this test and is closed by its second quote as a short string.
                if (i + 2 < length && text[i + 1] == c && text[i + 2] == c) {
                    masked[i] = masked[i + 1] = masked[i + 2] = u' ';
                    i += 2;
                    state = State::tripleString;
                } else {
                    masked[i] = u' ';
                    state = State::shortString;
                }
            } else if (c == u'#') {
                masked[i] = u' ';
                state = State::comment;
            }
            break;
        case State::comment:
            if (isBreak(c))
                state = State::top;
            else
                masked[i] = u' ';
            break;
        case State::shortString:
            if (isBreak(c)) {
                // A CR LF pair is one break: an escape before it continues the string.
                const bool pairContinues = c == u'\n' && i > 0 && text[i - 1] == u'\r' && escaped;
                // An unescaped break ends a short string, so a missing closing quote masks no
                // further than its own line.
                if (!escaped && !pairContinues)
                    state = State::top;
                // The escape outlives the CR of a pair, so that the LF still sees it and the
                // string goes on to the next line.
                if (!(c == u'\r' && i + 1 < length && text[i + 1] == u'\n'))
                    escaped = false;
                break;
            }
            masked[i] = u' ';
            if (escaped)
                escaped = false;
            else if (c == u'\\')
                escaped = true;
            else if (c == quote)
                state = State::top;
            break;
        case State::tripleString:
            if (isBreak(c)) {
                escaped = false;
                break;
            }
            masked[i] = u' ';
            // An escaped quote cannot be the first of the three that close the string.
            if (escaped) {
                escaped = false;
            } else if (c == u'\\') {
                escaped = true;
            } else if (c == quote && i + 2 < length && text[i + 1] == quote && text[i + 2] == quote) {
                masked[i + 1] = masked[i + 2] = u' ';
                i += 2;
                state = State::top;
            }
            break;
        }
    }
    return masked;
}

// Only Python is masked beforehand; braceRegions tracks quotes and comments itself and needs the
// text as well as the records.
QList<QuelboFoldRegion> regions(QuelboEditorLanguage language, const QString &text)
{
    switch (language) {
    case QuelboEditorLanguage::python: return pythonRegions(lineRecords(maskedPythonText(text)));
    case QuelboEditorLanguage::html: return htmlRegions(lineRecords(text));
    case QuelboEditorLanguage::markdown: return markdownRegions(lineRecords(text));
    case QuelboEditorLanguage::css:
    case QuelboEditorLanguage::javascript:
    case QuelboEditorLanguage::json: return braceRegions(lineRecords(text), text);
    case QuelboEditorLanguage::plainText: break;
    }
    return {};
}

std::optional<QuelboFoldRegion> innermostRegion(const QList<QuelboFoldRegion> &regions, int line)
{
    std::optional<QuelboFoldRegion> best;
    for (const QuelboFoldRegion &region : regions) {
        const bool holds = region.startLine == line || (region.startLine < line && line <= region.endLine);
        if (holds && (!best || region.endLine - region.startLine < best->endLine - best->startLine))
            best = region;
    }
    return best;
}

} // namespace QuelboFolding
