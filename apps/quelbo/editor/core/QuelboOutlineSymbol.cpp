/*
 * Builds the outline of a text by scanning it line by line with patterns and counters, without a
 * real parser, and turns outline entries into text ranges. One entry point picks the scanner for
 * the language, and the scanners list their entries in text order with line numbers from 1.
 * Nesting depth comes from indentation in Python, from a stack of open tags in HTML, from the
 * heading level in Markdown and from a running bracket count in CSS, JavaScript and JSON. The
 * range computation relies on that order and depth: an entry reaches to the next one that is not
 * deeper. Nothing is kept between calls except patterns and tables built on first use.
 */
#include "QuelboOutlineSymbol.h"

#include "QuelboEditorRegex.h"
#include "QuelboEditorText.h"

#include <QRegularExpression>

#include <optional>

namespace {

using Symbol = QuelboOutlineSymbol;
using QuelboEditorText::trimmedHorizontal;

// The id joins position, kind and name, as in "3:1:function:foo", so equal names on different
// lines stay distinct. Kind and name are filled in by one last call, which keeps a percent sign
// and digit inside a name from being taken for a placeholder.
Symbol makeSymbol(Symbol::Kind kind, const QString &name, const QString &detail, int depth, int line, int column)
{
    const QString id = QStringLiteral("%1:%2:%3:%4").arg(line).arg(column).arg(Symbol::kindName(kind), name);
    return {id, kind, name, detail, depth, line, column};
}

// The line up to its first "//", trimmed.
QStringView withoutLineComment(QStringView line)
{
    const qsizetype comment = line.indexOf(u"//");
    return trimmedHorizontal(comment >= 0 ? line.left(comment) : line);
}

} // namespace

// The result becomes part of each symbol's id, so changing one of these words changes the ids. The
// empty string is reached only by a value outside the enumerators.
QString QuelboOutlineSymbol::kindName(Kind kind)
{
    switch (kind) {
    case Kind::type: return QStringLiteral("type");
    case Kind::function: return QStringLiteral("function");
    case Kind::tag: return QStringLiteral("tag");
    case Kind::selector: return QStringLiteral("selector");
    case Kind::key: return QStringLiteral("key");
    case Kind::heading: return QStringLiteral("heading");
    }
    return {};
}

QList<Symbol> QuelboOutlineSymbol::symbols(const QString &text, QuelboEditorLanguage language)
{
    switch (language) {
    case QuelboEditorLanguage::python: return pythonSymbols(text);
    case QuelboEditorLanguage::html: return htmlSymbols(text);
    case QuelboEditorLanguage::css: return cssSymbols(text);
    case QuelboEditorLanguage::javascript: return javaScriptSymbols(text);
    case QuelboEditorLanguage::json: return jsonSymbols(text);
    case QuelboEditorLanguage::markdown: return markdownSymbols(text);
    // Plain text has no outline and falls through to the empty list.
    case QuelboEditorLanguage::plainText: break;
    }
    return {};
}

