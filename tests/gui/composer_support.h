// Helpers of the composer's GUI tests and of its headless demo: a generated
// stereo pair, drops built in this process, the composer's buttons and
// fields, and snapshots of its images taken on the worker thread.
#ifndef ZUL_COMPOSER_SUPPORT_H
#define ZUL_COMPOSER_SUPPORT_H

#include <windows.h>
#include <shlobj.h>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "boxes/boxes.h"
#include "composer/run.h"
#include "harness.h"
#include "tests/unit/composer_model.h"
#include "app/app.h"
#include "zulkan.h"

namespace composertest {

// A side-by-side stereo pair of a small scene: a shaded backdrop with a grid,
// a disc that floats in front (shifted apart in the two views) and a bar
// behind it.  Every channel varies, so swaps and shifts show.
inline unsigned StereoPairColor(int x, int y, int width, int height)
{
    const int half = width / 2;
    const int view = x < half ? 0 : 1;
    const int vx = x - view * half;
    unsigned r = (unsigned)(40 + (vx * 120) / (half > 0 ? half : 1)) & 255;
    unsigned g = (unsigned)(60 + (y * 120) / (height > 0 ? height : 1)) & 255;
    unsigned b = (unsigned)(90 + ((vx / 16 + y / 16) % 2) * 60) & 255;
    // The bar lies behind the screen: small shift.
    int barShift = view == 0 ? -4 : 4;
    if (y > height / 6 && y < height / 6 + height / 10 && vx + barShift > half / 8 && vx + barShift < half * 7 / 8) {
        r = 230; g = 200; b = 40;
    }
    // The disc lies in front: large shift the other way.
    int discShift = view == 0 ? 12 : -12;
    int cx = half / 2 + discShift, cy = height / 2, radius = height / 4;
    int dx = vx - cx, dy = y - cy;
    if (dx * dx + dy * dy < radius * radius) {
        r = 220; g = (unsigned)(40 + (dy + radius) * 150 / (2 * radius + 1)); b = 200;
    }
    return (r << 16) | (g << 8) | b;
}

// Writes the pair as a 24-bit bottom-up BMP; true when written.
inline bool WriteStereoPairBmp(const std::string &path, int width, int height)
{
    const int stride = (width * 3 + 3) & ~3;
    const unsigned imageBytes = (unsigned)stride * (unsigned)height;
    BITMAPFILEHEADER file = {};
    BITMAPINFOHEADER info = {};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + imageBytes;
    info.biSize = sizeof info;
    info.biWidth = width;
    info.biHeight = height;
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    info.biSizeImage = imageBytes;
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::fwrite(&file, sizeof file, 1, f);
    std::fwrite(&info, sizeof info, 1, f);
    std::vector<unsigned char> row((size_t)stride, 0);
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            unsigned c = StereoPairColor(x, y, width, height);
            row[3 * x] = (unsigned char)c;
            row[3 * x + 1] = (unsigned char)(c >> 8);
            row[3 * x + 2] = (unsigned char)(c >> 16);
        }
        std::fwrite(row.data(), 1, row.size(), f);
    }
    return std::fclose(f) == 0;
}

// Drops the files on the control window and returns when the drop is done.
inline void DropOnControlWindow(const std::vector<std::wstring> &files)
{
    SendMessageW(gui::ControlWindow(), WM_DROPFILES, reinterpret_cast<WPARAM>(gui::MakeDrop(files)), 0);
}

using gui::CurrentDirectory;

// Makes a folder of the given name under the working directory the current
// directory, so that a test whose run writes lenti_test.png there does not
// share the file with another test running beside it; returns its path.
inline std::string EnterOwnFolder(const char *name)
{
    std::string dir = CurrentDirectory() + "\\" + name;
    CreateDirectoryA(dir.c_str(), nullptr);
    SetCurrentDirectoryA(dir.c_str());
    return CurrentDirectory();
}

// The generated pair, written once per test into the working directory.
inline std::wstring MakePair(const char *name, int width = 1600, int height = 480)
{
    std::string path = CurrentDirectory() + "\\" + name;
    bool written = WriteStereoPairBmp(path, width, height);
    if (!written) std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return gui::Widen(path);
}

// zulcompose.exe, built beside zulkan.exe.
inline std::wstring ZulcomposeExePath()
{
    std::wstring path = gui::ZulkanExePath();
    size_t slash = path.find_last_of(L"\\/");
    return path.substr(0, slash + 1) + L"zulcompose.exe";
}

inline HWND Button(int i) { return ButtonBox.buttons[i]; }
inline HWND Field(int i) { return InputBox.fields[i]; }

// A press of a composer button, as a click would make it.
inline void Press(int button) { SendMessageW(Button(button), BM_CLICK, 0, 0); }

