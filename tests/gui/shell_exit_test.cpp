// The exit sequence after real use: real keys (SendInput) in the windows,
// every kind of window made through the control window first, a tool still
// waiting for a point.  The exit comes at the key that asks for it, and the
// worker ends by itself within the exit's wait, never ended from outside.
#include <gtest/gtest.h>
#include "control_support.h"
#include "imageops_support.h"
#include "base/base.h"

using namespace controltest;

namespace {

// True once the control window is gone: ZUL_Run is returning.
bool ExitCame()
{
    return gui::WaitFor([] { return !IsWindow(gui::ControlWindow()); });
}

void ExpectWorkerEndedByItself(int code)
{
    EXPECT_EQ(code, 0);
    EXPECT_EQ(QuitState.load(), 2);
    EXPECT_EQ(WorkerEndRequest.load(), 0) << "the worker overstayed the wait and was asked to end";
    EXPECT_FALSE(App.workerCutOff);
    EXPECT_EQ(App.workerExitCode, 0u);
}

// Text window 0 with its log on (from its own menu), a real click into it,
// real Ctrl+A (About), then real Ctrl+Q, which destroys the window while Ctrl
// is down; the Ctrl key is let go after the window has gone.  Esc on the
// control window then exits, the posted key as the real one.
void CtrlQThenEscape(bool realEscape)
{
    int code = gui::RunFramework(nullptr, nullptr, [&] {
        HWND control = gui::ControlWindow();
        gui::OnWorker([] { ZUL_OpenTextWindow(0, 100, 100, 400, 200); });
        HWND text = ZUL_TextSlots[0].hwnd;
        ASSERT_NE(text, nullptr);
        ASSERT_TRUE(gui::Activate(text));
        gui::RealClick(text, 60, 40, true);
        HMENU menu = gui::WaitMenuShown();
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(gui::ChooseMenuPath(menu, {4}));   // Start Log
        ASSERT_TRUE(gui::WaitFor([] { return ZUL_TextSlots[0].logState == 1; }));
        gui::RealClick(text, 40, 40);
        gui::RealKey(text, 'A', VK_CONTROL);
        ASSERT_TRUE(gui::WaitRealInputHandled(text));
        ASSERT_TRUE(gui::SetRealKeyState(VK_CONTROL, true));
        ASSERT_TRUE(gui::SetRealKeyState('Q', true));
        ASSERT_TRUE(gui::WaitFor([&] { return !IsWindow(text); }));
        ASSERT_TRUE(gui::SetRealKeyState('Q', false, control));
        ASSERT_TRUE(gui::SetRealKeyState(VK_CONTROL, false, control));
        if (realEscape)
            gui::RealKey(control, VK_ESCAPE);
        else
            gui::PostKey(control, VK_ESCAPE);
        EXPECT_TRUE(ExitCame());
    });
    ExpectWorkerEndedByItself(code);
}

TEST(ExitAfterRealKeys, PostedEscExitsAfterCtrlQDestroyedTheTextWindow)
{
    CtrlQThenEscape(false);
}

TEST(ExitAfterRealKeys, RealEscExitsAfterCtrlQDestroyedTheTextWindow)
{
    CtrlQThenEscape(true);
}

// Every kind of window made through the control window's menu (the image
// window, text window 1, the input box and the button box, each answered in
// text window 0), the Window Info report, and the pixel report of the image
// window's tools menu left waiting for its point; then the real Esc.  The
// exit stops the point input, which gives the control window its drops back
// as it ends: the worker waits for the main thread's answer there.
TEST(ExitAfterRealKeys, WorkerEndsByItselfAfterEveryKindOfWindowWasMade)
{
    int code = gui::RunFramework(nullptr, nullptr, [] {
        ASSERT_TRUE(ChooseControlItem(POS_IMAGE_WINDOW));
        ASSERT_TRUE(gui::AnswerPrompts({L"320", L"200", L"32"}));
        ASSERT_TRUE(gui::WaitFor([] { return ImageSlotUsed(0) != 0; }));
        ASSERT_TRUE(ChooseControlItem(POS_TEXT_WINDOW));
        ASSERT_TRUE(gui::WaitFor([] { return ZUL_TextSlots[1].used != 0; }));
        ASSERT_TRUE(ChooseControlItem(POS_INPUT_BOX));
        ASSERT_TRUE(gui::AnswerPrompts({L"3"}));
        ASSERT_TRUE(gui::WaitFor([] { return InputBoxWindow() != nullptr; }));
        ASSERT_TRUE(ChooseControlItem(POS_BUTTON_BOX));
        ASSERT_TRUE(gui::AnswerPrompts({L"2", L"2"}));
        ASSERT_TRUE(gui::WaitFor([] { return ButtonBoxWindow() != nullptr; }));
        ASSERT_TRUE(ChooseControlItem(POS_WINDOW_INFO));
        ASSERT_TRUE(ControlCommandsFinished());
        ASSERT_TRUE(opstest::ChooseToolsCommand(0, {opstest::TOOLS_INFORMATION, opstest::INFO_PIXEL}));
        ASSERT_TRUE(gui::WaitFor([] { return ZUL_PointInput.active == 1; }));
        gui::RealKey(gui::ControlWindow(), VK_ESCAPE);
        EXPECT_TRUE(ExitCame());
    });
    ExpectWorkerEndedByItself(code);
}

}  // namespace
