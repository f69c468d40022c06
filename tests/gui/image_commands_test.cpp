// The image window's command table: the rows the menus and the window
// procedure are built from hold together, and a command number the window
// has no row for is a reported fault that changes nothing.
#include <gtest/gtest.h>
#include <set>
#include <utility>
#include "base/check.h"
#include "image/commands.h"
#include "imagetools_support.h"

using namespace tooltest;

namespace {

// Whether two depth settings of rows (0 every depth) can show at once.
bool DepthsMeet(int a, int b)
{
    return a == 0 || b == 0 || a == b;
}

}  // namespace

TEST(ImageCommands, TableRowsHoldTogether)
{
    std::set<int> ids;
    for (int i = 0; i < ImageCommandCount; i++) {
        const ImageCommand &c = ImageCommands[i];
        SCOPED_TRACE(c.id);
        EXPECT_TRUE(ids.insert(c.id).second) << "two rows of one id";
        EXPECT_NE(c.run, nullptr);
        EXPECT_EQ(FindImageCommand(c.id), &c);
        EXPECT_TRUE(c.depth == 0 || c.depth == 8 || c.depth == 32);
        if (c.menu == IMAGE_MENU_NONE)
            continue;
        EXPECT_NE(c.label, nullptr);
        EXPECT_TRUE(c.menu > IMAGE_MENU_NONE && c.menu < IMAGE_MENU_COUNT);
        // No other item at the same place of the same menu for a depth both show at.
        for (int j = i + 1; j < ImageCommandCount; j++) {
            const ImageCommand &d = ImageCommands[j];
            EXPECT_FALSE(d.menu == c.menu && d.position == c.position && DepthsMeet(c.depth, d.depth)) << d.id;
        }
        for (int j = 0; j < ImageSubmenuCount; j++)
            EXPECT_FALSE(ImageSubmenus[j].menu == c.menu && ImageSubmenus[j].position == c.position);
    }
    std::set<std::pair<int, int>> places;
    for (int j = 0; j < ImageSubmenuCount; j++) {
        const ImageSubmenu &s = ImageSubmenus[j];
        EXPECT_TRUE(places.insert({s.menu, s.position}).second) << s.label;
        bool filled = false;
        for (int i = 0; i < ImageCommandCount; i++)
            filled = filled || ImageCommands[i].menu == s.submenu;
        EXPECT_TRUE(filled) << s.label << " opens an empty menu";
    }
}

TEST(ImageCommands, UnknownNumberIsAReportedFaultThatChangesNothing)
{
    gui::RunFramework(nullptr, nullptr, [] {
        ASSERT_EQ(imagetest::Create32(0, "unknown", 40, 30, 100, 100, 100), 0);
        gui::OnWorker([] {
            ZUL_SelectImage(0);
            ZUL_PutPixel(3, 4, 0x123456);
        });
        const int before = FaultsReported.load();
        // 1006 lies among the image window's numbers but is none of them.
        ASSERT_EQ(FindImageCommand(1006), nullptr);
        SendMessageW(Slot(0).hwnd, WM_COMMAND, 1006, 0);
        EXPECT_EQ(FaultsReported.load(), before + 1);
        int result = -1;
        gui::OnWorker([&] { result = RunImageCommand(Slot(0).hwnd, 1006); });
        EXPECT_EQ(result, 1);
        EXPECT_EQ(FaultsReported.load(), before + 2);
        EXPECT_TRUE(ImageSlotUsed(0));
        EXPECT_EQ(Slot(0).width, 40);
        int pixel = 0;
        gui::OnWorker([&] { pixel = ZUL_GetPixel(3, 4); });
        EXPECT_EQ(pixel & 0xFFFFFF, 0x123456);
    });
}
