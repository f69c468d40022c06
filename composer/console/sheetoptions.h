// The options that fit a composition to a lens sheet and a panel (cmdline.h
// reads them): each takes its value and returns 0, or EXIT_BAD_COMMAND_LINE
// with "zulcompose: OPTION: VALUE ..." in message.  Platform-free.
#ifndef ZUL_CONSOLE_SHEETOPTIONS_H
#define ZUL_CONSOLE_SHEETOPTIONS_H

#include <cstddef>

// A slant: a number, or a fraction A/B of two ("1/3"), any sign, at most
// COMPOSER_MAX_SLANT either way.
int TakeSlant(const wchar_t *option, const wchar_t *value, double *slant, char *message, size_t size);

// The sub-pixel order: "rgb" 0, "bgr" 1, any case.
int TakeSubpixels(const wchar_t *option, const wchar_t *value, int *bgr, char *message, size_t size);

// A quilt's grid, COLSxROWS (or X), each 1 to MAX_QUILT_SIDE.
int TakeQuilt(const wchar_t *option, const wchar_t *value, int *quiltCols, int *quiltRows, char *message, size_t size);

#endif
