// Image files made to break the platform codec: each load or drop gives
// result 1 or a correct image, leaves the image, its colour table and the
// current image as they were on failure, never keeps the file open, and
// repeated tries leak neither handles nor memory.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "composer_support.h"
#include "files_support.h"

using namespace filestest;

namespace {

typedef std::vector<unsigned char> Bytes;

void Put16(Bytes &b, size_t at, unsigned v)
{
    b[at] = (unsigned char)v;
    b[at + 1] = (unsigned char)(v >> 8);
}

void Put32(Bytes &b, size_t at, unsigned long v)
{
    for (int i = 0; i < 4; i++) b[at + i] = (unsigned char)(v >> (8 * i));
}

// The 29-byte GIF with neither a global nor a local colour table.
Bytes GifWithoutColourTable()
{
    const unsigned char gif[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x2c, 0x00,
                                 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3b};
    return Bytes(gif, gif + sizeof gif);
}

// A 1 x 1 logical screen holding one frame of 65535 x 65535: the codec
// would allocate for the frame before finding that its data is missing.
Bytes GifFrameLargerThanItsScreen()
{
    Bytes b = GifWithoutColourTable();
    Put16(b, 18, 65535);
    Put16(b, 20, 65535);
    return b;
}

// pattern7x5.bmp (24 bits, 54-byte header) with one change.
Bytes Bmp(void (*change)(Bytes &))
{
    Bytes b = gui::ReadFileBytes(Data("pattern7x5.bmp"));
    change(b);
    return b;
}

Bytes FirstHalf(const char *name)
{
    Bytes b = gui::ReadFileBytes(Data(name));
    b.resize(b.size() / 2);
    return b;
}

struct Crafted {
    const char *name;
    Bytes bytes;
};

std::vector<Crafted> CraftedFiles()
{
    return {
        {"zero_width.bmp", Bmp([](Bytes &b) { Put32(b, 18, 0); })},
        {"zero_height.bmp", Bmp([](Bytes &b) { Put32(b, 22, 0); })},
        {"negative_width.bmp", Bmp([](Bytes &b) { Put32(b, 18, 0xFFFFFFF9ul); })},
        {"most_negative_height.bmp", Bmp([](Bytes &b) { Put32(b, 22, 0x80000000ul); })},
        {"huge.bmp", Bmp([](Bytes &b) { Put32(b, 18, 0x7FFFFFFFul); Put32(b, 22, 0x7FFFFFFFul); })},
        {"bit_count_7.bmp", Bmp([](Bytes &b) { Put16(b, 28, 7); })},
        {"bit_count_0.bmp", Bmp([](Bytes &b) { Put16(b, 28, 0); })},
        {"compression_9.bmp", Bmp([](Bytes &b) { Put32(b, 30, 9); })},
        {"rle8_at_24_bits.bmp", Bmp([](Bytes &b) { Put32(b, 30, 1); })},
        {"offset_past_end.bmp", Bmp([](Bytes &b) { Put32(b, 10, (unsigned long)b.size() + 1000); })},
        {"offset_inside_header.bmp", Bmp([](Bytes &b) { Put32(b, 10, 20); })},
        {"header_size_5.bmp", Bmp([](Bytes &b) { Put32(b, 14, 5); })},
        {"truncated_pixels.bmp", Bmp([](Bytes &b) { b.resize(b.size() - 30); })},
        {"header_only.bmp", Bmp([](Bytes &b) { b.resize(54); })},
        {"truncated.gif", FirstHalf("pattern7x5.gif")},
        {"truncated.tif", FirstHalf("pattern7x5.tif")},
        {"header_only.tif", Bytes{'I', 'I', '*', 0, 8, 0, 0, 0}},
        {"bomb12000.png", gui::ReadFileBytes(Data("bomb12000.png"))},
        {"huge_declared.png", gui::ReadFileBytes(Data("huge_declared.png"))},
        {"truncated.png", gui::ReadFileBytes(Data("truncated.png"))},
        {"truncated.jpg", gui::ReadFileBytes(Data("truncated.jpg"))},
        {"multipage_rgb.tif", gui::ReadFileBytes(Data("multipage_rgb.tif"))},
        {"frame_larger_than_screen.gif", GifFrameLargerThanItsScreen()},
    };
}

// Every test writes its files into a folder of its own: tests run side by
// side in one working directory.
std::string Here(const char *folder, const char *name) { return CurrentDirectory() + "\\" + folder + "\\" + name; }

bool WriteBytes(const std::string &path, const Bytes &bytes)
{
    FILE *f = fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return fclose(f) == 0 && ok;
}

std::vector<std::string> WriteCraftedFiles(const char *folder)
{
    FreshFolder(folder);
    std::vector<std::string> paths;
    for (const Crafted &c : CraftedFiles()) {
        EXPECT_FALSE(c.bytes.empty()) << c.name;
        std::string path = Here(folder, c.name);
        EXPECT_TRUE(WriteBytes(path, c.bytes)) << path;
        paths.push_back(path);
    }
    return paths;
}

// Every image the loads may touch, as it stands.
struct State {
    std::vector<unsigned int> pixels32;
    std::vector<unsigned char> pixels8;
    std::vector<int> palette;
    int current;
    std::vector<int> history;
};

State Capture(int slot32, int slot8)
{
    State s;
    s.pixels32 = Pixels32(slot32);
    s.pixels8 = Bytes8(slot8);
    s.palette = Palette(slot8);
    gui::OnWorker([&] {
        s.current = ZUL_CurrentImage;
        s.history.assign(ZUL_ImageHistory, ZUL_ImageHistory + 8);
    });
    return s;
}

void ExpectSame(const State &a, const State &b, const std::string &what)
{
    EXPECT_EQ(a.pixels32, b.pixels32) << what;
    EXPECT_EQ(a.pixels8, b.pixels8) << what;
    EXPECT_EQ(a.palette, b.palette) << what;
    EXPECT_EQ(a.current, b.current) << what;
    EXPECT_EQ(a.history, b.history) << what;
}

void MakeTargets()
{
    ASSERT_EQ(Create(3, 8, kPatternW, kPatternH), 0);
    int ramp[256];
    for (int i = 0; i < 256; i++) ramp[i] = 0x010203 * i & 0xFFFFFF;
    gui::OnWorker([&] { ZUL_SetPalette(ramp, 256); });
    Fill8(3, 0x5A);
    ASSERT_EQ(Create(5, 32, kPatternW, kPatternH), 0);
    Fill32(5, 0x00ABCDEF);
    ASSERT_EQ(Create(1, 32, 4, 4), 0);   // current, with a history behind it
}

bool DeleteFileNow(const std::string &path) { return DeleteFileA(path.c_str()) != 0; }

// Loads the file from the user program's side into image 5, then into the
// 8-bit image 3, then drops it on image 5's window; the result of each load.
void LoadEveryWay(const std::string &path, int results[2])
{
    gui::OnWorker([&] {
        ZUL_SelectImage(5);
        results[0] = ZUL_LoadImage(path.c_str(), 0, 0);
        ZUL_RestoreImage();
        ZUL_SelectImage(3);
        results[1] = ZUL_LoadImage(path.c_str(), 0, 0);
        ZUL_RestoreImage();
    });
    SendMessageW(ZUL_ImageSlots[5].hwnd, WM_DROPFILES,
                 reinterpret_cast<WPARAM>(gui::MakeDrop({gui::Widen(path)})), 0);
}

struct Usage {
    DWORD handles;
    size_t committed;
};

// Kernel handles of the process, and its committed private memory from a walk over
// its address space.
Usage ProcessUsage()
{
    Usage u = {0, 0};
    // Counted by probing, which works where GetProcessHandleCount is not
    // implemented.
    for (ULONG_PTR value = 4; value < 0x10000; value += 4) {
        DWORD flags;
        if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) ++u.handles;
    }
    MEMORY_BASIC_INFORMATION region;
    const char *at = nullptr;
    while (VirtualQuery(at, &region, sizeof region) == sizeof region) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) u.committed += region.RegionSize;
        const char *next = static_cast<const char *>(region.BaseAddress) + region.RegionSize;
        if (next <= at) break;
        at = next;
    }
    return u;
}

} // namespace

