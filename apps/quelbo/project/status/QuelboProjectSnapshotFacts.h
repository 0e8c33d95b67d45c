#pragma once

#include "QuelboToolchainFacts.h"

#include "apps/quelbo/project/QuelboProjectOverviewAction.h"
#include "apps/quelbo/project/QuelboProjectReadiness.h"
#include "apps/quelbo/project/QuelboRunEnvironmentText.h"

#include <optional>

struct QuelboProjectSnapshot;

// Facts derived from a project snapshot that several views read.
namespace QuelboProjectSnapshotFacts {

// "None", "1 variable", "3 variables".
QString runEnvironmentSummary(const QuelboProjectSnapshot &snapshot);
QList<QuelboRunEnvironmentEntry> sortedRunEnvironmentVariables(const QuelboProjectSnapshot &snapshot);
// "Get Helper" where a Helper-backed mode is chosen for a project and no Helper answers.
std::optional<QuelboProjectOverviewAction> helperSetupAction(const QuelboProjectSnapshot &snapshot);
// Without the Helper, analysis falls back to the application's toolchain.
QuelboProjectLanguageServerReadiness languageServerReadiness(const QuelboProjectSnapshot &snapshot,
                                                             const QuelboToolchainFacts &toolchain = QuelboToolchainFacts::application());
// "Embedded", "Project .venv" or "Custom".
QString interpreterModeName(QuelboInterpreterMode mode);

} // namespace QuelboProjectSnapshotFacts
