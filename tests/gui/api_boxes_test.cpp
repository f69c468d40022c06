// The text calls of the input box and the paced wait of zulkan.h under the
// real framework: a field's text set, typed and read back, cut to the
// caller's buffer at a character boundary (a double-byte character of code
// page 932 is never split); ZUL_Wait keeping the windows alive and ending at
// the control window's Stop.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>

#include "composer_support.h"

using composertest::Field;
using composertest::FieldText;
using composertest::TypeIntoField;

namespace {

// The item's text read into a buffer of size bytes; "<1>" when the call
// refused, with the buffer left as it was.
std::string ReadText(int item, int size)
{
    std::string out;
    gui::OnWorker([&] {
        char buffer[300];
        std::memset(buffer, '#', sizeof buffer);
        buffer[sizeof buffer - 1] = 0;
        int result = ZUL_GetInputBoxText(item, size > 0 ? buffer : nullptr, size);
        if (result != 0)
            out = buffer[0] == '#' && buffer[1] == '#' ? "<1>" : "<1, written>";
        else
            out = buffer;
    });
    return out;
}

int SetText(int item, const char *text)
{
    int result = -1;
    gui::OnWorker([&] { result = ZUL_SetInputBoxText(item, text); });
    return result;
}

TEST(ApiInputBoxText, SetTypedAndReadBackCutToTheBuffer)
{
    gui::RunFramework(nullptr, nullptr, [] {
        EXPECT_EQ(ReadText(0, 64), "<1>") << "no box open";
        EXPECT_EQ(SetText(0, "x"), 1);
        gui::OnWorker([] { ZUL_OpenInputBox(0, 0, 3); });
        ASSERT_NE(InputBox.window, nullptr);
        EXPECT_EQ(ReadText(2, 64), "0") << "a new item's value";

        EXPECT_EQ(SetText(1, "12.5 apples"), 0);
        EXPECT_EQ(FieldText(1), L"12.5 apples") << "the field shows it";
        EXPECT_EQ(ReadText(1, 64), "12.5 apples");
        double asNumber = 0;
        gui::OnWorker([&] { asNumber = ZUL_GetInputBoxDouble(1); });
        EXPECT_EQ(asNumber, 12.5) << "the same value the number getters read";
        EXPECT_EQ(ReadText(1, 5), "12.5");
        EXPECT_EQ(ReadText(1, 1), "");

        // What the user types becomes the value once the field is left.
        TypeIntoField(0, L"typed text");
        EXPECT_TRUE(gui::WaitFor([] { return ReadText(0, 64) == "typed text"; }));

        // Values hold 255 bytes.
        const std::string longText(300, 'w');
        EXPECT_EQ(SetText(2, longText.c_str()), 0);
        EXPECT_EQ(ReadText(2, 300), std::string(255, 'w'));
        EXPECT_EQ(SetText(2, nullptr), 0);
        EXPECT_EQ(ReadText(2, 64), "");

        for (int item : {3, -1, 30}) {
            EXPECT_EQ(ReadText(item, 64), "<1>") << item;
            EXPECT_EQ(SetText(item, "x"), 1) << item;
        }
        EXPECT_EQ(ReadText(1, 0), "<1>") << "no room and no buffer";
    });
}

#define SKIP_UNLESS_CP932()  \
    if (GetACP() != 932)     \
    GTEST_SKIP() << "needs the Japanese ANSI code page"

TEST(ApiInputBoxText, CutNeverSplitsADoubleByteCharacterCp932)
{
    SKIP_UNLESS_CP932();
    // "ab", HIRAGANA A (0x82 0xA0 in code page 932), "c".
    const char text[] = "ab\x82\xA0" "c";
    gui::RunFramework(nullptr, nullptr, [&] {
        gui::OnWorker([] { ZUL_OpenInputBox(0, 0, 2); });
        ASSERT_EQ(SetText(0, text), 0);
        EXPECT_EQ(FieldText(0), L"ab\u3042c");
        EXPECT_EQ(ReadText(0, 16), text);
        EXPECT_EQ(ReadText(0, 5), "ab\x82\xA0");
        EXPECT_EQ(ReadText(0, 4), "ab") << "room for the lead byte only: the character is left out";
        EXPECT_EQ(ReadText(0, 3), "ab");

        // Typed by the user, read back the same.
        TypeIntoField(1, L"\u3042\u3044");
        EXPECT_TRUE(gui::WaitFor([] { return ReadText(1, 16) == "\x82\xA0\x82\xA2"; }));
        EXPECT_EQ(ReadText(1, 4), "\x82\xA0");

        // A value of 254 single bytes and a double-byte character keeps 254.
        std::string longText(254, 'k');
        longText += "\x82\xA0";
        ASSERT_EQ(SetText(0, longText.c_str()), 0);
        EXPECT_EQ(ReadText(0, 300), std::string(254, 'k'));
    });
}

// ---- ZUL_Wait ------------------------------------------------------------

std::atomic<int> waitResult{-1};
std::atomic<int> waiting{0};
std::atomic<unsigned> waitedMs{0};

void WaitingRun()
{
    waiting = 1;
    waitResult = ZUL_Wait(120000);
    waiting = 0;
}

TEST(ApiWait, DispatchesWhileItWaitsAndReturnsOneAtAStop)
{
    gui::RunFramework(nullptr, WaitingRun, [] {
        gui::OnWorker([] { ZUL_OpenButtonBox(0, 0, 1, 1); });
        gui::PostCommand(gui::ControlWindow(), CMD_START);
        ASSERT_TRUE(gui::WaitFor([] { return waiting.load() == 1; }));
        // The windows keep working: a button press is counted meanwhile.
        DWORD_PTR answer = 0;
        EXPECT_NE(SendMessageTimeoutW(composertest::Button(0), BM_CLICK, 0, 0, SMTO_NORMAL, 5000, &answer), 0)
            << "no messages taken during the wait";
        EXPECT_EQ(ButtonBox.pressCounters[0], 1);
        EXPECT_EQ(waiting.load(), 1);
        gui::PostCommand(gui::ControlWindow(), CMD_STOP);
        ASSERT_TRUE(gui::WaitFor([] { return waiting.load() == 0; })) << "the wait did not end at Stop";
        EXPECT_EQ(waitResult.load(), 1);
        EXPECT_TRUE(gui::WaitFor([] { return RunActive.load() == 0; }));

        // A stop already set ends it at once; without one it waits its time.
        int result = -1;
        gui::OnWorker([&] {
            StopRequest.store(1);
            result = ZUL_Wait(120000);
            StopRequest.store(0);
        });
        EXPECT_EQ(result, 1);
        gui::OnWorker([&] {
            unsigned start = MillisecondClock();
            result = ZUL_Wait(40);
            waitedMs = MillisecondClock() - start;
        });
        EXPECT_EQ(result, 0);
        EXPECT_GE(waitedMs.load(), 40u);
        gui::OnWorker([&] { result = ZUL_Wait(-5); });
        EXPECT_EQ(result, 0);
        // A stop that a message taken in the last (here the only) dispatch
        // sets ends the wait with 1.
        for (int milliseconds : {0, -5}) {
            result = -1;
            gui::OnWorker([&] {
                gui::OnWorkerAsync([] { StopRequest.store(1); });
                result = ZUL_Wait(milliseconds);
                StopRequest.store(0);
            });
            EXPECT_EQ(result, 1) << milliseconds;
        }
    });
}

}  // namespace
