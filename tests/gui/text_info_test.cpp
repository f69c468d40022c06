// The window-information report reached by Ctrl+W, the menu and the control
// window: the printed report in its colours, the layout source on the
// clipboard (written out for the cross compiler to check), the confirmation
// drawn from its code-page 932 text, and the failure paths.
#include <gtest/gtest.h>
#include <cstdio>
#include <string>
#include "boxes/boxes.h"
#include "harness.h"
#include "app/app.h"
#include "text/srcgen.h"
#include "text_menu_support.h"
#include "text_testutil.h"

using namespace textutil;
using namespace texttest;

namespace {

std::string Fmt(const char *format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

const char kConfirmation932[] =
    "\x83\x4E\x83\x8A\x83\x62\x83\x76\x83\x7B\x81\x5B\x83\x68\x82\xC9\x83\x8C\x83\x43\x83\x41\x83\x45"
    "\x83\x67\x8D\xEC\x90\xAC\x83\x5C\x81\x5B\x83\x58\x83\x8A\x83\x58\x83\x67\x82\xF0\x95\xDB\x91\xB6"
    "\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81\x44";
const wchar_t kConfirmation[] = L"クリップボードにレイアウト作成ソースリストを保存しました．";

// The layout of the report's main case: two images (one named with a quote
// and a backslash), two text windows, an input box and a button box whose
// first label has two lines.  Window 1, where the report goes, holds its
// longest line (the confirmation's 58 cells) and all of its lines.
void OpenLayout()
{
    OpenInCells(1, 320, 400, 64, 16);
    gui::OnWorker([] {
        ZUL_OpenTextWindow(0, 0, 400, 300, 200);
        ZUL_CreateImage8(7, "007", 10, 20, 64, 48, 200);
        ZUL_CreateImageFL(3, "q\"b\\s", 300, 20, 32, 16, 100);
        ZUL_OpenInputBox(600, 20, 2);
        ZUL_SetInputBoxTitle(0, "W\"d");
        ZUL_SetInputBoxTitle(1, "C:\\dir");
        ZUL_OpenButtonBox(900, 20, 1, 2);
        ZUL_SetButtonBoxTitle(0, "a\nb");
        ZUL_SetButtonBoxTitle(1, "x\"y\\z");
        ZUL_SelectTextWindow(0);
    });
}

struct Layout {
    RECT image3, image7, text0, text1, input, buttons;
    SIZE text1Client;
    SIZE buttonClient;
};

Layout MeasureLayout()
{
    Layout l;
    l.image3 = gui::WindowRect(ZUL_ImageSlots[3].hwnd);
    l.image7 = gui::WindowRect(ZUL_ImageSlots[7].hwnd);
    l.text0 = gui::WindowRect(TextHwnd(0));
    l.text1 = gui::WindowRect(TextHwnd(1));
    l.text1Client = {Slot(1).width, Slot(1).height};
    l.input = gui::WindowRect(InputBoxWindow());
    l.buttons = gui::WindowRect(ButtonBoxWindow());
    RECT c;
    GetClientRect(ButtonBoxWindow(), &c);
    l.buttonClient = {c.right, c.bottom};
    return l;
}

std::string ExpectedSource(const Layout &l)
{
    std::string s = "\t// ZULKAN --- Automatic Source Generator\n"
                    "\t// [Image Window]\n";
    s += Fmt("\tZUL_CreateImageFL(3,\"q\\\"b\\\\s\",%ld,%ld,32,16,100);\n", l.image3.left, l.image3.top);
    s += "\tZUL_CreateImage8(7,\"007\",10,20,64,48,200);\n";
    s += "\t// [Text Window]\n";
    s += Fmt("\tZUL_OpenTextWindow(0,%ld,%ld,300,200);\n", l.text0.left, l.text0.top);
    s += Fmt("\tZUL_OpenTextWindow(1,%ld,%ld,%ld,%ld);\n", l.text1.left, l.text1.top, l.text1Client.cx,
             l.text1Client.cy);
    s += "\t// [Input Box]\n";
    s += Fmt("\tZUL_OpenInputBox(%ld,%ld,2);\n", l.input.left, l.input.top);
    s += Fmt("\tZUL_ResizeInputBox(%d,%d);\n", InputBox.labelWidth, InputBox.fieldWidth);
    s += "\tZUL_SetInputBoxTitle(0,\"W\\\"d\");\n"
         "\tZUL_SetInputBoxTitle(1,\"C:\\\\dir\");\n";
    s += "\t// [Button Box]\n";
    s += Fmt("\tZUL_OpenButtonBox(%ld,%ld,1,2);\n", l.buttons.left, l.buttons.top);
    s += Fmt("\tZUL_ResizeButtonBox(%ld,%ld);\n", l.buttonClient.cx, l.buttonClient.cy);
    s += "\tZUL_SetButtonBoxTitle(0,\"a\\nb\");\n"
         "\tZUL_SetButtonBoxTitle(1,\"x\\\"y\\\\z\");\n";
    s += "\tZUL_SetForeground(ZULMAINWINDOW);\n";
    return s;
}

std::string ExpectedReport(const Layout &l)
{
    std::string s = "******* Window information *******\n[Image Window]\n";
    s += Fmt(" 3 32 0  'q\"b\\s' X:%ld Y:%ld W:32 H:16 ZM:100%%\n", l.image3.left, l.image3.top);
    s += " 7 8 1  '007' X:10 Y:20 W:64 H:48 ZM:200%\n";
    s += "[Text Window]\n";
    s += Fmt(" 0 X:%ld Y:%ld W:300 H:200\n", l.text0.left, l.text0.top);
    s += Fmt(" 1 X:%ld Y:%ld W:%ld H:%ld\n", l.text1.left, l.text1.top, l.text1Client.cx, l.text1Client.cy);
    s += "[Input Box]\n";
    s += Fmt(" X:%ld Y:%ld ITEM:2 ISIZE:%d ESIZE:%d\n", l.input.left, l.input.top, InputBox.labelWidth,
             InputBox.fieldWidth);
    s += "[Button Box]\n";
    s += Fmt(" X:%ld Y:%ld NX:1 NY:2 SIZE:%ldx%ld\n", l.buttons.left, l.buttons.top, l.buttonClient.cx,
             l.buttonClient.cy);
    s += "**********************************\n";
    return s;
}

// The source as a translation unit for the cross compiler (a ctest compiles
// it once this test has written it).
void WriteSourceForTheCompiler(const std::string &source)
{
    std::string dir = gui::CurrentDirectory() + "\\text_info_source";
    CreateDirectoryA(dir.c_str(), nullptr);
    std::string path = dir + "\\layout_source.cpp";
    FILE *f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::string unit = "// Written by TextInfo.ReportListsTheLayoutAndPutsItsSourceOnTheClipboard\n"
                       "#include \"zulkan.h\"\n\nvoid LayoutSetup(void)\n{\n" +
                       source + "}\n";
    fwrite(unit.data(), 1, unit.size(), f);
    fclose(f);
}

int LineOfReport(const std::string &report, const std::string &start)
{
    int row = 0;
    size_t pos = 0;
    while (pos < report.size()) {
        if (report.compare(pos, start.size(), start) == 0)
            return row;
        pos = report.find('\n', pos);
        if (pos == std::string::npos)
            break;
        pos++;
        row++;
    }
    return -1;
}

TEST(TextInfo, ReportListsTheLayoutAndPutsItsSourceOnTheClipboard)
{
    gui::RunFramework(nullptr, nullptr, [] {
        std::string dir = UseOwnLogDir("text_info_layout");
        std::remove((gui::CurrentDirectory() + "\\text_info_source\\layout_source.cpp").c_str());
        OpenLayout();
        ASSERT_EQ(ZUL_ImageSlots[7].used, 1);
        ASSERT_EQ(ZUL_ImageSlots[3].used, 1);
        ASSERT_NE(ButtonBoxWindow(), nullptr);
        ASSERT_NE(InputBoxWindow(), nullptr);
        gui::OnWorker([] {
            ZUL_StartLog(1);
            ZUL_SelectTextWindow(1);
            ZUL_PushTextColor(0x00FFFF, 0x400000);    // the window's own colours
            ZUL_SelectTextWindow(0);
        });
        const Layout layout = MeasureLayout();
        ASSERT_EQ(layout.image7.left, 10);
        ASSERT_EQ(layout.image7.top, 20);
        ASSERT_TRUE(gui::SetClipboardAnsi("old"));
        const DWORD seq = GetClipboardSequenceNumber();

        KeyInto(TextHwnd(1), 'W', VK_CONTROL);
        const std::string report = ExpectedReport(layout);
        ASSERT_TRUE(WaitLogHolds(dir, 1, report)) << LogContent(dir, 1);
        EXPECT_EQ(LogContent(dir, 1).substr(0, Crlf(report).size()), Crlf(report));
        EXPECT_EQ(ZUL_CurrentTextWindow, 1);
        const std::string source = ExpectedSource(layout);
        ASSERT_TRUE(WaitWorkerClipboard(seq));
        EXPECT_EQ(gui::ClipboardText(), source);
        WriteSourceForTheCompiler(gui::ClipboardText());

        // Once the confirmation is printed, the window's colours are those it
        // had before.
        ASSERT_TRUE(gui::WaitFor([] { return Slot(1).cursorY == 13 * Slot(1).cellHeight; }));
        // The log holds the confirmation's own bytes, whatever the system's
        // code page (which may have no characters for them).
        EXPECT_EQ(LogContent(dir, 1), Crlf(report + kConfirmation932 + "\n"));
        EXPECT_TRUE(gui::WaitFor([] { return Slot(1).textColor == 0x00FFFF && Slot(1).backColor == 0x400000; }))
            << std::hex << Slot(1).textColor << " on " << Slot(1).backColor;
        EXPECT_EQ(Slot(1).textColorStack[0], 0xFFFFFF);
        EXPECT_EQ(Slot(1).backColorStack[0], 0x000000);

        // Colours of the printed report.
        Snapshot snap = BackBuffer(1);
        const uint32_t yellow = 0xFFFF00, green = 0x00FF00, white = 0xFFFFFF;
        EXPECT_TRUE(OnlyIn(snap, CellAt(1, 0, 0), yellow));
        EXPECT_TRUE(Shows(snap, CellAt(1, 1, 1), green));                            // "[Image Window]"
        EXPECT_TRUE(Shows(snap, CellAt(1, 1, 2), white));                            // " 3 "
        EXPECT_TRUE(OnlyIn(snap, CellAt(1, 3, 2, 2), 0x0080FF));                      // "32 "
        EXPECT_TRUE(Shows(snap, CellAt(1, 3, 2), 0x0080FF));
        EXPECT_TRUE(Shows(snap, CellAt(1, 6, 2), 0xFF00FF));                          // "0 "
        EXPECT_TRUE(OnlyIn(snap, CellAt(1, 6, 2), 0xFF00FF));
        EXPECT_TRUE(Shows(snap, CellAt(1, 10, 2), white));                           // "q" of the name
        EXPECT_TRUE(Shows(snap, CellAt(1, 1, LineOfReport(report, "[Text Window]")), green));
        EXPECT_TRUE(Shows(snap, CellAt(1, 1, LineOfReport(report, "[Button Box]")), green));
        EXPECT_TRUE(Shows(snap, CellAt(1, 1, LineOfReport(report, " 0 X:")), white));
        EXPECT_TRUE(OnlyIn(snap, CellAt(1, 0, LineOfReport(report, "*****************************"
                                                                        "*****\n")), yellow));
        // The confirmation: yellow on dark blue on the last line.
        EXPECT_TRUE(Shows(snap, CellAt(1, 0, 12, 2), yellow, 0x000080));
        EXPECT_TRUE(OnlyIn(snap, CellAt(1, 0, 12, 2), yellow, 0x000080));
        gui::OnWorker([] { ZUL_CloseLogs(); });
    });
}

// The confirmation is converted from code page 932 whatever the system's
// code page, so it shows the same glyphs as the Japanese text itself.  Runs
// in both code-page lanes (its name holds Cp932).
TEST(TextInfoCp932, ConfirmationIsDrawnFromItsCodePage932Text)
{
    gui::RunFramework(nullptr, nullptr, [] {
        // Room for the 58 cells of the confirmation, whatever the font.
        OpenInCells(0, 0, 0, 60, 8);
        gui::PostCommand(TextHwnd(0), 1045);
        // Heading, [Text Window], one window, asterisks, confirmation.
        ASSERT_TRUE(gui::WaitFor([] { return Slot(0).cursorY == 5 * Slot(0).cellHeight; }));
        const TextSlot &s = Slot(0);
        const int width = 58 * s.cellWidth, top = 4 * s.cellHeight;
        ASSERT_LE(width, s.width);
        Snapshot shown = BackBuffer(0);
        // The same text drawn the same way in a DC of the test's own.
        auto render = [&](const wchar_t *text) {
            HDC screen = GetDC(nullptr);
            HDC mem = CreateCompatibleDC(screen);
            HBITMAP bitmap = CreateCompatibleBitmap(screen, s.width, s.cellHeight);
            HGDIOBJ oldBitmap = SelectObject(mem, bitmap);
            HGDIOBJ oldFont = SelectObject(mem, GetStockObject(OEM_FIXED_FONT));
            SetTextColor(mem, RGB(0xFF, 0xFF, 0x00));
            SetBkColor(mem, RGB(0x00, 0x00, 0x80));
            PatBlt(mem, 0, 0, s.width, s.cellHeight, BLACKNESS);
            TextOutW(mem, 0, 0, text, lstrlenW(text));
            Snapshot snap = CopyFromDc(mem, s.width, s.cellHeight);
            SelectObject(mem, oldFont);
            SelectObject(mem, oldBitmap);
            DeleteObject(bitmap);
            DeleteDC(mem);
            ReleaseDC(nullptr, screen);
            return snap;
        };
        Snapshot expected = render(kConfirmation);
        int differing = 0, drawn = 0;
        for (int y = 0; y < s.cellHeight; y++)
            for (int x = 0; x < width; x++) {
                differing += shown.At(x, top + y) != expected.At(x, y);
                drawn += shown.At(x, top + y) != 0x000080;
            }
        EXPECT_EQ(differing, 0);
        EXPECT_GT(drawn, 0);
        // Read through the system code page instead, the bytes would show
        // other glyphs there, unless that code page is 932 itself.
        if (GetACP() != 932) {
            wchar_t garbled[128];
            MultiByteToWideChar(CP_ACP, 0, kConfirmation932, -1, garbled, 128);
            Snapshot wrong = render(garbled);
            int other = 0;
            for (int y = 0; y < s.cellHeight; y++)
                for (int x = 0; x < width; x++)
                    other += wrong.At(x, y) != expected.At(x, y);
            EXPECT_GT(other, 0);
        } else {
            EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, kConfirmation932, -1, nullptr, 0), 30);
        }
    });
}

