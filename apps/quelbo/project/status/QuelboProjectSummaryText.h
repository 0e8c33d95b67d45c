#pragma once

#include "QuelboToolchainFacts.h"

#include <QString>
#include <QStringList>

struct QuelboProjectSnapshot;
struct QuelboProjectStructure;

// Everything the status knows about a project in one multi-line text: the
// tooltip of the status strip's project item.
namespace QuelboProjectSummaryText {

QString summaryText(const QuelboProjectSnapshot &snapshot, const QuelboToolchainFacts &toolchain = QuelboToolchainFacts::application());
// The 28 "Label: value" lines of a scanned folder.
QStringList structureSummaryLines(const QuelboProjectStructure &structure);
// "Python package", "Python project" or "Folder".
QString projectTypeText(const QuelboProjectStructure &structure);
// The Git branch, "Yes" when it cannot be resolved, "No" without Git.
QString gitText(const QuelboProjectStructure &structure);

} // namespace QuelboProjectSummaryText
