// Number texts: decimal readers for typed values and the 10-significant-digit
// writer of the input box.  Platform-free; no locale is consulted, so a user
// program that calls setlocale does not change what the boxes read or write.
#include "base/numtext.h"

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// The blanks of isspace in the "C" locale.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

const char *SkipBlanks(const char *p)
{
    while (IsBlank(*p)) ++p;
    return p;
}

// Reads an optional sign; returns true for '-'.
bool ReadSign(const char **p)
{
    if (**p == '-') { ++*p; return true; }
    if (**p == '+') ++*p;
    return false;
}

} // namespace

int ReadDecimalInt(const char *text)
{
    if (!text) return 0;
    const char *p = SkipBlanks(text);
    bool negative = ReadSign(&p);
    // Accumulate the magnitude as a negative number so INT_MIN fits; stop
    // growing once it passes the range and saturate at the end.
    long long magnitude = 0;
    const long long limit = (long long)INT_MAX + 1;
    for (; IsDigit(*p); ++p) {
        if (magnitude <= limit) magnitude = magnitude * 10 + (*p - '0');
    }
    if (negative) return magnitude >= limit ? INT_MIN : (int)-magnitude;
    return magnitude > INT_MAX ? INT_MAX : (int)magnitude;
}

namespace {

// Significant digits kept from a typed mantissa.  A double's halfway points
// have at most 767 significant digits, so 800 digits plus one sticky digit
// for anything dropped round exactly as the whole text would.
const int kMaxMantissaDigits = 800;
// Decimal exponents beyond this are infinite or zero for every mantissa
// that fits the buffer, so the final exponent is clamped to it.
const long long kExponentClamp = 100000;
// A typed exponent stops growing here.  The point's own shift (digits past
// the kept ones, zeros after the point) counts characters of the text, which
// never come near it, so the sum of the two stays exact in sign and far
// beyond kExponentClamp whenever the true sum is.
const long long kTypedExponentLimit = 100000000000000000LL;   // 10^17

struct Mantissa {
    char digits[kMaxMantissaDigits + 2];
    int count;
    long long scale;   // value = digits x 10^scale
    bool droppedNonZero;
    bool anyDigit;     // at least one digit was read (zeros count)
};

void AddMantissaDigit(Mantissa *m, char c, bool afterPoint)
{
    m->anyDigit = true;
    if (m->count == 0 && c == '0') {
        // Leading zero: only shifts the point when it follows it.
        if (afterPoint) m->scale -= 1;
        return;
    }
    if (m->count < kMaxMantissaDigits) {
        m->digits[m->count++] = c;
        if (afterPoint) m->scale -= 1;
        return;
    }
    if (c != '0') m->droppedNonZero = true;
    if (!afterPoint) m->scale += 1;
}

const char *ReadMantissa(const char *p, Mantissa *m)
{
    for (; IsDigit(*p); ++p) AddMantissaDigit(m, *p, false);
    if (*p == '.' && (m->anyDigit || IsDigit(p[1]))) {
        ++p;
        for (; IsDigit(*p); ++p) AddMantissaDigit(m, *p, true);
    }
    return p;
}

// "e", optional sign, at least one digit; otherwise no exponent at all.
long long ReadExponent(const char *p)
{
    if (*p != 'e' && *p != 'E') return 0;
    ++p;
    bool negative = ReadSign(&p);
    if (!IsDigit(*p)) return 0;
    long long value = 0;
    for (; IsDigit(*p); ++p) {
        if (value < kTypedExponentLimit) value = value * 10 + (*p - '0');
    }
    return negative ? -value : value;
}

long long ClampExponent(long long e)
{
    if (e > kExponentClamp) return kExponentClamp;
    if (e < -kExponentClamp) return -kExponentClamp;
    return e;
}

} // namespace

