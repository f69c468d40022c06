// The framework calls the windowed composer makes, as a small table of
// function pointers: composer_win.cpp fills it with the real ZUL_ functions
// (and two plain Win32 calls on an image window), the native tests and
// benchmarks with an in-memory stand-in.
#ifndef ZUL_COMPOSER_HOST_H
#define ZUL_COMPOSER_HOST_H

// Every entry must be set before use.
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

#endif
