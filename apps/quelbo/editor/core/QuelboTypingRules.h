#pragma once

#include "QuelboEditorLanguage.h"
#include "QuelboTypingAction.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <optional>

// Return, Tab, Backtab, typed characters and Backspace of the code view, for
// one cursor and for several, as pure functions of the text and the active
// selections (two or more ranges mean several cursors).
class QuelboNativeTypingRules
{
public:
    explicit QuelboNativeTypingRules(QuelboNativeLanguage language, int tabWidth = 4);

    static const QHash<QChar, QChar> &openingPairs();
    static const QSet<QChar> &closingCharacters();

    QuelboNativeTypingAction insertNewline(const QString &text, const QList<QuelboNativeTextRange> &selections) const;
    QuelboNativeTypingAction insertTab(const QString &text, const QList<QuelboNativeTextRange> &selections) const;
    QuelboNativeTypingAction insertBacktab(const QString &text, const QList<QuelboNativeTextRange> &selections) const;
    // typed replaces replacementRange (the selection when absent).
    QuelboNativeTypingAction insertText(const QString &text, const QList<QuelboNativeTextRange> &selections,
                                        const QString &typed,
                                        std::optional<QuelboNativeTextRange> replacementRange = std::nullopt) const;
    QuelboNativeTypingAction deleteBackward(const QString &text, const QList<QuelboNativeTextRange> &selections) const;

    QuelboNativeSelectionReplacement newlineReplacement(const QString &text, QuelboNativeTextRange range) const;
    bool isBetweenHTMLTags(const QString &prefix, QStringView suffix) const;
    QuelboNativeTypingAction shiftSelectedLines(const QString &text, const QList<QuelboNativeTextRange> &selections,
                                                bool indent) const;
    // The rest of a closing tag when ">" finishes an opening tag at p.
    std::optional<QString> htmlClosingTag(const QString &text, qsizetype p) const;

private:
    QuelboNativeLanguage m_language;
    int m_tabWidth;
};