QList<Symbol> QuelboOutlineSymbol::pythonSymbols(const QString &text)
{
    QList<Symbol> result;
    // Indentation widths of the definitions that enclose the current line, outermost first and
    // strictly increasing; their number is the depth.
    QList<int> widths;
    const QList<QStringView> lines = QuelboEditorText::splitLines(text);
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const int width = indentationWidth(lines[index]);
        const QStringView t = trimmedHorizontal(lines[index]);
        Kind kind;
        QStringView rest;
        // The space in the prefix keeps names such as "classes" from matching, and the offset
        // passed to mid is the length of the prefix.
        if (t.startsWith(u"class ")) {
            kind = Kind::type;
            rest = t.mid(6);
        } else if (t.startsWith(u"def ")) {
            kind = Kind::function;
            rest = t.mid(4);
        } else if (t.startsWith(u"async def ")) {
            kind = Kind::function;
            rest = t.mid(10);
        } else {
            continue;
        }
        // Equal widths are removed too, so a sibling does not nest in the definition before it. A
        // class at width 0 followed by two methods at width 4 gives the depths 0, 1 and 1.
        while (!widths.isEmpty() && widths.last() >= width)
            widths.removeLast();
        const int depth = int(widths.size());
        widths.append(width);
        qsizetype nameEnd = rest.size();
        // The name ends at the parameter list or base classes, or at the colon when there are
        // none: "A(B):" and "A:" both give "A".
        for (qsizetype i = 0; i < rest.size(); ++i) {
            if (rest[i] == u'(' || rest[i] == u':') {
                nameEnd = i;
                break;
            }
        }
        const QString name = trimmedHorizontal(rest.left(nameEnd)).toString();
        if (name.isEmpty())
            continue;
        QString header = rest.toString();
        if (kind != Kind::type) {
            // A signature written over several lines goes on until its
            // brackets close (comments at the ends of its lines left out).
            const auto depthOf = [](QStringView piece) { return int(piece.count(u'(')) - int(piece.count(u')')); };
            // Counts round brackets still open and hides the outline depth declared outside this
            // block, which is the one the symbol gets.
            int depth = depthOf(rest);
            // Stops after 64 further lines, so a bracket that is never closed does not pull the
            // rest of the text into one header. For "def f(a," followed by "b):" the header
            // becomes "f(a, b):".
            for (qsizetype next = index + 1; depth > 0 && next < lines.size() && next <= index + 64; ++next) {
                QStringView more = lines[next];
                if (const qsizetype comment = more.indexOf(u'#'); comment >= 0)
                    more = more.left(comment);
                more = trimmedHorizontal(more);
                header += u' ' + more.toString();
                depth += depthOf(more);
            }
        }
        const QString detail = kind == Kind::type ? name : pythonSignature(name, header);
        result.append(makeSymbol(kind, name, detail, depth, int(index) + 1, 1));
    }
    return result;
}

// Reduces a header to the bare parameter names, without annotations and default values: "f(self,
// x: int = 3)" is shown as "f(x)".
QString QuelboOutlineSymbol::pythonSignature(const QString &name, QStringView rest)
{
    // The parameters end at the bracket that closes the first one, not at the
    // line's last ")": a one-line body ("def f(): return g(1)") has its own.
    const qsizetype open = rest.indexOf(u'(');
    qsizetype close = -1;
    // The depth starts at 1 for the bracket already found, so the scan stops where that one closes
    // and steps over inner pairs, as in a default of "(1, 2)".
    for (qsizetype i = open + 1, depth = 1; open >= 0 && i < rest.size(); ++i) {
        if (rest[i] == u'(')
            ++depth;
        else if (rest[i] == u')' && --depth == 0) {
            close = i;
            break;
        }
    }
    // Without a complete pair of brackets there is no reliable parameter text, so only the name
    // with empty brackets is shown.
    if (open < 0 || close < 0)
        return name + QStringLiteral("()");
    QStringList parameters;
    for (const QString &piece : splitTopLevelCommas(rest.mid(open + 1, close - open - 1))) {
        QStringView parameter = trimmedHorizontal(piece);
        // Both cuts are needed because a parameter may have either part or both: "x: int = 3" is
        // cut to "x: int " and then to "x".
        for (QChar cut : {u'=', u':'}) {
            const qsizetype at = parameter.indexOf(cut);
            if (at >= 0)
                parameter = parameter.left(at);
        }
        parameter = trimmedHorizontal(parameter);
        if (!parameter.isEmpty())
            parameters.append(parameter.toString());
    }
    // The receiver is dropped only when another parameter remains, so a method that takes nothing
    // else still reads "f(self)".
    if (parameters.size() >= 2 && (parameters.first() == u"self" || parameters.first() == u"cls"))
        parameters.removeFirst();
    return name + u'(' + parameters.join(QStringLiteral(", ")) + u')';
}

// Splits at commas outside all brackets, so "a, b=(1, 2)" gives "a" and " b=(1, 2)". The pieces
// are not trimmed; the caller does that.
QStringList QuelboOutlineSymbol::splitTopLevelCommas(QStringView text)
{
    QStringList pieces;
    QString current;
    int nesting = 0;
    QuelboEditorText::forEachGrapheme(text, [&](QStringView ch) {
        if (ch == u"(" || ch == u"[" || ch == u"{")
            ++nesting;
        else if (ch == u")" || ch == u"]" || ch == u"}")
            --nesting;
        if (ch == u"," && nesting == 0) {
            pieces.append(current);
            current.clear();
            // Leaves the callback for this one character, which keeps the comma out of both
            // pieces.
            return;
        }
        current += ch;
    });
    // A trailing comma adds no empty last piece, while an empty piece between two commas is kept.
    if (!trimmedHorizontal(current).isEmpty())
        pieces.append(current);
    return pieces;
}

