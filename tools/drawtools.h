// State of the drawing commands that lives on the Win32 side.
#ifndef ZUL_DRAWTOOLS_H
#define ZUL_DRAWTOOLS_H

#include <windows.h>

// The colour dialog's custom colours: kept for the whole process (all 0 at
// start) so that the user's custom colours survive between dialogs.
extern COLORREF CustomColors[16];

#endif
