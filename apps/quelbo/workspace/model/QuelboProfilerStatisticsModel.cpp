/*
 * Formats profiler entries for the statistics table. setEntries() records the path prefix and the
 * project's files beside the rows, and data() combines them with an entry to produce its location,
 * tooltip and project flag.
 */
#include "QuelboProfilerStatisticsModel.h"

QuelboProfilerStatisticsModel::QuelboProfilerStatisticsModel(QObject *parent)
    : QuelboRowListModel(&QuelboProfilerStatisticsModel::key, parent)
{
}

// Leaves out the timings, so a function measured again in a new run keeps its key.
QString QuelboProfilerStatisticsModel::key(const QuelboProfilerEntry &entry)
{
    return entry.file + u':' + QString::number(entry.line) + u':' + entry.function;
}

QString QuelboProfilerStatisticsModel::formattedTime(double seconds)
{
    // From one second up the time is in seconds: 1.5 gives "1.500s", while 0.0125 gives "12.5ms".
    if (seconds >= 1)
        return QString::asprintf("%.3fs", seconds);
    return QString::asprintf("%.1fms", seconds * 1000);
}

QString QuelboProfilerStatisticsModel::callsText(const QuelboProfilerEntry &entry)
{
    // One number is enough when both counts agree; otherwise 12 calls with 4 primitive ones read
    // "12/4".
    if (entry.calls == entry.primitiveCalls)
        return QString::number(entry.calls);
    return QString::number(entry.calls) + u'/' + QString::number(entry.primitiveCalls);
}

QString QuelboProfilerStatisticsModel::locationText(const QuelboProfilerEntry &entry, const QString &prefix)
{
    const QString file = entry.file.startsWith(prefix) ? entry.file.mid(prefix.size()) : entry.file;
    return file + u':' + QString::number(entry.line);
}

void QuelboProfilerStatisticsModel::setEntries(const QList<QuelboProfilerEntry> &entries, const QString &prefix,
                                               const std::function<bool(const QuelboProfilerEntry &)> &isProjectFile)
{
    // Kept by file, so one entry accepted by the predicate marks all entries of the same file.
    QSet<QString> projectFiles;
    for (const QuelboProfilerEntry &entry : entries)
        if (isProjectFile(entry))
            projectFiles.insert(entry.file);
    // Prefix and project files shape what data() returns but are not part of the entries, so
    // comparing rows cannot reveal their change. The rows present are announced as changed
    // instead.
    if (prefix != prefix_ || projectFiles != projectFiles_) {
        // Both are stored before the signal, because views may call data() while handling it.
        prefix_ = prefix;
        projectFiles_ = std::move(projectFiles);
        if (rowCount() > 0)
            Q_EMIT dataChanged(index(0), index(rowCount() - 1));
    }
    setRows(entries);
}

QVariant QuelboProfilerStatisticsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const QuelboProfilerEntry &entry = rowAt(index.row());
    const bool projectFile = projectFiles_.contains(entry.file);
    switch (role) {
    case Qt::DisplayRole: return entry.function;
    case Qt::AccessibleTextRole:
        return entry.function + QStringLiteral(", ") + locationText(entry, prefix_) + QStringLiteral(", ") + callsText(entry)
               + QStringLiteral(" calls, self ") + formattedTime(entry.totalTime) + QStringLiteral(", cumulative ")
               + formattedTime(entry.cumulativeTime);
    case Qt::ToolTipRole: return projectFile ? QStringLiteral("Double-click to open this call site") : entry.file;
    case LocationRole: return locationText(entry, prefix_);
    case CallsRole: return callsText(entry);
    case SelfTimeRole: return formattedTime(entry.totalTime);
    case CumulativeTimeRole: return formattedTime(entry.cumulativeTime);
    case IsProjectFileRole: return projectFile;
    default: return {};
    }
}
