// The JPEG writer's bytes stay as they were: a table of pictures (smooth,
// fine texture, noise, the extremes of every channel) at qualities 1 to 100,
// 4:4:4 and 4:2:0, with and without restart markers, each file's hash
// against the one the first version of the writer made.  The entropy
// coder's bit helpers against their plain loops.  Its decoding is tested in
// writers_files_test.cpp.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "composer/console/jpegentropy.h"
#include "composer/console/rowwriter.h"
#include "zulkan.h"

namespace {

int AppendToMemory(void *context, unsigned long long offset, const void *bytes, size_t size)
{
    std::vector<unsigned char> *file = static_cast<std::vector<unsigned char> *>(context);
    if (file->size() < offset + size) file->resize(offset + size);
    std::memcpy(file->data() + offset, bytes, size);
    return 0;
}

// 64-bit FNV-1a.
unsigned long long Hash(const std::vector<unsigned char> &bytes)
{
    unsigned long long h = 14695981039346656037ULL;
    for (unsigned char b : bytes) h = (h ^ b) * 1099511628211ULL;
    return h;
}

unsigned Pack(int r, int g, int b)
{
    auto clamp = [](int v) { return (unsigned)(v < 0 ? 0 : v > 255 ? 255 : v); };
    return clamp(r) << 16 | clamp(g) << 8 | clamp(b);
}

// kind 0: smooth colours with a little noise; 1: a fine texture (stripes
// and rings a few pixels apart) under noise; 2: noise in every channel; 3:
// blocks of the channels' extremes (black, white, pure colours, and
// checkerboards of them), the largest coefficients there are; 4: noise on
// the left third, the texture on the rest.
std::vector<unsigned> Picture(int kind, int width, int height)
{
    std::vector<unsigned> words((size_t)width * height);
    unsigned seed = 99;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            seed = seed * 1103515245u + 12345u;
            const int noise = (int)(seed >> 24);
            unsigned w = 0;
            if (kind == 0) {
                const int n = noise / 32 - 4;
                w = Pack(x * 255 / width + n, y * 255 / height + n, (x + y) * 255 / (width + height) + n);
            } else if (kind == 1 || (kind == 4 && x >= width / 3)) {
                const int n = noise / 8 - 16;
                const int stripes = (int)(60 * std::sin(x * 1.9 + y * 0.7)), rings = (int)(50 * std::cos((x * x + y * y) * 0.05));
                w = Pack(128 + stripes + n, 120 + rings + n, 110 + stripes - rings + (n ^ 5));
            } else if (kind == 2 || kind == 4) {
                w = seed >> 8 & 0xFFFFFF;
            } else {
                const unsigned colours[] = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FF};
                const int cell = (x / 8 + 3 * (y / 8)) % 11;
                w = cell < 8 ? colours[cell] : colours[(cell + (x + y) % 2 * 4) % 8];
            }
            words[(size_t)y * width + x] = w;
        }
    return words;
}

std::vector<unsigned char> Jpeg(const std::vector<unsigned> &words, int width, int height, int quality, int subsample,
                                int restartRows)
{
    RowFileSettings s = {};
    s.format = ZUL_FORMAT_JPEG;
    s.width = width;
    s.height = height;
    s.dpi = 300;
    s.threads = 1;
    s.quality = quality;
    s.subsample = subsample;
    s.restartRows = restartRows;
    std::vector<unsigned char> file;
    int status = ROWS_DONE;
    RowFile *f = StartRowFile(s, ByteSink{&file, AppendToMemory}, &status);
    if (!f) return {};
    // Rows in chunks of 1, 2, 3, ... so that chunks and bands never line up.
    for (int y = 0, chunk = 1; y < height && status == ROWS_DONE; y += chunk, chunk++)
        status = WriteRowFileRows(f, words.data() + (size_t)y * width, chunk < height - y ? chunk : height - y,
                                  (size_t)width);
    if (status == ROWS_DONE) status = FinishRowFile(f);
    FreeRowFile(f);
    return status == ROWS_DONE ? file : std::vector<unsigned char>();
}

std::string Hex(unsigned long long h)
{
    char text[20];
    std::snprintf(text, sizeof text, "%016llx", h);
    return text;
}

} // namespace

