// The example program (examples/edges) under the real framework: its windows,
// a dropped picture, presses of "edges" with thresholds typed into the input
// box, the edges compared with a Sobel filter computed here from the picture
// as generated, and what it prints.  The child "example_outside" starts a
// built copy of an example as its own process and checks its windows and
// its exit (the test of the installed package runs it).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "composer_support.h"
#include "examples/edges/edges.h"
#include "app/app.h"

using namespace composertest;

namespace {

const int kWidth = 96, kHeight = 64;
const int kEdgesButton = 0, kEndButton = 1;

std::string Here(const std::string &name) { return CurrentDirectory() + "\\" + name; }

// The filter as the example's comments define it, written from the
// definition: grey = (77 R + 151 G + 28 B) / 256, Sobel kernels over the
// grey levels with positions outside taken from the nearest border pixel,
// strength |gx| + |gy|, white above the threshold.
std::vector<unsigned> ExpectedEdges(int threshold, int *edgeCount)
{
    std::vector<int> grey((size_t)kWidth * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            unsigned c = StereoPairColor(x, y, kWidth, kHeight);
            grey[(size_t)y * kWidth + x] = (int)(77 * (c >> 16 & 255) + 151 * (c >> 8 & 255) + 28 * (c & 255)) / 256;
        }
    static const int kx[3][3] = {{-1, 0, 1}, {-2, 0, 2}, {-1, 0, 1}};
    static const int ky[3][3] = {{-1, -2, -1}, {0, 0, 0}, {1, 2, 1}};
    std::vector<unsigned> out((size_t)kWidth * kHeight);
    *edgeCount = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            int gx = 0, gy = 0;
            for (int j = 0; j < 3; ++j)
                for (int i = 0; i < 3; ++i) {
                    int sx = std::min(std::max(x + i - 1, 0), kWidth - 1);
                    int sy = std::min(std::max(y + j - 1, 0), kHeight - 1);
                    gx += kx[j][i] * grey[(size_t)sy * kWidth + sx];
                    gy += ky[j][i] * grey[(size_t)sy * kWidth + sx];
                }
            bool edge = std::abs(gx) + std::abs(gy) > threshold;
            out[(size_t)y * kWidth + x] = edge ? 0xFFFFFFu : 0u;
            *edgeCount += edge;
        }
    return out;
}

std::vector<unsigned> ImagePixels(int slot)
{
    std::vector<unsigned> pixels;
    gui::OnWorker([&] {
        const ImageSlot &s = ZUL_ImageSlots[slot];
        if (s.used && s.bits == 32)
            for (int i = 0; i < s.width * s.height; ++i) pixels.push_back(ZUL_Pixels32[slot][i] & 0xFFFFFF);
    });
    return pixels;
}

// What the example prints into text window 0 goes into a log file too.
void StartLog(const std::string &path)
{
    gui::OnWorker([&] {
        ZUL_TextSlots[0].logFile = std::fopen(path.c_str(), "wb");
        ZUL_TextSlots[0].logState = 1;
    });
}

std::string LogText(const std::string &path)
{
    gui::OnWorker([] { std::fflush(static_cast<FILE *>(ZUL_TextSlots[0].logFile)); });
    return gui::ReadFileText(path);
}

bool LogShows(const std::string &path, const std::string &line)
{
    return gui::WaitFor([&] { return LogText(path).find(line) != std::string::npos; });
}

// The user types a threshold into the field and clicks "edges": the click
// takes the focus from the field, which hands the typed value to the box.
void TypeThresholdAndPressEdges(const wchar_t *text)
{
    gui::OnWorker([&] {
        SetFocus(Field(0));
        SetWindowTextW(Field(0), text);
    });
    Press(kEdgesButton);
}

bool StartRunOf(HWND control)
{
    gui::PostCommand(control, CMD_START);
    return gui::WaitFor([] { return RunActive.load() == 1; });
}

bool RunEnds() { return gui::WaitFor([] { return RunActive.load() == 0; }); }

} // namespace

