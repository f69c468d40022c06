// Display profiles of zulcompose: their lines read with each fault named by
// line and key, their values taken by the command line's rules as defaults
// the options replace, and a saved profile that reads back as the settings
// it was written from.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "composer/console/profile.h"

namespace {

// Checks the two stages a display profile goes through. ReadText turns text into key/value entries
// with their line numbers, and ParseWith hands those entries to the command line parser together
// with the options. Faults of a line's form, such as an unknown or repeated key, are expected from
// the first stage, and faults of a value from the second. No profile file is opened by the
// helpers: "sheet.txt" is only the name expected in messages. The last test closes the circle by
// writing a job out as profile text and parsing that text again.
struct Read {
    int result;
    std::vector<ProfileEntry> entries;
    std::string message;
};

// Passes the size explicitly, so text with a null byte inside reaches the reader whole.
Read ReadText(const std::string &text)
{
    Read r;
    ProfileEntry entries[PROFILE_MAX_ENTRIES];
    // Starts below zero so that a reader returning without setting it gives an empty list below,
    // not a copy of unfilled entries.
    int count = -1;
    char message[300] = "unset";
    r.result = ReadProfileEntries(text.data(), text.size(), "sheet.txt", entries, &count, message, sizeof message);
    r.entries.assign(entries, entries + (count > 0 ? count : 0));
    r.message = message;
    return r;
}

struct Parsed {
    int result;
    ComposeJob job;
    std::string message;
};

// A failed read is recorded with EXPECT_EQ because ASSERT_EQ cannot be used in a function that
// returns a value; parsing then goes on with whatever entries were read. The arguments are string
// literals, so a pointer the job keeps to one outlives the vector.
Parsed ParseWith(const std::string &text, std::vector<const wchar_t *> args)
{
    Parsed p;
    Read r = ReadText(text);
    EXPECT_EQ(r.result, 0) << r.message;
    char message[300] = "unset";
    p.result = ParseComposeCommandLineWithProfile((int)args.size(), args.data(), r.entries.data(),
                                                  (int)r.entries.size(), "sheet.txt", &p.job, message, sizeof message);
    p.message = message;
    return p;
}

TEST(SheetProfile, LinesAreKeysAndValuesWithCommentsAndBlanksSkipped)
{
    Read r =
        ReadText("# tuned on the office monitor\r\n\n  pitch = 17.5\nslant=1/3\r\n\t subpixels =  bgr  \nviews = 5");
    ASSERT_EQ(r.result, 0) << r.message;
    ASSERT_EQ(r.entries.size(), 4u);
    EXPECT_STREQ(r.entries[0].key, "pitch");
    EXPECT_STREQ(r.entries[0].value, "17.5");
    EXPECT_EQ(r.entries[0].line, 3);
    EXPECT_STREQ(r.entries[1].value, "1/3");
    EXPECT_STREQ(r.entries[2].key, "subpixels");
    EXPECT_STREQ(r.entries[2].value, "bgr");
    EXPECT_EQ(r.entries[3].line, 6);
    EXPECT_EQ(ReadText("").result, 0);
}

TEST(SheetProfile, EveryFaultOfALineIsNamedWithItsLine)
{
    // The text is a std::string because the last case holds a null byte. Its length of 21 is
    // spelled out, since building the string from the literal alone would stop after "vie".
    struct Case { std::string text; const char *message; } cases[] = {
        {"pitch = 17\ncolour = red\n", "zulcompose: sheet.txt line 2: unknown key colour"},
        {"pitch 17\n", "zulcompose: sheet.txt line 1: not key = value: pitch 17"},
        {"\n= 4\n", "zulcompose: sheet.txt line 2: no key before '=': = 4"},
        {"views =\n", "zulcompose: sheet.txt line 1: no value for views"},
        {"views = 2\n# again\nviews = 3\n", "zulcompose: sheet.txt line 3: given twice (first on line 1): views"},
        {"averyveryverylongkey = 1\n", "zulcompose: sheet.txt line 1: unknown key averyveryverylongkey"},
        {"pitch = " + std::string(70, '1') + "\n", "zulcompose: sheet.txt line 1: the value is too long for pitch"},
        {std::string("pitch = 1\nvie\0ws = 2\n", 21), "zulcompose: sheet.txt line 2: is not text"},
    };
    for (const Case &c : cases) {
        Read r = ReadText(c.text);
        EXPECT_EQ(r.result, EXIT_BAD_COMMAND_LINE) << c.message;
        EXPECT_EQ(r.message, c.message);
    }
}

TEST(SheetProfile, ValuesAreDefaultsTheOptionsReplace)
{
    const std::string sheet = "pitch = 19.25\nslant = -1/4\npos = 3\nsubpixels = bgr\nviews = 4\nwidth = 1920\n"
                              "height = 1080\ndpi = 508\n";
    // The entries are already read at this point, so --profile only has to leave its path in the
    // job.
    Parsed p = ParseWith(sheet, {L"pair.bmp", L"out.png", L"--profile", L"sheet.txt"});
    ASSERT_EQ(p.result, 0) << p.message;
    const ComposeSettings &s = p.job.settings;
    EXPECT_EQ(s.pitch, 19.25);
    EXPECT_EQ(s.slant, -0.25);
    EXPECT_EQ(s.pos, 3);
    EXPECT_EQ(s.bgr, 1);
    EXPECT_EQ(s.viewNum, 4);
    EXPECT_EQ(s.width, 1920);
    EXPECT_EQ(s.height, 1080);
    EXPECT_EQ(p.job.dpi, 508.0);
    EXPECT_TRUE(p.job.widthGiven && p.job.heightGiven);
    EXPECT_EQ(std::wstring(p.job.profile), L"sheet.txt");

    // Covers both spellings, "--slant 0" and "--views=2". A slant of 0 must count as given and
    // replace -1/4, while pitch, which no option names, keeps the profile's 19.25.
    Parsed q = ParseWith(sheet, {L"pair.bmp", L"out.png", L"--slant", L"0", L"--views=2", L"--subpixels", L"rgb"});
    ASSERT_EQ(q.result, 0) << q.message;
    EXPECT_EQ(q.job.settings.slant, 0.0);
    EXPECT_EQ(q.job.settings.viewNum, 2);
    EXPECT_EQ(q.job.settings.bgr, 0);
    EXPECT_EQ(q.job.settings.pitch, 19.25);
    // --lpi takes the profile's dpi and replaces its pitch.
    Parsed l = ParseWith(sheet, {L"pair.bmp", L"out.png", L"--lpi", L"60"});
    ASSERT_EQ(l.result, 0) << l.message;
    // Three sub-pixel columns per pixel at 508 dots per inch over 60 lenses per inch give 25.4,
    // not the profile's 19.25.
    EXPECT_DOUBLE_EQ(l.job.settings.pitch, 3 * 508.0 / 60);
    // A print profile: the slant in pixels per row; a pitch test takes the
    // profile's pitch and pos without complaint.
    Parsed print = ParseWith("print = 1\nslant = 2\n", {L"pair.bmp", L"out.tif"});
    ASSERT_EQ(print.result, 0) << print.message;
    EXPECT_EQ(print.job.settings.print, 1);
    EXPECT_EQ(print.job.settings.printSlant, 2.0);
    // With print = 1 the key slant sets printSlant, and the panel's slant keeps its default of 1.
    EXPECT_EQ(print.job.settings.slant, 1.0);
    Parsed test = ParseWith("pitch = 19.25\npos = 3\nviews = 4\n",
                            {L"--pitch-test", L"t.png", L"--from", L"17", L"--to", L"18", L"--step", L"0.5"});
    ASSERT_EQ(test.result, 0) << test.message;
    EXPECT_EQ(test.job.settings.viewNum, 4);
}

TEST(SheetProfile, BadValuesNameTheFileTheLineAndTheKey)
{
    struct Case { const char *text, *message; } cases[] = {
        {"views = 2\npitch = abc\n", "zulcompose: sheet.txt line 2: pitch: abc is not a number"},
        {"width = 0\n", "zulcompose: sheet.txt line 1: width must be positive, not 0"},
        {"\n\nslant = 1/0\n", "zulcompose: sheet.txt line 3: slant: 1/0 is not a number or a fraction"},
        {"subpixels = grb\n", "zulcompose: sheet.txt line 1: subpixels: grb is not rgb or bgr"},
        {"dpi = 0.5\n", "zulcompose: sheet.txt line 1: dpi: 0.5 is out of range (1 to 100000)"},
        {"print = yes\n", "zulcompose: sheet.txt line 1: print: yes is not 0 or 1"},
        {"pos = 1.5\n", "zulcompose: sheet.txt line 1: pos: 1.5 is not a whole number"},
    };
    for (const Case &c : cases) {
        Parsed p = ParseWith(c.text, {L"pair.bmp", L"out.png"});
        EXPECT_EQ(p.result, EXIT_BAD_COMMAND_LINE) << c.message;
        EXPECT_EQ(p.message, c.message);
    }
}

TEST(SheetProfile, ASavedProfileReadsBackAsTheSettingsItWasWrittenFrom)
{
    Parsed p = ParseWith("", {L"pair.bmp", L"out.png", L"--pitch", L"17.33", L"--slant", L"1/3", L"--pos", L"-2",
                              L"--subpixels", L"bgr", L"--views", L"6", L"--width", L"1920", L"--dpi", L"163.2"});
    ASSERT_EQ(p.result, 0) << p.message;
    char text[1024];
    ProfileTextOf(p.job, text, sizeof text);
    // The leading line break ties the match to the start of a line, so the key cannot be the tail
    // of a longer word; it also means pitch may not be the first line of the text.
    EXPECT_NE(std::strstr(text, "\npitch = 17.33\n"), nullptr) << text;
    EXPECT_NE(std::strstr(text, "\nwidth = 1920\n"), nullptr) << text;
    EXPECT_EQ(std::strstr(text, "height"), nullptr) << "a height not given stays the picture's aspect: " << text;
    Parsed back = ParseWith(text, {L"pair.bmp", L"out.png"});
    ASSERT_EQ(back.result, 0) << back.message;
    const ComposeSettings &a = p.job.settings, &b = back.job.settings;
    EXPECT_EQ(a.pitch, b.pitch);
    // Compared without tolerance: the saved text must carry enough of 1/3 to give back the
    // identical double, so a value rounded to a few decimals would fail here.
    EXPECT_EQ(a.slant, b.slant) << "1/3 exactly";
    EXPECT_EQ(a.pos, b.pos);
    EXPECT_EQ(a.bgr, b.bgr);
    EXPECT_EQ(a.viewNum, b.viewNum);
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(back.job.heightGiven, 0);
    EXPECT_EQ(p.job.dpi, back.job.dpi);
    EXPECT_EQ(a.print, b.print);

    // Saving a profile needs no picture or output name, only the option and the settings to save.
    Parsed alone = ParseWith("", {L"--save-profile", L"new.txt", L"--slant", L"0.2"});
    ASSERT_EQ(alone.result, 0) << alone.message;
    EXPECT_EQ(alone.job.kind, JOB_SAVE_PROFILE);
    EXPECT_EQ(std::wstring(alone.job.saveProfile), L"new.txt");
    // The last --profile wins, whichever way it is spelled. With a count of 1 only "a" is looked
    // at, so there is no path and the result is null.
    const wchar_t *args[] = {L"a", L"--profile", L"first.txt", L"--profile=second.txt"};
    EXPECT_EQ(std::wstring(ProfilePathOf(4, args)), L"second.txt");
    EXPECT_EQ(ProfilePathOf(1, args), nullptr);
}

} // namespace
