#pragma once

#include "apps/quelbo/workspace/model/QuelboTerminalsModel.h"

// Writes the terminal states as the run orchestration would, for tests that
// start from a state no fake driver reaches (a debug shell stopped in pdb,
// sessions left open).
struct QuelboTerminalsTestDriver {
    static QuelboTerminalsModel::DriverKey key() { return {}; }
};