double ReadDecimalDouble(const char *text)
{
    if (!text) return 0.0;
    const char *p = SkipBlanks(text);
    bool negative = ReadSign(&p);
    Mantissa m;
    m.count = 0;
    m.scale = 0;
    m.droppedNonZero = false;
    m.anyDigit = false;
    p = ReadMantissa(p, &m);
    if (!m.anyDigit) return 0.0;
    if (m.count == 0) return negative ? -0.0 : 0.0;
    if (m.droppedNonZero) {
        m.digits[m.count++] = '1';
        m.scale -= 1;
    }
    long long exponent = ClampExponent(m.scale + ReadExponent(p));
    // Integer digits and an exponent, no decimal point: strtod reads this
    // form the same way in every locale.
    char buffer[kMaxMantissaDigits + 32];
    int n = 0;
    if (negative) buffer[n++] = '-';
    std::memcpy(buffer + n, m.digits, (size_t)m.count);
    n += m.count;
    buffer[n++] = 'e';
    if (exponent < 0) { buffer[n++] = '-'; exponent = -exponent; }
    char expDigits[24];
    int e = 0;
    do { expDigits[e++] = (char)('0' + exponent % 10); exponent /= 10; } while (exponent);
    while (e) buffer[n++] = expDigits[--e];
    buffer[n] = 0;
    int savedErrno = errno;
    double value = std::strtod(buffer, nullptr);
    errno = savedErrno;
    // Overflow saturates, so a typed value is always finite.
    if (std::isinf(value)) return value < 0 ? -DBL_MAX : DBL_MAX;
    return value;
}

namespace {

// Exact decimal expansion of a finite double, as an unsigned integer in base
// 10^9 plus a count of decimal places.  m x 2^e with e < 0 equals
// m x 5^-e / 10^-e, so both cases need only multiplications.
const uint32_t kLimbBase = 1000000000u;
const int kMaxLimbs = 128;   // 767 digits need 86 limbs

struct BigDecimal {
    uint32_t limb[kMaxLimbs];   // little-endian
    int count;
};

void MultiplySmall(BigDecimal *b, uint32_t factor)
{
    uint64_t carry = 0;
    for (int i = 0; i < b->count; ++i) {
        uint64_t v = (uint64_t)b->limb[i] * factor + carry;
        b->limb[i] = (uint32_t)(v % kLimbBase);
        carry = v / kLimbBase;
    }
    while (carry && b->count < kMaxLimbs) {
        b->limb[b->count++] = (uint32_t)(carry % kLimbBase);
        carry /= kLimbBase;
    }
}

void SetFromUint64(BigDecimal *b, uint64_t v)
{
    b->count = 0;
    do { b->limb[b->count++] = (uint32_t)(v % kLimbBase); v /= kLimbBase; } while (v);
}

void MultiplyByPowerOfTwo(BigDecimal *b, int power)
{
    while (power > 0) {
        int step = power > 29 ? 29 : power;
        MultiplySmall(b, 1u << step);
        power -= step;
    }
}

void MultiplyByPowerOfFive(BigDecimal *b, int power)
{
    while (power > 0) {
        int step = power > 13 ? 13 : power;
        uint32_t factor = 1;
        for (int i = 0; i < step; ++i) factor *= 5;
        MultiplySmall(b, factor);
        power -= step;
    }
}

// Writes the digits without leading zeros; returns their count.
int BigDecimalDigits(const BigDecimal *b, char *out)
{
    int n = 0;
    char top[16];
    int t = 0;
    uint32_t v = b->limb[b->count - 1];
    do { top[t++] = (char)('0' + v % 10); v /= 10; } while (v);
    while (t) out[n++] = top[--t];
    for (int i = b->count - 2; i >= 0; --i) {
        v = b->limb[i];
        for (int k = 8; k >= 0; --k) { out[n + k] = (char)('0' + v % 10); v /= 10; }
        n += 9;
    }
    return n;
}

// The 10 significant digits of |value| (> 0, finite), rounded half away from
// zero, and the decimal exponent of the rounded value.
void SignificantDigits10(double value, char digits[10], int *exponent)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    int biased = (int)((bits >> 52) & 0x7FF);
    uint64_t mantissa = bits & ((1ull << 52) - 1);
    int e;
    if (biased == 0) {
        e = -1074;
    } else {
        mantissa |= 1ull << 52;
        e = biased - 1075;
    }
    while ((mantissa & 1) == 0 && e < 0) { mantissa >>= 1; ++e; }

