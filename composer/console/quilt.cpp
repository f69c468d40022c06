// Quilts read as strips.
#include "composer/console/quilt.h"

#include <cstddef>
#include <cstring>

void QuiltToStrip(const unsigned *quilt, int width, int height, int cols, int rows, int topFirst, unsigned *strip)
{
    const int tileWidth = width / cols, tileHeight = height / rows;
    const size_t stripWidth = (size_t)tileWidth * cols * rows;
    // The first tile row's top: 0 from the top, the rows left over from the
    // bottom.
    const int gridTop = topFirst ? 0 : height - tileHeight * rows;
    for (int v = 0; v < cols * rows; ++v) {
        const int column = v % cols, row = topFirst ? v / cols : rows - 1 - v / cols;
        for (int y = 0; y < tileHeight; ++y) {
            const unsigned *from =
                quilt + (size_t)(gridTop + row * tileHeight + y) * (size_t)width + (size_t)column * tileWidth;
            std::memcpy(strip + (size_t)y * stripWidth + (size_t)v * tileWidth, from, sizeof(unsigned) * tileWidth);
        }
    }
}
