// Line input editing on a model of the back buffer: echo, caret, wrapping at
// the right edge and Backspace across wrapped lines (half- and full-width).
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "text/lineedit.h"
#include "text/textgrid.h"

namespace {

// The back buffer as a map from the pixel position of a drawn character to
// the character; blanks erase.  New lines scroll the model like the window.
struct FakeWindow {
    TextSlot slot;
    std::map<std::pair<int, int>, uint16_t> cells;
    int invalidatedAll = 0;
    int scrolls = 0;
    int draws = 0;
    // Where the last character (not a blank or caret) went: x, and the line
    // counted with the lines scrolled out of view.
    int lastCharX = -1, lastCharRow = -1;
    EditSurface surface;

    FakeWindow(int width, int height, int cellWidth = 8, int cellHeight = 12)
    {
        std::memset(&slot, 0, sizeof slot);
        slot.used = 1;
        slot.width = width;
        slot.height = height;
        slot.cellWidth = cellWidth;
        slot.cellHeight = cellHeight;
        surface = {this, Draw, NewLine, InvalidateAll};
    }

    uint16_t At(int x, int y) const
    {
        auto it = cells.find({x, y});
        return it == cells.end() ? 0 : it->second;
    }

    static void Draw(void *context, int x, int y, const uint16_t *text, int count, int cells)
    {
        FakeWindow *w = static_cast<FakeWindow *>(context);
        w->draws++;
        if (count == 1 && text[0] != ' ' && text[0] != '_') {
            w->lastCharX = x;
            w->lastCharRow = y / w->slot.cellHeight + w->scrolls;
        }
        int covered = 0;
        for (int i = 0; i < count; i++)
            covered += CharCells(text[i]);
        ASSERT_EQ(cells, covered);
        int cx = x;
        for (int i = 0; i < count; i++) {
            // A character covers its cells: whatever was drawn there is gone.
            for (int k = 0; k < CharCells(text[i]); k++)
                w->cells.erase({cx + k * w->slot.cellWidth, y});
            if (text[i] != ' ')
                w->cells[{cx, y}] = text[i];
            cx += CharCells(text[i]) * w->slot.cellWidth;
        }
    }

    static int NewLine(void *context)
    {
        FakeWindow *w = static_cast<FakeWindow *>(context);
        int copy = 0;
        if (!NewLineCursor(&w->slot, &copy))
            return 0;
        std::map<std::pair<int, int>, uint16_t> moved;
        for (const auto &c : w->cells) {
            int y = c.first.second - w->slot.cellHeight;
            if (y >= 0 && y < w->slot.cursorY)
                moved[{c.first.first, y}] = c.second;
        }
        w->cells = moved;
        w->scrolls++;
        return 1;
    }

    static void InvalidateAll(void *context)
    {
        static_cast<FakeWindow *>(context)->invalidatedAll++;
    }
};

struct LineInput {
    FakeWindow window;
    LineEdit edit;

