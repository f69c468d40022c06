// The lenticular composer in the real framework: its controls after setup,
// Start without a picture, a dropped stereo pair composed and following the
// buttons and fields, "cap", "break", Stop and Exit during a run.
#include <gtest/gtest.h>

#include <string>

#include "composer/composer.h"
#include "composer_support.h"
#include "app/app.h"

using namespace composertest;

namespace {

// Only the top left corner is compared, so a window of the wrong size passes. A mismatch is
// recorded without ending the test, and it is reported at these lines, so look at the coordinates
// printed to find which call failed.
void ExpectWindowAt(HWND hwnd, int x, int y)
{
    RECT r = gui::WindowRect(hwnd);
    EXPECT_EQ(r.left, x);
    EXPECT_EQ(r.top, y);
}

// Reads the atomic flag afresh at each poll, since the run changes it from outside the test's own
// code. It is a plain function so that it can be handed to the wait below.
bool RunEnded() { return RunActive.load() == 0; }

// Closing and re-creating image windows can take seconds under Wine without
// a window manager, so the waits for them are long.
const int kSlowWindows = 30000;

// The result has to be checked by the caller: after a timeout the run may still be going, and its
// images would still be open. Tests that go on to read slots or files afterwards use ASSERT_TRUE
// on it for that reason.
bool WaitRunEnded() { return gui::WaitFor(RunEnded, kSlowWindows); }

} // namespace

TEST(ComposerGui, SetupOpensItsWindowsWithLabelsAndTexts)
{
    // The checks run inside this lambda. A failing ASSERT returns from the lambda only, so
    // statements placed after RunFramework in a test are still reached.
    gui::RunFramework(ComposerSetup, ComposerMain, [] {
        const TextSlot &text = ZUL_TextSlots[0];
        ASSERT_TRUE(text.used);
        ExpectWindowAt(text.hwnd, 0, 0);
        RECT client = {};
        GetClientRect(text.hwnd, &client);
        EXPECT_EQ(client.right, 198);
        EXPECT_EQ(client.bottom, 198);

        HWND buttons = ButtonBoxWindow();
        ASSERT_NE(buttons, nullptr);
        ExpectWindowAt(buttons, 206, 0);
        // The index in this array is the button number, so a new or moved button shifts the
        // expected texts after it. The last two buttons carry just their numbers.
        const wchar_t *labels[20] = {L"pitch-", L"pitch+", L"pitch-0.01", L"pitch+0.01", L"pitch-0.001",
                                     L"pitch+0.001", L"break", L"cap", L"pic-", L"pic+", L"view-", L"view+",
                                     L"AA", L"reverse", L"gap-", L"gap+", L"pos-", L"pos+", L"18", L"19"};
        for (int i = 0; i < 20; ++i) EXPECT_EQ(gui::WindowText(Button(i)), labels[i]) << i;
        // Two columns of ten rows: button 1 right of button 0, button 2 below.
        RECT b0 = gui::WindowRect(Button(0)), b1 = gui::WindowRect(Button(1)), b2 = gui::WindowRect(Button(2));
        EXPECT_GT(b1.left, b0.left);
        EXPECT_EQ(b1.top, b0.top);
        EXPECT_EQ(b2.left, b0.left);
        EXPECT_GT(b2.top, b0.top);
        // One past the last index, 19, must give no window. This pins the number of buttons to
        // exactly twenty.
        EXPECT_EQ(Button(20), nullptr);

        HWND inputs = InputBoxWindow();
        ASSERT_NE(inputs, nullptr);
        ExpectWindowAt(inputs, 422, 0);
        EXPECT_EQ(InputBox.itemCount, 5);
        const wchar_t *titles[5] = {L"Width", L"Height", L"Pic_num", L"View_num", L"Pitch"};
        // The fields are compared as text, so the pitch must be shown as 17.33 with no further
        // digits or trailing zeros.
        const wchar_t *texts[5] = {L"800", L"480", L"2", L"2", L"17.33"};
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(gui::WindowText(InputBox.labels[i]), titles[i]) << i;
            EXPECT_EQ(FieldText(i), texts[i]) << i;
        }
        EXPECT_EQ(ZUL_CurrentTextWindow, 0);
    });
}

