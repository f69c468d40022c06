// Number texts: the decimal readers used by the prompts and the input box, and
// the 10-significant-digit writer of the input box.  Platform-free.
#ifndef ZUL_NUMTEXT_H
#define ZUL_NUMTEXT_H

#include <cstddef>

// Leading blanks (the C-locale isspace set), an optional sign, then the
// decimal digits up to the first other character; 0 when there are none.
// Values beyond int saturate to INT_MAX / INT_MIN.  NULL reads as 0.
int ReadDecimalInt(const char *text);
// Leading blanks, optional sign, digits with an optional point and an
// optional exponent ("e" or "E", optional sign, at least one digit), up to
// the first other character; 0.0 when there is no number.  Correctly rounded
// for any length of digits; no locale is consulted.  The result is always
// finite: overflow saturates to +-DBL_MAX, underflow gives denormals or a
// signed zero, and "inf", "nan" and hexadecimal texts are not numbers (0.0,
// or the "0" before an "x").  NULL reads as 0.0.
double ReadDecimalDouble(const char *text);
// Writes value with 10 significant digits, rounded half away from zero: the
// fixed form when the rounded value's decimal exponent is -1..9 (and for 0),
// else one digit, the point, up to 9 digits, "e", a sign and three exponent
// digits.  Trailing zeros go, the point stays: "17.33", "17.", "0.",
// "5.e-002", "1.e+010" (9999999999.5).  -0 writes "0."; infinities "inf" and
// "-inf", NaN "nan".  Always terminates within capacity (which may cut the
// text); 32 bytes hold every result.
void FormatDouble10(double value, char *out, size_t capacity);

#endif
