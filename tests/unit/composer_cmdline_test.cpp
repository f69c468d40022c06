// The console composer's command line: defaults, every option, the lpi/dpi
// pitch, the pitch test's bands and labels, and each bad input with its
// message and exit code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cmdline_parse.h"
#include "composer/console/cores.h"

namespace {

// A bare pair of file names must yield a job with usable defaults, and a second command line then
// changes the values one by one. The files are told apart from the options by being left over: the
// last one is the output and those before it are inputs.
TEST(ComposeCommandLine, DefaultsAreTheComposersAndEveryOptionSetsItsValue)
{
    Parsed d = Parse({L"pair.bmp", L"out.png"});
    ASSERT_EQ(d.result, 0) << d.message;
    EXPECT_EQ(d.job.kind, JOB_COMPOSE);
    EXPECT_EQ(d.job.inputCount, 1);
    EXPECT_EQ(std::wstring(d.job.inputs[0]), L"pair.bmp");
    EXPECT_EQ(std::wstring(d.job.output), L"out.png");
    EXPECT_EQ(d.job.format, ZUL_FORMAT_PNG);
    EXPECT_EQ(d.job.settings.pitch, 17.33);
    EXPECT_EQ(d.job.settings.width, 800);
    EXPECT_EQ(d.job.settings.height, 480);
    EXPECT_EQ(d.job.settings.picNum, 2);
    EXPECT_EQ(d.job.settings.viewNum, 2);
    EXPECT_EQ(d.job.settings.aa + d.job.settings.reverse + d.job.settings.gap + d.job.settings.pos, 0);
    // A dpi of 0 stands for "not given". The accepted values start at 1, so 0 cannot be mistaken
    // for a real resolution.
    EXPECT_EQ(d.job.dpi, 0.0);

    // The options come before both file names here, so the parser must take each value together
    // with its option. The -3 after --pos begins with a dash and must still be read as a value.
    // The upper-case extension of OUT.TIFF has to select the format as well.
    Parsed a = Parse({L"--width", L"2500", L"--height", L"31", L"--pictures", L"3", L"--views", L"4", L"--pitch",
                      L"9.25", L"--reverse", L"--pos", L"-3", L"--gap", L"2", L"--aa", L"in.jpg", L"OUT.TIFF"});
    ASSERT_EQ(a.result, 0) << a.message;
    const ComposeSettings &s = a.job.settings;
    EXPECT_EQ(s.width, 2500);
    EXPECT_EQ(s.height, 31);
    EXPECT_EQ(s.picNum, 3);
    EXPECT_EQ(s.viewNum, 4);
    EXPECT_EQ(s.pitch, 9.25);
    EXPECT_EQ(s.reverse, 1);
    EXPECT_EQ(s.pos, -3);
    EXPECT_EQ(s.gap, 2);
    EXPECT_EQ(s.aa, 1);
    EXPECT_EQ(a.job.format, ZUL_FORMAT_TIFF);

    // A sub-pixel pitch comes from three sub-pixels to a pixel: 3 x 600 / 60 = 30. The comparison
    // allows a few units in the last place because the pitch is computed here, unlike the 9.25
    // above, which is read as it stands.
    Parsed l = Parse({L"p.bmp", L"o.bmp", L"--lpi", L"60", L"--dpi", L"600"});
    ASSERT_EQ(l.result, 0) << l.message;
    EXPECT_DOUBLE_EQ(l.job.settings.pitch, 30.0);
    EXPECT_EQ(l.job.dpi, 600.0);

    // A request for help needs no file names, and the unknown --bogus that follows it must not
    // take its place.
    EXPECT_EQ(Parse({L"--help"}).job.kind, JOB_HELP);
    EXPECT_EQ(Parse({L"a.bmp", L"--help", L"--bogus"}).job.kind, JOB_HELP);
}

// The format follows from what comes after the last dot, whatever its case, and the whole
// extension must match. A dot in a directory name does not count, a.png.txt is a txt file, and
// a.pngx does not pass for a png. A name without a known extension gives -1.
TEST(ComposeCommandLine, ExtensionsNameTheFiveFormats)
{
    struct Case { const wchar_t *name; int format; } cases[] = {
        {L"a.bmp", ZUL_FORMAT_BMP}, {L"a.JPG", ZUL_FORMAT_JPEG}, {L"a.jpeg", ZUL_FORMAT_JPEG},
        {L"a.gif", ZUL_FORMAT_GIF}, {L"dir.x\\a.png", ZUL_FORMAT_PNG}, {L"a.tif", ZUL_FORMAT_TIFF},
        {L"a.tiff", ZUL_FORMAT_TIFF}, {L"a.webp", -1}, {L"a", -1}, {L"a.png.txt", -1}, {L"a.pngx", -1},
    };
    for (const Case &c : cases) EXPECT_EQ(FormatOfFileName(c.name), c.format);
}

// Each row is a command line with exactly one outcome, and both the exit code and the full text
// are compared. The texts are part of what users see, so rewording a message or changing which
// check runs first shows up here.
TEST(ComposeCommandLine, BadInputsGiveOneLineAndTheirExitCode)
{
    // Where several checks could apply, the row fixes which one speaks. A --subsampling of 411
    // fails the range 420 to 444, while 422 lies inside it and is refused for not being 444 or
    // 420. An lpi of 1e-307 at 600 dpi would give a pitch of 1.8e310, beyond the range of a
    // double. Pitches 10 to 12 by 0.5 make 5 bands, and 70 rows leave them 14 each, under the 16
    // needed.
    struct Case { std::vector<const wchar_t *> args; int code; const char *message; } cases[] = {
        {{}, EXIT_BAD_COMMAND_LINE, "zulcompose: needs PAIR and OUT (see --help)"},
        {{L"pair.bmp"}, EXIT_BAD_COMMAND_LINE, "zulcompose: needs PAIR and OUT (see --help)"},
        {{L"a.bmp", L"b.png", L"--bogus"}, EXIT_BAD_COMMAND_LINE, "zulcompose: unknown option --bogus (see --help)"},
        {{L"a.bmp", L"b.png", L"--width"}, EXIT_BAD_COMMAND_LINE, "zulcompose: --width needs a value"},
        {{L"a.bmp", L"b.png", L"--width", L"12x"}, EXIT_BAD_COMMAND_LINE, "zulcompose: --width: 12x is not a whole number"},
        {{L"a.bmp", L"b.png", L"--width", L"0"}, EXIT_BAD_COMMAND_LINE, "zulcompose: --width must be positive, not 0"},
        {{L"a.bmp", L"b.png", L"--height", L"-4"}, EXIT_BAD_COMMAND_LINE,
         "zulcompose: --height must be positive, not -4"},
        {{L"a.bmp", L"b.png", L"--pictures", L"0"}, EXIT_BAD_COMMAND_LINE,
         "zulcompose: --pictures must be positive, not 0"},
        {{L"a.bmp", L"b.png", L"--views", L"99999999999"}, EXIT_BAD_COMMAND_LINE,
         "zulcompose: --views: 99999999999 is out of range"},
        {{L"a.bmp", L"b.png", L"--pos=-99999999999"}, EXIT_BAD_COMMAND_LINE,
         "zulcompose: --pos: -99999999999 is out of range"},
        {{L"a.bmp", L"b.png", L"--width", L"abc"}, EXIT_BAD_COMMAND_LINE,
         "zulcompose: --width: abc is not a whole number"},
        {{L"a.bmp", L"b.png", L"--width="}, EXIT_BAD_COMMAND_LINE, "zulcompose: --width needs a value"},
        {{L"a.bmp", L"b.png", L"--pitch", L"1e999"}, EXIT_BAD_COMMAND_LINE, "zulcompose: --pitch: 1e999 is out of range"},
        {{L"a.bmp", L"b.png", L"--pitch", L"nan"}, EXIT_BAD_COMMAND_LINE, "zulcompose: --pitch: nan is not a number"},
        {{L"a.bmp", L"b.png", L"--lpi", L"1e30", L"--dpi", L"1e30"}, EXIT_BAD_COMMAND_LINE,
         "zulcompose: --dpi: 1e30 is out of range (1 to 100000)"},
        {{L"a.bmp", L"b.png", L"--dpi=0.5"}, EXIT_BAD_COMMAND_LINE, "zulcompose: --dpi: 0.5 is out of range (1 to 100000)"},
        {{L"a.bmp", L"b.png", L"--dpi", L"100000.5"}, EXIT_BAD_COMMAND_LINE,
         "zulcompose: --dpi: 100000.5 is out of range (1 to 100000)"},
        {{L"a.bmp", L"b.png", L"--threads", L"0"}, EXIT_BAD_COMMAND_LINE,
         "zulcompose: --threads: 0 is out of range (1 to 64)"},
        {{L"a.bmp", L"b.png", L"--threads=65"}, EXIT_BAD_COMMAND_LINE,
         "zulcompose: --threads: 65 is out of range (1 to 64)"},
        {{L"a.bmp", L"b.jpg", L"--quality", L"101"}, EXIT_BAD_COMMAND_LINE,
         "zulcompose: --quality: 101 is out of range (0 to 100)"},
        {{L"a.bmp", L"b.png", L"--reverse=1"}, EXIT_BAD_COMMAND_LINE, "zulcompose: --reverse takes no value"},
        {{L"a.bmp", L"b.png", L"--compress"}, EXIT_BAD_COMMAND_LINE, "zulcompose: --compress goes with a .tif OUT"},
        {{L"a.bmp", L"b.jpg", L"--subsampling", L"422"}, EXIT_BAD_COMMAND_LINE,
         "zulcompose: --subsampling is 444 or 420, not 422"},
        {{L"a.bmp", L"b.jpg", L"--subsampling", L"411"}, EXIT_BAD_COMMAND_LINE,
         "zulcompose: --subsampling: 411 is out of range (420 to 444)"},
        {{L"a.bmp", L"b.png", L"--restart", L"2"}, EXIT_BAD_COMMAND_LINE, "zulcompose: --restart goes with a .jpg OUT"},
        {{L"a.bmp", L"b.tif", L"--subsampling=420"}, EXIT_BAD_COMMAND_LINE,
         "zulcompose: --subsampling goes with a .jpg OUT"},
        {{L"a.bmp", L"b.bmp", L"c.png", L"--pictures", L"2"}, EXIT_BAD_COMMAND_LINE,
         "zulcompose: --pictures goes with one strip, not with 2 picture files"},
        {{L"a.bmp", L"b.png", L"--gap", L"-1"}, EXIT_BAD_COMMAND_LINE, "zulcompose: --gap must be 0 or more, not -1"},
        // One limit for the pictures of a strip and for picture files.
        {{L"a.bmp", L"b.png", L"--pictures", L"257"}, EXIT_BAD_COMMAND_LINE,
         "zulcompose: more than the 256 pictures a composition may have (--pictures 257)"},
        {{L"a.bmp", L"b.png", L"--pitch", L"0"}, EXIT_BAD_COMMAND_LINE, "zulcompose: --pitch must be positive, not 0"},
        {{L"a.bmp", L"b.png", L"--pitch", L"-2.5"}, EXIT_BAD_COMMAND_LINE,
         "zulcompose: --pitch must be positive, not -2.5"},
        {{L"a.bmp", L"b.png", L"--pitch", L"inf"}, EXIT_BAD_COMMAND_LINE, "zulcompose: --pitch: inf is out of range"},
        {{L"a.bmp", L"b.png", L"--lpi", L"60"}, EXIT_BAD_COMMAND_LINE, "zulcompose: --lpi and --dpi go together"},
        {{L"a.bmp", L"b.png", L"--lpi", L"60", L"--dpi", L"600", L"--pitch", L"3"}, EXIT_BAD_COMMAND_LINE,
         "zulcompose: give --pitch or --lpi with --dpi, not both"},
        {{L"a.bmp", L"b.png", L"--lpi", L"1e-307", L"--dpi", L"600"}, EXIT_BAD_COMMAND_LINE,
         "zulcompose: --lpi and --dpi give no usable pitch"},
        {{L"a.bmp", L"b.webp"}, EXIT_BAD_COMMAND_LINE, "zulcompose: b.webp must end in .bmp, .jpg, .gif, .png or .tif"},
        {{L"a.bmp", L"b.png", L"--width", L"200001"}, EXIT_TOO_LARGE,
         "zulcompose: 200001 x 480 is larger than the 200000 x 200000 the composer takes"},
        {{L"a.bmp", L"b.png", L"--from", L"3"}, EXIT_BAD_COMMAND_LINE,
         "zulcompose: --from, --to and --step go with --pitch-test"},
        {{L"--pitch-test"}, EXIT_BAD_COMMAND_LINE, "zulcompose: --pitch-test needs the output file"},
        {{L"--pitch-test", L"t.png", L"--from", L"10"}, EXIT_BAD_COMMAND_LINE,
         "zulcompose: --pitch-test needs --from, --to and --step"},
        {{L"--pitch-test", L"t.png", L"--from", L"10", L"--to", L"9", L"--step", L"1"}, EXIT_BAD_COMMAND_LINE,
         "zulcompose: --from must not be above --to"},
        {{L"--pitch-test", L"t.png", L"--from", L"1", L"--to", L"50", L"--step", L"0.01"}, EXIT_BAD_COMMAND_LINE,
         "zulcompose: more than 1000 bands from --from, --to and --step"},
        {{L"--pitch-test", L"t.png", L"--from", L"10", L"--to", L"12", L"--step", L"0.5", L"--height", L"70"},
         EXIT_BAD_COMMAND_LINE, "zulcompose: a height of 70 leaves fewer than 16 rows for each of 5 bands"},
        {{L"--pitch-test", L"t.png", L"--from", L"10", L"--to", L"12", L"--step", L"0.5", L"--aa"},
         EXIT_BAD_COMMAND_LINE, "zulcompose: --aa is not an option of --pitch-test"},
        {{L"--pitch-test", L"t.png", L"pair.bmp", L"--from", L"1", L"--to", L"2", L"--step", L"1"},
         EXIT_BAD_COMMAND_LINE, "zulcompose: unexpected argument pair.bmp"},
        {{L"--pitch-test", L"t.txt", L"--from", L"1", L"--to", L"2", L"--step", L"1"}, EXIT_BAD_COMMAND_LINE,
         "zulcompose: t.txt must end in .bmp, .jpg, .gif, .png or .tif"},
    };
    for (const Case &c : cases) {
        Parsed p = Parse(c.args);
        // The expected message is printed with a wrong code because the rows have no names of
        // their own; it tells which one failed.
        EXPECT_EQ(p.result, c.code) << c.message;
        EXPECT_EQ(p.message, c.message);
    }
}

// The number of bands is the number of whole steps between the two ends plus one: 16.9 to 17.5 by
// 0.1 is 6 steps, so 7 bands. Without --height the sheet gets 40 rows for each band instead of the
// usual 480, while the width keeps its default.
TEST(ComposeCommandLine, APitchTestHasABandPerPitchUpToTheLast)
{
    Parsed p = Parse({L"--pitch-test", L"t.png", L"--from", L"16.9", L"--to", L"17.5", L"--step", L"0.1"});
    ASSERT_EQ(p.result, 0) << p.message;
    EXPECT_EQ(p.job.kind, JOB_PITCH_TEST);
    EXPECT_EQ(p.job.bands, 7) << "16.9 .. 17.5 both included";
    EXPECT_EQ(p.job.settings.height, 7 * 40);
    EXPECT_EQ(p.job.settings.width, 800);
    EXPECT_EQ(p.job.settings.viewNum, 2);
    char label[32];
    // Bands count from 0, so band 6 is the last of the seven.
    PitchTestLabel(p.job, 0, label, sizeof label);
    EXPECT_STREQ(label, "16.9");
    PitchTestLabel(p.job, 6, label, sizeof label);
    EXPECT_STREQ(label, "17.5");
    // The pitch is compared within a tolerance because 16.9 and 0.1 have no exact binary form, and
    // neither does a sum built from them.
    EXPECT_NEAR(PitchTestPitch(p.job, 6), 17.5, 1e-12);

    // Here the last step does not land on --to. From 20 by 2 the bands are 20, 22 and 24, since 26
    // would pass 24.9, and no extra band is added for 24.9 itself. The height of 48 gives 16 rows
    // a band, the smallest share that is accepted.
    Parsed q = Parse({L"--pitch-test", L"t.bmp", L"--from", L"20", L"--to", L"24.9", L"--step", L"2", L"--width",
                      L"300", L"--height", L"48", L"--views", L"3"});
    ASSERT_EQ(q.result, 0) << q.message;
    EXPECT_EQ(q.job.bands, 3);
    EXPECT_EQ(q.job.settings.height, 48);
    EXPECT_EQ(q.job.settings.viewNum, 3);
    // A whole-number step needs no decimals, so the label is 24 and not 24.0.
    PitchTestLabel(q.job, 2, label, sizeof label);
    EXPECT_STREQ(label, "24");
}

// Decimal pitches that binary floating point holds only nearly: the last one
// is still a band, and a label has the decimals the step needs.
TEST(ComposeCommandLine, PitchTestBandsAndLabelsOfDecimalSteps)
{
    // Cutting the quotient off without a tolerance would count 2 steps for the 17.1 row and lose
    // the band at 17.4. The labels follow the step's decimals rather than those of the ends: 17 to
    // 17.002 by 0.0005 needs four, giving 17.0005 for band 1.
    struct Case { const wchar_t *from, *to, *step; int bands; int band; const char *label; } cases[] = {
        {L"17.25", L"17.3", L"0.025", 3, 1, "17.275"},
        {L"17.1", L"17.4", L"0.1", 4, 3, "17.4"},          // (17.4 - 17.1) / 0.1 is just below 3
        {L"17", L"17.002", L"0.0005", 5, 1, "17.0005"},
    };
    for (const Case &c : cases) {
        Parsed p = Parse({L"--pitch-test", L"t.bmp", L"--from", c.from, L"--to", c.to, L"--step", c.step});
        ASSERT_EQ(p.result, 0) << p.message;
        EXPECT_EQ(p.job.bands, c.bands) << c.label;
        char label[32];
        PitchTestLabel(p.job, c.band, label, sizeof label);
        EXPECT_STREQ(label, c.label);
    }
}

} // namespace

