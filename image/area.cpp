// Copying a rectangle of the current image into a packed buffer, the first
// step of saving and of several tools.
#include "zulkan.h"

// Copies the w x h rectangle at (x0, y0) of the current image into buffer,
// rows packed: w 32-bit words per row for a 32-bit image, w bytes for an
// 8-bit one.  Pixels outside the image (negative coordinates included) come
// out as 0.  Does nothing when the current image is not a live slot or the
// rectangle is empty.  Worker thread.
void ZUL_GetImageArea(void *buffer, int x0, int y0, int w, int h)
{
    int index = ZUL_CurrentImage;
    if (buffer == nullptr || w <= 0 || h <= 0 || index < 0 || index >= ZUL_MAX_IMAGES)
        return;
    const ImageSlot &slot = ZUL_ImageSlots[index];
    if (slot.used == 0)
        return;
    const long long width = slot.width, height = slot.height;
    // Coordinates in 64 bits so that x0 + i cannot overflow near INT_MAX.
    if (slot.bits == 32) {
        const unsigned int *pixels = ZUL_Pixels32[index];
        unsigned int *out = static_cast<unsigned int *>(buffer);
        for (long long j = 0; j < h; j++) {
            long long y = y0 + j;
            for (long long i = 0; i < w; i++) {
                long long x = x0 + i;
                bool inside = pixels != nullptr && x >= 0 && x < width && y >= 0 && y < height;
                out[j * w + i] = inside ? pixels[y * width + x] : 0;
            }
        }
    } else if (slot.bits == 8) {
        const unsigned char *pixels = ZUL_Pixels8[index];
        unsigned char *out = static_cast<unsigned char *>(buffer);
        const long long stride = (width + 3) & ~3LL;
        for (long long j = 0; j < h; j++) {
            long long y = y0 + j;
            for (long long i = 0; i < w; i++) {
                long long x = x0 + i;
                bool inside = pixels != nullptr && x >= 0 && x < width && y >= 0 && y < height;
                out[j * w + i] = inside ? pixels[y * stride + x] : 0;
            }
        }
    }
}
