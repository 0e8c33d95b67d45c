/*
 * Presents snapshots as list rows identified by content hash, so the base model can match rows
 * between listings; data() builds each row's text from the save time and label.
 */
#include "QuelboLocalHistorySnapshotsModel.h"

#include <QLocale>

QuelboLocalHistorySnapshotsModel::QuelboLocalHistorySnapshotsModel(QObject *parent)
    : QuelboRowListModel([](const QuelboLocalHistorySnapshot &snapshot) { return snapshot.contentHash; }, parent)
{
}

QString QuelboLocalHistorySnapshotsModel::savedAtText(const QDateTime &savedAt)
{
    const QLocale locale;
    // The store stamps times in UTC; readers expect their own clock.
    const QDateTime local = savedAt.toLocalTime();
    // The locale's own time pattern, with the seconds it leaves out of its short form.
    QString timeFormat = locale.timeFormat(QLocale::ShortFormat);
    // A pattern that already has seconds is kept, otherwise "HH:mm" becomes "HH:mm:ss" and "h:mm
    // AP" becomes "h:mm:ss AP".
    if (!timeFormat.contains(QLatin1Char('s')))
        timeFormat.replace(QLatin1String("mm"), QLatin1String("mm:ss"));
    return locale.toString(local.date(), QLocale::ShortFormat) + QLatin1Char(' ') + locale.toString(local.time(), timeFormat);
}

QVariant QuelboLocalHistorySnapshotsModel::data(const QModelIndex &index, int role) const
{
    // Keeps invalid, out-of-range and child indexes from reaching rowAt().
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const QuelboLocalHistorySnapshot &snapshot = rowAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        // A version another writer made says who, beside its time.
        return snapshot.label.isEmpty() ? savedAtText(snapshot.savedAt)
                                        : savedAtText(snapshot.savedAt) + QStringLiteral(" \u00b7 ") + snapshot.label;
    case Qt::ToolTipRole:
        return snapshot.contentHash;
    case ShortHashRole:
        // A shorter hash would come back whole.
        return snapshot.contentHash.left(10);
    default:
        return {};
    }
}
