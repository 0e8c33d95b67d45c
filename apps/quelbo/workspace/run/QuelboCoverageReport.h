#pragma once

#include "apps/quelbo/workspace/model/QuelboCoverageEntry.h"
#include "apps/quelbo/workspace/model/QuelboCoverageLineData.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// Reading coverage.py's plain text report and its JSON report into the
// coverage table and the editor's line sets, keyed by project-relative path.
namespace QuelboCoverageReport {

// The project-relative path of a file name as a report gives it; none for
// files outside the project or inside an environment, build or cache folder.
std::optional<QString> normalizedCoveragePath(const QString &name, const QUrl &projectURL);

// One row of the "Name Stmts Miss Cover Missing" layout; none for anything else.
std::optional<QuelboCoverageEntry> parseCoverageReportRow(const QString &line);
// The project's rows in report order, then a "TOTAL" row summed from them
// (empty when no row is left).
QList<QuelboCoverageEntry> parseCoverageReport(const QString &text, const QUrl &projectURL);

// Line sets from the JSON report; none without a readable report.
std::optional<QHash<QString, QuelboCoverageLineData>> coverageLineData(const std::optional<QString> &json,
                                                                       const QUrl &projectURL);
// Uncovered lines only, from the table's Missing column.
QHash<QString, QuelboCoverageLineData> coverageLineData(const QList<QuelboCoverageEntry> &entries);

// The run's output as kept: its last 120,000 characters, with a note in
// front when more was cut.
QString cappedOutput(const QString &output);

} // namespace QuelboCoverageReport
