// The readers refuse what they cannot read with the reason: a table of the
// corpus's files (tests/fuzz/corpus, written by PIL and tiffcp) made hostile
// by one change each, with the verdict and the words the reason must hold;
// and a file declaring a vast picture is refused before anything of that
// size is allocated.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "composer/console/readers/reader.h"

namespace {

// Gives back an empty vector when the file cannot be opened; the test below asserts against that,
// so a missing corpus file is reported by name.
std::vector<unsigned char> Corpus(const std::string &name)
{
    std::vector<unsigned char> bytes;
    FILE *f = std::fopen((std::string(ZUL_TEST_SOURCE_DIR) + "/tests/fuzz/corpus/" + name).c_str(), "rb");
    if (!f) return bytes;
    // The int keeps EOF apart from a byte of 0xFF, which would end the loop early if c were a
    // char.
    for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back((unsigned char)c);
    std::fclose(f);
    return bytes;
}

// Overwrites n bytes in place, lowest first, so PutLe(b, 28, 7, 2) leaves 07 00. The vector never
// grows: at + n must lie within it, and n may be at most 4, the bytes of v.
void PutLe(std::vector<unsigned char> &b, size_t at, unsigned v, int n)
{
    for (int i = 0; i < n; ++i) b[at + i] = (unsigned char)(v >> (8 * i));
}

// Highest byte first, as PNG stores its numbers: 30000 is 0x7530 and becomes 00 00 75 30.
void PutBe32(std::vector<unsigned char> &b, size_t at, unsigned v)
{
    for (int i = 0; i < 4; ++i) b[at + i] = (unsigned char)(v >> (24 - 8 * i));
}

// The PNG header chunk's check made right after a change to its fields.
void MendHeaderCheck(std::vector<unsigned char> &b) { PutBe32(b, 29, (unsigned)crc32(0, b.data() + 12, 17)); }

// Where the value of a classic little-endian TIFF's tag lies in the first directory.
size_t TiffTagValue(const std::vector<unsigned char> &b, int tag)
{
    // The cast on the top byte keeps a value of 0x80 or more from being shifted into the sign bit
    // of an int.
    const size_t ifd = b[4] | b[5] << 8 | b[6] << 16 | (size_t)b[7] << 24;
    const int count = b[ifd] | b[ifd + 1] << 8;
    for (int i = 0; i < count; ++i) {
        // Entries of 12 bytes follow the two-byte count. Each holds tag (2), type (2) and value
        // count (4) before its value, hence e + 8.
        const size_t e = ifd + 2 + 12 * (size_t)i;
        if ((b[e] | b[e + 1] << 8) == tag) return e + 8;
    }
    // Zero can stand for an absent tag because the file header lies there. The callers use the
    // result unchecked, so they must name a tag their file has.
    return 0;
}

// Where the first strip of a classic little-endian TIFF starts.
size_t FirstStrip(const std::vector<unsigned char> &b)
{
    // The value field holds the strip's offset itself only while there is a single strip; with
    // more it points to a list of offsets. Use this on one-strip files only.
    const size_t at = TiffTagValue(b, 273);
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | (size_t)b[at + 3] << 24;
}

struct Outcome {
    bool opened;
    int rowsRead;
    ReaderOutcome outcome;
};

// Opens the bytes and reads every row (of at most 100000).
Outcome ReadAll(const std::vector<unsigned char> &bytes)
{
    Outcome o = {false, 0, {}};
    FILE *f = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    // Pushes the bytes out of the stream's buffer before any reading. The position stays at their
    // end, so a reader cannot count on starting at byte 0.
    std::fflush(f);
    // The limit of 1u << 20 bytes is the "1 MB allowed" that the tile case's reason quotes;
    // changing it changes that text.
    RowReader *r = OpenRowReader(f, (long long)bytes.size(), 1u << 20, &o.outcome);
    if (r) {
        o.opened = true;
        int w, h;
        ReaderSize(r, &w, &h);
        std::vector<unsigned> row((size_t)w);
        // A failed row is not counted, so rowsRead ends as the index of the row that failed. With
        // the height raised to 100000 over 9 rows of data, rows 0 to 8 succeed and the reading
        // stops at 9.
        while (o.rowsRead < h && o.rowsRead < 100000 && ReadPictureRow(r, o.rowsRead, row.data(), &o.outcome) == 0)
            ++o.rowsRead;
        // Set only once the last row has arrived; otherwise the verdict left by opening or by the
        // failed row stands.
        if (o.rowsRead == h) o.outcome.verdict = READER_OK;
        // The reader goes first, while its file is still open; the file is closed here even when
        // no reader was made.
        CloseRowReader(r);
    }
    std::fclose(f);
    return o;
}

// One case: make edits the bytes in place, change only labels a failure, and reason is a part of
// the expected message, not the whole of it.
struct Hostile {
    const char *file;
    const char *change;
    std::function<void(std::vector<unsigned char> &)> make;
    int verdict;
    const char *reason;
};

} // namespace

