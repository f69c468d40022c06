// ZUL_GetImageArea: packed copies of a rectangle of the current image.
#include <gtest/gtest.h>
#include <climits>
#include <vector>
#include "zulkan.h"

namespace {

// Puts a fake live image into a slot and makes it current; pixels belong to
// the fixture and the slot is freed again afterwards.
class ImageAreaTest : public ::testing::Test {
protected:
    static const int kSlot = 7;
    std::vector<unsigned int> words;
    std::vector<unsigned char> bytes;

    void Live32(int width, int height)
    {
        words.resize(static_cast<size_t>(width) * height);
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++)
                words[y * width + x] = 0x00100000u * (x + 1) + 0x100u * (y + 1) + 0x1Fu;
        Use(32, width, height, words.data());
    }
    // 8-bit rows are padded to 4 bytes; the padding holds 0xEE so that a
    // copy that reads it shows.
    void Live8(int width, int height)
    {
        int stride = (width + 3) & ~3;
        bytes.assign(static_cast<size_t>(stride) * height, 0xEE);
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++)
                bytes[y * stride + x] = static_cast<unsigned char>(10 * y + x + 1);
        Use(8, width, height, bytes.data());
    }
    void Use(int bits, int width, int height, void *pixels)
    {
        ImageSlot &s = ZUL_ImageSlots[kSlot];
        s = ImageSlot();
        s.used = 1;
        s.bits = bits;
        s.width = width;
        s.height = height;
        ZUL_Pixels32[kSlot] = static_cast<unsigned int *>(pixels);
        ZUL_Pixels8[kSlot] = static_cast<unsigned char *>(pixels);
        ZUL_CurrentImage = kSlot;
    }
    void TearDown() override
    {
        ZUL_ImageSlots[kSlot] = ImageSlot();
        ZUL_Pixels32[kSlot] = nullptr;
        ZUL_Pixels8[kSlot] = nullptr;
        ZUL_CurrentImage = 0;
    }
    unsigned int Word(int x, int y) const { return words[y * ZUL_ImageSlots[kSlot].width + x]; }
};

TEST_F(ImageAreaTest, WholeImage32IsTheImageRowByRow)
{
    Live32(5, 3);
    std::vector<unsigned int> out(15, 0xDEADBEEF);
    ZUL_GetImageArea(out.data(), 0, 0, 5, 3);
    EXPECT_EQ(out, words);
}

// Rectangles that leave the image on each side: outside pixels are 0, the
// inside ones are the image's, and nothing is written past w * h.
TEST_F(ImageAreaTest, OutsidePixelsAreZero32)
{
    Live32(5, 3);
    struct Case { int x0, y0, w, h; } cases[] = {
        {-2, -1, 4, 3}, {3, 1, 4, 4}, {-10, -10, 3, 3}, {5, 0, 2, 2}, {0, 3, 5, 1}, {-1, -1, 7, 5}, {2, 1, 1, 1},
    };
    for (const Case &c : cases) {
        std::vector<unsigned int> out(c.w * c.h + 1, 0xDEADBEEF);
        ZUL_GetImageArea(out.data(), c.x0, c.y0, c.w, c.h);
        for (int j = 0; j < c.h; j++) {
            for (int i = 0; i < c.w; i++) {
                int x = c.x0 + i, y = c.y0 + j;
                unsigned int expected = (x >= 0 && x < 5 && y >= 0 && y < 3) ? Word(x, y) : 0u;
                EXPECT_EQ(out[j * c.w + i], expected) << "rect " << c.x0 << "," << c.y0 << " pixel " << i << "," << j;
            }
        }
        EXPECT_EQ(out[c.w * c.h], 0xDEADBEEFu) << "wrote past the rectangle";
    }
}

// 8-bit: w bytes per output row, the image's row padding never copied.
TEST_F(ImageAreaTest, Rows8AreUnpaddedAndSkipThePadding)
{
    Live8(5, 3);
    std::vector<unsigned char> out(7 * 4 + 1, 0x77);
    ZUL_GetImageArea(out.data(), -1, 0, 7, 4);
    for (int j = 0; j < 4; j++) {
        for (int i = 0; i < 7; i++) {
            int x = i - 1, y = j;
            int expected = (x >= 0 && x < 5 && y < 3) ? 10 * y + x + 1 : 0;
            EXPECT_EQ(out[j * 7 + i], expected) << i << "," << j;
        }
    }
    EXPECT_EQ(out[28], 0x77);
}

TEST_F(ImageAreaTest, Width5Row1StartsAtByte8OfTheImage)
{
    Live8(5, 2);
    unsigned char out[5] = {};
    ZUL_GetImageArea(out, 0, 1, 5, 1);
    const unsigned char expected[5] = {11, 12, 13, 14, 15};
    EXPECT_EQ(0, memcmp(out, expected, 5));
}

// Coordinates near the ends of int do not wrap into the image.
TEST_F(ImageAreaTest, ExtremeCoordinatesAreOutside)
{
    Live32(5, 3);
    unsigned int out[4] = {1, 1, 1, 1};
    ZUL_GetImageArea(out, INT_MAX - 1, 0, 2, 1);
    ZUL_GetImageArea(out + 2, INT_MIN, INT_MIN, 2, 1);
    for (unsigned int v : out)
        EXPECT_EQ(v, 0u);
}

TEST_F(ImageAreaTest, NoLiveCurrentImageOrEmptyRectLeavesBufferAlone)
{
    Live32(5, 3);
    unsigned int out[4] = {9, 9, 9, 9};
    ZUL_GetImageArea(out, 0, 0, 0, 2);
    ZUL_GetImageArea(out, 0, 0, 2, -1);
    for (int current : {-1, 256, 100000}) {
        ZUL_CurrentImage = current;
        ZUL_GetImageArea(out, 0, 0, 2, 2);
    }
    ZUL_CurrentImage = kSlot;
    ZUL_ImageSlots[kSlot].used = 0;
    ZUL_GetImageArea(out, 0, 0, 2, 2);
    for (unsigned int v : out)
        EXPECT_EQ(v, 9u);
}

}  // namespace
