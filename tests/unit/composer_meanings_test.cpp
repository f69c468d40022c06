// The meanings of AA, reverse, gap and pos, against a model written from
// their definitions: each alone and combined on small asymmetric pairs, the
// defaults equal to the plain composition, and the streamed composition
// (no work image) equal to the windowed one, wider than the screen too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "composer/console/print.h"
#include "composer/run.h"
#include "composer_fake.h"
#include "composer_model.h"

namespace {

using fake::W;
using namespace composermodel;

// ---- the composer ------------------------------------------------------

// A source whose bytes vary in every direction without repeating soon.
std::vector<unsigned> MakeSource(int sw, int sh)
{
    // Widening sw before the multiplication makes the pixel count a size_t product.
    std::vector<unsigned> src((size_t)sw * sh);
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x) {
            // The x and y factors differ in each channel, so swapped axes or a shift of one pixel
            // change the value: (1, 0) gives red 37, green 22 and blue 92, while (0, 1) gives 11,
            // 70 and 94.
            unsigned r = (unsigned)(x * 37 + y * 11) & 255, g = (unsigned)(x * 5 + y * 53 + 17) & 255;
            unsigned b = (unsigned)(x * x + 3 * y * y + 91) & 255;
            src[(size_t)x + (size_t)y * sw] = (r << 16) | (g << 8) | b;
        }
    return src;
}

// Composes through the control window's run with the given parameters.
std::vector<unsigned> Windowed(const std::vector<unsigned> &src, int sw, int sh, const Params &p)
{
    // Reset comes first because each call builds its own framework state; the source, the four
    // settings and the fields must all be in place before StartComposerRun reads them.
    fake::Reset();
    fake::MakeImage(SOURCE_SLOT, "000 pair.bmp", 0, 0, sw, sh, 32);
    std::copy(src.begin(), src.end(), ZUL_Pixels32[SOURCE_SLOT]);
    // These four have buttons but no input field, so they are written straight into Composer,
    // while the other five values go through the fields as typed text.
    Composer.aa = p.aa;
    Composer.reverse = p.reverse;
    Composer.gap = p.gap;
    Composer.pos = p.pos;
    W().fields[ITEM_WIDTH] = std::to_string(p.width);
    W().fields[ITEM_HEIGHT] = std::to_string(p.height);
    W().fields[ITEM_PIC_NUM] = std::to_string(p.picNum);
    W().fields[ITEM_VIEW_NUM] = std::to_string(p.viewNum);
    char pitch[64];
    // Seventeen significant digits bring any finite double back unchanged from its text, which the
    // exact comparison of Composer.pitch below relies on.
    std::snprintf(pitch, sizeof pitch, "%.17g", p.pitch);
    W().fields[ITEM_PITCH] = pitch;
    EXPECT_EQ(StartComposerRun(), 0);
    // A refused field would leave the previous value in Composer, and the run would then compose
    // something other than p; these checks report that apart from any pixel mismatch.
    EXPECT_EQ(Composer.width, p.width);
    EXPECT_EQ(Composer.pitch, p.pitch);
    return std::vector<unsigned>(ZUL_Pixels32[OUTPUT_SLOT], ZUL_Pixels32[OUTPUT_SLOT] + (size_t)p.width * p.height);
}

// The fill value has non-zero low bytes, so a pixel that ComposeStreamed leaves unwritten counts
// as a mismatch even where black is expected. That matters for rows beyond the last whole group of
// three: with height 10 the model leaves row 9 black, and the streamed output must write that
// black itself.
std::vector<unsigned> Streamed(const std::vector<unsigned> &src, int sw, int sh, const Params &p)
{
    ComposeSettings s = {p.pitch, p.width, p.height, p.picNum, p.viewNum, p.aa, p.reverse, p.gap, p.pos, 0};
    std::vector<unsigned> out((size_t)p.width * p.height, 0xDEADBEEFu);
    EXPECT_EQ(ComposeStreamed(src.data(), sw, sh, s, out.data()), 0);
    return out;
}

