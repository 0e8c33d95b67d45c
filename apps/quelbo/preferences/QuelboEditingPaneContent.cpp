#include "QuelboEditingPaneContent.h"

#include "apps/quelbo/foundation/QuelboEditorPageEnums.h"

#include <QFontDatabase>

namespace QuelboEditingPaneContent {

QList<Choice> keymaps()
{
    QList<Choice> choices;
    for (const QuelboKeyBinding &binding : QuelboKeyBinding::allCases())
        choices.append({binding.rawValue(), binding.id()});
    return choices;
}

namespace {
QList<Choice> themes(bool dark)
{
    using QuelboEditorPageEnums::AceTheme;
    QList<Choice> choices;
    const QList<AceTheme> all = AceTheme::allCases();
    for (qsizetype i = 0; i < all.size(); ++i)
        if ((i >= 15) == dark)
            choices.append({all[i].displayName(), all[i].themePath()});
    return choices;
}
} // namespace

QList<Choice> lightThemes() { return themes(false); }
QList<Choice> darkThemes() { return themes(true); }

QStringList fontFamilies()
{
    QStringList families;
    for (const QString &family : QFontDatabase::families())
        if (QFontDatabase::isFixedPitch(family) && !QFontDatabase::isPrivateFamily(family))
            families.append(family);
    families.sort(Qt::CaseInsensitive);
    families.removeDuplicates();
    if (families.removeAll(defaultFontFamily) > 0)
        families.prepend(defaultFontFamily);
    return families;
}

QList<int> fontSizes() { return {9, 10, 11, 12, 13, 14, 15, 21, 25}; }

QList<QuelboEditorEngine> engines() { return {QuelboEditorEngine::ace, QuelboEditorEngine::native}; }

QString engineLabel(QuelboEditorEngine engine)
{
    return engine == QuelboEditorEngine::native ? QStringLiteral("Native") : QStringLiteral("ACE");
}

QString engineCaption(QuelboEditorEngine engine)
{
    return engine == QuelboEditorEngine::native
               ? QStringLiteral("A native editor with system text input, accessibility, undo, and line numbers.")
               : QStringLiteral("The established web editor with completion, folding, and multiple cursors.");
}

QString autoSaveCaption(bool autoSave)
{
    return autoSave ? QStringLiteral("Files are saved automatically when you switch to another file.")
                    : QStringLiteral("Quelbo asks whether to save before switching away from or closing an edited file.");
}

int indexOf(const QList<Choice> &choices, const QString &value)
{
    for (qsizetype i = 0; i < choices.size(); ++i)
        if (choices[i].value == value)
            return int(i);
    return -1;
}

QStringList sectionTitles(QuelboEditorEngine engine)
{
    QStringList titles{QStringLiteral("Editor Engine")};
    if (engine == QuelboEditorEngine::ace)
        titles.append(QStringLiteral("Shortcuts"));
    titles << QStringLiteral("Editor Surface") << QStringLiteral("Typography") << QStringLiteral("Syntax Palette")
           << QStringLiteral("Document Saving");
    return titles;
}

} // namespace QuelboEditingPaneContent