TEST(FilesHostile, CraftedFilesGiveOneAndLeaveEverythingAsItWas)
{
    gui::RunFramework(nullptr, nullptr, [] {
        MakeTargets();
        std::vector<std::string> paths = WriteCraftedFiles("hostile_crafted");
        for (const std::string &path : paths) {
            State before = Capture(5, 3);
            int results[2] = {-1, -1};
            LoadEveryWay(path, results);
            EXPECT_EQ(results[0], 1) << path;
            EXPECT_EQ(results[1], 1) << path;
            ExpectSame(before, Capture(5, 3), path);
            EXPECT_TRUE(DeleteFileNow(path)) << path << " is still held open";
        }
        // A drop of all of them on the control window opens nothing.
        paths = WriteCraftedFiles("hostile_crafted");
        std::vector<std::wstring> wide;
        for (const std::string &path : paths) wide.push_back(gui::Widen(path));
        composertest::DropOnControlWindow(wide);
        for (int slot : {0, 2, 4, 6}) EXPECT_FALSE(ZUL_ImageSlots[slot].used) << slot;
        for (const std::string &path : paths) EXPECT_TRUE(DeleteFileNow(path)) << path;
        EXPECT_TRUE(NoDialogOpen());
    });
}

// The file a main routine loads into image 5, and what it got.
static std::string mainRoutineFile;
static std::atomic<int> mainRoutineResult{-1};

static void MainRoutineLoadingIntoImage5()
{
    ZUL_SelectImage(5);
    mainRoutineResult = ZUL_LoadImage(mainRoutineFile.c_str(), 0, 0);
    ZUL_RestoreImage();
}