// Runs in the Japanese code-page lane as well: the text reads the same there
// and under any other ANSI code page.
TEST(ComposerGui, StartWithoutAPictureShowsTheCp932MessageAndOpensNothing)
{
    gui::RunFramework(ComposerSetup, ComposerMain, [] {
        gui::PostCommand(gui::ControlWindow(), CMD_START);
        HWND box = gui::WaitDialog(L"Pause");
        ASSERT_NE(box, nullptr);
        // The message is spelled with universal character names, so the expected text does not
        // depend on the encoding in which this source is read.
        const std::wstring message = L"\u30b9\u30c6\u30ec\u30aa\u30da\u30a2\u753b\u50cf\u3092\u30c9\u30e9"
                                     L"\u30c3\u30b0\u3057\u3066\u4e0b\u3055\u3044";
        EXPECT_EQ(gui::DialogText(box), message) << "ANSI code page " << GetACP();
        EXPECT_FALSE(Used(WORK_SLOT));
        EXPECT_FALSE(Used(OUTPUT_SLOT));
        gui::PressDialogButton(box, IDOK);
        EXPECT_TRUE(WaitRunEnded());
        // The slots are looked at twice, while the box is up and again after the run has ended, so
        // an image opened only after OK is caught too.
        EXPECT_FALSE(Used(WORK_SLOT));
        EXPECT_FALSE(Used(OUTPUT_SLOT));
    });
}

TEST(ComposerGui, ADroppedPairIsComposedAndFollowsTheControls)
{
    std::wstring pair = MakePair("pair.bmp");
    gui::RunFramework(ComposerSetup, ComposerMain, [&] {
        DropOnControlWindow({pair});
        // The slot is read with no wait in between, so the drop helper must return only once the
        // picture is open.
        ASSERT_TRUE(Used(SOURCE_SLOT));
        EXPECT_STREQ(ZUL_ImageSlots[SOURCE_SLOT].name, "000 pair.bmp");
        EXPECT_EQ(ZUL_ImageSlots[SOURCE_SLOT].width, 1600);
        EXPECT_EQ(ZUL_ImageSlots[SOURCE_SLOT].height, 480);
        int mismatches = 0;
        // The counter is captured by reference and read right after the call, so the worker must
        // have finished the lambda by then.
        gui::OnWorker([&] {
            // Every seventh row is sampled over its full width: rows 0, 7 and so on to 476, which
            // is 69 rows. The mask leaves the unused top byte of each pixel out of the comparison.
            for (int y = 0; y < 480; y += 7)
                for (int x = 0; x < 1600; ++x)
                    if ((ZUL_Pixels32[SOURCE_SLOT][x + y * 1600] & 0xFFFFFF) != StereoPairColor(x, y, 1600, 480))
                        ++mismatches;
        });
        EXPECT_EQ(mismatches, 0) << "the file is drawn into the new image";

        // The snapshot further down is taken without another wait, so StartRun must report success
        // only when a first composition exists.
        ASSERT_TRUE(StartRun());
        EXPECT_EQ(RunActive.load(), 1);
        ExpectWindowAt(ZUL_ImageSlots[SOURCE_SLOT].hwnd, 0, 232);
        EXPECT_STREQ(ZUL_ImageSlots[WORK_SLOT].name, "work");
        // The work image has three columns for each output column and picture: 3 * 800 * 2 = 4800.
        // Each picture therefore takes 2400 columns.
        EXPECT_EQ(ZUL_ImageSlots[WORK_SLOT].width, 4800);
        ExpectWindowAt(ZUL_ImageSlots[WORK_SLOT].hwnd, 0, 300);
        EXPECT_STREQ(ZUL_ImageSlots[OUTPUT_SLOT].name, "Hello,there!");
        EXPECT_EQ(ZUL_ImageSlots[OUTPUT_SLOT].width, 800);
        EXPECT_EQ(ZUL_ImageSlots[OUTPUT_SLOT].height, 480);
        EXPECT_EQ(ZUL_ImageSlots[OUTPUT_SLOT].zoom, 100);
        ExpectWindowAt(ZUL_ImageSlots[OUTPUT_SLOT].hwnd, 0, 232);
        Snapshot first = Take();
        EXPECT_EQ(first.current, OUTPUT_SLOT);
        // The work image holds picture 1 from column 2400 on.
        EXPECT_EQ(first.work[2400 + 100 * 4800] & 0xFFFFFF, StereoPairColor(800, 100, 1600, 480));

        // view+ : three views, the third black with two pictures.
        Press(BUTTON_VIEW_PLUS);
        EXPECT_TRUE(WaitForComposition([](const Snapshot &s) { return s.viewNum == 3; }));
        // The field is read at once, so the composer must have updated it by the time a
        // composition with three views can be seen.
        EXPECT_EQ(FieldText(ITEM_VIEW_NUM), L"3");

        // A pitch typed into its field.
        TypeIntoField(ITEM_PITCH, L"8.5");
        EXPECT_TRUE(WaitForComposition([](const Snapshot &s) { return s.pitch == 8.5; }));

        // pitch- from 8.5.
        Press(BUTTON_PITCH_MINUS);
        // The doubles are compared exactly. 8.5 - 0.1 rounds to the double nearest to 8.4, so this
        // holds, but a step that gathers rounding errors would let the wait time out.
        EXPECT_TRUE(WaitForComposition([](const Snapshot &s) { return s.pitch == 8.4; }));
        EXPECT_EQ(FieldText(ITEM_PITCH), L"8.4");

        // pic+ rebuilds the work image from three pictures.
        Press(BUTTON_PIC_PLUS);
        EXPECT_TRUE(gui::WaitFor([] { return ZUL_ImageSlots[WORK_SLOT].width == 7200; }, kSlowWindows));
        EXPECT_TRUE(WaitForComposition([](const Snapshot &s) { return s.picNum == 3 && s.workWidth == 7200; }, kSlowWindows));
        Snapshot three = Take();
        // Picture 2 starts at work column 2 * 2400 = 4800. In the source, three pictures share
        // 1600 columns, so it starts at 2 * 1600 / 3 = 1066, rounded down.
        EXPECT_EQ(three.work[4800 + 10 * 7200] & 0xFFFFFF, StereoPairColor(1066, 10, 1600, 480));

        // A width above 1920 is refused, one within it resizes both images.
        TypeIntoField(ITEM_WIDTH, L"2000");
        // The old text coming back shows that the refused value has been dealt with. Checking the
        // output width before that could pass merely because nothing had happened yet.
        EXPECT_TRUE(gui::WaitFor([] { return FieldText(ITEM_WIDTH) == L"800"; }));
        EXPECT_EQ(ZUL_ImageSlots[OUTPUT_SLOT].width, 800);
        TypeIntoField(ITEM_WIDTH, L"640");
        // With three pictures the work width becomes 3 * 3 * 640 = 5760. Both widths are required
        // together, so a state with only one image resized does not count.
        EXPECT_TRUE(WaitForComposition([](const Snapshot &s) { return s.outWidth == 640 && s.workWidth == 3 * 3 * 640; }, kSlowWindows));

        // Height 481: the last row stays black.
        TypeIntoField(ITEM_HEIGHT, L"481");
        EXPECT_TRUE(WaitForComposition([](const Snapshot &s) { return s.outHeight == 481; }, kSlowWindows));
        Snapshot tall = Take();
        // Rows run from 0 to 480, so the last one starts at index 480 * 640. ASSERT stops at the
        // first wrong pixel instead of reporting up to 640 of them.
        for (int x = 0; x < 640; ++x) ASSERT_EQ(tall.out[(size_t)x + 480 * 640], 0u) << x;

        Press(BUTTON_BREAK);
        EXPECT_TRUE(WaitRunEnded());
    });
}

