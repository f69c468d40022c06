// Saves on a real small disk that is full, or fills up during the save: every
// format, from 32-bit and 8-bit images and from the pixel save of the console
// composer, gives 1, keeps the old file byte for byte and leaves no temporary
// file; with room again, each save succeeds and replaces the old file; so do
// bytes written through a replacement.
// files_smalldisk_check.py mounts the disk (a 1 MB tmpfs), runs these tests
// with ZUL_SMALL_DISK naming it, reads the saved files back with an
// independent decoder and unmounts it; run alone they are skipped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "files_support.h"

using namespace filestest;

namespace {

struct SmallDisk {
    std::string unixPath;   // as the decoder outside sees it
    std::string path;       // the same folder as this process sees it
};

bool SmallDiskGiven(SmallDisk *disk)
{
    const char *given = std::getenv("ZUL_SMALL_DISK");
    if (given == nullptr || *given != '/')
        return false;
    disk->unixPath = given;
    disk->path = "Z:" + disk->unixPath;
    for (char &c : disk->path)
        if (c == '/')
            c = '\\';
    return true;
}

std::set<std::string> FilesIn(const std::string &folder)
{
    std::set<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (h == INVALID_HANDLE_VALUE)
        return names;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names.insert(found.cFileName);
    } while (FindNextFileA(h, &found));
    FindClose(h);
    return names;
}

bool WriteWhole(const std::string &path, const std::vector<unsigned char> &bytes)
{
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE)
        return false;
    DWORD put = 0;
    bool ok = WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr) && put == bytes.size();
    return CloseHandle(f) && ok;
}

// A file that takes every free byte of the disk; shrunk by leave bytes
// afterwards, so that the next write runs out part of the way through.
struct Filler {
    std::string path;
    long long size = 0;

    void FillLeaving(long long leave)
    {
        HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(f, INVALID_HANDLE_VALUE);
        SetFilePointer(f, 0, nullptr, FILE_END);
        std::vector<unsigned char> block(65536, 0xA5);
        for (DWORD chunk = 65536; chunk >= 1; chunk /= 2) {
            DWORD put = 0;
            while (WriteFile(f, block.data(), chunk, &put, nullptr) && put == chunk)
                ;
        }
        LARGE_INTEGER end;
        LARGE_INTEGER zero = {};
        SetFilePointerEx(f, zero, &end, FILE_CURRENT);
        size = end.QuadPart;
        if (leave > 0) {
            end.QuadPart = size > leave ? size - leave : 0;
            SetFilePointerEx(f, end, nullptr, FILE_BEGIN);
            ASSERT_TRUE(SetEndOfFile(f));
            size = end.QuadPart;
        }
        CloseHandle(f);
    }
    void Remove() { DeleteFileA(path.c_str()); }
};

// Noise: no encoder makes it much smaller than its pixels, so every format
// needs more room than a nearly full disk has.
unsigned Noise(int x, int y)
{
    unsigned v = static_cast<unsigned>(x) * 2654435761u ^ static_cast<unsigned>(y) * 40503u;
    v ^= v >> 13;
    v *= 0x5bd1e995u;
    return (v ^ v >> 15) & 0xFFFFFFu;
}

// A smooth picture, which every format keeps close: what the saves that
// succeed write.
unsigned Smooth(int x, int y)
{
    return static_cast<unsigned>((x * 2) << 16 | (y * 2) << 8 | ((x + y) & 255));
}

typedef unsigned (*Picture)(int x, int y);

// 75 KB of 24-bit pixels, 25 KB of indices: more than a disk filling up
// has room for.  The saves that succeed use a smaller side, so that all of
// them fit the disk together.
const int kLargeSide = 160, kSmallSide = 96;
const char *kNames[5] = {"old.bmp", "old.jpg", "old.gif", "old.png", "old.tif"};

// Image 0 holds the picture, image 1 its low byte as indices (under its
// default grey table).
void MakeImages(int side, Picture picture)
{
    ASSERT_EQ(Create(0, 32, side, side), 0);
    ASSERT_EQ(Create(1, 8, side, side), 0);
    gui::OnWorker([&] {
        for (int y = 0; y < side; y++)
            for (int x = 0; x < side; x++) {
                ZUL_Pixels32[0][y * side + x] = picture(x, y);
                ZUL_Pixels8[1][y * Stride8(side) + x] = static_cast<unsigned char>(picture(x, y));
            }
        ZUL_SelectImage(0);
    });
}

