#pragma once

#include "apps/quelbo/workspace/model/QuelboActiveEditor.h"

#include <QList>
#include <QString>
#include <QStringList>

// What the Editing pane offers and says, apart from its widgets.
namespace QuelboEditingPaneContent {

// One entry of a picker: what it shows and what it stores.
struct Choice {
    QString label;
    QString value;
    bool operator==(const Choice &) const = default;
};

QList<Choice> keymaps();
// The light themes (the first fifteen editor themes) and the dark ones.
QList<Choice> lightThemes();
QList<Choice> darkThemes();
// The monospaced families installed, sorted, with the default family first
// when it is installed.
QStringList fontFamilies();
inline const QString defaultFontFamily = QStringLiteral("DejaVu Sans Mono");
QList<int> fontSizes();

QList<QuelboEditorEngine> engines();
QString engineLabel(QuelboEditorEngine engine);
QString engineCaption(QuelboEditorEngine engine);
QString autoSaveCaption(bool autoSave);

// The row of a stored value, or -1 when the picker offers no such choice
// (the picker then shows no selection until the user picks one).
int indexOf(const QList<Choice> &choices, const QString &value);

// The section titles shown for an engine: "Shortcuts" only for the web editor.
QStringList sectionTitles(QuelboEditorEngine engine);

} // namespace QuelboEditingPaneContent
