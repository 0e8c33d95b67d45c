/*
 * Turns an Ace theme script into editor colours by searching its embedded CSS with regular
 * expressions; no script is run. resolve picks the theme name, load reads the file and keeps the
 * parsed result in a cache shared by the whole process, and fromAceThemeSource splits the text
 * into blocks and fills the colour slots from them. A theme without a background or a foreground
 * is refused, while other missing colours are derived from those found. syntaxColor works without
 * a theme too, using system colours instead.
 */
#include "QuelboEditorTheme.h"

#include "QuelboMarkerColors.h"
#include "libs/platform/QuelboResources.h"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QPalette>
#include <QRegularExpression>
#include <QStringDecoder>

namespace {

using QuelboMarkerColors::withAlpha;
namespace SystemColor = QuelboMarkerColors;
using QuelboMarkerColors::secondaryLabel;

bool containsString(const QString &haystack, QStringView needle) { return haystack.contains(needle); }

// The class must be followed by white space, a comma or the end. ".ace_string" is thus found in
// ".ace_string, .x" but not in ".ace_string.ace_regexp", whose colour is meant for a narrower
// token.
bool matchesClass(const QString &selectors, const QString &className)
{
    const QRegularExpression pattern(QRegularExpression::escape(className) + QStringLiteral("(?:\\s|,|$)"));
    return pattern.match(selectors).hasMatch();
}

} // namespace

QString QuelboEditorTheme::themeFolder() { return QuelboResources::path(QStringLiteral("ace-lib")); }

namespace {

// Parsed theme files by path, each with the bytes it was parsed from: a
// read is cheap next to the parse, and comparing the bytes tells an edited
// file apart where its size and time could not.
struct ParsedThemeFile {
    QByteArray bytes;
    // Empty when the bytes gave no theme. That result is kept as well, so a bad file is not parsed
    // again until its bytes change.
    std::optional<QuelboEditorTheme> theme;
};

// The mutex guards both the map and the counter; hold it for any access to either.
struct ThemeFileCache {
    QMutex mutex;
    QHash<QString, ParsedThemeFile> files;
    qint64 parses = 0;
};

ThemeFileCache &themeFileCache()
{
    static ThemeFileCache cache;
    return cache;
}

} // namespace

