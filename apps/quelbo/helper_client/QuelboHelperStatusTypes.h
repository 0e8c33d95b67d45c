#pragma once

// The record lives with the wire protocol, shared with quelbo-helper.
#include "libs/helper_protocol/QuelboHelperStatusTypes.h"
