// Direct access to an image slot's pixel memory with the bounds rules of
// ZUL_GetPixel / ZUL_PutPixel: a position is inside when x < width and
// y < height compared as unsigned numbers; reads outside give 0, writes
// outside are dropped; 8-bit images read their byte and store the low byte.
// An image that is not open reads as empty and takes no writes.
#ifndef ZUL_SLOTPIXELS_H
#define ZUL_SLOTPIXELS_H

#include <cstddef>
#include "zulkan.h"

struct SlotPixels {
    int open;
    int bits;
    int width, height;
    int stride;                 // bytes per row of an 8-bit image
    unsigned *p32;
    unsigned char *p8;
};

inline int ImageSlotOpen(int index)
{
    return index >= 0 && index < ZUL_MAX_IMAGES && ZUL_ImageSlots[index].used != 0;
}

inline SlotPixels SlotPixelsOf(int index)
{
    SlotPixels s = {0, 32, 0, 0, 0, nullptr, nullptr};
    if (!ImageSlotOpen(index)) return s;
    const ImageSlot &slot = ZUL_ImageSlots[index];
    if (slot.width < 1 || slot.height < 1) return s;
    if (slot.bits == 32 && ZUL_Pixels32[index]) {
        s.p32 = ZUL_Pixels32[index];
    } else if (slot.bits == 8 && ZUL_Pixels8[index]) {
        s.p8 = ZUL_Pixels8[index];
    } else {
        return s;
    }
    s.open = 1;
    s.bits = slot.bits;
    s.width = slot.width;
    s.height = slot.height;
    s.stride = (slot.width + 3) & ~3;
    return s;
}

inline unsigned ReadSlotPixel(const SlotPixels &s, int x, int y)
{
    if (!s.open || (unsigned)x >= (unsigned)s.width || (unsigned)y >= (unsigned)s.height) return 0;
    if (s.bits == 32) return s.p32[(size_t)x + (size_t)y * (size_t)s.width];
    return s.p8[(size_t)y * (size_t)s.stride + (size_t)x];
}

inline void WriteSlotPixel(const SlotPixels &s, int x, int y, unsigned color)
{
    if (!s.open || (unsigned)x >= (unsigned)s.width || (unsigned)y >= (unsigned)s.height) return;
    if (s.bits == 32) s.p32[(size_t)x + (size_t)y * (size_t)s.width] = color;
    else s.p8[(size_t)y * (size_t)s.stride + (size_t)x] = (unsigned char)color;
}

#endif
