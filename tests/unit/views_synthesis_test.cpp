// View synthesis against scenes rendered exactly from every view position.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <set>

#include "composer/views/synthesis.h"
#include "views_scene.h"

namespace {

// A slanted textured plane, nothing in front of it.
Scene PlaneScene()
{
    Scene s{160, 60, {}};
    // Disparity grows from 2.0 at the top left to 2 + 0.03 * 159 + 0.02 * 59 = 7.95 at the bottom
    // right, so neighbouring pixels shift by different, fractional amounts.
    s.layers.push_back(SceneBackground(2.0, 0.03, 0.02));
    return s;
}

// A slanted background with a box, a thin pole and a tilted board in front.
Scene OcclusionScene()
{
    Scene s{180, 70, {}};
    s.layers.push_back(SceneBackground(2.0, 0.005, 0.0));
    s.layers.push_back(SceneObject(11.0, 0.0, 29.5, 69.5, 10, 50));
    // Three pixels wide (95 to 97) but shifted by 16, so its places in the two pictures do not
    // overlap: the right one shows it at columns 79 to 81.
    s.layers.push_back(SceneObject(16.0, 0.0, 94.5, 97.5, 0, 70));
    // The tilt takes the disparity from 9.78 at the left edge to 11.58 at the right one, so the
    // board narrows from 45 pixels to 43.2 in the right picture.
    s.layers.push_back(SceneObject(5.0, 0.04, 119.5, 164.5, 20, 60));
    return s;
}

// The cameras point into left and right of the same object, so a Pair must outlive the use of its
// cameras, and a copy's cameras would still point into the original.
struct Pair {
    RenderedView left, right;
    ViewCamera cameras[2];
};

void RenderPair(const Scene &s, Pair *pair)
{
    pair->left = RenderScene(s, 0.0);
    pair->right = RenderScene(s, 1.0);
    pair->cameras[0] = {{s.width, s.height, pair->left.pixels.data()}, &pair->left.disparity, 0.0};
    pair->cameras[1] = {{s.width, s.height, pair->right.pixels.data()}, &pair->right.disparity, 1.0};
}

std::vector<uint32_t> Synthesize(const ViewCamera *cameras, int count, const Scene &s, double position)
{
    // The fill has a nonzero top byte, which no rendered pixel has, so a pixel left unwritten
    // cannot pass for one of a picture's.
    std::vector<uint32_t> view((size_t)s.width * s.height, 0xDEADBEEF);
    // One scratch serves all rows in turn, so state wrongly kept from one row can show in the
    // next.
    ViewRowScratch scratch;
    for (int y = 0; y < s.height; ++y)
        SynthesizeViewRow(cameras, count, position, y, &scratch, view.data() + (size_t)y * s.width);
    return view;
}

// SceneTexture keeps the strong channel within 135 to 245 and the weak one within 10 to 50, so red
// against blue tells the layers apart. Black counts as background.
int LooksForeground(uint32_t p) { return ((p >> 16) & 0xFF) > (p & 0xFF); }

// Pixels whose row neighbours show the same layer in the truth but whose
// synthesised colour belongs to the other layer (a crack of background in
// an object, or foreground smeared into the background), and black pixels.
struct Faults {
    int cracks, ghosts, black;
};

Faults FaultsOf(const std::vector<uint32_t> &view, const RenderedView &truth, const Scene &s)
{
    Faults f = {0, 0, 0};
    for (int y = 0; y < s.height; ++y)
        for (int x = 1; x + 1 < s.width; ++x) {
            const size_t i = (size_t)y * s.width + x;
            // Counted before the edge test below, so black at a layer's edge counts too; a black
            // pixel inside an object is also a crack.
            if (view[i] == 0) ++f.black;
            const int fg = truth.foreground[i];
            // Skips pixels at a change of layer, where an edge synthesised one pixel off would
            // count as a fault. Of the three-pixel pole only the middle column is tested.
            if (truth.foreground[i - 1] != fg || truth.foreground[i + 1] != fg) continue;
            if (fg && !LooksForeground(view[i])) ++f.cracks;
            if (!fg && LooksForeground(view[i])) ++f.ghosts;
        }
    return f;
}

TEST(ViewSynthesis, PositionsSpanTheCamerasScaledAboutTheirMiddle)
{
    struct Case {
        int k, count;
        double baseline, position;
    } cases[] = {
        {0, 12, 1.0, 0.0}, {11, 12, 1.0, 1.0}, {1, 3, 1.0, 0.5},   {0, 2, 1.5, -0.25},
        {1, 2, 1.5, 1.25}, {2, 5, 3.0, 0.5},   {1, 5, 2.0, 0.0},   {0, 5, 0.5, 0.25},
    };
    // The position is 0.5 + (k / (count - 1) - 0.5) * baseline: view 1 of 5 at baseline 2 gives
    // 0.5 + (0.25 - 0.5) * 2 = 0.
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(ViewPosition(c.k, c.count, c.baseline), c.position) << c.k << " of " << c.count;
    // EXPECT_DOUBLE_EQ allows a few units of rounding; the ends and the middle must be exact, as
    // later tests compare whole pictures bit for bit there.
    EXPECT_EQ(ViewPosition(0, 24, 1.0), 0.0);
    EXPECT_EQ(ViewPosition(23, 24, 1.0), 1.0);
    EXPECT_EQ(ViewPosition(4, 9, 1.7), 0.5);
}

TEST(ViewSynthesis, ViewsAtTheCamerasAreTheirPictures)
{
    const Scene s = OcclusionScene();
    Pair pair;
    RenderPair(s, &pair);
    EXPECT_EQ(Synthesize(pair.cameras, 2, s, ViewPosition(0, 7, 1.0)), pair.left.pixels);
    EXPECT_EQ(Synthesize(pair.cameras, 2, s, ViewPosition(6, 7, 1.0)), pair.right.pixels);
}

TEST(ViewSynthesis, EveryViewBetweenMatchesTheRenderedTruthOfAPlane)
{
    const Scene s = PlaneScene();
    Pair pair;
    RenderPair(s, &pair);
    const int count = 9;
    for (int k = 0; k < count; ++k) {
        const double p = ViewPosition(k, count, 1.0);
        const double psnr = ScenePsnr(Synthesize(pair.cameras, 2, s, p), RenderScene(s, p).pixels);
        std::printf("plane, view %d of %d at %.3f: %.1f dB\n", k, count, p, psnr);
        // 30 dB is a mean squared error of 65, about 8 levels of 255 per channel.
        EXPECT_GE(psnr, 30.0) << "view " << k;
    }
}

TEST(ViewSynthesis, ObjectsInFrontLeaveNoCracksAndNoGhosts)
{
    const Scene s = OcclusionScene();
    Pair pair;
    RenderPair(s, &pair);
    const int count = 9;
    // Between the cameras, and beyond them (baseline 2), where what neither
    // camera saw is filled from the background.
    for (double baseline : {1.0, 2.0})
        for (int k = 0; k < count; ++k) {
            // At baseline 2 the nine positions run from -0.5 to 1.5 in steps of 0.25, so views 2
            // and 6 fall on the cameras.
            const double p = ViewPosition(k, count, baseline);
            const RenderedView truth = RenderScene(s, p);
            const std::vector<uint32_t> view = Synthesize(pair.cameras, 2, s, p);
            const Faults f = FaultsOf(view, truth, s);
            std::printf("objects, view %d of %d at %.3f: %.1f dB\n", k, count, p, ScenePsnr(view, truth.pixels));
            EXPECT_EQ(f.cracks, 0) << "view at " << p;
            EXPECT_EQ(f.ghosts, 0) << "view at " << p;
            EXPECT_EQ(f.black, 0) << "view at " << p;
        }
}

TEST(ViewSynthesis, OnePictureWithItsDisparityMakesTheViewsAroundIt)
{
    const Scene s = PlaneScene();
    const RenderedView centre = RenderScene(s, 0.5);
    const ViewCamera camera = {{s.width, s.height, centre.pixels.data()}, &centre.disparity, 0.5};
    const int count = 7;
    for (int k = 0; k < count; ++k) {
        const double p = ViewPosition(k, count, 1.0);
        const std::vector<uint32_t> view = Synthesize(&camera, 1, s, p);
        // View 3 of 7 lies at 0.5, the camera's own position, so it has to be the picture itself
        // and not merely close to it.
        if (k == count / 2) {
            EXPECT_EQ(view, centre.pixels);
        }
        const double psnr = ScenePsnr(view, RenderScene(s, p).pixels);
        std::printf("one picture, view %d of %d at %.3f: %.1f dB\n", k, count, p, psnr);
        EXPECT_GE(psnr, 30.0) << "view " << k;
    }
}

TEST(ViewSynthesis, DisparitiesOfAnyValueGiveOnlyThePicturesColours)
{
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const int w = 8;
    // All colours differ and none is black, so a pixel blended from two of them or read from
    // elsewhere is unlikely to pass the lookup below.
    const uint32_t row[w] = {0x010203, 0x111213, 0x212223, 0x313233, 0x414243, 0x515253, 0x616263, 0x717273};
    struct Case {
        float d[w];
        int allBlack;
    } cases[] = {
        {{nan, nan, nan, nan, nan, nan, nan, nan}, 1},
        {{1e30f, -1e30f, inf, -inf, nan, 3e9f, -3e9f, 0.0f}, 0},
        {{0, 0, 0, 1e20f, 1e20f, 0, 0, 0}, 0},
        {{-2e9f, -2e9f, -2e9f, -2e9f, -2e9f, -2e9f, -2e9f, -2e9f}, 1},
    };
    for (const Case &c : cases) {
        DisparityMap map;
        map.width = w;
        map.height = 1;
        map.values.assign(c.d, c.d + w);
        const ViewCamera cameras[2] = {{{w, 1, row}, &map, 0.0}, {{w, 1, row}, &map, 1.0}};
        const std::set<uint32_t> colours(row, row + w);
        // None of these is a camera's position, so the disparities always matter: even the
        // smallest shift of the -2e9 row, 0.25 * 2e9 pixels, takes every point far outside the
        // picture.
        for (double p : {0.5, -3.0, 0.25})
            for (int n = 1; n <= 2; ++n) {
                uint32_t out[w];
                ViewRowScratch scratch;
                SynthesizeViewRow(cameras, n, p, 0, &scratch, out);
                for (uint32_t v : out) {
                    if (c.allBlack) EXPECT_EQ(v, 0u);
                    else EXPECT_TRUE(colours.count(v) || v == 0) << std::hex << v;
                }
            }
    }
}

} // namespace
