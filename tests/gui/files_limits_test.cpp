// Loading with the caller's limits (the console composer's sources): a 144 MB
// uncompressed TIFF made here loads within 1 GiB and 256 megapixels without
// a copy of the file in memory, and every refused file gives its reason.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files_support.h"
#include "image/fileheader.h"

using namespace filestest;

namespace {

const long long kGiB = 1024ll * 1024 * 1024;
const long long k256Megapixels = 256ll * 1024 * 1024;

void Put(std::vector<unsigned char> &b, size_t at, unsigned long v, int n)
{
    for (int i = 0; i < n; i++)
        b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

// The colour of pixel (x, y) of the made TIFF: every row and column differs.
unsigned MadeColour(int x, int y)
{
    return static_cast<unsigned>((x & 255) << 16 | (y & 255) << 8 | (((x >> 8) * 16 + (y >> 8)) & 255));
}

// Writes an uncompressed 24-bit TIFF of width x height in strips of 8 rows,
// row by row (so that the test holds one row, not the file); with cut > 0
// the file ends that many bytes early.  The directory comes after the pixels,
// where many writers put it.  True when written.
bool WriteTiff(const std::string &path, int width, int height, long long cut)
{
    const int rowsPerStrip = 8;
    const int strips = (height + rowsPerStrip - 1) / rowsPerStrip;
    const unsigned long rowBytes = 3ul * static_cast<unsigned long>(width);
    const unsigned long pixelBytes = rowBytes * static_cast<unsigned long>(height);
    const unsigned long directoryAt = 8 + pixelBytes;
    const int entries = 11;
    const unsigned long arraysAt = directoryAt + 2 + 12 * entries + 4;
    const unsigned long bitsAt = arraysAt + 8ul * strips;
    std::vector<unsigned char> tail(bitsAt + 6 - directoryAt, 0);
    auto entry = [&](int i, unsigned tag, unsigned type, unsigned long count, unsigned long value) {
        size_t e = 2 + 12 * static_cast<size_t>(i);
        Put(tail, e, tag, 2);
        Put(tail, e + 2, type, 2);
        Put(tail, e + 4, count, 4);
        Put(tail, e + 8, value, type == 3 && count == 1 ? 2 : 4);
    };
    Put(tail, 0, entries, 2);
    entry(0, 256, 4, 1, static_cast<unsigned long>(width));
    entry(1, 257, 4, 1, static_cast<unsigned long>(height));
    entry(2, 258, 3, 3, bitsAt);                 // 8, 8, 8
    entry(3, 259, 3, 1, 1);                      // no compression
    entry(4, 262, 3, 1, 2);                      // RGB
    entry(5, 273, 4, static_cast<unsigned long>(strips), arraysAt);
    entry(6, 277, 3, 1, 3);
    entry(7, 278, 4, 1, rowsPerStrip);
    entry(8, 279, 4, static_cast<unsigned long>(strips), arraysAt + 4ul * strips);
    entry(9, 284, 3, 1, 1);                      // chunky
    entry(10, 296, 3, 1, 1);                     // no resolution unit
    for (int s = 0; s < strips; s++) {
        unsigned long rows = s == strips - 1 ? static_cast<unsigned long>(height - s * rowsPerStrip) : rowsPerStrip;
        Put(tail, arraysAt - directoryAt + 4ul * s, 8 + rowBytes * rowsPerStrip * s, 4);
        Put(tail, arraysAt - directoryAt + 4ul * (strips + s), rowBytes * rows, 4);
    }
    for (int i = 0; i < 3; i++)
        Put(tail, bitsAt - directoryAt + 2 * i, 8, 2);

    std::vector<unsigned char> head = {'I', 'I', 42, 0, 0, 0, 0, 0};
    Put(head, 4, directoryAt, 4);
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE)
        return false;
    DWORD put = 0;
    bool ok = WriteFile(f, head.data(), 8, &put, nullptr) && put == 8;
    std::vector<unsigned char> row(rowBytes);
    for (int y = 0; y < height && ok; y++) {
        for (int x = 0; x < width; x++) {
            unsigned c = MadeColour(x, y);
            row[3 * x] = static_cast<unsigned char>(c >> 16);
            row[3 * x + 1] = static_cast<unsigned char>(c >> 8);
            row[3 * x + 2] = static_cast<unsigned char>(c);
        }
        ok = WriteFile(f, row.data(), rowBytes, &put, nullptr) && put == rowBytes;
    }
    ok = ok && WriteFile(f, tail.data(), static_cast<DWORD>(tail.size()), &put, nullptr) && put == tail.size();
    if (ok && cut > 0) {
        LARGE_INTEGER end;
        end.QuadPart = static_cast<LONGLONG>(directoryAt) - cut;
        // A cut file keeps its directory: only pixels are missing.
        ok = SetFilePointerEx(f, end, nullptr, FILE_BEGIN) &&
             WriteFile(f, tail.data(), static_cast<DWORD>(tail.size()), &put, nullptr) && SetEndOfFile(f);
        Put(head, 4, static_cast<unsigned long>(end.QuadPart), 4);
        LARGE_INTEGER zero = {};
        ok = ok && SetFilePointerEx(f, zero, nullptr, FILE_BEGIN) && WriteFile(f, head.data(), 8, &put, nullptr);
    }
    return CloseHandle(f) && ok;
}

// The process's peak of committed private memory so far, and now (Wine
// fills them in from the process's own counters).
struct Memory {
    size_t peak, now;
};
Memory MemoryUse()
{
    struct Counters {
        DWORD cb;
        DWORD PageFaultCount;
        SIZE_T PeakWorkingSetSize, WorkingSetSize, QuotaPeakPagedPoolUsage, QuotaPagedPoolUsage,
            QuotaPeakNonPagedPoolUsage, QuotaNonPagedPoolUsage, PagefileUsage, PeakPagefileUsage;
    } c = {};
    c.cb = sizeof c;
    typedef BOOL(WINAPI * Query)(HANDLE, Counters *, DWORD);
    Query query = reinterpret_cast<Query>(
        reinterpret_cast<void *>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "K32GetProcessMemoryInfo")));
    if (query == nullptr || !query(GetCurrentProcess(), &c, sizeof c))
        return {0, 0};
    return {c.PeakWorkingSetSize, c.WorkingSetSize};
}

