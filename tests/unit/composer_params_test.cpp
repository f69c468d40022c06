// The composer's setup values, its control pass over buttons and fields, and
// the run's start, break, capture and pacing, on the in-memory framework.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "composer/run.h"
#include "composer_fake.h"

namespace {

using fake::W;

// Every test starts from a reset framework and acts on it through W(): it types into fields, adds
// button presses, runs control passes and then reads Composer, the image slots and the recorded
// calls.
class ControlTest : public ::testing::Test {
protected:
    void SetUp() override { fake::Reset(); }

    // Fields typed before this call take part in the start, so the run has the default values only
    // if the test left the fields alone. The source holds two pictures of 800 x 480, the default
    // output size.
    void StartDefaultRun()
    {
        fake::DropSource(1600, 480);
        ASSERT_EQ(StartComposerRun(), 0);
    }

    // One pass with the given buttons pressed; the number of compositions it
    // made.
    int PassWith(std::initializer_list<int> buttons)
    {
        // Presses are added to the counts, so a test may also set some itself before the call.
        for (int b : buttons) W().presses[b] += 1;
        // The number of compositions is taken from how often the printout was cleared during the
        // pass. The pass must return 0 here, so a test that presses break calls
        // ComposerControlPass itself.
        int before = W().clears;
        EXPECT_EQ(ComposerControlPass(), 0);
        return W().clears - before;
    }

    // The size is fixed at 800 x 480, so this may be called only while the output image has at
    // least that many pixels.
    std::vector<unsigned> Output() const
    {
        return std::vector<unsigned>(ZUL_Pixels32[OUTPUT_SLOT], ZUL_Pixels32[OUTPUT_SLOT] + 800 * 480);
    }

