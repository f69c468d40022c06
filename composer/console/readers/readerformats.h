// Inside the readers: the state every open picture carries, the row of the
// format table each reader fills in (bmpreader.cpp, pngreader.cpp,
// tiffreader.cpp) and the helpers they share (reader.cpp).
#ifndef ZUL_CONSOLE_READERFORMATS_H
#define ZUL_CONSOLE_READERFORMATS_H

#include <cstddef>
#include <cstdint>

#include "composer/console/readers/reader.h"

struct ReaderFormat;

struct RowReader {
    const ReaderFormat *format;
    FILE *file;
    long long fileBytes;
    size_t maxRowBytes;
    int width, height;
    long long position; // where the file stands (-1 unknown)
    int spent;          // a row failed: every later row fails too
    void *state;        // the format's own
};

// One format: whether the first bytes are its signature, then opening
// (READER_OK or the verdict, the width and height set), a row (0 or 1) and
// the release of its state.
struct ReaderFormat {
    const char *name;
    int (*claims)(const unsigned char *head, size_t bytes);
    int (*open)(RowReader *reader, ReaderOutcome *outcome);
    int (*readRow)(RowReader *reader, int y, unsigned *out, ReaderOutcome *outcome);
    void (*close)(RowReader *reader);
};

extern const ReaderFormat BmpReaderFormat;
extern const ReaderFormat PngReaderFormat;
extern const ReaderFormat TiffReaderFormat;

// bytes bytes of the file at offset into `into`: 1 when all were there.
int ReadFileAt(RowReader *reader, long long offset, void *into, size_t bytes);

// An allocation for rows, strips or tiles: nullptr when bytes pass the
// reader's bound (or memory is short), with the outcome naming the size.
void *AllocateRows(RowReader *reader, unsigned long long bytes, ReaderOutcome *outcome);

// The word the codec draws for a pixel into the zeroed strip: alpha in the
// top byte (0xFF for opaque colours) and the colour multiplied by it, as a
// colour laid over transparent black.
inline uint32_t OpaqueWord(unsigned r, unsigned g, unsigned b)
{
    return 0xFF000000u | (uint32_t)r << 16 | (uint32_t)g << 8 | (uint32_t)b;
}
uint32_t WordOverBlack(unsigned r, unsigned g, unsigned b, unsigned a);
// A colour already multiplied by its alpha.
uint32_t AssociatedWord(unsigned r, unsigned g, unsigned b, unsigned a);

// Little- and big-endian fields of a byte buffer.
inline unsigned Le16At(const unsigned char *p) { return p[0] | p[1] << 8; }
inline uint32_t Le32At(const unsigned char *p) { return (uint32_t)Le16At(p) | (uint32_t)Le16At(p + 2) << 16; }
inline unsigned Be16At(const unsigned char *p) { return p[0] << 8 | p[1]; }
inline uint32_t Be32At(const unsigned char *p) { return (uint32_t)Be16At(p) << 16 | Be16At(p + 2); }

#endif
