/*
 * Keeps both output texts and builds one list from them on the first segments() call, with error
 * lines numbered on from the output lines.
 */
#include "QuelboRunSegmentList.h"

QuelboRunSegmentList::QuelboRunSegmentList(QString standardOutput, QString standardError)
    : standardOutput_(std::move(standardOutput)), standardError_(std::move(standardError))
{
}

const QList<QuelboRunSegment> &QuelboRunSegmentList::segments() const
{
    if (!built_) {
        QList<QuelboRunSegment> list;
        QuelboRunSegment::appendSegments(standardOutput_, false, list);
        QuelboRunSegment::appendSegments(standardError_, true, list);
        built_ = std::move(list);
    }
    return *built_;
}
