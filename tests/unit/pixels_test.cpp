// Single-pixel access to the current image, the pen position and the
// clearing of pixel memory.
#include <gtest/gtest.h>
#include <climits>
#include "tests/unit/tools_image.h"

namespace {

// Drives pixel reads, writes and inversions through the global image tables, and the clearing of
// one image by its number. A test builds a TestImage, which becomes the current image, runs the
// calls, then compares single pixels or a Snapshot of the raw bytes. The calls share
// ZUL_CurrentImage, the slot tables and the pen in PenX and PenY, so with two images the one built
// last receives the drawing until the number is changed. ZUL_PutPixel and InvertPixel move the pen
// even when they draw nothing, while reads and the untracked calls leave it.
struct Position {
    int x, y;
};

// Positions just and far outside a 7 x 5 image.
const Position kOutside[] = {
    {-1, 0}, {0, -1}, {7, 0}, {0, 5}, {7, 5}, {-1, -1}, {6, 5}, {7, 4},
    {INT_MIN, 0}, {0, INT_MIN}, {INT_MAX, 0}, {0, INT_MAX}, {INT_MIN, INT_MAX},
};

TEST(PixelAccess, OutsideReadsZeroAndProbeReadsMinusOne) {
    for (int bits : {32, 8}) {
        TestImage image(bits, 7, 5);
        // The pixels are non-zero so that a 0 cannot come from a neighbouring row. At 32 bits, (7,
        // 0) taken as x + y * 7 would be word 7, which is pixel (0, 1).
        image.Fill(0xFF);
        for (const Position &p : kOutside) {
            EXPECT_EQ(ZUL_GetPixel(p.x, p.y), 0) << bits << " (" << p.x << "," << p.y << ")";
            EXPECT_EQ(ProbePixel(p.x, p.y), -1) << bits << " (" << p.x << "," << p.y << ")";
        }
    }
}

TEST(PixelAccess, OutsideWritesNothingButTrackedCallsStillMoveThePen) {
    for (int bits : {32, 8}) {
        TestImage image(bits, 7, 5);
        image.FillDistinct();
        const auto before = image.Snapshot();
        for (const Position &p : kOutside) {
            ZUL_PutPixel(p.x, p.y, 0x123456);
            EXPECT_EQ(PenX, p.x);
            EXPECT_EQ(PenY, p.y);
            // 99 is not a coordinate in kOutside, so the next two checks prove that InvertPixel
            // set the pen itself and did not just find what ZUL_PutPixel left.
            PenX = PenY = 99;
            InvertPixel(p.x, p.y);
            EXPECT_EQ(PenX, p.x);
            EXPECT_EQ(PenY, p.y);
            PutPixelUntracked(p.x, p.y, 0x123456);
            InvertPixelUntracked(p.x, p.y);
        }
        EXPECT_EQ(image.Snapshot(), before) << bits;
    }
}

TEST(PixelAccess, PutAtWidthLeavesPenAtThatPoint) {
    TestImage image(32, 7, 9);
    const auto before = image.Snapshot();
    // x equal to the width is the first column outside. Without a range check on x the word would
    // be 7 + 5 * 7 = 42, which is pixel (0, 6) and inside this image, so the Snapshot would show
    // it.
    ZUL_PutPixel(7, 5, 0xFFFFFF);
    EXPECT_EQ(image.Snapshot(), before);
    EXPECT_EQ(PenX, 7);
    EXPECT_EQ(PenY, 5);
}

// A current image number of 256 or more, a negative one, or a free slot make
// every position outside; a free slot's stale pixel pointer is not touched.
TEST(PixelAccess, MissingCurrentImageBehavesAsOutside) {
    TestImage image(32, 4, 4);
    image.FillDistinct();
    const auto before = image.Snapshot();
    for (int current : {256, 1000, -1, INT_MIN, 3}) {
        ZUL_CurrentImage = current;  // slot 3 is free
        // Slot 3 is given the live image's own pointers, so a write that went by the pointer alone
        // would show in the final Snapshot.
        ZUL_Pixels32[3] = ZUL_Pixels32[image.index()];
        ZUL_Pixels8[3] = ZUL_Pixels8[image.index()];
        EXPECT_EQ(ZUL_GetPixel(1, 1), 0) << current;
        EXPECT_EQ(ProbePixel(1, 1), -1) << current;
        ZUL_PutPixel(1, 2, 0xABCDEF);
        EXPECT_EQ(PenX, 1);
        EXPECT_EQ(PenY, 2);
        InvertPixel(2, 3);
        EXPECT_EQ(PenX, 2);
        EXPECT_EQ(PenY, 3);
        PutPixelUntracked(0, 0, 0xABCDEF);
        InvertPixelUntracked(0, 0);
        // The -5 values show that CurrentImageSize stores zeros through both pointers even when it
        // returns 0.
        int w = -5, h = -5;
        EXPECT_EQ(CurrentImageSize(&w, &h), 0);
        EXPECT_EQ(w, 0);
        EXPECT_EQ(h, 0);
    }
    // The tables are global and outlive this test, so the borrowed pointers are removed before the
    // image they point into goes away.
    ZUL_Pixels32[3] = nullptr;
    ZUL_Pixels8[3] = nullptr;
    EXPECT_EQ(image.Snapshot(), before);
}

TEST(PixelAccess, ThirtyTwoBitPixelIsWordXPlusYTimesWidth) {
    TestImage image(32, 7, 3);
    // The value carries both coordinates, so a swapped or shifted address shows up: (4, 2) holds
    // 0x030004 and must be word 4 + 2 * 7 = 18.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x) ZUL_PutPixel(x, y, 0x010000 * (y + 1) + x);
    const unsigned int *words = ZUL_Pixels32[image.index()];
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x) {
            EXPECT_EQ(words[x + y * 7], 0x010000u * (y + 1) + x);
            EXPECT_EQ(ZUL_GetPixel(x, y), 0x010000 * (y + 1) + x);
            EXPECT_EQ(ProbePixel(x, y), 0x010000 * (y + 1) + x);
        }
}

