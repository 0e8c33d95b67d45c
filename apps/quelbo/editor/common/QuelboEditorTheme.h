#pragma once

#include "apps/quelbo/editor/core/QuelboSyntaxRole.h"
#include "apps/quelbo/foundation/widgets/QuelboTheme.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

// The thirteen colours the native editor paints with, read from one of the
// web editor's theme files (a script carrying the theme's CSS) so both
// editors show the same theme.
struct QuelboEditorTheme {
    QColor background;
    QColor foreground;
    QColor gutterBackground;
    QColor gutterForeground;
    QColor cursor;
    QColor selection;
    QColor keyword;
    QColor number;
    QColor function;
    QColor string;
    QColor comment;
    QColor type;
    QColor attribute;

    bool operator==(const QuelboEditorTheme &) const = default;

    struct CSSBlock {
        QString selectors;
        QString declarations;
    };

    // The folder holding the theme files ("theme-NAME.js") among the resources.
    static QString themeFolder();
    // "ace/theme/monokai" → the parsed "theme-monokai.js" of the folder: the
    // name is the last "/"-separated part, the whole path when it has none.
    // A file's text is parsed once and kept until the file changes, because
    // the editor, the notebook preview and the theme previews resolve often.
    static std::optional<QuelboEditorTheme> load(const QString &aceThemePath, const QString &folder = themeFolder());
    // How many times a theme file has been parsed in this process.
    static qint64 themeFileParses();
    static std::optional<QuelboEditorTheme> fromAceThemeSource(const QString &source);
    static QList<CSSBlock> cssBlocks(const QString &text);
    static std::optional<QColor> declaredColor(const QString &propertyPattern, const QString &declarations);
    static bool selectorListMatchesRoot(const QString &selectors, const QString &rootSelector);
    static std::optional<QColor> color(const QString &css);
    static QuelboEditorTheme midnight(const std::optional<QuelboEditorTheme> &basedOn);

    // The theme of an application theme in a dark or light view, or none
    // when its file cannot be read. The editor preferences are read at each
    // call, so a change of the user's editor themes shows at the next one.
    static QString aceThemeName(QuelboAppTheme appTheme, bool isDark);
    static std::optional<QuelboEditorTheme> resolve(QuelboAppTheme appTheme, bool isDark);

    // A role's colour with a theme, or the system colours without one.
    static QColor syntaxColor(QuelboSyntaxRole role, const std::optional<QuelboEditorTheme> &theme);
    QColor color(QuelboSyntaxColor slot) const;
};
