// Colour-table indexing of 32-bit pixels, for formats that hold at most 256
// colours.  Platform-free.
#ifndef ZUL_IMAGE_INDEXING_H
#define ZUL_IMAGE_INDEXING_H

#include <cstddef>

// Gives each of count 0x00RRGGBB pixels (the top byte is ignored) an index
// into table and returns the number of table entries used (at most 256).
// With at most 256 distinct colours the table holds exactly those colours,
// in the order they first appear; with more, every pixel goes to the nearest
// colour of the 6 x 6 x 6 cube of levels 0, 51, ... 255 (216 entries).
int IndexPixels(const unsigned int *pixels, size_t count, unsigned char *indices, int *table);

#endif
