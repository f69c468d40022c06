// The layout source text: the heading and last line, string escapes that
// keep double-byte characters whole, and the cut of an over-long source or
// line at a whole line.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "shell/textcut.h"
#include "text/srcgen.h"

namespace {

bool NoLeadBytes(unsigned char)
{
    return false;
}

std::unique_ptr<SourceText> NewSource()
{
    std::unique_ptr<SourceText> src(new SourceText);
    StartSource(src.get());
    return src;
}

TEST(SourceText, StartsWithTheHeadingAndEndsWithTheForegroundLine)
{
    auto src = NewSource();
    EXPECT_EQ(AppendSourceLine(src.get(), "\tZUL_CreateImage8(%d,\"%s\",%d,%d,%d,%d,%d);\n", 7, "007", 10, 20, 64, 48, 200), 0);
    FinishSource(src.get());
    EXPECT_EQ(std::string(src->text),
              "\t// ZULKAN --- Automatic Source Generator\n"
              "\tZUL_CreateImage8(7,\"007\",10,20,64,48,200);\n"
              "\tZUL_SetForeground(ZULMAINWINDOW);\n");
    EXPECT_EQ(src->length, std::string(src->text).size());
    EXPECT_EQ(src->cut, SOURCE_WHOLE);
}

TEST(SourceText, EscapesQuoteBackslashAndLineEnds)
{
    struct Case {
        const char *in;
        const char *out;
    } cases[] = {
        {"007", "007"},
        {"a\"b", "a\\\"b"},
        {"C:\\pics\\x.png", "C:\\\\pics\\\\x.png"},
        {"a\nb", "a\\nb"},
        {"a\r\nb", "a\\r\\nb"},
        {"", ""},
        {"'tab\there'", "'tab\there'"},
    };
    for (const Case &c : cases) {
        char out[64];
        long n = EscapeSourceString(c.in, out, sizeof out, NoLeadBytes);
        EXPECT_STREQ(out, c.out) << c.in;
        EXPECT_EQ(n, static_cast<long>(std::string(c.out).size())) << c.in;
    }
}

// In code page 932 the second byte of a character may be 0x5C, the code of
// the backslash ("\x95\x5C" is one character): it must not be doubled.
TEST(SourceText, KeepsDoubleByteCharactersWhole)
{
    char out[64];
    EXPECT_EQ(EscapeSourceString("\x95\x5C\\\"", out, sizeof out, IsCp932LeadByte), 6);
    EXPECT_STREQ(out, "\x95\x5C\\\\\\\"");
    // A lead byte at the very end stands alone and is kept.
    EXPECT_EQ(EscapeSourceString("a\x95", out, sizeof out, IsCp932LeadByte), 2);
    EXPECT_STREQ(out, "a\x95");
}

TEST(SourceText, EscapeThatDoesNotFitIsReportedAndStaysTerminated)
{
    char out[6];
    EXPECT_EQ(EscapeSourceString("abcde", out, sizeof out, NoLeadBytes), 5);
    EXPECT_EQ(EscapeSourceString("abcdef", out, sizeof out, NoLeadBytes), -1);
    EXPECT_STREQ(out, "abcde");
    // An escape pair is never split.
    EXPECT_EQ(EscapeSourceString("abcd\"", out, sizeof out, NoLeadBytes), -1);
    EXPECT_STREQ(out, "abcd");
    // Nor is a double-byte character.
    EXPECT_EQ(EscapeSourceString("abcd\x95\x5C", out, sizeof out, IsCp932LeadByte), -1);
    EXPECT_STREQ(out, "abcd");
}

TEST(SourceText, LineOf511CharactersFitsAndOf512IsCutWithAComment)
{
    auto src = NewSource();
    std::string fits(510, 'x');
    EXPECT_EQ(AppendSourceLine(src.get(), "%s\n", fits.c_str()), 0);
    std::string tooLong(511, 'y');
    EXPECT_EQ(AppendSourceLine(src.get(), "%s\n", tooLong.c_str()), 1);
    EXPECT_EQ(src->cut, SOURCE_CUT_LONG_LINE);
    // Later lines are dropped too, so what is left is a clean prefix.
    EXPECT_EQ(AppendSourceLine(src.get(), "\tZUL_OpenTextWindow(0,0,0,1,1);\n"), 1);
    FinishSource(src.get());
    std::string text = src->text;
    EXPECT_NE(text.find(fits + "\n"), std::string::npos);
    EXPECT_EQ(text.find('y'), std::string::npos);
    EXPECT_EQ(text.find("ZUL_OpenTextWindow"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - std::string(SOURCE_LAST_LINE).size()), SOURCE_LAST_LINE);
    EXPECT_NE(text.find(SOURCE_CUT_LINE_COMMENT), std::string::npos);
}

TEST(SourceText, FullSourceIsCutAtAWholeLineWithinTheBuffer)
{
    auto src = NewSource();
    int appended = 0;
    while (AppendSourceLine(src.get(), "\tZUL_OpenTextWindow(%d,1000,1000,400,300);\n", appended % 256) == 0)
        appended++;
    EXPECT_EQ(src->cut, SOURCE_CUT_FULL);
    EXPECT_GT(appended, 500);
    FinishSource(src.get());
    std::string text = src->text;
    EXPECT_EQ(text.size(), src->length);
    EXPECT_LE(src->length, static_cast<size_t>(SOURCE_BUFFER_BYTES - 1));
    // Every line is whole: the cut comment follows a complete call.
    size_t comment = text.find(SOURCE_CUT_FULL_COMMENT);
    ASSERT_NE(comment, std::string::npos);
    EXPECT_EQ(text.substr(comment - 2, 2), ";\n");
    EXPECT_EQ(text.substr(comment + std::string(SOURCE_CUT_FULL_COMMENT).size()), SOURCE_LAST_LINE);
}

TEST(SourceText, FirstReasonForACutStays)
{
    auto src = NewSource();
    MarkSourceCut(src.get(), SOURCE_CUT_LONG_LINE);
    MarkSourceCut(src.get(), SOURCE_CUT_FULL);
    EXPECT_EQ(src->cut, SOURCE_CUT_LONG_LINE);
}

}  // namespace
