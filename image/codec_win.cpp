// The image codec: every image file is read and written through GDI+, by its
// flat interface.  The few flat functions and records used here are declared
// below (they are the library's documented C interface), so this file builds
// with any Windows toolchain without the C++ wrapper headers.
#include "image/codec.h"
#include "image/replace.h"
#include "image/fileheader.h"
#include <objbase.h>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <vector>

namespace {

typedef int GpStatus;                 // 0 is Ok
typedef int GpPixelFormat;
struct GpImage;
struct GpGraphics;

const GpStatus GpOk = 0;
const GpPixelFormat PixelFormat24bppRGB = 0x00021808;
const GpPixelFormat PixelFormat32bppRGB = 0x00022009;
const GpPixelFormat PixelFormatIndexed = 0x00010000;
const ULONG EncoderParameterValueTypeLong = 4;

// The library's published encoder-quality parameter.
const GUID EncoderQualityGuid = {0x1d5be4b5, 0xfa4a, 0x452d, {0x9c, 0xdd, 0x5d, 0xb3, 0x51, 0x05, 0xe7, 0xeb}};

struct GdiplusStartupInput {
    UINT32 GdiplusVersion;
    void *DebugEventCallback;
    BOOL SuppressBackgroundThread;
    BOOL SuppressExternalCodecs;
};

struct ImageCodecInfo {
    CLSID Clsid;
    GUID FormatID;
    const WCHAR *CodecName;
    const WCHAR *DllName;
    const WCHAR *FormatDescription;
    const WCHAR *FilenameExtension;
    const WCHAR *MimeType;
    DWORD Flags;
    DWORD Version;
    DWORD SigCount;
    DWORD SigSize;
    const BYTE *SigPattern;
    const BYTE *SigMask;
};

struct EncoderParameter {
    GUID Guid;
    ULONG NumberOfValues;
    ULONG Type;
    void *Value;
};

struct EncoderParameters {
    UINT Count;
    EncoderParameter Parameter[1];
};

// Colour table as the library lays it out: flags, count, ARGB entries.
struct ColorPalette {
    UINT Flags;
    UINT Count;
    UINT Entries[1];
};

}  // namespace

extern "C" {
GpStatus WINAPI GdiplusStartup(ULONG_PTR *token, const GdiplusStartupInput *input, void *output);
void WINAPI GdiplusShutdown(ULONG_PTR token);
GpStatus WINAPI GdipLoadImageFromStream(IStream *stream, GpImage **image);
GpStatus WINAPI GdipGetImageWidth(GpImage *image, UINT *width);
GpStatus WINAPI GdipGetImageHeight(GpImage *image, UINT *height);
GpStatus WINAPI GdipGetImagePaletteSize(GpImage *image, INT *size);
GpStatus WINAPI GdipGetImagePalette(GpImage *image, ColorPalette *palette, INT size);
GpStatus WINAPI GdipGetImagePixelFormat(GpImage *image, GpPixelFormat *format);
GpStatus WINAPI GdipCreateFromHDC(HDC hdc, GpGraphics **graphics);
GpStatus WINAPI GdipDrawImageRectI(GpGraphics *graphics, GpImage *image, INT x, INT y, INT width, INT height);
GpStatus WINAPI GdipDeleteGraphics(GpGraphics *graphics);
GpStatus WINAPI GdipDisposeImage(GpImage *image);
GpStatus WINAPI GdipCreateBitmapFromScan0(INT width, INT height, INT stride, GpPixelFormat format, BYTE *scan0,
                                          GpImage **bitmap);
GpStatus WINAPI GdipCloneBitmapAreaI(INT x, INT y, INT width, INT height, GpPixelFormat format, GpImage *source,
                                     GpImage **clone);
GpStatus WINAPI GdipCreateBitmapFromGdiDib(const BITMAPINFO *info, void *bits, GpImage **bitmap);
GpStatus WINAPI GdipGetImageEncodersSize(UINT *count, UINT *size);
GpStatus WINAPI GdipGetImageEncoders(UINT count, UINT size, ImageCodecInfo *encoders);
GpStatus WINAPI GdipSaveImageToStream(GpImage *image, IStream *stream, const CLSID *encoder,
                                      const EncoderParameters *parameters);
GpStatus WINAPI GdipBitmapSetResolution(GpImage *bitmap, float xdpi, float ydpi);
}

