// Inversion, flips and quarter turns on the image tables, and the packed
// copy of an image that the turns and the scalings read.
#include "tools/imageops.h"
#include <algorithm>
#include <cstring>
#include "tools/tools.h"

bool LiveImageSlot(int index) {
    return index >= 0 && index < ZUL_MAX_IMAGES && ZUL_ImageSlots[index].used;
}

std::size_t EightBitStride(int width) {
    return (static_cast<std::size_t>(width) + 3) & ~static_cast<std::size_t>(3);
}

int InvertImage(int index) {
    if (!LiveImageSlot(index)) return 1;
    const ImageSlot &slot = ZUL_ImageSlots[index];
    if (slot.bits == 32) {
        unsigned int *p = ZUL_Pixels32[index];
        const std::size_t count = static_cast<std::size_t>(slot.width) * static_cast<std::size_t>(slot.height);
        for (std::size_t i = 0; i < count; i++) p[i] = ~p[i] & 0x00FFFFFFu;
    } else {
        const std::size_t stride = EightBitStride(slot.width);
        for (int y = 0; y < slot.height; y++) {
            unsigned char *row = ZUL_Pixels8[index] + static_cast<std::size_t>(y) * stride;
            for (int x = 0; x < slot.width; x++) row[x] = static_cast<unsigned char>(255 - row[x]);
        }
    }
    return 0;
}

int FlipImageHorizontal(int index) {
    if (!LiveImageSlot(index)) return 1;
    const ImageSlot &slot = ZUL_ImageSlots[index];
    for (int y = 0; y < slot.height; y++) {
        if (slot.bits == 32) {
            unsigned int *row = ZUL_Pixels32[index] + static_cast<std::size_t>(y) * slot.width;
            std::reverse(row, row + slot.width);
        } else {
            unsigned char *row = ZUL_Pixels8[index] + static_cast<std::size_t>(y) * EightBitStride(slot.width);
            std::reverse(row, row + slot.width);
        }
    }
    return 0;
}

// Whole rows change places, the padding of 8-bit rows with them.
int FlipImageVertical(int index) {
    if (!LiveImageSlot(index)) return 1;
    const ImageSlot &slot = ZUL_ImageSlots[index];
    const std::size_t rowBytes = slot.bits == 32 ? 4 * static_cast<std::size_t>(slot.width) : EightBitStride(slot.width);
    unsigned char *base = slot.bits == 32 ? reinterpret_cast<unsigned char *>(ZUL_Pixels32[index]) : ZUL_Pixels8[index];
    for (int top = 0, bottom = slot.height - 1; top < bottom; top++, bottom--)
        std::swap_ranges(base + static_cast<std::size_t>(top) * rowBytes, base + static_cast<std::size_t>(top + 1) * rowBytes,
                         base + static_cast<std::size_t>(bottom) * rowBytes);
    return 0;
}

namespace {

// A quarter turn into dst (rows dstStride pixels apart), the new image
// oldHeight wide and oldWidth high, in square tiles of new pixels: the old
// pixels a tile reads down the old columns stay in the cache while it is
// written.
template <typename Pixel>
void Rotate(Pixel *dst, std::size_t dstStride, const Pixel *src, int oldWidth, int oldHeight, bool clockwise) {
    const int tile = 64, newWidth = oldHeight, newHeight = oldWidth;
    const std::ptrdiff_t width = oldWidth;
    for (int y0 = 0; y0 < newHeight; y0 += tile)
        for (int x0 = 0; x0 < newWidth; x0 += tile) {
            const int y1 = std::min(y0 + tile, newHeight), x1 = std::min(x0 + tile, newWidth);
            for (int y = y0; y < y1; y++) {
                Pixel *to = dst + static_cast<std::size_t>(y) * dstStride;
                // Old pixel of new (x, y): from[-x * width] clockwise, from[x * width] counter-clockwise.
                const Pixel *from = clockwise ? src + (oldHeight - 1) * width + y : src + (width - 1 - y);
                const std::ptrdiff_t step = clockwise ? -width : width;
                for (int x = x0; x < x1; x++) to[x] = from[x * step];
            }
        }
}

}  // namespace

int FillRotated(int index, const void *oldPixels, int oldWidth, int oldHeight, int clockwise) {
    if (!LiveImageSlot(index) || oldPixels == nullptr) return 1;
    const ImageSlot &slot = ZUL_ImageSlots[index];
    if (slot.width != oldHeight || slot.height != oldWidth) return 1;
    if (slot.bits == 32)
        Rotate(ZUL_Pixels32[index], static_cast<std::size_t>(slot.width), static_cast<const unsigned int *>(oldPixels),
               oldWidth, oldHeight, clockwise != 0);
    else
        Rotate(ZUL_Pixels8[index], EightBitStride(slot.width), static_cast<const unsigned char *>(oldPixels), oldWidth,
               oldHeight, clockwise != 0);
    return 0;
}

int CopyWholeImage(int index, void *out) {
    if (!LiveImageSlot(index) || out == nullptr) return 1;
    const ImageSlot &slot = ZUL_ImageSlots[index];
    const std::size_t width = static_cast<std::size_t>(slot.width), height = static_cast<std::size_t>(slot.height);
    if (slot.bits == 32) {
        std::memcpy(out, ZUL_Pixels32[index], width * height * 4);
    } else {
        unsigned char *to = static_cast<unsigned char *>(out);
        for (std::size_t y = 0; y < height; y++) std::memcpy(to + y * width, ZUL_Pixels8[index] + y * EightBitStride(slot.width), width);
    }
    return 0;
}