// "ace/theme/monokai" gives the name "monokai" and the file theme-monokai.js in the folder. A path
// ending in a slash has an empty name and yields nothing. A file that can't be opened is not
// cached, so the next call tries again.
std::optional<QuelboEditorTheme> QuelboEditorTheme::load(const QString &aceThemePath, const QString &folder)
{
    const QString name = aceThemePath.section(u'/', -1);
    if (name.isEmpty())
        return std::nullopt;
    const QString path = folder + QStringLiteral("/theme-") + name + QStringLiteral(".js");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    ThemeFileCache &cache = themeFileCache();
    {
        // The lock covers the lookup only, so a slow parse does not block other threads. Two
        // threads may then parse the same file at once; both count, and the later insert replaces
        // the earlier one.
        const QMutexLocker lock(&cache.mutex);
        if (const auto found = cache.files.constFind(path); found != cache.files.constEnd() && found->bytes == bytes)
            return found->theme;
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    std::optional<QuelboEditorTheme> theme;
    // Ask for errors only after the text was converted to a QString above, since that conversion
    // does the decoding. Invalid UTF-8 leaves the theme empty.
    if (!decoder.hasError())
        theme = fromAceThemeSource(text);
    const QMutexLocker lock(&cache.mutex);
    ++cache.parses;
    cache.files.insert(path, {bytes, theme});
    return theme;
}

// Counts parses, including those that gave no theme; a load answered from the cache does not raise
// it.
qint64 QuelboEditorTheme::themeFileParses()
{
    ThemeFileCache &cache = themeFileCache();
    const QMutexLocker lock(&cache.mutex);
    return cache.parses;
}

std::optional<QuelboEditorTheme> QuelboEditorTheme::fromAceThemeSource(const QString &source)
{
    QString text = source;
    // Line continuations inside string literals, and the "\n" escapes with
    // which the shipped theme scripts carry their CSS, are line breaks.
    text.replace(QStringLiteral("\\\r\n"), QStringLiteral("\r\n"));
    text.replace(QStringLiteral("\\\n"), QStringLiteral("\n"));
    // This replaces the two characters backslash and n with a real line break. declaredColor needs
    // it, because it accepts a property only at the start, after a semicolon or after a line
    // break.
    text.replace(QStringLiteral("\\n"), QStringLiteral("\n"));

    static const QRegularExpression classPattern(QStringLiteral("exports\\.cssClass\\s*=\\s*\"([^\"]+)\""),
                                                 QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch classMatch = classPattern.match(text);
    if (!classMatch.hasMatch())
        return std::nullopt;
    // The script names the class without its dot: "ace-monokai" becomes the selector
    // ".ace-monokai".
    const QString root = QStringLiteral(".") + classMatch.captured(1);
    const QList<CSSBlock> blocks = cssBlocks(text);
    if (blocks.isEmpty())
        return std::nullopt;

    // An empty optional means "not declared yet", which keeps a missing colour apart from a
    // transparent one.
    std::optional<QColor> background, foreground, gutterBackground, gutterForeground, cursor, selection, keyword,
        number, entityFunction, supportFunction, string, comment, type, attribute;
    // The first usable colour wins; later blocks can't override it, unlike in a CSS cascade. A
    // value that could not be read leaves the slot open for a later block.
    auto fill = [](std::optional<QColor> &slot, const std::optional<QColor> &value) {
        if (!slot && value)
            slot = value;
    };
    for (const CSSBlock &block : blocks) {
        const QString &selectors = block.selectors;
        if (!selectors.contains(root))
            continue;
        const auto textColor = declaredColor(QStringLiteral("color"), block.declarations);
        const auto backgroundColor = declaredColor(QStringLiteral("background(?:-color)?"), block.declarations);
        // At most one branch of this chain applies to a block. The root test comes last and is
        // strict, because every block that gets here contains the root class somewhere, and a
        // looser test would take a token's colour for the editor's foreground.
        if (containsString(selectors, u".ace_gutter")) {
            fill(gutterBackground, backgroundColor);
            fill(gutterForeground, textColor);
        } else if (containsString(selectors, u".ace_cursor")) {
            fill(cursor, textColor);
        } else if (containsString(selectors, u".ace_marker-layer .ace_selection")) {
            fill(selection, backgroundColor);
        } else if (selectorListMatchesRoot(selectors, root)) {
            fill(background, backgroundColor);
            fill(foreground, textColor);
        }
        // These tests stand outside the chain, so one block can fill several slots: a list naming
        // both .ace_string and .ace_comment colours both. A list that mentions .ace_operator
        // anywhere is passed over for keywords.
        if (containsString(selectors, u".ace_keyword") && !containsString(selectors, u".ace_operator"))
            fill(keyword, textColor);
        if (containsString(selectors, u".ace_constant.ace_numeric"))
            fill(number, textColor);
        if (containsString(selectors, u".ace_entity.ace_name.ace_function"))
            fill(entityFunction, textColor);
        else if (containsString(selectors, u".ace_support.ace_function"))
            fill(supportFunction, textColor);
        if (matchesClass(selectors, QStringLiteral(".ace_string")))
            fill(string, textColor);
        if (matchesClass(selectors, QStringLiteral(".ace_comment")))
            fill(comment, textColor);
        if (containsString(selectors, u".ace_support.ace_type") || containsString(selectors, u".ace_support.ace_class"))
            fill(type, textColor);
        if (containsString(selectors, u".ace_entity.ace_other.ace_attribute-name"))
            fill(attribute, textColor);
    }
    if (!background || !foreground)
        return std::nullopt;

    QuelboEditorTheme theme;
    theme.background = *background;
    theme.foreground = *foreground;
    const QColor dimmed = withAlpha(*foreground, 0.58);
    theme.keyword = keyword.value_or(SystemColor::blue);
    // The order of these assignments matters: function falls back on theme.keyword, and type
    // further down falls back on theme.function, so each must be set before it is read.
    theme.function = entityFunction ? *entityFunction : supportFunction ? *supportFunction : theme.keyword;
    theme.gutterBackground = gutterBackground.value_or(theme.background);
    theme.gutterForeground = gutterForeground.value_or(dimmed);
    theme.cursor = cursor.value_or(theme.foreground);
    theme.selection = selection.value_or(withAlpha(theme.keyword, 0.28));
    theme.number = number.value_or(theme.keyword);
    theme.string = string.value_or(theme.foreground);
    theme.comment = comment.value_or(dimmed);
    theme.type = type.value_or(theme.function);
    theme.attribute = attribute.value_or(number.value_or(theme.keyword));
    return theme;
}

QList<QuelboEditorTheme::CSSBlock> QuelboEditorTheme::cssBlocks(const QString &text)
{
    // Only innermost braces match, so the search skips the opening brace of an enclosing function
    // and goes on inside it. The first block's selectors may therefore begin with script text such
    // as exports.cssText = ", which selectorListMatchesRoot allows for.
    static const QRegularExpression pattern(QStringLiteral("(?s)([^{}]+)\\{([^{}]*)\\}"));
    QList<CSSBlock> blocks;
    auto it = pattern.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        blocks.append({match.captured(1), match.captured(2)});
    }
    return blocks;
}

// The property is inserted as a pattern, not escaped, and must have no capturing group, since
// group 1 is the value. "color" does not match inside "background-color: #fff", because only white
// space may stand before the name. Only the first matching declaration is read.
std::optional<QColor> QuelboEditorTheme::declaredColor(const QString &propertyPattern, const QString &declarations)
{
    const QRegularExpression pattern(QStringLiteral("(?:^|[;\\n])\\s*") + propertyPattern
                                         + QStringLiteral("\\s*:\\s*([^;\\n]+)"),
                                     QRegularExpression::CaseInsensitiveOption);
    if (!pattern.isValid())
        return std::nullopt;
    const QRegularExpressionMatch match = pattern.match(declarations);
    if (!match.hasMatch())
        return std::nullopt;
    return color(match.captured(1).trimmed());
}

bool QuelboEditorTheme::selectorListMatchesRoot(const QString &selectors, const QString &rootSelector)
{
    const QStringList pieces = selectors.split(u',', Qt::SkipEmptyParts);
    for (const QString &raw : pieces) {
        const QString piece = raw.trimmed();
        // The second test accepts the first selector of the CSS string, where script text and the
        // opening quote still precede the root.
        if (piece == rootSelector || piece.endsWith(QStringLiteral("\"") + rootSelector))
            return true;
    }
    return false;
}

// Reads the three names below, hex colours and comma-separated rgb() or rgba(); anything else,
// such as a gradient, gives nullopt.
std::optional<QColor> QuelboEditorTheme::color(const QString &css)
{
    const QString value = css.trimmed().toLower();
    if (value == QLatin1String("white"))
        return QColor::fromRgbF(1, 1, 1, 1);
    if (value == QLatin1String("black"))
        return QColor::fromRgbF(0, 0, 0, 1);
    if (value == QLatin1String("transparent"))
        return QColor::fromRgbF(0, 0, 0, 0);
    if (value.startsWith(u'#')) {
        QString hex = value.mid(1);
        // Short forms double each digit: "#abc" becomes "aabbcc", and a fourth digit becomes the
        // alpha pair.
        if (hex.size() == 3 || hex.size() == 4) {
            QString expanded;
            for (const QChar c : hex)
                expanded += QString(2, c);
            hex = expanded;
        }
        if (hex.size() != 6 && hex.size() != 8)
            return std::nullopt;
        bool ok = false;
        const quint64 number = hex.toULongLong(&ok, 16);
        // The number parser takes a leading sign, so "+12345" would otherwise pass as six digits.
        if (!ok || hex.contains(u'+') || hex.contains(u'-'))
            return std::nullopt;
        // CSS puts alpha last: "#ff000080" is red with alpha 128.
        if (hex.size() == 8)
            return QColor(int((number >> 24) & 0xff), int((number >> 16) & 0xff), int((number >> 8) & 0xff),
                          int(number & 0xff));
        return QColor(int((number >> 16) & 0xff), int((number >> 8) & 0xff), int(number & 0xff));
    }
    if (value.startsWith(QLatin1String("rgb"))) {
        const qsizetype open = value.indexOf(u'(');
        const qsizetype close = value.lastIndexOf(u')');
        if (open < 0 || close < 0 || close < open)
            return std::nullopt;
        QList<double> numbers;
        for (const QString &piece : value.mid(open + 1, close - open - 1).split(u',', Qt::SkipEmptyParts)) {
            bool ok = false;
            const double number = QLocale::c().toDouble(piece.trimmed(), &ok);
            // Pieces that aren't plain numbers are dropped, and the count below then decides:
            // "rgb(50%, 0, 0)" leaves two numbers and is refused.
            if (ok)
                numbers.append(number);
        }
        if (numbers.size() != 3 && numbers.size() != 4)
            return std::nullopt;
        const double alpha = numbers.size() == 4 ? numbers[3] : 1.0;
        // Channels run from 0 to 255 and alpha from 0 to 1. Clamping keeps fromRgbF within its
        // range, so 300 becomes 1.0.
        return QColor::fromRgbF(float(std::clamp(numbers[0] / 255.0, 0.0, 1.0)),
                                float(std::clamp(numbers[1] / 255.0, 0.0, 1.0)),
                                float(std::clamp(numbers[2] / 255.0, 0.0, 1.0)), float(std::clamp(alpha, 0.0, 1.0)));
    }
    return std::nullopt;
}

// Starts from a copy of a fixed palette, built once, and takes only the string, type and attribute
// colours from basedOn. Without it the fixed values stay.
QuelboEditorTheme QuelboEditorTheme::midnight(const std::optional<QuelboEditorTheme> &basedOn)
{
    static const QuelboEditorTheme fixed = [] {
        QuelboEditorTheme t;
        // Dereferencing without a check relies on these literals being valid hex; a mistyped one
        // would dereference an empty optional.
        t.background = *color(QStringLiteral("#171D1F"));
        t.foreground = *color(QStringLiteral("#E6EDF3"));
        t.gutterBackground = *color(QStringLiteral("#131819"));
        t.gutterForeground = withAlpha(Qt::white, 0.30);
        t.cursor = *color(QStringLiteral("#FABA33"));
        t.selection = withAlpha(*color(QStringLiteral("#FABA33")), 0.18);
        t.keyword = *color(QStringLiteral("#6FB6FF"));
        t.number = *color(QStringLiteral("#D9A441"));
        t.function = *color(QStringLiteral("#E6EDF3"));
        t.string = *color(QStringLiteral("#E6EDF3"));
        t.comment = withAlpha(Qt::white, 0.30);
        t.type = *color(QStringLiteral("#E6EDF3"));
        t.attribute = *color(QStringLiteral("#D9A441"));
        return t;
    }();
    QuelboEditorTheme theme = fixed;
    if (basedOn) {
        theme.string = basedOn->string;
        theme.type = basedOn->type;
        theme.attribute = basedOn->attribute;
    }
    return theme;
}

QString QuelboEditorTheme::aceThemeName(QuelboAppTheme appTheme, bool isDark)
{
    return QuelboThemeManager::aceThemeName(appTheme, isDark);
}

// Dark midnight yields a theme even when its file can't be loaded. In the other cases a failed
// load comes back as nullopt, which callers must handle.
std::optional<QuelboEditorTheme> QuelboEditorTheme::resolve(QuelboAppTheme appTheme, bool isDark)
{
    const auto loaded = load(aceThemeName(appTheme, isDark));
    if (appTheme == QuelboAppTheme::midnight && isDark)
        return midnight(loaded);
    return loaded;
}

QColor QuelboEditorTheme::color(QuelboSyntaxColor slot) const
{
    switch (slot) {
    case QuelboSyntaxColor::keyword: return keyword;
    case QuelboSyntaxColor::type: return type;
    case QuelboSyntaxColor::function: return function;
    case QuelboSyntaxColor::string: return string;
    case QuelboSyntaxColor::number: return number;
    case QuelboSyntaxColor::comment: return comment;
    case QuelboSyntaxColor::attribute: return attribute;
    }
    // Reached for a value without a case above, which is then drawn as plain text.
    return foreground;
}

// With a theme, the role is first mapped to one of its colour slots. Without one, roles map
// straight to system colours, so headings and links share blue with keywords.
QColor QuelboEditorTheme::syntaxColor(QuelboSyntaxRole role, const std::optional<QuelboEditorTheme> &theme)
{
    if (theme)
        return theme->color(QuelboSyntaxRoles::color(role));
    switch (role) {
    case QuelboSyntaxRole::keyword:
    case QuelboSyntaxRole::function:
    case QuelboSyntaxRole::heading:
    case QuelboSyntaxRole::link: return SystemColor::blue;
    case QuelboSyntaxRole::type:
    case QuelboSyntaxRole::tag: return SystemColor::teal;
    case QuelboSyntaxRole::string: return SystemColor::green;
    case QuelboSyntaxRole::number:
    case QuelboSyntaxRole::constant: return SystemColor::orange;
    case QuelboSyntaxRole::comment: return secondaryLabel();
    case QuelboSyntaxRole::attribute: return SystemColor::purple;
    }
    return SystemColor::blue;
}
