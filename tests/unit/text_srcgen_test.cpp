// The layout source text: the heading and last line, string escapes that
// keep double-byte characters whole, and the cut of an over-long source or
// line at a whole line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/textcut.h"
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

const char kHeading[] = "\t// ZULKAN --- Automatic Source Generator\n";

// A source line of `length` characters with its line feed.
std::string LineOf(size_t length)
{
    return "\t" + std::string(length - 2, 'x') + "\n";
}

// What the generator must make of these lines: all of them when they fit
// with the last line in 29999 characters; otherwise the longest run of the
// lines before the first one that is too long or does not fit that leaves
// room for the cut comment and the last line.
std::string ModelSource(const std::vector<std::string> &lines)
{
    const size_t limit = SOURCE_BUFFER_BYTES - 1;
    const std::string last = SOURCE_LAST_LINE;
    std::string whole = kHeading;
    size_t taken = 0;
    const char *comment = nullptr;
    for (const std::string &line : lines) {
        if (line.size() > SOURCE_LINE_BYTES - 1) {
            comment = SOURCE_CUT_LINE_COMMENT;
            break;
        }
        if (whole.size() + line.size() + last.size() > limit) {
            comment = SOURCE_CUT_FULL_COMMENT;
            break;
        }
        whole += line;
        taken++;
    }
    if (comment == nullptr)
        return whole + last;
    std::string kept = kHeading;
    for (size_t i = 0; i < taken && kept.size() + lines[i].size() + strlen(comment) + last.size() <= limit; i++)
        kept += lines[i];
    return kept + comment + last;
}

std::string Generated(const std::vector<std::string> &lines, int *cut)
{
    auto src = NewSource();
    for (const std::string &line : lines)
        AppendSourceLine(src.get(), "%s", line.c_str());
    FinishSource(src.get());
    EXPECT_EQ(src->length, strlen(src->text));
    *cut = src->cut;
    return std::string(src->text, src->length);
}

// Every total around the limit: a source that fits its 29999 characters,
// last line included, is never cut; one character more and it is.
TEST(SourceText, IsCutOnlyWhenItDoesNotFit)
{
    const size_t fixed = strlen(kHeading) + strlen(SOURCE_LAST_LINE);
    for (size_t total = 29800; total <= 30100; total++) {
        const size_t lines500 = (total - fixed - 2) / 500;
        std::vector<std::string> lines(lines500, LineOf(500));
        lines.push_back(LineOf(total - fixed - 500 * lines500));
        int cut = -1;
        const std::string text = Generated(lines, &cut);
        EXPECT_EQ(text, ModelSource(lines)) << total;
        if (total <= SOURCE_BUFFER_BYTES - 1) {
            EXPECT_EQ(cut, SOURCE_WHOLE) << total;
            EXPECT_EQ(text.size(), total) << total;
        } else {
            EXPECT_EQ(cut, SOURCE_CUT_FULL) << total;
            EXPECT_LE(text.size(), static_cast<size_t>(SOURCE_BUFFER_BYTES - 1)) << total;
        }
    }
}

// Lines of every length a line may have, in two shapes, filled past the
// limit, and once with an over-long line where the buffer is full: each
// source is the model's, within the buffer (the sanitizers watch the
// writes).
TEST(SourceText, SweepOfLineLengthsMatchesTheModel)
{
    for (size_t length = 2; length <= SOURCE_LINE_BYTES - 1; length++) {
        std::vector<std::vector<std::string>> shapes(3);
        const size_t shortest = std::min(length, length / 2 + 2);
        const size_t count = SOURCE_BUFFER_BYTES / shortest + 2;    // past the limit in both shapes
        for (size_t i = 0; i < count; i++) {
            shapes[0].push_back(LineOf(length));
            shapes[1].push_back(LineOf(i % 2 ? length : length / 2 + 2));
        }
        // As many lines as fit with the last line, then one too long: the
        // comment takes the room of whole lines at the end.
        const size_t fitting = (SOURCE_BUFFER_BYTES - 1 - strlen(kHeading) - strlen(SOURCE_LAST_LINE)) / length;
        shapes[2].assign(shapes[0].begin(), shapes[0].begin() + fitting);
        shapes[2].push_back(LineOf(SOURCE_LINE_BYTES + 3));
        shapes[2].push_back(LineOf(length));
        for (size_t k = 0; k < shapes.size(); k++) {
            int cut = -1;
            const std::string text = Generated(shapes[k], &cut);
            ASSERT_EQ(text, ModelSource(shapes[k])) << length << " shape " << k;
            EXPECT_EQ(cut, k == 2 ? SOURCE_CUT_LONG_LINE : SOURCE_CUT_FULL) << length << " shape " << k;
        }
    }
}

TEST(SourceText, FirstReasonForACutStays)
{
    auto src = NewSource();
    MarkSourceCut(src.get(), SOURCE_CUT_LONG_LINE);
    MarkSourceCut(src.get(), SOURCE_CUT_FULL);
    EXPECT_EQ(src->cut, SOURCE_CUT_LONG_LINE);
}

}  // namespace
