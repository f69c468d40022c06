// What the console composer takes from inside the framework beyond
// zulkan.h: the built-in 8 x 14 glyphs (tools/font.h) for the pitch test's
// labels and, where windows.h exists, the image codec (image/image.h: GDI+
// start-up, loading, drawing into a DIB section, encoding) and the file
// replacement every save is written through.  Nothing else of the
// framework's inside is used by composer/console.
#ifndef ZUL_CONSOLE_INTERNAL_H
#define ZUL_CONSOLE_INTERNAL_H

#include "tools/font.h"
#include "zulkan.h"

#ifdef _WIN32
#include "image/image.h"
#endif

#endif
