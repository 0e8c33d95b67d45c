/*
 * Turns the style's tokens into fonts, colours, pixel sizes and style sheet text. A colour asked
 * for by role and widget takes light or dark from the widget's palette, fits the selected theme to
 * that appearance, then maps the role to a theme, status or fixed colour. No colour is cached
 * here, so one fetched before a theme change stays old until it is asked for again. Fonts and
 * palettes come from the running application, which must exist first.
 */
#include "QuelboStyle.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QPalette>
#include <QRegularExpression>
#include <QScreen>
#include <QWidget>

namespace QuelboStyle {

QFont font(qreal points, QFont::Weight weight, bool monospaced)
{
    QFont f = monospaced ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : QGuiApplication::font();
    // The size goes through qtPointSize, so callers pass values of the type scale and must not
    // convert them first.
    f.setPointSizeF(qtPointSize(points));
    f.setWeight(weight);
    return f;
}

qreal qtPointSize(qreal points)
{
    // Qt draws a size of s points s * dpi / 72 pixels tall, and this inverts that. At 96 dpi, 11
    // becomes 8.25, which Qt draws 11 pixels tall. With no primary screen, 96 dpi is assumed.
    const QScreen *screen = QGuiApplication::primaryScreen();
    const qreal dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    return points * 72.0 / dpi;
}

// Lightness runs from 0 to 255, so the split is at the middle; a window of #1e1f22 has lightness
// 32 and counts as dark.
bool isDarkAppearance(const QPalette &appearance) { return appearance.color(QPalette::Window).lightness() < 128; }

QuelboPalette paletteInAppearance(const QuelboPalette &palette, const QPalette &appearance)
{
    // The themes are dark themselves, so a dark window shows them unchanged.
    if (isDarkAppearance(appearance))
        return palette;
    QuelboPalette colours = palette;
    colours.panel = appearance.color(QPalette::Window);
    // A factor of 106 divides the colour's value by 1.06: a window of value 240 gives a canvas of
    // about 226, still a little deeper than the panel. The accent stays as the theme has it.
    colours.canvas = appearance.color(QPalette::Window).darker(106);
    // A deeper gold keeps edges, underlines and active glyphs visible on light tiles.
    colours.gold = palette.gold.darker(118);
    return colours;
}

QColor withOpacity(QColor colour, qreal opacity)
{
    // Multiplies the alpha the colour already has instead of replacing it: 0.5 with an opacity of
    // 0.45 gives 0.225.
    colour.setAlphaF(float(colour.alphaF() * opacity));
    return colour;
}

QColor textTone(qreal opacity, bool isDark)
{
    // White on dark and black on light, so a tone reads on every surface of the theme.
    return isDark ? QColor::fromRgbF(1, 1, 1, float(opacity)) : QColor::fromRgbF(0, 0, 0, float(opacity));
}

QColor colour(QuelboColourRole role, const QuelboPalette &palette, bool isDark)
{
    const auto tone = [isDark](qreal opacity) { return textTone(opacity, isDark); };
    // There is no default case, so a compiler can warn about a role added without a colour. A
    // value outside the enum falls through to an invalid QColor.
    switch (role) {
    case QuelboColourRole::text: return tone(0.88);
    case QuelboColourRole::muted: return tone(0.5);
    case QuelboColourRole::faint: return tone(0.3);
    case QuelboColourRole::hairline: return tone(0.085);
    case QuelboColourRole::divider: return tone(0.14);
    case QuelboColourRole::hover: return tone(0.06);
    case QuelboColourRole::accent: return palette.blue;
    case QuelboColourRole::highlight: return palette.gold;
    case QuelboColourRole::selection: return withOpacity(palette.gold, 0.22);
    case QuelboColourRole::textSelection: return withOpacity(palette.blue, 0.45);
    case QuelboColourRole::panel: return palette.panel;
    case QuelboColourRole::canvas: return palette.canvas;
    // Status colours depend on isDark alone and ignore the palette, so isDark must describe the
    // same appearance the palette was fitted to.
    case QuelboColourRole::error: return QuelboAppThemes::statusColours(isDark).error;
    case QuelboColourRole::success: return QuelboAppThemes::statusColours(isDark).success;
    case QuelboColourRole::warning: return QuelboAppThemes::statusColours(isDark).warning;
    case QuelboColourRole::info: return QuelboAppThemes::statusColours(isDark).info;
    case QuelboColourRole::stop: return QuelboAppThemes::statusColours(isDark).stop;
    case QuelboColourRole::shadow: return QColor::fromRgbF(0, 0, 0, 0.35f);
    case QuelboColourRole::scrim: return QColor::fromRgbF(0, 0, 0, 0.22f);
    case QuelboColourRole::onAccent:
    case QuelboColourRole::tint: return QColor::fromRgbF(1, 1, 1);
    case QuelboColourRole::shade: return QColor::fromRgbF(0, 0, 0);
    }
    return {};
}

QColor colour(QuelboColourRole role, const QWidget *context)
{
    const QPalette appearance = context ? context->palette() : QGuiApplication::palette();
    // One appearance decides both the tones and the fitted palette; taking them from different
    // sources could put white text on a light panel.
    const bool dark = isDarkAppearance(appearance);
    return colour(role, paletteInAppearance(QuelboThemeManager::shared().palette(), appearance), dark);
}

int textWidth(const QWidget *widget, int characters)
{
    // An estimate from the average width: a run of wide letters can need more. The widget must not
    // be null here or in textHeight, unlike the context of colour.
    return widget->fontMetrics().averageCharWidth() * characters;
}

int textHeight(const QWidget *widget, int lines)
{
    return widget->fontMetrics().lineSpacing() * lines;
}

QString sheetColour(const QColor &colour)
{
    // Red, green and blue are written from 0 to 255 and alpha as a fraction, so an opaque
    // QColor(229, 115, 90) becomes "rgba(229,115,90,1)".
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(colour.red()).arg(colour.green()).arg(colour.blue()).arg(colour.alphaF());
}

QString sheet(const QString &text)
{
    // The three tables are built on the first call and kept. The scales share names with different
    // sizes ("small" is 6 as a space and 4 as a radius), so they can't be merged. A step added to
    // the header needs an entry here before a sheet can use it.
    static const QHash<QString, int> steps = {
        {QStringLiteral("hairline"), QuelboSpacing::hairline}, {QStringLiteral("tight"), QuelboSpacing::tight},
        {QStringLiteral("narrow"), QuelboSpacing::narrow},     {QStringLiteral("small"), QuelboSpacing::small},
        {QStringLiteral("regular"), QuelboSpacing::regular},   {QStringLiteral("medium"), QuelboSpacing::medium},
        {QStringLiteral("wide"), QuelboSpacing::wide},         {QStringLiteral("wider"), QuelboSpacing::wider},
        {QStringLiteral("broad"), QuelboSpacing::broad},       {QStringLiteral("section"), QuelboSpacing::section},
        {QStringLiteral("page"), QuelboSpacing::page},
    };
    static const QHash<QString, int> lines = {
        {QStringLiteral("hairline"), QuelboLine::hairline},
        {QStringLiteral("strong"), QuelboLine::strong},
        {QStringLiteral("bar"), QuelboLine::bar},
    };
    static const QHash<QString, int> radii = {
        {QStringLiteral("hairline"), QuelboRadius::hairline}, {QStringLiteral("tight"), QuelboRadius::tight},
        {QStringLiteral("narrow"), QuelboRadius::narrow},     {QStringLiteral("small"), QuelboRadius::small},
        {QStringLiteral("control"), QuelboRadius::control},   {QStringLiteral("row"), QuelboRadius::row},
        {QStringLiteral("card"), QuelboRadius::card},         {QStringLiteral("panel"), QuelboRadius::panel},
        {QStringLiteral("surface"), QuelboRadius::surface},   {QStringLiteral("popup"), QuelboRadius::popup},
        {QStringLiteral("pill"), QuelboRadius::pill},         {QStringLiteral("swatch"), QuelboRadius::swatch},
        {QStringLiteral("window"), QuelboRadius::window},
    };
    // The word boundary keeps longer words such as "inline(strong)" from matching. Names are
    // lowercase letters with no blanks inside the brackets, so "space( tight )" is left alone.
    static const QRegularExpression token(QStringLiteral("\\b(space|line|radius)\\(([a-z]+)\\)"));
    QString out;
    out.reserve(text.size());
    qsizetype from = 0;
    // One pass over the original text; replacements are not scanned again. For "padding:
    // space(tight)" it copies the 9 characters before the token, appends "2px" and moves `from` to
    // 21, just past the bracket.
    for (auto it = token.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        out += QStringView(text).mid(from, match.capturedStart() - from);
        const QString kind = match.captured(1);
        // The pattern admits just three kinds, so what is neither space nor line is a radius.
        const QHash<QString, int> &scale = kind == QLatin1String("space") ? steps : kind == QLatin1String("line") ? lines : radii;
        const auto step = scale.constFind(match.captured(2));
        out += step == scale.cend() ? match.captured(0) : QString::number(*step) + QStringLiteral("px");
        from = match.capturedEnd();
    }
    // Copies the tail after the last token, or the whole text when it has none.
    out += QStringView(text).mid(from);
    return out;
}

} // namespace QuelboStyle
