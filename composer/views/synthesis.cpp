// Views from pictures and their disparities, row by row.
#include "composer/views/synthesis.h"

#include <cmath>
#include <cstring>
#include <thread>

// Every source pixel is warped with a few conversions of doubles to whole
// pixels; in the x87 unit each is a change of its control word, which
// costs many times the arithmetic (and, with the code's placement, from one
// build to the next up to three times as much), so the 32-bit program does
// this file's arithmetic in SSE2, as the 64-bit one does.
#if defined(__GNUC__) && defined(__i386__) && !defined(__SSE2_MATH__)
#pragma GCC target("sse2", "fpmath=sse")
#endif

namespace {

// Depth of a pixel nothing was drawn at.
const float kNone = -3.0e38f;

struct Rgb {
    float r, g, b;
};

Rgb Unpack(uint32_t p) { return {(float)((p >> 16) & 0xFF), (float)((p >> 8) & 0xFF), (float)(p & 0xFF)}; }

uint32_t Channel(float v)
{
    const int c = (int)(v + 0.5f);
    return c < 0 ? 0u : c > 255 ? 255u : (uint32_t)c;
}

uint32_t Pack(float r, float g, float b) { return Channel(r) << 16 | Channel(g) << 8 | Channel(b); }

// One camera's row as it is being drawn at the view's position.
struct WarpTarget {
    int width;
    float *depth;   // width
    float *colour;  // 3 x width
    uint8_t *edge;  // 1 where a run's half-pixel end drew the pixel
};

// The least whole number at or above v, for v well inside int's range
// (std::ceil is a library call on processors without SSE4.1).
inline int CeilOf(double v)
{
    const int i = (int)v;
    return i < v ? i + 1 : i;
}

// Draws the piece of surface from ua (disparity da, colour ca) to ub (db,
// cb) over the pixels whose centres lie in [min, max) of the two, nearer
// over farther; edge: the piece is a run's half-pixel end.
void DrawPiece(const WarpTarget &t, double ua, double ub, float da, float db, Rgb ca, Rgb cb, uint8_t edge)
{
    const double lo = ua < ub ? ua : ub, hi = ua < ub ? ub : ua;
    if (!(hi > 0.0) || !(lo <= t.width - 1.0)) return;
    const int first = lo < 0.0 ? 0 : CeilOf(lo);
    const int last = hi > t.width ? t.width - 1 : CeilOf(hi) - 1;
    const double perPixel = ub != ua ? 1.0 / (ub - ua) : 0.0;
    for (int i = first; i <= last; ++i) {
        const float a = (float)((i - ua) * perPixel);
        const float d = da + a * (db - da);
        if (!(d > t.depth[i])) continue;
        t.depth[i] = d;
        t.edge[i] = edge;
        float *c = t.colour + 3 * (size_t)i;
        c[0] = ca.r + a * (cb.r - ca.r);
        c[1] = ca.g + a * (cb.g - ca.g);
        c[2] = ca.b + a * (cb.b - ca.b);
    }
}

// Whether pixel y is of pixel x's surface.
int Joined(const float *d, int x, int y)
{
    return std::isfinite(d[y]) && std::fabs(d[y] - d[x]) <= VIEW_JOIN_DISPARITY;
}

// Row y of the camera drawn at the view shifted by `shift` positions from
// it: each run of joined pixels is a surface from half a pixel before its
// first to half a pixel after its last.
void WarpCameraRow(const ViewCamera &camera, int y, double shift, const WarpTarget &t)
{
    const int w = t.width;
    const uint32_t *row = camera.picture.pixels + (size_t)y * (size_t)w;
    const float *d = camera.disparity->values.data() + (size_t)y * (size_t)w;
    for (int i = 0; i < w; ++i) t.depth[i] = kNone;
    for (int x = 0; x < w; ++x) {
        if (!std::isfinite(d[x])) continue;
        const double u = x - shift * d[x];
        const Rgb c = Unpack(row[x]);
        if (x == 0 || !Joined(d, x, x - 1)) DrawPiece(t, u - 0.5, u, d[x], d[x], c, c, 1);
        if (x + 1 < w && Joined(d, x, x + 1))
            DrawPiece(t, u, x + 1 - shift * d[x + 1], d[x], d[x + 1], c, Unpack(row[x + 1]), 0);
        else
            DrawPiece(t, u, u + 0.5, d[x], d[x], c, c, 1);
    }
}

// Weight of the second camera: the view's place between the two, 0 at or
// beyond the first, 1 at or beyond the second.
float SecondWeight(const ViewCamera *cameras, double position)
{
    const double t = (position - cameras[0].position) / (cameras[1].position - cameras[0].position);
    return t <= 0.0 ? 0.0f : t >= 1.0 ? 1.0f : (float)t;
}

// The two cameras' rows into one: the same surface blended, else the nearer.
// Where an object's edge lies within half a pixel is a guess: a run's end
// gives way to the other camera's run, so objects do not grow at their
// edges.
void MergeTargets(const WarpTarget &a, const WarpTarget &b, float weightB, float *depth, uint32_t *out)
{
    for (int i = 0; i < a.width; ++i) {
        float da = a.depth[i], db = b.depth[i];
        if (da != kNone && db != kNone && a.edge[i] != b.edge[i]) (a.edge[i] ? da : db) = kNone;
        const float *ca = a.colour + 3 * (size_t)i, *cb = b.colour + 3 * (size_t)i;
        if (da == kNone && db == kNone) {
            depth[i] = kNone;
            out[i] = 0;
        } else if (db == kNone || (da != kNone && da > db + VIEW_JOIN_DISPARITY)) {
            depth[i] = da;
            out[i] = Pack(ca[0], ca[1], ca[2]);
        } else if (da == kNone || db > da + VIEW_JOIN_DISPARITY) {
            depth[i] = db;
            out[i] = Pack(cb[0], cb[1], cb[2]);
        } else {
            const float wa = 1.0f - weightB;
            depth[i] = wa * da + weightB * db;
            out[i] = Pack(wa * ca[0] + weightB * cb[0], wa * ca[1] + weightB * cb[1], wa * ca[2] + weightB * cb[2]);
        }
    }
}

// Pixels first .. last (a hole) from the side of `edge`, the background:
// mirrored about it, as long as the pixels mirrored are of its surface.
void FillHoleFrom(int first, int last, int edge, const float *depth, int width, uint32_t *out)
{
    const int step = edge < first ? -1 : 1;   // from the edge away from the hole
    const int count = last - first + 1;
    int source = edge;
    for (int k = 0; k < count; ++k) {
        const int i = step < 0 ? first + k : last - k;
        const int next = edge + step * k;
        if (next >= 0 && next < width && depth[next] != kNone &&
            std::fabs(depth[next] - depth[edge]) <= VIEW_JOIN_DISPARITY)
            source = next;
        out[i] = out[source];
    }
}

// What no camera drew, from the farther of the pixels either side.
void FillHoles(const float *depth, int width, uint32_t *out)
{
    for (int i = 0; i < width; ++i) {
        if (depth[i] != kNone) continue;
        int last = i;
        while (last + 1 < width && depth[last + 1] == kNone) ++last;
        const int left = i - 1, right = last + 1 < width ? last + 1 : -1;
        int edge = left;
        if (left < 0 || (right >= 0 && depth[right] < depth[left])) edge = right;
        if (edge >= 0) FillHoleFrom(i, last, edge, depth, width, out);
        i = last;
    }
}

WarpTarget TargetOf(ViewRowScratch *s, int camera, int width)
{
    return {width, s->depth.data() + (size_t)camera * width, s->colour.data() + 3 * (size_t)camera * width,
            s->edge.data() + (size_t)camera * width};
}

} // namespace