// A real mouse click on a composer button, repeated only while the button
// box has not taken it (neither counted nor acted on), then a wait for done.
inline bool ClickButton(int button, const std::function<bool()> &done)
{
    for (int attempt = 0; attempt < 4; ++attempt) {
        RECT r;
        GetClientRect(Button(button), &r);
        gui::RealClick(Button(button), r.right / 2, r.bottom / 2);
        if (gui::WaitFor([&] { return ButtonBox.pressCounters[button] > 0 || done(); }, 3000))
            return gui::WaitFor(done, 10000);
    }
    return false;
}

// The user clicks into a field, types its new text and leaves it for the next
// field; the box takes the value when the field loses the focus.
inline void TypeIntoField(int item, const wchar_t *text)
{
    gui::OnWorker([&] {
        HWND field = Field(item);
        SetFocus(field);
        SetWindowTextW(field, text);
        SetFocus(Field((item + 1) % InputBox.itemCount));
    });
}

inline std::wstring FieldText(int item) { return gui::WindowText(Field(item)); }

inline bool Used(int slot) { return ZUL_ImageSlots[slot].used != 0; }

// The images and parameters as the worker sees them between two of its steps.
struct Snapshot {
    int workWidth = 0, workHeight = 0, outWidth = 0, outHeight = 0;
    std::vector<unsigned> work, out;
    double pitch = 0;
    int width = 0, height = 0, picNum = 0, viewNum = 0;
    int current = -1;
};

inline Snapshot Take()
{
    Snapshot s;
    gui::OnWorker([&s] {
        if (ZUL_ImageSlots[WORK_SLOT].used && ZUL_ImageSlots[WORK_SLOT].bits == 32) {
            s.workWidth = ZUL_ImageSlots[WORK_SLOT].width;
            s.workHeight = ZUL_ImageSlots[WORK_SLOT].height;
            s.work.assign(ZUL_Pixels32[WORK_SLOT], ZUL_Pixels32[WORK_SLOT] + (size_t)s.workWidth * s.workHeight);
        }
        if (ZUL_ImageSlots[OUTPUT_SLOT].used && ZUL_ImageSlots[OUTPUT_SLOT].bits == 32) {
            s.outWidth = ZUL_ImageSlots[OUTPUT_SLOT].width;
            s.outHeight = ZUL_ImageSlots[OUTPUT_SLOT].height;
            s.out.assign(ZUL_Pixels32[OUTPUT_SLOT], ZUL_Pixels32[OUTPUT_SLOT] + (size_t)s.outWidth * s.outHeight);
        }
        s.pitch = Composer.pitch;
        s.width = Composer.width;
        s.height = Composer.height;
        s.picNum = Composer.picNum;
        s.viewNum = Composer.viewNum;
        s.current = ZUL_CurrentImage;
    });
    return s;
}

// Number of output pixels of rows 0 .. 3 * (Height / 3) - 1 that differ from
// the closed form of the composition over the snapshot's work image.
inline int ClosedFormMismatches(const Snapshot &s)
{
    if (s.out.empty() || s.outWidth != s.width || s.outHeight != s.height) return -1;
    const std::vector<int> table = composermodel::ModelTable(s.pitch, s.viewNum, VIEW_TABLE_SIZE);
    const unsigned masks[3] = {0xFF0000u, 0x00FF00u, 0x0000FFu};
    const int groups = s.height / 3;
    int mismatches = 0;
    for (int r = 0; r < 3 * groups; ++r)
        for (int x = 0; x < s.width; ++x) {
            unsigned expected = 0;
            for (int c = 0; c < 3; ++c) {
                int l = 3 * x + c - r % 3;
                if (l < 0) continue;
                long long column = l + 3LL * s.width * table[3 * x + c + 3 * groups - r];
                int row = 3 * (r / 3);
                if (column < s.workWidth && row < s.workHeight)
                    expected |= s.work[(size_t)column + (size_t)row * s.workWidth] & masks[c];
            }
            if (s.out[(size_t)x + (size_t)r * s.width] != expected) ++mismatches;
        }
    return mismatches;
}

// Waits until the output is composed from the work image for parameters
// that satisfy want.
template <typename Want>
inline bool WaitForComposition(Want want, int timeoutMs = 10000)
{
    return gui::WaitFor([&] {
        Snapshot s = Take();
        return want(s) && ClosedFormMismatches(s) == 0;
    }, timeoutMs);
}

// Starts a run and waits until its first composition is there.
inline bool StartRun()
{
    gui::PostCommand(gui::ControlWindow(), CMD_START);
    return gui::WaitFor([] { return Used(OUTPUT_SLOT) && Used(WORK_SLOT); }, 10000) &&
           WaitForComposition([](const Snapshot &) { return true; });
}

} // namespace composertest

#endif