TEST(PixelAccess, ThirtyTwoBitWriteStoresWholeWordTopByteIncluded) {
    TestImage image(32, 3, 2);
    ZUL_PutPixel(2, 1, static_cast<int>(0xFF123456u));
    EXPECT_EQ(image.At(2, 1), 0xFF123456u);
    EXPECT_EQ(static_cast<unsigned>(ZUL_GetPixel(2, 1)), 0xFF123456u);
}

TEST(PixelAccess, EightBitWriteStoresLowByteOnly) {
    TestImage image(8, 5, 3);
    // The colour is 0x123456 and only its low byte 0x56, 86, is kept; no grey value is worked out
    // from red, green and blue.
    ZUL_PutPixel(4, 2, (18 << 16) | (52 << 8) | 86);
    EXPECT_EQ(image.At(4, 2), 86u);
    EXPECT_EQ(ZUL_GetPixel(4, 2), 86);
    // The low byte of -1 is 0xFF. It reads back as 255, so an 8-bit pixel is not mistaken for the
    // -1 that ProbePixel gives outside.
    PutPixelUntracked(0, 0, -1);
    EXPECT_EQ(ZUL_GetPixel(0, 0), 255);  // a byte reads as 0..255
    EXPECT_EQ(ProbePixel(0, 0), 255);
}

TEST(PixelAccess, EightBitRowsArePaddedToFourBytes) {
    TestImage image(8, 5, 3);  // stride 8
    ZUL_PutPixel(1, 2, 77);
    // Byte 17 is 1 + 2 * 8. Rows packed to the width of 5 would put this pixel at byte 11.
    EXPECT_EQ(ZUL_Pixels8[image.index()][17], 77);
    // Writing every pixel leaves the padding bytes 5..7 of each row alone.
    std::memset(image.memory(), 0xEE, image.bytes());
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) ZUL_PutPixel(x, y, y * 5 + x);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) EXPECT_EQ(image.memory()[y * 8 + x], y * 5 + x);
        for (int x = 5; x < 8; ++x) EXPECT_EQ(image.memory()[y * 8 + x], 0xEE);
    }
}

TEST(PixelAccess, AccessFollowsTheCurrentImage) {
    // The two images sit in separate slots, 9 and 10, so both stay alive and only the current
    // number decides which is used.
    TestImage first(32, 4, 4, 9);
    TestImage second(8, 6, 2, 10);  // current
    ZUL_PutPixel(3, 1, 0x42);
    EXPECT_EQ(second.At(3, 1), 0x42u);
    EXPECT_EQ(first.At(3, 1), 0u);
    ZUL_CurrentImage = first.index();
    ZUL_PutPixel(3, 3, 0x424242);
    EXPECT_EQ(first.At(3, 3), 0x424242u);
    EXPECT_EQ(ZUL_GetPixel(3, 1), 0);
    // (5, 1) is inside the 6 x 2 image only.
    ZUL_PutPixel(5, 1, 0x11);
    ZUL_CurrentImage = second.index();
    EXPECT_EQ(ZUL_GetPixel(5, 1), 0);
    EXPECT_EQ(ZUL_GetPixel(3, 1), 0x42);
}

