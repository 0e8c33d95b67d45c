#pragma once

#include "apps/quelbo/project/QuelboProject.h"
#include "apps/quelbo/project/QuelboProjectSettingsTypes.h"

#include <optional>

// The project record with the settings dialog's result in it, so that the
// whole result is written with one save: a failed write leaves the record on
// disk as it was, never half changed.
namespace QuelboProjectSettingsRecord {

// The custom path without blanks around it (none when blank); the terminal
// folder, the project folder when left blank; the run configurations with
// the chosen one selected (else the first); the task arguments of the five
// tasks that take them, without empty lists.
QuelboProject applied(QuelboProject record, const QuelboProjectSettingsResult &result, const std::optional<QString> &projectRoot);

} // namespace QuelboProjectSettingsRecord
