#pragma once
#include "apps/quelbo/vcs/model/Git.h"
