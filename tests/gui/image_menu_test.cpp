// The image window's popup menus opened by real right, middle and Ctrl+right
// clicks: every item, id and state for both depths at three zooms; no menu
// while a line input or a point input waits; load and save chosen from the
// menu.
#include <gtest/gtest.h>
#include "files_support.h"
#include "imagetools_support.h"
#include "text/text.h"

using namespace tooltest;

namespace {

using Items = std::vector<gui::MenuItem>;

const gui::MenuItem kSep = {"-", 0, false, false};

gui::MenuItem Cmd(const char *label, int id, bool checked = false)
{
    return {label, id, checked, false};
}

gui::MenuItem Sub(const char *label)
{
    return {label, 0, false, false};
}

Items MainMenuFor(int zoom)
{
    return {Cmd("Cut\tCtrl+X", 1011), Cmd("Copy\tCtrl+C", 1012), Cmd("Paste\tCtrl+V", 1013), kSep,
            Cmd("&Load image file", 1004), Cmd("&Save as", 1010), kSep,
            Cmd("Zoom: 50%", 1007, zoom == 50), Cmd("Zoom:100%\tCtrl+0", 1008, zoom == 100),
            Cmd("Zoom:200%", 1009, zoom == 200), Cmd("&Zoom...", 1046), kSep,
            Cmd("&Resize...", 1047), Cmd("&Destroy\tCtrl+Q", 1005)};
}

const Items kToolsMenu = {Sub("Process..."), kSep, Sub("Information..."), kSep, Sub("Test Pattern..."), kSep,
                          Cmd("Clipping\tCtrl+R", 1019), kSep, Sub("Color..."), Sub("Draw Line..."),
                          Sub("Draw Box..."), Sub("Draw Circle..."), Sub("TrueType..."), Cmd("Draw Text", 1042),
                          Cmd("Paint", 1043)};

// The submenus of the tools menu by position; Information by depth.
std::vector<std::pair<int, Items>> ToolsSubmenusFor(int bits)
{
    Items information = bits == 8 ? Items{Cmd("Pixel", 1015), Cmd("Line(Lumi)", 1070)}
                                  : Items{Cmd("Pixel", 1015), Cmd("Line(RGB)", 1016), Cmd("Line(HSV)", 1017),
                                          Cmd("Line(YCrCb)", 1018), Cmd("Line(CrCb)", 1021), kSep,
                                          Cmd("Area(CrCb)", 1022)};
    return {
        {0, {Cmd("Invert", 1058), kSep, Cmd("R. Rotate", 1061), Cmd("L. Rotate", 1062), kSep, Cmd("Horz. Flip", 1059),
             Cmd("Vert. Flip", 1060), kSep, Cmd("Size 50.0%", 1063), Cmd("Size 70.7%", 1064),
             Cmd("Size 141.4%", 1065), Cmd("Size 200.0%", 1066)}},
        {2, information},
        {4, {Cmd("RGB", 1053), Cmd("HSV", 1054), Cmd("YCrCb", 1055), Cmd("Yuv", 1067), Cmd("YIQ", 1068),
             Cmd("Grey", 1071)}},
        {8, {Cmd("Change", 1031), Cmd("Pick", 1052)}},
        {9, {Cmd("Normal", 1032), Cmd("Horz.", 1034), Cmd("Vert.", 1035)}},
        {10, {Cmd("Normal", 1036), Cmd("Fill", 1037), Cmd("Fill XOR", 1038)}},
        {11, {Cmd("Normal", 1039), Cmd("Fill", 1040), Cmd("Fill XOR", 1041)}},
        {12, {Cmd("Draw", 1048), Cmd("Font Change", 1049)}},
    };
}

void ExpectToolsMenu(HMENU menu, int bits)
{
    std::vector<HMENU> subs;
    EXPECT_EQ(gui::ReadMenu(menu, &subs), kToolsMenu);
    ASSERT_EQ(subs.size(), kToolsMenu.size());
    for (size_t i = 0; i < subs.size(); i++)
        EXPECT_EQ(subs[i] != nullptr, kToolsMenu[i].label.find("...") != std::string::npos) << i;
    for (const auto &sub : ToolsSubmenusFor(bits)) {
        SCOPED_TRACE(kToolsMenu[sub.first].label);
        std::vector<HMENU> nested;
        EXPECT_EQ(gui::ReadMenu(subs[sub.first], &nested), sub.second);
        for (HMENU n : nested)
            EXPECT_EQ(n, nullptr);
    }
}

// Zoom items are chosen through the menu itself, so the check that follows
// shows what the choice did.
TEST(ImageMenu, BothMenusForEachDepthAndZoom)
{
    gui::RunFramework(nullptr, nullptr, [] {
        // Large enough for a window at 50 %, small enough for 200 %.
        ASSERT_EQ(imagetest::Create32(1, "menu32", 400, 300, 100, 20, 100), 0);
        ASSERT_EQ(imagetest::Create8(2, "menu8", 400, 300, 100, 900, 100), 0);
        for (int index : {1, 2}) {
            int bits = index == 1 ? 32 : 8;
            for (int zoom : {50, 200, 100}) {
                SCOPED_TRACE(std::to_string(bits) + " bits, zoom " + std::to_string(zoom));
                const int zoomPosition = zoom == 50 ? 7 : zoom == 100 ? 8 : 9;
                ASSERT_TRUE(ChooseMainCommand(index, zoomPosition));
                ASSERT_TRUE(imagetest::WaitZoom(index, zoom));

                HMENU menu = OpenImageMenu(index, MOUSEEVENTF_RIGHTDOWN);
                ASSERT_NE(menu, nullptr);
                EXPECT_EQ(gui::ReadMenu(menu), MainMenuFor(zoom));
                ASSERT_TRUE(gui::CloseShownMenus());

                menu = OpenImageMenu(index, MOUSEEVENTF_MIDDLEDOWN);
                ASSERT_NE(menu, nullptr);
                ExpectToolsMenu(menu, bits);
                ASSERT_TRUE(gui::CloseShownMenus());
            }
            // Ctrl + right button opens the tools menu too.
            HMENU menu = OpenImageMenu(index, MOUSEEVENTF_RIGHTDOWN, true, 1, 1, static_cast<int>(kToolsMenu.size()));
            ASSERT_NE(menu, nullptr);
            ExpectToolsMenu(menu, bits);
            ASSERT_TRUE(gui::CloseShownMenus());
        }
        // After a Ctrl + wheel step the zoom is none of the three: no item
        // is checked.
        PostMessageW(Slot(1).hwnd, WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, static_cast<WORD>(-WHEEL_DELTA)), 0);
        ASSERT_TRUE(gui::WaitFor([] { return ImageSlotUsed(1) && Slot(1).zoom != 100; }));
        int zoom = Slot(1).zoom;
        ASSERT_TRUE(zoom != 50 && zoom != 200) << zoom;
        HMENU menu = OpenImageMenu(1, MOUSEEVENTF_RIGHTDOWN);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(gui::ReadMenu(menu), MainMenuFor(zoom));
        ASSERT_TRUE(gui::CloseShownMenus());
    });
}

