// The windowed composer: its parameters and fields, the control pass over
// the buttons and fields (controls.cpp), the resample into the work image
// (resample.cpp) and the run with its composition into the output image
// (run.cpp).  Pixel work reads and writes ZUL_Pixels32 / ZUL_Pixels8 directly
// with the bounds rules of ZUL_GetPixel / ZUL_PutPixel (slotpixels.h).
#ifndef ZUL_COMPOSER_RUN_H
#define ZUL_COMPOSER_RUN_H

#include "composer/compose.h"
#include "composer/host.h"

// Limits and fixed values of the composer.
enum {
    COMPOSER_MAX_WIDTH = 1920,
    COMPOSER_MAX_HEIGHT = 1240,
    VIEW_TABLE_SIZE = 11520,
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

ComposeSettings ComposeSettingsOf(const ComposerParams &p);

// ---- controls.cpp ------------------------------------------------------

void RunComposerSetup();
// One control pass; 1 when "break" ended the run, else 0.
int ComposerControlPass();
// Reads the five fields into the parameters in use at the start of a run.
void ReadRunParameters();

// Value checks of the fields.
int DimensionAcceptable(int value, int limit);
int CountAcceptable(int value);
int PitchAcceptable(double value);

// ---- resample.cpp -------------------------------------------------------

// The work image from the source image (by area average when AA is set).
void ResampleWorkImage();

// ---- run.cpp ------------------------------------------------------------

void RunComposerMain();
// The main routine's steps before its loop; 1 when there is no source image
// (the message has been shown), 0 when the output has been composed.
int StartComposerRun();

// Operations of the run.
void ComposeOutput();
void RebuildWorkImage();
void ResizeBothImages();
void EndComposerRun();
void CaptureOutput();
// 0 after a full second, 1 when the stop request cut it short.
int ComposerPacingWait();

// The printout lines of a composition (after the text window is cleared).
void PrintParameterLines(double dt);

// Replays the last selections of a run of `count` repetitions of the pattern
// (first, second), each selected only when its slot is open: enough of them
// to leave the current image and its history exactly as selecting before
// every pixel access would.
void ReplaySelections(long long count, int first, int second);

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

// The CP932 text shown when Start finds no source image.
extern const char NoSourceImageMessage[];

#endif
