#pragma once

#include <QList>
#include <QPointF>

// The native editor's selections (UTF-16 ranges) and scroll origin of one
// file, so a file shown again gets them back. Kept in memory only.
struct QuelboDocumentViewState {
    struct Range {
        qint64 location = 0;
        qint64 length = 0;
        bool operator==(const Range &) const = default;
    };

    QList<Range> selections;
    QPointF visibleOrigin;
};