// Counts the pixels that differ in red, green or blue and ignores the top byte. Different sizes
// give -1, which fails both the tests that expect 0 and the one that expects more than 0.
int Mismatches(const std::vector<unsigned> &a, const std::vector<unsigned> &b)
{
    if (a.size() != b.size()) return -1;
    int n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += (a[i] & 0xFFFFFFu) != (b[i] & 0xFFFFFFu);
    return n;
}

std::string Describe(const Params &p)
{
    char text[200];
    std::snprintf(text, sizeof text, "pitch %g %dx%d pic %d view %d aa %d reverse %d gap %d pos %d", p.pitch,
                  p.width, p.height, p.picNum, p.viewNum, p.aa, p.reverse, p.gap, p.pos);
    return text;
}

// Both ways of composing are compared with the model and not with each other, so an error they
// share still shows. The source width of 37 does not divide by 2 or 3 pictures: 37 / 2 gives 18
// columns each and leaves one unused.
TEST(ComposerMeanings, EachValueAloneAndCombinedFollowsTheModel)
{
    const int sw = 37, sh = 11;
    const std::vector<unsigned> src = MakeSource(sw, sh);
    // The values stand in the order of Params: pitch, width, height, picNum, viewNum, aa, reverse,
    // gap, pos. For pos -13 at pitch 5.3, P is 5 and e is (-3 + 5) % 5 = 2. With three views and
    // two pictures, view 2 is black, and reverse moves that black to the entries of view 0.
    const Params cases[] = {
        // The defaults: the plain composition.
        {5.3, 13, 10, 2, 2, 0, 0, 0, 0},
        {17.33, 29, 7, 2, 3, 0, 0, 0, 0},
        // Each alone.
        {5.3, 13, 10, 2, 2, 0, 1, 0, 0},
        {5.3, 13, 10, 2, 3, 0, 1, 0, 0},
        {5.3, 13, 10, 2, 2, 0, 0, 0, 1},
        {5.3, 13, 10, 2, 2, 0, 0, 0, 4},
        {5.3, 13, 10, 2, 2, 0, 0, 0, 5},    // P = 5: e = 0
        {5.3, 13, 10, 2, 2, 0, 0, 0, -1},   // e = P - 1
        {5.3, 13, 10, 2, 2, 0, 0, 0, -13},
        {7.9, 13, 10, 2, 2, 0, 0, 1, 0},
        {7.9, 13, 10, 2, 2, 0, 0, 2, 0},
        {7.9, 13, 10, 2, 2, 0, 0, 9, 0},    // larger than any run: each keeps one entry
        {2.5, 13, 10, 2, 2, 0, 0, 1, 0},    // runs of one and two entries
        {5.3, 13, 10, 2, 2, 1, 0, 0, 0},
        {5.3, 7, 5, 2, 2, 1, 0, 0, 0},      // the work image narrower than the source
        {5.3, 40, 23, 2, 2, 1, 0, 0, 0},
        {5.3, 13, 10, 3, 3, 1, 0, 0, 0},
        // Combined.
        {7.9, 13, 10, 2, 3, 0, 1, 2, -3},
        {7.9, 13, 10, 2, 2, 1, 1, 1, 2},
        {11.2, 17, 9, 3, 4, 1, 1, 2, -1},
        {0.7, 13, 10, 2, 2, 0, 1, 1, -2},   // dt below 1
        {5.3, 13, 10, 2, 1, 0, 1, 3, 2},    // one view: one run
    };
    for (const Params &p : cases) {
        SCOPED_TRACE(Describe(p));
        const std::vector<unsigned> model = ModelOutput(src, sw, sh, p);
        EXPECT_EQ(Mismatches(Windowed(src, sw, sh, p), model), 0);
        EXPECT_EQ(Mismatches(Streamed(src, sw, sh, p), model), 0);
    }
}

