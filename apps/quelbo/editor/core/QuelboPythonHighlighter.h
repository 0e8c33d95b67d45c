#pragma once

#include "QuelboEditorLanguage.h"
#include "QuelboSyntaxRole.h"
#include "QuelboTextRange.h"

#include <QList>
#include <QString>

#include <functional>

// Regular-expression syntax rules per language and the matching that turns
// them into coloured spans. Strings and comments are protected: whichever
// starts first wins, and nothing else is coloured inside them.
class QuelboPythonHighlighter
{
public:
    struct Rule
    {
        const char16_t *pattern;
        QuelboSyntaxRole role;
        int captureGroup;
    };

    struct Match
    {
        QuelboSyntaxRole role;
        QuelboTextRange range;
        bool operator==(const Match &) const = default;
    };

    // Texts up to this many UTF-16 units are highlighted whole; longer ones
    // only around what is visible.
    static constexpr qsizetype fullHighlightLimit = 300000;

    static QList<Rule> rules(QuelboEditorLanguage language);

    // Hands every span within range to body, other spans first (by location,
    // rule order at equal location), then the protected ones. The ends of the
    // range count as the ends of the text for anchors and look-around.
    static void enumerateHighlights(QuelboEditorLanguage language, const QString &text,
                                    QuelboTextRange range,
                                    const std::function<void(QuelboSyntaxRole, QuelboTextRange)> &body);
    // The same spans as a list, in emission order.
    static QList<Match> highlights(QuelboEditorLanguage language, const QString &text, QuelboTextRange range);

    // The range an editor recolours: the whole text up to the limit, else the
    // whole lines around the visible characters.
    static QuelboTextRange rangeToHighlight(const QString &text, QuelboTextRange visibleCharacters);
};
