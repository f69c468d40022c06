// Depth maps in PNG: the 16-bit disparity written by --save-depth reads back
// sample for sample, values outside 0 .. 255.996 pixels are held to the ends
// and counted, and a grey PNG cut short or spoilt anywhere is refused, never
// read past its end.  And depth samples into disparities.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "composer/console/depthpng.h"
#include "composer/views/depthmap.h"

namespace {

DisparityMap MapOf(int width, int height, const std::vector<float> &values)
{
    DisparityMap map;
    map.width = width;
    map.height = height;
    map.values = values;
    return map;
}

TEST(DepthPng, TheSavedDisparityReadsBackInSteps256thsOfAPixel)
{
    const int w = 37, h = 11;
    std::vector<float> values;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) values.push_back((float)((x * 7 + y * 13) % 2000) / 8.0f + 0.001f);
    std::vector<unsigned char> png;
    long long clamped = -1;
    ASSERT_EQ(EncodeDisparityPng(MapOf(w, h, values), &png, &clamped), 0);
    EXPECT_EQ(clamped, 0);
    std::vector<uint16_t> samples;
    int width = 0, height = 0, maxSample = 0;
    ASSERT_EQ(DecodeGreyPng(png.data(), png.size(), 1 << 20, &samples, &width, &height, &maxSample), GREY_PNG_READ);
    EXPECT_EQ(width, w);
    EXPECT_EQ(height, h);
    EXPECT_EQ(maxSample, 65535);
    for (size_t i = 0; i < values.size(); ++i) ASSERT_EQ(samples[i], (uint16_t)std::lround(values[i] * 256)) << i;
    // Read back as --depth with --disparity 0:255.99609375: the same values.
    DisparityMap back;
    DisparityFromDepthSamples(samples.data(), w, h, 65535, 0, 0.0, 65535.0 / 256, &back);
    for (size_t i = 0; i < values.size(); ++i) ASSERT_NEAR(back.values[i], values[i], 0.5 / 256 + 1e-4) << i;
}

TEST(DepthPng, ValuesOutsideTheRangeAreHeldToItsEndsAndCounted)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<unsigned char> png;
    long long clamped = 0;
    ASSERT_EQ(EncodeDisparityPng(MapOf(5, 1, {-3.0f, 0.0f, 256.0f, nan, 255.99f}), &png, &clamped), 0);
    EXPECT_EQ(clamped, 3);
    std::vector<uint16_t> samples;
    int width, height, maxSample;
    ASSERT_EQ(DecodeGreyPng(png.data(), png.size(), 100, &samples, &width, &height, &maxSample), GREY_PNG_READ);
    EXPECT_EQ(samples, (std::vector<uint16_t>{0, 0, 65535, 0, 65533}));
}

TEST(DepthPng, FilesCutShortOrSpoiltAreRefusedAndOtherFilesLeftToTheCodec)
{
    std::vector<float> values(64 * 9);
    for (size_t i = 0; i < values.size(); ++i) values[i] = (float)(i % 97);
    std::vector<unsigned char> png;
    long long clamped;
    ASSERT_EQ(EncodeDisparityPng(MapOf(64, 9, values), &png, &clamped), 0);
    std::vector<uint16_t> samples;
    int width, height, maxSample;
    // Cut anywhere before the pixels' chunk is whole; the end chunk (the
    // last 12 bytes) alone may be missing.
    for (size_t cut = 0; cut < png.size(); ++cut) {
        const std::vector<unsigned char> part(png.begin(), png.begin() + (long)cut);
        const int result = DecodeGreyPng(part.data(), part.size(), 1 << 20, &samples, &width, &height, &maxSample);
        if (cut < png.size() - 12) {
            EXPECT_TRUE(result == GREY_PNG_OTHER || result == GREY_PNG_BROKEN) << "cut at " << cut;
        } else {
            EXPECT_EQ(result, GREY_PNG_READ) << "cut at " << cut;
        }
    }
    // A byte spoilt anywhere: refused, or read whole (a spoilt check sum is
    // not looked at), never past the file (the sanitizers watch).
    for (size_t at = 8; at < png.size(); ++at) {
        std::vector<unsigned char> spoilt = png;
        spoilt[at] ^= 0x5A;
        const int result = DecodeGreyPng(spoilt.data(), spoilt.size(), 1 << 20, &samples, &width, &height, &maxSample);
        if (result == GREY_PNG_READ) {
            EXPECT_EQ(samples.size(), (size_t)width * height) << "byte " << at;
        }
    }
    EXPECT_EQ(DecodeGreyPng(png.data(), png.size(), 64 * 9 - 1, &samples, &width, &height, &maxSample),
              GREY_PNG_TOO_LARGE);
    // An RGB PNG header: the codec's.
    std::vector<unsigned char> rgb = png;
    rgb[8 + 8 + 9] = 2;
    EXPECT_EQ(DecodeGreyPng(rgb.data(), rgb.size(), 1 << 20, &samples, &width, &height, &maxSample), GREY_PNG_OTHER);
}

TEST(DepthMap, SamplesSpanMinToMaxWhiteOrBlackNear)
{
    const uint16_t samples[4] = {0, 85, 170, 255};
    DisparityMap white, black;
    DisparityFromDepthSamples(samples, 4, 1, 255, 0, -6.0, 30.0, &white);
    DisparityFromDepthSamples(samples, 4, 1, 255, 1, -6.0, 30.0, &black);
    EXPECT_EQ(white.values, (std::vector<float>{-6.0f, 6.0f, 18.0f, 30.0f}));
    EXPECT_EQ(black.values, (std::vector<float>{30.0f, 18.0f, 6.0f, -6.0f}));
    float least = 0, largest = 0;
    EXPECT_EQ(DisparitySpan(white, &least, &largest), 1);
    EXPECT_EQ(least, -6.0f);
    EXPECT_EQ(largest, 30.0f);
    EXPECT_EQ(DisparitySpan(MapOf(1, 1, {std::numeric_limits<float>::quiet_NaN()}), &least, &largest), 0);
    EXPECT_EQ(GreyOf(0x808080u), 128);
    EXPECT_EQ(GreyOf(0xFF0000u), 76);
}

} // namespace
