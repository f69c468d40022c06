// The composer's "AA", "reverse", "gap-"/"gap+" and "pos-"/"pos+" in the real
// framework: each button changes the output as the model of their meanings
// says, the opposite button (or the toggle again) brings the default output
// back, and the printout line of the value appears and goes.  The buttons
// are clicked with the real mouse.  A Pic_num whose work image cannot be
// made is refused with a line and the run goes on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "composer/composer.h"
#include "composer_support.h"
#include "tests/unit/composer_model.h"
#include "text_testutil.h"

using namespace composertest;

namespace {

// Output pixels (colour bits) that differ from the expected image.
int Differences(const Snapshot &s, const std::vector<unsigned> &expected)
{
    if (s.out.size() != expected.size()) return -1;
    int n = 0;
    for (size_t i = 0; i < expected.size(); ++i) n += (s.out[i] & 0xFFFFFFu) != expected[i];
    return n;
}

// 1 when the text window's printout has a fifth line (one beyond the four
// of every composition).
bool PrintoutHasFifthLine()
{
    bool shown = false;
    gui::OnWorker([&] {
        textutil::Snapshot text = textutil::BackBuffer(0);
        shown = !textutil::Blank(text, textutil::CellAt(0, 0, 4, 6));
    });
    return shown;
}

bool PrintoutHasFourLines()
{
    bool four = false;
    gui::OnWorker([&] {
        textutil::Snapshot text = textutil::BackBuffer(0);
        four = !textutil::Blank(text, textutil::CellAt(0, 0, 3, 6)) && textutil::Blank(text, textutil::CellAt(0, 0, 4, 6));
    });
    return four;
}

} // namespace

TEST(ComposerButtonsGui, EachOfTheFourButtonsComposesItsMeaningAndGoesBack)
{
    // A pair that is not a third of the work image's width, so that the
    // area average differs from the nearest sample.
    std::wstring pair = MakePair("pair_meanings.bmp", 1000, 300);
    gui::RunFramework(ComposerSetup, ComposerMain, [&] {
        DropOnControlWindow({pair});
        ASSERT_TRUE(Used(SOURCE_SLOT));
        ASSERT_TRUE(StartRun());
        std::vector<unsigned> source;
        int sw = 0, sh = 0;
        gui::OnWorker([&] {
            sw = ZUL_ImageSlots[SOURCE_SLOT].width;
            sh = ZUL_ImageSlots[SOURCE_SLOT].height;
            source.assign(ZUL_Pixels32[SOURCE_SLOT], ZUL_Pixels32[SOURCE_SLOT] + (size_t)sw * sh);
        });
        for (unsigned &p : source) p &= 0xFFFFFFu;
        ASSERT_EQ(sw, 1000);
        const composermodel::Params base = {17.33, 800, 480, 2, 2, 0, 0, 0, 0};
        const std::vector<unsigned> defaults = composermodel::ModelOutput(source, sw, sh, base);
        EXPECT_TRUE(gui::WaitFor([&] { return Differences(Take(), defaults) == 0; })) << "the default output";
        EXPECT_TRUE(gui::WaitFor(PrintoutHasFourLines));

        // The values the composer holds after each press.
        auto holds = [](const composermodel::Params &p) {
            return [p] { return Composer.aa == p.aa && Composer.reverse == p.reverse && Composer.gap == p.gap &&
                                Composer.pos == p.pos; };
        };
        struct Case { const char *what; int away, back; composermodel::Params p; } cases[] = {
            {"AA", BUTTON_AA, BUTTON_AA, {17.33, 800, 480, 2, 2, 1, 0, 0, 0}},
            {"reverse", BUTTON_REVERSE, BUTTON_REVERSE, {17.33, 800, 480, 2, 2, 0, 1, 0, 0}},
            {"gap+", BUTTON_GAP_PLUS, BUTTON_GAP_MINUS, {17.33, 800, 480, 2, 2, 0, 0, 1, 0}},
            {"pos-", BUTTON_POS_MINUS, BUTTON_POS_PLUS, {17.33, 800, 480, 2, 2, 0, 0, 0, -1}},
            {"pos+", BUTTON_POS_PLUS, BUTTON_POS_MINUS, {17.33, 800, 480, 2, 2, 0, 0, 0, 1}},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.what);
            const std::vector<unsigned> expected = composermodel::ModelOutput(source, sw, sh, c.p);
            ASSERT_GT(Differences(Take(), expected), 0) << "the meaning changes the output";
            ASSERT_TRUE(ClickButton(c.away, holds(c.p)));
            EXPECT_TRUE(gui::WaitFor([&] { return Differences(Take(), expected) == 0; }));
            EXPECT_TRUE(gui::WaitFor(PrintoutHasFifthLine)) << "its printout line appears";
            ASSERT_TRUE(ClickButton(c.back, holds(base)));
            EXPECT_TRUE(gui::WaitFor([&] { return Differences(Take(), defaults) == 0; })) << "back to the default";
            EXPECT_TRUE(gui::WaitFor(PrintoutHasFourLines)) << "its printout line goes";
        }
        EXPECT_EQ(Composer.aa + Composer.reverse + Composer.gap + Composer.pos, 0);
        Press(BUTTON_BREAK);
        EXPECT_TRUE(gui::WaitFor([] { return RunActive.load() == 0; }, 30000));
    });
}

TEST(ComposerButtonsGui, APicNumWhoseWorkImageCannotBeMadeIsRefusedAndTheRunGoesOn)
{
    std::wstring pair = MakePair("pair_refused.bmp");
    gui::RunFramework(ComposerSetup, ComposerMain, [&] {
        DropOnControlWindow({pair});
        ASSERT_TRUE(StartRun());
        const Snapshot before = Take();
        // 3 x 100 x 800 columns: wider than any screen fit.
        TypeIntoField(ITEM_PIC_NUM, L"100");
        EXPECT_TRUE(gui::WaitFor([] { return FieldText(ITEM_PIC_NUM) == L"2"; })) << "the field shows 2 again";
        EXPECT_TRUE(gui::WaitFor(PrintoutHasFifthLine)) << "a line says why";
        Snapshot after = Take();
        EXPECT_EQ(after.picNum, 2);
        EXPECT_EQ(after.workWidth, 4800) << "nothing rebuilt";
        EXPECT_EQ(after.out, before.out);
        // The run goes on: a recomposition gives the same output.
        Press(BUTTON_VIEW_PLUS);
        EXPECT_TRUE(WaitForComposition([](const Snapshot &s) { return s.viewNum == 3; }));
        Press(BUTTON_VIEW_MINUS);
        EXPECT_TRUE(gui::WaitFor([&] { return Take().out == before.out; }));
        Press(BUTTON_BREAK);
        EXPECT_TRUE(gui::WaitFor([] { return RunActive.load() == 0; }, 30000));
    });
}