TEST(PixelAccess, UntrackedCallsLeaveThePen) {
    TestImage image(32, 4, 4);
    PenX = 11;
    PenY = 12;
    PutPixelUntracked(1, 1, 0x00FF00);
    InvertPixelUntracked(2, 2);
    EXPECT_EQ(PenX, 11);
    EXPECT_EQ(PenY, 12);
    EXPECT_EQ(image.At(1, 1), 0x00FF00u);
    EXPECT_EQ(image.At(2, 2), 0xFFFFFFu);
    EXPECT_EQ(ZUL_GetPixel(1, 1), 0x00FF00);  // reading never moves the pen
    EXPECT_EQ(ProbePixel(1, 1), 0x00FF00);
    EXPECT_EQ(PenX, 11);
    EXPECT_EQ(PenY, 12);
}

TEST(PixelAccess, InvertFlipsColourBytesAndKeepsTopByte) {
    TestImage image(32, 3, 3);
    image.Set(1, 2, 0xAB102030u);  // top byte 0xAB, red 16, green 32, blue 48
    // The colour bits are flipped in place: 0x10 becomes 0xEF, 0x20 becomes 0xDF and 0x30 becomes
    // 0xCF. A second flip gives the old value back, which the untracked call below confirms.
    InvertPixel(1, 2);
    EXPECT_EQ(image.At(1, 2), 0xABEFDFCFu);  // red 239, green 223, blue 207
    EXPECT_EQ(PenX, 1);
    EXPECT_EQ(PenY, 2);
    InvertPixelUntracked(1, 2);
    EXPECT_EQ(image.At(1, 2), 0xAB102030u);
}

TEST(PixelAccess, InvertOnEightBitGivesTwoFiftyFiveMinusValue) {
    TestImage image(8, 5, 2);
    for (int v : {48, 0, 255, 128}) {
        image.Set(4, 1, static_cast<unsigned>(v));
        InvertPixel(4, 1);
        EXPECT_EQ(image.At(4, 1), static_cast<unsigned>(255 - v)) << v;
    }
    EXPECT_EQ(image.At(3, 1), 0u);
}

TEST(ImageClear, ClearsEveryByteIncludingRowPadding) {
    // The byte count is the row size times the height. An 8-bit row is rounded up to four bytes,
    // so 5 x 3 takes 8 * 3 = 24; a 32-bit row takes four bytes a pixel, so 3 x 2 takes 12 * 2 =
    // 24.
    struct Case {
        int bits, width, height;
        std::size_t bytes;
    };
    // Buffers are allocated to exactly these sizes, so ASan catches a clear
    // that runs past them.
    const Case cases[] = {{8, 5, 3, 24}, {8, 4, 2, 8}, {8, 1, 1, 4}, {32, 3, 2, 24}, {32, 1, 1, 4}};
    for (const Case &c : cases) {
        TestImage image(c.bits, c.width, c.height, 12);
        ASSERT_EQ(image.bytes(), c.bytes);
        std::memset(image.memory(), 0x5A, image.bytes());
        ZUL_CurrentImage = 0;  // it takes an image number, not the current image
        EXPECT_EQ(ClearImagePixels(12), 0);
        EXPECT_EQ(image.Snapshot(), std::vector<unsigned char>(c.bytes, 0))
            << c.bits << " " << c.width << "x" << c.height;
    }
}

TEST(ImageClear, RefusesIndexOutOfRangeAndFreeSlot) {
    TestImage image(32, 2, 2, 12);
    std::memset(image.memory(), 0x5A, image.bytes());
    const auto before = image.Snapshot();
    EXPECT_EQ(ClearImagePixels(256), 1);
    EXPECT_EQ(ClearImagePixels(-1), 1);
    // Depth, size and pointer are all filled in for slot 13, so the refusal cannot rest on any of
    // them being zero.
    ZUL_Pixels8[13] = image.memory();  // a stale pointer of a free slot
    ZUL_ImageSlots[13].bits = 32;
    ZUL_ImageSlots[13].width = 2;
    ZUL_ImageSlots[13].height = 2;
    EXPECT_EQ(ClearImagePixels(13), 1);
    // No TestImage owns slot 13, so it is emptied by hand; otherwise later tests would find a size
    // and a dangling pointer there.
    std::memset(&ZUL_ImageSlots[13], 0, sizeof(ImageSlot));
    ZUL_Pixels8[13] = nullptr;
    EXPECT_EQ(image.Snapshot(), before);
}

}  // namespace
