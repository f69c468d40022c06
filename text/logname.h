// Names of the text-window log files and the menu item that copies one.
// Platform-free.
#ifndef ZUL_LOGNAME_H
#define ZUL_LOGNAME_H

#include <cstddef>

// Room for the longest log file name: a 259-character directory and
// "ZULKAN9255.LOG".
enum { LOG_NAME_BYTES = 520 };

// Writes "<dir>ZULKAN<instance><window>.LOG" (decimal, no leading zeros)
// into out.  0 written; 1 the name does not fit capacity - 1 bytes (out is
// then the empty string, never a cut name that could hit another file).
int FormatLogFileName(const char *dir, int instance, int window, char *out, size_t capacity);

// The text window menu's copy item, "&Copy ZULKAN<instance><window>.LOG\tCtrl+C".
void FormatCopyLogItem(int instance, int window, char *out, size_t capacity);

#endif