static ULONG_PTR CodecToken = 0;
int CodecLastSaveQuality = -1;
int CodecFaultsCaught = 0;
int CodecMendsFiles = 1;

static GpImage *AsGpImage(CodecImage image)
{
    return static_cast<GpImage *>(image);
}

// ---- Faults inside the codec ---------------------------------------------

// The codec is not hardened against every file, and a fault inside it would
// end the process (or, inside a window procedure, be swallowed half way
// through a load).  Each codec call runs under a frame that a first-chance
// handler jumps back to on a fault of the codec's own making: the call then
// reports failure and the caller leaves everything as it was.  What the
// faulting call had allocated is left alone (it may be inconsistent).
struct FaultFrame {
    void *jump[5];               // __builtin_setjmp buffer
    void *exceptionList;         // the thread's SEH chain at entry
    FaultFrame *outer;
};

static DWORD faultFrameSlot = TLS_OUT_OF_INDEXES;

// The head of the thread's SEH chain (the first word of its information
// block in a 32-bit process).
static void *ReadExceptionList()
{
    return reinterpret_cast<void *>(__readfsdword(0));
}

static void WriteExceptionList(void *head)
{
    __writefsdword(0, static_cast<DWORD>(reinterpret_cast<uintptr_t>(head)));
}
static void *faultHandler = nullptr;

static bool IsCodecFault(DWORD code)
{
    return code == EXCEPTION_ACCESS_VIOLATION || code == EXCEPTION_INT_DIVIDE_BY_ZERO ||
           code == EXCEPTION_ARRAY_BOUNDS_EXCEEDED || code == EXCEPTION_ILLEGAL_INSTRUCTION ||
           code == EXCEPTION_PRIV_INSTRUCTION || code == EXCEPTION_DATATYPE_MISALIGNMENT;
}

static LONG CALLBACK CodecFaultHandler(EXCEPTION_POINTERS *info)
{
    if (faultFrameSlot == TLS_OUT_OF_INDEXES)
        return EXCEPTION_CONTINUE_SEARCH;
    DWORD lastError = GetLastError();
    FaultFrame *frame = static_cast<FaultFrame *>(TlsGetValue(faultFrameSlot));
    SetLastError(lastError);
    if (frame == nullptr || !IsCodecFault(info->ExceptionRecord->ExceptionCode))
        return EXCEPTION_CONTINUE_SEARCH;
    TlsSetValue(faultFrameSlot, frame->outer);
    // Frames the codec registered below ours are gone with its stack.
    WriteExceptionList(frame->exceptionList);
    __builtin_longjmp(frame->jump, 1);
}

static void InstallFaultHandler()
{
    if (faultFrameSlot == TLS_OUT_OF_INDEXES)
        faultFrameSlot = TlsAlloc();
    if (faultHandler == nullptr)
        faultHandler = AddVectoredExceptionHandler(1, CodecFaultHandler);
}

static void RemoveFaultHandler()
{
    if (faultHandler != nullptr)
        RemoveVectoredExceptionHandler(faultHandler);
    faultHandler = nullptr;
}

typedef void (*GuardedCall)(void *context);

// Runs call(context); false when a fault inside it was caught.
__attribute__((noinline)) static bool RunGuarded(GuardedCall call, void *context)
{
    if (faultFrameSlot == TLS_OUT_OF_INDEXES) {
        call(context);
        return true;
    }
    FaultFrame frame;
    frame.outer = static_cast<FaultFrame *>(TlsGetValue(faultFrameSlot));
    frame.exceptionList = ReadExceptionList();
    if (__builtin_setjmp(frame.jump) != 0) {
        CodecFaultsCaught++;
        return false;
    }
    TlsSetValue(faultFrameSlot, &frame);
    call(context);
    TlsSetValue(faultFrameSlot, frame.outer);
    return true;
}