// With the known crash shape left as it is, the codec faults inside; that
// fault becomes result 1, from a main routine, from a window procedure and
// in drops on an image window and on the control window alike.
TEST(FilesHostile, AFaultInsideTheCodecBecomesResultOne)
{
    gui::RunFramework(nullptr, MainRoutineLoadingIntoImage5, [] {
        MakeTargets();
        FreshFolder("hostile_fault");
        std::string path = Here("hostile_fault", "unmended.gif");
        ASSERT_TRUE(WriteBytes(path, GifWithoutColourTable()));
        CodecMendsFiles = 0;
        int faultsBefore = CodecFaultsCaught;
        State before = Capture(5, 3);
        int results[2] = {-1, -1};
        LoadEveryWay(path, results);
        EXPECT_EQ(results[0], 1);
        EXPECT_EQ(results[1], 1);
        ExpectSame(before, Capture(5, 3), "unmended GIF");
        mainRoutineFile = path;
        gui::PostCommand(gui::ControlWindow(), CMD_START);
        ASSERT_TRUE(gui::WaitFor([] { return mainRoutineResult.load() != -1 && RunActive.load() == 0; }));
        EXPECT_EQ(mainRoutineResult.load(), 1);
        ExpectSame(before, Capture(5, 3), "unmended GIF from a main routine");
        composertest::DropOnControlWindow({gui::Widen(path)});
        EXPECT_FALSE(ZUL_ImageSlots[0].used);
        std::printf("faults caught inside the codec: %d\n", CodecFaultsCaught - faultsBefore);
        CodecMendsFiles = 1;
        // The codec still works afterwards, and the mended file loads.
        gui::OnWorker([] { ZUL_SelectImage(5); });
        EXPECT_EQ(Load(Data("pattern7x5.png")), 0);
        std::vector<unsigned int> px = Pixels32(5);
        EXPECT_EQ(Low24(px[0]), 0xFF0000);
        EXPECT_EQ(Load(path), 0);
        EXPECT_EQ(Low24(Pixels32(5)[0]), 0);   // its one pixel, index 0 of the default grey table
        gui::OnWorker([] { ZUL_RestoreImage(); });
        EXPECT_TRUE(DeleteFileNow(path));
    });
}

TEST(FilesHostile, RepeatedBadLoadsAndDropsLeakNeitherHandlesNorMemory)
{
    gui::RunFramework(nullptr, nullptr, [] {
        MakeTargets();
        std::vector<std::string> paths = WriteCraftedFiles("hostile_repeated");
        std::vector<std::wstring> wide;
        for (const std::string &path : paths) wide.push_back(gui::Widen(path));
        // The mended crash shape loads (into the images; it would open
        // windows on the control window).
        std::string gif = Here("hostile_repeated", "no_colour_table.gif");
        ASSERT_TRUE(WriteBytes(gif, GifWithoutColourTable()));
        paths.push_back(gif);
        // One round first, so that what the codec sets up once is counted
        // before the measurement.
        int results[2];
        for (const std::string &path : paths) LoadEveryWay(path, results);
        composertest::DropOnControlWindow(wide);
        Usage before = ProcessUsage();
        const int rounds = 12;
        int tries = 0;
        for (int round = 0; round < rounds; ++round) {
            for (const std::string &path : paths) {
                LoadEveryWay(path, results);
                tries += 3;
            }
            composertest::DropOnControlWindow(wide);
            tries += (int)wide.size();
        }
        Usage after = ProcessUsage();
        std::printf("%d bad loads and drops: handles %lu -> %lu, committed %lu KB -> %lu KB\n", tries,
                    (unsigned long)before.handles, (unsigned long)after.handles,
                    (unsigned long)(before.committed / 1024), (unsigned long)(after.committed / 1024));
        EXPECT_GE(tries, 300);
        EXPECT_LE(after.handles, before.handles + 4);
        EXPECT_LE(after.committed, before.committed + 8 * 1024 * 1024);
        for (const std::string &path : paths) EXPECT_TRUE(DeleteFileNow(path)) << path;
    });
}

// Colour words are 0x00RRGGBB: a loaded file's pixels carry no alpha in the
// top byte, wherever they land and from every format.
TEST(FilesHostile, LoadedPixelsReadWithoutATopByte)
{
    gui::RunFramework(nullptr, nullptr, [] {
        ASSERT_EQ(Create(4, 32, 9, 7), 0);
        for (const char *name : {"pattern7x5.png", "pattern7x5.bmp", "pattern7x5.gif", "pattern7x5.tif"}) {
            Fill32(4, 0x00123456);
            ASSERT_EQ(Load(Data(name), 1, 1), 0) << name;
            gui::OnWorker([&] {
                for (int y = 0; y < 7; y++)
                    for (int x = 0; x < 9; x++) {
                        bool inside = x >= 1 && x <= kPatternW && y >= 1 && y <= kPatternH;
                        unsigned expected = inside ? (unsigned)Pattern(x - 1, y - 1) : 0x00123456u;
                        ASSERT_EQ((unsigned)ZUL_GetPixel(x, y), expected) << name << " at " << x << "," << y;
                    }
            });
        }
    });
}
