// Helpers shared by the image-file GUI tests: the test images' patterns,
// pixel access on the worker thread and small file utilities.
#ifndef ZUL_FILES_SUPPORT_H
#define ZUL_FILES_SUPPORT_H

#include <windows.h>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>
#include "harness.h"
#include "image/image.h"
#include "image/codec.h"
#include "image/files.h"
#include "image/replace.h"
#include "image/save.h"
#include "zulkan.h"
#include <commdlg.h>
#include <dlgs.h>

namespace filestest {

// The 7 x 5 pattern of tests/data/pattern7x5.* (see make_images.py).
const int kPatternW = 7, kPatternH = 5;
inline int Pattern(int x, int y)
{
    if (x == 0 && y == 0) return 0xFF0000;
    if (x == kPatternW - 1 && y == 0) return 0x0000FF;
    if (x == 0 && y == kPatternH - 1) return 0x00FF00;
    if (x == kPatternW - 1 && y == kPatternH - 1) return 0xFFFFFF;
    return (((x * 36 + 20) & 255) << 16) | (((y * 50 + 15) & 255) << 8) | ((x * 7 + y * 29 + 3) & 255);
}

// tests/data/indexed7x5.png: six colours, index (x + 2y) mod 6.
const int kPalette6[6] = {0x102030, 0xE01020, 0x20C040, 0x3040F0, 0xF0E0D0, 0x808000};
inline int Indexed(int x, int y)
{
    return (x + 2 * y) % 6;
}

inline std::string Data(const char *name)
{
    return gui::TestDataPath(name);
}

inline int Load(const std::string &path, int x = 0, int y = 0)
{
    return gui::OnWorkerResult([&] { return ZUL_LoadImage(path.c_str(), x, y); });
}

inline int Save(int width, int height, int format, const std::string &path)
{
    return gui::OnWorkerResult([&] { return ZUL_SaveImage(width, height, format, path.c_str()); });
}

// Creates an image (32 or 8 bits) in a slot; it becomes the current image.
inline int Create(int index, int bits, int width, int height)
{
    return gui::OnWorkerResult([=] {
        return bits == 8 ? ZUL_CreateImage8(index, "f", -1, -1, width, height, 100)
                         : ZUL_CreateImage(index, "f", -1, -1, width, height, 100);
    });
}

inline int Stride8(int width)
{
    return (width + 3) & ~3;
}

// Every 32-bit pixel of a slot (whole words), row after row.
inline std::vector<unsigned int> Pixels32(int index)
{
    std::vector<unsigned int> out;
    gui::OnWorker([&] {
        const ImageSlot &s = ZUL_ImageSlots[index];
        out.assign(ZUL_Pixels32[index], ZUL_Pixels32[index] + s.width * s.height);
    });
    return out;
}

// Every byte of an 8-bit slot's pixel memory, row padding included.
inline std::vector<unsigned char> Bytes8(int index)
{
    std::vector<unsigned char> out;
    gui::OnWorker([&] {
        const ImageSlot &s = ZUL_ImageSlots[index];
        out.assign(ZUL_Pixels8[index], ZUL_Pixels8[index] + Stride8(s.width) * s.height);
    });
    return out;
}

inline std::vector<int> Palette(int index)
{
    std::vector<int> out(256, -1);
    gui::OnWorker([&] {
        int kept = ZUL_CurrentImage;
        ZUL_CurrentImage = index;
        ZUL_GetPalette(out.data());
        ZUL_CurrentImage = kept;
    });
    return out;
}

inline void Fill32(int index, unsigned int value)
{
    gui::OnWorker([&] {
        const ImageSlot &s = ZUL_ImageSlots[index];
        for (int i = 0; i < s.width * s.height; i++)
            ZUL_Pixels32[index][i] = value;
    });
}

inline void Fill8(int index, unsigned char value)
{
    gui::OnWorker([&] {
        const ImageSlot &s = ZUL_ImageSlots[index];
        memset(ZUL_Pixels8[index], value, Stride8(s.width) * s.height);
    });
}

using gui::CurrentDirectory;

// A fresh, empty folder under the working directory; returns its full path.
inline std::string FreshFolder(const char *name)
{
    std::string dir = CurrentDirectory() + "\\" + name;
    CreateDirectoryA(dir.c_str(), nullptr);
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA((dir + "\\*").c_str(), &found);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                DeleteFileA((dir + "\\" + found.cFileName).c_str());
        } while (FindNextFileA(h, &found));
        FindClose(h);
    }
    return dir;
}

