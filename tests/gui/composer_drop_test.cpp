// Files dropped on the control window: each picture opens in the next free
// image slot, named after the slot and the file; other files are skipped.
#include <gtest/gtest.h>

#include <string>

#include "composer_support.h"
#include "app/app.h"

using namespace composertest;

namespace {

std::string Here(const std::string &name) { return CurrentDirectory() + "\\" + name; }

std::wstring Picture(const std::string &name, int width = 40, int height = 30)
{
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and so cannot
    // stand in a function that returns a string.
    EXPECT_TRUE(WriteStereoPairBmp(Here(name), width, height));
    return gui::Widen(Here(name));
}

// The slot is created on the worker thread. The result starts at -1, so a call that never ran
// cannot pass for the 0 the tests require.
int CreateOnWorker(int slot, const char *name)
{
    int result = -1;
    gui::OnWorker([&] { result = ZUL_CreateImage(slot, name, 0, 0, 20, 20, 100); });
    return result;
}

// Counts pixels that differ from the formula the file was written with. The top byte is masked
// off, as the formula yields only 24 colour bits. Width and height must be those of the written
// picture: they set both the row step and the expected colours.
int LoadedMismatches(int slot, int width, int height)
{
    int mismatches = 0;
    gui::OnWorker([&] {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if ((ZUL_Pixels32[slot][x + y * width] & 0xFFFFFF) != StereoPairColor(x, y, width, height))
                    ++mismatches;
    });
    return mismatches;
}

} // namespace

TEST(ControlWindowDrop, ATextFileIsSkippedAndThePictureOpensInTheFirstFreeSlot)
{
    std::string text = Here("notes.txt");
    FILE *f = std::fopen(text.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("not a picture\n", f);
    std::fclose(f);
    std::wstring picture = Picture("picture.bmp", 64, 48);
    gui::RunFramework(nullptr, nullptr, [&] {
        // Occupying slot 5 makes it the current image while slot 0 stays free, so a drop that
        // changed the current image would show.
        ASSERT_EQ(CreateOnWorker(5, "mine"), 0);
        ASSERT_EQ(ZUL_CurrentImage, 5);
        DropOnControlWindow({gui::Widen(text), picture});
        ASSERT_TRUE(Used(0));
        EXPECT_STREQ(ZUL_ImageSlots[0].name, "000 picture.bmp");
        EXPECT_EQ(ZUL_ImageSlots[0].width, 64);
        EXPECT_EQ(ZUL_ImageSlots[0].height, 48);
        EXPECT_EQ(ZUL_ImageSlots[0].bits, 32);
        EXPECT_FALSE(Used(1)) << "the text file opened nothing";
        EXPECT_EQ(LoadedMismatches(0, 64, 48), 0);
        EXPECT_EQ(ZUL_CurrentImage, 5) << "the current image is the same before and after";
    });
}

TEST(ControlWindowDrop, PicturesShareOneSlotCounterAndSkipSlotsInUse)
{
    // The widths differ so that each slot can be matched to its file.
    std::wstring a = Picture("a.bmp", 30, 20), b = Picture("b.bmp", 31, 21), c = Picture("c.bmp", 32, 22);
    gui::RunFramework(nullptr, nullptr, [&] {
        ASSERT_EQ(CreateOnWorker(0, "taken"), 0);
        ASSERT_EQ(CreateOnWorker(2, "taken too"), 0);
        DropOnControlWindow({a, b, c});
        // With 0 and 2 taken, the three files land in 1, 3 and 4. The prefix is the slot number,
        // not the place in the drop: the second file gets 003.
        struct Expect { int slot; const char *name; int width; } expected[] = {
            {1, "001 a.bmp", 30}, {3, "003 b.bmp", 31}, {4, "004 c.bmp", 32}};
        for (const Expect &e : expected) {
            ASSERT_TRUE(Used(e.slot)) << e.slot;
            EXPECT_STREQ(ZUL_ImageSlots[e.slot].name, e.name);
            EXPECT_EQ(ZUL_ImageSlots[e.slot].width, e.width);
        }
        EXPECT_STREQ(ZUL_ImageSlots[0].name, "taken");
        EXPECT_FALSE(Used(5));
        EXPECT_EQ(ZUL_CurrentImage, 2);
    });
}

TEST(ControlWindowDrop, ALongFileNameGivesAWindowNameCutTo255Bytes)
{
    // 250 letters and ".bmp" at the root of drive C: the path fits 260
    // characters, "000 " and the name do not fit a window name.
    std::string name(250, 'n');
    name += ".bmp";
    std::string path = "C:\\" + name;
    ASSERT_TRUE(WriteStereoPairBmp(path, 24, 16));
    gui::RunFramework(nullptr, nullptr, [&] {
        DropOnControlWindow({gui::Widen(path)});
        ASSERT_TRUE(Used(0));
        // "000 " and the 254-character file name make 258, so the cut drops "bmp" and the name
        // ends in the dot.
        std::string expected = ("000 " + name).substr(0, 255);
        EXPECT_EQ(std::string(ZUL_ImageSlots[0].name), expected);
        EXPECT_EQ(LoadedMismatches(0, 24, 16), 0) << "the picture is loaded from the full path";
    });
    // This picture lies outside the working directory, so the test removes it itself.
    DeleteFileA(path.c_str());
}

TEST(ControlWindowDrop, APathLongerThan260CharactersIsSkipped)
{
    // Folders nested below the working directory until the path is long.
    std::wstring dir = L"\\\\?\\" + gui::Widen(CurrentDirectory());
    for (int i = 0; i < 3; ++i) {
        dir += L"\\" + std::wstring(90, (wchar_t)(L'a' + i));
        CreateDirectoryW(dir.c_str(), nullptr);
    }
    std::wstring longFile = dir + L"\\deep.bmp";
    std::wstring shortFile = Picture("short.bmp", 20, 10);
    ASSERT_TRUE(CopyFileW(shortFile.c_str(), longFile.c_str(), FALSE));
    // Drops the four-character prefix, so the control window receives an ordinary long path.
    std::wstring longPath = longFile.substr(4);
    ASSERT_GT(longPath.size(), 260u);
    gui::RunFramework(nullptr, nullptr, [&] {
        DropOnControlWindow({longPath, shortFile});
        ASSERT_TRUE(Used(0)) << "the file after it still opens";
        EXPECT_STREQ(ZUL_ImageSlots[0].name, "000 short.bmp");
        EXPECT_FALSE(Used(1));
    });
}
