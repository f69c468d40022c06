// The image clipboard through the real clipboard and real keys: the copied
// DIB block byte by byte, the 8-bit round trip with its colour table, pastes
// clipped and placed, blocks from other programs refused, and cut.
#include <gtest/gtest.h>
#include "control_support.h"
#include "image/clipboard.h"

using namespace controltest;
using imagetest::Create32;
using imagetest::Create8;
using imagetest::Slot;

namespace {

// Fills the image with the reference picture and sets the top byte of each pixel to 0xAB. That
// byte is no part of the colour, so the comparisons mask it out, and a cut must clear it as well.
void FillPicture32(int index)
{
    gui::OnWorker([=] {
        const ImageSlot &s = ZUL_ImageSlots[index];
        for (int y = 0; y < s.height; y++)
            for (int x = 0; x < s.width; x++)
                ZUL_Pixels32[index][x + y * s.width] = 0xAB000000u | PictureColor(x, y);
    });
}

// Drops the top byte, so that only the colour is compared.
unsigned Pixel(int index, int x, int y)
{
    return tooltest::Pixel32(index, x, y) & 0xFFFFFFu;
}

// Mismatches of the w x h area of image index at (x0, y0) against
// PictureColor at (px0, py0) on.
int PictureMismatches(int index, int x0, int y0, int w, int h, int px0 = 0, int py0 = 0)
{
    // Counts instead of reporting each pixel, which keeps a failure short and the whole comparison
    // in one worker call. The area is not clipped here, so the caller must keep it inside the
    // image.
    int bad = 0;
    gui::OnWorker([&] {
        const ImageSlot &s = ZUL_ImageSlots[index];
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                if ((ZUL_Pixels32[index][x0 + x + (y0 + y) * s.width] & 0xFFFFFFu) != PictureColor(px0 + x, py0 + y))
                    bad++;
    });
    return bad;
}

TEST(Clipboard, CopyOfA32BitImageOfWidth5Is24BitWith16ByteRowsBottomUp)
{
    gui::RunFramework(nullptr, nullptr, [] {
        ASSERT_EQ(Create32(0, "five", 5, 3, 100, 100, 100), 0);
        FillPicture32(0);
        // Starts from an empty clipboard, so the block read below can only come from this copy.
        ASSERT_TRUE(gui::EmptyTheClipboard());
        CtrlKeyInImage(0, 'C');
        Bytes b = ClipboardDib();
        // Five pixels of 3 bytes make 15, rounded up to 16 because DIB rows are aligned to 4
        // bytes. The size is only a lower bound, since a global memory block may be larger than
        // was asked for.
        ASSERT_GE(b.size(), 40u + 16u * 3u);
        EXPECT_EQ(Get32(b, 0), 40u);
        EXPECT_EQ(Get32(b, 4), 5u);
        EXPECT_EQ(Get32(b, 8), 3u) << "positive: bottom row first";
        EXPECT_EQ(Get16(b, 12), 1);
        EXPECT_EQ(Get16(b, 14), 24);
        for (size_t field = 16; field < 40; field += 4)
            EXPECT_EQ(Get32(b, field), 0u) << "header byte " << field;
        for (int row = 0; row < 3; row++) {
            // The first row in the block is the bottom one of the image: row 0 holds y 2 and row 2
            // holds y 0.
            int y = 2 - row;
            size_t at = 40 + 16 * row;
            for (int x = 0; x < 5; x++) {
                unsigned c = PictureColor(x, y);
                // A DIB stores blue, green and red in this order, which is the colour value from
                // its lowest byte upwards.
                EXPECT_EQ(b[at + 3 * x], c & 0xFF) << x << "," << y;
                EXPECT_EQ(b[at + 3 * x + 1], (c >> 8) & 0xFF) << x << "," << y;
                EXPECT_EQ(b[at + 3 * x + 2], (c >> 16) & 0xFF) << x << "," << y;
            }
            EXPECT_EQ(b[at + 15], 0) << "row padding";
        }
        EXPECT_EQ(ZUL_CurrentImage, 0);
        // The image itself is untouched by a copy.
        EXPECT_EQ(PictureMismatches(0, 0, 0, 5, 3), 0);
    });
}

TEST(Clipboard, AnEightBitImageRoundTripsWithItsColourTable)
{
    gui::RunFramework(nullptr, nullptr, [] {
        ASSERT_EQ(Create8(0, "source", 7, 4, 100, 100, 100), 0);
        ASSERT_EQ(Create8(1, "target", 12, 6, 100, 300, 100), 0);
        // A table without repeated colours, far from the grey ramp.
        int table[256];
        for (int i = 0; i < 256; i++)
            table[i] = (i << 16) | ((255 - i) << 8) | ((i * 7) & 0xFF) ;
        gui::OnWorker([&] {
            ZUL_SelectImage(0);
            ZUL_SetPalette(table, 256);
            for (int y = 0; y < 4; y++)
                for (int x = 0; x < 7; x++)
                    ZUL_Pixels8[0][x + y * 8] = static_cast<unsigned char>(x * 30 + y * 3 + 1);
        });
        // The menu's "Copy\tCtrl+C" this time.
        ASSERT_TRUE(tooltest::ChooseMainCommand(0, 1));
        imagetest::WaitUntilHandled(Slot(0).hwnd, 0);
        Bytes b = ClipboardDib();
        // The pixels start at 1064, after 40 bytes of header and 256 colour entries of 4 bytes
        // each.
        ASSERT_GE(b.size(), 1064u + 8u * 4u);
        EXPECT_EQ(Get16(b, 14), 8);
        // A colour count of 0 in the header of an 8-bit DIB stands for the full 256 entries.
        EXPECT_EQ(Get32(b, 32), 0u);
        for (int i = 0; i < 256; i++) {
            unsigned entry = Get32(b, 40 + 4 * i);
            EXPECT_EQ(entry, static_cast<unsigned>(table[i])) << "entry " << i;
        }
        for (int y = 0; y < 4; y++)
            for (int x = 0; x < 7; x++)
                EXPECT_EQ(b[1064 + 8 * (3 - y) + x], x * 30 + y * 3 + 1) << x << "," << y;

        // The target was created without this table, so finding it there afterwards proves that
        // the paste brings the colours along with the pixels.
        CtrlKeyInImage(1, 'V');
        int after[256];
        gui::OnWorker([&] {
            ZUL_SelectImage(1);
            ZUL_GetPalette(after);
            ZUL_RestoreImage();
        });
        for (int i = 0; i < 256; i++)
            EXPECT_EQ(after[i], table[i]) << "entry " << i;
        std::vector<unsigned char> target = tooltest::PixelBytes(1);
        for (int y = 0; y < 6; y++)
            for (int x = 0; x < 12; x++) {
                // The picture lands at the top left corner, and the rest of the larger target
                // keeps its 0. At a width of 12 the rows need no padding, hence the index with 12.
                int expected = x < 7 && y < 4 ? x * 30 + y * 3 + 1 : 0;
                EXPECT_EQ(target[x + y * 12], expected) << x << "," << y;
            }
    });
}

TEST(Clipboard, ALargerPictureIsPastedClippedAtTheOrigin)
{
    gui::RunFramework(nullptr, nullptr, [] {
        ASSERT_EQ(Create32(0, "small", 20, 10, 100, 100, 100), 0);
        // The picture is larger than the image in both directions; the image must keep its size
        // and take the top left 20 by 10 pixels.
        ASSERT_TRUE(PutDibOnClipboard(PictureDib(40, 30)));
        CtrlKeyInImage(0, 'V');
        EXPECT_EQ(PictureMismatches(0, 0, 0, 20, 10), 0);
        EXPECT_EQ(Slot(0).width, 20);
    });
}

TEST(Clipboard, APlacedPasteNearTheRightEdgeKeepsThePartLeftOfIt)
{
    gui::RunFramework(nullptr, nullptr, [] {
        ASSERT_EQ(Create32(0, "place", 60, 40, 100, 300, 200), 0);
        // A cleared image makes each pixel written outside the expected area countable later.
        gui::OnWorker([] { memset(ZUL_Pixels32[0], 0, 60 * 40 * 4); });
        ASSERT_TRUE(PutDibOnClipboard(PictureDib(10, 8)));
        // The menu's "Paste\tCtrl+V" asks for the centre.
        HMENU menu = tooltest::OpenImageMenu(0, MOUSEEVENTF_RIGHTDOWN);
        ASSERT_NE(menu, nullptr);
        // Checks the label before the entry is chosen by its position, so a changed menu order
        // fails here and not in a confusing way further down.
        ASSERT_EQ(gui::ReadMenu(menu)[2].label, "Paste\tCtrl+V");
        ASSERT_TRUE(gui::ChooseMenuPath(menu, {2}));
        ASSERT_TRUE(gui::WaitFor([] { return ZUL_PointInput.active == 1; }));
        // Centre at (58, 20): the top-left corner is (53, 16), columns 53..59
        // of the picture's 0..6 land inside.
        ASSERT_TRUE(tooltest::MoveAwaited(0, 58, 20));
        tooltest::PressAtPixel(0, 58, 20);
        ASSERT_TRUE(gui::WaitFor([] { return ZUL_PointInput.active == 0; }));
        // The paste can only follow once the point has been taken, so the end of the point input
        // is not enough; the window must also have finished handling the command.
        imagetest::WaitUntilHandled(Slot(0).hwnd, 0);
        EXPECT_EQ(PictureMismatches(0, 53, 16, 7, 8), 0);
        // These three pixels touch the pasted area on its left, above it and below it, where a
        // position wrong by one would show first.
        EXPECT_EQ(Pixel(0, 52, 16), 0u);
        EXPECT_EQ(Pixel(0, 53, 15), 0u);
        EXPECT_EQ(Pixel(0, 53, 24), 0u);
        // The band is gone: the rest of the image is untouched.
        int others = 0;
        gui::OnWorker([&] {
            for (int y = 0; y < 40; y++)
                for (int x = 0; x < 60; x++)
                    if (!(x >= 53 && y >= 16 && y < 24) && ZUL_Pixels32[0][x + y * 60] != 0)
                        others++;
        });
        EXPECT_EQ(others, 0);
    });
}

TEST(Clipboard, ACancelledPlacementPastesNothing)
{
    gui::RunFramework(nullptr, nullptr, [] {
        ASSERT_EQ(Create32(0, "place", 60, 40, 100, 300, 200), 0);
        tooltest::FillDistinct32(0);
        std::vector<unsigned char> before = tooltest::PixelBytes(0);
        ASSERT_TRUE(PutDibOnClipboard(PictureDib(10, 8)));
        ASSERT_TRUE(tooltest::ChooseMainCommand(0, 2));
        ASSERT_TRUE(gui::WaitFor([] { return ZUL_PointInput.active == 1; }));
        // The right button ends the point input without a point, and the command must then leave
        // each byte of the image as it was.
        tooltest::PressAtPixel(0, 30, 20, MOUSEEVENTF_RIGHTDOWN);
        ASSERT_TRUE(gui::WaitFor([] { return ZUL_PointInput.active == 0; }));
        imagetest::WaitUntilHandled(Slot(0).hwnd, 0);
        EXPECT_EQ(tooltest::PixelBytes(0), before);
    });
}

// Blocks that other programs could put on the clipboard and that must not be
// read: each is refused with nothing pasted, by an image window and by the
// control window alike.
TEST(Clipboard, MalformedDibsAreRefusedWithNothingPasted)
{
    struct Case {
        const char *what;
        Bytes block;
    };
    // Appends filler bytes that are not zero. The header is then the only thing wrong with a
    // block, unless the case is about missing data.
    auto withPixels = [](Bytes header, size_t pixels) {
        header.resize(header.size() + pixels, 0x5A);
        return header;
    };
    Bytes shortHeader = DibHeader(5, 3, 24, 0, 0, 12);
    shortHeader.resize(12 + 48, 0x5A);
    Bytes cut = PictureDib(40, 30);
    // Rows of 40 pixels take 120 bytes; only 2 of the 30 rows that the header promises are left.
    cut.resize(40 + 120 * 2);
    // The sizes are chosen so that one rule at a time is broken. The case with 257 colours has its
    // full table of 1028 bytes and all 24 bytes of pixels, while the last one has 600 bytes where
    // the table alone needs 1024. The huge sides make a size computed in 32 bits overflow.
    const Case cases[] = {
        {"header of 12 bytes", shortHeader},
        {"block of 20 bytes", Bytes(20, 0x28)},
        {"zero width", withPixels(DibHeader(0, 3, 24), 48)},
        {"zero height", withPixels(DibHeader(5, 0, 24), 48)},
        {"negative width", withPixels(DibHeader(-5, 3, 24), 48)},
        {"negative height", withPixels(DibHeader(5, -3, 24), 48)},
        {"huge sides", withPixels(DibHeader(0x7FFFFFFF, 0x7FFFFFFF, 24), 48)},
        {"257 colours", withPixels(DibHeader(5, 3, 8, 0, 257), 1028 + 24)},
        {"run-length compression", withPixels(DibHeader(5, 3, 8, 1), 1024 + 24)},
        {"JPEG compression", withPixels(DibHeader(5, 3, 24, 4), 48)},
        {"rows cut short", cut},
        {"colour table cut short", withPixels(DibHeader(5, 3, 8), 600)},
    };
    gui::RunFramework(nullptr, nullptr, [&] {
        ASSERT_EQ(Create32(0, "target", 20, 10, 100, 100, 100), 0);
        tooltest::FillDistinct32(0);
        const std::vector<unsigned char> before = tooltest::PixelBytes(0);
        for (const Case &c : cases) {
            SCOPED_TRACE(c.what);
            ASSERT_TRUE(PutDibOnClipboard(c.block));
            CtrlKeyInImage(0, 'V');
            EXPECT_EQ(tooltest::PixelBytes(0), before);
            // In the control window a paste would make a new image, so the count of used images
            // must stay at the one target.
            CtrlKeyInControlWindow('V');
            EXPECT_EQ(UsedImageCount(), 1) << "no window made from it";
        }
        // The same route takes a sound block.
        ASSERT_TRUE(PutDibOnClipboard(PictureDib(20, 10)));
        CtrlKeyInImage(0, 'V');
        EXPECT_EQ(PictureMismatches(0, 0, 0, 20, 10), 0);
    });
}

// Takes the place of GlobalAlloc and has its signature, but fails as the real one does: a null
// result with the error code set.
HGLOBAL WINAPI NoGlobalMemory(UINT, SIZE_T)
{
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
}

TEST(Clipboard, CutClearsTheImageOnlyWhenTheCopySucceeded)
{
    gui::RunFramework(nullptr, nullptr, [] {
        ASSERT_EQ(Create32(0, "cut", 6, 4, 100, 100, 100), 0);
        FillPicture32(0);
        const std::vector<unsigned char> before = tooltest::PixelBytes(0);

        // Another program holds the clipboard open: nothing is copied, and
        // the picture stays.
        ASSERT_TRUE(gui::EmptyTheClipboard());
        // The clipboard is opened for a window of the test, so the program's own attempt to open
        // it fails until it is closed again.
        HWND holder = CreateWindowExW(0, L"STATIC", L"holder", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        ASSERT_TRUE(OpenClipboard(holder));
        CtrlKeyInImage(0, 'X');
        // Has to be closed before the clipboard is read below, which could not open it otherwise.
        CloseClipboard();
        DestroyWindow(holder);
        EXPECT_EQ(tooltest::PixelBytes(0), before);
        EXPECT_TRUE(ClipboardDib().empty());

        // No memory for the copy: the message, the clipboard closed again,
        // the picture kept.
        gui::OnWorker([] { ClipboardCalls.globalAlloc = NoGlobalMemory; });
        // Posted, since the command now stops in a message box that the test itself has to answer.
        gui::PostCommand(Slot(0).hwnd, CMD_IMAGE_CUT);
        HWND box = gui::WaitDialog(L"Pause");
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(gui::DialogText(box), L"No enough memory for copy");
        gui::PressDialogButton(box, IDOK);
        ASSERT_TRUE(gui::WaitFor([&] { return !IsWindow(box); }));
        // The real function returns only after the message box is gone, and before the cut below,
        // which needs memory for its copy.
        gui::OnWorker([] { ClipboardCalls.globalAlloc = GlobalAlloc; });
        imagetest::WaitUntilHandled(Slot(0).hwnd, 0);
        EXPECT_EQ(tooltest::PixelBytes(0), before);
        ASSERT_TRUE(OpenClipboard(nullptr)) << "closed after the failure";
        CloseClipboard();

        // A copy that succeeds (the menu's "Cut\tCtrl+X"): the picture is on
        // the clipboard, then cleared.
        ASSERT_TRUE(tooltest::ChooseMainCommand(0, 0));
        imagetest::WaitUntilHandled(Slot(0).hwnd, 0);
        Bytes b = ClipboardDib();
        // Six pixels of 3 bytes make 18, padded to 20, for 4 rows.
        ASSERT_GE(b.size(), 40u + 20u * 4u);
        // y 3 is the bottom row and so the first in the block, where pixel 2 starts 6 bytes after
        // the header.
        unsigned c = PictureColor(2, 3);
        EXPECT_EQ(b[40 + 2 * 3], c & 0xFF) << "top row last";
        EXPECT_EQ(b[40 + 2 * 3 + 2], (c >> 16) & 0xFF);
        // All 96 bytes must be 0, the top byte that was filled with 0xAB included.
        EXPECT_EQ(tooltest::PixelBytes(0), std::vector<unsigned char>(6 * 4 * 4, 0));
    });
}

TEST(Clipboard, APlainBitmapOnTheClipboardIsPasted)
{
    gui::RunFramework(nullptr, nullptr, [] {
        ASSERT_EQ(Create32(0, "target", 16, 8, 100, 100, 100), 0);
        Bytes dib = PictureDib(9, 5);
        HDC screen = GetDC(nullptr);
        // The pixel data follow the 40 bytes of the header directly, as a 24-bit DIB has no colour
        // table here.
        HBITMAP bitmap = CreateDIBitmap(screen, reinterpret_cast<BITMAPINFOHEADER *>(dib.data()), CBM_INIT,
                                        dib.data() + 40, reinterpret_cast<BITMAPINFO *>(dib.data()), DIB_RGB_COLORS);
        ReleaseDC(nullptr, screen);
        ASSERT_NE(bitmap, nullptr);
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        // Only a bitmap is offered; Windows converts it when a DIB is asked for. After a
        // successful call the clipboard owns the bitmap, so the test must not delete it.
        ASSERT_NE(SetClipboardData(CF_BITMAP, bitmap), nullptr);
        CloseClipboard();
        CtrlKeyInImage(0, 'V');
        EXPECT_EQ(PictureMismatches(0, 0, 0, 9, 5), 0);
    });
}

}  // namespace
