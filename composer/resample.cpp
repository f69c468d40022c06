// The work image from the source image: every picture stretched to three
// columns per output pixel, by the nearest source pixel or, with AA, by the
// area average.  Reads and writes go to the pixel memory directly with the
// bounds rules of ZUL_GetPixel / ZUL_PutPixel; the selections that
// pixel-by-pixel access would make are replayed at the end, and the last
// write goes through ZUL_PutPixel so that the pen ends where it would.
#include "composer/resample.h"
#include "composer/run.h"
#include "composer/slotpixels.h"

#include <climits>
#include <cstdlib>

namespace {

// The work image by the nearest source pixel; the source column of each
// work column is worked out once (per pixel when there is no room for it).
void ResampleNearest(const SlotPixels &src, const SlotPixels &dst, int rows, int columns)
{
    const double horizontalRatio = Composer.subImageWidth / (3.0 * Composer.width);
    const double verticalRatio = (double)Composer.sourceHeight / Composer.height;
    int *sourceColumns = static_cast<int *>(std::malloc(sizeof(int) * (size_t)columns));
    if (sourceColumns)
        for (int x = 0; x < columns; ++x) sourceColumns[x] = SourceColumnOf(x, horizontalRatio);
    for (int y = 0; y < rows; ++y) {
        const int sy = SourceRowOf(y, verticalRatio);
        for (int x = 0; x < columns; ++x) {
            const int sx = sourceColumns ? sourceColumns[x] : SourceColumnOf(x, horizontalRatio);
            WriteSlotPixel(dst, x, y, ReadSlotPixel(src, sx, sy));
        }
    }
    std::free(sourceColumns);
}

// The work image by area average (AA set).
void ResampleAreaAverage(const SlotPixels &src, const SlotPixels &dst, int rows, int columns)
{
    auto read = [&src](long long sx, long long sy) -> unsigned {
        return sx > INT_MAX || sy > INT_MAX ? 0u : ReadSlotPixel(src, (int)sx, (int)sy);
    };
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x)
            WriteSlotPixel(dst, x, y, AreaAveragePixel(read, x, y, Composer.subImageWidth, Composer.sourceHeight,
                                                       3LL * Composer.width, Composer.height));
}

} // namespace

void ResampleWorkImage()
{
    const int height = Composer.height;
    const long long workWidth = WorkImageWidth(Composer.picNum, Composer.width);
    const SlotPixels src = SlotPixelsOf(SOURCE_SLOT);
    const SlotPixels dst = SlotPixelsOf(WORK_SLOT);
    if (dst.open) {
        const int rows = height < dst.height ? height : dst.height;
        const int columns = workWidth < dst.width ? (int)workWidth : dst.width;
        if (Composer.aa) ResampleAreaAverage(src, dst, rows, columns);
        else ResampleNearest(src, dst, rows, columns);
    }

    ReplaySelections(workWidth * height, SOURCE_SLOT, WORK_SLOT);
    if (dst.open && ZUL_CurrentImage == WORK_SLOT && workWidth <= INT_MAX) {
        const int x = (int)workWidth - 1;
        const int y = height - 1;
        ZUL_PutPixel(x, y, (int)ReadSlotPixel(dst, x, y));
    }
}
