// Text in images: "Draw Text" through the real menu, mouse and typed line,
// ZUL_ImagePrintf's cut, the TrueType control codes and lead bytes, and the
// TrueType "Draw" and "Font Change" through the real font dialog.
#include <gtest/gtest.h>
#include <string>
#include "imageops_support.h"
#include <dlgs.h>
#include "tools/font.h"
#include "tools/imagetext.h"

using namespace opstest;
using imagetest::Create32;

namespace {

// Reads the description from the font object in use now. Control codes and the font dialog can
// change the font, so tests call this again after each step instead of keeping a handle.
LOGFONTW TextFont()
{
    LOGFONTW font = {};
    gui::OnWorker([&] { GetObjectW(ImageText.trueTypeFont, sizeof font, &font); });
    return font;
}

TEST(ImageText, DrawTextWritesTheTypedLineAboveTheClickedRow)
{
    gui::RunFramework(nullptr, nullptr, [] {
        gui::OnWorker([] { ZUL_OpenTextWindow(0, 0, 0, 400, 300); });
        ASSERT_EQ(Create32(3, "text", 120, 80, 100, 500, 200), 0);
        // The drawing colour is set before the command runs. The command takes it over as the
        // label colour, which is checked after drawing together with the pixels.
        gui::OnWorker([] { DrawingColor = 0x00FF00; });
        ASSERT_TRUE(ChooseToolsCommand(3, {TOOLS_DRAW_TEXT}));
        ASSERT_TRUE(ClickPoint(3, 5, 30));
        ASSERT_TRUE(gui::TypeLine(L"A!"));
        ASSERT_TRUE(gui::WorkerQueueDrained());
        // The expected pixels come straight from the built-in glyph table. The highest bit of a
        // row is its leftmost pixel, each character is 8 columns wide, so "A" starts at column 5
        // and "!" at 13, and the top glyph row lies 14 above the clicked row, at 16.
        PixelSet want;
        for (int c = 0; c < 2; c++) {
            const unsigned char *glyph = BuiltinGlyph("A!"[c]);
            for (int k = 0; k < FONT_GLYPH_HEIGHT; k++)
                for (int j = 0; j < FONT_GLYPH_WIDTH; j++)
                    if (glyph[k] & (0x80 >> j))
                        want.insert({5 + 8 * c + j, 16 + k});
        }
        EXPECT_EQ(PixelsOf(3, 0x00FF00), want);
        EXPECT_EQ(LabelColor, 0x00FF00);
        // Two characters move the cursor from 5 to 5 + 2 * 8 = 21. Ending the typed line does not
        // move it down, so the row stays at 30.
        EXPECT_EQ(ImageText.textCursorX, 21);
        EXPECT_EQ(ImageText.textCursorLeft, 5);
        EXPECT_EQ(ImageText.textCursorY, 30);
    });
}

TEST(ImageText, DrawTextCancelledAtThePointAsksForNothing)
{
    gui::RunFramework(nullptr, nullptr, [] {
        const std::string log = "imagetext_cancel.log";
        OpenLoggedTextWindow(log);
        ASSERT_EQ(Create32(3, "text", 120, 80, 100, 500, 200), 0);
        ASSERT_TRUE(ChooseToolsCommand(3, {TOOLS_DRAW_TEXT}));
        // The right button cancels only while the command is waiting for a point, so the test
        // first waits for that state and for the mouse move to arrive.
        ASSERT_TRUE(WaitPicking(3));
        ASSERT_TRUE(tooltest::MoveAwaited(3, 20, 20));
        tooltest::PressAtPixel(3, 20, 20, MOUSEEVENTF_RIGHTDOWN);
        ASSERT_TRUE(WaitPickOver());
        // The checks below are all for things that must not happen. They mean something only once
        // the command has run to its end.
        ASSERT_TRUE(gui::WorkerQueueDrained());
        EXPECT_EQ(LineInputMark.load(), 0);
        EXPECT_EQ(LogText(log), "");
        EXPECT_TRUE(PixelsOf(3, 0).size() == 120u * 80u);
    });
}

TEST(ImageText, ImagePrintfCutsLongOutputAndBreaksLines)
{
    gui::RunFramework(nullptr, nullptr, [] {
        ASSERT_EQ(Create32(3, "narrow", 8, 40, 100, 500, 200), 0);
        gui::OnWorker([] {
            LabelColor = 0xFFFFFF;
            ImageText.textCursorX = ImageText.textCursorLeft = 0;
            ImageText.textCursorY = 14;
            // One glyph per line in an 8-pixel-wide image: the lines count
            // the characters drawn.
            std::string text(5000, 'A');
            ZUL_ImagePrintf("%s", text.c_str());
        });
        // The 5000 characters are cut to 4095. Each one fills the 8-pixel width and moves the
        // cursor down a line, so the row tells how many were drawn, although nearly all of them
        // fall below the 40-row image.
        EXPECT_EQ(ImageText.textCursorY, 14 + 4095 * FONT_LINE_ADVANCE);
        ASSERT_EQ(Create32(4, "wide", 100, 40, 100, 500, 400), 0);
        gui::OnWorker([] {
            ImageText.textCursorX = ImageText.textCursorLeft = 10;
            ImageText.textCursorY = 14;
            ZUL_ImagePrintf("%d\n%c", 42, 'x');
        });
        // The line break returns to column 10 and goes down 16 rows, from 14 to 30. The single
        // character after it then ends at 10 + 8 = 18.
        EXPECT_EQ(ImageText.textCursorX, 18);
        EXPECT_EQ(ImageText.textCursorY, 30);
        EXPECT_FALSE(PixelsOf(4, 0xFFFFFF).empty());
    });
}

TEST(ImageText, TrueTypeControlCodesLeadBytesAndNewLines)
{
    gui::RunFramework(nullptr, nullptr, [] {
        ASSERT_EQ(Create32(3, "tt", 200, 80, 100, 500, 200), 0);
        int plain = 0, lone = 0, pair = 0, lead = 0;
        // Each width is the distance the cursor moves, so the column is set back to 4 before every
        // string. The lone lead byte has no trail byte to join and must add nothing. The pair must
        // advance exactly as far as the same two bytes passed to TtDrawChar as one code.
        gui::OnWorker([&] {
            ImageText.textCursorX = ImageText.textCursorLeft = 4;
            ImageText.textCursorY = 30;
            TtDrawString("AB");
            plain = ImageText.textCursorX - 4;
            ImageText.textCursorX = 4;
            TtDrawString("AB\x82");  // a lead byte just before the end
            lone = ImageText.textCursorX - 4;
            ImageText.textCursorX = 4;
            TtDrawString("\x82\xA0");  // lead byte 130, trail byte 160: one code
            pair = ImageText.textCursorX - 4;
            ImageText.textCursorX = 4;
            TtDrawChar(0x82A0);
            lead = ImageText.textCursorX - 4;
        });
        EXPECT_GT(plain, 0);
        EXPECT_EQ(lone, plain);
        EXPECT_GT(pair, 0);
        EXPECT_EQ(pair, lead);
        EXPECT_EQ(WordsWithFourthByte(3), 0);
        EXPECT_GT(PixelsOf(3, 0xFFFFFF).size(), 0u);

        // These strings hold nothing but control codes. The odd ones switch italic, bold and
        // underline on, and the second string brings the font back to normal, so later text is not
        // styled by accident.
        gui::OnWorker([] { TtDrawString("\x01\x03\x05"); });
        LOGFONTW styled = TextFont();
        EXPECT_TRUE(styled.lfItalic);
        EXPECT_EQ(styled.lfWeight, FW_BOLD);
        EXPECT_TRUE(styled.lfUnderline);
        gui::OnWorker([] { TtDrawString("\x02\x04\x06\x07"); });
        LOGFONTW normal = TextFont();
        EXPECT_FALSE(normal.lfItalic);
        EXPECT_EQ(normal.lfWeight, FW_NORMAL);
        EXPECT_FALSE(normal.lfUnderline);
        // The column starts at 50, away from the left margin of 4, so the return to the margin can
        // be seen.
        gui::OnWorker([] {
            ImageText.textCursorX = 50;
            ImageText.textCursorLeft = 4;
            ImageText.textCursorY = 30;
            TtDrawString("\n");
        });
        EXPECT_EQ(ImageText.textCursorX, 4);
        EXPECT_EQ(ImageText.textCursorY, 30 + 16);
    });
}

// Under code page 932, lead byte 130 and trail byte 160 are one full-width
// character, drawn once and advancing by its full width.  Runs in the
// code-page 932 lane.
TEST(ImageTextCp932, DoubleByteCharacterIsDrawnAsOne)
{
    // With another ANSI code page these two bytes need not form this character, so the expected
    // advance would not apply.
    if (GetACP() != 932)
        GTEST_SKIP() << "needs the Japanese ANSI code page";
    gui::RunFramework(nullptr, nullptr, [] {
        ASSERT_EQ(Create32(3, "tt", 200, 80, 100, 500, 200), 0);
        int full = 0, half = 0, lone = 0, expected = -1;
        gui::OnWorker([&] {
            ImageText.textCursorX = ImageText.textCursorLeft = 4;
            ImageText.textCursorY = 30;
            TtDrawString("\x82\xA0");
            full = ImageText.textCursorX - 4;
            ImageText.textCursorX = 4;
            TtDrawString("A");
            half = ImageText.textCursorX - 4;
            ImageText.textCursorX = 4;
            // The trailing lead byte must neither be drawn nor widen the text, so the advance
            // equals that of "A" alone.
            TtDrawString("A\x82");
            lone = ImageText.textCursorX - 4;
            // The advance of U+3042 in the text-tool font.
            HDC dc = CreateCompatibleDC(nullptr);
            // The advance is the sum of the A, B and C widths. A and C can be negative while B is
            // unsigned, hence the cast. If the call fails, expected keeps its -1 and the
            // comparison cannot succeed. The old font is selected back before the DC is deleted,
            // so the text font is not left selected in it.
            HGDIOBJ old = SelectObject(dc, ImageText.trueTypeFont);
            ABC abc;
            if (GetCharABCWidthsW(dc, 0x3042, 0x3042, &abc))
                expected = abc.abcA + static_cast<int>(abc.abcB) + abc.abcC;
            SelectObject(dc, old);
            DeleteDC(dc);
        });
        EXPECT_GT(half, 0);
        EXPECT_EQ(full, expected);  // one character, U+3042
        EXPECT_EQ(lone, half);
        EXPECT_FALSE(PixelsOf(3, 0xFFFFFF).empty());
    });
}

// The font dialog of the image window, once it shows with its face and
// style lists filled.
HWND WaitFontDialog(HWND owner)
{
    // Other dialogs share the window class #32770, so the owner is checked as well. Visibility
    // alone is not enough: the lists are filled while the dialog starts up, and choosing a style
    // from an empty one would find nothing. Returns null when the wait runs out.
    HWND dialog = nullptr;
    bool shown = gui::WaitFor([&] {
        dialog = FindWindowW(L"#32770", nullptr);
        if (dialog == nullptr || GetWindow(dialog, GW_OWNER) != owner || !IsWindowVisible(dialog))
            return false;
        HWND face = GetDlgItem(dialog, cmb1), style = GetDlgItem(dialog, cmb2);
        return face && style && GetDlgItem(dialog, IDOK) && SendMessageW(face, CB_GETCOUNT, 0, 0) > 0 &&
               SendMessageW(style, CB_GETCOUNT, 0, 0) > 0;
    });
    return shown ? dialog : nullptr;
}

TEST(ImageText, FontDialogAndTrueTypeDrawOverARectangle)
{
    gui::RunFramework(nullptr, nullptr, [] {
        gui::OnWorker([] { ZUL_OpenTextWindow(0, 0, 0, 400, 300); });
        ASSERT_EQ(Create32(3, "tt", 160, 100, 100, 500, 200), 0);
        const LOGFONTW before = TextFont();

        // Cancelled: the font is made again from the same description.
        ASSERT_TRUE(ChooseToolsCommand(3, {TOOLS_TRUETYPE, 1}));
        HWND dialog = WaitFontDialog(Slot(3).hwnd);
        ASSERT_NE(dialog, nullptr);
        gui::PressDialogButton(dialog, IDCANCEL);
        ASSERT_TRUE(gui::WaitFor([&] { return !IsWindow(dialog); }));
        ASSERT_TRUE(gui::WorkerQueueDrained());
        // The font must exist again after a cancel, since later text drawing depends on it. The
        // height, weight and face are compared because the handle itself may differ.
        ASSERT_NE(ImageText.trueTypeFont, nullptr);
        LOGFONTW cancelled = TextFont();
        EXPECT_EQ(cancelled.lfHeight, before.lfHeight);
        EXPECT_EQ(cancelled.lfWeight, before.lfWeight);
        EXPECT_STREQ(cancelled.lfFaceName, before.lfFaceName);

        // Confirmed with the bold style chosen in the dialog.
        ASSERT_TRUE(ChooseToolsCommand(3, {TOOLS_TRUETYPE, 1}));
        dialog = WaitFontDialog(Slot(3).hwnd);
        ASSERT_NE(dialog, nullptr);
        HWND style = GetDlgItem(dialog, cmb2);
        ASSERT_NE(style, nullptr);
        // The -1 searches the list from its start. CB_FINDSTRING matches beginnings, so a longer
        // style name that starts with "Bold" would do too.
        LRESULT bold = SendMessageW(style, CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(L"Bold"));
        ASSERT_NE(bold, CB_ERR);
        SendMessageW(style, CB_SETCURSEL, bold, 0);
        // CB_SETCURSEL does not notify the dialog. Without this message the dialog would not learn
        // of the new style, and OK could confirm the old one.
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(cmb2, CBN_SELCHANGE), reinterpret_cast<LPARAM>(style));
        gui::PressDialogButton(dialog, IDOK);
        ASSERT_TRUE(gui::WaitFor([&] { return !IsWindow(dialog); }));
        ASSERT_TRUE(gui::WorkerQueueDrained());
        EXPECT_GE(TextFont().lfWeight, FW_BOLD);

        // Draw over (10, 10)-(49, 33): a font 24 high and 20 wide, the first
        // cell at the rectangle's top-left corner.
        ASSERT_TRUE(ChooseToolsCommand(3, {TOOLS_TRUETYPE, 0}));
        // Both corners count, so the rectangle is 40 wide and 24 high. The height becomes the font
        // height, and the cell is half the width.
        ASSERT_TRUE(ClickTwoPoints(3, {10, 10}, {49, 33}));
        ASSERT_TRUE(gui::TypeLine(L"HH"));
        ASSERT_TRUE(gui::WorkerQueueDrained());
        int cellWidth = 0, cellHeight = 0;
        TtCellSize(&cellWidth, &cellHeight);
        EXPECT_EQ(cellWidth, 20);
        EXPECT_EQ(cellHeight, 24);
        const LOGFONTW sized = TextFont();
        EXPECT_EQ(sized.lfHeight, 24);
        EXPECT_EQ(sized.lfWidth, 20);
        EXPECT_GE(sized.lfWeight, FW_BOLD);  // the dialog's choice is kept
        // The cursor row is the rectangle's bottom row, which puts the top of the 24-row cell at
        // row 10.
        EXPECT_EQ(ImageText.textCursorY, 33);
        EXPECT_GT(ImageText.textCursorX, 10 + 20);
        // The drawn pixels: white (or blended toward it), inside the cell rows.
        int drawn = 0, left = 1000, top = 1000;
        gui::OnWorker([&] {
            for (int y = 0; y < 100; y++)
                for (int x = 0; x < 160; x++) {
                    // A new image is all zero, so any other word was drawn by the text.
                    const unsigned p = ZUL_Pixels32[3][x + y * 160];
                    if (p == 0)
                        continue;
                    drawn++;
                    left = x < left ? x : left;
                    top = y < top ? y : top;
                    EXPECT_GE(y, 10);
                    EXPECT_LE(y, 33);
                }
        });
        EXPECT_GT(drawn, 20);
        EXPECT_GE(left, 10);
        // The first letter has to start in the left part of its cell and the upper half of its
        // rows. Text shifted by a cell, or hanging below the rectangle, would miss these bounds.
        EXPECT_LT(left, 10 + 8);
        EXPECT_LT(top, 10 + 12);
        EXPECT_EQ(WordsWithFourthByte(3), 0);
    });
}

}  // namespace
