/*
 * Holds a table of regular expressions per language and reports the coloured spans they find
 * through a callback. Every rule runs on its own over the whole range, so matches of different
 * rules may overlap. enumerateHighlights settles this afterwards: it sorts the protected matches,
 * keeps the earliest ones that do not overlap, and drops the other matches that run into them. The
 * compiled expressions are built on first use and shared by later calls.
 */
#include "QuelboPythonHighlighter.h"

#include "QuelboEditorRegex.h"
#include "QuelboEditorText.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>

namespace {

using Role = QuelboSyntaxRole;
using Rule = QuelboPythonHighlighter::Rule;

// A backslash takes the next character with it, so an escaped quote does not end the string.
constexpr const char16_t *quotedStringPattern = uR"re("(?:\\.|[^"\\])*"|'(?:\\.|[^'\\])*')re";

// The capture group decides what is coloured: for "def run" the keyword rule reports "def" and the
// function rule only group 1, "run". In the string rule the triple-quoted forms must come first,
// or the first two of three quotes would match as an empty string. The look-behind keeps the
// prefix letters from being taken out of the end of a longer name.
const QList<Rule> pythonRules = {
    {uR"re(\b(?:False|None|True|and|as|assert|async|await|break|case|class|continue|def|del|elif|else|except|finally|for|from|global|if|import|in|is|lambda|match|nonlocal|not|or|pass|raise|return|try|while|with|yield)\b)re",
     Role::keyword, 0},
    {uR"re(\b(?:def|class)\s+([A-Za-z_][A-Za-z0-9_]*))re", Role::function, 1},
    {uR"re(@[A-Za-z_][A-Za-z0-9_.]*)re", Role::attribute, 0},
    {uR"re((?<![A-Za-z0-9_])(?:[rubfRUBF]{0,2})(?:'''|\"\"\")[\s\S]*?(?:'''|\"\"\")|(?<![A-Za-z0-9_])(?:[rubfRUBF]{0,2})'(?:\\.|[^'\\])*'|(?<![A-Za-z0-9_])(?:[rubfRUBF]{0,2})\"(?:\\.|[^\"\\])*\")re",
     Role::string, 0},
    {uR"re(\b(?:0[xX][0-9A-Fa-f]+|0[bB][01]+|0[oO][0-7]+|\d+(?:\.\d+)?(?:[eE][+-]?\d+)?)\b)re", Role::number, 0},
    {uR"re((?m)#.*$)re", Role::comment, 0},
};

// The tag rule reports group 1, leaving the angle bracket and slash uncoloured. An attribute is
// found by the equals sign after it, so one without a value is not reported.
const QList<Rule> htmlRules = {
    {uR"re((?i)<!DOCTYPE\s+[^>]+>)re", Role::keyword, 0},
    {uR"re((?i)</?([A-Za-z][A-Za-z0-9:-]*))re", Role::tag, 1},
    {uR"re(\s([A-Za-z_:][A-Za-z0-9_:.-]*)(?=\s*=))re", Role::attribute, 1},
    {quotedStringPattern, Role::string, 0},
    {uR"re(&(?:[A-Za-z][A-Za-z0-9]+|#\d+|#x[0-9A-Fa-f]+);)re", Role::constant, 0},
    {uR"re(<!--[\s\S]*?-->)re", Role::comment, 0},
};

// The property rule matches through the colon but reports group 1, the name alone.
const QList<Rule> cssRules = {
    {uR"re(@[A-Za-z-]+)re", Role::keyword, 0},
    {uR"re((?m)([A-Za-z-]+)\s*:)re", Role::attribute, 1},
    {uR"re(#[0-9A-Fa-f]{3,8}\b|\b\d+(?:\.\d+)?(?:px|em|rem|vh|vw|%|s|ms|deg)?\b)re", Role::number, 0},
    {quotedStringPattern, Role::string, 0},
    {uR"re(/\*[\s\S]*?\*/)re", Role::comment, 0},
};

// A template literal counts as one string up to its next unescaped backtick, so code inside its
// ${} parts gets no colours of its own.
const QList<Rule> javaScriptRules = {
    {uR"re(\b(?:as|async|await|break|case|catch|class|const|continue|debugger|default|delete|do|else|export|extends|finally|for|from|function|get|if|import|in|instanceof|let|new|of|return|set|static|super|switch|this|throw|try|typeof|var|void|while|with|yield)\b)re",
     Role::keyword, 0},
    {uR"re(\b(?:function|class)\s+([A-Za-z_$][A-Za-z0-9_$]*))re", Role::function, 1},
    {uR"re(\b(?:true|false|null|undefined|NaN|Infinity)\b)re", Role::constant, 0},
    {uR"re(`(?:\\.|[^`\\])*`|"(?:\\.|[^"\\])*"|'(?:\\.|[^'\\])*')re", Role::string, 0},
    {uR"re(\b(?:0[xX][0-9A-Fa-f]+|\d+(?:\.\d+)?)\b)re", Role::number, 0},
    {uR"re((?m)//.*$|/\*[\s\S]*?\*/)re", Role::comment, 0},
};

// A key is told from a value by the colon after it. In arrays the comma after a string is only
// looked at, not consumed, because the next string needs it as its own lead: in ["a","b"] the
// first match ends after "a" and the second begins at the comma.
const QList<Rule> jsonRules = {
    {uR"re("(?:\\.|[^"\\])*"(?=\s*:))re", Role::attribute, 0},
    {uR"re(:\s*("(?:\\.|[^"\\])*"))re", Role::string, 1},
    {uR"re((?:^|[\[,]\s*)("(?:\\.|[^"\\])*")(?=\s*[,\]]))re", Role::string, 1},
    {uR"re(\b(?:true|false|null)\b)re", Role::constant, 0},
    {uR"re(-?\b\d+(?:\.\d+)?(?:[eE][+-]?\d+)?\b)re", Role::number, 0},
};

// Headings use group 0, so the text is coloured along with its marks, although group 1 captures
// the marks alone. Code takes the string role and is thereby protected.
const QList<Rule> markdownRules = {
    {uR"re((?m)^(#{1,6})\s+.*$)re", Role::heading, 0},
    {uR"re(```[\s\S]*?```|`[^`\n]+`)re", Role::string, 0},
    {uR"re(!?\[[^\]]*\]\([^)]+\))re", Role::link, 0},
    {uR"re((?m)^\s*>.*$)re", Role::comment, 0},
    {uR"re((?m)^\s*(?:[-*+] |\d+\. ).*$)re", Role::keyword, 0},
    {uR"re(<!--[\s\S]*?-->)re", Role::comment, 0},
};

struct CompiledRule
{
    QRegularExpression expression;
    Role role;
    int captureGroup;
};

// Compiled once per process; a pattern that does not compile is left out.
const QList<CompiledRule> &compiledRules(QuelboEditorLanguage language)
{
    // A local static is initialised once even when several threads make the first call together.
    // That call must come after the rule lists above have been initialised, since their contents
    // are copied here for good. The language serves as the index, so its value has to stay below
    // the array's seven slots.
    static const auto tables = [] {
        std::array<QList<CompiledRule>, 7> result;
        for (QuelboEditorLanguage each : QuelboEditorLanguage::allCases()) {
            for (const Rule &rule : QuelboPythonHighlighter::rules(each)) {
                // No length is passed, so each pattern has to end in a null character, as the
                // literals above do.
                QRegularExpression expression = QuelboEditorRegex::compile(QString::fromUtf16(rule.pattern));
                if (expression.isValid())
                    result[each].append({expression, rule.role, rule.captureGroup});
            }
        }
        return result;
    }();
    return tables[language];
}

} // namespace

QList<QuelboPythonHighlighter::Rule> QuelboPythonHighlighter::rules(QuelboEditorLanguage language)
{
    switch (language) {
    case QuelboEditorLanguage::python: return pythonRules;
    case QuelboEditorLanguage::html: return htmlRules;
    case QuelboEditorLanguage::css: return cssRules;
    case QuelboEditorLanguage::javascript: return javaScriptRules;
    case QuelboEditorLanguage::json: return jsonRules;
    case QuelboEditorLanguage::markdown: return markdownRules;
    // Plain text gets the empty list, which makes enumerateHighlights return before any callback.
    case QuelboEditorLanguage::plainText: break;
    }
    return {};
}

void QuelboPythonHighlighter::enumerateHighlights(
    QuelboEditorLanguage language, const QString &text, QuelboTextRange range,
    const std::function<void(QuelboSyntaxRole, QuelboTextRange)> &body)
{
    const QList<CompiledRule> &table = compiledRules(language);
    if (table.isEmpty())
        return;
    // The location is clamped first because the room left for the length depends on it.
    range.location = std::clamp<qsizetype>(range.location, 0, text.size());
    range.length = std::clamp<qsizetype>(range.length, 0, text.size() - range.location);
    // Matching on the sub-view makes the range's ends the text's ends.
    const QStringView subject = QStringView(text).mid(range.location, range.length);

    QList<Match> protectedMatches;
    QList<Match> otherMatches;
    for (const CompiledRule &rule : table) {
        QList<Match> &target = QuelboSyntaxRoles::isProtected(rule.role) ? protectedMatches : otherMatches;
        QRegularExpressionMatchIterator it = rule.expression.globalMatch(subject);
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            // The start is -1 when the group took no part in the match. Otherwise it counts from
            // the start of the sub-view, so range.location is added to get a position in the text.
            const qsizetype start = match.capturedStart(rule.captureGroup);
            if (start < 0)
                continue;
            target.append({rule.role, {range.location + start, match.capturedLength(rule.captureGroup)}});
        }
    }

    // At equal starts the longer match comes first and so wins in the pass below; the stable sort
    // leaves exact ties in rule order.
    std::stable_sort(protectedMatches.begin(), protectedMatches.end(), [](const Match &a, const Match &b) {
        if (a.range.location != b.range.location)
            return a.range.location < b.range.location;
        return a.range.length > b.range.length;
    });
    QList<Match> accepted;
    accepted.reserve(protectedMatches.size());
    // In Python, "a#b" with its quotes gives a string at 0 of length 5 and a comment at 2. As 2
    // lies before the string's end, 5, the comment is dropped; a match starting exactly at 5 would
    // be kept.
    for (const Match &match : std::as_const(protectedMatches)) {
        if (accepted.isEmpty() || match.range.location >= accepted.last().range.end())
            accepted.append(match);
    }

    std::stable_sort(otherMatches.begin(), otherMatches.end(),
                     [](const Match &a, const Match &b) { return a.range.location < b.range.location; });
    // Both lists are ordered and the accepted ones never overlap, so one walk
    // finds the protected range each match could overlap.
    qsizetype p = 0;
    for (const Match &match : std::as_const(otherMatches)) {
        // Locations ascend, so a protected range that ends before this match cannot reach a later
        // one, and p never has to move back.
        while (p < accepted.size() && accepted[p].range.end() <= match.range.location)
            ++p;
        // An overlapping match is dropped whole, not clipped to its free part.
        const bool overlaps = p < accepted.size() && match.range.intersects(accepted[p].range);
        if (!overlaps)
            body(match.role, match.range);
    }
    for (const Match &match : std::as_const(accepted))
        body(match.role, match.range);
}

QList<QuelboPythonHighlighter::Match>
QuelboPythonHighlighter::highlights(QuelboEditorLanguage language, const QString &text, QuelboTextRange range)
{
    QList<Match> spans;
    enumerateHighlights(language, text, range,
                        [&](QuelboSyntaxRole role, QuelboTextRange span) { spans.append({role, span}); });
    return spans;
}

QuelboTextRange QuelboPythonHighlighter::rangeToHighlight(const QString &text,
                                                                     QuelboTextRange visibleCharacters)
{
    if (text.size() <= fullHighlightLimit)
        return {0, text.size()};
    // Whole lines matter because the start of the range counts as a line start: from the middle of
    // a line, a ">" there could pass for a Markdown quote.
    return QuelboEditorText::lineRange(text, visibleCharacters);
}