TEST(ExampleProgram, SetupOpensItsWindowsAndEachPressFiltersThePicture)
{
    const std::string picture = Here("edges_picture.bmp"), log = Here("edges_run.log");
    ASSERT_TRUE(WriteStereoPairBmp(picture, kWidth, kHeight));
    gui::RunFramework(EdgesSetup, EdgesMain, [&] {
        ASSERT_TRUE(ZUL_TextSlots[0].used);
        ASSERT_NE(InputBox.window, nullptr);
        EXPECT_EQ(InputBox.itemCount, 1);
        EXPECT_EQ(gui::WindowText(InputBox.labels[0]), L"Threshold");
        EXPECT_EQ(FieldText(0), L"200");
        ASSERT_NE(ButtonBox.window, nullptr);
        ASSERT_EQ(ButtonBox.buttonCount, 2);
        EXPECT_EQ(gui::WindowText(Button(kEdgesButton)), L"edges");
        EXPECT_EQ(gui::WindowText(Button(kEndButton)), L"end");
        StartLog(log);

        DropOnControlWindow({gui::Widen(picture)});
        ASSERT_TRUE(Used(0));
        ASSERT_TRUE(StartRunOf(gui::ControlWindow()));

        int counts[2] = {0, 0};
        const wchar_t *typed[2] = {L"300", L"120"};
        const int thresholds[2] = {300, 120};
        for (int k = 0; k < 2; ++k) {
            TypeThresholdAndPressEdges(typed[k]);
            const std::vector<unsigned> expected = ExpectedEdges(thresholds[k], &counts[k]);
            EXPECT_TRUE(gui::WaitFor([&] { return ImagePixels(1) == expected; }))
                << "threshold " << thresholds[k];
            EXPECT_STREQ(ZUL_ImageSlots[1].name, "edges");
            EXPECT_EQ(ZUL_ImageSlots[1].width, kWidth);
            EXPECT_EQ(ZUL_ImageSlots[1].height, kHeight);
            EXPECT_EQ(gui::WindowRect(ZUL_ImageSlots[1].hwnd).left, gui::WindowRect(ZUL_ImageSlots[0].hwnd).right)
                << "the edges open beside the picture";
            char line[128];
            std::snprintf(line, sizeof line, "000 edges_picture.bmp: %d of %d pixels are edges above %d.\n",
                          counts[k], kWidth * kHeight, thresholds[k]);
            EXPECT_TRUE(LogShows(log, line)) << line << "\nprinted:\n" << LogText(log);
        }
        EXPECT_GT(counts[0], 0);
        EXPECT_LT(counts[0], counts[1]) << "a lower threshold finds more edges";
        EXPECT_LT(counts[1], kWidth * kHeight);
        EXPECT_EQ(ImagePixels(0).size(), (size_t)kWidth * kHeight) << "the picture stays open";

        Press(kEndButton);
        EXPECT_TRUE(RunEnds());
        EXPECT_TRUE(LogShows(log, "Run ended.\n"));
    });
}

static int Occurrences(const std::string &text, const std::string &part)
{
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST(ExampleProgram, WithoutAPictureItSaysWhatToDoAndStopEndsTheRun)
{
    const std::string log = Here("edges_nopicture.log");
    const std::string hint = "No picture in image 0: end the run, drop one on the control window, press Start.\n";
    gui::RunFramework(EdgesSetup, EdgesMain, [&] {
        StartLog(log);
        // "end" pressed between runs is forgotten: the next run goes on.
        Press(kEndButton);
        ASSERT_TRUE(StartRunOf(gui::ControlWindow()));
        Press(kEdgesButton);
        EXPECT_TRUE(LogShows(log, hint));
        EXPECT_EQ(RunActive.load(), 1);
        EXPECT_FALSE(Used(1));
        gui::PostCommand(gui::ControlWindow(), CMD_STOP);
        EXPECT_TRUE(RunEnds());
        EXPECT_TRUE(LogShows(log, "Run ended.\n"));

        // An 8-bit image 0 is no picture for the filter either: its memory
        // holds a byte per pixel, not a word.
        int created = -1;
        gui::OnWorker([&] { created = ZUL_CreateImage8(0, "000", 0, 0, 64, 48, 100); });
        ASSERT_EQ(created, 0);
        ASSERT_TRUE(StartRunOf(gui::ControlWindow()));
        Press(kEdgesButton);
        EXPECT_TRUE(gui::WaitFor([&] { return Occurrences(LogText(log), hint) == 2; }));
        EXPECT_FALSE(Used(1));
        Press(kEndButton);
        EXPECT_TRUE(RunEnds());
    });
}

TEST(ExampleProgram, AnotherPictureInImageOneIsKept)
{
    const std::string first = Here("edges_first.bmp"), second = Here("edges_second.bmp");
    const std::string log = Here("edges_taken.log");
    ASSERT_TRUE(WriteStereoPairBmp(first, kWidth, kHeight));
    ASSERT_TRUE(WriteStereoPairBmp(second, 40, 30));
    gui::RunFramework(EdgesSetup, EdgesMain, [&] {
        StartLog(log);
        DropOnControlWindow({gui::Widen(first), gui::Widen(second)});
        ASSERT_TRUE(Used(1));
        const std::vector<unsigned> before = ImagePixels(1);
        ASSERT_TRUE(StartRunOf(gui::ControlWindow()));
        Press(kEdgesButton);
        EXPECT_TRUE(LogShows(log, "Image 1 is taken by another picture or cannot be opened.\n"));
        EXPECT_STREQ(ZUL_ImageSlots[1].name, "001 edges_second.bmp");
        EXPECT_EQ(ImagePixels(1), before);
        Press(kEndButton);
        EXPECT_TRUE(RunEnds());
    });
}

TEST(ExampleProgram, EdgesOfAPictureTooWideForASecondWindowBesideOpenOverIt)
{
    const std::string wide = Here("edges_wide.bmp");
    const int width = GetSystemMetrics(SM_CXSCREEN) * 3 / 4;
    ASSERT_TRUE(WriteStereoPairBmp(wide, width, 40));
    gui::RunFramework(EdgesSetup, EdgesMain, [&] {
        DropOnControlWindow({gui::Widen(wide)});
        ASSERT_TRUE(Used(0));
        ASSERT_TRUE(StartRunOf(gui::ControlWindow()));
        Press(kEdgesButton);
        ASSERT_TRUE(gui::WaitFor([] { return Used(1); }));
        const RECT picture = gui::WindowRect(ZUL_ImageSlots[0].hwnd), edges = gui::WindowRect(ZUL_ImageSlots[1].hwnd);
        EXPECT_EQ(edges.left, picture.left + 40);
        EXPECT_EQ(edges.top, picture.top + 40);
        EXPECT_LE(edges.right, GetSystemMetrics(SM_CXSCREEN));
        Press(kEndButton);
        EXPECT_TRUE(RunEnds());
    });
}

namespace {

struct ProcessWindows {
    HWND control = nullptr, text = nullptr, inputBox = nullptr, buttonBox = nullptr;
};

BOOL CALLBACK CollectWindow(HWND hwnd, LPARAM param)
{
    auto *found = reinterpret_cast<std::pair<DWORD, ProcessWindows> *>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid != found->first) return TRUE;
    wchar_t name[64] = {};
    GetClassNameW(hwnd, name, 64);
    std::wstring cls = name;
    if (cls.compare(0, 9, L"zulkan_mw") == 0) found->second.control = hwnd;
    if (cls == L"zul_twi") found->second.text = hwnd;
    if (cls == L"zul_ib") found->second.inputBox = hwnd;
    if (cls == L"zul_bb") found->second.buttonBox = hwnd;
    return TRUE;
}

ProcessWindows WindowsOfProcess(DWORD pid)
{
    std::pair<DWORD, ProcessWindows> found(pid, ProcessWindows());
    EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&found));
    return found.second;
}

