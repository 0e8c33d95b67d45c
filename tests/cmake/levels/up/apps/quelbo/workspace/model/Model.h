#pragma once
// A model that reaches up into the window: the check must refuse it.
#include "apps/quelbo/workspace/window/View.h"
