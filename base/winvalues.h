// Platform-free rules of the shell base that every layer shares: the keys
// that belong to the control window and the byte order of GDI colours.
#ifndef ZUL_WINVALUES_H
#define ZUL_WINVALUES_H

// 1 for the keys every framework window passes to the control window: Start
// (S), Stop (C), Exit (X) and Escape; 0 for any other virtual key.
int IsControlWindowKey(int virtualKey);

// Exchanges bytes 0 and 2: a colour word 0x00RRGGBB as a COLORREF
// (0x00BBGGRR) and back.  The other bytes stay.
unsigned int SwapRedBlue(unsigned int color);

#endif
