// JPEG entropy coding of a block: the DC's difference from the last block's,
// then the AC coefficients in zigzag order as (run of zeros, size) symbols
// with their values' bits, 16 zeros at a time, the end of block after the
// last nonzero.  Each code goes out with its value bits as one, into a
// machine word whose whole bytes are stored at once.
#include "composer/console/jpegentropy.h"

// Vector registers for the flags of nonzero coefficients, as the writer's
// transform has them.
#if defined(__GNUC__) && defined(__i386__) && !defined(__SSE2__)
#pragma GCC target("sse2")
#endif

namespace {

const int kWordBits = (int)sizeof(size_t) * 8;
// A code and its value bits go out as one when they fit beside the 7 bits
// a word may hold between calls, else one after the other.
const int kMostBitsAtOnce = kWordBits - 7;
const size_t kLowBytes = ~(size_t)0 / 255;   // 0x0101...
const size_t kHighBits = kLowBytes * 0x80;   // 0x8080...

void PutByte(unsigned char *&at, unsigned char b)
{
    *at++ = b;
    if (b == 0xFF) *at++ = 0;   // a data byte 0xFF is followed by 0
}

// Appends length (1 to kMostBitsAtOnce) bits of value, which has none above
// them, and writes the whole bytes: the word stored at once, first bits
// first, kept as far as its bytes are whole, unless one of them is 0xFF
// (rare), when they go byte by byte.
inline void PutBits(JpegBits &w, size_t value, int length)
{
    w.word = w.word << length | value;
    w.count += length;
    const size_t top = w.word << (kWordBits - w.count);   // the bits waiting, from the top down
    if ((~top - kLowBytes) & top & kHighBits) {
        for (; w.count >= 8; w.count -= 8) PutByte(w.at, (unsigned char)(w.word >> (w.count - 8)));
        return;
    }
    for (int i = 0; i < (int)sizeof top; ++i) w.at[i] = (unsigned char)(top >> (kWordBits - 8 - 8 * i));
    w.at += w.count >> 3;
    w.count &= 7;
}

// A Huffman code (code << 8 | its length) followed by size bits of v (less
// one when negative).
inline void PutCoded(JpegBits &w, unsigned code, int v, int size)
{
    const size_t bits = (size_t)((unsigned)(v + (v >> 31)) & ((1u << size) - 1));
    const int length = (int)(code & 0xFF);
    if (length + size <= kMostBitsAtOnce) {
        PutBits(w, (size_t)(code >> 8) << size | bits, length + size);
        return;
    }
    PutBits(w, code >> 8, length);
    PutBits(w, bits, size);
}

// Sizes of the magnitudes a coefficient or a DC difference has (under
// 2048), looked up: one load where counting the leading zeros takes
// several instructions on some processors.
struct BitLengths {
    unsigned char of[2048];
    BitLengths()
    {
        for (unsigned m = 0; m < 2048; ++m) of[m] = (unsigned char)JpegBitLengthPlain(m);
    }
};
const BitLengths kBitLengths;

inline unsigned Magnitude(int v)
{
    const int sign = v >> 31;
    return (unsigned)((v ^ sign) - sign);
}

} // namespace

int JpegBitLengthPlain(unsigned magnitude)
{
    int n = 0;
    for (; magnitude; magnitude >>= 1) ++n;
    return n;
}

int JpegBitLength(unsigned magnitude)
{
    return magnitude < 2048 ? kBitLengths.of[magnitude] : JpegBitLengthPlain(magnitude);
}

int JpegLowestBitPlain(size_t mask)
{
    int k = 0;
    for (; !(mask & 1); mask >>= 1) ++k;
    return k;
}

int JpegLowestBit(size_t mask)
{
#if defined(__GNUC__)
    return sizeof mask == sizeof(unsigned long long) ? __builtin_ctzll(mask) : __builtin_ctz((unsigned)mask);
#else
    return JpegLowestBitPlain(mask);
#endif
}

// Eight flags at a time multiplied so that each lands on its own bit of
// the top byte (four at a time into the top four bits with 32-bit words).
size_t JpegFlagBits(const unsigned char *flags)
{
    const int group = kWordBits / 8;   // flags in a word's bytes
    const size_t magic = kWordBits == 64 ? (size_t)0x0102040810204080ull : (size_t)0x10204080u;
    size_t bits = 0;
    for (int i = 0; i < 8; ++i) {
        size_t packed = 0;
        for (int k = 0; k < group; ++k) packed |= (size_t)flags[group * i + k] << (8 * k);
        bits |= (packed * magic) >> (kWordBits - group) << (group * i);
    }
    return bits;
}

void EncodeJpegBlock(JpegBits &out, const short *values, const unsigned *dcWords, const unsigned *acWords, int *dc)
{
    JpegBits w = out;
    const int diff = values[0] - *dc, diffSize = JpegBitLength(Magnitude(diff));
    PutCoded(w, dcWords[diffSize], diff, diffSize);
    *dc = values[0];
    unsigned char flags[64];
    for (int k = 0; k < 64; ++k) flags[k] = values[k] != 0;
    int last = 0;
    for (int first = 0; first < 64; first += kWordBits) {
        size_t nonzero = JpegFlagBits(flags + first);
        if (first == 0) nonzero &= ~(size_t)1;   // the DC
        while (nonzero) {
            const int k = first + JpegLowestBit(nonzero);
            nonzero &= nonzero - 1;
            int run = k - last - 1;
            for (; run > 15; run -= 16) PutBits(w, acWords[0xF0] >> 8, (int)(acWords[0xF0] & 0xFF));
            const int v = values[k], size = JpegBitLength(Magnitude(v));
            PutCoded(w, acWords[run << 4 | size], v, size);
            last = k;
        }
    }
    if (last != 63) PutBits(w, acWords[0] >> 8, (int)(acWords[0] & 0xFF));
    out = w;
}

void FlushJpegBits(JpegBits &w)
{
    for (; w.count >= 8; w.count -= 8) PutByte(w.at, (unsigned char)(w.word >> (w.count - 8)));
    if (w.count > 0) PutByte(w.at, (unsigned char)((w.word << (8 - w.count) | ((1u << (8 - w.count)) - 1)) & 0xFF));
    w.count = 0;
}
