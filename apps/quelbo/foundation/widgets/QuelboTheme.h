#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

enum class QuelboAppTheme { obsidian, midnight, pythonBlue, warmGraphite };

// Four colours every view draws its chrome with.
struct QuelboPalette {
    QColor blue;   // the accent
    QColor gold;   // the second accent
    QColor panel;  // panels and surfaces
    QColor canvas; // the deepest background
    bool operator==(const QuelboPalette &) const = default;
};

// The colours that say how something went, the same in every theme; each
// has a shade for the dark appearance and a deeper one for the light.
struct QuelboStatusColours {
    QColor error;
    QColor success;
    QColor warning;
    QColor info;
    QColor stop;
    bool operator==(const QuelboStatusColours &) const = default;
};

namespace QuelboAppThemes {
QList<QuelboAppTheme> allCases();
QString rawValue(QuelboAppTheme theme);
std::optional<QuelboAppTheme> fromRaw(const QString &raw); // exact, case-sensitive
QuelboPalette palette(QuelboAppTheme theme);
QuelboStatusColours statusColours(bool isDark);
} // namespace QuelboAppThemes

inline size_t qHash(QuelboAppTheme theme, size_t seed = 0) { return qHash(QuelboAppThemes::rawValue(theme), seed); }

// The selected application theme, persisted under "Quelbo.AppTheme". All
// themes are dark. Main thread only.
class QuelboThemeManager : public QObject {
    Q_OBJECT
public:
    static QuelboThemeManager &shared();

    // Reads the stored choice once; `midnight` when none or unknown.
    explicit QuelboThemeManager(QObject *parent = nullptr);

    QuelboAppTheme selectedTheme() const { return selectedTheme_; }
    QuelboPalette palette() const { return QuelboAppThemes::palette(selectedTheme_); }
    void applyTheme(QuelboAppTheme theme);
    // The editor theme path for the selected theme in a dark or light view.
    QString aceThemeName(bool isDark) const { return aceThemeName(selectedTheme_, isDark); }
    // The same for any theme.
    static QString aceThemeName(QuelboAppTheme theme, bool isDark);

    // Gives the running application the dark appearance.
    static void applyDarkAppearance();

Q_SIGNALS:
    void aboutToChange();
    void changed();

private:
    QuelboAppTheme selectedTheme_ = QuelboAppTheme::midnight;
};
