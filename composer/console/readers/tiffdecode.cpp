// TIFF strips and tiles decoded on demand: none, PackBits, LZW (with the
// early change of code width) and deflate.
#include "composer/console/readers/tiffdecode.h"

#include <cstdlib>
#include <cstring>

namespace {

// Decodes one strip or tile at a time, handing out as many bytes as each call asks for.
// CreateStripDecoder allocates what the compression needs, StartStrip points the decoder at a
// range of the file, and DecodeBytes may then be called repeatedly until ReleaseStripDecoder.
// Runs, LZW strings and the inflate stream can straddle two calls, so their progress lives in
// StripDecoder. Except for uncompressed data, bytes pass through the input block that FillBlock
// loads.
const size_t kInputBytes = 1 << 16;
enum { LZW_CLEAR = 256, LZW_END = 257, LZW_CODES = 4096 };

// More compressed bytes into the input block; 0 when none are left, -1
// when the file cannot be read.
int FillBlock(RowReader *r, StripDecoder *d)
{
    if (d->left <= 0) return 0;
    // The block is limited by what is left of the strip, so bytes of a neighbouring strip are
    // never fed to the decoder.
    const size_t n = d->left < (long long)kInputBytes ? (size_t)d->left : kInputBytes;
    if (!ReadFileAt(r, d->at, d->input, n)) return -1;
    d->at += (long long)n;
    d->left -= (long long)n;
    d->inputAt = 0;
    d->inputEnd = n;
    return 1;
}

// The next compressed byte, or -1 at the end of the strip (-2 unreadable).
int NextByte(RowReader *r, StripDecoder *d)
{
    if (d->inputAt == d->inputEnd) {
        const int got = FillBlock(r, d);
        // Shifts FillBlock's results by one, 0 to -1 and -1 to -2, because 0 is a valid byte here.
        // EndsEarly tells the two apart.
        if (got <= 0) return got - 1;
    }
    return d->input[d->inputAt++];
}

int EndsEarly(ReaderOutcome *o, int code, const char *what)
{
    if (code == -2) return Refuse(o, READER_TRUNCATED, "it ends inside its %s data", what), 1;
    return Refuse(o, READER_TRUNCATED, "its %s data ends before the rows it declares", what), 1;
}

int DecodeNone(RowReader *r, StripDecoder *d, unsigned char *out, size_t n, ReaderOutcome *o)
{
    // Reads straight into out and leaves the input block unused. That keeps at and left exact,
    // which lets StripRow move them to skip rows.
    if ((long long)n > d->left || !ReadFileAt(r, d->at, out, n)) return EndsEarly(o, -2, "uncompressed");
    d->at += (long long)n;
    d->left -= (long long)n;
    return 0;
}

int DecodePackBits(RowReader *r, StripDecoder *d, unsigned char *out, size_t n, ReaderOutcome *o)
{
    // Each turn gives out one byte of the current run or reads a new header. A run need not end
    // with the row: what remains of it stays in repeat or literal for the next call.
    for (size_t i = 0; i < n;) {
        if (d->repeat > 0) {
            out[i++] = d->repeated;
            --d->repeat;
        } else if (d->literal > 0) {
            const int b = NextByte(r, d);
            if (b < 0) return EndsEarly(o, b, "PackBits");
            out[i++] = (unsigned char)b;
            --d->literal;
        } else {
            const int h = NextByte(r, d);
            if (h < 0) return EndsEarly(o, h, "PackBits");
            // A header of 2 announces 3 literal bytes, and one of 254 repeats the next byte 257 -
            // 254 = 3 times. 128 matches neither branch and is skipped.
            if (h < 128) {
                d->literal = h + 1;
            } else if (h > 128) {
                const int b = NextByte(r, d);
                if (b < 0) return EndsEarly(o, b, "PackBits");
                d->repeated = (unsigned char)b;
                d->repeat = 257 - h;
            }
        }
    }
    return 0;
}

int DecodeDeflate(RowReader *r, StripDecoder *d, unsigned char *out, size_t n, ReaderOutcome *o)
{
    d->zs.next_out = out;
    d->zs.avail_out = (uInt)n;
    while (d->zs.avail_out) {
        // Refills only once inflate has used up the block, since FillBlock overwrites the memory
        // next_in points to. Input left over from one call stays in zs for the next.
        if (d->zs.avail_in == 0) {
            const int got = FillBlock(r, d);
            if (got < 0) return EndsEarly(o, -2, "deflate");
            if (got == 0) return EndsEarly(o, -1, "deflate");
            d->zs.next_in = d->input;
            d->zs.avail_in = (uInt)d->inputEnd;
        }
        const int z = inflate(&d->zs, Z_NO_FLUSH);
        if (z == Z_STREAM_END && d->zs.avail_out) return EndsEarly(o, -1, "deflate");
        // Z_BUF_ERROR means only that inflate could make no progress with the buffers it had, so
        // the loop goes round again rather than calling the data damaged.
        if (z != Z_OK && z != Z_STREAM_END && z != Z_BUF_ERROR)
            return Refuse(o, READER_MALFORMED, "its deflate data is damaged"), 1;
        if (z == Z_STREAM_END) break;
    }
    return 0;
}

void ResetLzwTable(StripDecoder *d)
{
    // Codes 0 to 255 keep their entries from CreateStripDecoder, and 256 and 257 are the control
    // codes, so new strings start at 258. An old of -1 marks that no previous string exists yet.
    // Entries above next may hold stale data, which the range check on codes keeps from being
    // used.
    d->width = 9;
    d->next = 258;
    d->old = -1;
}

// The string of code c into out (length[c] bytes), last byte first.
void PutString(const StripDecoder *d, int c, unsigned char *out)
{
    // The table stores each string as its last byte and the code of the rest, so walking the
    // prefixes yields the bytes backwards. The stored length tells where the last one goes.
    for (int i = d->length[c] - 1; i >= 0; --i) {
        out[i] = d->suffix[c];
        c = d->prefix[c];
    }
}

// The next LZW code, or -1 at the end of the data (-2 unreadable).
int NextCode(RowReader *r, StripDecoder *d)
{
    // Most codes: the two or three bytes they need are in the block.
    while (d->bitCount < d->width && d->inputEnd - d->inputAt >= 2) {
        // Codes are packed from the high bit down. At width 9 the bytes 0x80 0x00 load 16 bits,
        // and 0x8000 >> 7 gives 256, the clear code, with 7 bits kept. At most 11 bits are waiting
        // before a load, so 27 is the most held, within the 28-bit mask.
        d->bits = (d->bits << 16 | (unsigned)d->input[d->inputAt] << 8 | d->input[d->inputAt + 1]) & 0xFFFFFFFu;
        d->inputAt += 2;
        d->bitCount += 16;
    }
    while (d->bitCount < d->width) {
        const int b = NextByte(r, d);
        if (b < 0) return b;
        d->bits = (d->bits << 8 | (unsigned)b) & 0xFFFFFFFu;
        d->bitCount += 8;
    }
    d->bitCount -= d->width;
    return (int)(d->bits >> d->bitCount & ((1u << d->width) - 1));
}

// Code c's string into out when it fits in room bytes, else pending.
void PlaceString(StripDecoder *d, int c, unsigned char *out, size_t room, int *put)
{
    const int n = d->length[c];
    // PutString writes a whole string at once, so one longer than the room left goes to pending
    // and DecodeLzw copies it out in parts. Pending holds 4096 bytes, more than the longest string
    // a table of 4096 codes can build.
    if ((size_t)n <= room) {
        PutString(d, c, out);
        *put = n;
        return;
    }
    PutString(d, c, d->pending);
    d->pendingAt = 0;
    d->pendingEnd = n;
    *put = 0;
}

// Decodes the next code: its string goes to out when it fits in room
// bytes (*put its length), otherwise to the pending bytes (*put 0); 0, or 1
// with the outcome.
int NextLzwString(RowReader *r, StripDecoder *d, unsigned char *out, size_t room, int *put, ReaderOutcome *o)
{
    for (;;) {
        if (d->ended) return EndsEarly(o, -1, "LZW");
        const int code = NextCode(r, d);
        if (code < 0) return EndsEarly(o, code, "LZW");
        if (code == LZW_CLEAR) {
            ResetLzwTable(d);
            continue;
        }
        if (code == LZW_END) {
            // The next turn then reports an early end, because this function is called only while
            // more bytes are wanted.
            d->ended = 1;
            continue;
        }
        // The first code after a reset adds no entry, as there is no previous string to extend,
        // and it must be a plain byte.
        if (d->old < 0) {
            if (code >= 256) return Refuse(o, READER_MALFORMED, "its LZW data is damaged"), 1;
            PlaceString(d, code, out, room, put);
            d->old = code;
            return 0;
        }
        // A code equal to next is legal while the table has room: it names the entry about to be
        // made. Anything higher has no string.
        if (code > d->next || (code == d->next && d->next >= LZW_CODES))
            return Refuse(o, READER_MALFORMED, "its LZW data is damaged"), 1;
        if (d->next < LZW_CODES) {
            // The new entry: the previous string and the first byte of this one.
            const int e = d->next;
            d->prefix[e] = (unsigned short)d->old;
            // When the code is the new entry itself, its string starts with the previous one, so
            // the byte to append is the previous string's first. After "ab" such a code yields
            // "aba".
            d->suffix[e] = code == e ? d->first[d->old] : d->first[code];
            d->first[e] = d->first[d->old];
            d->length[e] = (unsigned short)(d->length[d->old] + 1);
            ++d->next;
            // Widens one code early: with 9 bits the switch to 10 comes when next reaches 511, not
            // 512. Changing this would misread every following code. The width stops at 12.
            if (d->next == (1 << d->width) - 1 && d->width < 12) ++d->width;
        }
        PlaceString(d, code, out, room, put);
        d->old = code;
        return 0;
    }
}

int DecodeLzw(RowReader *r, StripDecoder *d, unsigned char *out, size_t n, ReaderOutcome *o)
{
    for (size_t i = 0; i < n;) {
        // Pending bytes go out before another code is decoded, since a new long string would
        // overwrite them.
        if (d->pendingAt == d->pendingEnd) {
            int put = 0;
            if (NextLzwString(r, d, out + i, n - i, &put, o)) return 1;
            i += (size_t)put;
            continue;
        }
        const size_t take = (size_t)(d->pendingEnd - d->pendingAt) < n - i ? (size_t)(d->pendingEnd - d->pendingAt) : n - i;
        std::memcpy(out + i, d->pending + d->pendingAt, take);
        d->pendingAt += (int)take;
        i += take;
    }
    return 0;
}

} // namespace