// What the codec draws of the image at (-x, -y) into a small section: the
// pixels (x .. x + 15, y .. y + 15) of the image.
std::vector<unsigned> DrawnArea(CodecImage image, int x, int y, int width, int height)
{
    const int side = 16;
    BITMAPINFO info = {};
    SetTopDownHeader(&info.bmiHeader, side, side, 32);
    void *bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP section = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, section);
    std::vector<unsigned> out;
    if (CodecDrawImage(image, dc, -x, -y, width, height) == 0) {
        GdiFlush();
        const unsigned *p = static_cast<const unsigned *>(bits);
        for (int i = 0; i < side * side; i++)
            out.push_back(p[i] & 0xFFFFFF);
    }
    SelectObject(dc, old);
    DeleteObject(section);
    DeleteDC(dc);
    return out;
}

}  // namespace

// A camera pair side by side, 2 x 6000 x 4000, as an uncompressed TIFF of
// 144 MB: above the framework's own limits, inside the console composer's.
TEST(FilesLimits, A144MegabyteTiffLoadsThroughAStreamOverTheFile)
{
    gui::RunFramework(nullptr, nullptr, [] {
        std::string folder = FreshFolder("files_limits_big");
        std::string path = folder + "\\pair.tif";
        const int width = 12000, height = 4000;
        ASSERT_TRUE(WriteTiff(path, width, height, 0));
        std::wstring wide = gui::Widen(path);
        const long long fileBytes = 8 + 3ll * width * height + 2 + 12 * 11 + 4 + 8 * 500 + 6;

        CodecLoadOutcome outcome = {};
        CodecImage image = CodecLoadFileLimited(wide.c_str(), IMAGE_FILE_MAX_BYTES, IMAGE_FILE_MAX_PIXELS, &outcome);
        EXPECT_EQ(image, nullptr);
        EXPECT_EQ(outcome.reason, CODEC_LOAD_TOO_LARGE) << "the framework's own limit is 128 MB";
        EXPECT_EQ(outcome.fileBytes, fileBytes);
        EXPECT_EQ(CodecLoadFile(wide.c_str()), nullptr);

        Memory before = MemoryUse();
        image = CodecLoadFileLimited(wide.c_str(), kGiB, k256Megapixels, &outcome);
        Memory after = MemoryUse();
        ASSERT_NE(image, nullptr) << "reason " << outcome.reason;
        EXPECT_EQ(outcome.reason, CODEC_LOAD_DONE);
        EXPECT_EQ(outcome.width, width);
        EXPECT_EQ(outcome.height, height);
        int w = 0, h = 0;
        CodecGetSize(image, &w, &h);
        EXPECT_EQ(w, width);
        EXPECT_EQ(h, height);
        const int corners[3][2] = {{0, 0}, {width / 2 - 8, height / 2 - 8}, {width - 16, height - 16}};
        for (const auto &corner : corners) {
            std::vector<unsigned> drawn = DrawnArea(image, corner[0], corner[1], w, h);
            ASSERT_EQ(drawn.size(), 256u);
            for (int i = 0; i < 256; i++)
                ASSERT_EQ(drawn[i], MadeColour(corner[0] + i % 16, corner[1] + i / 16))
                    << "pixel " << corner[0] + i % 16 << ", " << corner[1] + i / 16;
        }
        // The decoded image is the most that the load may add: no copy of the
        // file's 144 MB is held beside it.
        size_t decoded = static_cast<size_t>(width) * height * 4;
        std::printf("peak working set %lu MB before the load, %lu MB after; decoded image %lu MB, file %lu MB\n",
                    (unsigned long)(before.peak >> 20), (unsigned long)(after.peak >> 20),
                    (unsigned long)(decoded >> 20), (unsigned long)(fileBytes >> 20));
        ASSERT_NE(after.peak, 0u) << "no memory counters";
        EXPECT_LE(after.peak - before.peak, decoded + 48u * 1024 * 1024);
        // The file stays open for the image only, and may be deleted meanwhile.
        CodecRelease(image);
        EXPECT_TRUE(DeleteFileA(path.c_str()));
    });
}

