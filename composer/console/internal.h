// What the console composer takes from inside the framework beyond
// zulkan.h: the invariant checks (base/check.h), the built-in 8 x 14 glyphs
// (tools/font.h) for the pitch test's labels and, where windows.h exists,
// the image codec (image/codec.h: GDI+ start-up, loading, drawing into a DIB
// section, encoding; image/save.h: saving pixels) and the file replacement
// every save is written through (image/replace.h).  Nothing else of the
// framework's inside is used by composer/console.
#ifndef ZUL_CONSOLE_INTERNAL_H
#define ZUL_CONSOLE_INTERNAL_H

#include "base/check.h"
#include "tools/font.h"
#include "zulkan.h"

#ifdef _WIN32
#include "image/codec.h"
#include "image/replace.h"
#include "image/save.h"
#endif

#endif