// The menu builders give the same menus without tracking them, and nothing
// for a free slot.
TEST(ImageMenu, BuildersReadWithoutTracking)
{
    gui::RunFramework(nullptr, nullptr, [] {
        ASSERT_EQ(imagetest::Create8(0, "built", 100, 100, 200, 100, 100), 0);
        gui::OnWorker([] {
            HMENU main = BuildImageMainMenu(0);
            HMENU tools = BuildImageToolsMenu(0);
            EXPECT_EQ(gui::ReadMenu(main), MainMenuFor(200));
            ExpectToolsMenu(tools, 8);
            DestroyMenu(main);
            DestroyMenu(tools);
            EXPECT_EQ(BuildImageMainMenu(9), nullptr);
            EXPECT_EQ(BuildImageToolsMenu(9), nullptr);
        });
    });
}

// While a line input waits no menu opens; while a point input waits a press
// in another image window opens none either, and one in the awaited window
// cancels instead.
TEST(ImageMenu, NoMenuWhileAnInputWaits)
{
    gui::RunFramework(nullptr, nullptr, [] {
        ASSERT_EQ(imagetest::Create32(1, "a", 100, 100, 100, 200, 150), 0);
        ASSERT_EQ(imagetest::Create32(2, "b", 100, 100, 100, 500, 150), 0);
        HWND a = Slot(1).hwnd;
        static char line[256];
        std::atomic<int> inputDone{0};
        gui::OnWorker([] { ZUL_OpenTextWindow(0, 700, 400, -1, -1); });
        gui::OnWorkerAsync([&] {
            ZUL_Input(line);
            inputDone = 1;
        });
        ASSERT_TRUE(gui::WaitFor([] { return LineInputMark.load() == 1; }));
        for (DWORD button : {MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_MIDDLEDOWN}) {
            gui::Activate(a);
            PressAtPixel(1, 10, 10, button);
            ASSERT_TRUE(gui::WaitRealInputHandled(a));
            EXPECT_EQ(gui::ShownMenuWindow(), nullptr) << button;
        }
        gui::OnWorker([] { CancelLineInput(); });
        ASSERT_TRUE(gui::WaitFor([&] { return inputDone.load() == 1; }));

        PickCall call;
        ASSERT_TRUE(StartPicker(POINT_PICK, 1, &call));
        for (DWORD button : {MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_MIDDLEDOWN}) {
            PressAtPixel(2, 10, 10, button);
            ASSERT_TRUE(gui::WaitRealInputHandled(Slot(2).hwnd));
            EXPECT_EQ(gui::ShownMenuWindow(), nullptr) << button;
            EXPECT_EQ(ZUL_PointInput.active, 1);
            EXPECT_EQ(ZUL_PointInput.cancelled, 0);
        }
        PressAtPixel(1, 10, 10, MOUSEEVENTF_RIGHTDOWN);
        ASSERT_TRUE(WaitPickDone(&call));
        EXPECT_EQ(call.result, 1);
        EXPECT_EQ(gui::ShownMenuWindow(), nullptr);
        // Afterwards the menu opens again.
        EXPECT_NE(OpenImageMenu(1, MOUSEEVENTF_RIGHTDOWN), nullptr);
        EXPECT_TRUE(gui::CloseShownMenus());
    });
}

