#pragma once

#include "apps/quelbo/foundation/QuelboEditorSettings.h"
#include "apps/quelbo/foundation/widgets/QuelboTheme.h"

#include <QColor>
#include <QString>
#include <QUrl>

#include <optional>

// The editor page's look, as pure functions of the settings and the theme.
namespace QuelboACEAppearance {

struct FontMetrics {
    int size = 14;
    int lineHeight = 23;
    QString familyText;
    bool operator==(const FontMetrics &) const = default;
};

// Size at least 8; line height size × 1.62 rounded half away from zero; the
// family in double quotes (quotes removed, trimmed, the Mac fonts replaced by
// their Linux stand-in) before the fallback list, or the list alone.
FontMetrics fontMetrics(const QuelboEditorSettings &settings);
QString fallbackFamilies();

// The midnight overlay's fixed dark colours belong to the dark appearance
// only: laid under a light ACE theme they hide its dark text.
bool hasOverlay(QuelboAppTheme theme, bool isDark);

// The ACE theme name and "|overlay" when the overlay applies, "|own" otherwise.
QString themeKey(const QString &aceThemeName, QuelboAppTheme theme, bool isDark);

// The fixed colours laid over the page when the overlay applies; empty otherwise.
QString overlayThemeCSS(QuelboAppTheme theme, bool isDark);
// The whole injected style sheet: the overlay, then the font, gutter-mark,
// selection and scrollbar rules (scrollbar thumbs light on a dark page, dark
// on a light one).
QString styleSheet(const QuelboEditorSettings &settings, QuelboAppTheme theme, bool isDark);

// The script that writes the style sheet into the page's style element and
// sets the font size.
QString injectionScript(const QuelboEditorSettings &settings, QuelboAppTheme theme, bool isDark);

// A copy of the shared settings with the appearance the page is to show; the
// shared record is never changed.
QuelboEditorSettings settingsForPage(const QuelboEditorSettings &shared, bool isDark, const QString &aceThemeName);

// The colour the editor itself paints its text on in this appearance: the
// overlay's when it applies, else the ACE theme's own; none when the theme's
// file cannot be read.
std::optional<QColor> editorBackground(QuelboAppTheme theme, bool isDark);

// The page's address in the editor folder, carrying the ACE theme it opens
// with and whether the appearance is dark, so that its first painted frame
// already has them.
QUrl pageURL(const QUrl &aceFolder, const QString &aceThemeName, bool isDark);

} // namespace QuelboACEAppearance