int QuelboOutlineSymbol::indentationWidth(QStringView line)
{
    return QuelboEditorText::indentationWidth(line);
}

QList<Symbol> QuelboOutlineSymbol::htmlSymbols(const QString &text)
{
    // The groups are the closing slash, the name, the attributes and the slash of a self-closed
    // tag. Matching runs on one line at a time, so a tag is found when its "<" and ">" share a
    // line.
    static const QRegularExpression tagPattern = QuelboEditorRegex::compile(
        uR"re(<\s*(/?)\s*([A-Za-z][A-Za-z0-9:-]*)\b([^>]*?)(/?)>)re", QRegularExpression::CaseInsensitiveOption);
    if (!tagPattern.isValid())
        return {};
    QList<Symbol> result;
    // Names of the elements still open, outermost first; its size is the depth of the next tag.
    QStringList open;
    const QList<QStringView> lines = QuelboEditorText::splitLinesAllBreaks(text);
    for (qsizetype index = 0; index < lines.size(); ++index) {
        QRegularExpressionMatchIterator it = tagPattern.globalMatch(lines[index]);
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            // Lower case makes "DIV" and "div" pair up and lets the lookup among the void elements
            // work.
            const QString name = match.captured(2).toLower();
            if (match.capturedView(1) == u"/") {
                // Closes the nearest open element of that name along with anything left open
                // inside it: with ul, li and b open, "</li>" leaves ul. A closing tag without a
                // partner is ignored.
                const qsizetype at = open.lastIndexOf(name);
                if (at >= 0)
                    open.resize(at);
                continue;
            }
            // The depth is read before the tag itself is pushed, so an element does not count as
            // its own parent.
            result.append(makeSymbol(Kind::tag, name, htmlTagDetail(name, match.captured(3)), int(open.size()),
                                     int(index) + 1, int(match.capturedStart(0)) + 1));
            // Void and self-closed elements have no closing tag to remove them, so pushing one
            // would nest what follows under it.
            if (match.capturedView(4) != u"/" && !QuelboEditorLanguage::htmlVoidElements().contains(name))
                open.append(name);
        }
    }
    return result;
}

// Writes the tag like a selector: a div with the id "top" and the classes "a b" becomes
// "<div#top.a.b>".
QString QuelboOutlineSymbol::htmlTagDetail(const QString &name, const QString &attributes)
{
    static const QRegularExpression idPattern = QuelboEditorRegex::compile(
        uR"re(\bid\s*=\s*[\"']([^\"']+)[\"'])re", QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression classPattern = QuelboEditorRegex::compile(
        uR"re(\bclass\s*=\s*[\"']([^\"']+)[\"'])re", QRegularExpression::CaseInsensitiveOption);
    QString detail = u'<' + name;
    const QRegularExpressionMatch id = idPattern.match(attributes);
    if (id.hasMatch())
        detail += u'#' + id.captured(1);
    const QRegularExpressionMatch classes = classPattern.match(attributes);
    if (classes.hasMatch()) {
        static const QRegularExpression whiteSpace(QStringLiteral("\\s+"),
                                                   QRegularExpression::UseUnicodePropertiesOption);
        // Empty parts are skipped so that leading or trailing white space in the attribute does
        // not leave a lone dot.
        for (const QString &each : classes.captured(1).split(whiteSpace, Qt::SkipEmptyParts))
            detail += u'.' + each;
    }
    return detail + u'>';
}

QList<Symbol> QuelboOutlineSymbol::cssSymbols(const QString &text)
{
    QList<Symbol> result;
    // Selector text from lines before the brace. "h1," followed by "h2 {" is listed as "h1, h2" on
    // the line that holds the brace.
    QString pending;
    int depth = 0;
    const QList<QStringView> lines = QuelboEditorText::splitLinesAllBreaks(text);
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const QStringView t = withoutLineComment(lines[index]);
        if (t.isEmpty())
            continue;
        const qsizetype brace = t.indexOf(u'{');
        if (brace < 0) {
            // Only lines without a colon or closing brace are gathered; otherwise a declaration
            // such as "color: red;" would end up in the next selector.
            if (!t.contains(u'}') && !t.contains(u':')) {
                if (!pending.isEmpty())
                    pending += u' ';
                pending += t;
            }
        } else {
            const QStringView before = trimmedHorizontal(t.left(brace));
            QString selector = pending;
            if (!before.isEmpty())
                selector += (selector.isEmpty() ? QString() : QStringLiteral(" ")) + before.toString();
            if (!selector.isEmpty())
                result.append(makeSymbol(Kind::selector, selector, selector, depth, int(index) + 1, 1));
            pending.clear();
        }
        // Done after the symbol is added, so a selector gets the depth around its block, not
        // inside it. The floor of 0 keeps a surplus closing bracket from shifting the rest of the
        // outline.
        depth = std::max(0, depth + bracketDelta(t));
    }
    return result;
}

