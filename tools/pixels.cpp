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
int PenX = 0;
int PenY = 0;

namespace {

// Bytes per row of an 8-bit image: the width rounded up to a multiple of 4.
inline std::size_t Stride8(int width) {
    return (static_cast<std::size_t>(width) + 3) & ~static_cast<std::size_t>(3);
}

// The current image's slot when it is live and (x, y) lies inside it, else
// null.  Negative coordinates fail the unsigned comparison.
inline const ImageSlot *SlotAt(int x, int y) {
    unsigned image = static_cast<unsigned>(ZUL_CurrentImage);
    if (image >= ZUL_MAX_IMAGES) return nullptr;
    const ImageSlot *slot = &ZUL_ImageSlots[image];
    if (!slot->used) return nullptr;
    if (static_cast<unsigned>(x) >= static_cast<unsigned>(slot->width) ||
        static_cast<unsigned>(y) >= static_cast<unsigned>(slot->height))
        return nullptr;
    return slot;
}

// The pixel address in the image whose slot SlotAt checked: the current
// image is read once, so a selection made meanwhile by the other thread
// cannot pair one image's bounds with another's memory.
inline std::size_t ImageOf(const ImageSlot *slot) {
    return static_cast<std::size_t>(slot - ZUL_ImageSlots);
}

inline unsigned int *Word32(int x, int y, const ImageSlot *slot) {
    return ZUL_Pixels32[ImageOf(slot)] +
           (static_cast<std::size_t>(y) * static_cast<std::size_t>(slot->width) +
            static_cast<std::size_t>(x));
}

inline unsigned char *Byte8(int x, int y, const ImageSlot *slot) {
    return ZUL_Pixels8[ImageOf(slot)] +
           (static_cast<std::size_t>(y) * Stride8(slot->width) + static_cast<std::size_t>(x));
}

}  // namespace

void PutPixelUntracked(int x, int y, int color) {
    const ImageSlot *slot = SlotAt(x, y);
    if (!slot) return;
    if (slot->bits == 32)
        *Word32(x, y, slot) = static_cast<unsigned int>(color);
    else
        *Byte8(x, y, slot) = static_cast<unsigned char>(color & 0xFF);
}

extern "C" void ZUL_PutPixel(int x, int y, int color) {
    PenX = x;
    PenY = y;
    PutPixelUntracked(x, y, color);
}

extern "C" int ZUL_GetPixel(int x, int y) {
    const ImageSlot *slot = SlotAt(x, y);
    if (!slot) return 0;
    if (slot->bits == 32) return static_cast<int>(*Word32(x, y, slot));
    return *Byte8(x, y, slot);
}

int ProbePixel(int x, int y) {
    const ImageSlot *slot = SlotAt(x, y);
    if (!slot) return -1;
    if (slot->bits == 32) return static_cast<int>(*Word32(x, y, slot));
    return *Byte8(x, y, slot);
}

void InvertPixelUntracked(int x, int y) {
    const ImageSlot *slot = SlotAt(x, y);
    if (!slot) return;
    if (slot->bits == 32)
        *Word32(x, y, slot) ^= 0x00FFFFFFu;
    else
        *Byte8(x, y, slot) ^= 0xFFu;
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
