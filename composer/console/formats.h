// zulcompose's output formats: one row each, read by the command line (the
// extensions OUT may end in and the help's list of them), the streamed row
// writers (each format's start, band and finish) and the output, which
// hands the formats that do not stream to the codec's whole-picture save.
// Adding a format is a row here and its writer.  Platform-free.
#ifndef ZUL_CONSOLE_FORMATS_H
#define ZUL_CONSOLE_FORMATS_H

#include <cstddef>

struct RowFile;
struct Band;
struct RowFileSettings;

struct OutputFormat {
    int format;                      // ZUL_FORMAT_*
    const char *name;                // as messages name it
    const wchar_t *extensions[3];    // lower case; the first is the one messages name
    // Streamed formats: the header, a full band of rows and the end (nullptr:
    // nothing after the last band), each returning the file's status
    // (rowformats.h).  A format without start is held whole and saved by the
    // codec at the end.
    int (*start)(RowFile *file);
    int (*writeBand)(RowFile *file, const Band &band);
    int (*finish)(RowFile *file);
    int bottomUpBgr;                 // rows stored B, G, R, padded to 4 bytes, bottom row first
    int deflates;                    // rows always deflated
    int compressible;                // --compress deflates its rows
    // The largest file the format can describe and the bytes a picture
    // takes in it; no limit when fileBytes is nullptr.
    unsigned long long maxFileBytes;
    unsigned long long (*fileBytes)(int width, int height);
    int maxSide;                     // the largest width and height it can hold, 0 no limit
    // The rows a band's pieces are whole multiples of (nullptr: any), and
    // what the file's writer holds besides the bands, freed with the file
    // (nullptr: nothing).
    int (*unitRows)(const RowFileSettings &settings);
    void (*release)(RowFile *file);
};

extern const OutputFormat OutputFormats[];
extern const int OutputFormatCount;

// The row of format (ZUL_FORMAT_*), which must be one of the table's: a
// checked invariant (base/check.h).
const OutputFormat &OutputFormatOf(int format);
// The row a file name's extension names (any case), or nullptr.
const OutputFormat *OutputFormatOfFileName(const wchar_t *name);
// The format's first extension as text (".tif").
void FormatExtension(const OutputFormat &format, char *text, size_t size);
// The extensions messages name, in the table's order: ".bmp, .jpg, .gif,
// .png or .tif".
void ListOutputExtensions(char *text, size_t size);

#endif
