// zulcompose.exe beside the real composer: for the same pair and parameters
// it writes exactly the pixels that "cap" saves, with the defaults and with
// AA, reverse, gap, pos, Width and Pitch changed through the controls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "composer/composer.h"
#include "composer/console/cores.h"
#include "composer_support.h"
#include "image/codec.h"

using namespace composertest;

namespace {

// Runs zulcompose with the arguments; its exit code.
DWORD RunZulcompose(const std::wstring &args)
{
    HANDLE process = gui::StartProcess(ZulcomposeExePath(), args);
    if (!process) return (DWORD)-1;
    DWORD code = gui::WaitExit(process, 60000);
    CloseHandle(process);
    return code;
}

// An image file decoded by the codec into 0x00RRGGBB words; empty when it
// cannot be read (yet).
std::vector<unsigned> DecodeFile(const std::wstring &path, int *width, int *height)
{
    std::vector<unsigned> pixels;
    *width = *height = 0;
    CodecImage image = CodecLoadFile(path.c_str());
    CodecGetSize(image, width, height);
    if (!image || *width <= 0 || *height <= 0) {
        CodecRelease(image);
        return pixels;
    }
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = *width;
    info.bmiHeader.biHeight = -*height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void *bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap && bits) {
        HGDIOBJ old = SelectObject(dc, bitmap);
        if (CodecDrawImage(image, dc, 0, 0, *width, *height) == 0) {
            GdiFlush();
            const unsigned *p = static_cast<const unsigned *>(bits);
            pixels.assign(p, p + (size_t)*width * *height);
            for (unsigned &v : pixels) v &= 0xFFFFFFu;
        }
        SelectObject(dc, old);
        DeleteObject(bitmap);
    }
    DeleteDC(dc);
    CodecRelease(image);
    return pixels;
}

// Presses "cap" and moves the file it saves to `name` once it is complete.
bool Capture(const std::string &folder, const std::string &name)
{
    const std::string cap = folder + "\\lenti_test.png";
    DeleteFileA(cap.c_str());
    Press(BUTTON_CAP);
    int w = 0, h = 0;
    bool done = gui::WaitFor([&] { return !DecodeFile(gui::Widen(cap), &w, &h).empty(); }, 20000);
    return done && MoveFileExA(cap.c_str(), (folder + "\\" + name).c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

int Differences(const std::wstring &a, const std::wstring &b, int *width, int *height)
{
    int wa, ha, wb, hb;
    std::vector<unsigned> pa = DecodeFile(a, &wa, &ha), pb = DecodeFile(b, &wb, &hb);
    *width = wb;
    *height = hb;
    if (pa.empty() || wa != wb || ha != hb) return -1;
    int n = 0;
    for (size_t i = 0; i < pa.size(); ++i) n += pa[i] != pb[i];
    return n;
}

} // namespace

TEST(ZulcomposeGui, WritesThePixelsCapSavesForTheSameParameters)
{
    const std::string folder = EnterOwnFolder("zulcompose_cap");
    std::wstring pair = MakePair("pair_zc.bmp", 1000, 300);
    const std::wstring dir = gui::Widen(folder) + L"\\";
    gui::RunFramework(ComposerSetup, ComposerMain, [&] {
        DropOnControlWindow({pair});
        ASSERT_TRUE(StartRun());
        ASSERT_TRUE(Capture(folder, "cap_default.png"));

        // Presses of one button within a pass count once: each waits for its value.
        Press(BUTTON_AA);
        Press(BUTTON_REVERSE);
        Press(BUTTON_GAP_PLUS);
        Press(BUTTON_POS_MINUS);
        ASSERT_TRUE(gui::WaitFor([] { return Composer.aa == 1 && Composer.reverse == 1 && Composer.gap == 1 && Composer.pos == -1; }));
        Press(BUTTON_POS_MINUS);
        ASSERT_TRUE(gui::WaitFor([] { return Composer.pos == -2; }));
        TypeIntoField(ITEM_WIDTH, L"641");
        TypeIntoField(ITEM_PITCH, L"9.5");
        ASSERT_TRUE(gui::WaitFor([] {
            Snapshot s = Take();
            return s.outWidth == 641 && s.pitch == 9.5;
        }, 30000));
        ASSERT_TRUE(Capture(folder, "cap_options.png"));
        Press(BUTTON_BREAK);
        EXPECT_TRUE(gui::WaitFor([] { return RunActive.load() == 0; }, 30000));

        int w = 0, h = 0;
        ASSERT_EQ(RunZulcompose(L"\"" + pair + L"\" \"" + dir + L"z_default.png\""), 0u);
        EXPECT_EQ(Differences(dir + L"cap_default.png", dir + L"z_default.png", &w, &h), 0);
        EXPECT_EQ(w, 800);
        EXPECT_EQ(h, 480);
        ASSERT_EQ(RunZulcompose(L"--aa --reverse --gap 1 --pos -2 --width 641 --height 480 --pitch 9.5 \"" + pair +
                                L"\" \"" + dir + L"z_options.png\""),
                  0u);
        EXPECT_EQ(Differences(dir + L"cap_options.png", dir + L"z_options.png", &w, &h), 0);
        EXPECT_EQ(w, 641);
        // Different parameters give a different image: the comparison sees it.
        EXPECT_NE(Differences(dir + L"cap_default.png", dir + L"z_options.png", &w, &h), 0);
    });
}

namespace {

int CoresIn(DWORD_PTR mask)
{
    int n = 0;
    for (; mask != 0; mask &= mask - 1) n++;
    return n;
}

// The lowest core of mask (0 for none).
DWORD_PTR LowestCore(DWORD_PTR mask)
{
    return mask & (~mask + 1);
}

} // namespace

// Without --threads a print takes as many threads as the cores the process
// may run on: its affinity mask, however it was narrowed, not the machine.
TEST(ZulcomposeThreads, TheDefaultCountsTheCoresTheProcessMayRunOn)
{
    HANDLE self = GetCurrentProcess();
    DWORD_PTR allowed = 0, system = 0;
    ASSERT_TRUE(GetProcessAffinityMask(self, &allowed, &system));
    EXPECT_EQ(AllowedCores(), CoresIn(allowed));
    const DWORD_PTR first = LowestCore(allowed), second = LowestCore(allowed & ~first);
    ASSERT_TRUE(SetProcessAffinityMask(self, first));
    EXPECT_EQ(AllowedCores(), 1);
    EXPECT_EQ(ThreadsForCores(AllowedCores()), 1);
    if (second != 0) {
        ASSERT_TRUE(SetProcessAffinityMask(self, first | second));
        EXPECT_EQ(AllowedCores(), 2);
        EXPECT_EQ(ThreadsForCores(AllowedCores()), 2);
    }
    EXPECT_TRUE(SetProcessAffinityMask(self, allowed));
}