TEST(ComposerMeanings, TheDefaultsGiveThePlainCompositionAndEveryValueChangesIt)
{
    const int sw = 64, sh = 30;
    const std::vector<unsigned> src = MakeSource(sw, sh);
    // Each picture is 32 source columns spread over 3 * 24 = 72 work columns, so work column 2
    // covers 0.89 to 1.33 and straddles two source columns. AA mixes them where the nearest sample
    // takes column 0, which is why AA can change this image.
    const Params base = {9.4, 24, 30, 2, 2, 0, 0, 0, 0};
    const std::vector<unsigned> plain = Windowed(src, sw, sh, base);
    EXPECT_EQ(Mismatches(plain, ModelOutput(src, sw, sh, base)), 0);
    Params aa = base, reverse = base, gap = base, pos = base;
    aa.aa = 1;
    reverse.reverse = 1;
    gap.gap = 1;
    // The offset must not be a multiple of trunc(9.4) = 9, or the reading offset would be 0 and
    // the image would stay plain; -3 gives 6.
    pos.pos = -3;
    for (const Params &p : {aa, reverse, gap, pos}) {
        SCOPED_TRACE(Describe(p));
        EXPECT_GT(Mismatches(Windowed(src, sw, sh, p), plain), 0);
    }
}

TEST(ComposerMeanings, StreamedEqualsWindowedAboveTheScreenWidth)
{
    const int sw = 3001, sh = 40;
    const std::vector<unsigned> src = MakeSource(sw, sh);
    const Params cases[] = {
        {17.33, 2100, 31, 2, 2, 0, 0, 0, 0},
        {23.7, 2500, 20, 2, 3, 0, 1, 2, -5},
        {23.7, 2200, 17, 2, 2, 1, 0, 1, 3},
    };
    for (const Params &p : cases) {
        SCOPED_TRACE(Describe(p));
        // The control window keeps Width within 1920; the composition itself
        // takes any width, so the windowed one is made here directly.
        Params start = p;
        // A width the field accepts gets the run started. The returned pixels are dropped; what is
        // wanted is the source, the images and the settings that the call leaves in place.
        start.width = 800;
        Windowed(src, sw, sh, start);
        Composer.width = p.width;
        // Work and output are still sized for 800 columns, so they must be resized to the new
        // Composer.width before anything is composed into them.
        ResizeBothImages();
        ComposeOutput();
        // This has to be an ASSERT: the copy below reads p.width * p.height pixels and would run
        // past a smaller output image.
        ASSERT_EQ(ZUL_ImageSlots[OUTPUT_SLOT].width, p.width);
        std::vector<unsigned> windowed(ZUL_Pixels32[OUTPUT_SLOT],
                                       ZUL_Pixels32[OUTPUT_SLOT] + (size_t)p.width * p.height);
        EXPECT_EQ(Mismatches(Streamed(src, sw, sh, p), windowed), 0);
    }
}

TEST(ComposerMeanings, PrintoutLinesAppearOnlyAwayFromTheDefaults)
{
    fake::Reset();
    fake::DropSource(1600, 480);
    ASSERT_EQ(StartComposerRun(), 0);
    const std::string plain = W().text;
    // dt is the pitch divided by the view count, 17.33 / 2 = 8.665.
    EXPECT_EQ(plain, "pitch: 17.330000\ndt: 8.665000\npic_num: 2\nview_num: 2\n");
    auto pass = [](int button) {
        W().presses[button] = 1;
        EXPECT_EQ(ComposerControlPass(), 0);
    };
    pass(BUTTON_REVERSE);
    EXPECT_EQ(W().text, plain + "reverse: 1\n");
    pass(BUTTON_POS_MINUS);
    pass(BUTTON_POS_MINUS);
    pass(BUTTON_POS_MINUS);
    pass(BUTTON_GAP_PLUS);
    pass(BUTTON_GAP_PLUS);
    pass(BUTTON_AA);
    // The printout shows pos as it was set, -3, and not the offset it leads to, which would be 14
    // at a pitch of 17.33.
    EXPECT_EQ(W().text, plain + "reverse: 1\npos: -3\ngap: 2\nAA: 1\n");
    pass(BUTTON_REVERSE);
    pass(BUTTON_AA);
    for (int i = 0; i < 3; ++i) pass(BUTTON_POS_PLUS);
    pass(BUTTON_GAP_MINUS);
    pass(BUTTON_GAP_MINUS);
    // One press more than gap+ received: the third finds gap at 0 and leaves it there, so no gap
    // line comes back.
    pass(BUTTON_GAP_MINUS);
    EXPECT_EQ(Composer.gap, 0);
    EXPECT_EQ(W().text, plain);
}

