#pragma once

#include "Own.h"
#include "View.h"
