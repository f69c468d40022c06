// Single-pixel access to the current image and the pen position.
//
// These calls sit in the inner loops of user programs, so each is one bounds
// test, one index computation and one memory access: no allocation, no lock,
// no platform call.  They run on the worker thread, the only thread that
// writes a slot's used flag, so a plain read of it is current here.
#include <cstddef>
#include <cstring>
#include "tools/tools.h"

int DrawingColor = 0xFFFFFF;
int LabelColor = 0;
int PenX = 0;
int PenY = 0;

namespace {

// Bytes per row of an 8-bit image: the width rounded up to a multiple of 4.
inline std::size_t Stride8(int width) {
    return (static_cast<std::size_t>(width) + 3) & ~static_cast<std::size_t>(3);
}

// The address of pixel (x, y) of the current image when the image is live
// and the pixel lies inside it, else null; *bits is the image's depth.  The
// current image is read once, so a selection made meanwhile by the other
// thread cannot pair one image's bounds with another image's memory.
// Negative coordinates fail the unsigned comparison.
inline void *PixelAddress(int x, int y, int *bits) {
    unsigned image = static_cast<unsigned>(ZUL_CurrentImage);
    if (image >= ZUL_MAX_IMAGES) return nullptr;
    const ImageSlot &slot = ZUL_ImageSlots[image];
    if (!slot.used) return nullptr;
    if (static_cast<unsigned>(x) >= static_cast<unsigned>(slot.width) ||
        static_cast<unsigned>(y) >= static_cast<unsigned>(slot.height))
        return nullptr;
    *bits = slot.bits;
    if (slot.bits == 32)
        return ZUL_Pixels32[image] + (static_cast<std::size_t>(y) * static_cast<std::size_t>(slot.width) +
                                      static_cast<std::size_t>(x));
    return ZUL_Pixels8[image] + (static_cast<std::size_t>(y) * Stride8(slot.width) + static_cast<std::size_t>(x));
}

// The pixel at p of an image of depth bits.
inline int ReadAt(const void *p, int bits) {
    if (bits == 32) return static_cast<int>(*static_cast<const unsigned int *>(p));
    return *static_cast<const unsigned char *>(p);
}

}  // namespace

void PutPixelUntracked(int x, int y, int color) {
    int bits;
    void *p = PixelAddress(x, y, &bits);
    if (!p) return;
    if (bits == 32)
        *static_cast<unsigned int *>(p) = static_cast<unsigned int>(color);
    else
        *static_cast<unsigned char *>(p) = static_cast<unsigned char>(color & 0xFF);
}

extern "C" void ZUL_PutPixel(int x, int y, int color) {
    PenX = x;
    PenY = y;
    PutPixelUntracked(x, y, color);
}

extern "C" int ZUL_GetPixel(int x, int y) {
    int bits;
    const void *p = PixelAddress(x, y, &bits);
    return p ? ReadAt(p, bits) : 0;
}

int ProbePixel(int x, int y) {
    int bits;
    const void *p = PixelAddress(x, y, &bits);
    return p ? ReadAt(p, bits) : -1;
}

void InvertPixelUntracked(int x, int y) {
    int bits;
    void *p = PixelAddress(x, y, &bits);
    if (!p) return;
    if (bits == 32)
        *static_cast<unsigned int *>(p) ^= 0x00FFFFFFu;
    else
        *static_cast<unsigned char *>(p) ^= 0xFFu;
}

void InvertPixel(int x, int y) {
    PenX = x;
    PenY = y;
    InvertPixelUntracked(x, y);
}

int CurrentImageSize(int *width, int *height) {
    unsigned image = static_cast<unsigned>(ZUL_CurrentImage);
    if (image >= ZUL_MAX_IMAGES || !ZUL_ImageSlots[image].used) {
        *width = 0;
        *height = 0;
        return 0;
    }
    *width = ZUL_ImageSlots[image].width;
    *height = ZUL_ImageSlots[image].height;
    return 1;
}

int ClearImagePixels(int image) {
    // The pixel pointers of a free slot are stale, so only a live slot is
    // cleared.
    if (static_cast<unsigned>(image) >= ZUL_MAX_IMAGES) return 1;
    const ImageSlot &slot = ZUL_ImageSlots[image];
    if (!slot.used) return 1;
    std::size_t rows = static_cast<std::size_t>(slot.height);
    std::size_t rowBytes = slot.bits == 32 ? 4 * static_cast<std::size_t>(slot.width)
                                           : Stride8(slot.width);
    std::memset(ZUL_Pixels8[image], 0, rows * rowBytes);
    return 0;
}
