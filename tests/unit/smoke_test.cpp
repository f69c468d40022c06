/*
 * Checks the start values of image slot 0 and the mouse.
 */
#include <gtest/gtest.h>
#include "zulkan.h"
TEST(Tables, StartFree) { EXPECT_EQ(ZUL_ImageSlots[0].used, 0); EXPECT_EQ(ZUL_Mouse.image, -1); }
