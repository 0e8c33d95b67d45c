#include "apps/quelbo/project/QuelboProjectSettingsTypes.h"

// Plain value types; kept as a pair so the header is compiled on its own.
