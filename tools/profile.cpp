// Row reading, profile curves, chroma plots and the pixel report's text.
#include "tools/profile.h"
#include <cstdio>
#include <cstring>
#include "tools/tools.h"

// Turns pixels of the current image into numbers, curves and text: a row is copied into a caller's
// buffer, and the plotting routines read such a buffer and draw into whatever image is current at
// that moment. A caller that plots into a different image therefore has to change the current
// image between the two steps. Profile windows are driven by a table of curves and labels, each
// curve going through PlotProfile, while the chroma plots compute their own coordinates. Both join
// points through the shared PenX and PenY, so no other drawing may come between two points of a
// curve.
void ReadImageRow(void *buffer, int y, int count) {
    const unsigned image = static_cast<unsigned>(ZUL_CurrentImage);
    if (image >= ZUL_MAX_IMAGES || !ZUL_ImageSlots[image].used || buffer == nullptr) return;
    const ImageSlot &slot = ZUL_ImageSlots[image];
    // The unsigned comparison also rejects negative rows: y = -1 becomes 4294967295, which is not
    // below any height.
    const bool rowInside = static_cast<unsigned>(y) < static_cast<unsigned>(slot.height);
    if (slot.bits == 32) {
        unsigned int *out = static_cast<unsigned int *>(buffer);
        // For a row outside, the pointer stays at the image's start and is not read, because the
        // loop tests rowInside first.
        const unsigned int *row = ZUL_Pixels32[image] + (rowInside ? static_cast<std::size_t>(y) * slot.width : 0);
        for (int i = 0; i < count; i++) out[i] = rowInside && i < slot.width ? row[i] : 0;
    } else {
        unsigned char *out = static_cast<unsigned char *>(buffer);
        // Rows of bytes are padded to a multiple of four, so width 5 gives a stride of 8; 32-bit
        // rows need no padding.
        const std::size_t stride = (static_cast<std::size_t>(slot.width) + 3) & ~static_cast<std::size_t>(3);
        const unsigned char *row = ZUL_Pixels8[image] + (rowInside ? static_cast<std::size_t>(y) * stride : 0);
        for (int i = 0; i < count; i++) out[i] = rowInside && i < slot.width ? row[i] : 0;
    }
}

// Large values go to the top: with scale 255, value 0 gives row 127, 128 gives 127 - 63 = 64 and
// 255 gives 0. The scale must not be 0.
int ProfileRowOf(int value, int scale) {
    return PROFILE_PLOT_HEIGHT - 1 - (value * (PROFILE_PLOT_HEIGHT - 1)) / scale;
}

namespace {

// The selectors in the order in which the first given one counts.
const int kSelectorOrder[] = {PROFILE_RED,       PROFILE_GREEN, PROFILE_BLUE, PROFILE_HUE,
                              PROFILE_SATURATION, PROFILE_VALUE, PROFILE_LUMINANCE, PROFILE_CR,
                              PROFILE_CB,        PROFILE_BYTE};

int FirstSelector(int selectorAndMode) {
    for (int s : kSelectorOrder)
        if (selectorAndMode & s) return s;
    return 0;
}

// Component and scale of element i for a selector.
int SelectedValue(const void *data, int i, int selector, int *scale) {
    *scale = 255;
    // Bytes must be handled before the word read below, which would take four bytes per element
    // and run past the end of a byte row.
    if (selector == PROFILE_BYTE) return static_cast<const unsigned char *>(data)[i];
    const int c = static_cast<int>(static_cast<const unsigned int *>(data)[i]);
    switch (selector) {
    case PROFILE_RED: return (c >> 16) & 0xFF;
    case PROFILE_GREEN: return (c >> 8) & 0xFF;
    case PROFILE_BLUE: return c & 0xFF;
    case PROFILE_HUE: *scale = 359; return HueOf(c);
    case PROFILE_SATURATION: return SaturationOf(c);
    case PROFILE_VALUE: return ValueOf(c);
    case PROFILE_LUMINANCE: return LumaY(c);
    // Chroma is signed, so 128 is added to put zero chroma near the middle of the plot, at row 64.
    case PROFILE_CR: return ChromaCr(c) + 128;
    default: return ChromaCb(c) + 128;
    }
}

// First point with ZUL_PutPixel, the others joined from the pen.
void PolylinePoint(int i, int x, int y, int color) {
    // Starting with a single pixel keeps a new curve from being joined to wherever the pen was
    // left.
    if (i == 0)
        ZUL_PutPixel(x, y, color);
    else
        DrawLine(color, PenX, PenY, x, y);
}

}  // namespace

void PlotProfile(const void *data, int offset, int count, int selectorAndMode, int color) {
    const int selector = FirstSelector(selectorAndMode);
    const bool points = (selectorAndMode & PROFILE_POINTS) != 0;
    const bool polyline = (selectorAndMode & PROFILE_POLYLINE) != 0;
    if (data == nullptr || count <= 0 || selector == 0 || (!points && !polyline)) return;
    for (int i = 0; i < count; i++) {
        int scale;
        const int v = SelectedValue(data, i, selector, &scale);
        const int x = offset + i, y = ProfileRowOf(v, scale);
        if (points)
            ZUL_PutPixel(x, y, color);
        else
            PolylinePoint(i, x, y, color);
    }
}

