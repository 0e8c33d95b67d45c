#pragma once

#include "apps/quelbo/project/QuelboProfilerEntry.h"

#include "libs/utilities/QuelboRowListModel.h"

// The profiler's call statistics as the table shows them, one row per
// function the table keeps (its owner filters and orders them); rows that
// stay through a new search or run keep the list's place and its current
// row. Each row is keyed by its file, line and function. The display text
// (for type-ahead) is the function's name.
class QuelboProfilerStatisticsModel : public QuelboRowListModel<QuelboProfilerEntry> {
public:
    enum Role { LocationRole = Qt::UserRole + 1, CallsRole, SelfTimeRole, CumulativeTimeRole, IsProjectFileRole };

    explicit QuelboProfilerStatisticsModel(QObject *parent = nullptr);

    static QString key(const QuelboProfilerEntry &entry);
    static QString formattedTime(double seconds);
    static QString callsText(const QuelboProfilerEntry &entry);
    // The file under the project (`prefix`: its folder and "/") and the line.
    static QString locationText(const QuelboProfilerEntry &entry, const QString &prefix);

    // `isProjectFile` tells the call sites that a double click opens.
    void setEntries(const QList<QuelboProfilerEntry> &entries, const QString &prefix,
                    const std::function<bool(const QuelboProfilerEntry &)> &isProjectFile);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QString prefix_;
    QSet<QString> projectFiles_;
};