TEST(ComposerGui, CapSavesTheOutputAsLentiTestPng)
{
    std::string saved = EnterOwnFolder("composer_cap") + "\\lenti_test.png";
    std::wstring pair = MakePair("pair_cap.bmp");
    // A file left by an earlier run would satisfy the wait below at once. If there is none, the
    // call just fails, which does no harm.
    DeleteFileA(saved.c_str());
    gui::RunFramework(ComposerSetup, ComposerMain, [&] {
        DropOnControlWindow({pair});
        ASSERT_TRUE(StartRun());
        // Nothing that changes the composition is pressed between this snapshot and the capture,
        // so the two must show the same pixels.
        Snapshot composed = Take();
        Press(BUTTON_CAP);
        // A file can exist before its last byte is written, so it is read back only after the run
        // has ended.
        ASSERT_TRUE(gui::WaitFor([&] { return gui::FileExists(saved); }));
        Press(BUTTON_BREAK);
        ASSERT_TRUE(WaitRunEnded());
        // Read the file back into an image of its own.
        int loaded = -1;
        std::vector<unsigned> pixels;
        // Creating, loading, copying and destroying happen in one worker call, so the pixels are
        // copied while the image still exists. The size 800 by 480 must match the default Width
        // and Height.
        gui::OnWorker([&] {
            ZUL_CreateImage(10, "check", 0, 0, 800, 480, 100);
            loaded = ZUL_LoadImage(saved.c_str(), 0, 0);
            pixels.assign(ZUL_Pixels32[10], ZUL_Pixels32[10] + 800 * 480);
            ZUL_DestroyImage(10);
        });
        ASSERT_EQ(loaded, 0);
        int differ = 0;
        // Only the pixels read back are masked, so the snapshot must already hold zero in the top
        // byte.
        for (size_t i = 0; i < pixels.size(); ++i)
            if ((pixels[i] & 0xFFFFFF) != composed.out[i]) ++differ;
        EXPECT_EQ(differ, 0);
    });
}

