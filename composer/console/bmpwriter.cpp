// BMP: the 24-bit bottom-up file the image codec writes (a 14-byte file
// header, a 40-byte information header, rows of B, G, R padded to four
// bytes, the bottom row first).  Each band goes where its rows belong.
#include "composer/console/rowformats.h"

int StartBmp(RowFile *file)
{
    const RowFileSettings &s = file->settings;
    unsigned long long total = BmpFileBytes(s.width, s.height);
    unsigned ppm = PixelsPerMetre(s.dpi);
    unsigned char header[54] = {'B', 'M'};
    PutLittle32(header + 2, (unsigned)total);
    PutLittle32(header + 10, 54);
    PutLittle32(header + 14, 40);
    PutLittle32(header + 18, (unsigned)s.width);
    PutLittle32(header + 22, (unsigned)s.height);
    PutLittle16(header + 26, 1);
    PutLittle16(header + 28, 24);
    PutLittle32(header + 34, (unsigned)(total - 54));
    PutLittle32(header + 38, ppm);
    PutLittle32(header + 42, ppm);
    return WriteAt(file, 0, header, sizeof header);
}

int WriteBmpBand(RowFile *file, const Band &band)
{
    // The band was filled from its end: its rows are one run of the file.
    const size_t row = file->rowBytes;
    const unsigned char *first = band.rows + (size_t)(file->bandRows - band.filled) * row;
    int below = file->settings.height - (band.top + band.filled);
    return WriteAt(file, 54 + (unsigned long long)below * row, first, (size_t)band.filled * row);
}
