// Checks an image file's bytes before the platform codec sees them: the
// declared pixel size read from the file's own header, so that an image the
// process cannot hold is refused before anything is decoded, the plainly
// malformed headers the codec is known to mishandle, and the known crash
// shapes mended.  Platform-free.
#ifndef ZUL_FILEHEADER_H
#define ZUL_FILEHEADER_H

#include <cstddef>
#include <vector>

enum ImageFileKind {
    IMAGE_FILE_OTHER = 0,   // not one of the five: left to the codec (WMF, EMF, ICO, ...)
    IMAGE_FILE_BMP,
    IMAGE_FILE_JPEG,
    IMAGE_FILE_GIF,
    IMAGE_FILE_PNG,
    IMAGE_FILE_TIFF,
};

// The framework's own limits on what it loads: the largest file, and the
// largest decoded image (the codec holds 4 bytes a pixel, and a 32-bit
// process's address space leaves room for a few such images at most).
enum : unsigned long long {
    IMAGE_FILE_MAX_BYTES = 128ull * 1024 * 1024,
    IMAGE_FILE_MAX_PIXELS = 64ull * 1024 * 1024,
};

// Why a file is refused before the codec sees it.
enum ImageFileVerdict {
    IMAGE_FILE_ACCEPTED = 0,
    IMAGE_FILE_MALFORMED,         // a header that cannot be read or is impossible
    IMAGE_FILE_TOO_MANY_BYTES,    // the file is larger than the limit
    IMAGE_FILE_TOO_MANY_PIXELS,   // width x height (of the image or a frame) above the limit
    IMAGE_FILE_TRUNCATED,         // the file ends before data its header declares
};

struct ImageFileCheck {
    ImageFileKind kind;
    long long width, height;   // as the header declares them (the refused frame's for
                               // a GIF frame too large); 0 when unknown
    bool accepted;             // false: refuse without asking the codec
    ImageFileVerdict verdict;  // IMAGE_FILE_ACCEPTED exactly when accepted
};

// A file's bytes, read where the check needs them, so that the file need
// not be in memory.  read copies count bytes from offset at into out (never
// past size); false when they cannot be read.
struct ImageFileSource {
    void *context;
    unsigned long long size;
    bool (*read)(void *context, unsigned long long at, unsigned char *out, size_t count);
};

// Looks at the file: its kind by signature, its declared size, and whether
// it may go to the codec.  A file larger than maxBytes is refused, and so
// is a file of one of the five formats whose header cannot be read,
// declares no pixels or more than maxPixels, or declares data past the end
// of the file: BMP pixels, PNG chunks, GIF blocks, TIFF strips or tiles,
// anything before a JPEG's frame.  Further: a BMP of an impossible bit
// count, compression or pixel offset; a GIF frame outside its logical
// screen, or one of more than maxPixels.  Other files are accepted
// unchecked (after the size of the file).
ImageFileCheck CheckImageSource(const ImageFileSource &source, unsigned long long maxBytes,
                                unsigned long long maxPixels);
// The same over bytes in memory, with the framework's own limits.
ImageFileCheck CheckImageFile(const unsigned char *bytes, size_t size);

// True when a GIF has a frame without any colour table: MendImageFile then
// changes it.
bool ImageSourceNeedsMending(const ImageFileSource &source);

// A GIF without a global colour table is given a default one (a grey ramp of
// 256 entries) so that frames without a local table have colours: the codec
// reads through a missing table otherwise.  Returns true when bytes was
// changed.
bool MendImageFile(std::vector<unsigned char> &bytes);

#endif
