#pragma once

#include "QuelboLocalHistorySnapshot.h"

#include "libs/utilities/QuelboRowListModel.h"

#include <QDateTime>
#include <QString>

// A file's saved versions, newest first, as a list model keyed by content
// hash: the display text is the save time (for type-ahead), the tooltip the
// whole hash. A new listing changes only the rows that changed, so the list
// keeps its place and its current row as versions are added.
class QuelboLocalHistorySnapshotsModel : public QuelboRowListModel<QuelboLocalHistorySnapshot> {
public:
    enum Role { ShortHashRole = Qt::UserRole + 1 };

    explicit QuelboLocalHistorySnapshotsModel(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // A snapshot's save time as the rows and the comparison name it: the
    // locale's short date and its time with seconds.
    static QString savedAtText(const QDateTime &savedAt);
};