double ViewPosition(int k, int count, double baseline) { return 0.5 + baseline * ((double)k / (count - 1) - 0.5); }

void SynthesizeViewRow(const ViewCamera *cameras, int cameraCount, double position, int y,
                       ViewRowScratch *scratch, uint32_t *out)
{
    const int w = cameras[0].picture.width;
    for (int c = 0; c < cameraCount; ++c)
        if (position == cameras[c].position) {
            std::memcpy(out, cameras[c].picture.pixels + (size_t)y * (size_t)w, sizeof(uint32_t) * (size_t)w);
            return;
        }
    if (scratch->depth.size() < 2 * (size_t)w) {
        scratch->depth.resize(2 * (size_t)w);
        scratch->colour.resize(6 * (size_t)w);
        scratch->edge.resize(2 * (size_t)w);
        scratch->mergedDepth.resize((size_t)w);
    }
    const WarpTarget first = TargetOf(scratch, 0, w);
    WarpCameraRow(cameras[0], y, position - cameras[0].position, first);
    float *depth = first.depth;
    if (cameraCount > 1) {
        const WarpTarget second = TargetOf(scratch, 1, w);
        WarpCameraRow(cameras[1], y, position - cameras[1].position, second);
        depth = scratch->mergedDepth.data();
        MergeTargets(first, second, SecondWeight(cameras, position), depth, out);
    } else {
        for (int i = 0; i < w; ++i) {
            const float *c = first.colour + 3 * (size_t)i;
            out[i] = depth[i] == kNone ? 0u : Pack(c[0], c[1], c[2]);
        }
    }
    FillHoles(depth, w, out);
}

namespace {

// Rows of the work (row i, view v as item i x views + v) from item `from`
// on, every `step`-th.
void SynthesizeItems(const ViewSet &set, int firstView, int views, const int *rowList, long long items,
                     uint32_t *out, size_t strideWords, long long from, long long step)
{
    const int w = set.cameras[0].picture.width;
    ViewRowScratch scratch;
    for (long long item = from; item < items; item += step) {
        const int i = (int)(item / views), v = (int)(item % views);
        const double position = ViewPosition(firstView + v, set.count, set.baseline);
        SynthesizeViewRow(set.cameras, set.cameraCount, position, rowList[i], &scratch,
                          out + (size_t)i * strideWords + (size_t)v * (size_t)w);
    }
}

} // namespace

void SynthesizeViewRows(const ViewSet &set, int firstView, int views, const int *rowList, int rowCount,
                        uint32_t *out, size_t strideWords, int threads)
{
    const long long items = (long long)rowCount * views;
    const long long most = items < 64 ? items : 64;
    const int helpers = (int)((threads < most ? threads : most) - 1);
    std::thread started[63];
    int running = 0;
    for (; running < helpers; ++running) {
        try {
            started[running] = std::thread(SynthesizeItems, std::cref(set), firstView, views, rowList, items, out,
                                           strideWords, (long long)running + 1, (long long)helpers + 1);
        } catch (...) {
            break;
        }
    }
    // The items of threads that could not start are this thread's as well.
    SynthesizeItems(set, firstView, views, rowList, items, out, strideWords, 0, (long long)helpers + 1);
    for (int t = running + 1; t <= helpers; ++t)
        SynthesizeItems(set, firstView, views, rowList, items, out, strideWords, t, (long long)helpers + 1);
    for (int t = 0; t < running; ++t) started[t].join();
}