TEST(TextInfo, WithoutImagesThereIsNoImageSection)
{
    gui::RunFramework(nullptr, nullptr, [] {
        std::string dir = UseOwnLogDir("text_info_noimage");
        OpenOnWorker(4, 30, 40, 200, 150);
        gui::OnWorker([] { ZUL_StartLog(4); });
        ASSERT_TRUE(gui::SetClipboardAnsi("old"));
        const DWORD seq = GetClipboardSequenceNumber();
        ASSERT_TRUE(ChooseFromMenu(TextHwnd(4), 1045));
        RECT r = gui::WindowRect(TextHwnd(4));
        std::string report = "******* Window information *******\n[Text Window]\n" +
                             Fmt(" 4 X:%ld Y:%ld W:200 H:150\n", r.left, r.top) + "**********************************\n";
        ASSERT_TRUE(WaitLogHolds(dir, 4, report));
        // The clipboard is written after the report is printed.
        ASSERT_TRUE(WaitWorkerClipboard(seq));
        EXPECT_EQ(gui::ClipboardText(), "\t// ZULKAN --- Automatic Source Generator\n\t// [Text Window]\n" +
                                       Fmt("\tZUL_OpenTextWindow(4,%ld,%ld,200,150);\n", r.left, r.top) +
                                       "\tZUL_SetForeground(ZULMAINWINDOW);\n");
        gui::OnWorker([] { ZUL_CloseLogs(); });
    });
}

