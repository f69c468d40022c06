// The layout source of the window-information report: a bounded text of
// framework calls, one call per line, with names and labels quoted as C
// string literals.  Platform-free.
#ifndef ZUL_SRCGEN_H
#define ZUL_SRCGEN_H

#include <cstddef>

// The whole source holds at most SOURCE_BUFFER_BYTES - 1 characters, one
// line at most SOURCE_LINE_BYTES - 1.
enum { SOURCE_BUFFER_BYTES = 30000, SOURCE_LINE_BYTES = 512 };

// Why a source was cut.
enum { SOURCE_WHOLE = 0, SOURCE_CUT_LONG_LINE = 1, SOURCE_CUT_FULL = 2 };

struct SourceText {
    char text[SOURCE_BUFFER_BYTES];
    size_t length;
    int cut;        // SOURCE_WHOLE until a line did not fit
};

// The last line of every source, and the comments that end a cut one.
extern const char SOURCE_LAST_LINE[];
extern const char SOURCE_CUT_LINE_COMMENT[];
extern const char SOURCE_CUT_FULL_COMMENT[];

// Empties src and writes the heading comment line.
void StartSource(SourceText *src);

// Appends one line formatted printf-style (it should end in a line feed).
// Once a line is longer than SOURCE_LINE_BYTES - 1 or would leave no room
// for SOURCE_LAST_LINE, it and every later line are dropped and src->cut
// tells why.  0 appended, 1 dropped.
int AppendSourceLine(SourceText *src, const char *format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

// Drops this and every later line, as AppendSourceLine does for a line that
// does not fit (for a line whose pieces already overflowed); the first
// reason given stays.
void MarkSourceCut(SourceText *src, int why);

// Ends the source: the comment of a cut source, then SOURCE_LAST_LINE.  A
// source that is not cut is kept whole; a cut one drops as many whole lines
// from its end as the comment needs room (none when there is room already).
void FinishSource(SourceText *src);

// Writes text as the inside of a C string literal: a double quote, a
// backslash, a line feed and a carriage return become \" \\ \n \r; every
// other byte is kept, and the second byte of a double-byte character (as
// isLeadByte tells the lead bytes) is never escaped.  Always terminates
// out.  Returns the length written, or -1 when the escaped text does not fit
// capacity - 1 bytes (out then holds as much as fits in whole characters).
long EscapeSourceString(const char *text, char *out, size_t capacity, bool (*isLeadByte)(unsigned char));

#endif