namespace {

void DrawChromaFrame(TextCursorRef cursor) {
    const int mid = CHROMA_PLOT_SIZE / 2;
    DrawLine(0x808080, 0, mid, CHROMA_PLOT_SIZE, mid);
    DrawLine(0x808080, mid, 0, mid, CHROMA_PLOT_SIZE);
    DrawLabelAt(cursor, 110, 16, 0xFF8888, "Cr");
    DrawLabelAt(cursor, 238, 144, 0x8888FF, "Cb");
}

// Zero chroma lands on (128, 128), where the axes cross; Cr is subtracted so that positive values
// lie above the horizontal axis.
int ChromaX(unsigned int c) { return CHROMA_PLOT_SIZE / 2 + ChromaCb(static_cast<int>(c)); }
int ChromaY(unsigned int c) { return CHROMA_PLOT_SIZE / 2 - ChromaCr(static_cast<int>(c)); }

}  // namespace

void PlotChromaRow(TextCursorRef cursor, const unsigned int *data, int count) {
    DrawChromaFrame(cursor);
    int color = 0xFFFFFF;
    for (int i = 0; i < count; i++) {
        PolylinePoint(i, ChromaX(data[i]), ChromaY(data[i]), color);
        // Flipping the green byte turns 0xFFFFFF into 0xFF00FF and back, so the segment reaching
        // point 1 is magenta and the one reaching point 2 white.
        color ^= 0x00FF00;
    }
}

void PlotChromaArea(TextCursorRef cursor, int rows, const unsigned int *data, int columns) {
    DrawChromaFrame(cursor);
    for (int j = 0; j < rows; j++)
        for (int i = 0; i < columns; i++) {
            // The rows of data must follow each other without padding, columns words apart.
            const unsigned int c = data[static_cast<std::size_t>(j) * columns + i];
            PolylinePoint(i, ChromaX(c), ChromaY(c), 0xFFFFFF);
        }
}

namespace {

struct ProfileCurve {
    int selector, color;
};
struct ProfileLabel {
    const char *text;
    int x, y, color;
};
struct ProfileLayout {
    const char *title;
    int offset;
    ProfileCurve curves[3];
    ProfileLabel labels[3];
};

// Indexed directly by ProfileKind, so the entries must keep the enum's order. Curves and labels
// left out are zero, which DrawProfileWindow skips.
const ProfileLayout kLayouts[] = {
    {"RGB(Y=%d)", 12,
     {{PROFILE_RED, 0xFF0000}, {PROFILE_GREEN, 0x00FF00}, {PROFILE_BLUE, 0x0000FF}},
     {{"R", 2, 40, 0xFF0000}, {"G", 2, 72, 0x00FF00}, {"B", 2, 104, 0x0000FF}}},
    {"HSV(Y=%d)", 12,
     {{PROFILE_HUE, 0xFFFF00}, {PROFILE_SATURATION, 0xFF00FF}, {PROFILE_VALUE, 0x00FFFF}},
     {{"H", 2, 40, 0xFFFF00}, {"S", 2, 72, 0xFF00FF}, {"V", 2, 104, 0x00FFFF}}},
    {"YCrCb(Y=%d)", 20,
     {{PROFILE_LUMINANCE, 0xFFFFFF}, {PROFILE_CR, 0xFF8888}, {PROFILE_CB, 0x8888FF}},
     {{"Y", 4, 40, 0xFFFFFF}, {"Cr", 2, 72, 0xFF8888}, {"Cb", 2, 104, 0x8888FF}}},
    {"Luminance(Y=%d)", 12, {{PROFILE_BYTE, 0xFFFFFF}}, {{"L", 2, 40, 0xFFFFFF}}},
};

}  // namespace

const char *ProfileTitleFormat(ProfileKind kind) { return kLayouts[kind].title; }
int ProfileOffset(ProfileKind kind) { return kLayouts[kind].offset; }

void DrawProfileWindow(TextCursorRef cursor, ProfileKind kind, const void *row, int count) {
    const ProfileLayout &layout = kLayouts[kind];
    for (const ProfileCurve &curve : layout.curves)
        if (curve.selector) PlotProfile(row, layout.offset, count, curve.selector | PROFILE_POLYLINE, curve.color);
    for (const ProfileLabel &label : layout.labels)
        if (label.text) DrawLabelAt(cursor, label.x, label.y, label.color, label.text);
}

std::size_t FormatPixelReport(char *out, std::size_t capacity, int bits, int x, int y, int p) {
    if (capacity == 0) return 0;
    int n;
    if (bits == 32) {
        int h, s, v;
        RgbToHsv(p, &h, &s, &v);
        const int lum = LumaY(p);
        n = std::snprintf(out, capacity,
                          "(X,Y)=(%d,%d)\n(R,G,B)=(%d,%d,%d)\n(H,S,V)=(%d,%d,%d)\n(Y,Cr,Cb)=(%d,%d,%d)\n"
                          "(Y,u,v)=(%d,%d,%d)\n(Y,I,Q)=(%d,%d,%d)\n\n",
                          x, y, (p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF, h, s, v, lum, ChromaCr(p), ChromaCb(p),
                          lum, ChromaU(p), ChromaV(p), lum, ChromaI(p), ChromaQ(p));
    } else {
        n = std::snprintf(out, capacity, "(X,Y)=(%d,%d)\n(Luminance)=(%d)\n\n", x, y, p);
    }
    if (n < 0) n = 0;
    // snprintf returns the length the whole text needs, so a cut text reports capacity - 1: 40
    // characters into 10 bytes gives 9.
    return static_cast<std::size_t>(n) < capacity ? static_cast<std::size_t>(n) : capacity - 1;
}
