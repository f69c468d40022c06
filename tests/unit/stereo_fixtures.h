// Pairs for the depth tests: scikit-image's photographed pair with its
// ground truth (read through stereo_truth.py), and pairs rendered here from
// textured planes at known disparities.
#ifndef ZUL_TESTS_STEREO_FIXTURES_H
#define ZUL_TESTS_STEREO_FIXTURES_H

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "composer/views/stereo.h"

struct TruthPair {
    int width = 0, height = 0;
    std::vector<uint32_t> left, right;
    std::vector<float> disparity;   // inf where unknown
    std::string error;              // why there is none
    StereoPicture Left() const { return {width, height, left.data()}; }
    StereoPicture Right() const { return {width, height, right.data()}; }
};

inline std::vector<uint32_t> WordsOfRgb(const std::vector<unsigned char> &rgb)
{
    std::vector<uint32_t> words(rgb.size() / 3);
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = (uint32_t)rgb[3 * i] << 16 | (uint32_t)rgb[3 * i + 1] << 8 | rgb[3 * i + 2];
    return words;
}

// The pair, or error set; skipped == true when scikit-image is absent.
inline TruthPair LoadTruthPair(bool *skipped)
{
    TruthPair t;
    *skipped = false;
    const char *dir = std::getenv("TMPDIR");
    const std::string file = std::string(dir && *dir ? dir : "/tmp") + "/zul_stereo_" + std::to_string(getpid());
    const std::string command = "/usr/bin/python3 " ZUL_TEST_SOURCE_DIR "/tests/unit/stereo_truth.py " + file + " 2>&1";
    FILE *p = popen(command.c_str(), "r");
    char text[2000];
    size_t n = p ? std::fread(text, 1, sizeof text - 1, p) : 0;
    text[n] = 0;
    const int rc = p ? pclose(p) : -1;
    if (rc != 0) {
        *skipped = WIFEXITED(rc) && WEXITSTATUS(rc) == 3;
        t.error = text;
        std::remove(file.c_str());
        return t;
    }
    FILE *f = std::fopen(file.c_str(), "rb");
    if (!f || std::fscanf(f, "%d %d", &t.width, &t.height) != 2 || std::fgetc(f) != '\n') {
        t.error = "no pair from stereo_truth.py";
    } else {
        const size_t pixels = (size_t)t.width * t.height;
        std::vector<unsigned char> rgb(3 * pixels);
        if (std::fread(rgb.data(), 1, rgb.size(), f) == rgb.size()) t.left = WordsOfRgb(rgb);
        if (std::fread(rgb.data(), 1, rgb.size(), f) == rgb.size()) t.right = WordsOfRgb(rgb);
        t.disparity.resize(pixels);
        if (t.left.empty() || t.right.empty() ||
            std::fread(t.disparity.data(), sizeof(float), pixels, f) != pixels)
            t.error = "short pair from stereo_truth.py";
    }
    if (f) std::fclose(f);
    std::remove(file.c_str());
    return t;
}

// Errors against the truth over the pixels where it is known; a pixel
// without a value (NAN) counts as wrong in both shares and is left out of
// the mean.
struct ErrorFigures {
    double over1 = 0, over2 = 0, mean = 0, holes = 0;
};

inline ErrorFigures MeasureErrors(const std::vector<float> &map, const std::vector<float> &truth)
{
    ErrorFigures e;
    size_t known = 0, over1 = 0, over2 = 0, holes = 0, valued = 0;
    double sum = 0;
    for (size_t i = 0; i < truth.size(); ++i) {
        if (!std::isfinite(truth[i])) continue;
        ++known;
        if (std::isnan(map[i])) {
            ++holes;
            continue;
        }
        const double d = std::fabs(map[i] - truth[i]);
        over1 += d > 1;
        over2 += d > 2;
        sum += d;
        ++valued;
    }
    e.over1 = 100.0 * (double)(over1 + holes) / (double)known;
    e.over2 = 100.0 * (double)(over2 + holes) / (double)known;
    e.holes = 100.0 * (double)holes / (double)known;
    e.mean = valued ? sum / (double)valued : 0;
    return e;
}

#endif