QList<Symbol> QuelboOutlineSymbol::javaScriptSymbols(const QString &text)
{
    struct Row
    {
        QRegularExpression pattern;
        Kind kind;
    };
    // Built once, on the first call. The rows are tried in order and the first match decides, so a
    // new pattern's place in the table matters.
    static const QList<Row> rows = [] {
        const QList<std::pair<const char16_t *, Kind>> table = {
            {uR"re(^(?:export\s+)?(?:default\s+)?class\s+([A-Za-z_$][A-Za-z0-9_$]*))re", Kind::type},
            {uR"re(^(?:export\s+)?(?:default\s+)?(?:async\s+)?function\*?\s+([A-Za-z_$][A-Za-z0-9_$]*)\s*(\([^)]*\)))re",
             Kind::function},
            {uR"re(^(?:export\s+)?(?:const|let|var)\s+([A-Za-z_$][A-Za-z0-9_$]*)\s*=.*(?:=>|function\b))re",
             Kind::function},
            {uR"re(^(?:async\s+)?([A-Za-z_$][A-Za-z0-9_$]*)\s*(\([^)]*\))\s*\{)re", Kind::function},
        };
        QList<Row> compiled;
        for (const auto &[pattern, kind] : table) {
            QRegularExpression expression = QuelboEditorRegex::compile(QString::fromUtf16(pattern));
            // A pattern that does not compile is left out, and the others go on working.
            if (expression.isValid())
                compiled.append({expression, kind});
        }
        return compiled;
    }();
    // The last pattern, meant for methods, also fits "if (x) {" and the like; these names are
    // filtered out after the match.
    static const QStringList excluded = {"if", "for", "while", "switch", "catch", "with"};

    QList<Symbol> result;
    int depth = 0;
    const QList<QStringView> lines = QuelboEditorText::splitLinesAllBreaks(text);
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const QStringView t = withoutLineComment(lines[index]);
        for (const Row &row : rows) {
            const QRegularExpressionMatch match = row.pattern.match(t);
            if (!match.hasMatch())
                continue;
            const QString name = match.captured(1);
            if (!excluded.contains(name)) {
                QString detail = name;
                // Only the patterns that capture a parameter list have a second group. "function
                // add(a, b)" is shown as "add(a, b)", while an arrow function assigned to add is
                // shown as "add()".
                if (match.hasCaptured(2))
                    detail += match.captured(2);
                else if (row.kind == Kind::function)
                    detail += QStringLiteral("()");
                result.append(makeSymbol(row.kind, name, detail, depth, int(index) + 1, 1));
            }
            // Also reached for an excluded name: the line is settled by its first match either
            // way.
            break;
        }
        // Counts the brackets of any block, not just of listed symbols, so a function inside an
        // "if" block lies one level deeper.
        depth = std::max(0, depth + bracketDelta(t));
    }
    return result;
}

