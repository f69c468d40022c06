// Decimal readers and the 10-significant-digit writer.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "base/numtext.h"

namespace {

std::string Format(double v)
{
    char out[64];
    std::memset(out, 'x', sizeof out);
    FormatDouble10(v, out, sizeof out);
    return out;
}

struct IntCase { const char *text; int expected; };

TEST(ReadDecimalInt, Table)
{
    const IntCase cases[] = {
        {"0", 0}, {"42", 42}, {"-17", -17}, {"+8", 8},
        {"  \t\n\v\f\r12", 12},        // every C-locale blank
        {"12abc", 12}, {"3.9", 3}, {"1e5", 1}, {"7 8", 7},
        {"", 0}, {"abc", 0}, {"-", 0}, {"+", 0}, {" - 5", 0}, {"--5", 0}, {"+-5", 0},
        {"\xA0" "5", 0},              // a high byte is no blank
        {"0x1F", 0}, {"000123", 123},
        {"2147483647", INT_MAX}, {"-2147483648", INT_MIN},
        {"2147483648", INT_MAX}, {"-2147483649", INT_MIN},
        {"99999999999999999999999999999999", INT_MAX},
        {"-99999999999999999999999999999999", INT_MIN},
        {"00000000000000000000000000000000000042", 42},
    };
    for (const IntCase &c : cases) EXPECT_EQ(ReadDecimalInt(c.text), c.expected) << '"' << c.text << '"';
    EXPECT_EQ(ReadDecimalInt(nullptr), 0);
}

struct DoubleCase { const char *text; double expected; };

TEST(ReadDecimalDouble, Table)
{
    const DoubleCase cases[] = {
        {"0", 0.0}, {"1", 1.0}, {"-2.5", -2.5}, {"+0.25", 0.25},
        {" \t 17.33", 17.33}, {"17.", 17.0}, {".5", 0.5}, {"-.5", -0.5},
        {"5.e-002", 0.05}, {"1.5E3", 1500.0}, {"1e+2", 100.0}, {"2e", 2.0}, {"2e+", 2.0},
        {"2ex", 2.0}, {"3.25abc", 3.25}, {"1.2.3", 1.2},
        {"", 0.0}, {".", 0.0}, {"-", 0.0}, {"e5", 0.0}, {".e5", 0.0}, {"abc", 0.0},
        {"inf", 0.0}, {"-infinity", 0.0}, {"nan", 0.0}, {"0x10", 0.0}, {"1,5", 1.0},
        {"1e999", DBL_MAX}, {"-1e999", -DBL_MAX},
        {"1e-400", 0.0}, {"4.9406564584124654e-324", 4.9406564584124654e-324},
        {"2.2250738585072011e-308", 2.2250738585072011e-308},
        {"1e99999999999999999999", DBL_MAX}, {"1e-99999999999999999999", 0.0},
        {"0.000000000000000000000000000001", 1e-30},
        {"123456789012345678901234567890", 123456789012345678901234567890.0},
    };
    for (const DoubleCase &c : cases) EXPECT_EQ(ReadDecimalDouble(c.text), c.expected) << '"' << c.text << '"';
    EXPECT_EQ(ReadDecimalDouble(nullptr), 0.0);
    EXPECT_TRUE(std::signbit(ReadDecimalDouble("-0")));
    EXPECT_TRUE(std::signbit(ReadDecimalDouble("-1e-400")));
}

// Mantissas longer than the kept digits still round exactly: a halfway point
// between two doubles followed by a far non-zero digit must round up.
TEST(ReadDecimalDouble, OverlongDigitStrings)
{
    // 1 + 2^-53 is halfway between 1 and the next double; ties go to even (1).
    std::string half = "1.00000000000000011102230246251565404236316680908203125";
    EXPECT_EQ(ReadDecimalDouble(half.c_str()), 1.0);
    std::string above = half + std::string(2000, '0') + "1";
    EXPECT_EQ(ReadDecimalDouble(above.c_str()), std::nextafter(1.0, 2.0));
    std::string below = "1.000000000000000111022302462515654042363166809082031249" + std::string(2000, '9');
    EXPECT_EQ(ReadDecimalDouble(below.c_str()), 1.0);

    std::string manyIntegerDigits = "1" + std::string(1500, '0');   // 1e1500
    EXPECT_EQ(ReadDecimalDouble(manyIntegerDigits.c_str()), DBL_MAX);
    std::string bigWithFraction = "3" + std::string(299, '0') + ".75e-299";   // 3e299 x 1e-299
    EXPECT_EQ(ReadDecimalDouble(bigWithFraction.c_str()), 3.0);
    std::string manyLeadingZeros = "0." + std::string(5000, '0') + "1e5010";   // 1e-5001 x 1e5010
    EXPECT_EQ(ReadDecimalDouble(manyLeadingZeros.c_str()), 1e9);
    // Digit counts and exponents far beyond any double still cancel exactly.
    std::string hugeCancelled = "1" + std::string(150000, '0') + "e-150000";
    EXPECT_EQ(ReadDecimalDouble(hugeCancelled.c_str()), 1.0);
    std::string tinyCancelled = "0." + std::string(150000, '0') + "25e150001";
    EXPECT_EQ(ReadDecimalDouble(tinyCancelled.c_str()), 2.5);
    std::string notQuiteCancelled = "1" + std::string(150000, '0') + "e-149990";
    EXPECT_EQ(ReadDecimalDouble(notQuiteCancelled.c_str()), 1e10);
    std::string zeros = "-" + std::string(3000, '0') + "." + std::string(3000, '0');
    double z = ReadDecimalDouble(zeros.c_str());
    EXPECT_EQ(z, 0.0);
    EXPECT_TRUE(std::signbit(z));
}

struct FormatCase { double value; const char *expected; };

TEST(FormatDouble10, Table)
{
    const FormatCase cases[] = {
        {17.33, "17.33"}, {17.0, "17."}, {0.0, "0."}, {-0.0, "0."}, {0.05, "5.e-002"},
        {1.0, "1."}, {-1.0, "-1."}, {0.5, "0.5"}, {0.1, "0.1"}, {-0.125, "-0.125"},
        {0.1234567891234, "0.1234567891"}, {0.09999999999, "9.999999999e-002"},
        {0.09999999999951, "0.1"},                     // rounding carries up into fixed form
        {1.0 / 3.0, "0.3333333333"}, {2.0 / 3.0, "0.6666666667"},
        {123456789.0, "123456789."}, {1234567890.0, "1234567890."},
        {9999999999.0, "9999999999."}, {9999999999.4, "9999999999."},
        {9999999999.5, "1.e+010"},                     // carry into an eleventh digit
        {-9999999999.5, "-1.e+010"},
        {12345678901.0, "1.23456789e+010"}, {12345678905.0, "1.234567891e+010"},  // tie: away from zero
        {12345678915.0, "1.234567892e+010"},
        {1e10, "1.e+010"}, {1e100, "1.e+100"}, {1e-100, "1.e-100"}, {-2.5e-5, "-2.5e-005"},
        {DBL_MAX, "1.797693135e+308"}, {-DBL_MAX, "-1.797693135e+308"},
        {DBL_MIN, "2.225073859e-308"}, {4.9406564584124654e-324, "4.940656458e-324"},
        {0.015, "1.5e-002"}, {3.14159265358979, "3.141592654"}, {100.0, "100."},
        {1.5, "1.5"}, {2.5, "2.5"}, {0.30000000000000004, "0.3"},
        {0.000030517578125, "3.051757813e-005"},      // 2^-15, an exact tie
    };
    for (const FormatCase &c : cases) EXPECT_EQ(Format(c.value), c.expected) << c.value;
}

TEST(FormatDouble10, NonFinite)
{
    EXPECT_EQ(Format(INFINITY), "inf");
    EXPECT_EQ(Format(-INFINITY), "-inf");
    EXPECT_EQ(Format(NAN), "nan");
}

// A short buffer gets a terminated prefix and nothing beyond its end.
TEST(FormatDouble10, ShortBuffers)
{
    char out[8];
    std::memset(out, 'x', sizeof out);
    FormatDouble10(-1.234567891e-300, out, 5);
    EXPECT_STREQ(out, "-1.2");
    EXPECT_EQ(out[5], 'x');
    FormatDouble10(17.0, out, 1);
    EXPECT_STREQ(out, "");
    out[0] = 'y';
    FormatDouble10(17.0, out, 0);
    EXPECT_EQ(out[0], 'y');
    FormatDouble10(17.0, nullptr, 10);   // must not write
}

// Shape of the form and value of the digits against the C library's %.9e
// (glibc rounds exact ties to even, ours away from zero; random doubles with
// this seed hit no exact tie, so any mismatch is a real fault).
TEST(FormatDouble10, AgreesWithLibraryDigits)
{
    std::mt19937_64 random(12345);
    for (int i = 0; i < 20000; ++i) {
        uint64_t bits = random();
        // Every other value gets an exponent near 1, where both forms meet.
        if (i % 2) bits = (bits & 0x800FFFFFFFFFFFFFull) | ((uint64_t)(1023 + (int)(random() % 80) - 40) << 52);
        double v;
        std::memcpy(&v, &bits, sizeof v);
        if (!std::isfinite(v) || v == 0.0) continue;
        std::string ours = Format(v);
        char lib[64];
        std::snprintf(lib, sizeof lib, "%.9e", v);
        // Same rounded value when read back.
        ASSERT_EQ(ReadDecimalDouble(ours.c_str()), std::strtod(lib, nullptr)) << ours << " vs " << lib;
        int exponent = std::atoi(std::strchr(lib, 'e') + 1);
        bool fixed = exponent >= -1 && exponent <= 9;
        ASSERT_EQ(ours.find('e') == std::string::npos, fixed) << ours;
        ASSERT_NE(ours.find('.'), std::string::npos) << ours;
        size_t mantissaEnd = fixed ? ours.size() : ours.find('e');
        ASSERT_NE(ours[mantissaEnd - 1], '0') << ours;   // trailing zeros gone
        ASSERT_LE(ours.size(), 17u);
    }
}

// What the writer produces, the reader takes back to the same value.
TEST(FormatDouble10, ReadBackIsStable)
{
    const double values[] = {17.33, 0.05, 1e-300, 123.456e200, 9999999999.5, -0.75, 1.0 / 7.0};
    for (double v : values) {
        std::string once = Format(v);
        std::string twice = Format(ReadDecimalDouble(once.c_str()));
        EXPECT_EQ(once, twice);
    }
}

} // namespace
