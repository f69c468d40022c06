// Files whose names the ANSI code page cannot hold: loaded by their wide
// path, they give what the same file gives by its ANSI path, on the control
// window and on an image window alike.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "composer_support.h"
#include "files_support.h"
#include "harness.h"

using namespace filestest;

namespace {

// Copies test file name to folder\wideName; the copy's full wide path.
std::wstring CopyAs(const std::string &folder, const char *name, const std::wstring &wideName)
{
    std::wstring path = gui::Widen(folder) + L"\\" + wideName;
    EXPECT_TRUE(CopyFileW(gui::Widen(Data(name)).c_str(), path.c_str(), FALSE)) << name;
    return path;
}

void DropOnImageWindow(int slot, const std::wstring &path)
{
    SendMessageW(ZUL_ImageSlots[slot].hwnd, WM_DROPFILES, reinterpret_cast<WPARAM>(gui::MakeDrop({path})), 0);
}

// Katakana, which code page 1252 cannot hold at all, and A with macron, which
// it holds only as the look-alike "A".
const wchar_t kKatakana[] = L"\u30d4\u30af\u30c1\u30e3";
const wchar_t kMacronA[] = L"\u0100";

// The control window's drop opens the file by its wide path: every word of
// the new image is the word an ANSI load of the same file into an image of
// that size gives, fourth byte cleared.
TEST(FilesWidePath, ControlWindowDropGivesTheWordsOfTheAnsiLoad)
{
    if (GetACP() != 1252)
        GTEST_SKIP() << "needs the Western ANSI code page";
    std::string folder = FreshFolder("files_widepath_control");
    std::wstring wide = CopyAs(folder, "pattern7x5.png", std::wstring(kKatakana) + L".png");
    gui::RunFramework(nullptr, nullptr, [&] {
        composertest::DropOnControlWindow({wide});
        ASSERT_TRUE(ImageSlotUsed(0));
        ASSERT_EQ(Create(1, 32, kPatternW, kPatternH), 0);
        Fill32(1, 0xFF123456);
        ASSERT_EQ(Load(Data("pattern7x5.png")), 0);
        std::vector<unsigned int> byWide = Pixels32(0), byAnsi = Pixels32(1);
        ASSERT_EQ(byWide.size(), byAnsi.size());
        for (size_t i = 0; i < byAnsi.size(); i++) {
            EXPECT_EQ(byAnsi[i], static_cast<unsigned int>(Pattern(i % kPatternW, i / kPatternW))) << i;
            EXPECT_EQ(byWide[i], byAnsi[i]) << "pixel " << i;
        }
    });
}

// A drop on an image window follows the control window's rule: a name whose
// ANSI form is not exact loads by its wide path, never by a look-alike
// ("A.png", a different picture, lies beside "\u0100.png"), and gives what
// the ANSI load gives: the file's words, its colour table in an 8-bit image,
// and an unreadable file leaves the image as it was.
TEST(FilesWidePath, ImageWindowDropLoadsByTheWidePathAsTheAnsiLoadDoes)
{
    if (GetACP() != 1252)
        GTEST_SKIP() << "needs the Western ANSI code page";
    std::string folder = FreshFolder("files_widepath_image");
    CopyAs(folder, "quads16.jpg", L"A.png");
    std::wstring macron = CopyAs(folder, "pattern7x5.png", std::wstring(kMacronA) + L".png");
    std::wstring katakana = CopyAs(folder, "pattern7x5.png", std::wstring(kKatakana) + L".png");
    std::wstring indexed = CopyAs(folder, "indexed7x5.png", std::wstring(kKatakana) + L"8.png");
    std::vector<std::wstring> unreadable;
    for (const char *name : {"truncated.png", "truncated.jpg", "not_an_image.png", "empty.png"})
        unreadable.push_back(CopyAs(folder, name, std::wstring(kKatakana) + gui::Widen(name)));
    gui::RunFramework(nullptr, nullptr, [&] {
        for (int slot : {0, 1}) {
            ASSERT_EQ(Create(slot, 32, kPatternW, kPatternH), 0);
            Fill32(slot, 0xFF123456);
        }
        DropOnImageWindow(0, macron);
        DropOnImageWindow(1, katakana);
        for (int slot : {0, 1}) {
            std::vector<unsigned int> px = Pixels32(slot);
            for (size_t i = 0; i < px.size(); i++)
                EXPECT_EQ(px[i], static_cast<unsigned int>(Pattern(i % kPatternW, i / kPatternW)))
                    << "slot " << slot << " pixel " << i;
        }

        ASSERT_EQ(Create(2, 8, kPatternW, kPatternH), 0);
        ASSERT_EQ(Create(3, 8, kPatternW, kPatternH), 0);
        ASSERT_EQ(Load(Data("indexed7x5.png")), 0);
        DropOnImageWindow(2, indexed);
        EXPECT_EQ(Bytes8(2), Bytes8(3));
        EXPECT_EQ(Palette(2), Palette(3));

        std::vector<unsigned int> before = Pixels32(0);
        std::vector<unsigned char> before8 = Bytes8(2);
        std::vector<int> palette8 = Palette(2);
        for (const std::wstring &path : unreadable) {
            DropOnImageWindow(0, path);
            DropOnImageWindow(2, path);
            EXPECT_EQ(Pixels32(0), before);
            EXPECT_EQ(Bytes8(2), before8);
            EXPECT_EQ(Palette(2), palette8);
        }
        EXPECT_EQ(gui::OnWorkerResult([] { return ZUL_CurrentImage; }), 3);
    });
}

}  // namespace
