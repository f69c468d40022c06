/*
 * ZULKAN 7.3 - a small Win32 framework for image-processing programs.
 *
 * A user program supplies two routines, a setup routine (called once when the
 * worker thread starts) and a main routine (called on every Start), and hands
 * them to ZUL_Run from its WinMain:
 *
 *     #include "zulkan.h"
 *
 *     static void Setup(void)
 *     {
 *         ZUL_OpenTextWindow(0, 0, 0, 400, 120);
 *         ZUL_Printf("Drop a picture on the control window, press Start.\n");
 *     }
 *
 *     static void Main(void)       // one run: the user measures a line
 *     {
 *         int x0, y0, x1, y1;
 *         if (!ZUL_ImageSlots[0].used)
 *             return;
 *         if (ZUL_PickLine(0, &x0, &y0, &x1, &y1) != ZUL_OK)
 *             return;
 *         ZUL_DrawLine(0xFFFF00, x0, y0, x1, y1);   // image 0 is current now
 *         ZUL_UpdateImage(0);
 *         while (ZUL_Wait(100) == ZUL_OK)           // keeps the windows alive
 *             ;                                     // until Stop
 *     }
 *
 *     int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR line, int show)
 *     {
 *         return ZUL_Run(instance, Setup, Main);
 *     }
 *
 * Threads.  ZUL_Run keeps the calling (main) thread for the control window.
 * Both routines run on the worker thread, which owns every other framework
 * window (image windows, text windows, the input box and the button box); all
 * ZUL_ functions below are meant to be called on that thread unless their
 * comment says otherwise.  The windows react only while that thread
 * dispatches messages: between runs it does so itself, during a run only the
 * calls that say they dispatch messages do (ZUL_Printf, ZUL_Input,
 * ZUL_PumpMessages, ZUL_Wait, the pickers).
 *
 * Status convention: functions return an int, ZUL_OK (0) for success and
 * small positive numbers for distinct failures, named beside each call
 * (ZUL_CREATE_..., ZUL_PICK_..., ...).  Nothing throws.  The few functions
 * that return nothing say what happens when they cannot act.
 *
 * Pixels: 32-bit images hold one 0x00RRGGBB word per pixel (blue in the low
 * byte), rows without padding, top row first: pixel (x, y) is
 * ZUL_Pixels32[i][x + y * width].  8-bit images hold colour-table indices with
 * rows padded to a multiple of 4 bytes: pixel (x, y) is
 * ZUL_Pixels8[i][y * ((width + 3) & ~3) + x].  Colours passed to and from the
 * framework are such colour words; on an 8-bit image their low byte is
 * written.
 *
 * The current image.  Pixel access, drawing, text in images, loading and
 * saving act on the image numbered ZUL_CurrentImage.  It changes with the
 * image calls that create one (ZUL_CreateImage..., ZUL_ResizeImage,
 * ZUL_OpenImageFile: the new image becomes current), with ZUL_SelectImage and
 * ZUL_RestoreImage, and with the pickers (the image picked in becomes and
 * stays current).  No other call of this interface changes it (the image
 * windows' own menu commands do, when the user chooses them).  The drawing
 * and text calls never redraw the window: ZUL_UpdateImage shows what they
 * wrote.
 *
 * Texts are ANSI strings in the system code page.
 *
 * Sections of this header, in order: Start-up (ZUL_Run, pauses, message
 * pumps, the stop request, ZUL_Wait); Text windows (printing, line input,
 * logs); Image windows (the image tables, creation, selection, palettes,
 * zoom, stretch, resize); Image files (size, open, load, save); Clipboard;
 * Mouse; Point input (the pickers); Input box; Button box; Pixels; Drawing;
 * Colour models; Text in images.
 */
#ifndef ZULKAN_H
#define ZULKAN_H

/* The Windows handle types of the public records.  Elsewhere (the native
 * build of the platform-free code) they are opaque stand-ins. */
