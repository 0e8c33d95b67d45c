/*
 * Turns the editor settings, app theme and dark flag into what the Ace page needs: a URL to load,
 * a style sheet and a script that installs it. injectionScript wraps the text of styleSheet, which
 * puts the overlay colours, if there are any, ahead of the font, gutter and scroll bar rules. Font
 * numbers come from fontMetrics in both, so the CSS and the size given to the page agree. The
 * functions keep no state, so a changed setting reaches a loaded page only when a new script is
 * run there.
 */
#include "QuelboACEAppearance.h"

#include "apps/quelbo/editor/common/QuelboEditorTheme.h"
#include "apps/quelbo/foundation/QuelboTextUtil.h"

#include <QColor>
#include <QDir>
#include <QRegularExpression>
#include <QStringList>
#include <QUrlQuery>

#include <cmath>
#include <utility>

namespace QuelboACEAppearance {

namespace {

using Rule = std::pair<QStringList, QStringList>; // selectors, declarations

// Declarations are passed without a semicolon, since one is added here: selectors .a and .b with
// "top: 0" give ".a, .b {", an indented "top: 0;" and "}" when the separator is a comma and a
// space.
QString ruleText(const Rule &rule, const QString &selectorSeparator)
{
    QString text = rule.first.join(selectorSeparator) + QStringLiteral(" {\n");
    for (const QString &declaration : rule.second)
        text += QStringLiteral("    ") + declaration + QStringLiteral(";\n");
    return text + QStringLiteral("}");
}

// The Mac's monospaced fonts do not exist here; their stand-in is DejaVu Sans Mono.
QString linuxFamily(const QString &family)
{
    static const QStringList macFonts{QStringLiteral("Menlo"), QStringLiteral("SF Mono"), QStringLiteral("SFMono-Regular"),
                                      QStringLiteral("Andale Mono")};
    return macFonts.contains(family, Qt::CaseInsensitive) ? QStringLiteral("DejaVu Sans Mono") : family;
}

} // namespace

QString fallbackFamilies() { return QStringLiteral("\"DejaVu Sans Mono\", ui-monospace, monospace"); }

// Sizes below 8 are raised to 8 before the line height is derived, so 5 gives 8 and round(12.96) =
// 13, while 14 gives round(22.68) = 23.
FontMetrics fontMetrics(const QuelboEditorSettings &settings)
{
    FontMetrics metrics;
    metrics.size = std::max(8, settings.fontSize);
    metrics.lineHeight = int(std::lround(metrics.size * 1.62));
    // Quotes are stripped because the name is quoted again below; a name that is blank after
    // trimming leaves just the fallback list, not an empty quoted family.
    const QString family = linuxFamily(QString(settings.fontFamily).remove(u'"').trimmed());
    metrics.familyText = family.isEmpty() ? fallbackFamilies()
                                          : u'"' + family + QStringLiteral("\", ") + fallbackFamilies();
    return metrics;
}

// The one test behind both the key and the overlay CSS, so the two can't disagree about whether an
// overlay applies.
bool hasOverlay(QuelboAppTheme theme, bool isDark) { return isDark && theme == QuelboAppTheme::midnight; }

// Two app themes without an overlay share a key for the same Ace theme, as neither adds colours of
// its own: "x" gives "x|own" for both.
QString themeKey(const QString &aceThemeName, QuelboAppTheme theme, bool isDark)
{
    return aceThemeName + (hasOverlay(theme, isDark) ? QStringLiteral("|overlay") : QStringLiteral("|own"));
}

// Opaque colours become upper-case hex. Otherwise alpha is rounded to two decimals and loses its
// leading zero: 76 of 255 is 0.298, written ".30", while 254 rounds to "1.00" and stays so.
QString cssColor(const QColor &color)
{
    if (color.alpha() == 255)
        return color.name(QColor::HexRgb).toUpper();
    // ".30" for 30 %, as the page's own rules write it.
    const QString alpha = QString::number(color.alphaF(), 'f', 2).remove(QRegularExpression(QStringLiteral("^0")));
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(alpha);
}

QString overlayThemeCSS(QuelboAppTheme theme, bool isDark)
{
    if (!hasOverlay(theme, isDark))
        return {};
    // The same colours the widget editor paints with: one table for both editors.
    const QuelboEditorTheme colours = QuelboEditorTheme::midnight(std::nullopt);
    // Without the important mark, a more specific rule of the loaded Ace theme could win over the
    // overlay.
    const auto important = [](const char *property, const QColor &color) {
        return QString::fromLatin1(property) + QStringLiteral(": ") + cssColor(color) + QStringLiteral(" !important");
    };
    const QList<Rule> rules{
        {{"html", "body", ".ace_editor", ".ace_scroller", ".ace_content"}, {important("background", colours.background)}},
        {{".ace_gutter"}, {important("background", colours.gutterBackground), important("color", colours.gutterForeground)}},
        {{".ace_gutter-active-line", ".ace_marker-layer .ace_active-line"}, {"background: rgba(255, 255, 255, .04) !important"}},
        {{".ace_keyword", ".ace_storage", ".ace_meta.ace_tag"}, {important("color", colours.keyword)}},
        {{".ace_identifier", ".ace_variable", ".ace_support.ace_function", ".ace_entity.ace_name.ace_function"},
         {important("color", colours.function)}},
        {{".ace_constant.ace_numeric"}, {important("color", colours.number)}},
        {{".ace_comment"}, {important("color", colours.comment)}},
        {{".ace_cursor"}, {important("color", colours.cursor)}},
    };
    QStringList texts;
    // The separator affects only the layout of the text; both forms match the same elements.
    for (qsizetype index = 0; index < rules.size(); ++index)
        texts.append(ruleText(rules[index], index == 0 ? QStringLiteral(", ") : QStringLiteral(",\n")));
    return texts.join(u'\n');
}

QString styleSheet(const QuelboEditorSettings &settings, QuelboAppTheme theme, bool isDark)
{
    const FontMetrics metrics = fontMetrics(settings);
    // Just the red, green and blue parts; the scroll bar rules add their own opacity, .22 at rest
    // and .34 under the pointer.
    const QString thumb = isDark ? QStringLiteral("255, 255, 255") : QStringLiteral("0, 0, 0");
    const QString size = QString::number(metrics.size), line = QString::number(metrics.lineHeight);
    // The same line height goes to the editor, its text lines and the gutter cells, because a
    // differing value would let line numbers drift away from their rows.
    const QList<Rule> rules{
        {{".ace_editor"},
         {"font-family: " + metrics.familyText + " !important", "font-size: " + size + "px !important",
          "line-height: " + line + "px !important"}},
        {{".ace_line", ".ace_gutter-cell"}, {"height: " + line + "px !important", "line-height: " + line + "px !important"}},
        // Every line number leaves room for the breakpoint dot: the gutter
        // takes its width from one cell, so a cell padded alone would push its
        // number over the text. The cells stay as the editor places them (each
        // at its row): one taken out of that would push the rows below it down.
        {{".ace_gutter-cell"}, {"padding-left: space(broad) !important"}},
        {{".ace_gutter-cell.quelbo-breakpoint::before"},
         {"content: \"\"", "position: absolute", "left: 5px", "top: 50%", "width: 8px", "height: 8px", "margin-top: -space(narrow)",
          "border-radius: 50%", "background: #FF5F57", "box-shadow: 0 0 0 1px rgba(0, 0, 0, .35)"}},
        {{".ace_gutter-cell.quelbo-debug-line"}, {"background: rgba(250, 186, 51, .20) !important", "color: #FABA33 !important"}},
        {{".ace_marker-layer .quelbo-debug-line-marker"},
         {"position: absolute", "background: rgba(250, 186, 51, .10) !important", "border-top: 1px solid rgba(250, 186, 51, .30)",
          "border-bottom: 1px solid rgba(250, 186, 51, .18)"}},
        {{".ace_marker-layer .ace_selection"}, {"background: rgba(250, 186, 51, .18) !important"}},
        {{".ace_scrollbar-v"}, {"width: 8px !important", "background: transparent !important"}},
        {{".ace_scrollbar-h"}, {"height: 8px !important", "background: transparent !important"}},
        {{".ace_scrollbar::-webkit-scrollbar"}, {"width: 8px", "height: 8px"}},
        {{".ace_scrollbar::-webkit-scrollbar-track"}, {"background: transparent"}},
        {{".ace_scrollbar::-webkit-scrollbar-thumb"},
         {"min-height: 24px", "background: rgba(" + thumb + ", .22)", "background-clip: content-box",
          "border: 2px solid transparent", "border-radius: 999px"}},
        {{".ace_scrollbar::-webkit-scrollbar-thumb:hover"}, {"background: rgba(" + thumb + ", .34)", "background-clip: content-box"}},
        {{".ace_scrollbar::-webkit-scrollbar-corner"}, {"background: transparent"}},
    };
    QStringList texts;
    for (const Rule &rule : rules)
        texts.append(ruleText(rule, QStringLiteral(",\n")));
    // With no overlay the result starts with an empty line, which CSS ignores.
    return overlayThemeCSS(theme, isDark) + u'\n' + texts.join(u'\n');
}

QString injectionScript(const QuelboEditorSettings &settings, QuelboAppTheme theme, bool isDark)
{
    // The CSS holds quotes and line breaks that would end the script's string literal early;
    // Base64 has neither.
    const QString css = QuelboTextUtil::base64EncodedUTF8(styleSheet(settings, theme, isDark));
    // A style element found by its id is refilled, so running the script again replaces the rules
    // instead of piling up copies. atob yields one character per byte, hence the decoding step,
    // without which a font name outside ASCII would be garbled. The page must already have its
    // head and its main object when this runs.
    return QStringLiteral(
               "(function(){var id='quelbo-iteration-nine-theme';var el=document.getElementById(id);"
               "if(!el){el=document.createElement('style');el.id=id;document.head.appendChild(el);}"
               "var b=atob('%1');var u=new Uint8Array(b.length);for(var i=0;i<b.length;i++)u[i]=b.charCodeAt(i);"
               "el.textContent=new TextDecoder('utf-8').decode(u);main.set_font_size('%2');return true;})()")
        .arg(css, QString::number(fontMetrics(settings).size));
}

// Works on a copy, so the page's dark flag and theme name don't leak into the shared settings.
QuelboEditorSettings settingsForPage(const QuelboEditorSettings &shared, bool isDark, const QString &aceThemeName)
{
    QuelboEditorSettings copy = shared;
    copy.isDark = isDark;
    copy.themeCss = aceThemeName;
    return copy;
}

// Empty when the theme resolves to no colours or its background is invalid, so the caller needs a
// colour of its own for that case.
std::optional<QColor> editorBackground(QuelboAppTheme theme, bool isDark)
{
    const auto resolved = QuelboEditorTheme::resolve(theme, isDark);
    if (!resolved || !resolved->background.isValid())
        return std::nullopt;
    return resolved->background;
}

// A theme "x" in dark mode gives index.html?theme=x&dark=1. An empty name drops the theme item,
// while the dark item is present either way.
QUrl pageURL(const QUrl &aceFolder, const QString &aceThemeName, bool isDark)
{
    QUrl url = QUrl::fromLocalFile(QDir(aceFolder.toLocalFile()).filePath(QStringLiteral("index.html")));
    QUrlQuery query;
    if (!aceThemeName.isEmpty())
        query.addQueryItem(QStringLiteral("theme"), aceThemeName);
    query.addQueryItem(QStringLiteral("dark"), isDark ? QStringLiteral("1") : QStringLiteral("0"));
    url.setQuery(query);
    return url;
}

} // namespace QuelboACEAppearance