template <typename F> static bool Guarded(F &&f)
{
    return RunGuarded([](void *context) { (*static_cast<F *>(context))(); }, &f);
}

// ---- Start-up ------------------------------------------------------------

void CodecStartup()
{
    InstallFaultHandler();
    GdiplusStartupInput input = {1, nullptr, FALSE, FALSE};
    GdiplusStartup(&CodecToken, &input, nullptr);
}

void CodecShutdown()
{
    if (CodecToken != 0)
        GdiplusShutdown(CodecToken);
    CodecToken = 0;
    RemoveFaultHandler();
}

// ---- Loading -------------------------------------------------------------

// The header check reads the open file where it needs to.
static bool ReadFileAt(void *context, unsigned long long at, unsigned char *out, size_t count)
{
    HANDLE file = static_cast<HANDLE>(context);
    LARGE_INTEGER position;
    position.QuadPart = static_cast<LONGLONG>(at);
    if (!SetFilePointerEx(file, position, nullptr, FILE_BEGIN))
        return false;
    while (count > 0) {
        DWORD chunk = count > 0x1000000 ? 0x1000000 : static_cast<DWORD>(count), got = 0;
        if (!ReadFile(file, out, chunk, &got, nullptr) || got != chunk)
            return false;
        out += chunk;
        count -= chunk;
    }
    return true;
}

// A stream over a copy of the whole file, mended, that the stream owns: the
// codec keeps it as long as the image lives and releases it with the image.
static IStream *StreamOverMendedCopy(const ImageFileSource &source)
{
    std::vector<unsigned char> bytes;
    bytes.resize(static_cast<size_t>(source.size));
    if (!source.read(source.context, 0, bytes.data(), bytes.size()))
        return nullptr;
    MendImageFile(bytes);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (memory == nullptr)
        return nullptr;
    void *target = GlobalLock(memory);
    if (target == nullptr) {
        GlobalFree(memory);
        return nullptr;
    }
    memcpy(target, bytes.data(), bytes.size());
    GlobalUnlock(memory);
    IStream *stream = nullptr;
    if (CreateStreamOnHGlobal(memory, TRUE, &stream) != S_OK) {
        GlobalFree(memory);
        return nullptr;
    }
    return stream;
}

static int ReasonOfVerdict(ImageFileVerdict verdict)
{
    switch (verdict) {
    case IMAGE_FILE_ACCEPTED: return CODEC_LOAD_DONE;
    case IMAGE_FILE_TOO_MANY_BYTES:
    case IMAGE_FILE_TOO_MANY_PIXELS: return CODEC_LOAD_TOO_LARGE;
    case IMAGE_FILE_TRUNCATED: return CODEC_LOAD_TRUNCATED;
    case IMAGE_FILE_MALFORMED: break;
    }
    return CODEC_LOAD_NOT_AN_IMAGE;
}

// A JPEG that does not end with its end marker was cut short: when the
// codec cannot decode it, that is the reason.
static bool JpegWithoutEnd(const ImageFileCheck &check, const ImageFileSource &source)
{
    unsigned char end[2] = {0, 0};
    return check.kind == IMAGE_FILE_JPEG && source.size >= 2 && source.read(source.context, source.size - 2, end, 2) &&
           !(end[0] == 0xFF && end[1] == 0xD9);
}

// Decodes from the stream under the fault guard and drops the caller's
// reference to it; after a fault the stream's file is let go at once.
static GpImage *DecodeStream(IStream *stream, bool overFile)
{
    GpImage *image = nullptr;
    GpStatus status = 1;
    bool completed = Guarded([&] { status = GdipLoadImageFromStream(stream, &image); });
    if (!completed && overFile)
        EndCheckedFileStream(stream);
    else
        stream->Release();
    return completed && status == GpOk ? image : nullptr;
}

