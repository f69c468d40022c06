// Platform-free text arithmetic of the shell helpers.
#ifndef ZUL_TEXTCUT_H
#define ZUL_TEXTCUT_H

#include <cstddef>

// Length of the longest prefix of text (at most maxBytes bytes) that does not
// end in the middle of a double-byte character; isLeadByte tells the lead
// bytes of the code page.
size_t FitLengthWithLeadBytes(const char *text, size_t maxBytes, bool (*isLeadByte)(unsigned char));

// Number of blanks the status line puts before a text of len characters so
// that short texts sit roughly in the middle.
int StatusLinePadding(size_t len);

// Lead bytes of code page 932 (Shift_JIS), for tests and for callers that
// must cut Japanese text without the platform.
bool IsCp932LeadByte(unsigned char c);

#endif
