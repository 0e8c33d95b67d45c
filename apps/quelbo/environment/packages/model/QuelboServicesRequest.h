#pragma once

#include "apps/quelbo/helper_client/QuelboHelperClient.h"

#include <QString>

// The user-facing text of a Helper client error.
inline QString describe(const QuelboExternalHelperError &error)
{
    return quelboExternalHelperErrorMessage(error);
}