    LineInput(int width, int height = 300) : window(width, height) { StartLineEdit(&edit, 0); }
    void Type(uint16_t c) { EditLineChar(&edit, &window.slot, &window.surface, c); }
    void Type(const std::u16string &s)
    {
        for (char16_t c : s)
            Type(static_cast<uint16_t>(c));
    }
    void Backspace() { Type(8); }
    int X() const { return window.slot.cursorX; }
    int Y() const { return window.slot.cursorY; }
    std::u16string Line() const { return std::u16string(reinterpret_cast<const char16_t *>(edit.line), edit.length); }
};

TEST(LineEdit, TypedCharactersAreEchoedWithTheCaretBehind)
{
    LineInput in(400);
    in.Type(u"abc");
    EXPECT_EQ(in.Line(), u"abc");
    EXPECT_EQ(in.window.At(0, 0), 'a');
    EXPECT_EQ(in.window.At(8, 0), 'b');
    EXPECT_EQ(in.window.At(16, 0), 'c');
    EXPECT_EQ(in.window.At(24, 0), '_');
    EXPECT_EQ(in.X(), 24);
    FinishLineEdit(&in.edit, &in.window.slot, &in.window.surface);
    EXPECT_EQ(in.window.At(24, 0), 0);      // caret cell blanked
    EXPECT_EQ(in.X(), 0);
    EXPECT_EQ(in.Y(), 12);
    EXPECT_EQ(in.edit.line[3], 0);
}

// The last cell of a line takes the character and sends the cursor to the
// next line, since the caret would not fit behind it.
TEST(LineEdit, HalfWidthWrapAndBackspaceAcrossTheLine)
{
    struct Case { int width; int charsOnFirstLine; int lastX; };
    const Case cases[] = {{200, 25, 192}, {208, 26, 200}};
    for (const Case &c : cases) {
        LineInput in(c.width);
        in.Type(std::u16string(c.charsOnFirstLine - 1, u'a'));
        EXPECT_EQ(in.Y(), 0) << c.width;
        in.Type(u'z');
        EXPECT_EQ(in.window.At(c.lastX, 0), 'z') << c.width;
        EXPECT_EQ(in.X(), 0) << c.width;
        EXPECT_EQ(in.Y(), 12) << c.width;
        EXPECT_EQ(in.window.At(0, 12), '_') << c.width;
        in.Backspace();
        EXPECT_EQ(in.X(), c.lastX) << c.width;
        EXPECT_EQ(in.Y(), 0) << c.width;
        EXPECT_EQ(in.window.At(c.lastX, 0), 0) << c.width;
        EXPECT_EQ(in.window.At(0, 12), 0) << c.width;      // caret left behind is gone
        EXPECT_EQ(in.Line(), std::u16string(c.charsOnFirstLine - 1, u'a')) << c.width;
        // Typing again lands in the same cell and wraps again.
        in.Type(u'y');
        EXPECT_EQ(in.window.At(c.lastX, 0), 'y') << c.width;
        EXPECT_EQ(in.Y(), 12) << c.width;
    }
}

TEST(LineEdit, FullWidthCharacterThatStillFitsWrapsBehindIt)
{
    LineInput in(200);
    in.Type(std::u16string(23, u'a'));      // cursor at 184
    ASSERT_EQ(in.X(), 184);
    in.Type(0x3042);
    EXPECT_EQ(in.window.At(184, 0), 0x3042);
    EXPECT_EQ(in.X(), 0);
    EXPECT_EQ(in.Y(), 12);
    in.Backspace();
    EXPECT_EQ(in.X(), 184);
    EXPECT_EQ(in.Y(), 0);
    EXPECT_EQ(in.window.At(184, 0), 0);       // both cells cleared
    EXPECT_EQ(in.window.At(192, 0), 0);
    EXPECT_EQ(in.edit.wrapCount, 0);
}

TEST(LineEdit, FullWidthCharacterThatDoesNotFitMovesWholeAndComesBack)
{
    LineInput in(200);
    in.Type(std::u16string(24, u'a'));      // cursor at 192
    ASSERT_EQ(in.X(), 192);
    in.Type(0x3042);
    EXPECT_EQ(in.window.At(192, 0), 0);     // the caret there was blanked
    EXPECT_EQ(in.window.At(0, 12), 0x3042);
    EXPECT_EQ(in.X(), 16);
    EXPECT_EQ(in.Y(), 12);
    in.Backspace();
    EXPECT_EQ(in.window.At(0, 12), 0);
    EXPECT_EQ(in.X(), 192);
    EXPECT_EQ(in.Y(), 0);
    EXPECT_EQ(in.edit.wrapCount, 0);
    EXPECT_EQ(in.Line(), std::u16string(24, u'a'));
}

TEST(LineEdit, BackspaceOnAnEmptyLineDoesNothing)
{
    LineInput in(200);
    in.window.slot.cursorX = 40;
    in.window.slot.cursorY = 24;
    in.Backspace();
    EXPECT_EQ(in.X(), 40);
    EXPECT_EQ(in.Y(), 24);
    EXPECT_EQ(in.edit.length, 0);
    EXPECT_EQ(in.window.At(40, 24), '_');   // only the due caret is drawn
}

TEST(LineEdit, TwoHundredFiftyFiveCharactersAtMost)
{
    LineInput in(400, 1000);
    in.Type(std::u16string(300, u'q'));
    EXPECT_EQ(in.edit.length, 255);
    const int x = in.X(), y = in.Y();
    in.Type(u'r');
    EXPECT_EQ(in.edit.length, 255);
    EXPECT_EQ(in.X(), x);
    EXPECT_EQ(in.Y(), y);
    in.Backspace();
    in.Type(u'r');
    EXPECT_EQ(in.edit.length, 255);
    EXPECT_EQ(in.edit.line[254], 'r');
}

// In a window narrower than three cells every full-width character wraps
// twice; a whole line of them must fit the wrap list and Backspace must walk
// all the way back to where the input started.
TEST(LineEdit, NarrowWindowWrapsTwicePerFullWidthCharacter)
{
    const int widths[] = {10, 16, 20};
    for (int width : widths) {
        LineInput in(width, 20000);
        in.window.slot.cursorY = 36;
        in.Type(std::u16string(255, u'\u3042'));
        EXPECT_EQ(in.edit.length, 255) << width;
        EXPECT_LE(in.edit.wrapCount, static_cast<int>(LINE_MAX_WRAPS)) << width;
        for (int i = 0; i < 255; i++)
            in.Backspace();
        EXPECT_EQ(in.edit.length, 0) << width;
        EXPECT_EQ(in.edit.wrapCount, 0) << width;
        EXPECT_EQ(in.X(), 0) << width;
        EXPECT_EQ(in.Y(), 36) << width;
    }
}

// Mixed text over several lines: Backspace through all of it retraces every
// position the cursor held while typing.
TEST(LineEdit, BackspaceRetracesEveryCursorPosition)
{
    const int widths[] = {200, 208, 100, 44};
    const std::u16string text = u"ab\u3042c\u3044\u3046defg\u3048hij\u304A\u304B\u304Cklmnopq\u304Drstu\u304Evw";
    for (int width : widths) {
        LineInput in(width, 5000);
        std::vector<std::pair<int, int>> before;
        for (char16_t c : text) {
            before.push_back({in.X(), in.Y()});
            in.Type(static_cast<uint16_t>(c));
        }
        for (size_t i = text.size(); i-- > 0;) {
            in.Backspace();
            // A full-width character that had moved to a new line takes the
            // cursor back to the old line end, where it was before.
            EXPECT_EQ(std::make_pair(in.X(), in.Y()), before[i]) << width << " char " << i;
        }
        // Everything drawn has been erased again.
        EXPECT_TRUE(in.window.cells.empty()) << width;
    }
}

TEST(LineEdit, WrapAtTheBottomScrollsAndInvalidatesAll)
{
    LineInput in(200, 300);
    in.window.slot.cursorY = 276;           // last usable line
    in.Type(std::u16string(24, u'a'));
    EXPECT_EQ(in.window.scrolls, 0);
    in.Type(u'z');
    EXPECT_EQ(in.window.scrolls, 1);
    EXPECT_EQ(in.window.invalidatedAll, 1);
    EXPECT_EQ(in.Y(), 276);
    EXPECT_EQ(in.window.At(192, 264), 'z'); // scrolled up with its line
    in.Backspace();
    EXPECT_EQ(in.X(), 192);
    EXPECT_EQ(in.Y(), 264);
    EXPECT_EQ(in.window.At(192, 264), 0);
}

// Input longer than the window wraps and scrolls its first lines out of
// view; Backspace all the way back keeps the cursor inside the window, where
// it was when each character was typed, and the line it is on shows the
// characters of the input that belong there.
TEST(LineEdit, BackspaceBackOntoLinesScrolledOutOfViewKeepsThemVisible)
{
    struct Case { int width, lines, startX; };
    const Case cases[] = {{200, 3, 0}, {200, 1, 40}, {100, 2, 16}, {44, 3, 8}, {20, 1, 0}};
    std::u16string text;
    for (int i = 0; i < 120; i++)
        text += static_cast<char16_t>(i % 5 == 3 ? 0x3042 + i : 'A' + i % 26);
    for (const Case &c : cases) {
        LineInput in(c.width, c.lines * 12 + 1);
        in.window.slot.cursorX = c.startX;
        // For each character: the cursor before it (x, and its line of the
        // input counted from where it began) and where it was drawn.
        struct Place { int x, row; };
        std::vector<Place> before, drawn;
        auto row = [&] { return in.Y() / 12 + in.window.scrolls; };
        for (char16_t ch : text) {
            before.push_back({in.X(), row()});
            in.Type(static_cast<uint16_t>(ch));
            drawn.push_back({in.window.lastCharX, in.window.lastCharRow});
        }
        ASSERT_GT(in.window.scrolls, 2) << c.width;
        for (size_t i = text.size(); i-- > 0;) {
            in.Backspace();
            const std::string at = std::to_string(c.width) + " char " + std::to_string(i);
            ASSERT_GE(in.Y(), 0) << at;
            ASSERT_LT(in.Y() + 12, in.window.slot.height) << at;
            EXPECT_EQ(in.X(), before[i].x) << at;
            // The cursor's line: every character left on that line of the
            // input is there, and nothing else is.
            int shown = 0;
            for (size_t j = 0; j < i; j++) {
                if (drawn[j].row != before[i].row)
                    continue;
                EXPECT_EQ(in.window.At(drawn[j].x, in.Y()), text[j]) << at << " shows " << j;
                shown++;
            }
            int onTheLine = 0;
            for (const auto &cell : in.window.cells)
                onTheLine += cell.first.second == in.Y() ? 1 : 0;
            EXPECT_EQ(onTheLine, shown) << at;
        }
        EXPECT_EQ(in.edit.length, 0) << c.width;
        EXPECT_EQ(in.X(), c.startX) << c.width;
    }
}

TEST(LineEdit, CaretBlinksAfterItsPhase)
{
    LineInput in(200);
    BlinkCaret(&in.edit, 200);
    EXPECT_EQ(in.edit.caretPhase, 1);
    in.Type(0);                             // nothing typed: the due caret is drawn once
    EXPECT_EQ(in.window.At(0, 0), '_');
    EXPECT_EQ(in.edit.caretRedraw, 0);
    BlinkCaret(&in.edit, 201);
    EXPECT_EQ(in.edit.caretPhase, 0);
    EXPECT_EQ(in.edit.caretRedraw, 1);
    in.Type(0);
    EXPECT_EQ(in.window.At(0, 0), 0);       // blank phase
    BlinkCaret(&in.edit, 300);
    EXPECT_EQ(in.edit.caretPhase, 0);
    BlinkCaret(&in.edit, 402);
    EXPECT_EQ(in.edit.caretPhase, 1);
}

TEST(LineEdit, CaretClockWrapsAround)
{
    LineEdit edit;
    StartLineEdit(&edit, 0xFFFFFF00u);
    BlinkCaret(&edit, 0x00000010u);         // 0x110 ms later
    EXPECT_EQ(edit.caretPhase, 0);
}

}  // namespace