std::vector<unsigned> PicturePixels(int side, Picture picture)
{
    std::vector<unsigned> pixels(side * side);
    for (int y = 0; y < side; y++)
        for (int x = 0; x < side; x++)
            pixels[y * side + x] = picture(x, y);
    return pixels;
}

// One way of saving: the framework's save from image slot 0 (32 bits) or 1
// (8 bits), or the console composer's save of pixels.
enum Saver { FROM_32_BITS, FROM_8_BITS, FROM_PIXELS };
const char *kSaverNames[3] = {"32-bit image", "8-bit image", "pixel save"};

int SaveWith(Saver saver, int format, const std::string &path, int side, Picture picture)
{
    if (saver == FROM_PIXELS) {
        std::vector<unsigned> pixels = PicturePixels(side, picture);
        std::wstring wide = gui::Widen(path);
        return gui::OnWorkerResult([&] { return SavePixelsToFile(wide.c_str(), format, pixels.data(), side, side, 300, 90); });
    }
    return gui::OnWorkerResult([&] {
        ZUL_SelectImage(saver == FROM_32_BITS ? 0 : 1);
        int result = ZUL_SaveImage(side, side, format, path.c_str());
        ZUL_SelectImage(0);
        return result;
    });
}

// An old file of each format that every failed save must leave as it is.
std::vector<unsigned char> OldBytes(int format)
{
    std::vector<unsigned char> bytes(300 + 17 * format);
    for (size_t i = 0; i < bytes.size(); i++)
        bytes[i] = static_cast<unsigned char>(i * 7 + format);
    return bytes;
}

void ExpectFailedSavesLeaveEverything(const SmallDisk &disk, Filler &filler, long long leave, const char *what)
{
    for (int saver = 0; saver < 3; saver++)
        for (int format = 0; format < 5; format++) {
            std::string target = disk.path + "\\" + kNames[format];
            std::string label = std::string(what) + ", " + kSaverNames[saver] + ", " + kNames[format];
            filler.Remove();
            ASSERT_TRUE(WriteWhole(target, OldBytes(format))) << label;
            filler.FillLeaving(leave);
            std::set<std::string> before = FilesIn(disk.path);
            EXPECT_EQ(SaveWith(static_cast<Saver>(saver), format, target, kLargeSide, Noise), 1) << label;
            EXPECT_EQ(gui::ReadFileBytes(target), OldBytes(format)) << label << ": the old file changed";
            EXPECT_EQ(FilesIn(disk.path), before) << label << ": a temporary file was left";
        }
}

TEST(FilesSmallDisk, SavesOnAFullDiskFailAndKeepTheOldFile)
{
    SmallDisk disk;
    if (!SmallDiskGiven(&disk))
        GTEST_SKIP() << "run by files_smalldisk_check.py, which mounts the small disk";
    gui::RunFramework(nullptr, nullptr, [&] {
        MakeImages(kLargeSide, Noise);
        Filler filler = {disk.path + "\\filler"};
        int faultsBefore = CodecFaultsCaught;
        ExpectFailedSavesLeaveEverything(disk, filler, 0, "full disk");
        ExpectFailedSavesLeaveEverything(disk, filler, 12 * 1024, "disk filling up");
        std::printf("faults caught inside the codec: %d\n", CodecFaultsCaught - faultsBefore);
        filler.Remove();
        // The codec still saves after the faults it had.
        for (int format = 0; format < 5; format++)
            EXPECT_EQ(SaveWith(FROM_32_BITS, format, disk.path + "\\" + kNames[format], kLargeSide, Noise), 0);
        for (int format = 0; format < 5; format++)
            DeleteFileA((disk.path + "\\" + kNames[format]).c_str());
        EXPECT_TRUE(FilesIn(disk.path).empty());
        EXPECT_TRUE(NoDialogOpen());
    });
}

