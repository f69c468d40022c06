// The file and clipboard calls of zulkan.h under the real framework: a
// file's size in every format, a file opened as a dropped file opens, the
// refusals, and the image window's Copy and Ctrl+V from a program.
#include <gtest/gtest.h>

#include "composer_support.h"
#include "files_support.h"
#include "image_support.h"

using filestest::Data;
using filestest::Pattern;
using filestest::Pixels32;
using gui::OnWorkerResult;

namespace {

// One row of the size table: the call's return value and the width and height it must leave
// behind. Refused files expect 0 x 0, so the outputs are written on failure too.
struct SizeCase {
    const char *file;
    int result, width, height;
};

TEST(ApiFiles, ImageFileSizeOfEveryFormatAMissingFileAndANonImage)
{
    const SizeCase cases[] = {
        {"pattern7x5.bmp", 0, 7, 5},  {"pattern7x5.png", 0, 7, 5}, {"pattern7x5.gif", 0, 7, 5},
        {"pattern7x5.tif", 0, 7, 5},  {"quads16.jpg", 0, 16, 16},  {"no_time_for_that_tiny.gif", 0, 14, 25},
        {"not_an_image.png", 1, 0, 0}, {"empty.png", 1, 0, 0},     {"truncated.jpg", 1, 0, 0},
        {"no_such_file.png", 1, 0, 0},
    };
    gui::RunFramework(nullptr, nullptr, [&] {
        for (const SizeCase &t : cases) {
            SCOPED_TRACE(t.file);
            const std::string path = Data(t.file);
            // Starting at -1, which is neither a real size nor the 0 a refusal must store, makes
            // an output the call left untouched show up as a failure.
            int width = -1, height = -1;
            EXPECT_EQ(OnWorkerResult([&] { return ZUL_ImageFileSize(path.c_str(), &width, &height); }), t.result);
            EXPECT_EQ(width, t.width);
            EXPECT_EQ(height, t.height);
        }
        // A null path is refused but still zeroes the output it was given, and the null height
        // pointer has to be tolerated.
        int width = -1;
        EXPECT_EQ(OnWorkerResult([&] { return ZUL_ImageFileSize(nullptr, &width, nullptr); }), 1);
        EXPECT_EQ(width, 0);
        // 300 characters is more than MAX_PATH (260). Both outputs are null here, so only the
        // return value is checked.
        const std::string tooLong(300, 'a');
        EXPECT_EQ(OnWorkerResult([&] { return ZUL_ImageFileSize(tooLong.c_str(), nullptr, nullptr); }), 1);
        EXPECT_FALSE(ZUL_ImageSlots[0].used) << "measuring opens nothing";
    });
}

// The low 24 bits of an image's pixels (the codec sets the top byte).
std::vector<unsigned> Colors(int slot)
{
    std::vector<unsigned> pixels = Pixels32(slot);
    for (unsigned &p : pixels) p &= 0xFFFFFF;
    return pixels;
}

// The expected colours in row order, x running fastest, so pixel (x, y) of the 7 x 5 pattern is
// entry y * 7 + x. Colors() yields the same order, which lets the tests compare whole vectors.
std::vector<unsigned> PatternColors()
{
    std::vector<unsigned> out;
    for (int y = 0; y < filestest::kPatternH; ++y)
        for (int x = 0; x < filestest::kPatternW; ++x) out.push_back(static_cast<unsigned>(Pattern(x, y)));
    return out;
}

TEST(ApiFiles, OpenImageFileMakesTheWindowADropMakes)
{
    const char *patterns[] = {"pattern7x5.bmp", "pattern7x5.png", "pattern7x5.gif", "pattern7x5.tif"};
    gui::RunFramework(nullptr, nullptr, [&] {
        // The same file dropped on the control window, for comparison.
        composertest::DropOnControlWindow({gui::Widen(Data("pattern7x5.png"))});
        // Slot 0 is the reference for every comparison below, so the test stops here if the drop
        // did not fill it.
        ASSERT_TRUE(ZUL_ImageSlots[0].used);
        // The four patterns go to slots 10 to 13, clear of the dropped image in slot 0 and of slot
        // 20, used for the JPEG.
        int slot = 10;
        for (const char *file : patterns) {
            SCOPED_TRACE(file);
            const std::string path = Data(file);
            ASSERT_EQ(OnWorkerResult([&] { return ZUL_OpenImageFile(slot, path.c_str()); }), 0);
            const ImageSlot &opened = ZUL_ImageSlots[slot], &dropped = ZUL_ImageSlots[0];
            ASSERT_TRUE(opened.used);
            char name[32];
            // The title is the slot in three digits and the file name without its folder: slot 10
            // gives "010 pattern7x5.bmp", 18 characters, which fits the buffer.
            std::snprintf(name, sizeof name, "%03d %s", slot, file);
            EXPECT_STREQ(opened.name, name);
            EXPECT_EQ(opened.bits, 32);
            EXPECT_EQ(opened.width, dropped.width);
            EXPECT_EQ(opened.height, dropped.height);
            // Zoom and fit are compared with the dropped window instead of fixed numbers, since
            // the rule tested is that both ways of opening agree.
            EXPECT_EQ(opened.zoom, dropped.zoom);
            EXPECT_EQ(opened.fitScreen, dropped.fitScreen);
            EXPECT_EQ(Colors(slot), PatternColors());
            EXPECT_EQ(ZUL_CurrentImage, slot) << "the new image is current";
            // Shown, not only loaded: the window's top-left pixel is red.
            EXPECT_TRUE(imagetest::WaitScreenColor(opened.hwnd, 0, 0, 0xFF0000));
            ++slot;
        }
        const std::string jpeg = Data("quads16.jpg");
        ASSERT_EQ(OnWorkerResult([&] { return ZUL_OpenImageFile(20, jpeg.c_str()); }), 0);
        EXPECT_EQ(ZUL_ImageSlots[20].width, 16);
        EXPECT_STREQ(ZUL_ImageSlots[20].name, "020 quads16.jpg");
        // The mask keeps the upper four bits of each channel: 0xFE0102 becomes 0xF00000 and
        // passes, while 0xFE1000 becomes 0xF01000 and fails.
        EXPECT_EQ(Colors(20)[0] & 0xF0F0F0, 0xF00000u) << "red block, near enough for JPEG";
    });
}

// ZUL_OpenImageFileAt puts the window's corner where it is asked, and is
// ZUL_OpenImageFile otherwise; its refusals are the same.
TEST(ApiFiles, OpenImageFileAtPlacesTheWindow)
{
    gui::RunFramework(nullptr, nullptr, [&] {
        const std::string path = Data("pattern7x5.png");
        ASSERT_EQ(OnWorkerResult([&] { return ZUL_OpenImageFileAt(3, path.c_str(), 150, 120); }), ZUL_OK);
        ASSERT_TRUE(ZUL_ImageSlots[3].used);
        RECT frame = {};
        // GetWindowRect reports the outer frame in screen coordinates, so the requested point is
        // the corner of the frame, not of the picture inside it.
        GetWindowRect(ZUL_ImageSlots[3].hwnd, &frame);
        EXPECT_EQ(frame.left, 150);
        EXPECT_EQ(frame.top, 120);
        EXPECT_STREQ(ZUL_ImageSlots[3].name, "003 pattern7x5.png");
        EXPECT_EQ(Colors(3), PatternColors());
        // The file is readable and slot 3 still holds the first window, so only the occupied slot
        // can cause this refusal.
        EXPECT_EQ(OnWorkerResult([&] { return ZUL_OpenImageFileAt(3, path.c_str(), 0, 0); }), ZUL_CREATE_SLOT_IN_USE);
        // Slot 4 is free and in range, leaving the file as the only reason to refuse. The
        // temporary path string lives until the call returns.
        EXPECT_EQ(OnWorkerResult([&] { return ZUL_OpenImageFileAt(4, Data("missing.png").c_str(), 0, 0); }),
                  ZUL_OPEN_UNREADABLE);
        // Slots run from 0 to ZUL_MAX_IMAGES - 1, so this is the first index out of range.
        EXPECT_EQ(OnWorkerResult([&] { return ZUL_OpenImageFileAt(ZUL_MAX_IMAGES, path.c_str(), 0, 0); }),
                  ZUL_CREATE_BAD_INDEX);
        EXPECT_FALSE(ZUL_ImageSlots[4].used);
    });
}

TEST(ApiFiles, OpenImageFileRefusalsChangeNothing)
{
    gui::RunFramework(nullptr, nullptr, [&] {
        ASSERT_EQ(imagetest::Create32(3, "kept", 9, 9, 100), 0);
        // A marker pixel with a zero top byte. It is later compared without a mask, so even a
        // rewrite that changed only the top byte would be noticed.
        gui::OnWorker([] { ZUL_Pixels32[3][0] = 0x123456; });
        const std::string pattern = Data("pattern7x5.png"), text = Data("not_an_image.png");
        const std::string missing = Data("no_such_file.png");
        // Each row has one thing wrong: a bad file goes with free slot 4, a bad slot with a
        // readable file. An unreadable file and an occupied slot both give 1, an index out of
        // range gives 4.
        struct Refusal {
            const char *what;
            int slot;
            const std::string *path;
            int result;
        } refusals[] = {
            {"missing file", 4, &missing, 1}, {"not an image", 4, &text, 1}, {"slot in use", 3, &pattern, 1},
            {"slot 256", 256, &pattern, 4},  {"slot -1", -1, &pattern, 4},
        };
        for (const Refusal &r : refusals) {
            SCOPED_TRACE(r.what);
            EXPECT_EQ(OnWorkerResult([&] { return ZUL_OpenImageFile(r.slot, r.path->c_str()); }), r.result);
            EXPECT_FALSE(ZUL_ImageSlots[4].used);
            EXPECT_EQ(ZUL_CurrentImage, 3);
            EXPECT_STREQ(ZUL_ImageSlots[3].name, "kept");
            EXPECT_EQ(Pixels32(3)[0], 0x123456u);
        }
        EXPECT_EQ(OnWorkerResult([&] { return ZUL_OpenImageFile(4, nullptr); }), 1);
    });
}

// Copy from a program puts the image on the clipboard as the Copy command
// does; paste from a program draws the clipboard at (0, 0) as Ctrl+V does.
TEST(ApiClipboard, CopyAndPasteBetweenImages)
{
    gui::RunFramework(nullptr, nullptr, [&] {
        const std::string pattern = Data("pattern7x5.bmp");
        ASSERT_EQ(OnWorkerResult([&] { return ZUL_OpenImageFile(1, pattern.c_str()); }), 0);
        // The target is larger than the 7 x 5 source in both directions, so the paste leaves a
        // border whose pixels must stay 0.
        ASSERT_EQ(imagetest::Create32(2, "target", 12, 9, 100), 0);
        // Image 1 is made current so that the paste into image 2 would be caught if it switched
        // the current image.
        gui::OnWorker([] { ZUL_SelectImage(1); });
        EXPECT_EQ(OnWorkerResult([] { return ZUL_CopyImage(1); }), 0);
        EXPECT_TRUE(IsClipboardFormatAvailable(CF_DIB));
        EXPECT_EQ(OnWorkerResult([] { return ZUL_PasteImage(2); }), 0);
        EXPECT_EQ(ZUL_CurrentImage, 1) << "neither call changes the current image";
        const std::vector<unsigned> target = Colors(2);
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 12; ++x) {
                // Pixel (6, 4) is the last one covered by the pattern; (7, 4) and (6, 5) already
                // lie outside it and stay 0.
                unsigned expected = x < 7 && y < 5 ? static_cast<unsigned>(Pattern(x, y)) : 0u;
                EXPECT_EQ(target[y * 12 + x], expected) << x << ", " << y;
            }
        EXPECT_TRUE(imagetest::WaitScreenColor(ZUL_ImageSlots[2].hwnd, 0, 0, 0xFF0000)) << "redrawn";

        // Slot 5 is in range but was never opened; 256 and -1 are out of range. Both calls answer
        // 1 for all three.
        for (int image : {5, 256, -1}) {
            EXPECT_EQ(OnWorkerResult([=] { return ZUL_CopyImage(image); }), 1) << image;
            EXPECT_EQ(OnWorkerResult([=] { return ZUL_PasteImage(image); }), 1) << image;
        }
        // An empty clipboard holds no picture.
        ASSERT_TRUE(OpenClipboard(nullptr));
        // Emptying needs the clipboard open, and it must be closed again before the worker's
        // paste, because a clipboard held open here cannot be opened from elsewhere.
        EmptyClipboard();
        CloseClipboard();
        // Blue differs from the red the earlier paste left at (0, 0), so finding it afterwards
        // shows that a paste returning 2 drew nothing there.
        gui::OnWorker([] { ZUL_Pixels32[2][0] = 0x0000FF; });
        EXPECT_EQ(OnWorkerResult([] { return ZUL_PasteImage(2); }), 2);
        EXPECT_EQ(Pixels32(2)[0] & 0xFFFFFF, 0x0000FFu);
    });
}

}  // namespace