    // Calls are matched as whole strings, so "resize 1 7200x480" counts only that slot with
    // exactly that size.
    int Count(const std::string &call) const { return (int)std::count(W().calls.begin(), W().calls.end(), call); }
};

TEST_F(ControlTest, SetupOpensTheControlsWithTheirTitlesAndTexts)
{
    const char *buttons[18] = {"pitch-", "pitch+", "pitch-0.01", "pitch+0.01", "pitch-0.001", "pitch+0.001",
                               "break",  "cap",    "pic-",       "pic+",       "view-",       "view+",
                               "AA",     "reverse", "gap-",      "gap+",       "pos-",        "pos+"};
    // Twenty buttons exist but only eighteen have titles; numbers 18 and 19 are blank and still
    // recompose when pressed, which other tests use.
    ASSERT_EQ(W().buttonCount, 20);
    for (int i = 0; i < 18; ++i) EXPECT_EQ(W().buttonTitles[i], buttons[i]);
    EXPECT_EQ(W().buttonTitles[18], "");
    EXPECT_EQ(W().buttonTitles[19], "");
    const char *titles[5] = {"Width", "Height", "Pic_num", "View_num", "Pitch"};
    const char *texts[5] = {"800", "480", "2", "2", "17.33"};
    ASSERT_EQ(W().inputBoxItems, 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(W().itemTitles[i], titles[i]);
        EXPECT_EQ(W().fields[i], texts[i]);
    }
    EXPECT_EQ(W().itemTitles[5], "") << "the box has five items";
    EXPECT_EQ(W().text, "hello,there!\n");
    EXPECT_EQ(Composer.outputX, 0);
    EXPECT_EQ(Composer.outputY, 232);
}

TEST_F(ControlTest, StartWithoutASourceShowsTheMessageAndCreatesNothing)
{
    EXPECT_EQ(StartComposerRun(), 1);
    ASSERT_EQ(W().pauses.size(), 1u);
    // "Drag a stereo pair" in code page 932.
    const unsigned char expected[] = {0x83, 0x58, 0x83, 0x65, 0x83, 0x8c, 0x83, 0x49, 0x83, 0x79, 0x83, 0x41,
                                      0x89, 0xe6, 0x91, 0x9c, 0x82, 0xf0, 0x83, 0x68, 0x83, 0x89, 0x83, 0x62,
                                      0x83, 0x4f, 0x82, 0xb5, 0x82, 0xc4, 0x89, 0xba, 0x82, 0xb3, 0x82, 0xa2};
    // The array has no terminating zero, so the length has to be given explicitly.
    EXPECT_EQ(W().pauses[0], std::string((const char *)expected, sizeof expected));
    EXPECT_FALSE(ZUL_ImageSlots[WORK_SLOT].used);
    EXPECT_FALSE(ZUL_ImageSlots[OUTPUT_SLOT].used);
    RunComposerMain();   // returns at once as well
    // The count goes from one to two: the main routine shows the message once more and leaves
    // without entering its loop.
    EXPECT_EQ(W().pauses.size(), 2u);
}

TEST_F(ControlTest, StartMovesTheSourceAndOpensWorkAndOutput)
{
    StartDefaultRun();
    EXPECT_EQ(Count("move 0 0,232"), 1);
    EXPECT_EQ(W().images[WORK_SLOT].name, "work");
    EXPECT_EQ(W().images[WORK_SLOT].x, 0);
    EXPECT_EQ(W().images[WORK_SLOT].y, 300);
    EXPECT_EQ(W().images[OUTPUT_SLOT].name, "Hello,there!");
    EXPECT_EQ(W().images[OUTPUT_SLOT].y, 232);
    // The work image holds three columns per output column for each picture: 3 * 2 * 800 = 4800,
    // at the height of the output.
    EXPECT_EQ(Count("create 1 4800x480"), 1);
    EXPECT_EQ(Count("create 2 800x480"), 1);
}

TEST_F(ControlTest, TwoHundredPitchMinusEndAtOneExactly)
{
    StartDefaultRun();
    // Steps of 0.1 from 17.33 reach 1.03 after 163 presses; the next would give 0.93 and is held
    // at 1, and the remaining ones must not move it or let rounding errors build up.
    for (int i = 0; i < 200; ++i) PassWith({BUTTON_PITCH_MINUS});
    EXPECT_EQ(Composer.pitch, 1.0);
    EXPECT_EQ(W().fields[ITEM_PITCH], "1.");
}

TEST_F(ControlTest, PitchPlusFrom49_95EndsAt50)
{
    W().fields[ITEM_PITCH] = "49.95";
    StartDefaultRun();
    // An empty pass first lets the polling take in the field typed before the start, so that the
    // passes below show the effect of the button alone.
    PassWith({});
    ASSERT_EQ(Composer.pitch, 49.95);
    // 49.95 + 0.1 would be 50.05, so the step is cut at the upper limit of 50.
    PassWith({BUTTON_PITCH_PLUS});
    EXPECT_EQ(Composer.pitch, 50.0);
    PassWith({BUTTON_PITCH_PLUS});
    EXPECT_EQ(Composer.pitch, 50.0);
    EXPECT_EQ(W().fields[ITEM_PITCH], "50.");
}

TEST_F(ControlTest, APitchTypedOutsideTheRangeIsPulledBackOnlyByTheButtonOnItsSide)
{
    // Minus checks only the lower limit and plus only the upper one. From 0.5, minus would give
    // 0.4 and lands on 1, while plus gives 0.6 and stays below 1; from 60, minus gives 59.9 and
    // plus lands on 50.
    struct Case { const char *typed; int button; const char *shownAfter; } cases[] = {
        {"0.5", BUTTON_PITCH_MINUS, "1."},
        {"0.5", BUTTON_PITCH_PLUS, "0.6"},
        {"60", BUTTON_PITCH_MINUS, "59.9"},
        {"60", BUTTON_PITCH_PLUS, "50."},
    };
    StartDefaultRun();
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " then button " + std::to_string(c.button));
        W().fields[ITEM_PITCH] = c.typed;
        // Typing is not held to the range of 1 to 50 that the buttons keep: the value is accepted
        // and composed once.
        EXPECT_EQ(PassWith({}), 1);
        ASSERT_EQ(Composer.pitch, std::stod(c.typed));
        PassWith({c.button});
        EXPECT_EQ(W().fields[ITEM_PITCH], c.shownAfter);
        EXPECT_EQ(Composer.pitch, std::stod(c.shownAfter));
    }
}