// The control window's Window Info opens text window 0 when no text window
// is current, and the report appears there.
TEST(TextInfo, ControlWindowRouteOpensTextWindowZero)
{
    gui::RunFramework(nullptr, nullptr, [] {
        ASSERT_TRUE(gui::SetClipboardAnsi("old"));
        const DWORD seq = GetClipboardSequenceNumber();
        ASSERT_EQ(ZUL_TextSlots[0].used, 0);
        gui::OnMain([] { ShowWindowInfo(); });
        ASSERT_TRUE(gui::WaitFor([] { return ZUL_TextSlots[0].used == 1; }));
        ASSERT_TRUE(WaitWorkerClipboard(seq));
        EXPECT_NE(gui::ClipboardText().find("\tZUL_OpenTextWindow(0,"), std::string::npos);
        EXPECT_EQ(ZUL_CurrentTextWindow, 0);
    });
}

// Ctrl+W in the control window reports in the current text window.
TEST(TextInfo, ControlWindowCtrlWReportsInTheCurrentTextWindow)
{
    gui::RunFramework(nullptr, nullptr, [] {
        std::string dir = UseOwnLogDir("text_info_control");
        OpenOnWorker(0, 0, 0, 300, 200);
        OpenOnWorker(2, 320, 0, 300, 200);
        gui::OnWorker([] { ZUL_StartLog(2); });
        ASSERT_TRUE(gui::SetClipboardAnsi("old"));
        const DWORD seq = GetClipboardSequenceNumber();
        KeyInto(gui::ControlWindow(), 'W', VK_CONTROL);
        EXPECT_TRUE(WaitLogHolds(dir, 2, "******* Window information *******\n[Text Window]\n 0 X:0 Y:0 W:300 H:200\n"));
        ASSERT_TRUE(WaitWorkerClipboard(seq));
        EXPECT_NE(gui::ClipboardText().find("\tZUL_OpenTextWindow(2,320,0,300,200);\n"), std::string::npos);
        gui::OnWorker([] { ZUL_CloseLogs(); });
    });
}