int CompressionTaken(int compression)
{
    return compression == TIFF_NONE || compression == TIFF_LZW || compression == TIFF_DEFLATE ||
           compression == TIFF_PACKBITS || compression == TIFF_DEFLATE_OLD;
}

int CreateStripDecoder(RowReader *r, StripDecoder *d, int compression, ReaderOutcome *o)
{
    // Zeroing lets ReleaseStripDecoder run after a partial failure, as free accepts null, and
    // gives zlib the null allocator fields that select its defaults.
    std::memset(d, 0, sizeof *d);
    d->compression = compression;
    d->input = static_cast<unsigned char *>(std::malloc(kInputBytes));
    int failed = !d->input;
    if (compression == TIFF_LZW && !failed) {
        d->prefix = static_cast<unsigned short *>(std::calloc(LZW_CODES, sizeof(unsigned short)));
        d->length = static_cast<unsigned short *>(std::calloc(LZW_CODES, sizeof(unsigned short)));
        d->suffix = static_cast<unsigned char *>(std::calloc(LZW_CODES, 1));
        d->first = static_cast<unsigned char *>(std::calloc(LZW_CODES, 1));
        d->pending = static_cast<unsigned char *>(std::malloc(LZW_CODES));
        failed = !d->prefix || !d->length || !d->suffix || !d->first || !d->pending;
        for (int c = 0; c < 256 && !failed; ++c) {
            d->suffix[c] = d->first[c] = (unsigned char)c;
            d->length[c] = 1;
        }
    }
    if (compression == TIFF_DEFLATE || compression == TIFF_DEFLATE_OLD) {
        failed = failed || inflateInit(&d->zs) != Z_OK;
        d->zsOpen = !failed;
    }
    if (failed) return Refuse(o, READER_TOO_LARGE, "no memory for its decoder"), 1;
    return 0;
}

