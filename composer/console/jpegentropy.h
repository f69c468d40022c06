// The JPEG writer's entropy coding: a block's quantised coefficients as
// Huffman codes and value bits, written into the scan's bytes (0xFF
// followed by 0), whole machine words at a time.  Platform-free.
#ifndef ZUL_CONSOLE_JPEGENTROPY_H
#define ZUL_CONSOLE_JPEGENTROPY_H

#include <cstddef>

// Bits on their way out: the last count (0 to 7 between calls) of word,
// bytes going to at.
struct JpegBits {
    size_t word;
    int count;
    unsigned char *at;
};

// Bytes a block may take at most, with room to store a whole word past
// them: 22 bits of DC, 63 coefficients of up to 26 bits, three runs of 16
// zeros and the end of block are 214 bytes, twice that were all 0xFF.
const size_t JPEG_BLOCK_BYTES_MAX = 512;

// A block's coefficients in zigzag order after the DC of the block before
// (*dc, which becomes this one's), through the tables' words (code << 8 |
// its length, by symbol).
void EncodeJpegBlock(JpegBits &bits, const short *values, const unsigned *dcWords, const unsigned *acWords, int *dc);

// Writes every whole byte waiting, then pads the last one with ones (at a
// restart or the end).
void FlushJpegBits(JpegBits &bits);

// Bits of a magnitude (0 for 0): looked up for those under 2048, which are
// all a coefficient has, else counted.
int JpegBitLength(unsigned magnitude);
int JpegBitLengthPlain(unsigned magnitude);
// The lowest set bit of a nonzero mask: the processor's instruction where
// the compiler offers it, else the plain loop, which the tests hold it to.
int JpegLowestBit(size_t mask);
int JpegLowestBitPlain(size_t mask);

// Bit k set where flags[k] (each 0 or 1) is 1, for the word of flags
// starting at flags.
size_t JpegFlagBits(const unsigned char *flags);

#endif
