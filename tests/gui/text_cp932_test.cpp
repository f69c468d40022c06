// Double-byte text in a Japanese system code page: over-long printed output
// and typed lines are cut without splitting a character.  Each check runs in
// a child process started with LANG=ja_JP.UTF-8, which gives code page 932.
#include <gtest/gtest.h>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <algorithm>
#include "harness.h"
#include "shell/shell.h"
#include "text_testutil.h"

using namespace textutil;

namespace {

// Child results: 0 passed; otherwise the number of the failed check.
enum { CHILD_NOT_CP932 = 90 };

long FileSize(const char *path)
{
    FILE *f = fopen(path, "rb");
    if (f == nullptr)
        return -1;
    fseek(f, 0, SEEK_END);
    long n = ftell(f);
    fclose(f);
    return n;
}

// Characters of a code page 932 text; -1 when it ends in half a character
// or holds an invalid sequence.
int Cp932Chars(const char *text)
{
    if (text[0] == 0)
        return 0;
    int n = MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, text, -1, nullptr, 0);
    return n > 0 ? n - 1 : -1;
}

ZUL_CHILD(text_cp932_print)
{
    if (GetACP() != 932)
        return CHILD_NOT_CP932;
    std::atomic<int> result{0};
    gui::RunFramework(nullptr, nullptr, [&] {
        OpenOnWorker(0, 0, 0, 400, 300);
        const char *path = "text_cp932_print.log";
        struct Case { int leading; long expected; };
        // "\x82\xA0" is one double-byte character (U+3042).
        const Case cases[] = {{4093, 4095}, {4094, 4094}};
        int check = 1;
        for (const Case &c : cases) {
            remove(path);
            gui::OnWorker([&] {
                ZUL_TextSlots[0].logFile = fopen(path, "wt");
                ZUL_TextSlots[0].logState = 1;
                std::string text = std::string(c.leading, 'a') + "\x82\xA0" + "zz";
                ZUL_Printf("%s", text.c_str());
                ZUL_CloseLogs();
            });
            if (FileSize(path) != c.expected && result == 0)
                result = check;
            check++;
        }
        remove(path);
    });
    return result;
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

ZUL_CHILD(text_cp932_input)
{
    if (GetACP() != 932)
        return CHILD_NOT_CP932;
    std::atomic<int> result{0};
    gui::RunFramework(nullptr, nullptr, [&] {
        OpenOnWorker(0, 0, 0, 400, 600);
        const int cw = Slot(0).cellWidth, ch = Slot(0).cellHeight;
        HWND hwnd = Slot(0).hwnd;
        struct Case { const wchar_t *lead; int bytes; int chars; };
        // 255 characters of two bytes each do not fit 255 bytes.
        const Case cases[] = {{L"", 254, 127}, {L"a", 255, 128}};
        int check = 1;
        for (const Case &c : cases) {
            static char buffer[300];
            memset(buffer, 'q', sizeof buffer);
            std::atomic<int> done{0};
            gui::OnWorker([] { ZUL_ClearTextWindow(); });
            gui::OnWorkerAsync([&] {
                ZUL_Input(buffer);
                done = 1;
            });
            if (!gui::WaitFor([] { return LineInputMark.load() == 1; })) {
                result = 50 + check;
                return;
            }
            std::wstring typed = c.lead;
            gui::SendChars(hwnd, typed);
            while (typed.size() < 255) {
                // In batches the key queue can hold.
                std::wstring batch(std::min<size_t>(100, 255 - typed.size()), L'\u3042');
                gui::SendChars(hwnd, batch);
                typed += batch;
                auto at = CursorAfterTyping(typed, 400, cw, ch);
                if (!gui::WaitFor([&] { return Slot(0).cursorX == at.first && Slot(0).cursorY == at.second; })) {
                    result = 60 + check;
                    return;
                }
            }
            gui::SendChars(hwnd, L"\r");
            if (!gui::WaitFor([&] { return done.load() == 1; })) {
                result = 70 + check;
                return;
            }
            if (static_cast<int>(strlen(buffer)) != c.bytes && result == 0)
                result = check;
            if (Cp932Chars(buffer) != c.chars && result == 0)
                result = 10 + check;
            check++;
        }
    });
    return result;
}

DWORD RunJapaneseChild(const wchar_t *name)
{
    SetEnvironmentVariableW(L"LANG", L"ja_JP.UTF-8");
    SetEnvironmentVariableW(L"LC_ALL", L"ja_JP.UTF-8");
    HANDLE child = gui::StartProcess(gui::TestProgramPath(), std::wstring(L"--zul-child=") + name);
    if (child == nullptr)
        return 999;
    DWORD code = gui::WaitExit(child, 60000);
    CloseHandle(child);
    return code;
}

// Wine takes the code page from the Unix locale, so the child only gets 932
// where a ja_JP.UTF-8 locale is installed.
#define EXPECT_JAPANESE_CHILD_PASSES(name)                                      \
    do {                                                                        \
        DWORD code = RunJapaneseChild(name);                                    \
        if (code == CHILD_NOT_CP932)                                            \
            GTEST_SKIP() << "no Japanese ANSI code page (ja_JP.UTF-8 locale)"; \
        EXPECT_EQ(code, 0u);                                                    \
    } while (0)

TEST(TextCp932, OverLongPrintIsCutBeforeAHalfCharacter)
{
    EXPECT_JAPANESE_CHILD_PASSES(L"text_cp932_print");
}

TEST(TextCp932, OverLongTypedLineIsCutBeforeAHalfCharacter)
{
    EXPECT_JAPANESE_CHILD_PASSES(L"text_cp932_input");
}

}  // namespace
