#pragma once

#include "QuelboEditorLanguage.h"
#include "QuelboTextRange.h"

#include <QString>

#include <optional>

// One change made through the view's ordinary change path (one undo step),
// followed by a new selection.
struct QuelboTextChange
{
    QuelboTextRange range;
    QString replacement;
    QuelboTextRange selection;

    QString applied(const QString &text) const
    {
        return QString(text).replace(range.location, range.length, replacement);
    }
    bool operator==(const QuelboTextChange &) const = default;
};

// The line and text commands of the code view, as pure functions of the text,
// the selected range and the language. Extra cursors are not considered.
namespace QuelboLineCommands {

struct Outcome
{
    std::optional<QuelboTextChange> change;
    bool beep = false;  // the command does not apply to the language
};

// "togglecomment", "duplicateSelection", "movelinesup", "movelinesdown",
// "joinlines" and "togglecase"; no value for any other name.
std::optional<Outcome> perform(const QString &commandName, const QString &text, QuelboTextRange selection,
                               QuelboEditorLanguage language);

Outcome toggleComment(const QString &text, QuelboTextRange selection, QuelboEditorLanguage language);
std::optional<QuelboTextChange> duplicateSelection(const QString &text, QuelboTextRange selection);
std::optional<QuelboTextChange> moveLines(const QString &text, QuelboTextRange selection, bool down);
std::optional<QuelboTextChange> joinLines(const QString &text, QuelboTextRange selection);
std::optional<QuelboTextChange> toggleCase(const QString &text, QuelboTextRange selection);

} // namespace QuelboLineCommands
