#include "libs/utilities/ZoLogger.h"

#include <gtest/gtest.h>

TEST(ZoLogger, RawValuesOutsideTheRangeBuildNoLevel)
{
    EXPECT_EQ(zolog_level_from_raw(6), zolog_level::fault);
    EXPECT_FALSE(zolog_level_from_raw(7));
    EXPECT_FALSE(zolog_level_from_raw(-1));
    EXPECT_FALSE(zoapp_env_from_raw(QStringLiteral("Dev")));
}
