#pragma once

#include "QuelboRunSegment.h"

#include <QList>
#include <QString>

#include <optional>

// A finished run's output by lines (standard output first, then standard
// error), cut only when first asked for: a run that printed a million lines
// costs no list until a view shows them.
class QuelboRunSegmentList {
public:
    QuelboRunSegmentList() = default;
    QuelboRunSegmentList(QString standardOutput, QString standardError);

    const QList<QuelboRunSegment> &segments() const;
    // The texts the lines are cut from (a view may walk them a slice at a time).
    const QString &standardOutput() const { return standardOutput_; }
    const QString &standardError() const { return standardError_; }
    bool isEmpty() const { return standardOutput_.isEmpty() && standardError_.isEmpty(); }

    bool operator==(const QuelboRunSegmentList &other) const
    {
        return standardOutput_ == other.standardOutput_ && standardError_ == other.standardError_;
    }

private:
    QString standardOutput_;
    QString standardError_;
    mutable std::optional<QList<QuelboRunSegment>> built_;
};