// Every refusal names its reason, with the sizes that led to it.
TEST(FilesLimits, RefusedFilesGiveTheirReasons)
{
    gui::RunFramework(nullptr, nullptr, [] {
        std::string folder = FreshFolder("files_limits_reasons");
        std::string cutTiff = folder + "\\cut.tif", wholeTiff = folder + "\\whole.tif";
        ASSERT_TRUE(WriteTiff(cutTiff, 64, 40, 1000));
        ASSERT_TRUE(WriteTiff(wholeTiff, 64, 40, 0));
        struct Case {
            std::string path;
            long long maxBytes, maxPixels;
            int reason;
            long long width, height;
        } cases[] = {
            {wholeTiff, kGiB, k256Megapixels, CODEC_LOAD_DONE, 64, 40},
            {wholeTiff, kGiB, 64 * 40 - 1, CODEC_LOAD_TOO_LARGE, 64, 40},
            {wholeTiff, 1000, k256Megapixels, CODEC_LOAD_TOO_LARGE, 0, 0},
            {cutTiff, kGiB, k256Megapixels, CODEC_LOAD_TRUNCATED, 64, 40},
            {Data("truncated.png"), kGiB, k256Megapixels, CODEC_LOAD_TRUNCATED, 7, 5},
            {Data("truncated.jpg"), kGiB, k256Megapixels, CODEC_LOAD_TRUNCATED, -1, -1},
            {Data("not_an_image.png"), kGiB, k256Megapixels, CODEC_LOAD_NOT_AN_IMAGE, 0, 0},
            {Data("empty.png"), kGiB, k256Megapixels, CODEC_LOAD_NOT_AN_IMAGE, 0, 0},
            {Data("huge_declared.png"), kGiB, k256Megapixels, CODEC_LOAD_TOO_LARGE, 60000, 60000},
            {Data("huge_declared.bmp"), kGiB, k256Megapixels, CODEC_LOAD_TRUNCATED, 60000, 60000},
            {Data("bomb12000.png"), kGiB, IMAGE_FILE_MAX_PIXELS, CODEC_LOAD_TOO_LARGE, 12000, 12000},
            {folder + "\\no_such_file.png", kGiB, k256Megapixels, CODEC_LOAD_CANNOT_OPEN, 0, 0},
        };
        for (const Case &c : cases) {
            std::wstring wide = gui::Widen(c.path);
            CodecLoadOutcome outcome = {-1, -2, -3, -4, 5};
            CodecImage image = CodecLoadFileLimited(wide.c_str(), c.maxBytes, c.maxPixels, &outcome);
            EXPECT_EQ(image != nullptr, c.reason == CODEC_LOAD_DONE) << c.path;
            EXPECT_EQ(outcome.reason, c.reason) << c.path;
            if (c.width >= 0) {
                EXPECT_EQ(outcome.width, c.width) << c.path;
                EXPECT_EQ(outcome.height, c.height) << c.path;
            }
            long long size = -1;
            WIN32_FILE_ATTRIBUTE_DATA data;
            if (GetFileAttributesExA(c.path.c_str(), GetFileExInfoStandard, &data))
                size = static_cast<long long>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
            EXPECT_EQ(outcome.fileBytes, size) << c.path;
            CodecRelease(image);
        }
        EXPECT_TRUE(DeleteFileA(cutTiff.c_str()));
        EXPECT_TRUE(DeleteFileA(wholeTiff.c_str()));
    });
}
