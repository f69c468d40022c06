// zulcompose's options of view synthesis: what each sets, what --synthesize
// implies, every refusal with its message, the names of saved views and the
// summary.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cmdline_parse.h"

namespace {

// Parsing alone is checked here, with no picture opened or made. Each command line is parsed
// afresh, and ASSERT on the result stops the test before the fields of a refused job are read.
TEST(SynthesisOptions, SynthesizeComposesItsViewsAsPicturesAndEveryOptionSetsItsValue)
{
    // The last name is the output, so a single input remains. The count 12 reaches three fields:
    // synthesis.count and, as if twelve pictures had been given, picNum and viewNum. The baseline
    // stays at 1.0 when it is not given.
    Parsed d = Parse({L"pair.png", L"out.png", L"--synthesize", L"12"});
    ASSERT_EQ(d.result, 0) << d.message;
    EXPECT_EQ(d.job.synthesis.count, 12);
    EXPECT_EQ(d.job.settings.picNum, 12);
    EXPECT_EQ(d.job.settings.viewNum, 12);
    EXPECT_EQ(d.job.synthesis.baseline, 1.0);
    EXPECT_EQ(d.job.inputCount, 1);

    // The value may follow an equals sign or stand as the next argument, and one that starts with
    // a minus, as -4.5:30, is still taken as a value and not as an option. An explicit --views
    // wins over the implied number: viewNum is 20 while picNum stays 24. The ending of the depth
    // file is accepted in capitals.
    Parsed a = Parse({L"l.png", L"r.png", L"o.tif", L"--synthesize=24", L"--views", L"20", L"--baseline", L"1.5",
                      L"--disparity", L"-4.5:30", L"--save-depth", L"d.PNG", L"--save-views", L"v%03d.bmp"});
    ASSERT_EQ(a.result, 0) << a.message;
    EXPECT_EQ(a.job.settings.picNum, 24);
    EXPECT_EQ(a.job.settings.viewNum, 20);
    EXPECT_EQ(a.job.synthesis.baseline, 1.5);
    EXPECT_EQ(a.job.synthesis.disparityGiven, 1);
    EXPECT_EQ(a.job.synthesis.disparityMin, -4.5);
    EXPECT_EQ(a.job.synthesis.disparityMax, 30.0);
    EXPECT_EQ(std::wstring(a.job.synthesis.saveDepth), L"d.PNG");
    EXPECT_EQ(std::wstring(a.job.synthesis.saveViews), L"v%03d.bmp");

    // One picture with its depth map takes the place of the pair. --disparity has to be there,
    // since it gives the disparities of the map's black and white. The options at the end show
    // that synthesis can be combined with the ordinary ones.
    Parsed p = Parse({L"photo.jpg", L"o.png", L"--synthesize", L"5", L"--depth", L"depth.png", L"--disparity",
                      L"0:20", L"--depth-near", L"black", L"--print", L"--reverse", L"--aa"});
    ASSERT_EQ(p.result, 0) << p.message;
    EXPECT_EQ(std::wstring(p.job.synthesis.depthFile), L"depth.png");
    EXPECT_EQ(p.job.synthesis.depthNearBlack, 1);
    EXPECT_EQ(p.job.settings.picNum, 5);

    // Without the options nothing of it is set.
    Parsed n = Parse({L"pair.png", L"out.png"});
    // A count of 0 is what marks a job without synthesis; the picture and view numbers then stay
    // at 2.
    ASSERT_EQ(n.result, 0);
    EXPECT_EQ(n.job.synthesis.count, 0);
    EXPECT_EQ(n.job.settings.picNum, 2);
    EXPECT_EQ(n.job.settings.viewNum, 2);
}

// The whole message is compared, so a change to the wording of a refusal has to be made in this
// table too.
TEST(SynthesisOptions, BadUsesGiveOneLineAndExitCodeOne)
{
    // The counts 1 and 257 lie just outside both ends of 2 to 256. 0:1e9 is well formed and fails
    // on its range, while 5 fails on its form. In the --depth case with two pictures a disparity
    // is given, so that only the number of pictures can be at fault.
    struct Case {
        std::vector<const wchar_t *> args;
        const char *message;
    } cases[] = {
        {{L"p.png", L"o.png", L"--synthesize", L"1"}, "zulcompose: --synthesize: 1 is out of range (2 to 256 views)"},
        {{L"p.png", L"o.png", L"--synthesize", L"257"}, "zulcompose: --synthesize: 257 is out of range (2 to 256 views)"},
        {{L"p.png", L"o.png", L"--synthesize", L"x"}, "zulcompose: --synthesize: x is not a whole number"},
        {{L"p.png", L"o.png", L"--synthesize"}, "zulcompose: --synthesize needs a value"},
        {{L"p.png", L"o.png", L"--baseline", L"2"}, "zulcompose: --baseline goes with --synthesize"},
        {{L"p.png", L"o.png", L"--save-views", L"v%d.png"}, "zulcompose: --save-views goes with --synthesize"},
        {{L"p.png", L"o.png", L"--synthesize", L"4", L"--baseline", L"0"},
         "zulcompose: --baseline: 0 is out of range (above 0, at most 10)"},
        {{L"p.png", L"o.png", L"--synthesize", L"4", L"--disparity", L"5"},
         "zulcompose: --disparity: 5 is not MIN:MAX (two numbers, as -4:30)"},
        {{L"p.png", L"o.png", L"--synthesize", L"4", L"--disparity", L"9:3"},
         "zulcompose: --disparity: 9:3 has MIN above MAX"},
        {{L"p.png", L"o.png", L"--synthesize", L"4", L"--disparity", L"0:1e9"},
         "zulcompose: --disparity: 0:1e9 is out of range (-100000 to 100000 pixels)"},
        {{L"p.png", L"o.png", L"--synthesize", L"4", L"--depth-near", L"grey"},
         "zulcompose: --depth-near: grey is neither black nor white"},
        {{L"p.png", L"o.png", L"--synthesize", L"4", L"--pictures", L"3"},
         "zulcompose: --synthesize makes the views from a stereo pair: one file of the two side by side, or two "
         "files"},
        {{L"a.png", L"b.png", L"c.png", L"o.png", L"--synthesize", L"4"},
         "zulcompose: --synthesize makes the views from a stereo pair: one file of the two side by side, or two "
         "files"},
        {{L"a.png", L"b.png", L"o.png", L"--synthesize", L"4", L"--depth", L"d.png", L"--disparity", L"0:9"},
         "zulcompose: --depth goes with one picture (and its depth map as FILE)"},
        {{L"a.png", L"o.png", L"--synthesize", L"4", L"--depth", L"d.png"},
         "zulcompose: --depth needs --disparity MIN:MAX, the disparities of its black and white"},
        {{L"a.png", L"o.png", L"--synthesize", L"4", L"--save-depth", L"d.tif"},
         "zulcompose: --save-depth: d.tif must end in .png"},
        {{L"--pitch-test", L"t.png", L"--from", L"6", L"--to", L"7", L"--step", L"1", L"--synthesize", L"4"},
         "zulcompose: --synthesize is not an option of --pitch-test"},
        {{L"--calibrate", L"c.png", L"--synthesize", L"4"},
         "zulcompose: --synthesize makes the views from a stereo pair: not with --calibrate or --quilt"},
        {{L"q.png", L"o.png", L"--quilt", L"2x1", L"--synthesize", L"4"},
         "zulcompose: --synthesize makes the views from a stereo pair: not with --calibrate or --quilt"},
        {{L"--save-profile", L"p.txt", L"--synthesize", L"4"}, "zulcompose: --synthesize needs PAIR and OUT (see --help)"},
    };
    // EXPECT lets the remaining cases run after a failure, and the message names the case that
    // failed.
    for (const Case &c : cases) {
        const Parsed p = Parse(c.args);
        EXPECT_EQ(p.result, EXIT_BAD_COMMAND_LINE) << c.message;
        EXPECT_EQ(p.message, c.message);
    }
}

// The pattern comes from the command line and is filled in as printf would do it with one whole
// number. Any further or different conversion would make printf look for an argument that was not
// passed.
TEST(SynthesisOptions, ViewPatternsHoldOneNumberAndNothingElsePrintfWouldRead)
{
    // The width is a minimum: 3 under %02d gives 03, but 123 keeps all its digits. %% yields a
    // plain percent sign, so %%d.png holds no number at all and is refused. Flags, length letters,
    // a star, a three-digit width and a lone percent sign are refused as well.
    struct Case {
        const wchar_t *pattern;
        int k;
        const wchar_t *name;   // nullptr: refused
    } cases[] = {
        {L"v%02d.png", 3, L"v03.png"},     {L"v%02d.png", 123, L"v123.png"}, {L"%d.bmp", 0, L"0.bmp"},
        {L"view %3i.tif", 7, L"view   7.tif"}, {L"100%% %u.png", 5, L"100% 5.png"}, {L"a%%d%d.png", 1, L"a%d1.png"},
        {L"v.png", 0, nullptr},           {L"v%d%d.png", 0, nullptr},     {L"v%s.png", 0, nullptr},
        {L"v%n.png", 0, nullptr},          {L"v%ld.png", 0, nullptr},      {L"v%-3d.png", 0, nullptr},
        {L"v%123d.png", 0, nullptr},       {L"v%d%.png", 0, nullptr},      {L"v%d.png%", 0, nullptr},
        {L"v%x.png", 0, nullptr},          {L"v%*d.png", 0, nullptr},      {L"%%d.png", 0, nullptr},
    };
    for (const Case &c : cases) {
        // For a refused pattern only the result is checked, so this test promises nothing about
        // what the buffer then holds.
        wchar_t out[64] = L"unset";
        const int result = ViewFileName(c.pattern, c.k, out, 64);
        if (c.name) {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(std::wstring(out), c.name);
        } else {
            EXPECT_EQ(result, 1);
        }
    }
    wchar_t small[6];
    // v01.png needs eight places with its terminator, and six are given: a name that does not fit
    // is refused, not shortened.
    EXPECT_EQ(ViewFileName(L"v%02d.png", 1, small, 6), 1);
    // Both rules are applied while the command line is parsed. This pattern has a proper number
    // and fails on its ending; the next one has a proper ending and fails on %s.
    EXPECT_EQ(Parse({L"p.png", L"o.png", L"--synthesize", L"4", L"--save-views", L"v%d.xyz"}).message,
              "zulcompose: --save-views: v%d.xyz must end in .bmp, .jpg, .gif, .png or .tif");
    EXPECT_EQ(Parse({L"p.png", L"o.png", L"--synthesize", L"4", L"--save-views", L"v%s.png"}).message,
              "zulcompose: --save-views: v%s.png must hold one view number as %d (or %02d, %3d; %% for a %) and "
              "nothing else with %");
}

// Parsing finds no disparities, so the test fills in the found fields by hand. Their values are
// exact in binary, which keeps rounding out of the two printed decimals.
TEST(SynthesisOptions, TheSummaryNamesTheViewsAndTheDisparitiesFound)
{
    Parsed p = Parse({L"pair.png", L"out.png", L"--synthesize", L"12", L"--width", L"300"});
    ASSERT_EQ(p.result, 0);
    p.job.synthesis.found = 1;
    p.job.synthesis.foundMin = -1.5f;
    p.job.synthesis.foundMax = 23.25f;
    char line[300];
    SummaryLine(p.job, 0.5, line, sizeof line);
    EXPECT_STREQ(line, "zulcompose: 300 x 480, pitch 17.33 sub-pixels, 12 views synthesised, disparity -1.50 to "
                       "23.25 px, 0.50 s");
    // Without --synthesize the parts about views and disparity disappear, and the rest of the line
    // stays the same.
    Parsed n = Parse({L"pair.png", L"out.png", L"--width", L"300"});
    SummaryLine(n.job, 0.5, line, sizeof line);
    EXPECT_STREQ(line, "zulcompose: 300 x 480, pitch 17.33 sub-pixels, 0.50 s");
}

} // namespace