TEST_F(ControlTest, APitchButtonTakesTheTenDigitValueBackFromTheField)
{
    W().fields[ITEM_PITCH] = "1.00000000001";
    StartDefaultRun();
    PassWith({});
    // A typed pitch is used in full; the shortening to ten digits happens only when a button
    // writes the field.
    ASSERT_EQ(Composer.pitch, 1.00000000001);
    // 1.10000000001 shown with 10 digits is 1.1: a second composition.
    EXPECT_EQ(PassWith({BUTTON_PITCH_PLUS}), 2);
    EXPECT_EQ(Composer.pitch, 1.1);
    EXPECT_EQ(W().fields[ITEM_PITCH], "1.1");
}

TEST_F(ControlTest, PicMinusAtTwoStaysTwoAndComposesOnce)
{
    StartDefaultRun();
    // The unreadable text makes the button's write visible: the button puts "2" into the field
    // before the fields are polled, so the polling finds nothing new and only the button's own
    // composition is counted.
    W().fields[ITEM_PIC_NUM] = "x";
    EXPECT_EQ(PassWith({BUTTON_PIC_MINUS}), 1);
    EXPECT_EQ(Composer.picNum, 2);
    EXPECT_EQ(W().fields[ITEM_PIC_NUM], "2");
}

TEST_F(ControlTest, PicPlusRebuildsTheWorkImageFromThreePictures)
{
    StartDefaultRun();
    EXPECT_EQ(PassWith({BUTTON_PIC_PLUS}), 2) << "the button composes, the field polling rebuilds and composes";
    EXPECT_EQ(Composer.picNum, 3);
    EXPECT_EQ(W().fields[ITEM_PIC_NUM], "3");
    ASSERT_EQ(ZUL_ImageSlots[WORK_SLOT].width, 3 * 3 * 800);
    // 1600 / 3 is cut to 533, which leaves the last source column unused.
    EXPECT_EQ(Composer.subImageWidth, 533);
    // The third picture comes from the right third of the source.
    const double hr = 533 / 2400.0;
    // Each picture fills 2400 work columns, so the third one covers 4800 to 7199. Column 4800
    // reads source column 4800 * 533 / 2400 = 1066, twice the picture width. The row stays 100
    // because source and work are both 480 high.
    for (int x = 4800; x < 7200; x += 7)
        ASSERT_EQ(fake::Pixel(WORK_SLOT, x, 100), fake::SourceColor((int)std::trunc(x * hr), 100)) << x;
    EXPECT_EQ(fake::Pixel(WORK_SLOT, 4800, 0), fake::SourceColor(1066, 0));
    EXPECT_EQ(Count("resize 1 7200x480"), 1);
}

TEST_F(ControlTest, ViewPlusComposesTwiceAndViewMinusStopsAtTwo)
{
    StartDefaultRun();
    EXPECT_EQ(PassWith({BUTTON_VIEW_PLUS}), 2);
    EXPECT_EQ(Composer.viewNum, 3);
    EXPECT_EQ(W().fields[ITEM_VIEW_NUM], "3");
    PassWith({BUTTON_VIEW_MINUS});
    // The first press goes from 3 to 2 and the second meets the lower limit of the button.
    PassWith({BUTTON_VIEW_MINUS});
    EXPECT_EQ(Composer.viewNum, 2);
    EXPECT_EQ(W().fields[ITEM_VIEW_NUM], "2");
}