HGLOBAL WINAPI FailingGlobalAlloc(UINT, SIZE_T)
{
    return nullptr;
}

// No confirmation in window 0 (logging into dir): the report, with one text
// window, ends with the asterisks on its fourth line.
void ExpectNoConfirmation(const std::string &dir)
{
    const std::string log = LogContent(dir, 0), end = Crlf("**********************************\n");
    ASSERT_GE(log.size(), end.size());
    EXPECT_EQ(log.substr(log.size() - end.size()), end);
    EXPECT_EQ(Slot(0).cursorY, 4 * Slot(0).cellHeight);
}

TEST(TextInfo, NoMemoryForTheClipboardShowsTheMessageAndLeavesItEmpty)
{
    gui::RunFramework(nullptr, nullptr, [] {
        std::string dir = UseOwnLogDir("text_info_nomemory");
        OpenInCells(0, 0, 0, 40, 8);
        gui::OnWorker([] {
            ZUL_StartLog(0);
            TextCalls.globalAlloc = FailingGlobalAlloc;
        });
        ASSERT_TRUE(gui::SetClipboardAnsi("old"));
        KeyInto(TextHwnd(0), 'W', VK_CONTROL);
        EXPECT_EQ(gui::AnswerBox(L"Pause"), L"GlobalAlloc() failed. (ID_INFO)");
        gui::OnWorker([] { TextCalls.globalAlloc = GlobalAlloc; });
        bool present = true;
        gui::ClipboardText(&present);
        EXPECT_FALSE(present);
        ExpectNoConfirmation(dir);
        gui::OnWorker([] { ZUL_CloseLogs(); });
    });
}

