// The test patterns and the grey ramps, drawn into the current image with
// ZUL_PutPixel, row by row; nothing when the current image is not a live
// slot.  An 8-bit image keeps the low (blue) byte of each colour.
#ifndef ZUL_PATTERNS_H
#define ZUL_PATTERNS_H

void PatternRgb();
// An image of height 1 has no upper half to fade in: its one row gets the
// full colours (saturation and value 255).
void PatternHsv();
void PatternYcrcb();
void PatternYuv();
void PatternYiq();
// The two grey ramps of the Grey pattern, one DrawLine per column and half:
// black to white on the upper half, the reverse below.  (The pattern itself
// sets an 8-bit image's grey colour table first, on the Win32 side.)
void DrawGreyRamps();

#endif
