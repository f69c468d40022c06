/*
 * ZULKAN 7.3 - a small Win32 framework for image-processing programs.
 *
 * A user program supplies two routines, a setup routine (called once when the
 * worker thread starts) and a main routine (called on every Start), and hands
 * them to ZUL_Run from its WinMain.  Both run on the worker thread, which owns
 * every framework window (image windows, text windows, the input box and the
 * button box); all ZUL_ functions below are meant to be called on that thread
 * unless their comment says otherwise.
 *
 * Status convention: functions return an int, 0 for success and small positive
 * numbers for distinct failures.  Nothing throws.
 *
 * Pixels: 32-bit images hold one 0x00RRGGBB word per pixel (blue in the low
 * byte), rows without padding, top row first: pixel (x, y) is
 * ZUL_Pixels32[i][x + y * width].  8-bit images hold colour-table indices with
 * rows padded to a multiple of 4 bytes: pixel (x, y) is
 * ZUL_Pixels8[i][y * ((width + 3) & ~3) + x].
 *
 * Texts are ANSI strings in the system code page.
 */
#ifndef ZULKAN_H
#define ZULKAN_H

#ifdef _WIN32
#include <windows.h>
#else
/* Opaque handle types so that the public records compile off Windows too. */
typedef struct ZulOpaqueHandle *HWND, *HDC, *HBITMAP, *HFONT, *HINSTANCE;
typedef void *HANDLE;
#endif