TEST_F(ControlTest, WidthAboveTheLimitIsRefusedAndTheLimitItselfResizes)
{
    StartDefaultRun();
    // A refused value costs no composition, and the accepted one is written back into the field.
    W().fields[ITEM_WIDTH] = "2000";
    EXPECT_EQ(PassWith({}), 0);
    EXPECT_EQ(W().fields[ITEM_WIDTH], "800");
    EXPECT_EQ(Composer.width, 800);
    EXPECT_EQ(ZUL_ImageSlots[OUTPUT_SLOT].width, 800);

    // The limit of 1920 is itself allowed. Both images follow, the work image at 3 * 2 * 1920
    // columns, and the output must be the current image afterwards.
    W().fields[ITEM_WIDTH] = "1920";
    EXPECT_EQ(PassWith({}), 1);
    EXPECT_EQ(Composer.width, 1920);
    EXPECT_EQ(ZUL_ImageSlots[WORK_SLOT].width, 3 * 2 * 1920);
    EXPECT_EQ(ZUL_ImageSlots[OUTPUT_SLOT].width, 1920);
    EXPECT_EQ(ZUL_CurrentImage, OUTPUT_SLOT);

    // Height works the same way with a limit of 1240: one more is put back to 480, and the limit
    // itself resizes both images.
    W().fields[ITEM_HEIGHT] = "1241";
    PassWith({});
    EXPECT_EQ(W().fields[ITEM_HEIGHT], "480");
    W().fields[ITEM_HEIGHT] = "1240";
    PassWith({});
    EXPECT_EQ(ZUL_ImageSlots[OUTPUT_SLOT].height, 1240);
    EXPECT_EQ(ZUL_ImageSlots[WORK_SLOT].height, 1240);
}

TEST_F(ControlTest, ValuesTheCompositionCannotUseAreRefusedLikeAnOversizedWidth)
{
    struct Case { int item; const char *typed; const char *shownAfter; } cases[] = {
        {ITEM_WIDTH, "0", "800"},     {ITEM_WIDTH, "-5", "800"},   {ITEM_HEIGHT, "0", "480"},
        {ITEM_HEIGHT, "-1", "480"},   {ITEM_PIC_NUM, "0", "2"},    {ITEM_PIC_NUM, "-3", "2"},
        {ITEM_VIEW_NUM, "0", "2"},    {ITEM_VIEW_NUM, "-2", "2"},  {ITEM_PITCH, "0", "17.33"},
        {ITEM_PITCH, "-4.5", "17.33"}, {ITEM_PITCH, "-1e999", "17.33"}, {ITEM_PITCH, "nan", "17.33"},
    };
    StartDefaultRun();
    // Kept to show at the end that none of the refused values touched the output pixels.
    std::vector<unsigned> before = Output();
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("item ") + std::to_string(c.item) + " typed " + c.typed);
        W().fields[c.item] = c.typed;
        EXPECT_EQ(PassWith({}), 0);
        EXPECT_EQ(W().fields[c.item], c.shownAfter);
        EXPECT_EQ(Composer.width, 800);
        EXPECT_EQ(Composer.height, 480);
        EXPECT_EQ(Composer.picNum, 2);
        EXPECT_EQ(Composer.viewNum, 2);
        EXPECT_EQ(Composer.pitch, 17.33);
        // The second pass proves that the field was really put back; a bad value left in it would
        // be met again in every pass.
        EXPECT_EQ(PassWith({}), 0) << "the refused value is gone";
    }
    EXPECT_EQ(Output(), before);
}

