/*
 * Converts the app's enumerations between their typed values and the numbers or strings kept
 * outside the program. The texts live in tables indexed by the enum value, so a table's order and
 * its enum in the header must change together. The functions that take raw input answer nullopt
 * for what they don't know, except forPath(), which falls back to txt. The accessors index the
 * tables without a check and so rely on values named in the enum.
 */
#include "QuelboEditorPageEnums.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <array>

namespace QuelboEditorPageEnums {

std::optional<AppAppearance> AppAppearance::fromRaw(int raw)
{
    // Checked before the cast, since an enum can hold a number that has no name.
    if (raw < 0 || raw > 2)
        return std::nullopt;
    return AppAppearance{Value(raw)};
}

std::optional<AppAppearance> AppAppearance::fromJson(const QJsonValue &json)
{
    // toInteger() yields 0 for a number with a fraction, so 1.5 compares unequal and is refused
    // instead of becoming an appearance.
    if (!json.isDouble() || json.toDouble() != double(json.toInteger()))
        return std::nullopt;
    return fromRaw(int(json.toInteger()));
}

namespace {
// Position equals EditorFileType::Value: html is 0, txt is 8. These strings are also the raw
// values.
const std::array<const char *, 9> kFileTypes = {"html", "htm", "php", "css", "scss", "sass", "less", "js", "txt"};

struct ThemeText {
    const char *path;
    const char *name;
};
// Values start at 1, so entry i belongs to value i + 1: matrix is 22 and its path, ace/theme/gob,
// sits at index 21. Inserting a theme in the middle would give the stored numbers after it another
// meaning.
const std::array<ThemeText, 39> kThemes = {{
    {"ace/theme/chrome", "Chrome"},
    {"ace/theme/clouds", "Clouds (Light)"},
    {"ace/theme/crimson_editor", "Crimson"},
    {"ace/theme/dawn", "Dawn"},
    {"ace/theme/dreamweaver", "Dreamweaver"},
    {"ace/theme/eclipse", "Eclipse"},
    {"ace/theme/github", "GitHub"},
    {"ace/theme/iplastic", "IPlastic"},
    {"ace/theme/solarized_light", "Solarized (Light)"},
    {"ace/theme/textmate", "TextMate"},
    {"ace/theme/tomorrow", "Tomorrow"},
    {"ace/theme/xcode", "Xcode"},
    {"ace/theme/kuroir", "Kuroir"},
    {"ace/theme/katzenmilch", "KatzenMilch"},
    {"ace/theme/sqlserver", "SQL Server"},
    {"ace/theme/ambiance", "Ambiance"},
    {"ace/theme/chaos", "Chaos"},
    {"ace/theme/clouds_midnight", "Clouds (Dark)"},
    {"ace/theme/dracula", "Dracula"},
    {"ace/theme/cobalt", "Cobalt"},
    {"ace/theme/gruvbox", "GruvBox"},
    {"ace/theme/gob", "Matrix"},
    {"ace/theme/idle_fingers", "Idle Fingers"},
    {"ace/theme/kr_theme", "Kr"},
    {"ace/theme/merbivore", "Merbivore"},
    {"ace/theme/merbivore_soft", "Merbivore (Soft)"},
    {"ace/theme/mono_industrial", "Mono Industrial"},
    {"ace/theme/monokai", "Monokai"},
    {"ace/theme/nord_dark", "Nord"},
    {"ace/theme/one_dark", "One"},
    {"ace/theme/pastel_on_dark", "Pastel"},
    {"ace/theme/solarized_dark", "Solarized (Dark)"},
    {"ace/theme/terminal", "Terminal"},
    {"ace/theme/tomorrow_night", "Tomorrow (Night)"},
    {"ace/theme/tomorrow_night_blue", "Tomorrow (Blue)"},
    {"ace/theme/tomorrow_night_bright", "Tomorrow (Bright)"},
    {"ace/theme/tomorrow_night_eighties", "Tomorrow (80s)"},
    {"ace/theme/twilight", "Twilight"},
    {"ace/theme/vibrant_ink", "Vibrant InK"},
}};

// One text per EditorLayerError::Value, in the same order. Rewording one also changes the key its
// translation is found under.
const std::array<const char *, 17> kErrorTexts = {
    "Your username can't contain the character '%@'",
    "Sorry. Something went wrong. Please try again",
    "The folder name cannot be blank",
    "The service provider could not be connected successfully",
    "No data was returned with that action",
    "No URL was provided",
    "We cannot load that url at the moment",
    "We cannot close the current session",
    "We cannot save the current file session.",
    "We cannot save the no_multiple_session.",
    "We cannot find the connected editor window (WK View)",
    "We cannot find the connected server viewer window",
    "We cannot find the connected editor window (EditorView)",
    "We cannot find the connected document manager",
    "We service provider failed to update. Please try again...",
    "No data was returned. Please check your login credentials...",
    "No compact editor was found.",
};
} // namespace

std::optional<EditorFileType> EditorFileType::fromRaw(const QString &raw)
{
    for (size_t i = 0; i < kFileTypes.size(); ++i) {
        if (raw == QLatin1String(kFileTypes[i]))
            return EditorFileType{Value(i)};
    }
    return std::nullopt;
}

EditorFileType EditorFileType::forPath(const QString &path)
{
    // suffix() is what follows the last dot: "app.min.js" gives js, while "page.HTML" and a name
    // with no extension give txt.
    return fromRaw(QFileInfo(path).suffix()).value_or(EditorFileType{txt});
}

QString EditorFileType::rawValue() const { return QLatin1String(kFileTypes[size_t(value)]); }

std::optional<AceTheme> AceTheme::fromRaw(int raw)
{
    // 0 is refused as well as 40: the lowest raw value is 1.
    if (raw < 1 || raw > int(kThemes.size()))
        return std::nullopt;
    return AceTheme{Value(raw)};
}

std::optional<AceTheme> AceTheme::fromJson(const QJsonValue &json)
{
    if (!json.isDouble() || json.toDouble() != double(json.toInteger()))
        return std::nullopt;
    return fromRaw(int(json.toInteger()));
}

QList<AceTheme> AceTheme::allCases()
{
    QList<AceTheme> all;
    // The cast relies on the enum having no gaps from 1 to the table's size.
    for (int raw = 1; raw <= int(kThemes.size()); ++raw)
        all.append(AceTheme{Value(raw)});
    return all;
}

QString AceTheme::themePath() const { return QLatin1String(kThemes[size_t(value) - 1].path); }
QString AceTheme::displayName() const { return QLatin1String(kThemes[size_t(value) - 1].name); }

QString EditorLayerError::errorDescription() const
{
    const char *english = kErrorTexts[size_t(value)];
    // The English text is its own translation key.
    QString text = QCoreApplication::translate("QuelboEditorPageEnums", english);
    // Filled in after the lookup, so a translation has to keep the %@ placeholder.
    if (value == invalidCharacterFound)
        text.replace(QLatin1String("%@"), QString(character));
    return text;
}

} // namespace QuelboEditorPageEnums