// The file's header is checked first: an image whose declared size is above
// the limits, or a plainly malformed or cut one, never reaches the codec.
// The codec reads the file through a stream over it (no copy in memory),
// except for the crash shapes that are mended in a copy first.
CodecImage CodecLoadFileLimited(const wchar_t *path, long long maxFileBytes, long long maxPixels,
                                CodecLoadOutcome *outcome)
{
    CodecLoadOutcome ignored;
    CodecLoadOutcome &result = outcome != nullptr ? *outcome : ignored;
    result = {CODEC_LOAD_CANNOT_OPEN, -1, 0, 0, 0};
    HANDLE file = path == nullptr ? INVALID_HANDLE_VALUE
                                  : CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    LARGE_INTEGER size;
    if (file == INVALID_HANDLE_VALUE) {
        result.openError = GetLastError();
        return nullptr;
    }
    if (!GetFileSizeEx(file, &size)) {
        result.openError = GetLastError();
        CloseHandle(file);
        return nullptr;
    }
    result.fileBytes = size.QuadPart;
    ImageFileSource source = {file, static_cast<unsigned long long>(size.QuadPart), ReadFileAt};
    ImageFileCheck check = CheckImageSource(source, maxFileBytes > 0 ? maxFileBytes : 0, maxPixels > 0 ? maxPixels : 0);
    result.width = check.width;
    result.height = check.height;
    result.reason = ReasonOfVerdict(check.verdict);
    if (!check.accepted) {
        CloseHandle(file);
        return nullptr;
    }
    int failure = JpegWithoutEnd(check, source) ? CODEC_LOAD_TRUNCATED : CODEC_LOAD_NOT_AN_IMAGE;
    bool mended = CodecMendsFiles && ImageSourceNeedsMending(source);
    IStream *stream = nullptr;
    LARGE_INTEGER start = {};
    if (mended)
        stream = StreamOverMendedCopy(source);
    else if (SetFilePointerEx(file, start, nullptr, FILE_BEGIN))
        stream = CreateCheckedFileStream(file, 1);
    if (stream == nullptr || mended)
        CloseHandle(file);
    if (stream == nullptr) {
        result.reason = CODEC_LOAD_CANNOT_OPEN;   // unreadable, or no memory for the mended copy
        return nullptr;
    }
    GpImage *image = DecodeStream(stream, !mended);
    result.reason = image != nullptr ? CODEC_LOAD_DONE : failure;
    return image;
}

CodecImage CodecLoadFile(const wchar_t *path)
{
    return CodecLoadFileLimited(path, IMAGE_FILE_MAX_BYTES, IMAGE_FILE_MAX_PIXELS, nullptr);
}

void CodecGetSize(CodecImage image, int *width, int *height)
{
    UINT w = 0, h = 0;
    bool known = image != nullptr && Guarded([&] {
        if (GdipGetImageWidth(AsGpImage(image), &w) != GpOk || GdipGetImageHeight(AsGpImage(image), &h) != GpOk)
            w = h = 0;
    });
    // A size that does not fit an int is no size this framework can use.
    if (!known || w > 0x7FFFFFFF || h > 0x7FFFFFFF)
        w = h = 0;
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
}

void CodecImageSize(const wchar_t *path, int *width, int *height)
{
    CodecImage image = CodecLoadFile(path);
    CodecGetSize(image, width, height);
    CodecRelease(image);
}

// The library reports a table even for files without one (a halftone table,
// or a header whose count is smaller than the bytes it claims), so the
// table's own count is trusted only as far as the bytes it came in.
int CodecGetPalette(CodecImage image, int *colors, int capacity)
{
    INT size = 0;
    if (image == nullptr || capacity <= 0)
        return 0;
    GpStatus status = 1;
    if (!Guarded([&] { status = GdipGetImagePaletteSize(AsGpImage(image), &size); }))
        return -1;
    const INT headerBytes = 8;
    const INT largestTable = 64 * 1024;
    if (status != GpOk || size <= headerBytes || size > largestTable)
        return 0;
    ColorPalette *palette = static_cast<ColorPalette *>(calloc(1, static_cast<size_t>(size)));
    if (palette == nullptr)
        return 0;
    int count = 0;
    if (!Guarded([&] { status = GdipGetImagePalette(AsGpImage(image), palette, size); })) {
        count = -1;
    } else if (status == GpOk) {
        UINT entries = palette->Count;
        UINT inBuffer = static_cast<UINT>(size - headerBytes) / 4;
        if (entries > inBuffer)
            entries = inBuffer;
        if (entries > 256)
            entries = 256;
        if (entries > static_cast<UINT>(capacity))
            entries = static_cast<UINT>(capacity);
        for (UINT i = 0; i < entries; i++)
            colors[i] = static_cast<int>(palette->Entries[i] & 0x00FFFFFF);
        count = static_cast<int>(entries);
    }
    free(palette);
    return count;
}