TEST_F(ControlTest, CountsWhoseImagesCannotBeMadeAreRefusedAndTheRunGoesOn)
{
    // Each case: the Width and Height accepted first, then the typed value.
    struct Case { const char *width, *height; int item; const char *typed; const char *shownAfter; } cases[] = {
        {"800", "480", ITEM_PIC_NUM, "100", "2"},           // too wide for the screen fit
        {"800", "480", ITEM_PIC_NUM, "99999999999", "2"},   // reads as the largest int
        {"1920", "1240", ITEM_PIC_NUM, "40", "2"},
        {"800", "480", ITEM_PIC_NUM, "2147483647", "2"},
    };
    StartDefaultRun();
    const std::vector<unsigned> defaults = Output();
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.width) + "x" + c.height + " then " + c.typed);
        W().fields[ITEM_WIDTH] = c.width;
        W().fields[ITEM_HEIGHT] = c.height;
        // The number of compositions is not checked here because it depends on the case: 800 x 480
        // is already in force and changes nothing, while 1920 x 1240 resizes.
        PassWith({});
        const int width = Composer.width;
        ASSERT_EQ(ZUL_ImageSlots[OUTPUT_SLOT].width, width);
        // Emptying the log leaves only what the refused value causes, so an attempt to resize
        // would show even if it failed.
        W().calls.clear();
        W().fields[c.item] = c.typed;
        EXPECT_EQ(PassWith({}), 0) << "nothing is rebuilt";
        EXPECT_TRUE(W().calls.empty());
        EXPECT_EQ(W().fields[c.item], c.shownAfter);
        EXPECT_EQ(Composer.picNum, 2);
        EXPECT_EQ(ZUL_ImageSlots[WORK_SLOT].width, 3 * 2 * width);
        // The four lines of the default printout and one line for the refusal.
        EXPECT_EQ(std::count(W().text.begin(), W().text.end(), '\n'), 5) << W().text;
        EXPECT_NE(W().text.find("Pic_num "), std::string::npos) << W().text;
        EXPECT_NE(W().text.find(" refused: "), std::string::npos) << W().text;
        EXPECT_EQ(PassWith({}), 0) << "the refused value is gone";
        // The run goes on with the accepted values; back at the defaults the
        // output is the default one again.
        W().fields[ITEM_WIDTH] = "800";
        W().fields[ITEM_HEIGHT] = "480";
        // Button 18 forces a composition even in the cases where width and height did not change,
        // so the output compared below is freshly made.
        PassWith({18});
        EXPECT_EQ(Output(), defaults);
    }
}

TEST_F(ControlTest, AWidthWhoseWorkImageCannotBeMadeIsRefused)
{
    StartDefaultRun();
    const std::vector<unsigned> defaults = Output();
    W().fields[ITEM_PIC_NUM] = "40";   // 96000 columns at Width 800: they fit
    EXPECT_EQ(PassWith({}), 1);
    ASSERT_EQ(ZUL_ImageSlots[WORK_SLOT].width, 96000);
    W().calls.clear();
    // 1920 is within the limit for Width; it is refused only because of the 40 pictures in force,
    // as 3 * 40 * 1920 = 230400 columns. The check therefore has to look at the combination and
    // not at each field alone.
    W().fields[ITEM_WIDTH] = "1920";
    EXPECT_EQ(PassWith({}), 0);
    EXPECT_TRUE(W().calls.empty());
    EXPECT_EQ(W().fields[ITEM_WIDTH], "800");
    EXPECT_NE(W().text.find("Width 1920 refused: a 230400 x 480 work image cannot be made"), std::string::npos)
        << W().text;
    // Going back to two pictures must work after the refusal and restore the same pixels, which
    // shows that the images and the settings still agree.
    W().fields[ITEM_PIC_NUM] = "2";
    EXPECT_EQ(PassWith({}), 1);
    EXPECT_EQ(Output(), defaults);
}

TEST_F(ControlTest, CountButtonsSaturateAtTheLargestInt)
{
    StartDefaultRun();
    W().fields[ITEM_VIEW_NUM] = "2147483647";
    PassWith({});
    ASSERT_EQ(Composer.viewNum, INT_MAX);
    // One more than the largest int would overflow, so the count has to stay where it is.
    PassWith({BUTTON_VIEW_PLUS});
    EXPECT_EQ(Composer.viewNum, INT_MAX);
    EXPECT_EQ(W().fields[ITEM_VIEW_NUM], "2147483647");
    // pic+ stops where the next work image could not be made (Width 800:
    // 42 pictures fit the screen, 43 do not), so it never reaches the limit.
    W().fields[ITEM_PIC_NUM] = "42";
    EXPECT_EQ(PassWith({}), 1);
    ASSERT_EQ(Composer.picNum, 42);
    W().calls.clear();
    PassWith({BUTTON_PIC_PLUS});
    EXPECT_EQ(Composer.picNum, 42);
    EXPECT_EQ(W().fields[ITEM_PIC_NUM], "42");
    // The two sizes belong to 42 and 43 pictures, 3 * 42 * 800 and 3 * 43 * 800; neither may
    // appear, since the refusal has to come before any resize.
    EXPECT_EQ(Count("resize 1 100800x480") + Count("resize 1 103200x480"), 0);
    EXPECT_NE(W().text.find("Pic_num 43 refused"), std::string::npos) << W().text;
}

