// Quilts: one picture holding COLS x ROWS views in a grid, the exchange
// format of multi-view displays, read as the strip of its views.
// Platform-free.
#ifndef ZUL_CONSOLE_QUILT_H
#define ZUL_CONSOLE_QUILT_H

// Views run left to right along a row of tiles, from the bottom row up
// (topFirst 0) or from the top row down (topFirst 1).  Tiles are width /
// cols x height / rows pixels, laid from the bottom-left corner (bottom
// first) or the top-left one (top first); columns left over are at the
// right, rows left over at the top or the bottom, in no tile.  View v of
// the quilt (width x height words, top row first) becomes picture v of the
// strip: cols x rows tiles side by side, tile-sized, top row first.
void QuiltToStrip(const unsigned *quilt, int width, int height, int cols, int rows, int topFirst, unsigned *strip);

#endif
