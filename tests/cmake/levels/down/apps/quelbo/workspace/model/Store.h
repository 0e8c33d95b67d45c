#pragma once
#include "apps/quelbo/workspace/model/Model.h"
