/*
 * Checks only that StrataEngine's band table holds exactly 121 entries.
 */
#include "core/HalcyonProcessor.h"

#include <gtest/gtest.h>

TEST (BandTable, Placeholder) { EXPECT_EQ (StrataEngine::getBandTable().size(), 121u); }
