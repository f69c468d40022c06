// A Start that comes while a drop on the control window is still filling its
// image windows is held until the drop has finished: the run always composes
// from the whole picture, however quickly Start follows the drop.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "composer/composer.h"
#include "composer_support.h"
#include "app/app.h"

using namespace composertest;

namespace {

// Closing and re-creating image windows can take seconds under Wine without
// a window manager, so the waits for them are long.
const int kSlowWindows = 30000;

bool RunEnded() { return RunActive.load() == 0; }

// Ends the run with "break" and waits until its images are gone.
void EndRun()
{
    Press(BUTTON_BREAK);
    ASSERT_TRUE(gui::WaitFor(RunEnded, kSlowWindows));
    ASSERT_TRUE(gui::WaitFor([] { return !Used(SOURCE_SLOT) && !Used(WORK_SLOT) && !Used(OUTPUT_SLOT); }, kSlowWindows));
}

// A small output, so that every try composes quickly.  The first run after
// the fields change takes them again in its first pass and resizes its
// images to them (which turns a dropped second picture in the work slot into
// a work image), so one run of the files is made and ended after that pass:
// the reference and every try then start alike.
void UseSmallOutput(const std::vector<std::wstring> &files)
{
    TypeIntoField(ITEM_WIDTH, L"120");
    TypeIntoField(ITEM_HEIGHT, L"60");
    ASSERT_EQ(FieldText(ITEM_WIDTH), L"120");
    ASSERT_EQ(FieldText(ITEM_HEIGHT), L"60");
    DropOnControlWindow(files);
    gui::PostCommand(gui::ControlWindow(), CMD_START);
    ASSERT_TRUE(gui::WaitFor([] {
        return gui::OnWorkerResult([] { return Composer.seenWidth == 120 && Composer.seenHeight == 60; }) == 1;
    }, kSlowWindows));
    EndRun();
}

// The output of a run started only after the drop had finished.
std::vector<unsigned> ReferenceOutput(const std::vector<std::wstring> &files)
{
    DropOnControlWindow(files);
    gui::PostCommand(gui::ControlWindow(), CMD_START);
    std::vector<unsigned> out;
    if (!gui::WaitFor([] { return Used(OUTPUT_SLOT) && Used(WORK_SLOT); }, kSlowWindows)) return out;
    // The first composition is complete once the output agrees with the
    // closed form over the work image.
    gui::WaitFor([&] {
        Snapshot s = Take();
        bool complete = ClosedFormMismatches(s) == 0;
        if (complete) out = s.out;
        return complete;
    }, kSlowWindows);
    return out;
}

bool AnyLitPixel(const std::vector<unsigned> &pixels)
{
    for (unsigned p : pixels)
        if (p != 0) return true;
    return false;
}

// How Start follows the drop.
enum StartWay { START_COMMAND_BEHIND_DROP, START_KEY_BEHIND_DROP, START_WHEN_WINDOW_APPEARS, START_WAYS };

// Drops the files and chooses Start back to back; true when the run's
// output becomes the reference composition.
bool DropAndStart(const std::vector<std::wstring> &files, StartWay way, const std::vector<unsigned> &reference)
{
    HWND control = gui::ControlWindow();
    PostMessageW(control, WM_DROPFILES, reinterpret_cast<WPARAM>(gui::MakeDrop(files)), 0);
    if (way == START_KEY_BEHIND_DROP) {
        gui::PostKey(control, 'S');
    } else {
        if (way == START_WHEN_WINDOW_APPEARS) gui::WaitFor([] { return Used(SOURCE_SLOT); }, kSlowWindows);
        gui::PostCommand(control, CMD_START);
    }
    bool same = gui::WaitFor([&] { return Take().out == reference; }, kSlowWindows);
    if (!same) {
        Snapshot s = Take();
        size_t differing = 0;
        for (size_t i = 0; i < s.out.size() && i < reference.size(); ++i) differing += s.out[i] != reference[i];
        std::printf("output %dx%d, %u pixels differ, closed form %d\n", s.outWidth, s.outHeight, (unsigned)differing,
                    ClosedFormMismatches(s));
    }
    return same;
}

void ExpectEveryTryComposesTheWholePicture(const std::vector<std::wstring> &files, int tries)
{
    UseSmallOutput(files);
    std::vector<unsigned> reference = ReferenceOutput(files);
    ASSERT_FALSE(reference.empty());
    ASSERT_TRUE(AnyLitPixel(reference));
    EndRun();
    int expected = 0;
    for (int i = 0; i < tries; ++i) {
        bool ok = DropAndStart(files, static_cast<StartWay>(i % START_WAYS), reference);
        if (ok) ++expected;
        EXPECT_TRUE(ok) << "try " << i;
        EndRun();
        if (::testing::Test::HasFatalFailure()) break;
    }
    std::printf("drop and Start back to back: %d of %d tries gave the expected output\n", expected, tries);
    EXPECT_EQ(expected, tries);
}

} // namespace

TEST(StartHold, DropAndStartBackToBackAlwaysComposeTheDroppedPicture)
{
    gui::RunFramework(ComposerSetup, ComposerMain, [] {
        std::wstring pair = MakePair("hold_pair.bmp", 480, 240);
        ExpectEveryTryComposesTheWholePicture({pair}, 60);
    });
}

TEST(StartHold, TwoFilesDroppedAtOnceAreBothInPlaceBeforeTheRun)
{
    gui::RunFramework(ComposerSetup, ComposerMain, [] {
        std::wstring first = MakePair("hold_first.bmp", 480, 240);
        std::wstring second = MakePair("hold_second.bmp", 360, 200);
        ExpectEveryTryComposesTheWholePicture({first, second}, 21);
    });
}