    BigDecimal big;
    SetFromUint64(&big, mantissa);
    int places = 0;
    if (e > 0) MultiplyByPowerOfTwo(&big, e);
    if (e < 0) { MultiplyByPowerOfFive(&big, -e); places = -e; }

    static const int kMaxDigits = kMaxLimbs * 9 + 9;
    char all[kMaxDigits];
    int length = BigDecimalDigits(&big, all);
    *exponent = length - 1 - places;

    for (int i = 0; i < 10; ++i) digits[i] = i < length ? all[i] : '0';
    if (length > 10 && all[10] >= '5') {
        int i = 9;
        while (i >= 0 && digits[i] == '9') digits[i--] = '0';
        if (i >= 0) {
            digits[i] += 1;
        } else {
            digits[0] = '1';   // 9999999999|5 -> 1000000000, one place up
            *exponent += 1;
        }
    }
}

// Index one past the last non-zero digit of digits[from..9], at least from.
int TrimmedEnd(const char digits[10], int from)
{
    int end = 10;
    while (end > from && digits[end - 1] == '0') --end;
    return end;
}

struct TextOut {
    char *out;
    size_t capacity;
    size_t length;
};

void Put(TextOut *t, char c)
{
    if (t->length + 1 < t->capacity) t->out[t->length++] = c;
}

void PutText(TextOut *t, const char *s)
{
    while (*s) Put(t, *s++);
}

void PutFixed(TextOut *t, const char digits[10], int exponent)
{
    if (exponent < 0) {
        PutText(t, "0.");
        for (int i = 0, end = TrimmedEnd(digits, 0); i < end; ++i) Put(t, digits[i]);
        return;
    }
    for (int i = 0; i <= exponent; ++i) Put(t, digits[i]);
    Put(t, '.');
    for (int i = exponent + 1, end = TrimmedEnd(digits, exponent + 1); i < end; ++i) Put(t, digits[i]);
}

void PutExponentForm(TextOut *t, const char digits[10], int exponent)
{
    Put(t, digits[0]);
    Put(t, '.');
    for (int i = 1, end = TrimmedEnd(digits, 1); i < end; ++i) Put(t, digits[i]);
    Put(t, 'e');
    Put(t, exponent < 0 ? '-' : '+');
    int magnitude = exponent < 0 ? -exponent : exponent;
    Put(t, (char)('0' + magnitude / 100 % 10));
    Put(t, (char)('0' + magnitude / 10 % 10));
    Put(t, (char)('0' + magnitude % 10));
}

} // namespace

void FormatDouble10(double value, char *out, size_t capacity)
{
    if (!out || capacity == 0) return;
    TextOut t = {out, capacity, 0};
    if (std::isnan(value)) {
        PutText(&t, "nan");
    } else if (std::isinf(value)) {
        PutText(&t, value < 0 ? "-inf" : "inf");
    } else if (value == 0.0) {
        PutText(&t, "0.");   // -0 too: a sign on zero only confuses a reader
    } else {
        if (value < 0) Put(&t, '-');
        char digits[10];
        int exponent;
        SignificantDigits10(std::fabs(value), digits, &exponent);
        if (exponent >= -1 && exponent <= 9) {
            PutFixed(&t, digits, exponent);
        } else {
            PutExponentForm(&t, digits, exponent);
        }
    }
    out[t.length] = 0;
}
