// The lenticular composer's platform-free core: its parameters, the control
// pass over the buttons and fields, the resample, the view table and the
// composition.  The framework calls it makes go through ComposerCalls, a small
// table of function pointers that composer_win.cpp fills with the real ZUL_
// functions (and that the unit tests fill with an in-memory stand-in).  Pixel
// work reads and writes ZUL_Pixels32 / ZUL_Pixels8 directly with the same
// bounds rules as ZUL_GetPixel / ZUL_PutPixel.
#ifndef ZUL_COMPOSE_H
#define ZUL_COMPOSE_H

#include "zulkan.h"

// Framework calls of the composer.  Every entry must be set before use.
struct ComposerHost {
    int (*openTextWindow)(int index, int x, int y, int width, int height);
    void (*openButtonBox)(int x, int y, int columns, int rows);
    void (*setButtonBoxTitle)(int button, const char *text);
    void (*openInputBox)(int x, int y, int items);
    void (*setInputBoxTitle)(int item, const char *text);
    void (*setInputBoxInt)(int item, int value);
    void (*setInputBoxDouble)(int item, double value);
    int (*getInputBoxInt)(int item);
    double (*getInputBoxDouble)(int item);
    int (*buttonPressed)(int button);
    // Prints an already formatted text into the current text window.
    void (*print)(const char *text);
    void (*clearTextWindow)();
    void (*pause)(const char *text);
    int (*createImage)(int index, const char *name, int x, int y, int width, int height, int zoom);
    int (*destroyImage)(int index);
    int (*selectImage)(int index);
    int (*updateImage)(int index);
    int (*resizeImage)(int index, int width, int height);
    int (*saveImage)(int width, int height, int format, const char *path);
    // Screen position of an open image's window; 0 when it was read.
    int (*windowPosition)(int index, int *x, int *y);
    // Moves an open image's window keeping its size and z-order.
    void (*moveWindow)(int index, int x, int y);
    // 1 when ZUL_CreateImage / ZUL_ResizeImage could make a 32-bit image of
    // that size in that slot (the screen fit at the slot's zoom, or at the
    // composer's creation zoom when the slot is not open, and its memory).
    int (*imageFits)(int index, int width, int height);
    void (*pumpMessages)();
    int (*stopRequested)();
    long long (*performanceCounter)();
    long long (*performanceFrequency)();
};
extern ComposerHost ComposerCalls;

// Limits and fixed values of the composer.
enum {
    COMPOSER_MAX_WIDTH = 1920,
    COMPOSER_MAX_HEIGHT = 1240,
    VIEW_TABLE_SIZE = 11520,
    LINE_BUFFER_SIZE = 3 * COMPOSER_MAX_WIDTH + 2,
    SOURCE_SLOT = 0,
    WORK_SLOT = 1,
    OUTPUT_SLOT = 2,
};

// Input-box items.
enum { ITEM_WIDTH = 0, ITEM_HEIGHT = 1, ITEM_PIC_NUM = 2, ITEM_VIEW_NUM = 3, ITEM_PITCH = 4, ITEM_COUNT = 5 };

// Button-box buttons.
enum {
    BUTTON_PITCH_MINUS = 0,
    BUTTON_PITCH_PLUS = 1,
    BUTTON_PITCH_MINUS_001 = 2,
    BUTTON_PITCH_PLUS_001 = 3,
    BUTTON_PITCH_MINUS_0001 = 4,
    BUTTON_PITCH_PLUS_0001 = 5,
    BUTTON_BREAK = 6,
    BUTTON_CAP = 7,
    BUTTON_PIC_MINUS = 8,
    BUTTON_PIC_PLUS = 9,
    BUTTON_VIEW_MINUS = 10,
    BUTTON_VIEW_PLUS = 11,
    BUTTON_AA = 12,
    BUTTON_REVERSE = 13,
    BUTTON_GAP_MINUS = 14,
    BUTTON_GAP_PLUS = 15,
    BUTTON_POS_MINUS = 16,
    BUTTON_POS_PLUS = 17,
    BUTTON_COLUMNS = 2,
    BUTTON_ROWS = 10,
    BUTTONS_POLLED = 22,
};

// The composer's parameters and the read / last-seen copies of its fields.
// They live as long as the process and keep their values between runs.
struct ComposerParams {
    double pitch;
    int width, height, picNum, viewNum;
    int outputX, outputY;
    int aa, reverse, gap, pos;
    // Copies of the five fields: the value read in the current pass and the
    // last value seen in the field.
    int readWidth, readHeight, readPicNum, readViewNum;
    double readPitch;
    int seenWidth, seenHeight, seenPicNum, seenViewNum;
    double seenPitch;
    // Taken from the source image at the start of a run and on a pic_num
    // change typed into its field.
    int subImageWidth, sourceHeight;
    int resizePending;
};
extern ComposerParams Composer;

// The two user routines' bodies.
void RunComposerSetup();
void RunComposerMain();

// The main routine's steps before its loop; 1 when there is no source image
// (the message has been shown), 0 when the output has been composed.
int StartComposerRun();

// One control pass; 1 when "break" ended the run, else 0.
int ComposerControlPass();

// Operations of the run.
void ComposeOutput();
void ResampleWorkImage();
void RebuildWorkImage();
void ResizeBothImages();
void EndComposerRun();
void CaptureOutput();
// 0 after a full second, 1 when the stop request cut it short.
int ComposerPacingWait();
// Reads the five fields into the parameters in use at the start of a run.
void ReadRunParameters();

