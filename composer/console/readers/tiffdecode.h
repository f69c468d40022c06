// Inside the TIFF reader: a strip's or tile's bytes decoded as they are
// asked for (none, PackBits, LZW, deflate), so that a strip of any height
// needs no buffer of its own.
#ifndef ZUL_CONSOLE_TIFFDECODE_H
#define ZUL_CONSOLE_TIFFDECODE_H

#include <zlib.h>

#include "composer/console/readers/readerformats.h"

enum { TIFF_NONE = 1, TIFF_LZW = 5, TIFF_DEFLATE = 8, TIFF_PACKBITS = 32773, TIFF_DEFLATE_OLD = 32946 };

struct StripDecoder {
    int compression;
    long long at, left;          // the compressed bytes still in the file
    unsigned char *input;        // a block of them
    size_t inputAt, inputEnd;
    z_stream zs;
    int zsOpen;
    // PackBits: the run being given out
    int literal, repeat;
    unsigned char repeated;
    // LZW
    unsigned short *prefix;      // 4096 entries each
    unsigned char *suffix, *first;
    unsigned short *length;
    unsigned char *pending;      // the string of the last code, from pendingAt
    int pendingAt, pendingEnd;
    unsigned long bits;          // bits read ahead, count of them
    int bitCount, width, next, old, ended;
};

int CompressionTaken(int compression);
// Memory for a decoder of `compression`; 0, or 1 with the outcome.
int CreateStripDecoder(RowReader *reader, StripDecoder *d, int compression, ReaderOutcome *outcome);
void ReleaseStripDecoder(StripDecoder *d);
// Starts the strip or tile of `bytes` bytes at `offset`.
int StartStrip(RowReader *reader, StripDecoder *d, long long offset, long long bytes, ReaderOutcome *outcome);
// The next n decoded bytes; 0, or 1 with the outcome.
int DecodeBytes(RowReader *reader, StripDecoder *d, unsigned char *out, size_t n, ReaderOutcome *outcome);

#endif
