// Shared helpers of the framework: the millisecond clock, ANSI/UTF-16 window
// texts, the status line, menu building and tracking, the keys passed on to
// the control window and the "Pause" box.
#include "base/base.h"
#include "base/textcut.h"
#include <cstdio>
#include <cstring>
#include <vector>

// Carries text between the program's byte strings and the wide Windows calls. Text going out is
// widened into a fixed stack buffer just before the call, and window text coming in is narrowed
// just after it. AnsiToWide, CodePageToWide and WideToAnsi convert the whole text first and then
// cut it at a character boundary, so an overlong text is shortened, not refused. The status line,
// menu and message box helpers build on these, and several read App, which must be filled in
// first.
static bool IsSystemLeadByte(unsigned char c)
{
    return IsDBCSLeadByte(c) != 0;
}

size_t AnsiFitLength(const char *text, size_t maxBytes)
{
    return FitLengthWithLeadBytes(text, maxBytes, IsSystemLeadByte);
}

int AnsiToWide(const char *text, wchar_t *out, int capacityChars)
{
    return CodePageToWide(CP_ACP, text, out, capacityChars);
}

int CodePageToWide(unsigned int codePage, const char *text, wchar_t *out, int capacityChars)
{
    if (capacityChars <= 0)
        return 0;
    // The length -1 counts the terminator too: an empty text needs 1 and yields length 0, while 0
    // means the conversion failed.
    int needed = MultiByteToWideChar(codePage, 0, text, -1, nullptr, 0);
    if (needed <= 0) {
        out[0] = 0;
        return 0;
    }
    // Converted whole on the heap because the call fails, without promising a terminator, when its
    // target is too short.
    std::vector<wchar_t> all(needed);
    MultiByteToWideChar(codePage, 0, text, -1, all.data(), needed);
    int len = needed - 1;
    if (len > capacityChars - 1) {
        len = capacityChars - 1;
        // Never leave half of a surrogate pair at the end.
        if (len > 0 && all[len - 1] >= 0xD800 && all[len - 1] <= 0xDBFF)
            len--;
    }
    memcpy(out, all.data(), len * sizeof(wchar_t));
    out[len] = 0;
    return len;
}

int WideToAnsi(const wchar_t *text, char *out, int capacityBytes)
{
    if (capacityBytes <= 0)
        return 0;
    int needed = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) {
        out[0] = 0;
        return 0;
    }
    std::vector<char> all(needed);
    WideCharToMultiByte(CP_ACP, 0, text, -1, all.data(), needed, nullptr, nullptr);
    // One byte is held back for the terminator: with capacity 4, two double-byte characters have a
    // limit of 3 bytes, so only the first is kept.
    size_t len = AnsiFitLength(all.data(), static_cast<size_t>(capacityBytes - 1));
    memcpy(out, all.data(), len);
    out[len] = 0;
    return static_cast<int>(len);
}

bool AnsiForm(const wchar_t *text, char *out, int capacityBytes)
{
    BOOL lossy = FALSE;
    int written = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text, -1, out, capacityBytes, nullptr, &lossy);
    if (written <= 0) {
        // Too long for out: keep what fits, whole characters only.
        WideToAnsi(text, out, capacityBytes);
        return false;
    }
    wchar_t back[260];
    // The terminator must fit in back as well, so a text of 260 or more characters fails here and
    // counts as inexact.
    int again = MultiByteToWideChar(CP_ACP, 0, out, -1, back, 260);
    return !lossy && again > 0 && wcscmp(back, text) == 0;
}

unsigned int MillisecondClock()
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    // Going through 64 bits makes the clock wrap at 2^32 ms, about 49.7 days: 4294967301 becomes
    // 5. Converting an out-of-range double straight to unsigned int would be undefined.
    return static_cast<unsigned int>(static_cast<unsigned long long>(now.QuadPart * App.msPerTick));
}

void GetWindowTextAnsi(HWND hwnd, char *buffer, int capacity)
{
    if (capacity <= 0)
        return;
    if (capacity > 256)
        capacity = 256;
    wchar_t wide[256];
    wide[0] = 0;
    GetWindowTextW(hwnd, wide, capacity);
    // The narrowed text can take more bytes than it had characters, so capacity is applied a
    // second time, now in bytes.
    WideToAnsi(wide, buffer, capacity);
}

void SetWindowTextAnsi(HWND hwnd, const char *text)
{
    wchar_t wide[256];
    AnsiToWide(text, wide, 256);
    SetWindowTextW(hwnd, wide);
}

