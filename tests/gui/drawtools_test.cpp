// The drawing commands chosen from the real tools menu and given their
// points with the real mouse: what each draws, the stop and cancel rules as
// the commands see them, the colour dialog and Pick.
#include <gtest/gtest.h>
#include <colordlg.h>
#include "files_support.h"
#include "imagetools_support.h"
#include "tools/drawtools.h"
#include "tools/imagetext.h"

using namespace tooltest;
using imagetest::Create32;
using imagetest::Create8;

namespace {

// Tools menu positions: Color 8, Draw Line 9, Draw Box 10, Draw Circle 11,
// Paint 14.
enum Action { CLICK, DRAG_TO, STOP_NOW, RIGHT_NOW };
struct Gesture {
    Action action;
    int x, y;
};

struct DrawCase {
    const char *name;
    std::vector<int> menuPath;
    std::vector<Gesture> gestures;
    // What the image must look like afterwards: applied to a copy of the
    // image before the command (nullptr: the image is unchanged).
    void (*expected)(int width, int height);
    POINT shownInk = {-1, -1};  // a pixel the window must then show in the ink
};

const int kInk = 0xFF8000;

// Starts image 5 over: a background that differs from pixel to pixel and a
// closed outline for the paint.
void PrepareImage()
{
    gui::OnWorker([] {
        ZUL_SelectImage(5);
        for (int y = 0; y < 60; y++)
            for (int x = 0; x < 80; x++)
                ZUL_PutPixel(x, y, x < 40 ? 0x102030 : 0x405060);
        DrawingColor = 0x00FF00;
        DrawBox(60, 5, 75, 20);
        DrawingColor = kInk;
        ZUL_RestoreImage();
    });
}

void TakeGesture(const Gesture &g)
{
    switch (g.action) {
    case CLICK:
        ASSERT_TRUE(MoveAwaited(5, g.x, g.y));
        PressAtPixel(5, g.x, g.y);
        break;
    case DRAG_TO: ASSERT_TRUE(MoveAwaited(5, g.x, g.y)); break;
    case STOP_NOW: gui::PostCommand(gui::ControlWindow(), CMD_STOP); break;
    case RIGHT_NOW: PressAtPixel(5, g.x, g.y, MOUSEEVENTF_RIGHTDOWN); break;
    }
}

TEST(DrawTools, EachCommandDrawsWhatItsPointsSay)
{
    const DrawCase cases[] = {
        {"line", {9, 0}, {{CLICK, 5, 6}, {CLICK, 30, 20}}, [](int, int) { DrawLine(kInk, 5, 6, 30, 20); }, {5, 6}},
        {"horizontal line, wherever the row was clicked", {9, 1}, {{CLICK, 17, 12}},
         [](int w, int) { DrawLine(kInk, 0, 12, w - 1, 12); }},
        {"vertical line", {9, 2}, {{CLICK, 17, 12}}, [](int, int h) { DrawLine(kInk, 17, 0, 17, h - 1); }},
        {"box dragged from (50, 40) to (10, 20)", {10, 0}, {{CLICK, 50, 40}, {DRAG_TO, 30, 30}, {CLICK, 10, 20}},
         [](int, int) { DrawBox(10, 20, 50, 40); }},
        {"filled box", {10, 1}, {{CLICK, 50, 40}, {CLICK, 10, 20}}, [](int, int) { FillBox(10, 20, 50, 40); }},
        {"XOR box", {10, 2}, {{CLICK, 3, 4}, {CLICK, 44, 33}}, [](int, int) { InvertBox(3, 4, 44, 33); }},
        {"circle of radius 5", {11, 0}, {{CLICK, 10, 10}, {CLICK, 13, 14}}, [](int, int) { DrawCircle(kInk, 10, 10, 5); }},
        {"filled circle", {11, 1}, {{CLICK, 30, 30}, {CLICK, 36, 38}}, [](int, int) { FillCircle(30, 30, 10); }},
        {"XOR disc", {11, 2}, {{CLICK, 30, 30}, {CLICK, 30, 37}}, [](int, int) { InvertDisc(30, 30, 7); }},
        {"paint inside the outline", {14}, {{CLICK, 66, 12}}, [](int, int) { FloodFill(66, 12); }, {66, 12}},
        {"stop while a line is dragged draws to the last position", {9, 0},
         {{CLICK, 5, 5}, {DRAG_TO, 25, 15}, {STOP_NOW, 0, 0}}, [](int, int) { DrawLine(kInk, 5, 5, 25, 15); }},
        {"stop before any click of paint fills from (0, 0)", {14}, {{STOP_NOW, 0, 0}},
         [](int, int) { FloodFill(0, 0); }},
        {"box cancelled before its first point", {10, 0}, {{RIGHT_NOW, 20, 20}}, nullptr},
        {"circle cancelled after its first point, then cancelled", {11, 1},
         {{CLICK, 30, 30}, {DRAG_TO, 40, 40}, {RIGHT_NOW, 40, 40}, {RIGHT_NOW, 40, 40}}, nullptr},
    };
    gui::RunFramework(nullptr, nullptr, [&] {
        ASSERT_EQ(Create32(5, "draw", 80, 60, 100, 300, 200), 0);
        ASSERT_EQ(Create32(6, "reference", 80, 60, 100, 600, 200), 0);
        ASSERT_EQ(Create32(7, "elsewhere", 20, 20, 100, 800, 200), 0);
        for (const DrawCase &t : cases) {
            SCOPED_TRACE(t.name);
            PrepareImage();
            std::vector<unsigned char> before = PixelBytes(5);
            gui::OnWorker([] { ZUL_SelectImage(7); });
            ASSERT_TRUE(ChooseToolsCommand(5, t.menuPath));
            ASSERT_TRUE(gui::WaitFor([] { return ZUL_PointInput.active == 1 && ZUL_PointInput.image == 5; }));
            for (const Gesture &g : t.gestures) {
                TakeGesture(g);
                // Each press is seen before the next one is made.
                bool last = &g == &t.gestures.back();
                if (g.action == CLICK && !last) {
                    EXPECT_TRUE(WaitStatus("Click the second point"));
                }
                if (g.action == RIGHT_NOW && !last) {
                    EXPECT_TRUE(WaitStatus("Click the first point"));
                }
            }
            ASSERT_TRUE(PointCommandOver());
            ASSERT_TRUE(WaitStatus(DepthStatus()));
            StopRequest = 0;
            // The drawing command made its image current and left it so.
            EXPECT_EQ(ZUL_CurrentImage, 5);

            std::vector<unsigned char> want = before;
            if (t.expected != nullptr) {
                gui::OnWorker([&] {
                    memcpy(ZUL_Pixels32[6], before.data(), before.size());
                    ZUL_SelectImage(6);
                    t.expected(80, 60);
                    ZUL_RestoreImage();
                    want.assign(reinterpret_cast<unsigned char *>(ZUL_Pixels32[6]),
                                reinterpret_cast<unsigned char *>(ZUL_Pixels32[6]) + before.size());
                });
                EXPECT_NE(want, before) << "the case draws nothing";
            }
            EXPECT_EQ(PixelBytes(5), want);
            // The window was invalidated: it shows the result.
            if (t.shownInk.x >= 0) {
                EXPECT_TRUE(imagetest::WaitScreenColor(Slot(5).hwnd, (t.shownInk.x * Slot(5).zoom + Slot(5).zoom / 2) / 100,
                                                       (t.shownInk.y * Slot(5).zoom + Slot(5).zoom / 2) / 100, kInk));
            }
        }
    });
}

// "Fill XOR" twice over the same rectangle gives the image back.
TEST(DrawTools, FillXorTwiceRestoresTheImage)
{
    gui::RunFramework(nullptr, nullptr, [] {
        ASSERT_EQ(Create32(5, "xor", 80, 60, 100, 300, 200), 0);
        PrepareImage();
        const std::vector<unsigned char> before = PixelBytes(5);
        for (int round = 0; round < 2; round++) {
            ASSERT_TRUE(ChooseToolsCommand(5, {10, 2}));
            ASSERT_TRUE(gui::WaitFor([] { return ZUL_PointInput.active == 1; }));
            TakeGesture({CLICK, 70, 50});
            ASSERT_TRUE(WaitStatus("Click the second point"));
            TakeGesture({CLICK, 8, 9});
            ASSERT_TRUE(PointCommandOver());
            std::vector<unsigned char> now = PixelBytes(5);
            if (round == 0)
                EXPECT_NE(now, before);
            else
                EXPECT_EQ(now, before);
        }
    });
}

// Closing the awaited window leaves the wait running until a stop request;
// the command then finds no live image and draws nothing.
TEST(DrawTools, ClosingTheAwaitedWindowWaitsForAStop)
{
    gui::RunFramework(nullptr, nullptr, [] {
        ASSERT_EQ(Create32(5, "closed", 80, 60, 100, 300, 200), 0);
        ASSERT_TRUE(ChooseToolsCommand(5, {10, 1}));
        ASSERT_TRUE(gui::WaitFor([] { return ZUL_PointInput.active == 1; }));
        TakeGesture({CLICK, 20, 20});
        ASSERT_TRUE(WaitStatus("Click the second point"));
        HWND w = Slot(5).hwnd;
        PostMessageW(w, WM_CLOSE, 0, 0);
        ASSERT_TRUE(gui::WaitFor([&] { return !IsWindow(w); }));
        EXPECT_EQ(ImageSlotUsed(5), 0);
        EXPECT_EQ(ZUL_PointInput.active, 1);
        EXPECT_EQ(gui::StatusText(), "Click the second point");
        // A new image in another slot is not drawn into by the ending command.
        ASSERT_EQ(Create32(6, "new", 80, 60, 100, 500, 200), 0);
        const std::vector<unsigned char> before = PixelBytes(6);
        gui::PostCommand(gui::ControlWindow(), CMD_STOP);
        ASSERT_TRUE(PointCommandOver());
        EXPECT_TRUE(WaitStatus(DepthStatus()));
        EXPECT_EQ(ImageSlotUsed(5), 0);
        EXPECT_EQ(PixelBytes(6), before);
        StopRequest = 0;
    });
}

// ---- colours -------------------------------------------------------------------

int EditNumber(HWND dialog, int id)
{
    return _wtoi(gui::WindowText(GetDlgItem(dialog, id)).c_str());
}

void TypeNumber(HWND dialog, int id, int value)
{
    SetDlgItemInt(dialog, id, static_cast<UINT>(value), FALSE);
}

HWND OpenColorDialog()
{
    if (!ChooseToolsCommand(5, {8, 0}))
        return nullptr;
    return filestest::WaitOwnDialog(nullptr, 10000);
}

// The real colour dialog opens full with the drawing colour; confirmed or
// cancelled, its colour becomes the drawing, text-tool and label colour;
// custom colours are kept between dialogs.
TEST(DrawTools, ColourDialog)
{
    gui::RunFramework(nullptr, nullptr, [] {
        ASSERT_EQ(Create32(5, "colour", 80, 60, 100, 300, 200), 0);
        gui::OnWorker([] {
            DrawingColor = 0x123456;
            ImageText.trueTypeColor = 1;
            LabelColor = 2;
        });
        HWND dialog = OpenColorDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(GetWindow(dialog, GW_OWNER), Slot(5).hwnd);
        EXPECT_EQ(EditNumber(dialog, COLOR_RED), 0x12);
        EXPECT_EQ(EditNumber(dialog, COLOR_GREEN), 0x34);
        EXPECT_EQ(EditNumber(dialog, COLOR_BLUE), 0x56);
        // Opened in full: the custom colour part is shown.
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, COLOR_ADD)));
        TypeNumber(dialog, COLOR_RED, 250);
        TypeNumber(dialog, COLOR_GREEN, 10);
        TypeNumber(dialog, COLOR_BLUE, 20);
        gui::PressDialogButton(dialog, COLOR_ADD);
        ASSERT_TRUE(gui::WaitFor([] { return CustomColors[0] == RGB(250, 10, 20); }));
        gui::PressDialogButton(dialog, IDOK);
        ASSERT_TRUE(gui::WaitFor([&] { return !IsWindow(dialog); }));
        EXPECT_EQ(DrawingColor, 0xFA0A14);
        EXPECT_EQ(ImageText.trueTypeColor, 0xFA0A14);
        EXPECT_EQ(LabelColor, 0xFA0A14);