// The divisor is the truncated pitch, at least 1: pos -35 at 17.33 leaves -1, which becomes 16,
// and a pitch of 0.5 always gives 0. The smallest int at pitch 50 leaves -48, hence 2. The last
// case expects 2^52 - 1, so the divisor there is 2^52 and not 1e300, which no long long can hold.
TEST(ComposerMeanings, ViewReadOffsetIsTheNonNegativeRemainder)
{
    struct Case { double pitch; int pos; long long e; } cases[] = {
        {17.33, 0, 0}, {17.33, 1, 1}, {17.33, -1, 16}, {17.33, 17, 0}, {17.33, -35, 16},
        {0.5, -7, 0},  {1.0, 5, 0},   {50.0, -2147483647 - 1, 2},        {1e300, -1, 4503599627370495LL},
    };
    for (const Case &c : cases) EXPECT_EQ(ViewReadOffset(c.pitch, c.pos), c.e) << c.pitch << " " << c.pos;
}

TEST(ComposerMeanings, StreamedRefusesWhatItCannotCompose)
{
    const std::vector<unsigned> src = MakeSource(10, 10);
    std::vector<unsigned> out(100, 7u);
    // Each entry spoils one value of an otherwise usable 10 x 10 setting or goes one past a size
    // limit, so a refusal can be traced to that value.
    ComposeSettings bad[] = {
        {17.33, 0, 10, 2, 2, 0, 0, 0, 0, 0},   {17.33, 10, 0, 2, 2, 0, 0, 0, 0, 0},  {17.33, 10, 10, 0, 2, 0, 0, 0, 0, 0},
        {17.33, 10, 10, 2, 0, 0, 0, 0, 0, 0},  {0.0, 10, 10, 2, 2, 0, 0, 0, 0, 0},   {NAN, 10, 10, 2, 2, 0, 0, 0, 0, 0},
        {17.33, 10, 10, 2, 2, 0, 0, -1, 0, 0},
        {17.33, COMPOSER_STREAM_MAX_WIDTH + 1, 1, 2, 2, 0, 0, 0, 0, 0},
        {17.33, 1, COMPOSER_STREAM_MAX_HEIGHT + 1, 2, 2, 0, 0, 0, 0, 0},
    };
    for (const ComposeSettings &s : bad) EXPECT_EQ(ComposeStreamed(src.data(), 10, 10, s, out.data()), 1);
    // The buffer is never refilled between the calls, so this one comparison covers every refused
    // setting.
    EXPECT_EQ(out, std::vector<unsigned>(100, 7u)) << "nothing written";
    // Exactly at the limits is composed.
    const ComposeSettings widest = {17.33, COMPOSER_STREAM_MAX_WIDTH, 1, 2, 2, 0, 0, 0, 0, 0};
    const ComposeSettings highest = {17.33, 1, COMPOSER_STREAM_MAX_HEIGHT, 2, 2, 0, 0, 0, 0, 0};
    for (const ComposeSettings &s : {widest, highest}) {
        std::vector<unsigned> limit(static_cast<size_t>(s.width) * s.height, 7u);
        EXPECT_EQ(ComposeStreamed(src.data(), 10, 10, s, limit.data()), 0) << s.width << " x " << s.height;
        // A height of 1 holds no whole group of three rows, so by the model the widest image is
        // entirely black; that still differs from the fill of 7 and proves the row was written.
        EXPECT_NE(limit, std::vector<unsigned>(limit.size(), 7u)) << s.width << " x " << s.height;
    }
}

} // namespace