TEST(TextInfo, BusyClipboardKeepsItsContent)
{
    gui::RunFramework(nullptr, nullptr, [] {
        std::string dir = UseOwnLogDir("text_info_busy");
        OpenInCells(0, 0, 0, 40, 8);
        // Colours of the window's own: when they are back, the report,
        // clipboard attempt included, is over.
        gui::OnWorker([] {
            ZUL_StartLog(0);
            ZUL_PushTextColor(0x00FFFF, 0x400000);
        });
        ASSERT_TRUE(gui::SetClipboardAnsi("old"));
        // Held by a window of the test thread (the clipboard tells its users
        // apart by their windows).
        HWND holder = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        ASSERT_NE(holder, nullptr);
        ASSERT_TRUE(OpenClipboard(holder));
        gui::PostCommand(TextHwnd(0), 1045);
        EXPECT_TRUE(WaitLogHolds(dir, 0, "**********************************\n"));
        EXPECT_TRUE(gui::WaitFor([] { return Slot(0).textColor == 0x00FFFF && Slot(0).backColor == 0x400000; }));
        CloseClipboard();
        DestroyWindow(holder);
        EXPECT_EQ(gui::ClipboardText(), "old");
        EXPECT_EQ(Slot(0).cursorY, 4 * Slot(0).cellHeight);    // no confirmation
        gui::OnWorker([] { ZUL_CloseLogs(); });
    });
}

