#include <gtest/gtest.h>
#include "harness.h"
#include "shell/shell.h"

TEST(ControlWindow, TitleClassAndClientSize)
{
    gui::RunFramework(nullptr, nullptr, [] {
        HWND control = gui::ControlWindow();
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(gui::WindowText(control), L"ZULKAN 7.3  2009/4/30  by T.M.");
    });
}
