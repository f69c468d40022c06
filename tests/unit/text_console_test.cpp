// The command console's exact, case-sensitive word matching and its colour
// printout.
#include <gtest/gtest.h>

#include "text/console.h"

namespace {

TEST(ConsoleCommand, MatchesOnlyTheExactWords)
{
    struct Case {
        const char *line;
        ConsoleCommand command;
    } cases[] = {
        {"exit", CONSOLE_EXIT},   {"start", CONSOLE_START}, {"help", CONSOLE_HELP},
        {"ver", CONSOLE_VER},     {"color", CONSOLE_COLOR}, {"", CONSOLE_INVALID},
        {"Help", CONSOLE_INVALID}, {"HELP", CONSOLE_INVALID}, {" help", CONSOLE_INVALID},
        {"help ", CONSOLE_INVALID}, {"hel", CONSOLE_INVALID}, {"helpx", CONSOLE_INVALID},
        {"colour", CONSOLE_INVALID}, {"ver\t", CONSOLE_INVALID}, {"exit\n", CONSOLE_INVALID},
    };
    // Quoting the line in the failure message makes stray blanks and the empty line visible.
    for (const Case &c : cases)
        EXPECT_EQ(MatchConsoleCommand(c.line), c.command) << '"' << c.line << '"';
    // A null pointer must be answered like an unknown word, not read.
    EXPECT_EQ(MatchConsoleCommand(nullptr), CONSOLE_INVALID);
}

TEST(ConsoleCommand, ColorPrintsTheFiveLines)
{
    char out[128];
    FormatConsoleColors(0xFFFFFF, 0xFFFFFF, 0, out, sizeof out);
    EXPECT_STREQ(out, "Red  :255\nGreen:255\nBlue :255\nzul_tttc=ffffff\nzul_tc=000000\n");
    // Each byte is one channel: 0x010A64 gives 0x01 = 1, 0x0A = 10 and 0x64 = 100, padded with
    // blanks to three columns, while 0x123 is padded with zeros to six hex digits.
    FormatConsoleColors(0x010A64, 0x123, 0x00ABCDEF, out, sizeof out);
    EXPECT_STREQ(out, "Red  :  1\nGreen: 10\nBlue :100\nzul_tttc=000123\nzul_tc=abcdef\n");
    // Whole words: bits above the colour show as they are.
    FormatConsoleColors(-1, -1, 0x7F000000, out, sizeof out);
    EXPECT_STREQ(out, "Red  :255\nGreen:255\nBlue :255\nzul_tttc=ffffffff\nzul_tc=7f000000\n");
    // Seven characters and the terminator fill the eight bytes, so the text stops inside the
    // padded number of the first line.
    char tiny[8];
    FormatConsoleColors(0, 0, 0, tiny, sizeof tiny);
    EXPECT_STREQ(tiny, "Red  : ");
}

}  // namespace
