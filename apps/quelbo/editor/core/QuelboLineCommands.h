#pragma once

#include "QuelboEditorLanguage.h"
#include "QuelboTextRange.h"

#include <QString>

#include <optional>

// One change made through the view's ordinary change path (one undo step),
// followed by a new selection.
struct QuelboNativeTextChange
{
    QuelboNativeTextRange range;
    QString replacement;
    QuelboNativeTextRange selection;

    QString applied(const QString &text) const
    {
        return QString(text).replace(range.location, range.length, replacement);
    }
    bool operator==(const QuelboNativeTextChange &) const = default;
};

// The line and text commands of the code view, as pure functions of the text,
// the selected range and the language. Extra cursors are not considered.
namespace QuelboNativeLineCommands {

struct Outcome
{
    std::optional<QuelboNativeTextChange> change;
    bool beep = false;  // the command does not apply to the language
};

// "togglecomment", "duplicateSelection", "movelinesup", "movelinesdown",
// "joinlines" and "togglecase"; no value for any other name.
std::optional<Outcome> perform(const QString &commandName, const QString &text, QuelboNativeTextRange selection,
                               QuelboNativeLanguage language);

Outcome toggleComment(const QString &text, QuelboNativeTextRange selection, QuelboNativeLanguage language);
std::optional<QuelboNativeTextChange> duplicateSelection(const QString &text, QuelboNativeTextRange selection);
std::optional<QuelboNativeTextChange> moveLines(const QString &text, QuelboNativeTextRange selection, bool down);
std::optional<QuelboNativeTextChange> joinLines(const QString &text, QuelboNativeTextRange selection);
std::optional<QuelboNativeTextChange> toggleCase(const QString &text, QuelboNativeTextRange selection);

} // namespace QuelboNativeLineCommands
