/*
 * Defines the colours of the themes and keeps the user's choice of one. The manager reads the
 * stored name when it is built, and a switch announces itself, replaces the choice, announces the
 * result and then saves it. Views get theme colours from the manager's palette, while the
 * application's QPalette is one fixed dark set that does not vary with the theme.
 */
#include "QuelboTheme.h"

#include "apps/quelbo/foundation/QuelboEditorSettings.h"
#include "libs/platform/QuelboSettingsStore.h"

#include <QApplication>
#include <QPalette>

namespace {
const QString kThemeKey = QStringLiteral("Quelbo.AppTheme");
QColor rgb(double r, double g, double b) { return QColor::fromRgbF(float(r), float(g), float(b), 1.0f); }
} // namespace

namespace QuelboAppThemes {

QList<QuelboAppTheme> allCases()
{
    return {QuelboAppTheme::obsidian, QuelboAppTheme::midnight, QuelboAppTheme::pythonBlue, QuelboAppTheme::warmGraphite};
}

// These strings are what the settings store holds and what qHash works from. Changing one makes a
// choice saved under the old string unknown, and it then loads as midnight.
QString rawValue(QuelboAppTheme theme)
{
    switch (theme) {
    case QuelboAppTheme::obsidian: return QStringLiteral("obsidian");
    case QuelboAppTheme::midnight: return QStringLiteral("midnight");
    case QuelboAppTheme::pythonBlue: return QStringLiteral("pythonBlue");
    case QuelboAppTheme::warmGraphite: return QStringLiteral("warmGraphite");
    }
    return {};
}

std::optional<QuelboAppTheme> fromRaw(const QString &raw)
{
    // Searches by way of rawValue, so reading and writing can't disagree. A theme left out of
    // allCases could be saved but not read back.
    for (QuelboAppTheme theme : allCases()) {
        if (rawValue(theme) == raw)
            return theme;
    }
    return std::nullopt;
}

QuelboPalette palette(QuelboAppTheme theme)
{
    // The values fill QuelboPalette by position: accent, second accent, panel, canvas. Each canvas
    // is darker than its panel.
    switch (theme) {
    case QuelboAppTheme::obsidian:
        return {rgb(0.55, 0.45, 0.98), rgb(0.98, 0.73, 0.20), rgb(0.055, 0.05, 0.07), rgb(0.022, 0.02, 0.032)};
    case QuelboAppTheme::midnight:
        return {rgb(0.18, 0.53, 0.90), rgb(0.98, 0.73, 0.20), rgb(0.075, 0.095, 0.105), rgb(0.045, 0.06, 0.068)};
    case QuelboAppTheme::pythonBlue:
        return {rgb(0.12, 0.60, 0.96), rgb(1.00, 0.78, 0.22), rgb(0.035, 0.105, 0.165), rgb(0.025, 0.07, 0.115)};
    case QuelboAppTheme::warmGraphite:
        return {rgb(0.25, 0.64, 0.65), rgb(0.94, 0.59, 0.28), rgb(0.135, 0.125, 0.115), rgb(0.085, 0.08, 0.075)};
    }
    return {};
}

QuelboStatusColours statusColours(bool isDark)
{
    // Filled by position too: error, success, warning, info, stop. The stop colour is the same in
    // both appearances.
    if (isDark)
        return {QColor(229, 115, 90), QColor(74, 222, 128), QColor(255, 159, 10), QColor(10, 132, 255), QColor(255, 95, 87)};
    return {QColor(190, 70, 45), QColor(22, 163, 74), QColor(194, 106, 0), QColor(0, 122, 255), QColor(255, 95, 87)};
}

} // namespace QuelboAppThemes

QuelboThemeManager &QuelboThemeManager::shared()
{
    // Created on first use and never deleted, so it stays valid while other static objects are
    // destroyed at exit.
    static QuelboThemeManager *instance = new QuelboThemeManager;
    return *instance;
}

QuelboThemeManager::QuelboThemeManager(QObject *parent)
    : QObject(parent)
{
    const QJsonValue stored = QuelboSettingsStore::standard().value(kThemeKey);
    // A missing or non-string value reads as an empty string, which matches no theme and so gives
    // midnight.
    selectedTheme_ = QuelboAppThemes::fromRaw(stored.toString()).value_or(QuelboAppTheme::midnight);
}

void QuelboThemeManager::applyTheme(QuelboAppTheme theme)
{
    // Choosing the current theme again sends no signals and writes nothing.
    if (theme == selectedTheme_)
        return;
    // Slots of aboutToChange still read the old theme from palette(), and those of changed read
    // the new one. Moving the assignment would break one or the other.
    Q_EMIT aboutToChange();
    selectedTheme_ = theme;
    Q_EMIT changed();
    QuelboSettingsStore::standard().setValue(kThemeKey, QuelboAppThemes::rawValue(theme));
    applyDarkAppearance();
}

QString QuelboThemeManager::aceThemeName(QuelboAppTheme theme, bool isDark)
{
    if (isDark) {
        switch (theme) {
        case QuelboAppTheme::obsidian: return QStringLiteral("ace/theme/dracula");
        case QuelboAppTheme::pythonBlue: return QStringLiteral("ace/theme/cobalt");
        case QuelboAppTheme::warmGraphite: return QStringLiteral("ace/theme/gruvbox");
        // Midnight has no editor theme of its own and leaves the switch to use the editor setting,
        // as a light view does under any theme.
        case QuelboAppTheme::midnight: break;
        }
    }
    const QuelboEditorThemeChoice &preference = QuelboEditorSettingsStore::shared().settings().themePref;
    return isDark ? preference.themeCssDark : preference.themeCssLight;
}

void QuelboThemeManager::applyDarkAppearance()
{
    // Does nothing without a QApplication, as in a console program, since the palette set below
    // belongs to widgets.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    QPalette dark;
    const QColor window(0x1e, 0x1f, 0x22), base(0x16, 0x17, 0x19), text(0xe8, 0xe8, 0xea);
    // Without a group, setColor sets the active, inactive and disabled colours together. The
    // disabled colours further down must therefore come after these, or they would be overwritten.
    dark.setColor(QPalette::Window, window);
    dark.setColor(QPalette::WindowText, text);
    dark.setColor(QPalette::Base, base);
    dark.setColor(QPalette::AlternateBase, window);
    dark.setColor(QPalette::ToolTipBase, window);
    dark.setColor(QPalette::ToolTipText, text);
    dark.setColor(QPalette::Text, text);
    dark.setColor(QPalette::PlaceholderText, QColor(0x8a, 0x8b, 0x90));
    dark.setColor(QPalette::Button, QColor(0x2a, 0x2b, 0x2f));
    dark.setColor(QPalette::ButtonText, text);
    dark.setColor(QPalette::BrightText, Qt::white);
    dark.setColor(QPalette::Highlight, QColor(0x2e, 0x87, 0xe6));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    dark.setColor(QPalette::Link, QColor(0x5a, 0xa9, 0xff));
    dark.setColor(QPalette::Disabled, QPalette::Text, QColor(0x6a, 0x6b, 0x70));
    dark.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x6a, 0x6b, 0x70));
    dark.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x6a, 0x6b, 0x70));
    // Fusion embosses disabled menu text with a copy in the Light colour one
    // pixel off; on a dark surface that reads as a white shadow, so the copy
    // is drawn in no colour at all.
    dark.setColor(QPalette::Disabled, QPalette::Light, Qt::transparent);
    QApplication::setPalette(dark);
}
