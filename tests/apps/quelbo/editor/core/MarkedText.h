/*
 * Converts between marked strings and plain text with ranges, so that parse and render undo each
 * other for selections that do not overlap. Offsets count UTF-16 units of the text without its
 * marks.
 */
#pragma once

#include "apps/quelbo/editor/core/QuelboTextRange.h"

#include <QList>
#include <QString>

// Texts with their selections written in: "‸" is a caret, "⟦" and "⟧" enclose
// a selected range. Lets a table row show text and cursors at one glance.
struct MarkedText
{
    QString text;
    QList<QuelboTextRange> selections;

    static MarkedText parse(const QString &marked)
    {
        MarkedText result;
        qsizetype openAt = -1;
        for (QChar c : marked) {
            if (c == QChar(0x2038)) {
                result.selections.append({result.text.size(), 0});
            } else if (c == QChar(0x27E6)) {
                openAt = result.text.size();
            } else if (c == QChar(0x27E7)) {
                // Marks are never added to the text, so its size is the current offset: "a⟦bc⟧d"
                // gives {1, 2}. An opening bracket must come first.
                result.selections.append({openAt, result.text.size() - openAt});
            } else {
                result.text += c;
            }
        }
        return result;
    }

    QString render() const
    {
        QString out = text;
        QList<QuelboTextRange> sorted = selections;
        // Inserting from the back keeps the offsets of earlier ranges valid.
        std::ranges::sort(sorted, [](const auto &a, const auto &b) { return a.location > b.location; });
        for (const auto &range : sorted) {
            if (range.isEmpty()) {
                out.insert(range.location, QChar(0x2038));
            } else {
                // The closing bracket goes in first, since an opening one would shift the end by
                // one.
                out.insert(range.end(), QChar(0x27E7));
                out.insert(range.location, QChar(0x27E6));
            }
        }
        return out;
    }
};
