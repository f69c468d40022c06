// What every reader's fuzz target does with an input: opens it as a file in
// memory and, when it is the target's format, reads every row its size
// declares (up to a bound on the work, so
// that a tiny file declaring a vast picture is not read for hours) and
// closes it.  The sanitizers catch what goes wrong; the readers' own bound
// on what a row may need keeps every allocation small.
#ifndef ZUL_FUZZ_READER_H
#define ZUL_FUZZ_READER_H

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "composer/console/readers/reader.h"

inline int FuzzReader(const uint8_t *data, size_t size, const char *format)
{
    if (size == 0) return 0;
    FILE *file = fmemopen(const_cast<uint8_t *>(data), size, "rb");
    if (!file) return 0;
    ReaderOutcome outcome;
    RowReader *reader = OpenRowReader(file, (long long)size, 4u << 20, &outcome);
    if (reader && std::strcmp(ReaderFormatName(reader), format) == 0) {
        int width, height;
        ReaderSize(reader, &width, &height);
        std::vector<unsigned> row((size_t)width);
        const long long rows = (16LL << 20) / width;   // pixels read at most
        for (int y = 0; y < height && y < rows; ++y)
            if (ReadPictureRow(reader, y, row.data(), &outcome) != 0) break;
    }
    CloseRowReader(reader);
    std::fclose(file);
    return 0;
}

#endif
