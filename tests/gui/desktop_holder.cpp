// gui_tests.exe --zul-child=desktop_holder keeps a test lane's desktop in
// use for as long as the lane lives (scripts/test starts one in every lane,
// its output going nowhere).  Wine closes a desktop a second after the last
// program on it has ended, and the next program starts Wine's desktop
// process again, which inherits that program's error output: it would hold
// a test's output pipe open and write its own messages into it.
#include <windows.h>

#include "harness.h"

ZUL_CHILD(desktop_holder)
{
    // A message-only window: the thread uses the desktop, and nothing shows.
    HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    if (window == nullptr)
        return 1;
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0)
        DispatchMessageW(&msg);
    return 0;
}
