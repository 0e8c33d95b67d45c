#include "apps/quelbo/workspace/window/View.h"