TEST_F(ControlTest, OnlyFinitePositivePitchesAreAccepted)
{
    // The field reader saturates, so a typed 1e999 arrives as the largest
    // double: accepted, and every column falls in view 0.
    StartDefaultRun();
    W().fields[ITEM_PITCH] = "1e999";
    EXPECT_EQ(PassWith({}), 1);
    EXPECT_TRUE(std::isfinite(Composer.pitch));
    int table[VIEW_TABLE_SIZE];
    fake::BuildViewTable(Composer.pitch, Composer.viewNum, table);
    // With a pitch this large dt is far beyond the table, so the view never advances from 0.
    EXPECT_EQ(*std::max_element(table, table + VIEW_TABLE_SIZE), 0);
    // Zero of either sign, negatives, infinities and NaN are refused, however close to zero a
    // negative value is; the line below shows that there is no smallest positive pitch.
    for (double bad : {HUGE_VAL, -HUGE_VAL, std::nan(""), 0.0, -0.0, -1e-300}) EXPECT_FALSE(PitchAcceptable(bad)) << bad;
    EXPECT_TRUE(PitchAcceptable(1e-300));
}

TEST_F(ControlTest, ValuesThatCannotBeUsedAreRefusedAtTheStartOfARun)
{
    // All five fields are unusable at once, so each must fall back to its own default without
    // stopping the start, which still has to return 0.
    W().fields[ITEM_WIDTH] = "2000";
    W().fields[ITEM_HEIGHT] = "0";
    W().fields[ITEM_PIC_NUM] = "-1";
    W().fields[ITEM_VIEW_NUM] = "0";
    W().fields[ITEM_PITCH] = "-17";
    StartDefaultRun();
    EXPECT_EQ(Composer.width, 800);
    EXPECT_EQ(Composer.height, 480);
    EXPECT_EQ(Composer.picNum, 2);
    EXPECT_EQ(Composer.viewNum, 2);
    EXPECT_EQ(Composer.pitch, 17.33);
    const char *texts[5] = {"800", "480", "2", "2", "17.33"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(W().fields[i], texts[i]);
    EXPECT_EQ(ZUL_ImageSlots[OUTPUT_SLOT].width, 800);
}

TEST_F(ControlTest, FieldsTypedBeforeStartTakeEffectAndAreSeenAgainInTheFirstPass)
{
    W().fields[ITEM_WIDTH] = "400";
    W().fields[ITEM_VIEW_NUM] = "4";
    StartDefaultRun();
    EXPECT_EQ(ZUL_ImageSlots[OUTPUT_SLOT].width, 400);
    EXPECT_EQ(Composer.viewNum, 4);
    // One redundant composition for the view count, one resize for the width.
    EXPECT_EQ(PassWith({}), 2);
    // The output already had 400 columns from the start, so this resize repeats the same size; the
    // next pass finds nothing left to do.
    EXPECT_EQ(Count("resize 2 400x480"), 1);
    EXPECT_EQ(PassWith({}), 0);
}

TEST_F(ControlTest, Buttons18And19RecomposeTheSameImageAndTheFourValuesGoBackToIt)
{
    // A pair that is not three times narrower than the work image, so the
    // area average differs from the nearest sample.
    fake::DropSource(1000, 300);
    // Here each picture of 500 columns is spread over 2400, so a source column covers 4.8 work
    // columns and some work pixels straddle two of them. With the 1600 x 480 source it would cover
    // exactly 3, and AA would change nothing.
    ASSERT_EQ(StartComposerRun(), 0);
    const std::vector<unsigned> before = Output();
    const std::string printout = W().text;
    EXPECT_EQ(Composer.aa + Composer.reverse + Composer.gap + Composer.pos, 0) << "all four start at 0";
    // Each of the three composes once although no value changes, so both the pixels and the
    // printout must come out identical.
    for (int b : {18, 19, (int)BUTTON_GAP_MINUS}) {
        SCOPED_TRACE(b);
        EXPECT_EQ(PassWith({b}), 1);
        EXPECT_EQ(Output(), before);
        EXPECT_EQ(W().text, printout);
    }
    EXPECT_EQ(Composer.gap, 0) << "gap- from 0 stays 0";
    // Each value away from its default changes the output; its opposite
    // button (or the toggle again) brings the default output back.
    struct Pair { int away, back; } pairs[] = {
        {BUTTON_AA, BUTTON_AA}, {BUTTON_REVERSE, BUTTON_REVERSE},
        {BUTTON_GAP_PLUS, BUTTON_GAP_MINUS}, {BUTTON_POS_MINUS, BUTTON_POS_PLUS}, {BUTTON_POS_PLUS, BUTTON_POS_MINUS},
    };
    for (const Pair &p : pairs) {
        SCOPED_TRACE(p.away);
        EXPECT_EQ(PassWith({p.away}), 1);
        EXPECT_NE(Output(), before);
        EXPECT_NE(W().text, printout);
        EXPECT_EQ(PassWith({p.back}), 1);
        EXPECT_EQ(Output(), before);
        EXPECT_EQ(W().text, printout);
    }
}

TEST_F(ControlTest, TwoPressesInOnePassCountOnce)
{
    StartDefaultRun();
    // The count is set directly because PassWith would add a press of its own. The pass treats any
    // number of presses as one step and sets the count back to 0.
    W().presses[BUTTON_PITCH_PLUS] = 2;
    PassWith({});
    EXPECT_EQ(Composer.pitch, 17.33 + 0.1);
    EXPECT_EQ(W().presses[BUTTON_PITCH_PLUS], 0);
}

TEST_F(ControlTest, CaptureSavesTheOutputAsPngThenComposes)
{
    StartDefaultRun();
    EXPECT_EQ(PassWith({BUTTON_CAP}), 1);
    ASSERT_EQ(W().saves.size(), 1u);
    EXPECT_EQ(W().saves[0].path, "lenti_test.png");
    EXPECT_EQ(W().saves[0].format, ZUL_FORMAT_PNG);
    EXPECT_EQ(W().saves[0].width, 800);
    EXPECT_EQ(W().saves[0].height, 480);
    // The output has to be the current image at the moment of saving, which the fake records along
    // with the size.
    EXPECT_EQ(W().saves[0].current, OUTPUT_SLOT);
}

TEST_F(ControlTest, CaptureTakesTheSizeOfTheOutputImageThatIsThere)
{
    // An image of its own already in slot 2 is used as the output.
    fake::DropSource(1600, 480);
    ASSERT_EQ(fake::MakeImage(OUTPUT_SLOT, "mine", 0, 0, 50, 40, 32), 0);
    ASSERT_EQ(StartComposerRun(), 0);
    PassWith({BUTTON_CAP});
    ASSERT_EQ(W().saves.size(), 1u);
    // The settings still say 800 x 480, so a capture sized from them would not match the 50 x 40
    // image in the slot.
    EXPECT_EQ(W().saves[0].width, 50);
    EXPECT_EQ(W().saves[0].height, 40);
    EXPECT_EQ(W().saves[0].current, OUTPUT_SLOT);
}

TEST_F(ControlTest, BreakRemembersTheOutputPositionAndDestroysTheImages)
{
    StartDefaultRun();
    fake::Move(OUTPUT_SLOT, 640, 300);
    // Break and cap are pressed together to show that break is handled first and ends the pass:
    // nothing is saved and nothing composed. The pass is called directly because it returns 1
    // here, which PassWith would report as a failure.
    W().presses[BUTTON_BREAK] = 1;
    W().presses[BUTTON_CAP] = 1;
    int before = W().clears;
    EXPECT_EQ(ComposerControlPass(), 1);
    EXPECT_EQ(W().clears, before) << "the rest of the pass is skipped";
    EXPECT_TRUE(W().saves.empty());
    // The source is destroyed along with work and output, so another source has to be dropped
    // before the next start.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(ZUL_ImageSlots[i].used) << i;
    // The position comes from where the window was moved to, so it has to be taken before the
    // image is destroyed.
    EXPECT_EQ(Composer.outputX, 640);
    EXPECT_EQ(Composer.outputY, 300);

    // The next run opens the output there.
    fake::DropSource(1600, 480);
    ASSERT_EQ(StartComposerRun(), 0);
    EXPECT_EQ(W().images[OUTPUT_SLOT].x, 640);
    EXPECT_EQ(W().images[OUTPUT_SLOT].y, 300);
}

TEST_F(ControlTest, AClosedInputBoxChangesNothing)
{
    StartDefaultRun();
    W().inputBoxOpen = 0;
    std::vector<unsigned> before = Output();
    EXPECT_EQ(PassWith({}), 0);
    // With the box open the same press composes twice, since the polling then meets the new count
    // in the field; here only the button's composition remains, and its value of 3 is kept.
    EXPECT_EQ(PassWith({BUTTON_VIEW_PLUS}), 1) << "the button composes; the field reads 0 and is refused";
    EXPECT_EQ(Composer.width, 800);
    EXPECT_EQ(Composer.pitch, 17.33);
    EXPECT_EQ(Composer.viewNum, 3);
}

TEST_F(ControlTest, PacingWaitDispatchesForOneSecondOrUntilStop)
{
    W().counterStep = 10;   // 10 ms per look at the counter
    EXPECT_EQ(ComposerPacingWait(), 0);
    // A second at 10 ms per look is 100 looks; the range leaves room for looks at the counter that
    // are not followed by a dispatch.
    EXPECT_GE(W().pumps, 98);
    EXPECT_LE(W().pumps, 100);

    W().pumps = 0;
    W().stop = 1;
    EXPECT_EQ(ComposerPacingWait(), 1);
    // Messages are dispatched once before the stop flag ends the wait, so the program still
    // receives its messages while stopped.
    EXPECT_EQ(W().pumps, 1);
}

TEST_F(ControlTest, TheMainRoutineLoopsUntilBreak)
{
    fake::DropSource(1600, 480);
    // At 100 ms per look a wait makes about ten dispatches, so dispatch 15 falls in the second
    // wait and dispatch 40 some waits later. A control pass therefore sees view+ before break,
    // which would skip the rest of its pass.
    W().counterStep = 100;
    int waits = 0;
    // Messages dispatched in the waits: a press of view+, later of break.
    W().onPump = [&waits] {
        if (++waits == 15) W().presses[BUTTON_VIEW_PLUS] = 1;
        if (waits == 40) W().presses[BUTTON_BREAK] = 1;
    };
    RunComposerMain();
    EXPECT_EQ(Composer.viewNum, 3);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(ZUL_ImageSlots[i].used);
}

TEST_F(ControlTest, StopMakesTheLoopRunWithoutPause)
{
    fake::DropSource(1600, 480);
    // The stop flag shortens the waits but does not end the loop; only the press of break does.
    W().stop = 1;
    int pumps = 0;
    W().onPump = [&pumps] {
        if (++pumps == 5) W().presses[BUTTON_BREAK] = 1;
    };
    RunComposerMain();
    // Break is pressed in the fifth dispatch and noticed in the next control pass. A wait that
    // kept dispatching would raise the count above 5 before that pass came.
    EXPECT_EQ(pumps, 5) << "each wait returns after one dispatch";
}

} // namespace
