// A live image slot for the pixel and drawing tests: the real public tables,
// with pixel memory the test owns, sized exactly so that ASan reports any
// access past the image.  Restores the slot, the current image, the pen and
// the drawing colour when it goes out of scope.
#ifndef ZUL_TESTS_TOOLS_IMAGE_H
#define ZUL_TESTS_TOOLS_IMAGE_H

#include <cstddef>
#include <cstring>
#include <set>
#include <utility>
#include <vector>
#include "tools/tools.h"
#include "zulkan.h"

using PixelSet = std::set<std::pair<int, int>>;

class TestImage {
public:
    TestImage(int bits, int width, int height, int index = 7)
        : index_(index), bits_(bits), width_(width), height_(height),
          savedCurrent_(ZUL_CurrentImage), savedPenX_(PenX), savedPenY_(PenY),
          savedColor_(DrawingColor) {
        stride_ = bits == 32 ? 4 * width : ((width + 3) & ~3);
        memory_ = new unsigned char[static_cast<std::size_t>(stride_) * height];
        std::memset(memory_, 0, static_cast<std::size_t>(stride_) * height);
        ImageSlot &slot = ZUL_ImageSlots[index];
        std::memset(&slot, 0, sizeof slot);
        slot.bits = bits;
        slot.width = width;
        slot.height = height;
        slot.zoom = 100;
        ZUL_Pixels32[index] = reinterpret_cast<unsigned int *>(memory_);
        ZUL_Pixels8[index] = memory_;
        slot.used = 1;
        ZUL_CurrentImage = index;
    }
    ~TestImage() {
        std::memset(&ZUL_ImageSlots[index_], 0, sizeof(ImageSlot));
        ZUL_Pixels32[index_] = nullptr;
        ZUL_Pixels8[index_] = nullptr;
        delete[] memory_;
        ZUL_CurrentImage = savedCurrent_;
        PenX = savedPenX_;
        PenY = savedPenY_;
        DrawingColor = savedColor_;
    }
    TestImage(const TestImage &) = delete;
    TestImage &operator=(const TestImage &) = delete;

    int index() const { return index_; }
    int width() const { return width_; }
    int height() const { return height_; }
    int bits() const { return bits_; }
    std::size_t bytes() const { return static_cast<std::size_t>(stride_) * height_; }
    unsigned char *memory() { return memory_; }

    // Direct reads and writes of the memory, independent of the code under
    // test: word x + y*width, or byte y*stride + x.
    unsigned int At(int x, int y) const {
        if (bits_ == 32) {
            unsigned int word;
            std::memcpy(&word, memory_ + static_cast<std::size_t>(y) * stride_ + 4 * x, 4);
            return word;
        }
        return memory_[static_cast<std::size_t>(y) * stride_ + x];
    }
    void Set(int x, int y, unsigned int value) {
        if (bits_ == 32)
            std::memcpy(memory_ + static_cast<std::size_t>(y) * stride_ + 4 * x, &value, 4);
        else
            memory_[static_cast<std::size_t>(y) * stride_ + x] = static_cast<unsigned char>(value);
    }
    void Fill(unsigned int value) {
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) Set(x, y, value);
    }
    // Every pixel a different value (in the low byte too for 8-bit images),
    // so that a write or a read at the wrong index shows.
    void FillDistinct() {
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                Set(x, y, 0x00A00000u + static_cast<unsigned>(y * width_ + x) * 7u + 1u);
    }
    std::vector<unsigned char> Snapshot() const {
        return std::vector<unsigned char>(memory_, memory_ + bytes());
    }
    // Positions whose value is `value`.
    PixelSet PixelsEqualTo(unsigned int value) const {
        PixelSet set;
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                if (At(x, y) == value) set.insert({x, y});
        return set;
    }
    // Positions whose value differs from the snapshot.
    PixelSet ChangedSince(const std::vector<unsigned char> &before) const {
        PixelSet set;
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) {
                std::size_t at = static_cast<std::size_t>(y) * stride_ +
                                 static_cast<std::size_t>(bits_ == 32 ? 4 * x : x);
                if (std::memcmp(memory_ + at, before.data() + at, bits_ == 32 ? 4 : 1) != 0)
                    set.insert({x, y});
            }
        return set;
    }

private:
    int index_, bits_, width_, height_, stride_;
    unsigned char *memory_;
    int savedCurrent_, savedPenX_, savedPenY_, savedColor_;
};

// The points of `points` that lie inside a width x height image.
inline PixelSet InsideOnly(const std::vector<std::pair<long long, long long>> &points, int width,
                           int height) {
    PixelSet set;
    for (const auto &p : points)
        if (p.first >= 0 && p.first < width && p.second >= 0 && p.second < height)
            set.insert({static_cast<int>(p.first), static_cast<int>(p.second)});
    return set;
}

#endif