// With room again, each save replaces the old file; the decoder outside
// reads the files back (the manifest in ZUL_SMALL_DISK_REPORT).
TEST(FilesSmallDisk, SavesWithRoomReplaceTheOldFile)
{
    SmallDisk disk;
    const char *report = std::getenv("ZUL_SMALL_DISK_REPORT");
    if (!SmallDiskGiven(&disk) || report == nullptr)
        GTEST_SKIP() << "run by files_smalldisk_check.py, which mounts the small disk";
    gui::RunFramework(nullptr, nullptr, [&] {
        MakeImages(kSmallSide, Smooth);
        Filler filler = {disk.path + "\\filler"};
        // A disk with only a little more room than the files need.
        filler.FillLeaving(450 * 1024);
        std::string manifest;
        for (int saver = 0; saver < 3; saver++)
            for (int format = 0; format < 5; format++) {
                if (saver == FROM_8_BITS && format == ZUL_FORMAT_JPEG)
                    continue;   // the same in grey: nothing new for the decoder
                std::string name = std::string(saver == FROM_32_BITS ? "i32_" : saver == FROM_8_BITS ? "i8_" : "px_") +
                                   kNames[format];
                std::string target = disk.path + "\\" + name;
                ASSERT_TRUE(WriteWhole(target, OldBytes(format))) << name;
                std::set<std::string> before = FilesIn(disk.path);
                ASSERT_EQ(SaveWith(static_cast<Saver>(saver), format, target, kSmallSide, Smooth), 0) << name;
                EXPECT_NE(gui::ReadFileBytes(target), OldBytes(format)) << name;
                EXPECT_EQ(FilesIn(disk.path), before) << name << ": a temporary file was left";
                // Lossless formats exactly (the TIFF encoder stores table
                // entries as v * 256 of 65535: up to one level low); GIF of
                // more than 256 colours on the colour cube (half a step of
                // 51); JPEG at quality 90 near.
                int tolerance = format == ZUL_FORMAT_JPEG                        ? 12
                                : format == ZUL_FORMAT_GIF && saver != FROM_8_BITS ? 26
                                : format == ZUL_FORMAT_TIFF && saver == FROM_8_BITS ? 1
                                                                                  : 0;
                manifest += disk.unixPath + "/" + name + " " + std::to_string(kSmallSide) + " " + std::to_string(kSmallSide) + " " +
                            std::to_string(tolerance) + " " + (saver == FROM_8_BITS ? "grey.rgb" : "smooth.rgb") + "\n";
            }
        filler.Remove();
        std::string folder = report;
        FILE *f = fopen((folder + "\\manifest.txt").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fputs(manifest.c_str(), f);
        fclose(f);
        // What the decoder must read: the picture, and the 8-bit image's
        // grey ramp (its default table) at the picture's low byte.
        std::vector<unsigned char> smooth, grey;
        for (int y = 0; y < kSmallSide; y++)
            for (int x = 0; x < kSmallSide; x++) {
                unsigned c = Smooth(x, y);
                smooth.insert(smooth.end(), {(unsigned char)(c >> 16), (unsigned char)(c >> 8), (unsigned char)c});
                grey.insert(grey.end(), 3, (unsigned char)c);
            }
        ASSERT_TRUE(WriteWhole(folder + "\\smooth.rgb", smooth));
        ASSERT_TRUE(WriteWhole(folder + "\\grey.rgb", grey));
    });
}

// Bytes written through a file replacement (profiles, depth maps): too many
// for the disk, the write fails and leaves the old file and no temporary
// file; with room, the bytes replace it.
TEST(FilesSmallDisk, BytesWrittenReplacingKeepTheOldFileOnAFullDisk)
{
    SmallDisk disk;
    if (!SmallDiskGiven(&disk))
        GTEST_SKIP() << "run by files_smalldisk_check.py, which mounts the small disk";
    Filler filler = {disk.path + "\\filler"};
    const std::string target = disk.path + "\\bytes.bin";
    const std::wstring wide = gui::Widen(target);
    std::vector<unsigned char> bytes(64 * 1024);
    for (size_t i = 0; i < bytes.size(); i++)
        bytes[i] = static_cast<unsigned char>(i * 13 + 5);
    ASSERT_TRUE(WriteWhole(target, OldBytes(0)));
    const std::set<std::string> before = FilesIn(disk.path);
    filler.FillLeaving(12 * 1024);
    EXPECT_EQ(WriteBytesReplacing(wide.c_str(), bytes.data(), bytes.size()), 1);
    EXPECT_EQ(gui::ReadFileBytes(target), OldBytes(0)) << "the old file changed";
    filler.Remove();
    EXPECT_EQ(FilesIn(disk.path), before) << "a temporary file was left";
    EXPECT_EQ(WriteBytesReplacing(wide.c_str(), bytes.data(), bytes.size()), 0);
    EXPECT_EQ(gui::ReadFileBytes(target), bytes);
    EXPECT_EQ(FilesIn(disk.path), before) << "a temporary file was left";
    DeleteFileA(target.c_str());
}

}  // namespace