// A visible dialog (class #32770) of this process, with the given title or
// any title for nullptr; tests of other processes may show the same dialogs.
// With hiddenToo, also one not shown yet (a message box being made).
inline HWND OwnDialog(const wchar_t *title, bool hiddenToo = false)
{
    struct Search {
        const wchar_t *title;
        bool hiddenToo;
        HWND found;
        static BOOL CALLBACK Visit(HWND hwnd, LPARAM param)
        {
            Search *s = reinterpret_cast<Search *>(param);
            wchar_t cls[16];
            DWORD pid = 0;
            GetWindowThreadProcessId(hwnd, &pid);
            if (pid != GetCurrentProcessId() || (!s->hiddenToo && !IsWindowVisible(hwnd)) ||
                !GetClassNameW(hwnd, cls, 16) ||
                wcscmp(cls, L"#32770") != 0)
                return TRUE;
            if (s->title != nullptr && gui::WindowText(hwnd) != s->title)
                return TRUE;
            s->found = hwnd;
            return FALSE;
        }
    };
    Search search = {title, hiddenToo, nullptr};
    EnumWindows(Search::Visit, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

inline HWND WaitOwnDialog(const wchar_t *title, int timeoutMs = 5000)
{
    HWND found = nullptr;
    gui::WaitFor([&] { return (found = OwnDialog(title)) != nullptr; }, timeoutMs);
    return found;
}

inline bool NoDialogOpen()
{
    return OwnDialog(nullptr, true) == nullptr;
}

// The open and save dialogs of the image window's commands.
const int kLoadCommand = 1004;
const int kSaveCommand = 1010;

struct FileDialog {
    HWND dialog;

    HWND FilterBox() const { return GetDlgItem(dialog, cmb1); }
    // The file-name edit: edt1, or the edit inside the cmb13 combo box of
    // newer layouts.
    HWND NameField() const
    {
        HWND edit = GetDlgItem(dialog, edt1);
        HWND combo = GetDlgItem(dialog, cmb13);
        if (edit == nullptr && combo != nullptr) {
            struct Find {
                static BOOL CALLBACK Visit(HWND child, LPARAM found)
                {
                    wchar_t cls[16];
                    if (GetClassNameW(child, cls, 16) && lstrcmpiW(cls, L"Edit") == 0) {
                        *reinterpret_cast<HWND *>(found) = child;
                        return FALSE;
                    }
                    return TRUE;
                }
            };
            EnumChildWindows(combo, Find::Visit, reinterpret_cast<LPARAM>(&edit));
        }
        return edit;
    }
    int FilterSelection() const { return static_cast<int>(SendMessageW(FilterBox(), CB_GETCURSEL, 0, 0)); }
    int FilterCount() const { return static_cast<int>(SendMessageW(FilterBox(), CB_GETCOUNT, 0, 0)); }
    std::wstring FilterText(int i) const
    {
        wchar_t text[128] = L"";
        if (SendMessageW(FilterBox(), CB_GETLBTEXTLEN, i, 0) < 128)
            SendMessageW(FilterBox(), CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
        return text;
    }
    std::wstring Name() const { return gui::WindowText(NameField()); }
    std::wstring Folder() const
    {
        wchar_t path[MAX_PATH] = L"";
        SendMessageW(dialog, CDM_GETFOLDERPATH, MAX_PATH, reinterpret_cast<LPARAM>(path));
        return path;
    }
    // Chooses filter entry index (1-based, as the program counts them) with
    // the notifications a click in the list sends.
    void ChooseFilter(int index) const
    {
        SendMessageW(FilterBox(), CB_SETCURSEL, index - 1, 0);
        for (WORD code : {CBN_SELCHANGE, CBN_SELENDOK})
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(cmb1, code), reinterpret_cast<LPARAM>(FilterBox()));
    }
    void TypeName(const std::string &name) const
    {
        SendMessageW(NameField(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(gui::Widen(name).c_str()));
    }
    void Ok() const { gui::PressDialogButton(dialog, IDOK); }
    void Cancel() const { gui::PressDialogButton(dialog, IDCANCEL); }
};

inline FileDialog OpenDialogOf(int slot, int command, const wchar_t *title)
{
    gui::PostCommand(ZUL_ImageSlots[slot].hwnd, command);
    FileDialog d = {WaitOwnDialog(title, 10000)};
    return d;
}

inline bool WaitClosed(const FileDialog &d)
{
    return gui::WaitFor([&] { return !IsWindow(d.dialog); });
}

inline int Low24(unsigned int v)
{
    return static_cast<int>(v & 0xFFFFFF);
}

inline int ChannelDistance(int a, int b)
{
    int d = 0;
    for (int shift : {0, 8, 16}) {
        int e = abs(((a >> shift) & 255) - ((b >> shift) & 255));
        if (e > d)
            d = e;
    }
    return d;
}

}  // namespace filestest

#endif
