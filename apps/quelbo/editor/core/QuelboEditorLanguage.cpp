/*
 * Maps file names to languages and answers the typing questions that differ by language. An object
 * holds a single enum value, and the per-language members switch on it or compare it. Both list
 * rules parse the line up to the caret through markdownListItem, while the indentation rule asks
 * hasUnclosedBracket or trailingOpeningTag. Word lists and patterns are function-local statics,
 * built on first use and shared afterwards.
 */
#include "QuelboEditorLanguage.h"

#include "QuelboEditorRegex.h"
#include "QuelboEditorText.h"

#include <QFileInfo>

#include <array>
#include <limits>

// QUrl::path() leaves out the query and fragment, so neither can be mistaken for part of the
// extension.
QuelboEditorLanguage QuelboEditorLanguage::fromFileUrl(const std::optional<QUrl> &fileUrl)
{
    if (!fileUrl)
        return plainText;
    return fromFilePath(fileUrl->path());
}

// Looks up the part after the last dot in lower case: "a.test.PY" is python. "notes." has an empty
// extension, which the table lacks, so it falls back to plainText like an unknown one.
QuelboEditorLanguage QuelboEditorLanguage::fromFilePath(const QString &path)
{
    static const QHash<QString, Value> byExtension = {
        {"py", python},        {"pyw", python},       {"pyi", python},      {"html", html},
        {"htm", html},         {"xhtml", html},       {"css", css},         {"scss", css},
        {"sass", css},         {"less", css},         {"js", javascript},   {"mjs", javascript},
        {"cjs", javascript},   {"jsx", javascript},   {"ts", javascript},   {"tsx", javascript},
        {"json", json},        {"jsonc", json},       {"md", markdown},     {"markdown", markdown},
        {"mdown", markdown},
    };
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    // A leading dot names a hidden file, not an extension.
    if (dot <= 0)
        return plainText;
    return byExtension.value(name.mid(dot + 1).toLower(), plainText);
}

// The comparison is exact and case-sensitive: "plainText" is found, "plaintext" is not. An unknown
// name gives nullopt rather than plainText, so a caller can tell the two apart.
std::optional<QuelboEditorLanguage> QuelboEditorLanguage::fromRawValue(const QString &rawValue)
{
    for (QuelboEditorLanguage language : allCases()) {
        if (language.rawValue() == rawValue)
            return language;
    }
    return std::nullopt;
}

// fromRawValue searches this list alone, so a new enumerator must be added here as well as to
// rawValue, or its name cannot be read back.
QList<QuelboEditorLanguage> QuelboEditorLanguage::allCases()
{
    return {python, html, css, javascript, json, markdown, plainText};
}

QString QuelboEditorLanguage::rawValue() const
{
    switch (m_value) {
    case python: return QStringLiteral("python");
    case html: return QStringLiteral("html");
    case css: return QStringLiteral("css");
    case javascript: return QStringLiteral("javascript");
    case json: return QStringLiteral("json");
    case markdown: return QStringLiteral("markdown");
    case plainText: break;
    }
    return QStringLiteral("plainText");
}