void ReleaseStripDecoder(StripDecoder *d)
{
    // inflateEnd is called only for a stream that inflateInit accepted.
    if (d->zsOpen) inflateEnd(&d->zs);
    std::free(d->input);
    std::free(d->prefix);
    std::free(d->length);
    std::free(d->suffix);
    std::free(d->first);
    std::free(d->pending);
    std::memset(d, 0, sizeof *d);
}

int StartStrip(RowReader *r, StripDecoder *d, long long offset, long long bytes, ReaderOutcome *o)
{
    if (offset < 0 || bytes < 0 || offset > r->fileBytes || bytes > r->fileBytes - offset)
        return Refuse(o, READER_TRUNCATED, "it ends before the strip or tile at %lld", offset), 1;
    d->at = offset;
    d->left = bytes;
    // Nothing of the previous strip may carry over, neither unread input nor a half-given run or
    // string, because strips are compressed independently and may be started in any order.
    d->inputAt = d->inputEnd = 0;
    d->literal = d->repeat = 0;
    d->pendingAt = d->pendingEnd = 0;
    d->bits = 0;
    d->bitCount = 0;
    d->ended = 0;
    ResetLzwTable(d);
    if (d->zsOpen) {
        // Reuses the stream's memory instead of opening it again. Clearing avail_in drops the old
        // strip's input, so the next call loads from the new offset.
        inflateReset(&d->zs);
        d->zs.avail_in = 0;
    }
    return 0;
}

int DecodeBytes(RowReader *r, StripDecoder *d, unsigned char *out, size_t n, ReaderOutcome *o)
{
    switch (d->compression) {
    case TIFF_NONE: return DecodeNone(r, d, out, n, o);
    case TIFF_PACKBITS: return DecodePackBits(r, d, out, n, o);
    case TIFF_LZW: return DecodeLzw(r, d, out, n, o);
    // Both deflate numbers land here; LayoutOf has already turned away compressions that
    // CompressionTaken does not list.
    default: return DecodeDeflate(r, d, out, n, o);
    }
}
