// The input box under the real framework: opening and clamping, values taken
// on focus loss and Enter, sizing, renaming, menus and destroying.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <string>
#include "boxes_support.h"
#include "app/app.h"

using boxtest::ChildRect;

namespace {

// Opens the box on the worker thread and returns whichever box window exists afterwards. While a
// box is open a second request is ignored, so the result is then the old window with its old
// items.
HWND OpenBox(int x, int y, int items)
{
    gui::OnWorker([&] { ZUL_OpenInputBox(x, y, items); });
    return InputBoxWindow();
}

int GetInt(int item)
{
    // The variable starts at 0 and is filled by reference inside the worker call, so it may be
    // returned only because that call has finished by then.
    int v = 0;
    gui::OnWorker([&] { v = ZUL_GetInputBoxInt(item); });
    return v;
}

double GetDouble(int item)
{
    double v = 0;
    gui::OnWorker([&] { v = ZUL_GetInputBoxDouble(item); });
    return v;
}

// Reads the handle from the shared InputBox state at the moment of the call, so after a destroy
// and a new open the same index gives the new box's field. A handle kept from before would be
// stale.
HWND Field(int i)
{
    return InputBox.fields[i];
}

HWND Label(int i)
{
    return InputBox.labels[i];
}

// Column widths as the box shows them.
int ShownLabelWidth(int i)
{
    // Only the difference of the edges is used, so the result does not depend on where the box
    // stands on the screen.
    RECT r = ChildRect(Label(i));
    return r.right - r.left;
}

int ShownFieldWidth(int i)
{
    RECT r = ChildRect(Field(i));
    return r.right - r.left;
}

// Checks the geometry of the rows against the two column widths. Across, there are 4 pixels before
// the label, 4 between label and field and 4 after the field, 12 in all. Down, a row takes 28
// pixels, 24 for the field and 4 of spacing. One item with widths 80 and 70 gives a client area of
// 162 by 30, and its field starts at x 88.
void ExpectRowLayout(HWND box, int items, int labelWidth, int fieldWidth)
{
    EXPECT_EQ(gui::ClientSize(box).cx, labelWidth + fieldWidth + 12);
    EXPECT_EQ(gui::ClientSize(box).cy, 28 * items + 2);
    for (int i = 0; i < items; i++) {
        RECT l = ChildRect(Label(i));
        EXPECT_EQ(l.left, 4) << i;
        // The label sits 3 pixels lower than its field: in row 1 the label starts at 35 and the
        // field at 32.
        EXPECT_EQ(l.top, 4 + 28 * i + 3) << i;
        EXPECT_EQ(l.right - l.left, labelWidth) << i;
        EXPECT_EQ(l.bottom - l.top, 24) << i;
        RECT f = ChildRect(Field(i));
        EXPECT_EQ(f.left, labelWidth + 8) << i;
        EXPECT_EQ(f.top, 4 + 28 * i) << i;
        EXPECT_EQ(f.right - f.left, fieldWidth) << i;
        EXPECT_EQ(f.bottom - f.top, 24) << i;
    }
}

TEST(InputBox, OpensWithTheLayoutAndClampsItems)
{
    // The ASSERT macros return only from this lambda, so a failed one skips the remaining steps
    // but still lets the framework call come to its end.
    gui::RunFramework(nullptr, nullptr, [] {
        HWND box = OpenBox(50, 60, 0);
        ASSERT_NE(box, nullptr);
        wchar_t cls[32];
        GetClassNameW(box, cls, 32);
        EXPECT_STREQ(cls, L"zul_ib");
        EXPECT_EQ(gui::WindowText(box), L"InputBox");
        EXPECT_EQ(GetWindow(box, GW_OWNER), gui::ControlWindow());
        LONG style = GetWindowLongW(box, GWL_STYLE);
        // The mask leaves only the four styles that matter here; other bits may be set without
        // failing the test.
        EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VISIBLE),
                  WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VISIBLE);
        EXPECT_EQ(gui::WindowRect(box).left, 50);
        EXPECT_EQ(gui::WindowRect(box).top, 60);
        // 0 items gives one.
        EXPECT_EQ(boxtest::ChildrenOfClass(box, L"Edit").size(), 1u);
        // 80 and 70 are the column widths of a box that opens before anything has resized the
        // columns.
        ExpectRowLayout(box, 1, 80, 70);
        EXPECT_EQ(gui::WindowText(Label(0)), L"Item 0");
        EXPECT_EQ(gui::WindowText(Field(0)), L"0");
        LONG fieldStyle = GetWindowLongW(Field(0), GWL_STYLE);
        EXPECT_EQ(fieldStyle & (WS_TABSTOP | WS_GROUP | ES_AUTOHSCROLL), WS_TABSTOP | WS_GROUP | ES_AUTOHSCROLL);
        EXPECT_TRUE(GetWindowLongW(Field(0), GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
        // Field 0 has the focus.
        EXPECT_EQ(boxtest::WorkerFocus(), Field(0));

        // The box has to be destroyed first, because an open request is ignored while one exists
        // and the clamping of 45 would never be reached.
        gui::OnWorker([] { DestroyInputBox(); });
        EXPECT_FALSE(IsWindow(box));
        box = OpenBox(0, 0, 45);
        ASSERT_NE(box, nullptr);
        // 45 items are clamped to 30, and each item has one edit field and one static label, so
        // both classes must show the same count.
        EXPECT_EQ(boxtest::ChildrenOfClass(box, L"Edit").size(), 30u);
        EXPECT_EQ(boxtest::ChildrenOfClass(box, L"Static").size(), 30u);
        ExpectRowLayout(box, 30, 80, 70);
        EXPECT_EQ(gui::WindowText(Label(29)), L"Item 29");
        for (int i = 0; i < 30; i++) EXPECT_EQ(GetInt(i), 0);

        // A second open while the box is open changes nothing.
        gui::OnWorker([] { ZUL_SetInputBoxInt(3, 33); });
        // Position, item count and values all have to stay: the request asks for 300, 300 and 5
        // items, yet the box remains at 0 with 30 fields and its 33.
        EXPECT_EQ(OpenBox(300, 300, 5), box);
        EXPECT_EQ(gui::WindowRect(box).left, 0);
        EXPECT_EQ(boxtest::ChildrenOfClass(box, L"Edit").size(), 30u);
        EXPECT_EQ(GetInt(3), 33);
    });
}

TEST(InputBox, SettersGettersAndTheNumberTexts)
{
    gui::RunFramework(nullptr, nullptr, [] {
        ASSERT_NE(OpenBox(0, 0, 5), nullptr);
        gui::OnWorker([] {
            ZUL_SetInputBoxInt(0, -12);
            ZUL_SetInputBoxDouble(1, 17.33);
            ZUL_SetInputBoxDouble(2, 0.05);
            ZUL_SetInputBoxDouble(3, 17.0);
            // This value has more digits than the field's text keeps, which makes the difference
            // between the number set and the number shown visible.
            ZUL_SetInputBoxDouble(4, 9999999999.5);
            // Items outside the box are ignored.
            ZUL_SetInputBoxInt(5, 1);
            // A box of 5 items has the indices 0 to 4, so 5 is the first one past the end and -1
            // the last one before the start.
            ZUL_SetInputBoxInt(-1, 1);
            ZUL_SetInputBoxTitle(5, "----");
        });
        EXPECT_EQ(gui::WindowText(Field(0)), L"-12");
        EXPECT_EQ(gui::WindowText(Field(1)), L"17.33");
        // The text drops trailing zeros but keeps the decimal point, and the exponent has three
        // digits. So 0.05 becomes "5.e-002" and 17.0 becomes "17.".
        EXPECT_EQ(gui::WindowText(Field(2)), L"5.e-002");
        EXPECT_EQ(gui::WindowText(Field(3)), L"17.");
        EXPECT_EQ(gui::WindowText(Field(4)), L"1.e+010");
        EXPECT_EQ(GetInt(0), -12);
        EXPECT_EQ(GetDouble(1), 17.33);
        EXPECT_EQ(GetDouble(2), 0.05);
        EXPECT_EQ(GetInt(1), 17);    // an integer read stops at the point
        // What comes back is the number that the text stands for: 9999999999.5 was shown as
        // "1.e+010" and therefore reads as 1e10.
        EXPECT_EQ(GetDouble(4), 1e10);
        // Reading an item outside the box gives zero, the same result as an item whose value is 0,
        // so a caller cannot tell the two apart.
        EXPECT_EQ(GetInt(5), 0);
        EXPECT_EQ(GetInt(-1), 0);
        EXPECT_EQ(GetDouble(5), 0.0);
    });
}

TEST(InputBox, TypingChangesNothingUntilTheFieldIsLeft)
{
    gui::RunFramework(nullptr, nullptr, [] {
        HWND box = OpenBox(100, 100, 3);
        ASSERT_NE(box, nullptr);
        ASSERT_EQ(boxtest::WorkerFocus(), Field(0));
        // Selects the whole text, so that the typed characters replace the "0" instead of being
        // added to it.
        gui::OnWorker([] { SendMessageW(Field(0), EM_SETSEL, 0, -1); });
        // The leading blank and the trailing letters test the conversion: the blank is skipped and
        // reading stops at the first character that is no part of a number, which gives 123.
        gui::RealText(box, L" 123abc");
        // Real key input arrives through the message queue, so the test waits for the text.
        // Without the wait, the value 0 checked next could simply mean that nothing had been typed
        // yet.
        ASSERT_TRUE(gui::WaitFor([] { return gui::WindowText(Field(0)) == L" 123abc"; }));
        EXPECT_EQ(GetInt(0), 0);

        // Tab leaves the field: its text becomes the value.
        gui::RealKey(box, VK_TAB);
        ASSERT_TRUE(gui::WaitFor([] { return boxtest::WorkerFocus() == Field(1); }));
        EXPECT_EQ(GetInt(0), 123);
        EXPECT_EQ(GetDouble(0), 123.0);

        // Enter takes the value and keeps the focus.
        gui::OnWorker([] { SendMessageW(Field(1), EM_SETSEL, 0, -1); });
        gui::RealText(box, L"4.5e1");
        ASSERT_TRUE(gui::WaitFor([] { return gui::WindowText(Field(1)) == L"4.5e1"; }));
        // The new text is already in the field, but the value is still the old one until Enter or
        // a loss of focus.
        EXPECT_EQ(GetDouble(1), 0.0);
        gui::RealKey(box, VK_RETURN);
        ASSERT_TRUE(gui::WaitFor([] { return GetDouble(1) == 45.0; }));
        // One text gives two readings: "4.5e1" is 45 as a double, while the integer read stops at
        // the point and gives 4.
        EXPECT_EQ(GetInt(1), 4);
        EXPECT_EQ(boxtest::WorkerFocus(), Field(1));

        // A click elsewhere (here: on field 2) leaves field 1.
        gui::OnWorker([] { SendMessageW(Field(1), EM_SETSEL, 0, -1); });
        gui::RealText(box, L"-8");
        ASSERT_TRUE(gui::WaitFor([] { return gui::WindowText(Field(1)) == L"-8"; }));
        EXPECT_EQ(GetDouble(1), 45.0);
        // Uses a real click rather than SetFocus, so that the focus moves the way it does for a
        // user.
        boxtest::RealClicks(Field(2), 5, 5, 1);
        ASSERT_TRUE(gui::WaitFor([] { return boxtest::WorkerFocus() == Field(2); }));
        EXPECT_EQ(GetInt(1), -8);

        // Activating another window leaves the field too.
        gui::OnWorker([] { SendMessageW(Field(2), EM_SETSEL, 0, -1); });
        gui::RealText(box, L"77");
        ASSERT_TRUE(gui::WaitFor([] { return gui::WindowText(Field(2)) == L"77"; }));
        EXPECT_EQ(GetInt(2), 0);
        ASSERT_TRUE(gui::Activate(gui::ControlWindow()));
        // The value is polled because the loss of focus that stores it is handled on the worker
        // thread.
        ASSERT_TRUE(gui::WaitFor([&] { return GetInt(2) == 77; }));
    });
}

TEST(InputBox, TabMovesThroughTheFieldsInItemOrder)
{
    gui::RunFramework(nullptr, nullptr, [] {
        HWND box = OpenBox(100, 100, 3);
        ASSERT_NE(box, nullptr);
        ASSERT_EQ(boxtest::WorkerFocus(), Field(0));
        // Starting from field 0, three Tabs visit 1 and 2 and then wrap round to 0, from where
        // Shift+Tab wraps backwards to 2.
        const int forward[] = {1, 2, 0};
        for (int expected : forward) {
            gui::RealKey(box, VK_TAB);
            EXPECT_TRUE(gui::WaitFor([&] { return boxtest::WorkerFocus() == Field(expected); })) << expected;
        }
        gui::RealKey(box, VK_TAB, VK_SHIFT);
        EXPECT_TRUE(gui::WaitFor([] { return boxtest::WorkerFocus() == Field(2); }));
    });
}

TEST(InputBox, ActivationFocusesTheRememberedFieldAndSelectsFieldZero)
{
    gui::RunFramework(nullptr, nullptr, [] {
        HWND box = OpenBox(100, 100, 3);
        ASSERT_NE(box, nullptr);
        gui::OnWorker([] {
            SetWindowTextW(Field(0), L"hello");
            // Puts the caret after the first character with nothing selected. The selection from 0
            // to 5 found later can then only come from the activation.
            SendMessageW(Field(0), EM_SETSEL, 1, 1);
            SetFocus(Field(2));
        });
        // The box must lose the activation before it can get it back; activating a window that is
        // already active would send it no new activation message.
        ASSERT_TRUE(gui::Activate(gui::ControlWindow()));
        ASSERT_TRUE(gui::Activate(box));
        EXPECT_TRUE(gui::WaitFor([] { return boxtest::WorkerFocus() == Field(2); }));
        DWORD start = 0, end = 0;
        ASSERT_TRUE(gui::WaitFor([&] {
            // The selection is made in field 0 although the focus returns to field 2; the two are
            // independent of each other.
            SendMessageW(Field(0), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
            return start == 0 && end == 5;
        }));
    });
}

// Sends a real WM_SIZING for an edge with a proposed rectangle, then sizes the
// window to what the box left of it; returns the rectangle after WM_SIZING.
RECT SizeFromEdge(HWND box, int edge, int dLeft, int dTop, int dRight, int dBottom)
{
    RECT proposed = gui::WindowRect(box);
    proposed.left += dLeft;
    proposed.top += dTop;
    proposed.right += dRight;
    proposed.bottom += dBottom;
    // WM_SIZING passes a pointer to the proposed rectangle, and the box corrects it in place. The
    // four offsets are added to the window's edges, so a negative left or top offset grows the
    // window.
    SendMessageW(box, WM_SIZING, static_cast<WPARAM>(edge), reinterpret_cast<LPARAM>(&proposed));
    // Applies the corrected rectangle as the system does during a real drag, since WM_SIZING alone
    // does not change the window.
    SetWindowPos(box, nullptr, proposed.left, proposed.top, proposed.right - proposed.left,
                 proposed.bottom - proposed.top, SWP_NOZORDER | SWP_NOACTIVATE);
    return proposed;
}

TEST(InputBox, SizingEdgesChangeOneColumnAndNeverTheHeight)
{
    gui::RunFramework(nullptr, nullptr, [] {
        HWND box = OpenBox(300, 200, 4);
        ASSERT_NE(box, nullptr);
        RECT before = gui::WindowRect(box);

        // Left edge outwards by 40 (and an attempt to grow taller).
        RECT after = SizeFromEdge(box, WMSZ_LEFT, -40, -10, 0, 30);
        EXPECT_EQ(after.top, before.top);
        EXPECT_EQ(after.bottom, before.bottom);
        EXPECT_EQ(ShownLabelWidth(0), 120);
        EXPECT_EQ(ShownFieldWidth(3), 70);
        ExpectRowLayout(box, 4, 120, 70);

        // Bottom-left corner inwards by 30: the label column again.
        SizeFromEdge(box, WMSZ_BOTTOMLEFT, 30, 0, 0, 25);
        // 30 pixels inwards from the left reduce the label column from 120 to 90.
        ExpectRowLayout(box, 4, 90, 70);

        // Right edge: only the field column.
        SizeFromEdge(box, WMSZ_RIGHT, 0, 0, 25, 0);
        // The right edge belongs to the field column: 70 and 25 make 95, and the next step takes
        // 15 off again, which leaves 80.
        ExpectRowLayout(box, 4, 90, 95);
        SizeFromEdge(box, WMSZ_TOPRIGHT, 0, -20, -15, 0);
        ExpectRowLayout(box, 4, 90, 80);

        // Top or bottom edge: neither the height nor the rows change.
        RECT r = SizeFromEdge(box, WMSZ_BOTTOM, 0, 0, 0, 60);
        // The 60 pixels asked for are gone from the rectangle already after WM_SIZING, before the
        // window is placed.
        EXPECT_EQ(r.bottom, gui::WindowRect(box).bottom);
        SizeFromEdge(box, WMSZ_TOP, 0, -60, 0, 0);
        EXPECT_EQ(gui::WindowRect(box).bottom - gui::WindowRect(box).top, before.bottom - before.top);
        ExpectRowLayout(box, 4, 90, 80);

        // The next box uses the new widths.
        gui::OnWorker([] { DestroyInputBox(); });
        box = OpenBox(0, 0, 2);
        ASSERT_NE(box, nullptr);
        // The widths outlive the window: 90 and 80 are what the drags above left, not the 80 and
        // 70 of a first box.
        ExpectRowLayout(box, 2, 90, 80);
    });
}

TEST(InputBox, ResizeSetsBothColumnsOfAnOpenOrTheNextBox)
{
    gui::RunFramework(nullptr, nullptr, [] {
        HWND box = OpenBox(100, 100, 3);
        ASSERT_NE(box, nullptr);
        int height = gui::WindowRect(box).bottom - gui::WindowRect(box).top;
        gui::OnWorker([] { ZUL_ResizeInputBox(120, 90); });
        ExpectRowLayout(box, 3, 120, 90);
        EXPECT_EQ(gui::WindowRect(box).bottom - gui::WindowRect(box).top, height);
        // The same total width moves the column boundary too.
        gui::OnWorker([] { ZUL_ResizeInputBox(150, 60); });
        ExpectRowLayout(box, 3, 150, 60);

        gui::OnWorker([] { DestroyInputBox(); });
        // With no box open the call only stores the widths. It must not create a window, and the
        // next open uses them.
        gui::OnWorker([] { ZUL_ResizeInputBox(60, 140); });
        EXPECT_EQ(InputBoxWindow(), nullptr);
        box = OpenBox(0, 0, 2);
        ASSERT_NE(box, nullptr);
        ExpectRowLayout(box, 2, 60, 140);

        // Widths below one pixel become one; the platform's minimum window
        // width then goes to the field column.
        gui::OnWorker([] { ZUL_ResizeInputBox(-5, 0); });
        EXPECT_EQ(ShownLabelWidth(0), 1);
        // Two columns of one pixel would need a client width of 14, less than a window with a
        // caption can have. The field width therefore depends on the system, and only its lower
        // bound and the sum are checked.
        int fieldWidth = ShownFieldWidth(0);
        EXPECT_GE(fieldWidth, 1);
        EXPECT_EQ(gui::ClientSize(box).cx, 1 + fieldWidth + 12);
    });
}

TEST(InputBox, TitlesAreBlankedFirst)
{
    gui::RunFramework(nullptr, nullptr, [] {
        HWND box = OpenBox(100, 100, 2);
        ASSERT_NE(box, nullptr);
        gui::OnWorker([] { ZUL_SetInputBoxTitle(0, "View_number_x"); });
        EXPECT_EQ(gui::WindowText(Label(0)), L"View_number_x");
        gui::OnWorker([] { ZUL_SetInputBoxTitle(0, "Wd"); });
        EXPECT_EQ(gui::WindowText(Label(0)), L"Wd");
        // Nothing of the longer label is left on screen right of "Wd".
        gui::OnWorker([&] { UpdateWindow(box); });
        HDC dc = GetDC(Label(0));
        SIZE wd = {};
        GetTextExtentPoint32W(dc, L"Wd", 2, &wd);
        COLORREF face = GetSysColor(COLOR_BTNFACE);
        int stray = 0;
        // Scans from 2 pixels right of the measured text to x 75, inside the 80 pixels of the
        // label. Each pixel there must have the button face colour; another one would be a
        // remainder of "View_number_x".
        for (int x = wd.cx + 2; x < 76; x++)
            for (int y = 0; y < 16; y++)
                if (GetPixel(dc, x, y) != face) stray++;
        ReleaseDC(Label(0), dc);
        EXPECT_EQ(stray, 0);
    });
}

TEST(InputBox, DoubleClickRenamesTheItemUnderTheCursor)
{
    gui::RunFramework(nullptr, nullptr, [] {
        HWND box = OpenBox(100, 100, 3);
        ASSERT_NE(box, nullptr);
        // Gives the row a value first, to show that renaming changes the label alone.
        gui::OnWorker([] { ZUL_SetInputBoxInt(1, 5); });
        // A real double click on the label of row 1 reaches the box.
        boxtest::RealClicks(Label(1), 6, 6, 2);
        int prompt = 0;
        ASSERT_TRUE(gui::AnswerPrompt(L"Speed", &prompt));
        // The prompt consists of the item number, the current label in quotes and an arrow; its
        // length here is 13 characters.
        EXPECT_EQ(prompt, static_cast<int>(strlen("1 'Item 1' ->")));
        EXPECT_TRUE(ZUL_TextSlots[0].used);   // the prompt opened text window 0
        EXPECT_TRUE(gui::WaitFor([] { return gui::WindowText(Label(1)) == L"Speed"; }));
        EXPECT_EQ(GetInt(1), 5);
        EXPECT_EQ(gui::WindowText(Field(1)), L"5");

        // An empty answer keeps the label.
        PostMessageW(box, WM_LBUTTONDBLCLK, 0, MAKELPARAM(10, 56 + 10));
        ASSERT_TRUE(gui::AnswerPrompt(L""));
        // A label that stays the same offers nothing to wait for, so the worker's queue has to be
        // empty before the check means anything.
        ASSERT_TRUE(gui::WorkerQueueDrained());
        EXPECT_EQ(gui::WindowText(Label(2)), L"Item 2");

        // The strip below the last row has no item: the line is discarded.
        gui::OnWorker([] { ZUL_ClearTextWindow(); });
        // For three items the client area is 86 pixels high, so y 85 is its last line. 85 divided
        // by 28 gives 3, one past the last item, and the prompt shows an empty label for it.
        PostMessageW(box, WM_LBUTTONDBLCLK, 0, MAKELPARAM(10, 28 * 3 + 1));
        ASSERT_TRUE(gui::AnswerPrompt(L"Nowhere", &prompt));
        EXPECT_EQ(prompt, static_cast<int>(strlen("3 '' ->")));
        ASSERT_TRUE(gui::WorkerQueueDrained());
        EXPECT_EQ(gui::WindowText(Label(0)), L"Item 0");
        EXPECT_EQ(gui::WindowText(Label(1)), L"Speed");
        EXPECT_EQ(gui::WindowText(Label(2)), L"Item 2");
    });
}

TEST(InputBox, PopupMenusAreBuiltWithTheirCommands)
{
    gui::RunFramework(nullptr, nullptr, [] {
        std::vector<gui::MenuEntry> frame, client;
        gui::OnWorker([&] {
            HMENU m = BuildInputBoxFrameMenu();
            // The entries are read into a vector before the menu is destroyed, so they can be
            // checked after the worker call.
            frame = gui::ReadMenuItems(m);
            DestroyMenu(m);
            m = BuildInputBoxClientMenu();
            client = gui::ReadMenuItems(m);
            DestroyMenu(m);
        });
        ASSERT_EQ(frame.size(), 1u);
        EXPECT_EQ(frame[0].text, L"Destroy");
        EXPECT_EQ(frame[0].id, 1023u);
        EXPECT_EQ(frame[0].state & (MFS_GRAYED | MFS_CHECKED), 0u);
        ASSERT_EQ(client.size(), 1u);
        EXPECT_EQ(client[0].text, L"Rename");
        EXPECT_EQ(client[0].id, 1056u);
    });
}

TEST(InputBox, RightClickRenameAndFrameDestroyThroughTheMenus)
{
    gui::RunFramework(nullptr, nullptr, [] {
        HWND box = OpenBox(100, 100, 3);
        ASSERT_NE(box, nullptr);
        // Right click in row 2 (between the label and the field).
        PostMessageW(box, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(2, 56 + 12));
        ASSERT_TRUE(gui::ChooseFirstMenuItem(box));
        ASSERT_TRUE(gui::AnswerPrompt(L"Pitch"));
        EXPECT_TRUE(gui::WaitFor([] { return gui::WindowText(Label(2)) == L"Pitch"; }));

        // Right click on the caption: Destroy.
        RECT w = gui::WindowRect(box);
        RECT c = gui::ClientRect(box);
        // The point is in the middle of the window's width and halfway between its top edge and
        // the top of the client area. Messages for the frame carry screen coordinates.
        POINT caption = {(w.left + w.right) / 2, (w.top + c.top) / 2};
        PostMessageW(box, WM_NCRBUTTONDOWN, HTCAPTION, MAKELPARAM(caption.x, caption.y));
        ASSERT_TRUE(gui::ChooseFirstMenuItem(box));
        EXPECT_TRUE(gui::WaitFor([&] { return !IsWindow(box); }));
        EXPECT_EQ(InputBoxWindow(), nullptr);
    });
}

TEST(InputBox, ClosedBoxReadsZero)
{
    gui::RunFramework(nullptr, nullptr, [] {
        HWND box = OpenBox(100, 100, 5);
        ASSERT_NE(box, nullptr);
        gui::OnWorker([] {
            for (int i = 0; i < 5; i++) ZUL_SetInputBoxInt(i, 10 + i);
        });
        EXPECT_EQ(GetInt(4), 14);
        // The close box.
        PostMessageW(box, WM_SYSCOMMAND, SC_CLOSE, 0);
        ASSERT_TRUE(gui::WaitFor([&] { return !IsWindow(box); }));
        EXPECT_EQ(InputBoxWindow(), nullptr);
        // These indices were valid while the box was open and held 10 to 14; a closed box must not
        // give out its old values.
        for (int i = 0; i < 5; i++) {
            EXPECT_EQ(GetInt(i), 0) << i;
            EXPECT_EQ(GetDouble(i), 0.0) << i;
        }
        // Setters and the title call do nothing and nothing breaks.
        gui::OnWorker([] {
            ZUL_SetInputBoxInt(0, 1);
            ZUL_SetInputBoxDouble(0, 1.5);
            ZUL_SetInputBoxTitle(0, "x");
            // Destroying a box that is already gone has to be harmless too.
            DestroyInputBox();
        });
        EXPECT_EQ(GetInt(0), 0);
        // A new box starts from "0" again.
        ASSERT_NE(OpenBox(0, 0, 5), nullptr);
        EXPECT_EQ(GetInt(4), 0);
        EXPECT_EQ(gui::WindowText(Field(4)), L"0");
    });
}

TEST(InputBox, FailedDestroyShowsTheErrorAndStillCloses)
{
    gui::RunFramework(nullptr, nullptr, [] {
        HWND box = OpenBox(100, 100, 2);
        ASSERT_NE(box, nullptr);
        gui::OnWorker([] {
            ZUL_SetInputBoxInt(0, 9);
            // Swaps the function the box calls to destroy its window for one that fails without
            // touching the window. This is how the error path is reached with a window that is in
            // fact sound.
            BoxCalls.destroyWindow = boxtest::FailingDestroyWindow;
        });
        PostMessageW(box, WM_CLOSE, 0, 0);
        HWND dialog = gui::WaitDialog(L"ZULKAN Error!");
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(gui::DialogText(dialog), L"DestroyWindow[IB] Error");
        EXPECT_EQ(GetWindow(dialog, GW_OWNER), gui::ControlWindow());
        EXPECT_TRUE(boxtest::DialogHasIcon(dialog));
        // A second close while the message waits does not destroy twice.
        PostMessageW(box, WM_CLOSE, 0, 0);
        gui::PressDialogButton(dialog, IDOK);
        ASSERT_TRUE(gui::WaitFor([&] { return !IsWindow(dialog); }));
        EXPECT_EQ(gui::FindTop(L"#32770", L"ZULKAN Error!"), nullptr);
        // The box counts as closed although its window still exists, because the replaced function
        // never destroyed it.
        EXPECT_EQ(InputBoxWindow(), nullptr);
        EXPECT_EQ(GetInt(0), 0);
        // The real function is put back before anything else can use it. The window left over is
        // destroyed on the worker because only the thread that created a window may destroy it.
        gui::OnWorker([&] {
            BoxCalls.destroyWindow = DestroyWindow;
            DestroyWindow(box);
        });
        // A new box opens normally.
        EXPECT_NE(OpenBox(0, 0, 1), nullptr);
    });
}

// Dragging the box with Ctrl held snaps it to the button box, which the
// boxes' WM_MOVE put into the snap list.
TEST(InputBox, CtrlDragSnapsToTheButtonBox)
{
    gui::RunFramework(nullptr, nullptr, [] {
        gui::OnWorker([] { ZUL_OpenButtonBox(200, 200, 2, 10); });
        HWND box = OpenBox(700, 300, 3);
        ASSERT_NE(box, nullptr);
        RECT bb = gui::WindowRect(ButtonBoxWindow());
        RECT start = gui::WindowRect(box);
        // Moves the starting rectangle so that its left edge is 3 pixels right of the button box
        // and its top is at 250, with the size unchanged. Each use needs a fresh one because
        // WM_MOVING changes the rectangle in place.
        auto proposedNear = [&] {
            RECT p = start;
            OffsetRect(&p, (bb.right + 3) - start.left, 250 - start.top);
            return p;
        };
        RECT free = proposedNear();
        SendMessageW(box, WM_MOVING, WMSZ_LEFT, reinterpret_cast<LPARAM>(&free));
        EXPECT_EQ(free.left, bb.right + 3);   // without Ctrl: where it was dragged

        // The box is activated before Ctrl is held down, so that the real key state reaches the
        // thread that handles the move.
        ASSERT_TRUE(gui::Activate(box));
        RECT snapped = {};
        EXPECT_TRUE(gui::WithRealKeyHeld(VK_CONTROL, box, [&] {
            snapped = proposedNear();
            SendMessageW(box, WM_MOVING, WMSZ_LEFT, reinterpret_cast<LPARAM>(&snapped));
        }));
        // The gap of 3 pixels is closed by moving the whole rectangle: the width stays the same,
        // and the top, with nothing near to snap to, stays at 250.
        EXPECT_EQ(snapped.left, bb.right);
        EXPECT_EQ(snapped.right - snapped.left, start.right - start.left);
        EXPECT_EQ(snapped.top, 250);
    });
}

TEST(InputBox, OpenRequestReplacesTheBox)
{
    gui::RunFramework(nullptr, nullptr, [] {
        HWND old = OpenBox(200, 200, 5);
        ASSERT_NE(old, nullptr);
        gui::OnWorker([] { ZUL_SetInputBoxInt(0, 42); });
        // Unlike ZUL_OpenInputBox, this request destroys an open box and builds a new one at 0, 0.
        // The new window is read without waiting, so the request must be completed when the call
        // on the main thread returns.
        gui::OnMain([] { PostOpenInputBox(0); });
        HWND box = InputBoxWindow();
        ASSERT_NE(box, nullptr);
        EXPECT_FALSE(IsWindow(old));
        EXPECT_EQ(gui::WindowRect(box).left, 0);
        EXPECT_EQ(gui::WindowRect(box).top, 0);
        EXPECT_EQ(boxtest::ChildrenOfClass(box, L"Edit").size(), 1u);
        EXPECT_EQ(GetInt(0), 0);
        gui::OnMain([] { PostOpenInputBox(45); });
        // The handle is fetched again because this second request has replaced the window once
        // more; the item count is clamped here as well, from 45 to 30.
        EXPECT_EQ(boxtest::ChildrenOfClass(InputBoxWindow(), L"Edit").size(), 30u);
    });
}

}  // namespace