HANDLE WINAPI RefusingSetClipboardData(UINT, HANDLE)
{
    return nullptr;
}

// A clipboard that does not take the text: no confirmation that it did.
TEST(TextInfo, RefusedClipboardTextIsNotConfirmed)
{
    gui::RunFramework(nullptr, nullptr, [] {
        std::string dir = UseOwnLogDir("text_info_refused");
        OpenInCells(0, 0, 0, 40, 8);
        gui::OnWorker([] {
            ZUL_StartLog(0);
            ZUL_PushTextColor(0x00FFFF, 0x400000);
            TextCalls.setClipboardData = RefusingSetClipboardData;
        });
        ASSERT_TRUE(gui::SetClipboardAnsi("old"));
        const DWORD seq = GetClipboardSequenceNumber();
        gui::PostCommand(TextHwnd(0), 1045);
        // The clipboard was emptied for the text, then the colours came back.
        ASSERT_TRUE(WaitWorkerClipboard(seq));
        EXPECT_TRUE(gui::WaitFor([] { return Slot(0).textColor == 0x00FFFF && Slot(0).backColor == 0x400000; }));
        gui::OnWorker([] { TextCalls.setClipboardData = SetClipboardData; });
        bool present = true;
        gui::ClipboardText(&present);
        EXPECT_FALSE(present);
        ExpectNoConfirmation(dir);
        gui::OnWorker([] { ZUL_CloseLogs(); });
    });
}

// A label whose escaped form cannot fit one line ends the source at the
// line before it with a comment; the last line is still there.
TEST(TextInfo, OverLongLineCutsTheSourceAtAWholeLine)
{
    gui::RunFramework(nullptr, nullptr, [] {
        OpenOnWorker(0, 0, 400, 300, 200);
        gui::OnWorker([] {
            ZUL_OpenButtonBox(600, 20, 1, 2);
            ZUL_SetButtonBoxTitle(0, std::string(255, '"').c_str());
            ZUL_SetButtonBoxTitle(1, "fine");
            ZUL_SelectTextWindow(0);
        });
        ASSERT_TRUE(gui::SetClipboardAnsi("old"));
        const DWORD seq = GetClipboardSequenceNumber();
        gui::PostCommand(TextHwnd(0), 1045);
        ASSERT_TRUE(WaitWorkerClipboard(seq));
        std::string text = gui::ClipboardText();
        RECT c;
        GetClientRect(ButtonBoxWindow(), &c);
        const std::string resize = Fmt("\tZUL_ResizeButtonBox(%ld,%ld);\n", c.right, c.bottom);
        const std::string tail = resize + SOURCE_CUT_LINE_COMMENT + SOURCE_LAST_LINE;
        ASSERT_GE(text.size(), tail.size());
        EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
        EXPECT_EQ(text.find("fine"), std::string::npos);
    });
}

}  // namespace