int CodecDrawImage(CodecImage image, HDC hdc, int x, int y, int width, int height)
{
    if (image == nullptr)
        return 1;
    GpStatus status = 1;
    bool completed = Guarded([&] {
        GpGraphics *graphics = nullptr;
        if (GdipCreateFromHDC(hdc, &graphics) != GpOk)
            return;
        status = GdipDrawImageRectI(graphics, AsGpImage(image), x, y, width, height);
        GdipDeleteGraphics(graphics);
    });
    return completed && status == GpOk ? 0 : 1;
}

// The format a band of an image of `format` is cloned in: its own, so that
// the band draws exactly as those rows of the whole image draw; but rows of
// fewer than 8 bits a pixel as 32-bit words without alpha, because the codec
// cuts the rows of a clone in such a format to whole bytes (losing the last
// pixels), and it draws such an image through those same words.
static GpPixelFormat BandFormatOf(GpPixelFormat format)
{
    const int bitsPerPixel = (format >> 8) & 0xFF;
    return (format & PixelFormatIndexed) && bitsPerPixel < 8 ? PixelFormat32bppRGB : format;
}

int CodecDrawImageInBands(CodecImage image, HDC hdc, int x, int y, int bandRows)
{
    int width = 0, height = 0;
    CodecGetSize(image, &width, &height);
    if (image == nullptr || width <= 0 || height <= 0 || bandRows <= 0)
        return 1;
    GpStatus status = 1;
    bool completed = Guarded([&] {
        GpPixelFormat format = 0;
        GpGraphics *graphics = nullptr;
        if (GdipGetImagePixelFormat(AsGpImage(image), &format) != GpOk)
            return;
        format = BandFormatOf(format);
        if (GdipCreateFromHDC(hdc, &graphics) == GpOk) {
            status = GpOk;
            for (int top = 0; status == GpOk && top < height; top += bandRows) {
                const int rows = height - top < bandRows ? height - top : bandRows;
                // The rows as a bitmap of their own (with the image's colour
                // table, which a clone keeps).
                GpImage *band = nullptr;
                status = GdipCloneBitmapAreaI(0, top, width, rows, format, AsGpImage(image), &band);
                if (status == GpOk) {
                    status = GdipDrawImageRectI(graphics, band, x, y + top, width, rows);
                    GdipDisposeImage(band);
                }
            }
            GdipDeleteGraphics(graphics);
        }
    });
    return completed && status == GpOk ? 0 : 1;
}

void CodecRelease(CodecImage image)
{
    if (image != nullptr)
        Guarded([&] { GdipDisposeImage(AsGpImage(image)); });
}

CodecImage CodecBitmapFromPixels32(const unsigned int *pixels, int width, int height)
{
    if (pixels == nullptr || width <= 0 || height <= 0 || width > 0x7FFFFFFF / 4)
        return nullptr;
    GpImage *wrapper = nullptr;
    BYTE *scan0 = reinterpret_cast<BYTE *>(const_cast<unsigned int *>(pixels));   // only read
    if (GdipCreateBitmapFromScan0(width, height, 4 * width, PixelFormat32bppRGB, scan0, &wrapper) != GpOk)
        return nullptr;
    // The copy owns its pixels, so the caller's buffer may go before the save.
    GpImage *copy = nullptr;
    if (GdipCloneBitmapAreaI(0, 0, width, height, PixelFormat24bppRGB, wrapper, &copy) != GpOk)
        copy = nullptr;
    GdipDisposeImage(wrapper);
    return copy;
}

CodecImage CodecBitmapFromDib(const BITMAPINFO *info, void *bits)
{
    GpImage *bitmap = nullptr;
    if (info == nullptr || bits == nullptr || GdipCreateBitmapFromGdiDib(info, bits, &bitmap) != GpOk)
        return nullptr;
    return bitmap;
}