// Per picture, size and quality, the files in the order 4:4:4 then 4:2:0,
// each with restart markers every 0, 1 and 2 block rows: sizes that fill no
// whole block either way or just one, and one of several bands (the
// writer's state carried from one band to the next).
TEST(JpegBytes, EveryFileAsTheFirstWriterMadeIt)
{
    struct Case {
        int kind, width, height, quality;
        const char *hashes[6];
    };
    const Case cases[] = {
        {0, 93, 45, 1,
         {"3c7357d25422468c", "628b68a300629d61", "f77697427ba4109b", "c4cf05b29e6fec3a", "192b3f2a5f1f0d9e", "8700783e298ed28a"}},
        {0, 93, 45, 50,
         {"50d3e573a3a220b3", "984dff97d1995252", "1ad6d98520312f5d", "efe46ad95dabed41", "dfc158c13e458d92", "5e55c14ed4a55c54"}},
        {0, 93, 45, 75,
         {"b714204143b67e3d", "01115d098790da55", "f090c408733827fe", "acf138d0619e2269", "fb73aabb9298802a", "a32f0c23c1eb16ba"}},
        {0, 93, 45, 90,
         {"11f9e983d5ac158d", "eb4f3c577a363885", "ceaba2d30899607a", "98c0a217a86213cc", "22b42d7ba892a2b1", "9121f86b71504d4e"}},
        {0, 93, 45, 100,
         {"66a19a083e01592d", "566368d131380528", "861de0a886370059", "f5a95e6bfa9b7051", "ed5179aa1f08c12e", "c79d90847381a89b"}},
        {1, 93, 45, 1,
         {"8adab7722b6f2b93", "cc4f9d9173869e8f", "3cd5a6fa264ec788", "9062c3da6b78b871", "30dbdfd574d5bdff", "12e3d7526a7d69f6"}},
        {1, 93, 45, 50,
         {"99e3fea47b92c966", "2bb1cd9e72213866", "0a79a7c8ab0d8888", "003383e1ce6cf1e9", "c29b3de8b2c2ee1d", "55989cfcb9df9cc7"}},
        {1, 93, 45, 75,
         {"d4d4db95afd9b89d", "2146a22c832cb999", "b8fdefae756ed300", "f842dec5ef1bcd9a", "cb0b1f3d50636c6e", "680b84ce50bb7442"}},
        {1, 93, 45, 90,
         {"548b8df9ae3fee20", "2a7055fde6651dc1", "d9cab24918819518", "9ea0de950c0fe98c", "16ec19bb0b2b8a1a", "2dc1ae09e8484f52"}},
        {1, 93, 45, 100,
         {"278735fc55cde630", "12b3f1934d21b8c3", "bf2f44bf665ce341", "0c595757eee6cba9", "3f2882941e8ed7c4", "c2de5cc17b057ca9"}},
        {2, 93, 45, 1,
         {"f45bb5190b35627e", "259c8cc8e2748c6b", "0b5a18b00de3085d", "05b31b7256811be0", "e4e58ebc23652746", "39ca3e2efde430dc"}},
        {2, 93, 45, 50,
         {"eb882515d2c30b4d", "8c03591b88f90283", "f60331fd6991338c", "ffdf8518ade11385", "9d5f97b85aea81a3", "631f3a07973b8bd6"}},
        {2, 93, 45, 75,
         {"c5d5a2d53d6ee125", "3ffa6e612b6701eb", "10342371164220d5", "ba48a43fc9f603c4", "06e1b3414af482b2", "729ba21d95c6b62b"}},
        {2, 93, 45, 90,
         {"143a59325de7358b", "8653d69ebbc603e2", "70c64498334e2486", "d37d0d1d15f2e3c8", "26ae69e4e746b359", "d40a42213e011569"}},
        {2, 93, 45, 100,
         {"bde7f248f722ab03", "a4beb34ea385e7a1", "72ee15e915bf7542", "dd21011ff2a52b91", "03f8a1811bf85cc0", "b6e41fcc89ef516c"}},
        {3, 93, 45, 1,
         {"b2a9f2fb82eac5c6", "5acbd7db13d3e2a9", "f5e4d50f335f0271", "6eda11f2e7096563", "0f92561a81a76b9f", "a8d479ab6ec66cfa"}},
        {3, 93, 45, 50,
         {"46595913118d68af", "fa357b7879d327ec", "e60cb0ac975ad1b4", "f20f758478ffd1af", "20b6749b97b28c00", "fc91d6b32ddad7d2"}},
        {3, 93, 45, 75,
         {"cc01676cf1d79887", "a9fd4c2ad2a43054", "dd2e04890b52bd28", "a2f4284e5bd5e0d1", "739ba47d4e4f661b", "bdb431b5710f6679"}},
        {3, 93, 45, 90,
         {"0373e6d282d28e13", "1ec6b0134e744b14", "5552c18b711c3df7", "c177bc57a8f264cd", "6245557f1618295f", "32802015c9ad397c"}},
        {3, 93, 45, 100,
         {"9c4fb596afb47557", "ed9d135f258099a1", "59304b49d588b38e", "f61db4b288cdaccb", "edd293cfbeb246bf", "a4f2747fcca91553"}},
        {1, 1, 1, 75,
         {"e04e5b817256d610", "9621c288e62f2d3d", "f3f154e801e1eafa", "f6155abb9ab42415", "9a3cc90a8075260c", "4fd471f2dd38de43"}},
        {1, 8, 8, 75,
         {"f188bd8f8f61da53", "eaa12300a2b4e048", "e33c85cb3cdd0231", "8c874158416616d2", "6b05e6226fce0ab5", "d291d66d5c0d4160"}},
        {2, 17, 16, 75,
         {"7fc1ce96ed18ad9a", "56fb128902f32b69", "c70d43a623f3a26c", "2f5391ba50cc867b", "4d39f746da5a1f55", "d53d64c85f52b40f"}},
        {2, 16, 17, 75,
         {"ee7c78476c27a633", "73255f87b4b08f78", "6c76fa72dee3b941", "ecc0b9a43fa950a4", "91c9663e4b73a04f", "9b4c4d1e331fb686"}},
        {1, 1, 1, 100,
         {"4fdc962a2669a771", "3ff4c93f00ec33de", "cb2a1881ce4cb83f", "3a58372b24572b31", "01872bee0887fc4c", "72d347f3a44643d3"}},
        {1, 8, 8, 100,
         {"07a2476d007999d5", "a51ca7e7182268c8", "d05ed2a975fe7e27", "2e950d3832b4e553", "1d01ab7e159245c8", "f766576a05fe8e01"}},
        {2, 17, 16, 100,
         {"0608cadaec906a92", "fbf8a3bbfcbeed50", "16b82c7bbef7a850", "443a999bdedb5e90", "6d1d274565df156a", "0d2abb7a7e6c2880"}},
        {2, 16, 17, 100,
         {"6b64c93361f69888", "4f2ddcd94b23d4d5", "249c84a9bf4f4bd8", "8b7bdef36366de1d", "47aa8fb6e2030541", "9ea73daf22b338cb"}},
        {4, 3001, 1000, 75,
         {"67043ec900a8b602", "2b3144a17a5c42d2", "cd3c13b1024cae96", "7e03453eb2001860", "e7d7b928aea2eebc", "6a71f2b794e6b244"}},
        {4, 3001, 1000, 100,
         {"6218262c2ab2df26", "aa780af2d704460d", "0a3ebbf56a6b398c", "4bfa937851947f37", "620b345504dae39e", "7da2f22cf530363b"}},
    };
    for (const Case &c : cases) {
        const std::vector<unsigned> words = Picture(c.kind, c.width, c.height);
        int i = 0;
        for (int subsample = 0; subsample < 2; subsample++)
            for (int restart = 0; restart < 3; restart++, i++) {
                const std::vector<unsigned char> file = Jpeg(words, c.width, c.height, c.quality, subsample, restart);
                ASSERT_FALSE(file.empty());
                EXPECT_EQ(Hex(Hash(file)), c.hashes[i])
                    << "picture " << c.kind << ", " << c.width << " x " << c.height << " quality " << c.quality
                    << (subsample ? " 4:2:0" : " 4:4:4") << " restarts " << restart;
            }
    }
}