TEST(ComposerGui, BreakClosesTheImagesAndTheNextRunOpensTheOutputWhereItWas)
{
    std::wstring pair = MakePair("pair_break.bmp");
    gui::RunFramework(ComposerSetup, ComposerMain, [&] {
        DropOnControlWindow({pair});
        ASSERT_TRUE(StartRun());
        HWND output = ZUL_ImageSlots[OUTPUT_SLOT].hwnd;
        SetWindowPos(output, nullptr, 500, 400, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        // Confirms the move before the run is ended, so that a failure after the second start
        // points at the composer and not at the move.
        ExpectWindowAt(output, 500, 400);
        Press(BUTTON_BREAK);
        ASSERT_TRUE(WaitRunEnded());
        for (int i = 0; i < 3; ++i) EXPECT_FALSE(Used(i)) << i;

        // A new run needs a new picture, and opens the output at (500, 400).
        DropOnControlWindow({pair});
        ASSERT_TRUE(Used(SOURCE_SLOT));
        ASSERT_TRUE(StartRun());
        // A first start puts the output at (0, 232), so finding it here shows that the position
        // was carried over from the previous run.
        ExpectWindowAt(ZUL_ImageSlots[OUTPUT_SLOT].hwnd, 500, 400);
        Press(BUTTON_BREAK);
        EXPECT_TRUE(WaitRunEnded());
    });
}

TEST(ComposerGui, DropsAreRefusedDuringARun)
{
    std::wstring pair = MakePair("pair_refused.bmp");
    gui::RunFramework(ComposerSetup, ComposerMain, [&] {
        DropOnControlWindow({pair});
        ASSERT_TRUE(StartRun());
        EXPECT_EQ(GetWindowLongW(gui::ControlWindow(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES, 0);
        // The pair is dropped even though the window style already refuses files, so the handling
        // of a drop that arrives anyway is covered as well.
        DropOnControlWindow({pair});
        EXPECT_FALSE(Used(3)) << "nothing opens while the composer runs";
        Press(BUTTON_BREAK);
        ASSERT_TRUE(WaitRunEnded());
        // The worker takes drops again just after the run has ended.
        EXPECT_TRUE(gui::WaitFor(
            [] { return (GetWindowLongW(gui::ControlWindow(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES) != 0; }));
    });
}

TEST(ComposerGui, StopLeavesTheRunGoingAndItStillRecomposes)
{
    std::wstring pair = MakePair("pair_stop.bmp");
    gui::RunFramework(ComposerSetup, ComposerMain, [&] {
        DropOnControlWindow({pair});
        ASSERT_TRUE(StartRun());
        gui::PostCommand(gui::ControlWindow(), CMD_STOP);
        // The request must be visible before view+ is pressed, otherwise the recomposition might
        // happen before the stop and prove nothing.
        ASSERT_TRUE(gui::WaitFor([] { return ZUL_StopRequested() != 0; }));
        Press(BUTTON_VIEW_PLUS);
        EXPECT_TRUE(WaitForComposition([](const Snapshot &s) { return s.viewNum == 3; }));
        EXPECT_EQ(RunActive.load(), 1);
        // AA is 0 after setup; the button still works.
        Press(BUTTON_AA);
        EXPECT_TRUE(gui::WaitFor([] { return Composer.aa == 1; }));
        Press(BUTTON_BREAK);
        EXPECT_TRUE(WaitRunEnded());
    });
}

TEST(ComposerGui, ExitDuringARunEndsTheProcessAndKeepsTheCapture)
{
    std::string saved = EnterOwnFolder("composer_exit") + "\\lenti_test.png";
    std::wstring pair = MakePair("pair_exit.bmp");
    DeleteFileA(saved.c_str());
    int code = gui::RunFramework(ComposerSetup, ComposerMain, [&] {
        DropOnControlWindow({pair});
        ASSERT_TRUE(StartRun());
        Press(BUTTON_CAP);
        // Exit must not overtake the capture, so the lambda returns only when the file is there.
        // BUTTON_BREAK is deliberately not pressed, which leaves the run active.
        ASSERT_TRUE(gui::WaitFor([&] { return gui::FileExists(saved); }));
        // The harness chooses Exit while the run goes on.
    });
    EXPECT_EQ(code, 0);
    // The file is complete: a PNG that ends with its IEND chunk.
    FILE *f = std::fopen(saved.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::vector<unsigned char> bytes;
    unsigned char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);
    // Also guards the subtraction below: with fewer than 8 bytes, size() - 8 would wrap around or
    // point before the data.
    ASSERT_GT(bytes.size(), 20u);
    EXPECT_EQ(std::memcmp(bytes.data(), "\x89PNG", 4), 0);
    // A PNG chunk ends with its four type bytes, any data and a four-byte checksum. IEND has no
    // data, so its name starts 8 bytes before the end, and a file cut short fails here.
    EXPECT_EQ(std::memcmp(bytes.data() + bytes.size() - 8, "IEND", 4), 0);
}
