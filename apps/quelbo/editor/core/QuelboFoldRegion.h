#pragma once

#include "QuelboTextRange.h"

#include <QHash>
#include <QString>

// One foldable block: its first line stays visible, the hidden range vanishes
// while it is folded.
struct QuelboFoldRegion
{
    int startLine = 0;
    int endLine = 0;
    QuelboTextRange hiddenCharacterRange;

    // "start:end:location:length": a fold survives only edits that keep all four.
    QString key() const
    {
        return QStringLiteral("%1:%2:%3:%4")
            .arg(startLine)
            .arg(endLine)
            .arg(hiddenCharacterRange.location)
            .arg(hiddenCharacterRange.length);
    }
    bool operator==(const QuelboFoldRegion &) const = default;
};

inline size_t qHash(const QuelboFoldRegion &region, size_t seed = 0)
{
    return qHashMulti(seed, region.startLine, region.endLine, region.hiddenCharacterRange.location,
                      region.hiddenCharacterRange.length);
}