QList<Symbol> QuelboOutlineSymbol::jsonSymbols(const QString &text)
{
    // An escape is consumed as a pair, so an escaped quote does not end the key; the name keeps
    // the escape as written. The colon is what tells a key from a string value.
    static const QRegularExpression keyPattern = QuelboEditorRegex::compile(uR"re("((?:\\.|[^"\\])*)"\s*:)re");
    if (!keyPattern.isValid())
        return {};
    QList<Symbol> result;
    int depth = 0;
    const QList<QStringView> lines = QuelboEditorText::splitLinesAllBreaks(text);
    for (qsizetype index = 0; index < lines.size(); ++index) {
        QRegularExpressionMatchIterator it = keyPattern.globalMatch(lines[index]);
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            const QString name = match.captured(1);
            // The outermost object already raises the depth to 1, so one is taken off to put its
            // keys at 0. Keys on the same line share the depth at which the line began.
            result.append(makeSymbol(Kind::key, name, name, std::max(0, depth - 1), int(index) + 1,
                                     int(match.capturedStart(0)) + 1));
        }
        // The line is passed uncut, unlike in the CSS and JavaScript scanners: "//" is common
        // inside JSON strings, and brackets after it must still count.
        depth = std::max(0, depth + bracketDelta(lines[index]));
    }
    return result;
}

QList<Symbol> QuelboOutlineSymbol::markdownSymbols(const QString &text)
{
    // The lazy middle group leaves closing hashes and white space to the end of the pattern: "##
    // Title ##" gives "Title" with depth 1.
    static const QRegularExpression headingPattern = QuelboEditorRegex::compile(uR"re(^(#{1,6})\s+(.+?)\s*#*\s*$)re");
    if (!headingPattern.isValid())
        return {};
    QList<Symbol> result;
    const QList<QStringView> lines = QuelboEditorText::splitLinesAllBreaks(text);
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const QRegularExpressionMatch match = headingPattern.match(lines[index]);
        if (!match.hasMatch())
            continue;
        const QString name = match.captured(2);
        result.append(makeSymbol(Kind::heading, name, name, int(match.capturedLength(1)) - 1, int(index) + 1, 1));
    }
    return result;
}

// Returns the opening minus the closing curly and square brackets outside quotes; round ones do
// not count. The quote state lasts for one call, so each line starts unquoted.
int QuelboOutlineSymbol::bracketDelta(QStringView line)
{
    int delta = 0;
    std::optional<QStringView> quote;
    bool escaped = false;
    QuelboEditorText::forEachGrapheme(line, [&](QStringView ch) {
        if (quote) {
            // The character after a backslash is passed over, so an escaped quote does not end the
            // string.
            if (escaped)
                escaped = false;
            else if (ch == u"\\")
                escaped = true;
            else if (ch == *quote)
                quote.reset();
            return;
        }
        if (ch == u"\"" || ch == u"'" || ch == u"`")
            quote = ch;
        else if (ch == u"{" || ch == u"[")
            ++delta;
        else if (ch == u"}" || ch == u"]")
            --delta;
    });
    return delta;
}

// Gives each entry the whole lines from its own up to the next entry that is not deeper, or to the
// end of the text.
QList<QuelboTextRange> QuelboOutlineSymbol::symbolRanges(const QString &text, QuelboEditorLanguage language)
{
    const QList<Symbol> all = symbols(text, language);
    if (all.isEmpty())
        return {};
    QList<qsizetype> lineStarts = {0};
    for (qsizetype location = 0; location < text.size();) {
        location = QuelboEditorText::lineRange(text, location).end();
        // The end of the text is not recorded as a line start, so a final line break adds no empty
        // line.
        if (location < text.size())
            lineStarts.append(location);
    }
    auto startOfLine = [&](int line) -> std::optional<qsizetype> {
        if (line < 1 || line > lineStarts.size())
            return std::nullopt;
        return lineStarts[line - 1];
    };
    // For each symbol, the first later one that is not deeper: one pass from
    // the end with a stack, so deeply nested outlines stay linear.
    QList<qsizetype> nextNotDeeper(all.size(), -1);
    QList<qsizetype> stack;
    for (qsizetype i = all.size() - 1; i >= 0; --i) {
        // The stack holds later symbols. Those deeper than this one can go for good, because for
        // earlier symbols this one is both nearer and shallower. The depths 0, 1, 1, 0 give the
        // successors 3, 2, 3 and -1.
        while (!stack.isEmpty() && all[stack.last()].depth > all[i].depth)
            stack.removeLast();
        nextNotDeeper[i] = stack.isEmpty() ? -1 : stack.last();
        stack.append(i);
    }
    QList<QuelboTextRange> ranges;
    for (qsizetype i = 0; i < all.size(); ++i) {
        const auto start = startOfLine(all[i].line);
        if (!start)
            continue;
        qsizetype end = text.size();
        if (nextNotDeeper[i] >= 0)
            end = startOfLine(all[nextNotDeeper[i]].line).value_or(text.size());
        // Two symbols on one line would leave the first an empty range, which is dropped. The
        // result can therefore be shorter than the symbol list, and positions in the two need not
        // match.
        if (*start < end)
            ranges.append({*start, end - *start});
    }
    return ranges;
}
