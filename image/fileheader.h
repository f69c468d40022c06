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

// Largest file read into memory for the codec, and largest decoded image:
// the codec holds 4 bytes a pixel, and a 32-bit process's address space
// leaves room for a few such images at most.
enum : unsigned long long {
    IMAGE_FILE_MAX_BYTES = 128ull * 1024 * 1024,
    IMAGE_FILE_MAX_PIXELS = 64ull * 1024 * 1024,
};

struct ImageFileCheck {
    ImageFileKind kind;
    long long width, height;   // as the header declares them; 0 when unknown
    bool accepted;             // false: refuse without asking the codec
};

// Looks at the file's bytes: its kind by signature, its declared size, and
// whether it may go to the codec.  A file of one of the five formats is
// refused when its header cannot be read, declares no pixels or more than
// IMAGE_FILE_MAX_PIXELS, or (BMP) has an impossible bit count, compression,
// pixel offset or fewer pixel bytes than it declares.  Other files are
// accepted unchecked.
ImageFileCheck CheckImageFile(const unsigned char *bytes, size_t size);

// A GIF without a global colour table is given a default one (a grey ramp of
// 256 entries) so that frames without a local table have colours: the codec
// reads through a missing table otherwise.  Returns true when bytes was
// changed.
bool MendImageFile(std::vector<unsigned char> &bytes);

#endif
