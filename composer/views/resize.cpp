// The working scale: pictures averaged down, and maps brought back up along
// the full-size picture's edges.
#include <algorithm>
#include <cmath>

#include "composer/views/matching.h"

// Averages a picture down over spans of source pixels, and brings a small map up to full size as a
// weighted median of the small values around each pixel. Both hand out output rows through
// ForEachPiece, and a piece writes just its own rows, so pieces need no lock. The small guide must
// have the small map's size, since one index reads both.
void ShrinkPicture(const StereoPicture &picture, int width, int height, std::vector<uint32_t> *out, int threads)
{
    out->resize((size_t)width * height);
    const int W = picture.width, H = picture.height;
    // Where each column's span starts and ends, worked out once.
    std::vector<int> spans((size_t)width + 1);
    // Spans meet without gap or overlap: 10 columns into 4 start at 0, 2, 5, 7 and end at 10.
    for (int x = 0; x <= width; ++x) spans[x] = (int)((long long)x * W / width);
    ForEachPiece(threads, height, 8, [&](int from, int to) {
        for (int y = from; y < to; ++y) {
            const int y0 = (int)((long long)y * H / height);
            // At least one row, even when enlarging, so the divisor n below is never 0.
            const int y1 = std::max(y0 + 1, (int)((long long)(y + 1) * H / height));
            for (int x = 0; x < width; ++x) {
                const int x0 = spans[x];
                const int x1 = std::max(x0 + 1, spans[x + 1]);
                unsigned r = 0, g = 0, b = 0;
                for (int sy = y0; sy < y1; ++sy)
                    for (int sx = x0; sx < x1; ++sx) {
                        const uint32_t p = picture.pixels[(size_t)sy * W + sx];
                        r += (p >> 16) & 255;
                        g += (p >> 8) & 255;
                        b += p & 255;
                    }
                // Adding n / 2 rounds to nearest: a sum of 7 over 4 pixels gives 2, not 1.
                const unsigned n = (unsigned)((y1 - y0) * (x1 - x0));
                (*out)[(size_t)y * width + x] = ((r + n / 2) / n) << 16 | ((g + n / 2) / n) << 8 | (b + n / 2) / n;
            }
        }
    });
}

namespace {

struct Candidate {
    float value, weight;
};

} // namespace

void UpsampleGuided(const DisparityMap &small, const StereoPicture &smallGuide, const StereoPicture &guide,
                    float scale, DisparityMap *out, int threads)
{
    const int w = small.width, h = small.height, W = guide.width, H = guide.height;
    out->width = W;
    out->height = H;
    out->values.resize((size_t)W * H);
    static const LikenessTable likeness(20.0f);
    const double fx = (double)w / W, fy = (double)h / H;
    ForEachPiece(threads, H, 16, [&](int from, int to) {
        Candidate c[16];
        for (int Y = from; Y < to; ++Y) {
            // Pixel centres are matched: from 2 rows to 4, Y = 0 lies at -0.25, which floor takes
            // to row -1 where a cast would give 0.
            const double v = (Y + 0.5) * fy - 0.5;
            const int j0 = (int)std::floor(v);
            for (int X = 0; X < W; ++X) {
                const double u = (X + 0.5) * fx - 0.5;
                const int i0 = (int)std::floor(u);
                const uint32_t colour = guide.pixels[(size_t)Y * W + X];
                int n = 0;
                float total = 0;
                for (int j = j0 - 1; j <= j0 + 2; ++j) {
                    if (j < 0 || j >= h) continue;
                    const float wy = (float)std::max(0.0, 2.0 - std::fabs(v - j));
                    for (int i = i0 - 1; i <= i0 + 2; ++i) {
                        if (i < 0 || i >= w) continue;
                        const float wx = (float)std::max(0.0, 2.0 - std::fabs(u - i));
                        const size_t s = (size_t)j * w + i;
                        const int distance = ColourDistance(colour, smallGuide.pixels[s]);
                        // The small addend lets nearness decide where no colour is alike.
                        const float wt = wx * wy * (likeness.weight[distance] + 1e-4f);
                        c[n++] = {small.values[s], wt};
                        total += wt;
                    }
                }
                // NAN would break this ordering, so the small map must have none.
                std::sort(c, c + n, [](const Candidate &a, const Candidate &b) { return a.value < b.value; });
                float run = 0, value = c[0].value;
                for (int k = 0; k < n; ++k) {
                    run += c[k].weight;
                    // Values 3, 3.2, 9 with weights 1, 2, 2 give 3.2, a value of one surface; a
                    // mean would give about 5.5, between the two.
                    if (run >= total / 2) {
                        value = c[k].value;
                        break;
                    }
                }
                // Disparity is in pixels, so it grows with the picture: 3 at half width is 6 with
                // scale 2.
                out->values[(size_t)Y * W + X] = value * scale;
            }
        }
    });
}