namespace {

// Both ways of giving a value, after a space or after an equals sign, must end in the same fields.
// File names and options may be mixed in any order, so what depends on the output's format can be
// judged only after the last argument.
TEST(ComposeCommandLine, ValuesAfterAnEqualsSignAndPictureFilesAreRead)
{
    // The --compress comes after out.tif and the options before it, yet it has to be accepted,
    // because the output is known to be a .tif by the end of the line.
    Parsed e = Parse({L"--width=640", L"--pitch=9.5", L"--print", L"--threads=3", L"--quality=80", L"--quiet",
                      L"--progress", L"--dpi=300", L"in.png", L"out.tif", L"--compress"});
    ASSERT_EQ(e.result, 0) << e.message;
    EXPECT_EQ(e.job.settings.width, 640);
    EXPECT_EQ(e.job.settings.pitch, 9.5);
    EXPECT_EQ(e.job.settings.print, 1);
    EXPECT_EQ(e.job.threads, 3);
    EXPECT_EQ(e.job.quality, 80);
    // Each of these flags is 0 or 1, so a sum of 3 means that all three were set.
    EXPECT_EQ(e.job.quiet + e.job.progress + e.job.compress, 3);
    EXPECT_EQ(e.job.dpi, 300.0);
    // The parser records which sides were asked for, since the width and height fields hold a
    // number either way. KeepAspectRatio could not otherwise tell a typed 800 from the default
    // 800.
    EXPECT_EQ(e.job.widthGiven, 1);
    EXPECT_EQ(e.job.heightGiven, 0);

    Parsed d = Parse({L"a.png", L"b.png"});
    EXPECT_EQ(d.job.threads, 0) << "the cores it may run on";
    EXPECT_EQ(d.job.quality, 100);
    EXPECT_EQ(d.job.settings.print + d.job.compress + d.job.quiet + d.job.progress, 0);

    // The 3 after --views belongs to that option and must not be counted as a picture, even with
    // picture files on both sides of it. Of the four names left over the last is the output, and
    // the three before it set the number of pictures without --pictures.
    Parsed f = Parse({L"v0.png", L"v1.png", L"--views", L"3", L"v2.png", L"out.bmp"});
    ASSERT_EQ(f.result, 0) << f.message;
    ASSERT_EQ(f.job.inputCount, 3);
    EXPECT_EQ(std::wstring(f.job.inputs[2]), L"v2.png");
    EXPECT_EQ(std::wstring(f.job.output), L"out.bmp");
    EXPECT_EQ(f.job.settings.picNum, 3);

    // lpi and dpi: sub-pixels by default, pixels in the print mode.
    EXPECT_DOUBLE_EQ(Parse({L"a.png", L"b.png", L"--lpi=60", L"--dpi=600"}).job.settings.pitch, 30.0);
    // In the print mode the pitch is counted in whole pixels, so the factor 3 drops out: 600 / 60
    // = 10. The --print comes after --lpi and --dpi, so the pitch cannot be settled while those
    // are being read.
    EXPECT_DOUBLE_EQ(Parse({L"a.png", L"b.png", L"--lpi=60", L"--dpi=600", L"--print"}).job.settings.pitch, 10.0);
    // Both ends of the dpi range are themselves allowed; the values just outside, 0.5 and
    // 100000.5, are refused in the table of bad inputs.
    EXPECT_EQ(Parse({L"a.png", L"b.png", L"--dpi", L"100000"}).result, 0);
    EXPECT_EQ(Parse({L"a.png", L"b.png", L"--dpi", L"1"}).result, 0);
    EXPECT_EQ(Parse({L"--version"}).job.kind, JOB_VERSION);
    // Just the major number is looked for, so a new minor version leaves this check standing.
    EXPECT_NE(std::string(ComposeVersionText).find("zulcompose 7."), std::string::npos);
}

// The missing side can be worked out only when the picture's size is known, so this is a second
// step after parsing. It changes the job in place and can fail with a message and code of its own.
TEST(ComposeCommandLine, AWidthOrHeightAloneKeepsThePicturesAspectRatio)
{
    // A width of 800 for a 1000 x 700 picture gives 800 x 700 / 1000 = 560, although 800 is also
    // the default width; with neither side given the result stays 800 x 480. In the last row the
    // height would be 1400000, and the message shows it as 200001, one above the limit.
    struct Case { std::vector<const wchar_t *> args; int pictureWidth, pictureHeight, width, height, code; } cases[] = {
        {{L"a.png", L"b.png", L"--width", L"800"}, 1000, 700, 800, 560, 0},
        {{L"a.png", L"b.png", L"--height=350"}, 1000, 700, 500, 350, 0},
        {{L"a.png", L"b.png", L"--width", L"3"}, 1000, 700, 3, 2, 0},            // 2.1 rounds to 2
        {{L"a.png", L"b.png", L"--width", L"5"}, 1000, 700, 5, 4, 0},            // 3.5 rounds up
        {{L"a.png", L"b.png", L"--width", L"1"}, 1000, 10, 1, 1, 0},             // never below 1
        {{L"a.png", L"b.png", L"--width", L"800", L"--height", L"100"}, 1000, 700, 800, 100, 0},
        {{L"a.png", L"b.png"}, 1000, 700, 800, 480, 0},                          // the defaults stay
        {{L"a.png", L"b.png", L"--width", L"200000"}, 1000, 7000, 200000, 200001, EXIT_TOO_LARGE},
    };
    for (const Case &c : cases) {
        Parsed p = Parse(c.args);
        // Every row parses without error, the last one included: a width of 200000 is just
        // allowed, and the height that breaks the limit does not exist yet.
        ASSERT_EQ(p.result, 0) << p.message;
        char message[300] = "";
        EXPECT_EQ(KeepAspectRatio(&p.job, c.pictureWidth, c.pictureHeight, message, sizeof message), c.code);
        // When the size is refused, the message is what counts and the job's width and height are
        // not looked at.
        if (c.code) {
            EXPECT_STREQ(message, "zulcompose: 200000 x 200001 is larger than the 200000 x 200000 the composer takes");
            continue;
        }
        EXPECT_EQ(p.job.settings.width, c.width);
        EXPECT_EQ(p.job.settings.height, c.height);
    }
}

TEST(ComposeCommandLine, WarningsNameViewsLeftBlackPicturesUnseenOneColumnRunsAndAPeriodNotAsked)
{
    // A view's width is the pitch divided by the views, 17.33 / 2 = 8.665 columns. A gap of 6
    // leaves at least 8 - 6 = 2 columns, so there is no warning. The two gaps at the top of the
    // int range must give the same one-column result; adding 1 to the larger in an int would
    // overflow. For the print row, 100 / 60 is 1.667 pixels under 2 views, so the period is 2
    // pixels, or 100 / 2 = 50 lpi.
    struct Case { std::vector<const wchar_t *> args; std::vector<std::string> lines; } cases[] = {
        {{L"a.png", L"b.png"}, {}},
        {{L"a.png", L"b.png", L"--views", L"3"}, {"zulcompose: warning: 3 views of 2 pictures: view 2 black"}},
        {{L"a.png", L"b.png", L"--views", L"5"}, {"zulcompose: warning: 5 views of 2 pictures: views 2 to 4 black"}},
        {{L"a.png", L"b.png", L"--pictures", L"3"},
         {"zulcompose: warning: 3 pictures under 2 views: picture 2 not shown"}},
        {{L"a.png", L"b.png", L"c.png", L"d.png", L"e.png"},
         {"zulcompose: warning: 4 pictures under 2 views: pictures 2 to 3 not shown"}},
        // dt 8.665: runs of 8 or 9 columns; a gap of 7 leaves the shorter ones one column.
        {{L"a.png", L"b.png", L"--gap", L"6"}, {}},
        {{L"a.png", L"b.png", L"--gap", L"7"},
         {"zulcompose: warning: a gap of 7 leaves view runs of 1 column (a view is 8.665 columns wide)"}},
        {{L"a.png", L"b.png", L"--gap", L"2147483646"},
         {"zulcompose: warning: a gap of 2147483646 leaves view runs of 1 column (a view is 8.665 columns wide)"}},
        {{L"a.png", L"b.png", L"--gap", L"2147483647"},
         {"zulcompose: warning: a gap of 2147483647 leaves view runs of 1 column (a view is 8.665 columns wide)"}},
        // A pitch below one column per view repeats every view-count columns.
        {{L"a.png", L"b.png", L"--print", L"--lpi", L"60", L"--dpi", L"100"},
         {"zulcompose: warning: pitch 1.666666667 pixels, below one column per view (2 views): the sheet's period "
          "is 2 pixels (50 lpi at 100 dpi)"}},
        {{L"a.png", L"b.png", L"--pictures", L"3", L"--pitch", L"2.9", L"--views", L"3"},
         {"zulcompose: warning: pitch 2.9 sub-pixels, below one column per view (3 views): the sheet's period is 3 "
          "sub-pixels"}},
        {{L"a.png", L"b.png", L"--print", L"--pitch", L"2"}, {}},
        {{L"a.png", L"b.png", L"--print", L"--pitch", L"2.01"}, {}},
    };
    for (const Case &c : cases) {
        Parsed p = Parse(c.args);
        ASSERT_EQ(p.result, 0) << p.message;
        char lines[4][160];
        // The result is the number of lines filled in, and at most 4 fit. Only those are copied
        // into the list, as the rest of the array holds no text.
        const int n = ComposeWarnings(p.job, lines, 4);
        std::vector<std::string> got(lines, lines + n);
        EXPECT_EQ(got, c.lines);
    }
    // A pitch test composes its own target: no views or pictures to warn of,
    // but its bands below one column per view.
    char lines[4][160];
    // The lowest pitch equals the number of views, exactly one column per view, and that does not
    // count as below.
    Parsed t = Parse({L"--pitch-test", L"t.png", L"--from", L"3", L"--to", L"4", L"--step", L"1", L"--views", L"3"});
    EXPECT_EQ(ComposeWarnings(t.job, lines, 4), 0);
    // The bands are 1, 1.5, 2, 2.5, 3 and 3.5 pixels, and the first four lie below the 3 views.
    // They share a single warning instead of taking a line each.
    Parsed below = Parse({L"--pitch-test", L"t.png", L"--from", L"1", L"--to", L"3.5", L"--step", L"0.5", L"--views",
                          L"3", L"--print"});
    // This has to stop the test on another count, because lines[0] is read next and would not have
    // been written if there were no warning.
    ASSERT_EQ(ComposeWarnings(below.job, lines, 4), 1);
    EXPECT_STREQ(lines[0], "zulcompose: warning: 4 of 6 bands are below one column per view (3 views): they print "
                           "with a period of 3 pixels");
}

// A strip cut into pictures and a list of picture files must run into the same limit. The row for
// --pictures 257 is in the table of bad inputs; here the largest allowed number is tried both
// ways, and one file too many.
TEST(ComposeCommandLine, PictureFilesAndStripsShareOneLimit)
{
    // The argument list holds pointers into these strings, so all the names are made before the
    // first pointer is taken. Adding a name later could move the strings and leave the pointers
    // dangling. One name more than the limit is made for the second command line.
    std::vector<std::wstring> names;
    for (int i = 0; i < MAX_PICTURES + 1; ++i) names.push_back(L"p" + std::to_wstring(i) + L".png");
    std::vector<const wchar_t *> args;
    for (int i = 0; i < MAX_PICTURES; ++i) args.push_back(names[(size_t)i].c_str());
    args.push_back(L"out.png");
    Parsed most = Parse(args);
    ASSERT_EQ(most.result, 0) << most.message;
    EXPECT_EQ(most.job.settings.picNum, MAX_PICTURES);
    // The extra name goes in at the front so that out.png stays last and is still taken as the
    // output, leaving 257 inputs.
    args.insert(args.begin(), names[MAX_PICTURES].c_str());
    Parsed over = Parse(args);
    EXPECT_EQ(over.result, EXIT_BAD_COMMAND_LINE);
    EXPECT_EQ(over.message, "zulcompose: 257 or more picture files: more than the 256 pictures a composition may have");
    Parsed strip = Parse({L"strip.png", L"out.png", L"--pictures", L"256"});
    ASSERT_EQ(strip.result, 0) << strip.message;
    EXPECT_EQ(strip.job.settings.picNum, 256);
    // The help text spells the limit out as a number, so it has to change together with
    // MAX_PICTURES.
    EXPECT_NE(std::string(ComposeHelpText).find("at most 256 pictures"), std::string::npos);
}

TEST(ComposeCommandLine, ASizeBeyondItsLimitIsGivenInBytesWhereTheMegabytesRoundEqual)
{
    // Megabytes are rounded to the nearest whole. One byte over 1024 MB would read "1024 MB, more
    // than the 1024 MB", so that pair is written in bytes, while half a megabyte over rounds up to
    // 1025 and can stay in megabytes. The limit 0xFFFFFFFF itself rounds to 4096 MB, as does a
    // size 55 bytes above it.
    struct Case { unsigned long long bytes, limit; const char *text; } cases[] = {
        {(1ULL << 30) + 1, 1ULL << 30, "1073741825 bytes, more than the 1073741824 bytes"},
        {(1ULL << 30) + (1ULL << 19), 1ULL << 30, "1025 MB, more than the 1024 MB"},
        {1500ULL << 20, 1ULL << 30, "1500 MB, more than the 1024 MB"},
        {0x100000000ULL + 54, 0xFFFFFFFFULL, "4294967350 bytes, more than the 4294967295 bytes"},
        {5000ULL << 20, 0xFFFFFFFFULL, "5000 MB, more than the 4096 MB"},
    };
    for (const Case &c : cases) {
        char text[120];
        SizeBeyondLimit(c.bytes, c.limit, text, sizeof text);
        EXPECT_STREQ(text, c.text);
    }
}

// The line is built from the job and the seconds taken, which are rounded to two decimals. The
// unit of the pitch follows the mode, and the resolution appears only as far as it was given.
TEST(ComposeCommandLine, TheSummaryGivesSizePitchResolutionAndTime)
{
    char line[300];
    SummaryLine(Parse({L"a.png", L"b.png"}).job, 0.123, line, sizeof line);
    EXPECT_STREQ(line, "zulcompose: 800 x 480, pitch 17.33 sub-pixels, 0.12 s");
    SummaryLine(Parse({L"a.png", L"b.png", L"--lpi", L"60", L"--dpi", L"600", L"--print"}).job, 2, line, sizeof line);
    EXPECT_STREQ(line, "zulcompose: 800 x 480, pitch 10 pixels, 60 lpi at 600 dpi, 2.00 s");
    // With --dpi alone the pitch is still the default and no lpi was asked for, so the line gives
    // the dpi without working out an lpi.
    SummaryLine(Parse({L"a.png", L"b.png", L"--dpi", L"720"}).job, 1, line, sizeof line);
    EXPECT_STREQ(line, "zulcompose: 800 x 480, pitch 17.33 sub-pixels, 720 dpi, 1.00 s");
    // A pitch test has no single pitch, so the range of its bands stands in that place. The height
    // of 280 is 7 bands of 40 rows.
    SummaryLine(Parse({L"--pitch-test", L"t.png", L"--from", L"16.9", L"--to", L"17.5", L"--step", L"0.1"}).job, 0.5,
                line, sizeof line);
    EXPECT_STREQ(line, "zulcompose: 800 x 280, pitch test of 7 bands, 16.9 to 17.5 sub-pixels, 0.50 s");
}

TEST(ComposeCommandLine, APitchTestWithDpiLabelsEachBandWithItsLinesPerInch)
{
    Parsed p = Parse({L"--pitch-test", L"t.png", L"--from", L"17", L"--to", L"18", L"--step", L"0.5", L"--dpi",
                      L"600"});
    ASSERT_EQ(p.result, 0) << p.message;
    EXPECT_EQ(p.job.dpi, 600.0);
    char label[64];
    PitchTestLabel(p.job, 1, label, sizeof label);
    EXPECT_STREQ(label, "17.5 102.9 lpi");   // 3 x 600 / 17.5
    Parsed q = Parse({L"--pitch-test", L"t.png", L"--from", L"6", L"--to", L"7", L"--step", L"1", L"--dpi", L"600",
                      L"--print"});
    ASSERT_EQ(q.result, 0) << q.message;
    PitchTestLabel(q.job, 0, label, sizeof label);
    EXPECT_STREQ(label, "6 100.0 lpi");   // 600 / 6 in the print mode
    // The parsed job is a temporary that lives until the end of this full expression, long enough
    // for the label to be written to the local array.
    PitchTestLabel(Parse({L"--pitch-test", L"t.png", L"--from", L"6", L"--to", L"7", L"--step", L"1"}).job, 0, label,
                   sizeof label);
    EXPECT_STREQ(label, "6") << "no lpi without --dpi";
}

// The slant in its mode's unit, as a number or a fraction, either sign; the
// sub-pixel order by name; each bad value refused with its message.
TEST(ComposeCommandLine, SlantAndSubPixelOrder)
{
    Parsed d = Parse({L"a.bmp", L"b.png"});
    ASSERT_EQ(d.result, 0) << d.message;
    // The slant has one field for each mode, with different defaults: 1 for sub-pixels and 0 for
    // the print mode.
    EXPECT_EQ(d.job.settings.slant, 1.0);
    EXPECT_EQ(d.job.settings.printSlant, 0.0);
    EXPECT_EQ(d.job.settings.bgr, 0);
    // The mode decides which field --slant sets, and the other keeps its default: with --print a
    // slant of 2.5 goes to printSlant while slant stays 1. The name of the sub-pixel order is read
    // in either case, and -100 is still inside the range.
    struct Good { std::vector<const wchar_t *> args; double slant, printSlant; int bgr; } good[] = {
        {{L"a.bmp", L"b.png", L"--slant", L"0.183"}, 0.183, 0, 0},
        {{L"a.bmp", L"b.png", L"--slant=-1/4", L"--subpixels", L"BGR"}, -0.25, 0, 1},
        {{L"a.bmp", L"b.png", L"--slant", L"1/3"}, 1.0 / 3, 0, 0},
        {{L"a.bmp", L"b.png", L"--slant", L"0", L"--subpixels=rgb"}, 0, 0, 0},
        {{L"a.bmp", L"b.png", L"--slant", L"-100"}, -100, 0, 0},
        {{L"a.bmp", L"b.png", L"--print"}, 1, 0, 0},
        {{L"a.bmp", L"b.png", L"--print", L"--slant", L"2.5"}, 1, 2.5, 0},
        {{L"--pitch-test", L"t.png", L"--from", L"1", L"--to", L"2", L"--step", L"1", L"--slant", L"1/6"}, 1.0 / 6, 0,
         0},
    };
    for (const Good &g : good) {
        Parsed p = Parse(g.args);
        ASSERT_EQ(p.result, 0) << p.message;
        // The comparison is exact, so a fraction such as 1/3 must be divided in double precision,
        // as the table's own 1.0 / 3 is, and not rounded through a decimal text.
        EXPECT_EQ(p.job.settings.slant, g.slant);
        EXPECT_EQ(p.job.settings.printSlant, g.printSlant);
        EXPECT_EQ(p.job.settings.bgr, g.bgr);
    }
    // A fraction has one slash and a divisor other than 0. The quotient -1e300/1e-300 is too large
    // for a double, yet both its parts are good numbers, so it is reported as out of range. The
    // messages quote the value as it was typed, not its result.
    struct Bad { const wchar_t *option, *value; const char *message; } bad[] = {
        {L"--slant", L"abc", "zulcompose: --slant: abc is not a number or a fraction"},
        {L"--slant", L"1/0", "zulcompose: --slant: 1/0 is not a number or a fraction"},
        {L"--slant", L"1/", "zulcompose: --slant: 1/ is not a number or a fraction"},
        {L"--slant", L"1/3/4", "zulcompose: --slant: 1/3/4 is not a number or a fraction"},
        {L"--slant", L"nan", "zulcompose: --slant: nan is not a number or a fraction"},
        {L"--slant", L"100.5", "zulcompose: --slant: 100.5 is out of range (-100 to 100)"},
        {L"--slant", L"-1e300/1e-300", "zulcompose: --slant: -1e300/1e-300 is out of range (-100 to 100)"},
        {L"--slant", L"", "zulcompose: --slant needs a value"},
        {L"--subpixels", L"rgbx", "zulcompose: --subpixels: rgbx is not rgb or bgr"},
        {L"--subpixels", L"grb", "zulcompose: --subpixels: grb is not rgb or bgr"},
    };
    for (const Bad &b : bad) {
        Parsed p = Parse({L"a.bmp", L"b.png", b.option, b.value});
        EXPECT_EQ(p.result, EXIT_BAD_COMMAND_LINE) << b.message;
        EXPECT_EQ(p.message, b.message);
    }
}

// The lpi has as many decimals as neighbouring bands need to differ: at
// 508 dpi 17.33 to 17.35 in steps of 0.01 is 87.94, 87.89, 87.84, not
// 87.9 twice.
TEST(ComposeCommandLine, LpiLabelsTellNeighbouringBandsApart)
{
    // The decimals depend on the whole row of bands, not on the one being labelled. Around a pitch
    // of 30 the lpi values are 60, 59.998 and 59.996, which all read 60.00 with two decimals, so
    // three are needed. A single band at 17 has no neighbour and keeps one decimal: 1800 / 17 =
    // 105.9.
    struct Case { std::vector<const wchar_t *> args; int band; const char *label; int decimals; } cases[] = {
        {{L"--from", L"17.33", L"--to", L"17.35", L"--step", L"0.01", L"--dpi", L"508"}, 0, "17.33 87.94 lpi", 2},
        {{L"--from", L"17.33", L"--to", L"17.35", L"--step", L"0.01", L"--dpi", L"508"}, 2, "17.35 87.84 lpi", 2},
        {{L"--from", L"30", L"--to", L"30.002", L"--step", L"0.001", L"--dpi", L"600"}, 1, "30.001 59.998 lpi", 3},
        {{L"--from", L"17", L"--to", L"18", L"--step", L"0.5", L"--dpi", L"600"}, 1, "17.5 102.9 lpi", 1},
        {{L"--from", L"17", L"--to", L"17", L"--step", L"1", L"--dpi", L"600"}, 0, "17 105.9 lpi", 1},
    };
    for (const Case &c : cases) {
        std::vector<const wchar_t *> args = {L"--pitch-test", L"t.png"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Parsed p = Parse(args);
        ASSERT_EQ(p.result, 0) << p.message;
        char label[64];
        PitchTestLabel(p.job, c.band, label, sizeof label);
        EXPECT_STREQ(label, c.label);
        EXPECT_EQ(LpiDecimals(p.job), c.decimals) << c.label;
    }
    // A length in millimetres can be turned into pixels only through a resolution, so --label-mm
    // without --dpi is refused.
    Parsed bad = Parse({L"--pitch-test", L"t.png", L"--from", L"1", L"--to", L"2", L"--step", L"1", L"--label-mm", L"4"});
    EXPECT_EQ(bad.message, "zulcompose: --label-mm goes with --dpi");
}

// The threads of a print without --threads for the cores it may run on.
TEST(ComposeThreads, OneThreadACoreFromOneToTheLimit)
{
    // A core count that is zero or negative still gives one thread, and one above the limit is cut
    // down to it. This differs from a --threads value out of range, which is refused with a
    // message.
    const int cases[][2] = {{-1, 1}, {0, 1}, {1, 1}, {7, 7}, {MAX_THREADS, MAX_THREADS}, {MAX_THREADS + 1, MAX_THREADS}};
    for (const auto &c : cases) EXPECT_EQ(ThreadsForCores(c[0]), c[1]) << c[0];
}

} // namespace
