// Internal interface of the input box and the button box (Win32 side).
#ifndef ZUL_BOXES_H
#define ZUL_BOXES_H

#include <windows.h>
#include "zulkan.h"
#include "boxes/layout.h"

LRESULT CALLBACK InputBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ButtonBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// The open boxes' windows, or NULL.
HWND InputBoxWindow();
HWND ButtonBoxWindow();
// Both boxes closed with their default sizes, as at process start.  A box
// left open by an earlier run died with that run's worker thread, its state
// still naming the dead window.  Main thread, before the worker starts.
void InitInputBox();
void InitButtonBox();
void DestroyInputBox();
void DestroyButtonBox();

// Command ids of the boxes' popup menus.
enum {
    CMD_INPUT_BOX_DESTROY = 1023,
    CMD_INPUT_BOX_RENAME = 1056,
    CMD_BUTTON_BOX_DESTROY = 1050,
    CMD_BUTTON_BOX_RENAME = 1057,
    BUTTON_BOX_FIRST_ID = 3000,   // button i has control id 3000 + i
};

// The input box (one per process, worker thread only).  Open exactly while
// window is set.  The column widths survive from one box to the next.
struct InputBoxState {
    HWND window = nullptr;
    int itemCount = 0;
    int labelWidth = INPUT_BOX_DEFAULT_LABEL_WIDTH;
    int fieldWidth = INPUT_BOX_DEFAULT_FIELD_WIDTH;
    HWND labels[INPUT_BOX_MAX_ITEMS] = {};
    HWND fields[INPUT_BOX_MAX_ITEMS] = {};
    char values[INPUT_BOX_MAX_ITEMS][INPUT_BOX_VALUE_SIZE] = {};
    HWND rememberedField = nullptr;
    int sizingEdge = 0;   // WMSZ_ code of the last WM_SIZING
    int renameItem = 0;   // chosen by the last right click
    int opening = 0;      // set while ZUL_OpenInputBox creates the window
};
extern InputBoxState InputBox;

// The button box (one per process, worker thread only).  Open exactly while
// window is set.  The button size survives from one box to the next.
struct ButtonBoxState {
    HWND window = nullptr;
    int columns = 0;
    int rows = 0;
    int buttonCount = 0;
    int buttonWidth = BUTTON_BOX_DEFAULT_WIDTH;
    int buttonHeight = BUTTON_BOX_DEFAULT_HEIGHT;
    HWND buttons[BUTTON_BOX_MAX_BUTTONS] = {};
    int pressCounters[BUTTON_BOX_MAX_BUTTONS] = {};
    int renameButton = 0;   // chosen by the last right click
    int opening = 0;        // set while ZUL_OpenButtonBox creates the window
};
extern ButtonBoxState ButtonBox;

// Popup menus, built apart from tracking so that tests can read them.  The
// caller owns the menu (DestroyMenu).
HMENU BuildInputBoxFrameMenu();
HMENU BuildInputBoxClientMenu();
HMENU BuildButtonBoxFrameMenu();
HMENU BuildButtonBoxClientMenu();

// Platform calls of the boxes that tests replace to make them fail.
struct BoxPlatformCalls {
    BOOL(WINAPI *destroyWindow)(HWND);
};
extern BoxPlatformCalls BoxCalls;

#endif
