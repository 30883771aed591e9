#include <gtest/gtest.h>
#include "models/sample.h"
TEST(Sample, Builds) { EXPECT_EQ(models::csv_quote("a"), "a"); }