void SetStatusText(const char *text)
{
    if (App.statusLine == nullptr)
        return;
    // Once Exit has been chosen the main thread no longer dispatches
    // messages; a cross-thread update would only hold the worker up.
    if (QuitState.load() != 0 && GetCurrentThreadId() != GetWindowThreadProcessId(App.controlWindow, nullptr))
        return;
    char clipped[64];
    size_t len = AnsiFitLength(text, 63);
    memcpy(clipped, text, len);
    clipped[len] = 0;
    // Room for 18 blanks, 63 text bytes and the terminator; StatusLinePadding must not return more
    // than 18.
    char line[18 + 64];
    int pad = StatusLinePadding(len);
    memset(line, ' ', pad);
    memcpy(line + pad, clipped, len + 1);
    SetWindowTextAnsi(App.statusLine, line);
}

void ShowColorDepthStatus()
{
    char text[16];
    snprintf(text, sizeof text, "%d-bit color", App.colorDepth);
    SetStatusText(text);
}

void InsertMenuString(HMENU menu, int position, int state, int id, const char *text)
{
    wchar_t wide[256];
    AnsiToWide(text, wide, 256);
    MENUITEMINFOW item = {};
    item.cbSize = sizeof item;
    item.fMask = MIIM_STRING | MIIM_ID | MIIM_STATE | MIIM_FTYPE;
    item.fType = MFT_STRING;
    item.fState = static_cast<UINT>(state);
    item.wID = static_cast<UINT>(id);
    // The menu keeps its own copy of the string, so a stack buffer is enough.
    item.dwTypeData = wide;
    InsertMenuItemW(menu, static_cast<UINT>(position), TRUE, &item);
}

void InsertMenuSeparator(HMENU menu, int position)
{
    MENUITEMINFOW item = {};
    item.cbSize = sizeof item;
    item.fMask = MIIM_FTYPE;
    item.fType = MFT_SEPARATOR;
    InsertMenuItemW(menu, static_cast<UINT>(position), TRUE, &item);
}

void InsertSubmenu(HMENU menu, HMENU submenu, int position, const char *text)
{
    wchar_t wide[256];
    AnsiToWide(text, wide, 256);
    MENUITEMINFOW item = {};
    item.cbSize = sizeof item;
    item.fMask = MIIM_STRING | MIIM_SUBMENU | MIIM_FTYPE;
    item.fType = MFT_STRING;
    // From here the submenu belongs to menu, and destroying menu destroys it too.
    item.hSubMenu = submenu;
    item.dwTypeData = wide;
    InsertMenuItemW(menu, static_cast<UINT>(position), TRUE, &item);
}

void TrackPopupAndDestroy(HWND owner, HMENU menu, int screenX, int screenY)
{
    if (menu == nullptr)
        return;
    // Blocks until the menu closes. The command message carries the item's id, not the menu, so
    // destroying the menu next is harmless.
    TrackPopupMenu(menu, TPM_RIGHTBUTTON, screenX, screenY, 0, owner, nullptr);
    DestroyMenu(menu);
}

POINT ClientPointToScreen(HWND hwnd, LPARAM lParam)
{
    // The casts keep the sign: a captured mouse left of the client area can give 0xFFFB, which
    // must read as -5, not 65531.
    POINT p = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    ClientToScreen(hwnd, &p);
    return p;
}

bool ControlKeyHeld()
{
    // The high bit means down, which makes the returned short negative.
    return GetKeyState(VK_CONTROL) < 0;
}

bool PassRunControlKey(WPARAM key, LPARAM lParam)
{
    if (!IsControlWindowKey(static_cast<int>(key)))
        return false;
    // Posted, not sent, so the calling thread does not wait for the control window's thread.
    PostMessageW(App.controlWindow, WM_KEYDOWN, key, lParam);
    return true;
}

void ZUL_Pause(const char *text)
{
    wchar_t wide[4096];
    AnsiToWide(text, wide, 4096);
    MessageBoxW(nullptr, wide, L"Pause", MB_OK);
}

// The same box for a text stored in code page 932: converted from that code
// page, not the system's, it reads the same on every system.
void ZUL_PauseCp932(const char *text)
{
    wchar_t wide[4096];
    CodePageToWide(932, text, wide, 4096);
    MessageBoxW(nullptr, wide, L"Pause", MB_OK);
}