// Width of the work image, 3 x pic_num x Width, computed without overflow.
long long WorkImageWidth(int picNum, int width);
// 1 when a work image of that size can be asked for: its width leaves room in
// an int for the zoom products of the screen fit (zooms up to 1000 %) and its
// pixel memory stays below 2 GiB.  Larger images could not be allocated in a
// 32-bit process, nor fitted to any screen.
int WorkImageSizeUsable(long long width, int height);

// 1 when the work image for pic_num, Width and Height can be made
// (WorkImageSizeUsable and the host's fit); ImagesCanBeMade also asks for the
// Width x Height output image.
int WorkImageCanBeMade(int picNum, int width, int height);
int ImagesCanBeMade(int picNum, int width, int height);

// Largest output the composition code takes (the console composer's prints;
// the control window keeps COMPOSER_MAX_WIDTH x COMPOSER_MAX_HEIGHT).
enum { COMPOSER_STREAM_MAX_WIDTH = 200000, COMPOSER_STREAM_MAX_HEIGHT = 200000 };

// The parameters one composition uses.
struct ComposeSettings {
    double pitch;
    int width, height, picNum, viewNum;
    int aa, reverse, gap, pos;
};
ComposeSettings ComposeSettingsOf(const ComposerParams &p);

// e = pos mod P, the non-negative remainder, with P = max(1, trunc(pitch)):
// how many entries further on the composition reads the view table.
long long ViewReadOffset(double pitch, int pos);

// The views a composition reads, entries 0 .. entries - 1: entry i is the
// view table as built at entry i + e; reversed (view_num - 1 - v) when
// reverse is set; black where the table entry is one of the first
// min(gap, run length - 1) entries of its run of equal views.  Black, and
// any view at or above blackView, is stored as blackView (the caller picks
// one that lands beyond the work row).
void BuildComposeViews(const ComposeSettings &s, int blackView, int *table, int entries);

// Area average of work pixel (x, y): per byte of the word, the mean of the
// source pixels weighted by how much of each lies inside the source
// rectangle [x h, (x + 1) h) x [y v, (y + 1) v), h = subImageWidth / (3 Width)
// and v = sourceHeight / Height, rounded to nearest, halves up.  Computed in
// whole numbers (columns counted in 1 / (3 Width), rows in 1 / Height of a
// source pixel), so it is exact.  An empty rectangle (a picture 0 pixels
// wide) gives the nearest-neighbour sample.  read(sx, sy) gives a source
// pixel, 0 outside.
template <typename Read>
unsigned AreaAveragePixel(Read read, long long x, long long y, long long subImageWidth, long long sourceHeight,
                          long long width, long long height)
{
    const long long unitX = 3 * width, unitY = height;
    const long long x0 = x * subImageWidth, x1 = x0 + subImageWidth;
    const long long y0 = y * sourceHeight, y1 = y0 + sourceHeight;
    if (subImageWidth <= 0 || sourceHeight <= 0) return read(x0 / unitX, y0 / unitY);
    long long sum[4] = {0, 0, 0, 0};
    for (long long sy = y0 / unitY; sy * unitY < y1; ++sy) {
        const long long top = sy * unitY > y0 ? sy * unitY : y0;
        const long long bottom = (sy + 1) * unitY < y1 ? (sy + 1) * unitY : y1;
        for (long long sx = x0 / unitX; sx * unitX < x1; ++sx) {
            const long long left = sx * unitX > x0 ? sx * unitX : x0;
            const long long right = (sx + 1) * unitX < x1 ? (sx + 1) * unitX : x1;
            const long long weight = (right - left) * (bottom - top);
            const unsigned p = read(sx, sy);
            for (int b = 0; b < 4; ++b) sum[b] += weight * (long long)((p >> (8 * b)) & 0xFFu);
        }
    }
    const long long area = subImageWidth * sourceHeight;
    unsigned result = 0;
    for (int b = 0; b < 4; ++b) result |= (unsigned)((2 * sum[b] + area) / (2 * area)) << (8 * b);
    return result;
}

// 1 when the console composition can take these settings: sizes within
// COMPOSER_STREAM_MAX_*, counts at least 1, a finite positive pitch, gap >= 0.
int StreamSettingsUsable(const ComposeSettings &s);

// The composition straight from a 32-bit source (sourceWidth x sourceHeight
// words, top row first) into out (Width x Height words), row group by row
// group, without the work image: the same pixels as resampling into the work
// image and composing it.  Extra memory: the views and one line buffer, a few
// words per output column and row.  0 done, 1 bad settings or no memory
// (out untouched then).  Any thread.
int ComposeStreamed(const unsigned *source, int sourceWidth, int sourceHeight, const ComposeSettings &s,
                    unsigned *out);

// The printout of a composition after the text window is cleared.
void PrintParameterLines(double dt);

// View number of every sub-pixel column for the given pitch and view count.
void BuildViewTable(double pitch, int viewNum, int *table);

// Value checks of the fields.
int DimensionAcceptable(int value, int limit);
int CountAcceptable(int value);
int PitchAcceptable(double value);

// Which inner loops the composition uses: plain C++, SSE2 or AVX2 (the
// results are the same).  -1 until the first composition picks the best
// one this processor has; tests set it to compare them.
enum { COMPOSER_LOOPS_PLAIN = 0, COMPOSER_LOOPS_SSE2 = 1, COMPOSER_LOOPS_AVX2 = 2 };
extern int ComposerLoopLevel;
int ComposerBestLoopLevel();

// The CP932 text shown when Start finds no source image.
extern const char NoSourceImageMessage[];

#endif