// The reference stays valid until the program ends, because it points to a static list; plainText
// gets the shared empty one.
const QStringList &QuelboEditorLanguage::completionWords() const
{
    static const QStringList pythonWords = {
        "False", "None", "True", "and", "as", "assert", "async", "await", "break", "case", "class",
        "continue", "def", "del", "elif", "else", "except", "finally", "for", "from", "global", "if",
        "import", "in", "is", "lambda", "match", "nonlocal", "not", "or", "pass", "raise", "return",
        "try", "while", "with", "yield",
        "abs", "all", "any", "bool", "dict", "enumerate", "filter", "float", "format", "frozenset",
        "getattr", "hasattr", "help", "input", "int", "isinstance", "len", "list", "map", "max", "min",
        "next", "object", "open", "print", "property", "range", "repr", "reversed", "round", "set",
        "sorted", "str", "sum", "super", "tuple", "type", "vars", "zip", "self", "__init__", "__name__",
        "__main__"};
    static const QStringList htmlWords = {
        "a", "article", "aside", "body", "button", "canvas", "code", "div", "em", "fieldset", "footer",
        "form", "h1", "h2", "h3", "head", "header", "html", "img", "input", "label", "li", "link",
        "main", "meta", "nav", "ol", "option", "p", "pre", "script", "section", "select", "small",
        "span", "strong", "style", "table", "tbody", "td", "textarea", "th", "thead", "title", "tr",
        "ul", "video",
        "class", "id", "href", "src", "alt", "title", "name", "content", "charset", "lang", "style",
        "data-", "aria-label", "role", "target", "rel", "type", "value"};
    static const QStringList cssWords = {
        "align-items", "background", "border", "border-radius", "box-shadow", "color", "display",
        "flex", "font-family", "font-size", "font-weight", "gap", "grid", "height", "justify-content",
        "line-height", "margin", "max-width", "min-height", "opacity", "overflow", "padding",
        "position", "text-align", "transform", "transition", "width", "z-index", "absolute", "block",
        "flex", "grid", "none", "relative"};
    static const QStringList javaScriptWords = {
        "async", "await", "break", "case", "catch", "class", "const", "continue", "default", "delete",
        "do", "else", "export", "extends", "finally", "for", "from", "function", "if", "import", "in",
        "instanceof", "let", "new", "of", "return", "static", "super", "switch", "this", "throw", "try",
        "typeof", "var", "void", "while", "yield",
        "Array", "Boolean", "Date", "Error", "JSON", "Map", "Math", "Number", "Object", "Promise",
        "RegExp", "Set", "String", "console", "document", "fetch", "window"};
    static const QStringList jsonWords = {"true", "false", "null"};
    static const QStringList markdownWords = {"TODO", "NOTE", "WARNING", "python", "javascript",
                                              "html", "css", "json", "bash"};
    static const QStringList none;
    switch (m_value) {
    case python: return pythonWords;
    case html: return htmlWords;
    case css: return cssWords;
    case javascript: return javaScriptWords;
    case json: return jsonWords;
    case markdown: return markdownWords;
    case plainText: break;
    }
    return none;
}

// The groups are the indent, the marker with its trailing space, the digits inside the marker, and
// the content. "  12. milk" gives "  ", "12. ", 12 and "milk"; "-milk" is no item, as the space
// after the marker is required.
std::optional<QuelboEditorLanguage::MarkdownListItem> QuelboEditorLanguage::markdownListItem(const QString &text)
{
    static const QRegularExpression pattern = QuelboEditorRegex::compile(uR"(^(\s*)([-*+] |(\d+)\. )(.*)$)");
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    MarkdownListItem item{match.captured(1), match.captured(2), std::nullopt, match.captured(4)};
    // Digits too large for qint64 leave number empty, and listContinuation then repeats the marker
    // as typed.
    if (match.hasCaptured(3)) {
        bool ok = false;
        const qint64 number = match.captured(3).toLongLong(&ok);
        if (ok)
            item.number = number;
    }
    return item;
}

// For "  - " this gives "  ": the marker goes and the indent stays. An item with content gives
// nullopt, as does a line that is no item.
std::optional<QString> QuelboEditorLanguage::listTerminationText(const QString &linePrefix) const
{
    if (m_value != markdown)
        return std::nullopt;
    const auto item = markdownListItem(linePrefix);
    if (!item || !QuelboEditorText::trimmedHorizontal(item->content).isEmpty())
        return std::nullopt;
    return item->indent;
}

// "  3. tea" gives "  4. " and "  * tea" gives "  * ". The next number is written afresh, so
// leading zeros are not kept: "007. tea" is followed by "8. ".
std::optional<QString> QuelboEditorLanguage::listContinuation(const QString &linePrefix) const
{
    if (m_value != markdown)
        return std::nullopt;
    const auto item = markdownListItem(linePrefix);
    if (!item)
        return std::nullopt;
    // An empty item gives an empty string, not nullopt, so the caller can tell "a list item that
    // adds nothing" from "not a list item".
    if (QuelboEditorText::trimmedHorizontal(item->content).isEmpty())
        return QString();
    // The largest number has no successor; it is repeated like a bullet marker.
    if (item->number && *item->number < std::numeric_limits<qint64>::max())
        return item->indent + QString::number(*item->number + 1) + QStringLiteral(". ");
    return item->indent + item->marker;
}

