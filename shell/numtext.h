// Number texts: the decimal readers used by the prompts and the input box, and
// the 10-significant-digit writer of the input box.  Platform-free.
#ifndef ZUL_NUMTEXT_H
#define ZUL_NUMTEXT_H

#include <cstddef>

// Leading blanks, an optional sign, then the decimal digits up to the first
// other character; 0 when there are none.  Values beyond int saturate.
int ReadDecimalInt(const char *text);
// Leading blanks, optional sign, digits with optional point and exponent, up
// to the first other character; 0.0 when there is no number.
double ReadDecimalDouble(const char *text);
// Writes value with 10 significant digits: "17.33", "17.", "0.", "5.e-002".
// Always terminates; capacity of at least 32 bytes holds every result.
void FormatDouble10(double value, char *out, size_t capacity);

#endif
