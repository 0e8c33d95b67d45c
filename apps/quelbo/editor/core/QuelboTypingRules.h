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
class QuelboTypingRules
{
public:
    explicit QuelboTypingRules(QuelboEditorLanguage language, int tabWidth = 4);

    static const QHash<QChar, QChar> &openingPairs();
    static const QSet<QChar> &closingCharacters();

    QuelboTypingAction insertNewline(const QString &text, const QList<QuelboTextRange> &selections) const;
    QuelboTypingAction insertTab(const QString &text, const QList<QuelboTextRange> &selections) const;
    QuelboTypingAction insertBacktab(const QString &text, const QList<QuelboTextRange> &selections) const;
    // typed replaces replacementRange (the selection when absent).
    QuelboTypingAction insertText(const QString &text, const QList<QuelboTextRange> &selections,
                                        const QString &typed,
                                        std::optional<QuelboTextRange> replacementRange = std::nullopt) const;
    QuelboTypingAction deleteBackward(const QString &text, const QList<QuelboTextRange> &selections) const;

    QuelboSelectionReplacement newlineReplacement(const QString &text, QuelboTextRange range) const;
    bool isBetweenHTMLTags(const QString &prefix, QStringView suffix) const;
    QuelboTypingAction shiftSelectedLines(const QString &text, const QList<QuelboTextRange> &selections,
                                                bool indent) const;
    // The rest of a closing tag when ">" finishes an opening tag at p.
    std::optional<QString> htmlClosingTag(const QString &text, qsizetype p) const;

private:
    QuelboEditorLanguage m_language;
    int m_tabWidth;
};
