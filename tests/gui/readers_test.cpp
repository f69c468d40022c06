// The console composer's own readers against the codec, on the table of
// files readers_files.py makes with independent writers (ctest names the
// folder in ZUL_READER_FILES): every file the table marks "ours" is taken
// by a reader and gives, row by row, every word the codec draws into the
// strip as the console composer draws it (a zeroed section, band by band);
// a BigTIFF, which the codec does not read, the codec's words for the same
// picture in a classic file; files marked "codec" are left to the codec,
// and "declined" ones refused with their reason.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <chrono>

#include "composer/console/readers/reader.h"
#include "harness.h"
#include "image/codec.h"

namespace {

std::string ReaderFolder()
{
    const char *folder = std::getenv("ZUL_READER_FILES");
    return folder ? folder : "";
}

// The file through the codec, as zulcompose loads a source; empty when it
// cannot be read.
std::vector<unsigned> CodecWords(const std::wstring &path, int *width, int *height)
{
    std::vector<unsigned> words;
    CodecImage image = CodecLoadFile(path.c_str());
    *width = *height = 0;
    CodecGetSize(image, width, height);
    if (image && *width > 0 && *height > 0) {
        BITMAPINFO info = {};
        SetTopDownHeader(&info.bmiHeader, *width, *height, 32);
        void *bits = nullptr;
        HDC dc = CreateCompatibleDC(nullptr);
        HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (bitmap && bits) {
            HGDIOBJ old = SelectObject(dc, bitmap);
            std::memset(bits, 0, (size_t)*width * *height * 4);
            if (CodecDrawImageInBands(image, dc, 0, 0, 7) == 0) {
                GdiFlush();
                const unsigned *p = static_cast<const unsigned *>(bits);
                words.assign(p, p + (size_t)*width * *height);
            }
            SelectObject(dc, old);
            DeleteObject(bitmap);
        }
        DeleteDC(dc);
    }
    CodecRelease(image);
    return words;
}

// The file through our readers: every row, or empty with the outcome.
std::vector<unsigned> ReaderWords(const std::wstring &path, int *width, int *height, ReaderOutcome *outcome)
{
    std::vector<unsigned> words;
    FILE *file = _wfopen(path.c_str(), L"rb");
    if (!file) return words;
    std::fseek(file, 0, SEEK_END);
    const long bytes = std::ftell(file);
    RowReader *reader = OpenRowReader(file, bytes, 64u << 20, outcome);
    if (reader) {
        ReaderSize(reader, width, height);
        words.resize((size_t)*width * *height);
        for (int y = 0; y < *height; ++y) {
            if (ReadPictureRow(reader, y, words.data() + (size_t)y * *width, outcome) != 0) {
                words.clear();
                break;
            }
        }
        CloseRowReader(reader);
    }
    std::fclose(file);
    return words;
}

std::string FirstDifference(const std::vector<unsigned> &codec, const std::vector<unsigned> &ours, int width)
{
    for (size_t i = 0; i < codec.size(); ++i) {
        if (codec[i] != ours[i]) {
            char text[120];
            std::snprintf(text, sizeof text, "at (%d, %d): codec %08X, reader %08X", (int)(i % width), (int)(i / width),
                          codec[i], ours[i]);
            return text;
        }
    }
    return "";
}

} // namespace

TEST(StreamReaders, GiveTheCodecsWordsForEveryFileOfTheTable)
{
    const std::string folder = ReaderFolder();
    ASSERT_FALSE(folder.empty()) << "ZUL_READER_FILES names the table's folder (readers_check.py sets it)";
    std::ifstream manifest(folder + "/manifest.txt");
    ASSERT_TRUE(manifest.good()) << folder;
    CodecStartup();
    std::string name, expectation;
    int files = 0;
    while (manifest >> name >> expectation) {
        ++files;
        const std::wstring path(std::wstring(folder.begin(), folder.end()) + L"\\" +
                                std::wstring(name.begin(), name.end()));
        int cw = 0, ch = 0, rw = 0, rh = 0;
        ReaderOutcome outcome = {};
        // "like:OTHER": the codec's words for OTHER stand for this file's.
        const std::string other = expectation.rfind("like:", 0) == 0 ? expectation.substr(5) : name;
        const std::vector<unsigned> codec =
            CodecWords(std::wstring(folder.begin(), folder.end()) + L"\\" + std::wstring(other.begin(), other.end()),
                       &cw, &ch);
        const std::vector<unsigned> ours = ReaderWords(path, &rw, &rh, &outcome);
        if (expectation == "codec") {
            EXPECT_TRUE(ours.empty()) << name << ": a reader took a file left to the codec";
            EXPECT_TRUE(outcome.verdict == READER_UNSUPPORTED || outcome.verdict == READER_NOT_OURS)
                << name << ": " << outcome.reason;
            EXPECT_FALSE(codec.empty()) << name << ": the codec cannot read it either";
            continue;
        }
        if (expectation.rfind("declined:", 0) == 0) {
            std::string reason = expectation.substr(9);
            for (char &c : reason) c = c == '_' ? ' ' : c;
            EXPECT_TRUE(ours.empty()) << name;
            EXPECT_EQ(outcome.verdict, READER_UNSUPPORTED) << name << ": " << outcome.reason;
            EXPECT_NE(std::string(outcome.reason).find(reason), std::string::npos) << name << ": " << outcome.reason;
            continue;
        }
        if (expectation == "beyond") {
            EXPECT_TRUE(codec.empty()) << name << ": the codec reads it now: compare it";
            EXPECT_FALSE(ours.empty()) << name << ": refused: " << outcome.reason;
            continue;
        }
        EXPECT_FALSE(codec.empty()) << name << ": the codec cannot read it";
        if (codec.empty()) continue;
        EXPECT_FALSE(ours.empty()) << name << ": refused: " << outcome.reason;
        if (ours.empty()) continue;
        EXPECT_EQ(rw, cw) << name;
        EXPECT_EQ(rh, ch) << name;
        if (rw == cw && rh == ch) {
            EXPECT_EQ(FirstDifference(codec, ours, cw), "") << name;
        }
    }
    CodecShutdown();
    EXPECT_GT(files, 200);
}

// The decoding speed of the readers beside the codec's (bench/readers_wine.py
// runs it): "gui_tests.exe --zul-child=reader_speed" with ZUL_SPEED_FILE
// naming a picture prints the best of three of each way of reading it whole,
// in milliseconds: "codec MS reader MS".
ZUL_CHILD(reader_speed)
{
    const char *file = std::getenv("ZUL_SPEED_FILE");
    if (!file) return 2;
    const std::wstring path = gui::Widen(file);
    CodecStartup();
    double best[2] = {1e30, 1e30};
    int width = 0, height = 0;
    ReaderOutcome outcome = {};
    for (int run = 0; run < 3; ++run) {
        for (int way = 0; way < 2; ++way) {
            const auto start = std::chrono::steady_clock::now();
            const std::vector<unsigned> words =
                way == 0 ? CodecWords(path, &width, &height) : ReaderWords(path, &width, &height, &outcome);
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            if (words.empty()) return 1;
            if (ms < best[way]) best[way] = ms;
        }
    }
    CodecShutdown();
    std::printf("codec %.1f reader %.1f\n", best[0], best[1]);
    return 0;
}