// "&Load image file" and "&Save as" chosen from the real menu open the real
// dialogs and load into / save from the window's image.
TEST(ImageMenu, LoadAndSaveThroughTheMenu)
{
    gui::RunFramework(nullptr, nullptr, [] {
        ASSERT_EQ(imagetest::Create32(3, "files", 7, 5, 100, 300, 200), 0);
        ASSERT_EQ(imagetest::Create32(4, "other", 20, 20, 100, 500, 200), 0);
        ASSERT_TRUE(ChooseMainCommand(3, 4));
        filestest::FileDialog d = {filestest::WaitOwnDialog(L"Load image file", 10000)};
        ASSERT_NE(d.dialog, nullptr);
        d.TypeName(filestest::Data("pattern7x5.png"));
        d.Ok();
        ASSERT_TRUE(filestest::WaitClosed(d));
        ASSERT_TRUE(gui::WaitFor([] { return filestest::Low24(Pixel32(3, 6, 4)) == filestest::Pattern(6, 4); }));
        for (int y = 0; y < 5; y++)
            for (int x = 0; x < 7; x++)
                EXPECT_EQ(filestest::Low24(Pixel32(3, x, y)), filestest::Pattern(x, y)) << x << ", " << y;
        EXPECT_EQ(ZUL_CurrentImage, 3);

        std::string folder = filestest::FreshFolder("menu_save");
        std::string path = folder + "\\saved.bmp";
        gui::OnWorker([] { ZUL_SelectImage(4); });
        ASSERT_TRUE(ChooseMainCommand(3, 5));
        d = {filestest::WaitOwnDialog(L"Save as", 10000)};
        ASSERT_NE(d.dialog, nullptr);
        d.TypeName(path);
        d.Ok();
        ASSERT_TRUE(filestest::WaitClosed(d));
        ASSERT_TRUE(gui::WaitFor([&] { return gui::FileExists(path); }));
        EXPECT_EQ(ZUL_CurrentImage, 3);
        // Read back into the other image: the saved file is the pattern.
        gui::OnWorker([] { ZUL_SelectImage(4); });
        ASSERT_EQ(filestest::Load(path), 0);
        for (int y = 0; y < 5; y++)
            for (int x = 0; x < 7; x++)
                EXPECT_EQ(filestest::Low24(Pixel32(4, x, y)), filestest::Pattern(x, y)) << x << ", " << y;
    });
}

}  // namespace
