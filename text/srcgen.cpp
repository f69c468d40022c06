/*
 * Builds the source by bounded appends to one SourceText, whose cut field switches it from growing
 * to closed. StartSource must run first and FinishSource last. Each accepted line leaves room for
 * the closing line, so only a cut source gives up lines, to make room for its comment.
 * EscapeSourceString does not touch that state; it prepares quoted text in a caller's buffer.
 */
#include "text/srcgen.h"
#include <cstdarg>
#include <cstdio>
#include <cstring>

const char SOURCE_LAST_LINE[] = "\tZUL_SetForeground(ZULMAINWINDOW);\n";
const char SOURCE_CUT_LINE_COMMENT[] = "\t// ZULKAN --- source cut here: a line was longer than 511 characters\n";
const char SOURCE_CUT_FULL_COMMENT[] = "\t// ZULKAN --- source cut here: the layout needs more than 29999 characters\n";

static size_t LastLineLength()
{
    return sizeof SOURCE_LAST_LINE - 1;
}

// Whether more characters still leave the source within its buffer.
static bool Fits(const SourceText *src, size_t more)
{
    return src->length + more <= SOURCE_BUFFER_BYTES - 1;
}

// Does no bounds check: callers secure the room first, including the byte for the terminating
// zero.
static void AppendRaw(SourceText *src, const char *text, size_t length)
{
    memcpy(src->text + src->length, text, length);
    src->length += length;
    src->text[src->length] = 0;
}

void StartSource(SourceText *src)
{
    src->length = 0;
    src->text[0] = 0;
    // Must be set before the heading goes in, because AppendSourceLine drops everything once cut
    // holds a reason.
    src->cut = SOURCE_WHOLE;
    AppendSourceLine(src, "\t// ZULKAN --- Automatic Source Generator\n");
}

int AppendSourceLine(SourceText *src, const char *format, ...)
{
    if (src->cut != SOURCE_WHOLE)
        return 1;
    char line[SOURCE_LINE_BYTES];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (n < 0 || n >= SOURCE_LINE_BYTES) {
        src->cut = SOURCE_CUT_LONG_LINE;
        return 1;
    }
    if (!Fits(src, static_cast<size_t>(n) + LastLineLength())) {
        src->cut = SOURCE_CUT_FULL;
        return 1;
    }
    AppendRaw(src, line, static_cast<size_t>(n));
    return 0;
}

void MarkSourceCut(SourceText *src, int why)
{
    if (src->cut == SOURCE_WHOLE)
        src->cut = why;
}

// Drops whole lines from the end of the source until `more` characters fit
// behind it.
static void DropLinesForRoom(SourceText *src, size_t more)
{
    while (src->length > 0 && !Fits(src, more)) {
        // With "a\nbb\n" the length is 5: end starts at 4, stops at 2 behind the first line feed,
        // and "a\n" remains.
        size_t end = src->length - 1;   // the line feed that ends the last line
        while (end > 0 && src->text[end - 1] != '\n')
            end--;
        src->length = end;
    }
    src->text[src->length] = 0;
}

void FinishSource(SourceText *src)
{
    const char *comment = nullptr;
    if (src->cut == SOURCE_CUT_LONG_LINE)
        comment = SOURCE_CUT_LINE_COMMENT;
    else if (src->cut == SOURCE_CUT_FULL)
        comment = SOURCE_CUT_FULL_COMMENT;
    if (comment != nullptr) {
        const size_t length = strlen(comment);
        // The closing line is counted too, or it could overrun the buffer after the comment.
        DropLinesForRoom(src, length + LastLineLength());
        AppendRaw(src, comment, length);
    }
    AppendRaw(src, SOURCE_LAST_LINE, LastLineLength());
}

// The escape of one byte, or nullptr when it stays as it is.
static const char *EscapeOf(char c)
{
    switch (c) {
    case '"':
        return "\\\"";
    case '\\':
        return "\\\\";
    case '\n':
        return "\\n";
    case '\r':
        return "\\r";
    }
    return nullptr;
}

long EscapeSourceString(const char *text, char *out, size_t capacity, bool (*isLeadByte)(unsigned char))
{
    if (capacity == 0)
        return -1;
    size_t o = 0;
    for (size_t i = 0; text[i] != 0;) {
        char piece[3] = {text[i], 0, 0};
        size_t step = 1;
        const char *escaped = nullptr;
        // A second byte can equal a backslash in some code pages, so the pair is copied unescaped.
        // A lead byte right before the terminator goes alone, which keeps i from stepping past the
        // zero.
        if (isLeadByte(static_cast<unsigned char>(text[i])) && text[i + 1] != 0) {
            piece[1] = text[i + 1];
            step = 2;
        } else {
            escaped = EscapeOf(text[i]);
        }
        const char *put = escaped != nullptr ? escaped : piece;
        size_t n = strlen(put);
        // With capacity 4, two double quotes fail: the second escape brings the total to 4 and
        // only 3 bytes are usable.
        if (o + n > capacity - 1) {
            out[o] = 0;
            return -1;
        }
        memcpy(out + o, put, n);
        o += n;
        i += step;
    }
    out[o] = 0;
    return static_cast<long>(o);
}
