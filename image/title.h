// The image window title.  Platform-free.
#ifndef ZUL_IMAGE_TITLE_H
#define ZUL_IMAGE_TITLE_H

enum { IMAGE_TITLE_MAX = 255 };

// "name(zoom%)", with "[8bit]" for 8-bit images and a trailing "*" while the
// stretch mode is HALFTONE, into out (IMAGE_TITLE_MAX + 1 bytes), always
// terminated.  A name too long for the title is shortened so that the zoom
// and the marks stay visible, never inside a double-byte character
// (isLeadByte tells the lead bytes of the code page).
void FormatImageTitle(const char *name, int zoom, int bits, bool halftone,
                      bool (*isLeadByte)(unsigned char), char *out);

#endif