        // Cancelled: the drawing colour stays and is copied to the others.
        gui::OnWorker([] {
            DrawingColor = 0x00FF01;
            ImageText.trueTypeColor = 3;
            LabelColor = 4;
        });
        dialog = OpenColorDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(EditNumber(dialog, COLOR_GREEN), 255);
        TypeNumber(dialog, COLOR_RED, 99);
        gui::PressDialogButton(dialog, IDCANCEL);
        ASSERT_TRUE(gui::WaitFor([&] { return !IsWindow(dialog); }));
        EXPECT_EQ(DrawingColor, 0x00FF01);
        EXPECT_EQ(ImageText.trueTypeColor, 0x00FF01);
        EXPECT_EQ(LabelColor, 0x00FF01);
        EXPECT_EQ(CustomColors[0], RGB(250, 10, 20));
    });
}

// Pick takes the clicked pixel as the drawing colour; the text-tool colour
// is the pixel's colour, through the colour table on an 8-bit image.
TEST(DrawTools, PickTakesThePixelAndItsTableColour)
{
    gui::RunFramework(nullptr, nullptr, [] {
        ASSERT_EQ(Create8(5, "indexed", 80, 60, 100, 300, 200), 0);
        ASSERT_EQ(Create32(6, "rgb", 80, 60, 100, 600, 200), 0);
        gui::OnWorker([] {
            ZUL_SelectImage(5);
            int table[256];
            for (int i = 0; i < 256; i++)
                table[i] = i * 0x010101;
            table[7] = 0xFF0000;
            ZUL_SetPalette(table, 256);
            ZUL_PutPixel(12, 9, 7);
            ZUL_SelectImage(6);
            ZUL_PutPixel(20, 21, 0xABCDEF);
            LabelColor = 0x777777;
        });
        struct PickCase { int image, x, y, drawing, text; };
        for (const PickCase &c : {PickCase{5, 12, 9, 7, 0xFF0000}, PickCase{6, 20, 21, 0xABCDEF, 0xABCDEF}}) {
            SCOPED_TRACE(c.image);
            ASSERT_TRUE(ChooseToolsCommand(c.image, {8, 1}));
            ASSERT_TRUE(gui::WaitFor([&] { return ZUL_PointInput.active == 1 && ZUL_PointInput.image == c.image; }));
            EXPECT_TRUE(WaitStatus("Click a point"));
            ASSERT_TRUE(MoveAwaited(c.image, c.x, c.y));
            PressAtPixel(c.image, c.x, c.y);
            ASSERT_TRUE(PointCommandOver());
            EXPECT_EQ(DrawingColor, c.drawing);
            EXPECT_EQ(ImageText.trueTypeColor, c.text);
            EXPECT_EQ(LabelColor, 0x777777);
        }
    });
}

}  // namespace
