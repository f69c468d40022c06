// Colour-table indexing of 32-bit pixels.
#include "image/indexing.h"
#include <cstring>

namespace {

const int MaxColors = 256;
// The power of two lets a mask wrap the probe. With at most 256 colours a quarter of the slots is
// filled, so every search meets an empty one.
const int HashSlots = 1024;   // a power of two well above MaxColors

struct ColorSet {
    int colors[HashSlots];
    short indexOf[HashSlots];   // -1: empty slot
    int count;
};

unsigned HashOf(unsigned color)
{
    // The shift must match HashSlots: 32 - 22 = 10 bits. Color 1 gives slot 632.
    return (color * 2654435761u) >> 22;   // top 10 bits: 0..1023
}

// Index of color in the set, adding it when new; -1 when the set is full.
int FindOrAdd(ColorSet &set, unsigned color, int *table)
{
    unsigned slot = HashOf(color);
    while (set.indexOf[slot] >= 0) {
        if (static_cast<unsigned>(set.colors[slot]) == color)
            return set.indexOf[slot];
        // Linear probing; slot 1023 is followed by 0.
        slot = (slot + 1) & (HashSlots - 1);
    }
    // Checked after the search, so known colours are still found in a full set and only a 257th
    // fails.
    if (set.count == MaxColors)
        return -1;
    set.colors[slot] = static_cast<int>(color);
    set.indexOf[slot] = static_cast<short>(set.count);
    table[set.count] = static_cast<int>(color);
    return set.count++;
}

int CubeLevel(unsigned channel)
{
    // Rounds to the nearest level: 25 gives 0, 26 gives 1, 255 gives 5.
    return static_cast<int>((channel + 25) / 51);
}

int IndexOnCube(const unsigned int *pixels, size_t count, unsigned char *indices, int *table)
{
    // Inverse of r * 36 + g * 6 + b: entry 36 is 0x330000, entry 215 is 0xFFFFFF.
    for (int i = 0; i < 216; i++)
        table[i] = ((i / 36) * 51 << 16) | ((i / 6 % 6) * 51 << 8) | (i % 6) * 51;
    for (size_t i = 0; i < count; i++) {
        unsigned c = pixels[i];
        int r = CubeLevel((c >> 16) & 255), g = CubeLevel((c >> 8) & 255), b = CubeLevel(c & 255);
        indices[i] = static_cast<unsigned char>(r * 36 + g * 6 + b);
    }
    return 216;
}

}  // namespace

int IndexPixels(const unsigned int *pixels, size_t count, unsigned char *indices, int *table)
{
    ColorSet set;
    // Bytes of 0xFF make each short -1, marking every slot empty; colors needs no clearing.
    memset(set.indexOf, 0xFF, sizeof set.indexOf);
    set.count = 0;
    for (size_t i = 0; i < count; i++) {
        int index = FindOrAdd(set, pixels[i] & 0x00FFFFFF, table);
        // Starts over from the first pixel, overwriting the indices given so far.
        if (index < 0)
            return IndexOnCube(pixels, count, indices, table);
        indices[i] = static_cast<unsigned char>(index);
    }
    return set.count;
}