// Texts of a window's children of one class, in creation order.
std::vector<std::wstring> ChildTexts(HWND parent, const wchar_t *className)
{
    std::vector<std::wstring> texts;
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t name[64] = {};
        GetClassNameW(child, name, 64);
        if (lstrcmpiW(name, className) == 0) texts.push_back(gui::WindowText(child));
    }
    return texts;
}

// Empty when the example process shows the windows its setup opens: edges
// opens a text window and both boxes, measure (withBoxes false) a text
// window only.
std::string WhatIsMissing(DWORD pid, bool withBoxes)
{
    ProcessWindows w = WindowsOfProcess(pid);
    if (!w.control || !IsWindowVisible(w.control)) return "no control window";
    if (!w.text) return "no text window";
    if (!withBoxes) return w.inputBox || w.buttonBox ? "boxes the program does not open" : "";
    if (!w.inputBox) return "no input box";
    if (!w.buttonBox) return "no button box";
    if (ChildTexts(w.inputBox, L"Static") != std::vector<std::wstring>{L"Threshold"}) return "input box not labelled";
    if (ChildTexts(w.inputBox, L"Edit") != std::vector<std::wstring>{L"200"}) return "no threshold 200";
    if (ChildTexts(w.buttonBox, L"Button") != std::vector<std::wstring>{L"edges", L"end"}) return "buttons not labelled";
    return "";
}

// Starts the program, waits for its windows, chooses Exit and expects exit
// code 0; 0 when all of it held.
int CheckProgramOutside(const std::wstring &exe)
{
    const bool withBoxes = exe.find(L"measure") == std::wstring::npos;
    HANDLE process = gui::StartProcess(exe);
    if (!process) {
        std::fprintf(stderr, "example_outside: cannot start the program\n");
        return 3;
    }
    const DWORD pid = GetProcessId(process);
    std::string missing;
    gui::WaitFor([&] { return (missing = WhatIsMissing(pid, withBoxes)).empty(); }, 20000);
    HWND control = WindowsOfProcess(pid).control;
    if (control) PostMessageW(control, WM_COMMAND, CMD_EXIT, 0);
    DWORD code = gui::WaitExit(process, 15000);
    if (code == STILL_ACTIVE) TerminateProcess(process, 97);
    CloseHandle(process);
    if (!missing.empty()) {
        std::fprintf(stderr, "example_outside: %s\n", missing.c_str());
        return 4;
    }
    if (code != 0) {
        std::fprintf(stderr, "example_outside: exit code %lu after Exit\n", (unsigned long)code);
        return 5;
    }
    std::printf("example_outside: windows shown, exit code 0\n");
    return 0;
}

} // namespace

// "gui_tests.exe --zul-child=example_outside" with ZUL_EXAMPLE_EXE naming the
// program (a Windows path); a program whose name holds "measure" is the
// measuring example.
ZUL_CHILD(example_outside)
{
    const char *exe = std::getenv("ZUL_EXAMPLE_EXE");
    if (!exe || !*exe) {
        std::fprintf(stderr, "example_outside: ZUL_EXAMPLE_EXE is not set\n");
        return 2;
    }
    return CheckProgramOutside(gui::Widen(exe));
}