// Judges the text before the caret with horizontal space trimmed from both ends, so blanks typed
// after a colon or a tag do not hide it.
bool QuelboEditorLanguage::shouldIndentAfter(const QString &linePrefix) const
{
    const QStringView t = QuelboEditorText::trimmedHorizontal(linePrefix);
    switch (m_value) {
    case python:
        return t.endsWith(u':') || hasUnclosedBracket(t);
    case html: {
        // "<ul><li>" indents because the last tag, li, has no closing tag on the line. The search
        // for the closing tag ignores case, since the tag name comes back as typed.
        const auto tag = trailingOpeningTag(t);
        return tag && !t.contains(QStringLiteral("</") + *tag + QStringLiteral(">"), Qt::CaseInsensitive);
    }
    case css:
    case javascript:
    case json:
        return hasUnclosedBracket(t);
    case markdown:
    case plainText:
        break;
    }
    return false;
}

// Each kind of bracket has its own counter, so a surplus ")" cannot cancel an open "[". In f(")"
// the quoted bracket is skipped, the first counter ends at 1, and the result is true.
bool QuelboEditorLanguage::hasUnclosedBracket(QStringView text)
{
    std::array<int, 3> counters{0, 0, 0};
    bool escaped = false;
    // Views the caller's text, because forEachGrapheme passes slices of it; nothing is copied and
    // the view stays valid for the whole scan.
    std::optional<QStringView> quote;
    QuelboEditorText::forEachGrapheme(text, [&](QStringView ch) {
        // Returning from the lambda only moves on to the next cluster. The cluster after a
        // backslash is skipped whether or not a quote is open.
        if (escaped) {
            escaped = false;
            return;
        }
        if (ch == u"\\") {
            escaped = true;
            return;
        }
        if (ch == u"\"" || ch == u"'" || ch == u"`") {
            // A different quote inside an open one is content: the apostrophe in "it's" neither
            // closes the string nor opens another.
            if (!quote)
                quote = ch;
            else if (*quote == ch)
                quote.reset();
            return;
        }
        if (quote || ch.size() != 1)
            return;
        switch (ch[0].unicode()) {
        case u'(': ++counters[0]; break;
        case u'[': ++counters[1]; break;
        case u'{': ++counters[2]; break;
        case u')': --counters[0]; break;
        case u']': --counters[1]; break;
        case u'}': --counters[2]; break;
        default: break;
        }
    });
    return std::ranges::any_of(counters, [](int count) { return count > 0; });
}

// The pattern is anchored at the end with optional white space, and a letter must follow "<", so
// "</div>" does not match. For <a href="x"> the result is "a".
std::optional<QString> QuelboEditorLanguage::trailingOpeningTag(QStringView text)
{
    static const QRegularExpression openingTag =
        QuelboEditorRegex::compile(uR"(<([A-Za-z][A-Za-z0-9:-]*)(?:\s[^<>]*)?>\s*$)");
    const QRegularExpressionMatch match = openingTag.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    QString tag = match.captured(1);
    // The set holds lower-case names, so "BR" is lowered for the lookup, while a tag that passes
    // is returned unchanged for the caller.
    if (htmlVoidElements().contains(tag.toLower()))
        return std::nullopt;
    return tag;
}

// Elements that have no closing tag. The folding code uses this set too, to keep them off its
// stack of open tags; callers must pass lower-case names.
const QSet<QString> &QuelboEditorLanguage::htmlVoidElements()
{
    static const QSet<QString> names = {"area", "base",  "br",    "col",    "embed", "hr",    "img",
                                        "input", "link", "meta", "param", "source", "track", "wbr"};
    return names;
}