#ifdef _WIN32
#include <windows.h>
#else
typedef struct ZulOpaqueHandle *HWND, *HDC, *HBITMAP, *HFONT, *HINSTANCE;
typedef void *HANDLE;
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The printf-style calls format by the C99 rules (with mingw, by its own
 * formatter, not msvcrt's): compilers that check formats check the arguments
 * against those rules; elsewhere the mark is compiled away. */
#if defined(__GNUC__) && !defined(__clang__)
#define ZUL_PRINTF_STYLE(formatArg, firstArg) __attribute__((__format__(__gnu_printf__, formatArg, firstArg)))
#elif defined(__clang__)
#define ZUL_PRINTF_STYLE(formatArg, firstArg) __attribute__((__format__(__printf__, formatArg, firstArg)))
#else
#define ZUL_PRINTF_STYLE(formatArg, firstArg)
#endif

#define ZUL_VERSION_TEXT "ZULKAN 7.3  2009/4/30  by T.M."
#define ZUL_VERSION_MAJOR 7
#define ZUL_VERSION_MINOR 3
/* 1 when this header is version major.minor or later, for compile-time
 * checks: #if ZUL_VERSION_AT_LEAST(7, 3). */
#define ZUL_VERSION_AT_LEAST(major, minor) \
    (ZUL_VERSION_MAJOR > (major) || (ZUL_VERSION_MAJOR == (major) && ZUL_VERSION_MINOR >= (minor)))
/* The success of every call that returns a status. */
#define ZUL_OK 0
#define ZUL_MAX_IMAGES 256
#define ZUL_MAX_TEXT_WINDOWS 256

/* ---- Start-up ---------------------------------------------------------- */

typedef void (*ZUL_Routine)(void);

/* Runs the whole framework on the calling (main) thread: instance probe,
 * control window, worker thread with the user's routines (either may be
 * NULL), message loop.  Returns the process exit code when the user chooses
 * Exit: 0 after a normal exit, 1 when the instance limit (10 running copies)
 * is reached or a window class cannot be registered. */
int ZUL_Run(HINSTANCE instance, ZUL_Routine setup, ZUL_Routine mainRoutine);

/* Modal message box titled "Pause" with the text and OK; no owner.  Returns
 * when it is dismissed. */
void ZUL_Pause(const char *text);
/* The same box for a text in code page 932 (Shift_JIS), converted from that
 * code page rather than the system's, so that it reads correctly on every
 * system.  Any thread; returns when the box is dismissed. */
void ZUL_PauseCp932(const char *text);

/* Dispatches every message waiting in the calling thread's queue, giving the
 * input box and button box their dialog keyboard handling first (Tab between
 * fields, Enter takes a field's value, digit keys press buttons). */
void ZUL_PumpMessages(void);

/* 1 while the stop request is set (Stop, "C", Exit), else 0.  Any thread.
 * It is cleared when a run starts or ends and when a picker starts. */
int ZUL_StopRequested(void);

/* Dispatches the worker thread's messages for the given number of
 * milliseconds (0 or less: one pass) and returns ZUL_OK; returns
 * ZUL_WAIT_STOPPED as soon as a stop request is set, at once when it is set
 * already.  The paced loop of a running program:
 * while (ZUL_Wait(100) == ZUL_OK) { ... }. */
enum { ZUL_WAIT_STOPPED = 1 };
int ZUL_Wait(int milliseconds);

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
/* The window that printing, line input and the colour stack act on. */
extern int ZUL_CurrentTextWindow;

/* Opens text window index (0..255, unchecked) with its window corner at
 * (x, y) (negative: system default) and a width x height client area
 * (negative: 400 or 300).  0 created, 1 already open (brought forward),
 * 2 the system refused the window (the slot stays free).  Either way index
 * becomes the current text window. */
int ZUL_OpenTextWindow(int index, int x, int y, int width, int height);
/* Brings the current text window forward, or opens text window 0 (400 x 300,
 * centred) when it is not open. */
void ZUL_ShowTextWindow(void);
/* Makes index the current text window: 0, or 1 (no change) when index is
 * outside 0..255 or not open. */
int ZUL_SelectTextWindow(int index);
/* Closes text window index and its log: 0, or 1 when index is outside 0..255
 * or not open.  A line input waiting in it returns an empty line; when it
 * was current, the lowest open window becomes current. */
int ZUL_DestroyTextWindow(int index);
/* Prints into the current text window (nothing when it is not open) at its
 * cursor in its colours, wrapping and scrolling; "\n" starts a line.  Output
 * beyond 4095 bytes is cut at a character boundary; a NULL format prints
 * nothing.  Dispatches messages. */
void ZUL_Printf(const char *format, ...) ZUL_PRINTF_STYLE(1, 2);
/* Clears the current text window to black and puts its cursor home. */
void ZUL_ClearTextWindow(void);
/* Saves the current text window's colours (0x00RRGGBB) on its 8-entry stack
 * and uses these from now on; the oldest entry is lost when it is full.
 * ZUL_PopTextColor restores the colours saved last (an emptied stack repeats
 * its oldest entry).  Nothing when no current text window is open. */
void ZUL_PushTextColor(int textColor, int backColor);
void ZUL_PopTextColor(void);
/* Reads one typed line (Enter ends it) from the current text window into
 * buffer, which must hold at least 256 bytes (255 bytes and the
 * terminator); empty when cancelled (Exit, or the window closed), unchanged
 * when no current text window is open.  Dispatches messages while it
 * waits. */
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

/* Names the control window in generated layout source, which ends with
 * ZUL_SetForeground(ZULMAINWINDOW). */
#define ZULMAINWINDOW ((HWND)0)
/* Brings the window forward: ZULMAINWINDOW the control window, any other
 * handle (a slot's hwnd) that window. */
void ZUL_SetForeground(HWND window);

/* ---- Image windows ----------------------------------------------------- */

typedef struct ImageSlot {
    int used;                   /* 1 while the slot holds a live window */
    int bits;                   /* 32 or 8 */
    int width, height;          /* pixels */
    int viewWidth, viewHeight;  /* client area = size * zoom / 100 */
    int zoom;                   /* percent in use */
    int fitScreen;              /* 1 fitted to the screen, 0 free limits (FL) */
    HWND hwnd;
    HDC hdcMem;                 /* memory DC holding the pixels, for GDI drawing */
    HDC hdcWindow;
    HBITMAP hbmImage;
    HBITMAP hbmOld;
    char *name;
} ImageSlot;

extern ImageSlot ZUL_ImageSlots[ZUL_MAX_IMAGES];
/* The pixel memory of slot i (the same address in both), valid while
 * ZUL_ImageSlots[i].used is 1. */
extern unsigned int *ZUL_Pixels32[ZUL_MAX_IMAGES];
extern unsigned char *ZUL_Pixels8[ZUL_MAX_IMAGES];
/* The current image (see the top of this file) and the 8 previous ones, most
 * recent first.  A program may assign ZUL_CurrentImage directly. */
extern int ZUL_CurrentImage;
extern int ZUL_ImageHistory[8];

/* Creates image window index with the name (its title also shows the zoom),
 * its window corner at (x, y) (-1: the system chooses), width x height
 * pixels, all black, shown at the requested zoom in percent or the largest
 * zoom below it that fits the screen (small images are enlarged to the
 * system's minimum window size).  ZUL_CreateImage and ZUL_CreateImageFL make
 * 32-bit images, the 8 variants 8-bit images with a grey colour table.
 * "FL" means free limits: the window may be up to twice the screen's size
 * and as small as one pixel, where the plain variants keep it within the
 * screen.  A width or height below 1 is raised to 1.  ZUL_OK created, or
 * one of ZUL_CREATE_...: 1 slot in use, 2 cannot be fitted to the limits,
 * 3 bad depth or no memory, 4 index out of range.  The new image becomes the
 * current image. */
enum {
    ZUL_CREATE_SLOT_IN_USE = 1,
    ZUL_CREATE_DOES_NOT_FIT = 2,
    ZUL_CREATE_NO_MEMORY = 3,
    ZUL_CREATE_BAD_INDEX = 4
};
int ZUL_CreateImage(int index, const char *name, int x, int y, int width, int height, int zoom);
int ZUL_CreateImage8(int index, const char *name, int x, int y, int width, int height, int zoom);
int ZUL_CreateImageFL(int index, const char *name, int x, int y, int width, int height, int zoom);
int ZUL_CreateImage8FL(int index, const char *name, int x, int y, int width, int height, int zoom);
/* What creating an image of width x height pixels at bits (32 or 8) and the
 * zoom would give in a free slot, without creating anything: 0 it can be
 * made, 2 cannot be fitted to the limits, 3 bad depth or too much pixel
 * memory (freeLimits 0: the limits of ZUL_CreateImage and ZUL_CreateImage8;
 * 1: those of the FL variants).  Changes nothing.  Any thread. */
int ZUL_CheckImageSize(int width, int height, int bits, int zoom, int freeLimits);
/* Closes the window and frees the slot: 0, or 1 when index is out of range or
 * free.  The current image number is left as it is. */
int ZUL_DestroyImage(int index);
/* Makes index the current image, remembering the previous one in the
 * history: 0, or 1 (no change) when index is out of range or free. */
int ZUL_SelectImage(int index);
/* Makes the most recently remembered image current again: 0, or 1 (no
 * change) when that image is no longer open.  Pair it with ZUL_SelectImage
 * around work on another image. */
int ZUL_RestoreImage(void);
/* Copies the slot's pixels to its window (what the program wrote becomes
 * visible): 0, or 1 when index is out of range or free. */
int ZUL_UpdateImage(int index);
/* Colour tables of 8-bit current images, 0x00RRGGBB entries.
 * ZUL_SetPalette writes count entries from entry 0 and redraws the window;
 * ZUL_GetPalette reads all 256 (colors must hold 256 ints).
 * 0, 1 current slot free, 2 not an 8-bit image. */
int ZUL_SetPalette(const int *colors, int count);
int ZUL_GetPalette(int *colors);

/* Shows the image at the requested zoom (percent) or the largest that fits
 * the slot's limits: 0, 1 index out of range or free, 2 no zoom fits. */
int ZUL_ZoomImage(int index, int zoom);
/* How a zoomed image is stretched onto its window. */
#define ZUL_STRETCH_COLORONCOLOR 3  /* nearest pixel, the default */
#define ZUL_STRETCH_HALFTONE 4      /* averaged; the title shows a "*" */
/* The image's stretch mode (one of the two above), 0 when index is out of
 * range or free. */
int ZUL_GetStretchMode(int index);
/* Sets the stretch mode (other values leave it as it was) and redraws:
 * 0, or 1 when index is out of range or free. */
int ZUL_SetStretchMode(int index, int mode);
/* New pixel size; the image is cleared, palette, stretch mode and position
 * kept, and it becomes the current image.  0, 1 index out of range or free,
 * 2 the new size cannot be fitted (the image is left as it was), 3 no
 * memory. */
int ZUL_ResizeImage(int index, int width, int height);

/* ---- Image files ------------------------------------------------------- */

enum { ZUL_FORMAT_BMP = 0, ZUL_FORMAT_JPEG = 1, ZUL_FORMAT_GIF = 2, ZUL_FORMAT_PNG = 3, ZUL_FORMAT_TIFF = 4 };
extern int ZUL_JpegQuality;     /* 0..100, 100 at start */

/* Paths are ANSI, at most 259 bytes; longer paths are refused, never cut.
 * Readable formats: whatever the platform's codec reads (BMP, JPEG, GIF,
 * PNG, TIFF, WMF, EMF, ICO). */

/* The file's size in pixels into *width and *height (either may be NULL):
 * 0, or 1 (and 0 x 0) when the file cannot be read as an image.  Changes
 * nothing. */
int ZUL_ImageFileSize(const char *path, int *width, int *height);
/* Opens the file as a file dropped on the control window opens: a new 32-bit
 * image window of the file's size in slot image, at zoom 100 (or the largest
 * that fits the screen) where the system places it, named "%03d %s" from
 * the slot and the file's name ("004 photo.png"), the file drawn into it and
 * shown.  The new image becomes the current image.  0 opened, 1 the file
 * cannot be read as an image or the slot is in use (the slot's used flag
 * tells which), 2 cannot be fitted to the screen, 3 no memory, 4 image out of
 * range: the codes of ZUL_CreateImage (ZUL_OPEN_UNREADABLE for 1, as a
 * file that cannot be read is the likelier cause).  On failure nothing has
 * changed. */
enum { ZUL_OPEN_UNREADABLE = 1 };
int ZUL_OpenImageFile(int image, const char *path);
/* ZUL_OpenImageFile with the window's corner at screen position (x, y);
 * x = y = -1 lets the system place it, as ZUL_OpenImageFile does. */
int ZUL_OpenImageFileAt(int image, const char *path, int x, int y);
/* Draws the file into the current image at (x, y), at its own size, clipped;
 * an 8-bit image takes the file's colour table first.  The window is not
 * redrawn.  ZUL_OK loaded, ZUL_LOAD_UNREADABLE, ZUL_LOAD_NO_IMAGE. */
enum { ZUL_LOAD_UNREADABLE = 1, ZUL_LOAD_NO_IMAGE = 2 };
int ZUL_LoadImage(const char *path, int x, int y);
/* Writes (0,0)-(width-1,height-1) of the current image in the format
 * (ZUL_FORMAT_...; JPEG at ZUL_JpegQuality), appending the format's
 * extension (.bmp, .jpg, .gif, .png or .tif) unless the path ends with it
 * in any case; pixels outside the image are written as 0.  The file is
 * written under a temporary name beside it and renamed over it only when
 * complete.  ZUL_OK saved; ZUL_SAVE_NOT_WRITTEN (the codec failed or the
 * disk is full: a file of that name is left as it was), ZUL_SAVE_ZERO_SIZE,
 * ZUL_SAVE_NO_IMAGE. */
enum { ZUL_SAVE_NOT_WRITTEN = 1, ZUL_SAVE_ZERO_SIZE = 2, ZUL_SAVE_NO_IMAGE = 3 };
int ZUL_SaveImage(int width, int height, int format, const char *path);
/* Copies the w x h rectangle whose top-left pixel is (x0, y0) from the
 * current image into buffer, row after row without padding; positions
 * outside the image give 0.  buffer must hold w * h * 4 bytes for a 32-bit
 * image (w * h words), w * h bytes for an 8-bit one.  Nothing when there is
 * no current image. */
void ZUL_GetImageArea(void *buffer, int x0, int y0, int w, int h);

/* ---- Clipboard --------------------------------------------------------- */

/* The image window's Copy: the image goes on the clipboard as a DIB (24-bit
 * rows for a 32-bit image, 8-bit rows with the colour table for an 8-bit
 * one).  ZUL_OK copied, or ZUL_COPY_...: 1 no such image, 2 the clipboard
 * could not be opened, 3 no memory (the framework's "Pause" box has said
 * so), 4 the pixels could not be converted.  The current image is not
 * changed. */
enum { ZUL_COPY_NO_IMAGE = 1, ZUL_COPY_NO_CLIPBOARD = 2, ZUL_COPY_NO_MEMORY = 3, ZUL_COPY_NOT_CONVERTED = 4 };
int ZUL_CopyImage(int image);
/* The image window's Ctrl+V: the clipboard's picture drawn into the image
 * with its top-left corner at (0, 0), clipped (an 8-bit picture's colour
 * table replaces an 8-bit image's), and the window redrawn.  ZUL_OK pasted,
 * ZUL_PASTE_NO_IMAGE, ZUL_PASTE_NO_PICTURE (none on the clipboard, or it
 * could not be opened).  The current image is not changed. */
enum { ZUL_PASTE_NO_IMAGE = 1, ZUL_PASTE_NO_PICTURE = 2 };
int ZUL_PasteImage(int image);

/* ---- Mouse ------------------------------------------------------------- */

/* The last mouse event recorded in any image window while ZUL_MouseTracking
 * is nonzero (moves and left or middle presses); positions in image pixels
 * (client position * 100 / zoom). */
typedef struct ZUL_MouseRecord {
    int image;          /* image whose window had the event; -1 at start */
    int x, y;           /* position in image pixels */
    int left;           /* 1 while the left button is down, else 0 */
    int middle;         /* 1 while the middle button is down */
    int shift;          /* 1 while Shift is down (also set by a picker's click) */
    int control;        /* 1 while Ctrl is down */
} ZUL_MouseRecord;

/* What the pickers wait on; the image windows fill it from the mouse while
 * active is 1.  Read it, do not write it: the pickers (ZUL_Pick...) are the
 * way to ask for points. */
typedef struct ZUL_PointInputRecord {
    int active;         /* 1 while a picker waits */
    int image;          /* the image it listens to; -1 when none */
    int moved;          /* 1 after a move in that window, cleared when taken */
    int moveX, moveY;   /* last mouse position there, image pixels */
    int clicked;        /* 1 after a left press, cleared when taken */
    int clickX, clickY; /* its position */
    int cancelled;      /* 1 after a right or middle press */
} ZUL_PointInputRecord;

extern ZUL_MouseRecord ZUL_Mouse;
/* 0 at start; set it to 1 to have ZUL_Mouse record events. */
extern int ZUL_MouseTracking;
extern ZUL_PointInputRecord ZUL_PointInput;

/* ---- Point input ------------------------------------------------------- */

/* The framework's own pickers, as its menu tools use them: the status line
 * prompts ("Click a point"; "Click the first point", then "Click the second
 * point"), a rubber band drawn by inversion follows the mouse (a line, a
 * frame, a circle) and is removed exactly, the image picked in becomes and
 * stays the current image, and the call dispatches messages until the user
 * is done.  A right or middle click before the first point cancels; after
 * it, it starts the shape again.  Results: ZUL_OK done; ZUL_PICK_STOPPED
 * when a stop request ended the wait (the outputs hold what was reached: 0
 * for points not clicked, the mouse position for a second point being
 * dragged); ZUL_PICK_CANCELLED (outputs 0); ZUL_PICK_NO_IMAGE (nothing
 * happens).  The stop request is cleared when a picker starts.  Outputs
 * passed as NULL are not written. */
enum { ZUL_PICK_CANCELLED = 1, ZUL_PICK_NO_IMAGE = 2, ZUL_PICK_STOPPED = 3 };
int ZUL_PickPoint(int image, int *x, int *y);
int ZUL_PickLine(int image, int *x0, int *y0, int *x1, int *y1);
/* Corners ordered: x0 <= x1, y0 <= y1. */
int ZUL_PickRectangle(int image, int *x0, int *y0, int *x1, int *y1);
/* Centre at the first click; radius the rounded distance to the second. */
int ZUL_PickCircle(int image, int *cx, int *cy, int *radius);

/* ---- Input box --------------------------------------------------------- */

/* One box of 1..30 labelled edit fields (items from 0).  A field's text
 * becomes the item's value when the field loses the focus or Enter is
 * pressed in it; the getters read that value (0, 0.0 or 1 for a closed box
 * or a missing item) and the setters write value and field (nothing for a
 * closed box or a missing item).
 * ZUL_OpenInputBox opens the box at screen position (x, y) with items
 * clamped to 1..30, every value "0" and the labels "Item 0", "Item 1", ...;
 * it returns nothing and does nothing when a box is open already.  The box
 * is open once it returns unless the system refused the window. */
void ZUL_OpenInputBox(int x, int y, int items);
/* The item's label (the value is not touched). */
void ZUL_SetInputBoxTitle(int item, const char *text);
/* Value and field become the decimal text of value. */
void ZUL_SetInputBoxInt(int item, int value);
/* Writes the value with 10 significant digits: "17.33", "17.", "5.e-002". */
void ZUL_SetInputBoxDouble(int item, double value);
/* The value read as a decimal number up to its first other character (0 or
 * 0.0 when it starts with none). */
int ZUL_GetInputBoxInt(int item);
double ZUL_GetInputBoxDouble(int item);
/* The value as text into text (size bytes), cut at a character boundary to
 * fit (a double-byte character is never split) and terminated: 0, or 1
 * (nothing written) for a closed box, a missing item, a NULL text or a size
 * below 1.  Values hold at most 255 bytes. */
int ZUL_GetInputBoxText(int item, char *text, int size);
/* Value and field become text (NULL: empty), cut to 255 bytes at a character
 * boundary: 0, or 1 for a closed box or a missing item. */
int ZUL_SetInputBoxText(int item, const char *text);
/* Column widths (each 1..16000): resizes an open box at once, else the next. */
void ZUL_ResizeInputBox(int labelWidth, int fieldWidth);

/* ---- Button box -------------------------------------------------------- */

/* One box of columns x rows push buttons (at most 256, numbered row by row
 * from 0, labelled "0", "1", ...) at screen position (x, y).  It returns
 * nothing; empty or larger grids and a second open while a box is open are
 * refused (nothing happens).  Digit keys 0..9 press buttons 0..9. */
void ZUL_OpenButtonBox(int x, int y, int columns, int rows);
/* The button's label; it may hold line feeds.  Nothing for a closed box or a
 * missing button. */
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

/* ---- Drawing ----------------------------------------------------------- */

/* The framework's drawing primitives, the same pixels as its menu commands
 * draw, into the current image, clipped pixel by pixel, without redrawing
 * the window (ZUL_UpdateImage shows them).  Corners and end points may be
 * given in any order and are included.  Each takes its colour as an
 * argument and leaves the tools' drawing colour as it was. */
void ZUL_DrawLine(int color, int x0, int y0, int x1, int y1);
/* The outline of the rectangle; ZUL_FillBox fills it, outline included. */
void ZUL_DrawBox(int color, int x0, int y0, int x1, int y1);
void ZUL_FillBox(int color, int x0, int y0, int x1, int y1);
/* Circle of radius r around (cx, cy); ZUL_FillCircle fills the disc. */
void ZUL_DrawCircle(int color, int cx, int cy, int r);
void ZUL_FillCircle(int color, int cx, int cy, int r);
/* Fills the 4-connected area of pixels equal to the one at (x, y) (nothing
 * when that pixel has the colour already); an area so ragged that it needs
 * more than 4000 pending seeds is left partly unfilled. */
void ZUL_FloodFill(int color, int x, int y);
/* Invert (XOR 0xFFFFFF; 8-bit: 255 - v) the pixels of a line or of a filled
 * rectangle; doing it twice restores the image (the pickers' rubber band). */
void ZUL_InvertLine(int x0, int y0, int x1, int y1);
void ZUL_InvertBox(int x0, int y0, int x1, int y1);
/* The tools' drawing colour, which the menus' drawing commands use
 * (0xFFFFFF at start; the colour dialog and "Pick" set it too). */
int ZUL_GetDrawColor(void);
void ZUL_SetDrawColor(int color);

/* ---- Colour models ----------------------------------------------------- */

/* The framework's integer colour models, as the pixel report shows them.
 * Any thread.  R, G, B are the 0..255 fields of a colour word; the top byte
 * is ignored.  HSV: V = max(R, G, B), S = max - min (0..255, not divided by
 * max), H = 0..359 (0 for greys).  ZUL_HsvToRgb takes V, S, H in that order
 * and returns the colour word, unclamped. */
void ZUL_RgbToHsv(int color, int *hue, int *saturation, int *value);
int ZUL_HsvToRgb(int value, int saturation, int hue);
/* Luminance and chroma, coefficients scaled by 65536, rounded: Y 0..255,
 * Cr and Cb -127..128 (YCrCb), U -110..111 and V -156..157 (Yuv), I -151..152
 * and Q -126..127 (YIQ); every chroma value of a grey is 0. */
int ZUL_LumaY(int color);
int ZUL_ChromaCr(int color);
int ZUL_ChromaCb(int color);
int ZUL_ChromaU(int color);
int ZUL_ChromaV(int color);
int ZUL_ChromaI(int color);
int ZUL_ChromaQ(int color);

/* ---- Text in images ---------------------------------------------------- */

/* Formats like printf and draws the result into the current image with the
 * built-in 8 x 14 font in the label colour, at the image text cursor, which
 * it moves: a line feed goes 16 rows down to the left margin, a glyph that
 * would not fit the width starts a new line, codes outside 0x20..0x7F are
 * skipped.  Output beyond 4095 bytes is cut at a character boundary; a NULL
 * format draws nothing.  The window is not redrawn. */
void ZUL_ImagePrintf(const char *format, ...) ZUL_PRINTF_STYLE(1, 2);
/* The image text cursor, shared by all images: x (also the left margin a
 * line feed returns to) and y, the row just below the characters: a glyph
 * covers rows y - 14 .. y - 1 and columns x .. x + 7.  (0, 0) at start, so
 * text drawn before it is set falls above the image.  ZUL_GetImageTextCursor
 * writes the outputs that are not NULL. */
void ZUL_SetImageTextCursor(int x, int y);
void ZUL_GetImageTextCursor(int *x, int *y);
/* The colour of the built-in font's pixels (0, black, at start; the colour
 * dialog and "Draw Text" set it too). */
void ZUL_SetLabelColor(int color);
int ZUL_GetLabelColor(void);

#ifdef __cplusplus
}
#endif

#endif