namespace {
// Indexed by QuelboKeyBinding::Value, as is kBindingIds below; a new scheme needs an entry in
// both, in the enum and in allCases().
const std::array<const char *, 5> kBindings = {"Ace", "Vim", "Emacs", "Sublime", "VSCode"};
const std::array<const char *, 5> kBindingIds = {"", "ace/keyboard/vim", "ace/keyboard/emacs", "ace/keyboard/sublime",
                                                 "ace/keyboard/vscode"};
} // namespace

std::optional<QuelboKeyBinding> QuelboKeyBinding::fromRaw(const QString &raw)
{
    for (size_t i = 0; i < kBindings.size(); ++i) {
        // Exact match: "Vim" is found, "vim" gives nullopt.
        if (raw == QLatin1String(kBindings[i]))
            return QuelboKeyBinding{Value(i)};
    }
    return std::nullopt;
}

QList<QuelboKeyBinding> QuelboKeyBinding::allCases()
{
    return {QuelboKeyBinding{Ace}, QuelboKeyBinding{Vim}, QuelboKeyBinding{Emacs}, QuelboKeyBinding{Sublime}, QuelboKeyBinding{VSCode}};
}

QString QuelboKeyBinding::rawValue() const { return QLatin1String(kBindings[size_t(value)]); }
QString QuelboKeyBinding::id() const { return QLatin1String(kBindingIds[size_t(value)]); }
