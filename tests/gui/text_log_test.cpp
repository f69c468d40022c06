// Text-window logs through the real menu and files: CR LF line ends, pause
// and resume, copy while logging, typed lines, the results of the calls, an
// unwritable folder, a log that cannot be reopened after a copy, and the
// copy's failure paths.
#include <gtest/gtest.h>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include "harness.h"
#include "app/app.h"
#include "text_menu_support.h"
#include "text_testutil.h"

using namespace textutil;
using namespace texttest;

namespace {

void Print(const char *text)
{
    gui::OnWorker([=] { ZUL_Printf("%s", text); });
}

void WriteFile(const std::string &path, const std::string &bytes)
{
    FILE *f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

TEST(TextLog, StartPrintAndCopyThroughTheMenu)
{
    gui::RunFramework(nullptr, nullptr, [] {
        std::string dir = UseOwnLogDir("text_log_menu");
        const std::string file = dir + "ZULKAN00.LOG";
        WriteFile(file, "left from an earlier run\r\n");
        OpenOnWorker(0, 0, 0, 300, 200);
        ASSERT_TRUE(ChooseFromMenu(TextHwnd(0), 1024));
        ASSERT_TRUE(gui::WaitFor([] { return Slot(0).logState == 1; }));
        EXPECT_EQ(gui::ReadFileText(file), "");      // the first start empties the file
        Print("abc\n");
        ASSERT_TRUE(gui::SetClipboardAnsi("old"));
        const DWORD seq = GetClipboardSequenceNumber();
        ASSERT_TRUE(ChooseFromMenu(TextHwnd(0), 1030));
        ASSERT_TRUE(WaitWorkerClipboard(seq));
        EXPECT_EQ(gui::ClipboardText(), "abc\r\n");
        // Copying goes on logging into the same file.
        EXPECT_EQ(Slot(0).logState, 1);
        Print("def\n");
        EXPECT_EQ(LogContent(dir, 0), "abc\r\ndef\r\n");
        gui::OnWorker([] { ZUL_CloseLogs(); });
        EXPECT_EQ(gui::ReadFileText(file), "abc\r\ndef\r\n");
        EXPECT_EQ(Slot(0).logState, 0);
    });
}

// A reader of the file (tail -f, or what is left after a crash) sees each
// line as soon as it ends, while the log is still open.
TEST(TextLog, EveryLineIsInTheFileAsSoonAsItEnds)
{
    gui::RunFramework(nullptr, nullptr, [] {
        std::string dir = UseOwnLogDir("text_log_lines");
        const std::string file = dir + "ZULKAN" + std::to_string(App.instanceNumber) + "0.LOG";
        OpenOnWorker(0, 0, 0, 300, 200);
        gui::OnWorker([] { ZUL_StartLog(0); });
        struct Step { const char *printed; const char *inTheFile; };
        const Step steps[] = {
            {"first line\n", "first line\r\n"},
            {"one\ntwo\n", "first line\r\none\r\ntwo\r\n"},
            {"a line in ", nullptr},
            {"two prints\n", "first line\r\none\r\ntwo\r\na line in two prints\r\n"},
            {nullptr, "first line\r\none\r\ntwo\r\na line in two prints\r\n\r\n"},   // a clear
        };
        for (const Step &step : steps) {
            if (step.printed != nullptr)
                Print(step.printed);
            else
                gui::OnWorker([] { ZUL_ClearTextWindow(); });
            if (step.inTheFile != nullptr) {
                EXPECT_EQ(gui::ReadFileText(file), step.inTheFile) << (step.printed ? step.printed : "clear");
            }
        }
        EXPECT_EQ(Slot(0).logState, 1);
        gui::OnWorker([] { ZUL_CloseLogs(); });
    });
}

TEST(TextLog, PauseAndResumeAppendToTheSameFile)
{
    gui::RunFramework(nullptr, nullptr, [] {
        std::string dir = UseOwnLogDir("text_log_pause");
        OpenOnWorker(0, 0, 0, 300, 200);
        ASSERT_TRUE(ChooseFromMenu(TextHwnd(0), 1024));
        ASSERT_TRUE(gui::WaitFor([] { return Slot(0).logState == 1; }));
        Print("one\n");
        ASSERT_TRUE(ChooseFromMenu(TextHwnd(0), 1025));
        ASSERT_TRUE(gui::WaitFor([] { return Slot(0).logState == 2; }));
        EXPECT_NE(Slot(0).logFile, nullptr);     // paused, the file stays open
        Print("two\n");
        gui::OnWorker([] { ZUL_ClearTextWindow(); });
        // A copy while paused keeps the pause.
        ASSERT_EQ([] { int r = -1; gui::OnWorker([&] { r = ZUL_CopyLog(0); }); return r; }(), 0);
        EXPECT_EQ(gui::ClipboardText(), "one\r\n");
        EXPECT_EQ(Slot(0).logState, 2);
        Print("still paused\n");
        ASSERT_TRUE(ChooseFromMenu(TextHwnd(0), 1024));
        ASSERT_TRUE(gui::WaitFor([] { return Slot(0).logState == 1; }));
        Print("three\n");
        gui::OnWorker([] { ZUL_ClearTextWindow(); });   // a clear logs a line feed
        EXPECT_EQ(LogContent(dir, 0), "one\r\nthree\r\n\r\n");
        gui::OnWorker([] { ZUL_CloseLogs(); });
    });
}

// The typed line goes on the prompt's line; a cancelled input logs nothing.
TEST(TextLog, TypedLinesFollowTheirPrompt)
{
    gui::RunFramework(nullptr, nullptr, [] {
        std::string dir = UseOwnLogDir("text_log_typed");
        OpenOnWorker(0, 0, 0, 300, 200);
        OpenOnWorker(1, 320, 0, 300, 200);
        gui::OnWorker([] {
            ZUL_StartLog(0);
            ZUL_SelectTextWindow(0);
        });
        PendingInput in;
        gui::OnWorker([] { ZUL_Printf("Name? "); });
        in.Start();
        ASSERT_TRUE(WaitInputIn(0));
        gui::SendChars(TextHwnd(0), L"bxo");
        gui::SendChars(TextHwnd(0), L"\b\bob");
        ASSERT_TRUE(gui::TypeLine(L"", 0));
        ASSERT_TRUE(in.Finish());
        EXPECT_STREQ(in.buffer, "bob");
        gui::OnWorker([] { ZUL_Printf("Again? "); });
        in.Start();
        ASSERT_TRUE(WaitInputIn(0));
        gui::SendChars(TextHwnd(0), L"zz");
        ASSERT_TRUE(gui::WaitFor([] { return Slot(0).cursorX == 9 * Slot(0).cellWidth; }));
        gui::OnWorker([] { CancelLineInput(); });
        ASSERT_TRUE(in.Finish());
        EXPECT_STREQ(in.buffer, "");
        EXPECT_EQ(LogContent(dir, 0), "Name? bob\r\nAgain? ");
        EXPECT_EQ(gui::ReadFileText(dir + "ZULKAN01.LOG", nullptr), "");
        gui::OnWorker([] { ZUL_CloseLogs(); });
    });
}

TEST(TextLog, ResultsOfTheCalls)
{
    gui::RunFramework(nullptr, nullptr, [] {
        std::string dir = UseOwnLogDir("text_log_results");
        OpenOnWorker(15, 0, 0, 300, 200);
        gui::OnWorker([] {
            EXPECT_EQ(ZUL_StopLog(15), 1);       // never logged: nothing changes
            EXPECT_EQ(ZUL_TextSlots[15].logState, 0);
            EXPECT_EQ(ZUL_StartLog(15), 0);
            EXPECT_EQ(ZUL_StartLog(15), 1);
            EXPECT_EQ(ZUL_StopLog(15), 0);
            EXPECT_EQ(ZUL_StopLog(15), 0);       // already paused
            EXPECT_EQ(ZUL_TextSlots[15].logState, 2);
            EXPECT_EQ(ZUL_StartLog(15), 0);
            for (int w : {-1, 3, 256}) {
                EXPECT_EQ(ZUL_StartLog(w), 3) << w;
                EXPECT_EQ(ZUL_StopLog(w), 2) << w;
                EXPECT_EQ(ZUL_CopyLog(w), 4) << w;
            }
            ZUL_Printf("fifteen\n");
        });
        // The file of instance 0, window 15.
        EXPECT_EQ(LogContent(dir, 15), "fifteen\r\n");
        bool exists = false;
        gui::ReadFileText(dir + "ZULKAN015.LOG", &exists);
        EXPECT_TRUE(exists);
        // The exit closes it, from the main thread.
        gui::OnMain([] { ZUL_CloseLogs(); });
        EXPECT_EQ(Slot(15).logState, 0);
        EXPECT_EQ(Slot(15).logFile, nullptr);
        EXPECT_EQ(remove((dir + "ZULKAN015.LOG").c_str()), 0);
    });
}

// A folder where the file cannot be created: the message, no log, and
// nothing lost from the window.
TEST(TextLog, UnwritableFolderIsReportedAndTheWindowKeepsItsText)
{
    gui::RunFramework(nullptr, nullptr, [] {
        OpenOnWorker(0, 0, 0, 300, 200);
        Print("keep this\nand this");
        gui::OnWorker([] {
            std::string missing = gui::CurrentDirectory() + "\\text_log_no_such_folder\\";
            lstrcpynA(TextLogs.logDirA, missing.c_str(), 260);
            AnsiToWide(TextLogs.logDirA, TextLogs.logDirW, 260);
        });
        Snapshot before = BackBuffer(0);
        const int cursorX = Slot(0).cursorX, cursorY = Slot(0).cursorY;
        ASSERT_TRUE(ChooseFromMenu(TextHwnd(0), 1024));
        EXPECT_EQ(gui::AnswerBox(L"Error"), L"Can't create file for LOG!");
        ASSERT_TRUE(gui::WorkerQueueDrained());
        EXPECT_EQ(Slot(0).logState, 0);
        EXPECT_EQ(Slot(0).logFile, nullptr);
        EXPECT_FALSE(Checked(BuiltMenu(0), 1024));
        Snapshot after = BackBuffer(0);
        EXPECT_EQ(after.pixels, before.pixels);
        EXPECT_EQ(Slot(0).cursorX, cursorX);
        EXPECT_EQ(Slot(0).cursorY, cursorY);
        // The call itself says so.
        std::atomic<int> result{-1};
        gui::OnWorkerAsync([&] { result = ZUL_StartLog(0); });
        EXPECT_EQ(gui::AnswerBox(L"Error"), L"Can't create file for LOG!");
        EXPECT_TRUE(gui::WaitFor([&] { return result.load() == 2; }));
        // Printing goes on as before.
        Print("!");
        EXPECT_EQ(Slot(0).cursorX, cursorX + Slot(0).cellWidth);
    });
}

FILE *NoAppend(const wchar_t *name, const wchar_t *mode)
{
    if (lstrcmpW(mode, L"at") == 0)
        return nullptr;
    return _wfopen(name, mode);
}

FILE *OpenAnything(const wchar_t *name, const wchar_t *mode)
{
    return _wfopen(name, mode);
}

// When the log cannot be reopened after a copy it is left paused: the menu
// shows Stop Log, printing writes nowhere, and Start Log appends again.
TEST(TextLog, LogThatCannotBeReopenedAfterACopyIsLeftPaused)
{
    gui::RunFramework(nullptr, nullptr, [] {
        std::string dir = UseOwnLogDir("text_log_reopen");
        OpenOnWorker(0, 0, 0, 300, 200);
        gui::OnWorker([] {
            ZUL_StartLog(0);
            ZUL_Printf("one\n");
            TextCalls.openFile = NoAppend;
        });
        const DWORD seq = GetClipboardSequenceNumber();
        KeyInto(TextHwnd(0), 'C', VK_CONTROL);
        ASSERT_TRUE(WaitWorkerClipboard(seq));
        ASSERT_EQ(Slot(0).logState, 2);
        EXPECT_EQ(Slot(0).logFile, nullptr);
        EXPECT_EQ(gui::ClipboardText(), "one\r\n");
        ASSERT_TRUE(RightClickMenu(TextHwnd(0)));
        std::vector<gui::MenuEntry> shown = ShownMenu();
        EXPECT_FALSE(Checked(shown, 1024));
        EXPECT_TRUE(Checked(shown, 1025));
        ASSERT_TRUE(gui::DismissMenu());
        Print("not logged\n");
        gui::OnWorker([] { ZUL_CopyLog(0); });      // a second copy in that state
        EXPECT_EQ(gui::ClipboardText(), "one\r\n");
        gui::OnWorker([] { TextCalls.openFile = OpenAnything; });
        ASSERT_TRUE(ChooseFromMenu(TextHwnd(0), 1024));
        ASSERT_TRUE(gui::WaitFor([] { return Slot(0).logState == 1; }));
        Print("two\n");
        EXPECT_EQ(LogContent(dir, 0), "one\r\ntwo\r\n");
        gui::OnWorker([] { ZUL_CloseLogs(); });
    });
}

HGLOBAL WINAPI FailingGlobalAlloc(UINT, SIZE_T)
{
    return nullptr;
}

TEST(TextLog, CopyFailuresLeaveTheLogGoing)
{
    gui::RunFramework(nullptr, nullptr, [] {
        std::string dir = UseOwnLogDir("text_log_copy_fail");
        OpenOnWorker(0, 0, 0, 300, 200);
        OpenOnWorker(1, 320, 0, 300, 200);
        std::atomic<int> result{-1};
        // Window 1 never logged and has no file.
        ASSERT_TRUE(gui::SetClipboardAnsi("old"));
        gui::OnWorkerAsync([&] { result = ZUL_CopyLog(1); });
        EXPECT_EQ(gui::AnswerBox(L"Pause"), L"Can't open LOG file!");
        EXPECT_TRUE(gui::WaitFor([&] { return result.load() == 2; }));
        EXPECT_EQ(gui::ClipboardText(), "old");
        EXPECT_EQ(Slot(1).logState, 0);

        // No memory: the message, an emptied clipboard, logging goes on.
        gui::OnWorker([] {
            ZUL_StartLog(0);
            ZUL_SelectTextWindow(0);
            ZUL_Printf("a\n");
            TextCalls.globalAlloc = FailingGlobalAlloc;
        });
        result = -1;
        gui::OnWorkerAsync([&] { result = ZUL_CopyLog(0); });
        EXPECT_EQ(gui::AnswerBox(L"Pause"), L"No enough memory (copy log)");
        EXPECT_TRUE(gui::WaitFor([&] { return result.load() == 3; }));
        gui::OnWorker([] { TextCalls.globalAlloc = GlobalAlloc; });
        bool present = true;
        gui::ClipboardText(&present);
        EXPECT_FALSE(present);
        EXPECT_EQ(Slot(0).logState, 1);

        // A busy clipboard: 1, nothing else.
        ASSERT_TRUE(gui::SetClipboardAnsi("old"));
        HWND holder = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        ASSERT_TRUE(OpenClipboard(holder));
        gui::OnWorker([&] { result = ZUL_CopyLog(0); });
        CloseClipboard();
        DestroyWindow(holder);
        EXPECT_EQ(result.load(), 1);
        EXPECT_EQ(gui::ClipboardText(), "old");
        Print("b\n");
        EXPECT_EQ(LogContent(dir, 0), "a\r\nb\r\n");
        gui::OnWorker([] { ZUL_CloseLogs(); });
    });
}

std::atomic<int> linesPrinted{0};
std::atomic<int> printsFinished{0};

// Waits until the worker has made all its prints, for as long as it goes on
// printing (each print repaints the window, slowly on a loaded machine);
// false once no line has come for 10 s.
bool WaitPrintsFinished()
{
    while (printsFinished.load() == 0) {
        const int before = linesPrinted.load();
        if (!gui::WaitFor([&] { return printsFinished.load() == 1 || linesPrinted.load() != before; }, 10000))
            return false;
    }
    return true;
}

// The exit closes the logs on the main thread while the worker may still
// print: the lock keeps every print whole, before or after the close.
TEST(TextLog, ClosingFromTheMainThreadWhileTheWorkerPrints)
{
    gui::RunFramework(nullptr, nullptr, [] {
        std::string dir = UseOwnLogDir("text_log_close_race");
        OpenOnWorker(0, 0, 0, 300, 200);
        gui::OnWorker([] { ZUL_StartLog(0); });
        gui::OnWorkerAsync([] {
            for (int i = 0; i < 2000; i++) {
                ZUL_Printf("line %04d of the worker\n", i);
                linesPrinted = i + 1;
            }
            printsFinished = 1;
        });
        ASSERT_TRUE(gui::WaitFor([] { return linesPrinted.load() >= 50; }));
        gui::OnMain([] { ZUL_CloseLogs(); });
        ASSERT_TRUE(WaitPrintsFinished());
        EXPECT_EQ(Slot(0).logState, 0);
        std::string log = gui::ReadFileText(dir + "ZULKAN00.LOG");
        std::string expected;
        char line[64];
        for (int i = 0; expected.size() < log.size(); i++) {
            snprintf(line, sizeof line, "line %04d of the worker\r\n", i);
            expected += line;
        }
        EXPECT_EQ(log, expected);
        EXPECT_GE(log.size(), 50u * 25);
    });
}

// Memory as a debugging allocator hands it out: no byte of it is zero.
HGLOBAL WINAPI NonZeroGlobalAlloc(UINT flags, SIZE_T bytes)
{
    HGLOBAL block = GlobalAlloc(flags & ~GMEM_ZEROINIT, bytes);
    if (void *p = block != nullptr ? GlobalLock(block) : nullptr) {
        memset(p, 0xA5, GlobalSize(block));
        GlobalUnlock(block);
    }
    return block;
}

// The text of the block handed to the clipboard, up to its terminator or
// its end, as a reader on Windows gets it (Wine's clipboard puts a zero of
// its own at the end of a text block, so its copy would hide a missing one).
std::string handedOver;

HANDLE WINAPI RecordingSetClipboardData(UINT format, HANDLE data)
{
    handedOver = "(nothing)";
    if (const char *p = data != nullptr ? static_cast<const char *>(GlobalLock(data)) : nullptr) {
        handedOver.assign(p, strnlen(p, GlobalSize(data)));
        GlobalUnlock(data);
    }
    return SetClipboardData(format, data);
}

// A file from an earlier run of the same instance and window is copied even
// when this run never logged; the copy is the file exactly, whatever the
// memory held before.
TEST(TextLog, CopyOfAnEarlierRunsFile)
{
    gui::RunFramework(nullptr, nullptr, [] {
        std::string dir = UseOwnLogDir("text_log_earlier");
        WriteFile(dir + "ZULKAN03.LOG", "earlier\r\n");
        OpenOnWorker(3, 0, 0, 300, 200);
        using Alloc = HGLOBAL(WINAPI *)(UINT, SIZE_T);
        for (Alloc alloc : {static_cast<Alloc>(GlobalAlloc), static_cast<Alloc>(NonZeroGlobalAlloc)}) {
            ASSERT_TRUE(gui::SetClipboardAnsi("old"));
            int result = -1;
            gui::OnWorker([&] {
                TextCalls.globalAlloc = alloc;
                TextCalls.setClipboardData = RecordingSetClipboardData;
                result = ZUL_CopyLog(3);
                TextCalls.globalAlloc = GlobalAlloc;
                TextCalls.setClipboardData = SetClipboardData;
            });
            EXPECT_EQ(result, 0);
            EXPECT_EQ(handedOver, "earlier\r\n");
            EXPECT_EQ(gui::ClipboardText(), "earlier\r\n");
            EXPECT_EQ(Slot(3).logState, 0);
            EXPECT_EQ(Slot(3).logFile, nullptr);
        }
    });
}

}  // namespace