#ifdef __cplusplus
extern "C" {
#endif

#define ZUL_VERSION_TEXT "ZULKAN 7.3  2009/4/30  by T.M."
#define ZUL_MAX_IMAGES 256
#define ZUL_MAX_TEXT_WINDOWS 256

/* ---- Start-up ---------------------------------------------------------- */

typedef void (*ZUL_Routine)(void);

/* Runs the whole framework on the calling (main) thread: instance probe,
 * control window, worker thread with the user's routines, message loop.
 * Returns the process exit code: 0 after a normal exit, 1 when the instance
 * limit is reached or a window class cannot be registered. */
int ZUL_Run(HINSTANCE instance, ZUL_Routine setup, ZUL_Routine mainRoutine);

/* Modal message box titled "Pause" with the text and OK; no owner. */
void ZUL_Pause(const char *text);
/* The same box for a text in code page 932 (Shift_JIS), converted from that
 * code page rather than the system's, so that it reads correctly on every
 * system.  Any thread; returns when the box is dismissed. */
void ZUL_PauseCp932(const char *text);

/* Dispatches every message waiting in the calling thread's queue, giving the
 * input box and button box their dialog keyboard handling first. */
void ZUL_PumpMessages(void);

/* 1 while the stop request is set (Stop, "C", Exit), else 0. */
int ZUL_StopRequested(void);

/* ---- Text windows ------------------------------------------------------ */

typedef struct TextSlot {
    int used;
    int width, height;          /* client size = back buffer size */
    int cursorX, cursorY;       /* next character, top of current line */
    int cellWidth, cellHeight;  /* OEM fixed font cell */
    int textColor, backColor;   /* 0xRRGGBB */
    int textColorStack[8];
    int backColorStack[8];
    HWND hwnd;
    HDC hdcMem;
    HDC hdcWindow;
    HBITMAP hbmBuffer;
    HBITMAP hbmOld;
    int logState;               /* 0 none, 1 logging, 2 paused */
    HANDLE logFile;
} TextSlot;

extern TextSlot ZUL_TextSlots[ZUL_MAX_TEXT_WINDOWS];
extern int ZUL_CurrentTextWindow;

/* Opens text window index (0..255, unchecked) with its window corner at
 * (x, y) (negative: system default) and a width x height client area
 * (negative: 400 or 300).  0 created, 1 already open (brought forward),
 * 2 the system refused the window (the slot stays free).  Either way index
 * becomes the current text window. */
int ZUL_OpenTextWindow(int index, int x, int y, int width, int height);
void ZUL_ShowTextWindow(void);
int ZUL_SelectTextWindow(int index);
int ZUL_DestroyTextWindow(int index);
/* Prints into the current text window; output beyond 4095 bytes is cut at a
 * character boundary. */
void ZUL_Printf(const char *format, ...);
void ZUL_ClearTextWindow(void);
void ZUL_PushTextColor(int textColor, int backColor);
void ZUL_PopTextColor(void);
/* Reads one typed line into buffer (at least 256 bytes); empty when cancelled,
 * unchanged when no current text window is open. */
void ZUL_Input(char *buffer);

/* Text-window logs: what is printed into a window and the lines typed into
 * it, in the file "ZULKAN<instance><window>.LOG" of the start-up directory
 * (text mode, so line feeds are stored as CR LF).
 * ZUL_StartLog: 0 logging now (the first start empties the file, a start
 * after ZUL_StopLog appends), 1 already logging, 2 the file cannot be created
 * (a message box says so), 3 window outside 0..255 or not open.
 * ZUL_StopLog pauses, keeping the file open: 0 paused (or already), 1 no log
 * started, 2 window outside 0..255 or not open.
 * ZUL_CopyLog puts the whole file on the clipboard as text and goes on
 * logging: 0 copied, 1 clipboard busy, 2 the file cannot be opened, 3 no
 * memory, 4 window outside 0..255 or not open.  When the log cannot be
 * reopened afterwards it is left paused; ZUL_StartLog appends to it again.
 * Destroying a window closes its log. */
int ZUL_StartLog(int window);
int ZUL_StopLog(int window);
int ZUL_CopyLog(int window);
/* Closes the log files of all text windows (either thread). */
void ZUL_CloseLogs(void);

/* Generated layout source ends with ZUL_SetForeground(ZULMAINWINDOW), which
 * brings the control window to the front; any other window handle brings
 * that window forward. */
#define ZULMAINWINDOW ((HWND)0)
void ZUL_SetForeground(HWND window);

/* ---- Image windows ----------------------------------------------------- */

typedef struct ImageSlot {
    int used;
    int bits;                   /* 32 or 8 */
    int width, height;          /* pixels */
    int viewWidth, viewHeight;  /* client area = size * zoom / 100 */
    int zoom;                   /* percent in use */
    int fitScreen;              /* 1 fitted to the screen, 0 free limits */
    HWND hwnd;
    HDC hdcMem;
    HDC hdcWindow;
    HBITMAP hbmImage;
    HBITMAP hbmOld;
    char *name;
} ImageSlot;

extern ImageSlot ZUL_ImageSlots[ZUL_MAX_IMAGES];
extern unsigned int *ZUL_Pixels32[ZUL_MAX_IMAGES];
extern unsigned char *ZUL_Pixels8[ZUL_MAX_IMAGES];
extern int ZUL_CurrentImage;
extern int ZUL_ImageHistory[8];

/* Creation results: 0 created, 1 slot in use, 2 cannot be fitted to the
 * screen, 3 bad depth or no memory, 4 index out of range.  x or y of -1 lets
 * the system choose.  The new image becomes the current image. */
int ZUL_CreateImage(int index, const char *name, int x, int y, int width, int height, int zoom);
int ZUL_CreateImage8(int index, const char *name, int x, int y, int width, int height, int zoom);
int ZUL_CreateImageFL(int index, const char *name, int x, int y, int width, int height, int zoom);
int ZUL_CreateImage8FL(int index, const char *name, int x, int y, int width, int height, int zoom);
int ZUL_DestroyImage(int index);
int ZUL_SelectImage(int index);
int ZUL_RestoreImage(void);
int ZUL_UpdateImage(int index);
/* Colour tables of 8-bit current images, 0x00RRGGBB entries.
 * 1 current slot free, 2 not an 8-bit image. */
int ZUL_SetPalette(const int *colors, int count);
int ZUL_GetPalette(int *colors);

int ZUL_ZoomImage(int index, int zoom);
int ZUL_GetStretchMode(int index);
int ZUL_SetStretchMode(int index, int mode);
/* New pixel size; the image is cleared, palette, stretch mode and position
 * kept.  When the new size cannot be fitted the image is left as it was and
 * 2 is returned. */
int ZUL_ResizeImage(int index, int width, int height);

/* ---- Image files ------------------------------------------------------- */

enum { ZUL_FORMAT_BMP = 0, ZUL_FORMAT_JPEG = 1, ZUL_FORMAT_GIF = 2, ZUL_FORMAT_PNG = 3, ZUL_FORMAT_TIFF = 4 };
extern int ZUL_JpegQuality;     /* 0..100, 100 at start */

/* Draws the file into the current image at (x, y), clipped.  0 loaded,
 * 1 unreadable, 2 no current image. */
int ZUL_LoadImage(const char *path, int x, int y);
/* Writes (0,0)-(width-1,height-1) of the current image.  0 saved, 1 codec
 * failure, 2 zero size, 3 no current image. */
int ZUL_SaveImage(int width, int height, int format, const char *path);
/* Copies a w x h rectangle of the current image into buffer, packed. */
void ZUL_GetImageArea(void *buffer, int x0, int y0, int w, int h);

/* ---- Mouse ------------------------------------------------------------- */

typedef struct ZUL_MouseRecord {
    int image, x, y, left, middle, shift, control;
} ZUL_MouseRecord;

typedef struct ZUL_PointInputRecord {
    int active, image;
    int moved, moveX, moveY;
    int clicked, clickX, clickY;
    int cancelled;
} ZUL_PointInputRecord;

extern ZUL_MouseRecord ZUL_Mouse;
extern int ZUL_MouseTracking;
extern ZUL_PointInputRecord ZUL_PointInput;

/* ---- Input box --------------------------------------------------------- */

/* One box of 1..30 labelled edit fields (items from 0).  A field's text
 * becomes the item's value when the field loses the focus or Enter is
 * pressed in it; the getters read that value (0 for a closed box or a missing
 * item).  Opening while a box is open does nothing. */
void ZUL_OpenInputBox(int x, int y, int items);
void ZUL_SetInputBoxTitle(int item, const char *text);
void ZUL_SetInputBoxInt(int item, int value);
/* Writes the value with 10 significant digits: "17.33", "17.", "5.e-002". */
void ZUL_SetInputBoxDouble(int item, double value);
int ZUL_GetInputBoxInt(int item);
double ZUL_GetInputBoxDouble(int item);
/* Column widths (each 1..16000): resizes an open box at once, else the next. */
void ZUL_ResizeInputBox(int labelWidth, int fieldWidth);

/* ---- Button box -------------------------------------------------------- */

/* One box of columns x rows push buttons (at most 256, numbered row by row);
 * empty or larger grids and a second open are refused.  Digit keys 0..9
 * press buttons 0..9. */
void ZUL_OpenButtonBox(int x, int y, int columns, int rows);
/* The label may hold line feeds. */
void ZUL_SetButtonBoxTitle(int button, const char *text);
/* Presses since the last call (and clears them); 0 for a closed box. */
int ZUL_ButtonPressed(int button);
/* Client size (each 0..16000) of an open box, buttons laid out as after a
 * drag; nothing while no box is open. */
void ZUL_ResizeButtonBox(int clientWidth, int clientHeight);

/* ---- Pixels ------------------------------------------------------------ */

/* Bounds-checked access to the current image; outside writes are dropped and
 * reads give 0.  A current image number outside 0..255 or a free slot makes
 * every position outside.  32-bit images store and return the whole word,
 * 8-bit images store the low byte of color and read 0..255.  ZUL_PutPixel
 * also moves the pen to (x, y), even outside the image. */
void ZUL_PutPixel(int x, int y, int color);
int ZUL_GetPixel(int x, int y);

/* ---- Text in images ---------------------------------------------------- */

/* Formats like printf and draws the result into the current image with the
 * built-in 8 x 14 font in the label colour, at the image text cursor, which
 * it moves: a line feed goes 16 rows down to the left margin, a glyph that
 * would not fit the width starts a new line, codes outside 0x20..0x7F are
 * skipped.  Output beyond 4095 bytes is cut at a character boundary. */
void ZUL_ImagePrintf(const char *format, ...);

#ifdef __cplusplus
}
#endif

#endif
