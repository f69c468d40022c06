// A small exact renderer of test scenes for view synthesis: textured planes
// at known disparities, seen from any camera position (0 the left camera, 1
// the right one).  A layer's disparity is a plane over left-picture
// coordinates, d = a + b xL + c y; the point of left column xL shows at
// x = xL - p d from position p.  Each pixel samples its centre: the nearest
// layer there and its texture at that point, so every picture and its
// disparity map are exact.  Objects' edges lie between the left picture's
// pixel centres (29.5 to 69.5 is its pixels 30 to 69).
#ifndef ZUL_TESTS_VIEWS_SCENE_H
#define ZUL_TESTS_VIEWS_SCENE_H

#include <cmath>
#include <cstdint>
#include <vector>

#include "composer/views/stereo.h"

struct SceneLayer {
    double a, b, c;          // disparity a + b xL + c y
    double x0, x1, y0, y1;   // extent in left-picture coordinates (the background: everywhere)
    int foreground;          // textured red on dark blue, else blue on dark red
};

struct Scene {
    int width, height;
    std::vector<SceneLayer> layers;
};

struct RenderedView {
    std::vector<uint32_t> pixels;
    DisparityMap disparity;   // of the layer each pixel shows
    std::vector<int> foreground;
};

// Smooth texture: a few sines slow enough to be sampled well.
inline uint32_t SceneTexture(const SceneLayer &layer, double x, double y)
{
    const double s1 = std::sin(x / 2.7 + y / 6.1), s2 = std::sin(x / 4.9 - y / 3.3 + 1.0),
                 s3 = std::sin((x + y) / 8.3 + 2.0);
    const int hi = (int)std::lround(190 + 30 * s1 + 25 * s2), mid = (int)std::lround(120 + 50 * s3),
              lo = (int)std::lround(30 + 20 * s2);
    return layer.foreground ? (uint32_t)(hi << 16 | mid << 8 | lo) : (uint32_t)(lo << 16 | mid << 8 | hi);
}

inline RenderedView RenderScene(const Scene &scene, double p)
{
    RenderedView v;
    const size_t n = (size_t)scene.width * scene.height;
    v.pixels.assign(n, 0);
    v.foreground.assign(n, 0);
    v.disparity.width = scene.width;
    v.disparity.height = scene.height;
    v.disparity.values.assign(n, 0.0f);
    for (int y = 0; y < scene.height; ++y)
        for (int x = 0; x < scene.width; ++x) {
            double best = -1e30;
            for (const SceneLayer &l : scene.layers) {
                // x = xL - p (a + b xL + c y)  =>  xL = (x + p (a + c y)) / (1 - p b)
                const double xl = (x + p * (l.a + l.c * y)) / (1 - p * l.b);
                if (xl < l.x0 || xl >= l.x1 || y < l.y0 || y >= l.y1) continue;
                const double d = l.a + l.b * xl + l.c * y;
                if (d <= best) continue;
                best = d;
                const size_t i = (size_t)y * scene.width + x;
                v.pixels[i] = SceneTexture(l, xl, y);
                v.disparity.values[i] = (float)d;
                v.foreground[i] = l.foreground;
            }
        }
    return v;
}

inline SceneLayer SceneBackground(double a, double b, double c)
{
    return {a, b, c, -1e9, 1e9, -1e9, 1e9, 0};
}

inline SceneLayer SceneObject(double a, double b, double x0, double x1, double y0, double y1)
{
    return {a, b, 0.0, x0, x1, y0, y1, 1};
}

inline double ScenePsnr(const std::vector<uint32_t> &a, const std::vector<uint32_t> &b)
{
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i)
        for (int s = 0; s < 24; s += 8) {
            const double e = (double)((a[i] >> s) & 0xFF) - (double)((b[i] >> s) & 0xFF);
            sum += e * e;
        }
    const double mse = sum / (3.0 * a.size());
    return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

#endif
