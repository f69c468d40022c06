// Window-size arithmetic of the image windows: the screen limits, the screen
// fit of an image at a requested zoom and the zoom steps.  Platform-free; the
// Win32 side passes the system metrics in.
#ifndef ZUL_IMAGE_FIT_H
#define ZUL_IMAGE_FIT_H

// The system metrics the limits are made of.
struct ScreenMetrics {
    int cxMin, cyMin;       // SM_CXMIN, SM_CYMIN
    int cxFrame;            // SM_CXFRAME (used for both directions)
    int cyCaption;          // SM_CYCAPTION
    int cxScreen, cyScreen; // SM_CXSCREEN, SM_CYSCREEN
};

// Smallest and largest client area an image window may get.
struct ScreenLimits {
    int minW, minH, maxW, maxH;
};

// Zoom in percent actually used and the client size it gives.
struct FitResult {
    int zoom;
    int viewW, viewH;
};

// Mode 1: the window must fit on the screen and may not be smaller than the
// system's minimum window.  Mode 0 (any other value): 1 x 1 up to twice the
// screen.
ScreenLimits ScreenLimitsOf(int mode, const ScreenMetrics &metrics);

// Fits a width x height image (both at least 1) at the requested zoom (any
// int) into the limits.  Returns 0 and fills out, or 2 when no zoom fits
// (out untouched).  All products are formed in 64 bits, so no int input
// overflows.
int FitToScreen(int width, int height, int zoom, const ScreenLimits &limits, FitResult *out);

// One zoom step in, (10z + 4) / 9, and out, (9z + 5) / 10, saturated to int.
int ZoomStepIn(int zoom);
int ZoomStepOut(int zoom);

#endif
