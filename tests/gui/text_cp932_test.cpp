// Double-byte text in the Japanese system code page: over-long printed output
// and typed lines are cut without splitting a character.  These run in the
// code-page 932 lane of the GUI tests and skip elsewhere.
#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include "harness.h"
#include "app/app.h"
#include "text_testutil.h"

using namespace textutil;

namespace {

#define SKIP_UNLESS_CP932()     \
    if (GetACP() != 932)        \
    GTEST_SKIP() << "needs the Japanese ANSI code page"

// Characters of a code page 932 text; -1 when it ends in half a character
// or holds an invalid sequence.
int Cp932Chars(const char *text)
{
    if (text[0] == 0)
        return 0;
    int n = MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, text, -1, nullptr, 0);
    return n > 0 ? n - 1 : -1;
}

TEST(TextCp932, OverLongPrintIsCutBeforeAHalfCharacter)
{
    SKIP_UNLESS_CP932();
    gui::RunFramework(nullptr, nullptr, [] {
        OpenOnWorker(0, 0, 0, 400, 300);
        const char *path = "text_cp932_print.log";
        struct Case { int leading; long expected; };
        // "\x82\xA0" is one double-byte character (U+3042).
        const Case cases[] = {{4093, 4095}, {4094, 4094}};
        for (const Case &c : cases) {
            remove(path);
            gui::OnWorker([&] {
                ZUL_TextSlots[0].logFile = fopen(path, "wt");
                ZUL_TextSlots[0].logState = 1;
                std::string text = std::string(c.leading, 'a') + "\x82\xA0" + "zz";
                ZUL_Printf("%s", text.c_str());
                ZUL_CloseLogs();
            });
            EXPECT_EQ(FileSize(path), c.expected) << c.leading;
        }
        remove(path);
    });
}

// Where the cursor is after typing text at the start of a line, by the wrap
// rules of line input (only to know when the typed characters have arrived).
std::pair<int, int> CursorAfterTyping(const std::wstring &text, int width, int cw, int ch)
{
    int x = 0, y = 0;
    for (wchar_t c : text) {
        int t = c < 0x80 ? 1 : 2;
        if (t == 2 && x > width - 2 * cw) {
            x = 0;
            y += ch;
        }
        if (x + t * cw > width - cw) {
            x = 0;
            y += ch;
        } else {
            x += t * cw;
        }
    }
    return {x, y};
}

TEST(TextCp932, OverLongTypedLineIsCutBeforeAHalfCharacter)
{
    SKIP_UNLESS_CP932();
    gui::RunFramework(nullptr, nullptr, [] {
        OpenOnWorker(0, 0, 0, 400, 600);
        const int cw = Slot(0).cellWidth, ch = Slot(0).cellHeight;
        HWND hwnd = Slot(0).hwnd;
        struct Case { const wchar_t *lead; size_t bytes; int chars; };
        // 255 characters of two bytes each do not fit 255 bytes.
        const Case cases[] = {{L"", 254, 127}, {L"a", 255, 128}};
        for (const Case &c : cases) {
            static char buffer[300];
            memset(buffer, 'q', sizeof buffer);
            std::atomic<int> done{0};
            gui::OnWorker([] { ZUL_ClearTextWindow(); });
            gui::OnWorkerAsync([&] {
                ZUL_Input(buffer);
                done = 1;
            });
            ASSERT_TRUE(gui::WaitFor([] { return LineInputMark.load() == 1; }));
            std::wstring typed = c.lead;
            gui::SendChars(hwnd, typed);
            while (typed.size() < 255) {
                // In batches the key queue can hold.
                std::wstring batch(std::min<size_t>(100, 255 - typed.size()), L'\u3042');
                gui::SendChars(hwnd, batch);
                typed += batch;
                auto at = CursorAfterTyping(typed, 400, cw, ch);
                ASSERT_TRUE(gui::WaitFor([&] { return Slot(0).cursorX == at.first && Slot(0).cursorY == at.second; }));
            }
            gui::SendChars(hwnd, L"\r");
            ASSERT_TRUE(gui::WaitFor([&] { return done.load() == 1; }));
            EXPECT_EQ(strlen(buffer), c.bytes);
            EXPECT_EQ(Cp932Chars(buffer), c.chars);
        }
    });
}

}  // namespace
