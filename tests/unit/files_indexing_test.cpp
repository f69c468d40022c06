// Indexing of 32-bit pixels for formats of at most 256 colours.
#include <gtest/gtest.h>
#include <set>
#include <vector>
#include "image/indexing.h"

namespace {

std::vector<unsigned int> Decoded(const std::vector<unsigned char> &indices, const int *table)
{
    std::vector<unsigned int> out;
    for (unsigned char i : indices)
        out.push_back(static_cast<unsigned int>(table[i]));
    return out;
}

// Up to 256 colours the table reproduces every pixel exactly; the top byte
// (0xFF after a file was drawn) plays no part.
TEST(IndexPixels, ExactForAtMost256Colours)
{
    for (int colours : {1, 2, 35, 255, 256}) {
        std::vector<unsigned int> pixels, expected;
        for (int i = 0; i < 600; i++) {
            unsigned int c = (static_cast<unsigned int>(i % colours) * 0x010307u * 97u) & 0xFFFFFFu;
            pixels.push_back(c | (i % 2 ? 0xFF000000u : 0u));
            expected.push_back(c);
        }
        std::vector<unsigned char> indices(pixels.size());
        int table[256];
        int n = IndexPixels(pixels.data(), pixels.size(), indices.data(), table);
        EXPECT_EQ(n, static_cast<int>(std::set<unsigned int>(expected.begin(), expected.end()).size()));
        EXPECT_EQ(Decoded(indices, table), expected) << colours << " colours";
    }
}

TEST(IndexPixels, TableInOrderOfFirstAppearance)
{
    const unsigned int pixels[] = {0xFF0000, 0x0000FF, 0xFF0000, 0x00FF00, 0x0000FF};
    unsigned char indices[5];
    int table[256];
    ASSERT_EQ(IndexPixels(pixels, 5, indices, table), 3);
    EXPECT_EQ(table[0], 0xFF0000);
    EXPECT_EQ(table[1], 0x0000FF);
    EXPECT_EQ(table[2], 0x00FF00);
    const unsigned char expected[] = {0, 1, 0, 2, 1};
    EXPECT_EQ(0, memcmp(indices, expected, 5));
}

// 257 colours and more go onto the 6 x 6 x 6 cube: every pixel within half
// a step (25) of its colour in each channel.
TEST(IndexPixels, MoreThan256ColoursUseTheCube)
{
    std::vector<unsigned int> pixels;
    for (unsigned int i = 0; i < 70000; i += 7)
        pixels.push_back((i * 2654435761u) & 0xFFFFFFu);
    std::vector<unsigned char> indices(pixels.size());
    int table[256];
    ASSERT_EQ(IndexPixels(pixels.data(), pixels.size(), indices.data(), table), 216);
    for (size_t i = 0; i < pixels.size(); i++) {
        ASSERT_LT(indices[i], 216);
        unsigned int got = static_cast<unsigned int>(table[indices[i]]);
        for (int shift : {0, 8, 16}) {
            int a = (pixels[i] >> shift) & 255, b = (got >> shift) & 255;
            ASSERT_LE(abs(a - b), 25) << std::hex << pixels[i] << " -> " << got;
        }
    }
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[215], 0xFFFFFF);
}

TEST(IndexPixels, NoPixelsNoColours)
{
    int table[256];
    EXPECT_EQ(IndexPixels(nullptr, 0, nullptr, table), 0);
}

}  // namespace
