// Character grid of the text windows: new line and scrolling, the wrap walk
// of printing, the colour stack and the cut of over-long formatted output.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>

#include "base/textcut.h"
#include "text/textgrid.h"

namespace {

TextSlot MakeSlot(int width, int height, int cellWidth = 8, int cellHeight = 12)
{
    TextSlot s;
    std::memset(&s, 0, sizeof s);
    s.used = 1;
    s.width = width;
    s.height = height;
    s.cellWidth = cellWidth;
    s.cellHeight = cellHeight;
    return s;
}

TEST(CharCells, HalfAndFullWidth)
{
    EXPECT_EQ(CharCells('a'), 1);
    EXPECT_EQ(CharCells(0x7F), 1);
    EXPECT_EQ(CharCells(0x80), 2);
    EXPECT_EQ(CharCells(0xE9), 2);      // even Latin-1 letters take two cells
    EXPECT_EQ(CharCells(0x3042), 2);
}

// Lines of a 300-pixel window with 12-pixel cells start at 0, 12, ..., 276;
// the new line after 276 scrolls and the next line starts at 276 again.
TEST(NewLineCursor, ScrollsWhenTheNextLineWouldTouchTheBottom)
{
    TextSlot s = MakeSlot(400, 300);
    s.cursorX = 40;
    std::vector<int> tops = {0};
    int copy = -1;
    while (NewLineCursor(&s, &copy) == 0) {
        EXPECT_EQ(s.cursorX, 0);
        EXPECT_EQ(copy, 0);
        tops.push_back(s.cursorY);
    }
    ASSERT_EQ(tops.size(), 24u);        // 24 lines visible, not 25
    EXPECT_EQ(tops.back(), 276);
    EXPECT_EQ(s.cursorY, 276);
    EXPECT_EQ(copy, 276);               // strip 12..288 moves up to 0
    s.cursorX = 16;
    EXPECT_EQ(NewLineCursor(&s, &copy), 1);
    EXPECT_EQ(s.cursorY, 276);
    EXPECT_EQ(s.cursorX, 0);
}

TEST(NewLineCursor, WindowLowerThanTwoLinesScrollsEveryTime)
{
    const int heights[] = {0, 5, 12, 23};
    for (int h : heights) {
        TextSlot s = MakeSlot(100, h);
        int copy = -1;
        EXPECT_EQ(NewLineCursor(&s, &copy), 1) << h;
        EXPECT_EQ(s.cursorY, 0) << h;
        EXPECT_EQ(copy, 0) << h;
    }
}

// A model of what printing draws: the walk's runs applied to a grid of
// characters, line by line, as the window code applies them.
struct Printed {
    std::vector<std::u16string> lines{u""};
    std::vector<int> lineStartX{0};
    int runs = 0;
    int cursorX = 0;
};

Printed Print(const std::u16string &text, int width, int cellWidth = 8, int cursorX = 0)
{
    Printed p;
    p.lineStartX[0] = cursorX;
    PrintWalk walk;
    StartPrintWalk(&walk, reinterpret_cast<const uint16_t *>(text.data()), static_cast<int>(text.size()), cursorX,
                   width, cellWidth);
    PrintRun run;
    while (NextPrintRun(&walk, &run)) {
        if (run.count > 0) {
            p.runs++;
            p.lines.back() += text.substr(run.start, run.count);
        }
        if (run.lineBreak) {
            p.lines.push_back(u"");
            p.lineStartX.push_back(0);
        }
    }
    p.cursorX = walk.px;
    return p;
}

TEST(PrintWalk, FiftyCharactersFitFourHundredPixels)
{
    Printed p = Print(std::u16string(51, u'x'), 400);
    ASSERT_EQ(p.lines.size(), 2u);
    EXPECT_EQ(p.lines[0].size(), 50u);
    EXPECT_EQ(p.lines[1], u"x");
    EXPECT_EQ(p.cursorX, 8);
    EXPECT_EQ(p.runs, 2);               // one TextOut per run, not per character
}

TEST(PrintWalk, FullWidthCharacterPastTheEdgeMovesWhole)
{
    // 49 cells used: the two-cell character would end at 408 > 400.
    Printed p = Print(std::u16string(49, u'x') + u"\u3042", 400);
    ASSERT_EQ(p.lines.size(), 2u);
    EXPECT_EQ(p.lines[0].size(), 49u);
    EXPECT_EQ(p.lines[1], u"\u3042");
    EXPECT_EQ(p.cursorX, 16);
    // 48 cells used: it ends exactly at the edge and stays.
    p = Print(std::u16string(48, u'x') + u"\u3042", 400);
    EXPECT_EQ(p.lines.size(), 1u);
    EXPECT_EQ(p.cursorX, 400);
}

TEST(PrintWalk, LineFeedBreaksWithoutBeingDrawn)
{
    Printed p = Print(u"ab\ncd\n", 400);
    ASSERT_EQ(p.lines.size(), 3u);
    EXPECT_EQ(p.lines[0], u"ab");
    EXPECT_EQ(p.lines[1], u"cd");
    EXPECT_EQ(p.lines[2], u"");
    EXPECT_EQ(p.cursorX, 0);

    Printed lone = Print(u"\n", 400, 8, 24);
    ASSERT_EQ(lone.lines.size(), 2u);
    EXPECT_EQ(lone.runs, 0);
    EXPECT_EQ(lone.cursorX, 0);
}

TEST(PrintWalk, ContinuesFromTheCursor)
{
    // abc printed twice: the second run starts at 24 and ends at 48.
    Printed second = Print(u"abc", 400, 8, 24);
    EXPECT_EQ(second.lines.size(), 1u);
    EXPECT_EQ(second.cursorX, 48);
    // Near the edge the first character already wraps.
    Printed wrapped = Print(u"ab", 400, 8, 396);
    ASSERT_EQ(wrapped.lines.size(), 2u);
    EXPECT_EQ(wrapped.lines[0], u"");
    EXPECT_EQ(wrapped.lines[1], u"ab");
}

TEST(PrintWalk, OtherControlCharactersAreOneCell)
{
    Printed p = Print(u"a\tb\rc", 400);
    ASSERT_EQ(p.lines.size(), 1u);
    EXPECT_EQ(p.lines[0], u"a\tb\rc");
    EXPECT_EQ(p.cursorX, 40);
}

TEST(PrintWalk, WindowNarrowerThanACellWrapsBeforeEveryCharacter)
{
    const int widths[] = {0, 7};
    for (int w : widths) {
        Printed p = Print(u"ab\u3042", w);
        ASSERT_EQ(p.lines.size(), 4u) << w;
        EXPECT_EQ(p.lines[0], u"") << w;
        EXPECT_EQ(p.lines[1], u"a") << w;
        EXPECT_EQ(p.lines[2], u"b") << w;
        EXPECT_EQ(p.lines[3], u"\u3042") << w;
        EXPECT_EQ(p.cursorX, 16) << w;
    }
}

TEST(PrintWalk, EmptyTextDrawsNothing)
{
    Printed p = Print(u"", 400, 8, 32);
    EXPECT_EQ(p.lines.size(), 1u);
    EXPECT_EQ(p.runs, 0);
    EXPECT_EQ(p.cursorX, 32);
}

TEST(ColorStack, PushSetsAndPopRestores)
{
    TextSlot s = MakeSlot(400, 300);
    ResetSlotColors(&s);
    PushSlotColors(&s, 0xFF0000, 0x000000);
    EXPECT_EQ(s.textColor, 0xFF0000);
    EXPECT_EQ(s.backColor, 0x000000);
    PopSlotColors(&s);
    EXPECT_EQ(s.textColor, 0xFFFFFF);
    EXPECT_EQ(s.backColor, 0x000000);
}

// Eight entries: after nine pushes the white of the start is lost, and the
// colours of the first push come back at the end.
TEST(ColorStack, NinePushesAndNinePopsEndWithTheFirstPush)
{
    TextSlot s = MakeSlot(400, 300);
    ResetSlotColors(&s);
    for (int i = 1; i <= 9; i++)
        PushSlotColors(&s, 0x100000 * i, i);
    EXPECT_EQ(s.textColor, 0x900000);
    for (int i = 8; i >= 1; i--) {
        PopSlotColors(&s);
        EXPECT_EQ(s.textColor, 0x100000 * i);
        EXPECT_EQ(s.backColor, i);
    }
    PopSlotColors(&s);
    EXPECT_EQ(s.textColor, 0x100000);
    EXPECT_EQ(s.backColor, 1);
}

size_t FitCp932(const char *text, size_t maxBytes)
{
    return FitLengthWithLeadBytes(text, maxBytes, IsCp932LeadByte);
}

size_t Format(char *out, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    size_t n = FormatPrintText(out, FitCp932, format, args);
    va_end(args);
    return n;
}

TEST(FormatPrintText, ShortTextIsUnchanged)
{
    char out[PRINT_BUFFER_BYTES];
    EXPECT_EQ(Format(out, "%d-%s", 42, "abc"), 6u);
    EXPECT_STREQ(out, "42-abc");
}

// A NULL format is an empty text, not a fault.
TEST(FormatPrintText, NullFormatGivesNothing)
{
    char out[PRINT_BUFFER_BYTES] = "old";
    EXPECT_EQ(Format(out, nullptr), 0u);
    EXPECT_STREQ(out, "");
}

// Over-long output is cut, never overruns, and never ends in half of a
// double-byte character.
TEST(FormatPrintText, LongOutputIsCutAtACharacterBoundary)
{
    struct Case { std::string text; size_t expected; };
    const std::string kanji = "\x82\xA0";       // one double-byte character
    const Case cases[] = {
        {std::string(4095, 'a'), 4095},
        {std::string(4096, 'a'), 4095},
        {std::string(10000, 'a'), 4095},
        {std::string(4093, 'a') + kanji + "bbb", 4095},     // ends exactly at 4095
        {std::string(4094, 'a') + kanji + "bbb", 4094},     // would straddle 4095
        {std::string(4095, 'a') + kanji, 4095},
        {std::string(4094, 'a') + kanji, 4094},
    };
    for (const Case &c : cases) {
        std::vector<char> out(PRINT_BUFFER_BYTES + 16, 'z');
        size_t n = Format(out.data(), "%s", c.text.c_str());
        EXPECT_EQ(n, c.expected) << c.text.size();
        EXPECT_EQ(out[n], 0);
        EXPECT_EQ(out[PRINT_BUFFER_BYTES], 'z');          // nothing written past the buffer
        EXPECT_EQ(std::memcmp(out.data(), c.text.data(), n), 0);
    }
}

}  // namespace
