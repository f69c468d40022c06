// The calibration pattern: pictures that make each view of a lens sheet
// visible, so that pitch, slant and phase can be tuned until one colour and
// one number fill the sheet at each eye position.  Platform-free.
#ifndef ZUL_CONSOLE_CALIBRATE_H
#define ZUL_CONSOLE_CALIBRATE_H

#include <cstddef>

// The colour of view v of `views`: hue 360 v / views at full saturation and
// value (view 0 red).
unsigned CalibrationColour(int view, int views);

// The size each view's picture is made at for an output of width x height:
// that size, or scaled down alike so that all views' pictures hold at most
// 2^25 pixels.
void CalibrationPictureSize(int views, int width, int height, int *pictureWidth, int *pictureHeight);

// View v's picture (width x height words, stride words apart): its colour,
// a black border of min(width, height) / 25 pixels (at least 1), and its
// number centred, its digits a third of the height tall (less when the
// number would not fit in 80 % of the width), black on light colours and
// white on dark ones.
void CalibrationPicture(int view, int views, int width, int height, unsigned *pixels, size_t stride);

#endif