// The sizes of magnitudes and the lowest bits of masks as the plain loops
// give them, every magnitude up to 2^17 and each side of every power of two;
// the flags of nonzero coefficients packed into a word bit for bit.
TEST(JpegBytes, EntropyHelpersAsThePlainLoops)
{
    for (unsigned m = 0; m <= 1u << 17; m++) ASSERT_EQ(JpegBitLength(m), JpegBitLengthPlain(m)) << m;
    for (int b = 0; b < 32; b++)
        for (unsigned m : {(1u << b) - 1, 1u << b, (1u << b) + 1, ~0u >> (31 - b)})
            ASSERT_EQ(JpegBitLength(m), JpegBitLengthPlain(m)) << m;
    const int wordBits = (int)sizeof(size_t) * 8;
    unsigned seed = 3;
    for (int b = 0; b < wordBits; b++) {
        ASSERT_EQ(JpegLowestBit((size_t)1 << b), b);
        for (int i = 0; i < 50; i++) {
            seed = seed * 1103515245u + 12345u;
            const size_t mask = (size_t)(((unsigned long long)seed << 13 ^ seed * 0x9E3779B97F4A7C15ull) | 1) << b;
            ASSERT_EQ(JpegLowestBit(mask), JpegLowestBitPlain(mask)) << mask;
        }
    }
    for (int i = 0; i < 2000; i++) {
        unsigned char flags[64];
        size_t want = 0;
        for (int k = 0; k < wordBits; k++) {
            seed = seed * 1103515245u + 12345u;
            const int density = i % 4;   // none, a few, half, nearly all set
            flags[k] = (unsigned char)(density == 0 ? 0 : (int)(seed >> 24) % 8 < 2 * density + (density == 3));
            if (i == 1) flags[k] = 1;
            want |= (size_t)flags[k] << k;
        }
        ASSERT_EQ(JpegFlagBits(flags), want) << i;
    }
}