int CodecSetResolution(CodecImage image, double dpi)
{
    if (image == nullptr || !(dpi > 0) || dpi > 1e6)
        return 1;
    GpStatus status = 1;
    float value = static_cast<float>(dpi);
    if (!Guarded([&] { status = GdipBitmapSetResolution(AsGpImage(image), value, value); }))
        return 1;
    return status == GpOk ? 0 : 1;
}

int CodecFindEncoder(const wchar_t *mimeType, CLSID *encoder)
{
    UINT count = 0, size = 0;
    if (mimeType == nullptr || GdipGetImageEncodersSize(&count, &size) != GpOk || count == 0 || size == 0)
        return 1;
    ImageCodecInfo *list = static_cast<ImageCodecInfo *>(calloc(1, size));
    if (list == nullptr)
        return 1;
    int result = 1;
    if (GdipGetImageEncoders(count, size, list) == GpOk) {
        for (UINT i = 0; i < count; i++) {
            if (list[i].MimeType != nullptr && wcscmp(list[i].MimeType, mimeType) == 0) {
                *encoder = list[i].Clsid;
                result = 0;
                break;
            }
        }
    }
    free(list);
    return result;
}

// Some versions of the codec write an indexed BMP whose file header leaves
// the colour table out of the file size, which strict readers reject; the
// size field is set to the file's real size.
static int MendBitmapFileSize(IStream *stream)
{
    STATSTG stat;
    LARGE_INTEGER at = {};
    unsigned char head[6];
    ULONG read = 0;
    if (stream->Stat(&stat, STATFLAG_NONAME) != S_OK || stream->Seek(at, STREAM_SEEK_SET, nullptr) != S_OK ||
        stream->Read(head, sizeof head, &read) != S_OK || read != sizeof head)
        return 1;
    unsigned long long actual = stat.cbSize.QuadPart;
    DWORD stated = head[2] | head[3] << 8 | head[4] << 16 | static_cast<DWORD>(head[5]) << 24;
    if (head[0] != 'B' || head[1] != 'M' || actual > 0xFFFFFFFF || stated == actual)
        return 0;
    unsigned char field[4] = {static_cast<unsigned char>(actual), static_cast<unsigned char>(actual >> 8),
                              static_cast<unsigned char>(actual >> 16), static_cast<unsigned char>(actual >> 24)};
    at.QuadPart = 2;
    if (stream->Seek(at, STREAM_SEEK_SET, nullptr) != S_OK || stream->Write(field, sizeof field, nullptr) != S_OK)
        return 1;
    return 0;
}

struct EncodeRequest {
    GpImage *image;
    const CLSID *encoder;
    const EncoderParameters *parameters;
};

// Encodes into the stream under the fault guard: a fault inside the encoder
// is a failed save like any other.
static int EncodeIntoStream(IStream *stream, void *context)
{
    const EncodeRequest *request = static_cast<const EncodeRequest *>(context);
    GpStatus status = 1;
    if (!Guarded([&] { status = GdipSaveImageToStream(request->image, stream, request->encoder, request->parameters); }))
        return 1;
    if (status != GpOk)
        return 1;
    return MendBitmapFileSize(stream);
}

int CodecSaveFile(CodecImage image, const wchar_t *path, const CLSID *encoder, const int *quality)
{
    if (image == nullptr || path == nullptr || encoder == nullptr)
        return 1;
    LONG qualityValue = quality != nullptr ? *quality : 0;
    EncoderParameters parameters;
    parameters.Count = 1;
    parameters.Parameter[0].Guid = EncoderQualityGuid;
    parameters.Parameter[0].NumberOfValues = 1;
    parameters.Parameter[0].Type = EncoderParameterValueTypeLong;
    parameters.Parameter[0].Value = &qualityValue;
    CodecLastSaveQuality = quality != nullptr ? *quality : -1;
    EncodeRequest request = {AsGpImage(image), encoder, quality != nullptr ? &parameters : nullptr};
    return WriteFileReplacing(path, EncodeIntoStream, &request);
}