TEST(ReaderRefusals, EachHostileFileIsRefusedWithItsReason)
{
    // MendHeaderCheck has to come after the last PNG field edit, or the reader would meet a wrong
    // check instead of the field under test; the "header check wrong" case leaves it out on
    // purpose. The 2^28 pixel row takes 768 MB at three bytes a pixel, which is why its reason
    // speaks of 769 MB.
    const Hostile table[] = {
        {"bmp/pil_24.bmp", "cut in half", [](auto &b) { b.resize(b.size() / 2); }, READER_TRUNCATED,
         "ends before the 9 rows"},
        {"bmp/pil_24.bmp", "cut inside the header", [](auto &b) { b.resize(20); }, READER_TRUNCATED, "header"},
        {"bmp/pil_24.bmp", "compression 4 (JPEG)", [](auto &b) { PutLe(b, 30, 4, 4); }, READER_UNSUPPORTED,
         "compression 4"},
        {"bmp/pil_24.bmp", "7 bits a pixel", [](auto &b) { PutLe(b, 28, 7, 2); }, READER_MALFORMED, "7 bits"},
        {"bmp/pil_24.bmp", "pixels inside the header", [](auto &b) { PutLe(b, 10, 20, 4); }, READER_MALFORMED,
         "inside its header"},
        {"bmp/pil_24.bmp", "a row of 2^30 pixels", [](auto &b) { PutLe(b, 18, 1u << 30, 4); }, READER_TRUNCATED,
         "rows its header declares"},
        {"png/pil_rgb.png", "cut inside its image data", [](auto &b) { b.resize(b.size() - 30); }, READER_TRUNCATED,
         "IDAT"},
        {"png/pil_rgb.png", "a header check wrong", [](auto &b) { b[29] ^= 1; }, READER_MALFORMED, "fails its check"},
        {"png/pil_rgb.png", "compression method 1",
         [](auto &b) { b[26] = 1, MendHeaderCheck(b); }, READER_UNSUPPORTED, "compression method 1"},
        {"png/pil_rgb.png", "colour type 5",
         [](auto &b) { b[25] = 5, MendHeaderCheck(b); }, READER_MALFORMED, "colour type 5"},
        {"png/pil_rgb.png", "rows of 2^28 pixels",
         [](auto &b) { PutBe32(b, 16, 1u << 28), MendHeaderCheck(b); }, READER_TOO_LARGE, "769 MB at a time"},
        {"png/im_interlaced_rgb.png", "interlaced, 30000 x 30000 (read whole)",
         [](auto &b) { PutBe32(b, 16, 30000), PutBe32(b, 20, 30000), MendHeaderCheck(b); }, READER_TOO_LARGE,
         "3434 MB at a time"},
        {"png/pil_rgb.png", "a declared height past its data",
         [](auto &b) { PutBe32(b, 20, 100000), MendHeaderCheck(b); }, READER_TRUNCATED, "ends before row 9"},
        {"tiff/pil_rgb_raw.tif", "compression 7 (JPEG)", [](auto &b) { PutLe(b, TiffTagValue(b, 259), 7, 2); },
         READER_UNSUPPORTED, "compression 7"},
        {"tiff/pil_grey_raw.tif", "4 bits a sample", [](auto &b) { PutLe(b, TiffTagValue(b, 258), 4, 2); },
         READER_UNSUPPORTED, "4 bits"},
        {"tiff/pil_rgb_raw.tif", "CMYK", [](auto &b) { PutLe(b, TiffTagValue(b, 262), 5, 2); }, READER_UNSUPPORTED,
         "photometric interpretation 5"},
        {"tiff/pil_rgb_raw.tif", "its strip past the end", [](auto &b) { PutLe(b, TiffTagValue(b, 273), 1u << 30, 4); },
         READER_TRUNCATED, "ends before"},
        {"tiff/tiffcp_rgb_lzw_onestrip.tif", "its LZW strip cut short",
         [](auto &b) { PutLe(b, TiffTagValue(b, 279), 20, 4); }, READER_TRUNCATED, "LZW"},
        {"tiff/tiffcp_rgb_zip_onestrip.tif", "its deflate strip damaged",
         [](auto &b) { b[FirstStrip(b) + 2] ^= 0x55; },
         READER_MALFORMED, "deflate"},
        {"tiff/tiffcp_rgb_none_tiles.tif", "tiles of 16384 x 16384",
         [](auto &b) { PutLe(b, TiffTagValue(b, 322), 16384, 2), PutLe(b, TiffTagValue(b, 323), 16384, 2); },
         READER_TOO_LARGE, "more than the 1 MB allowed"},
    };
    for (const Hostile &h : table) {
        std::vector<unsigned char> bytes = Corpus(h.file);
        // Fatal, because the edits write at fixed offsets that an empty vector does not have.
        ASSERT_FALSE(bytes.empty()) << h.file;
        // The untouched file must read through first, so that a refusal afterwards can only come
        // from the change.
        ASSERT_EQ(ReadAll(bytes).outcome.verdict, READER_OK) << h.file << " reads before it is changed";
        h.make(bytes);
        const Outcome o = ReadAll(bytes);
        EXPECT_EQ(o.outcome.verdict, h.verdict) << h.file << ", " << h.change << ": " << o.outcome.reason;
        EXPECT_NE(std::string(o.outcome.reason).find(h.reason), std::string::npos)
            << h.file << ", " << h.change << ": \"" << o.outcome.reason << "\" does not say \"" << h.reason << "\"";
    }
}
