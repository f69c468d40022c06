// The windowed composer's run: the main routine, its start and end, the
// composition of the output image from the work image, the printout, the
// capture and the pacing wait.  The composition writes the pixel memory
// directly with the bounds rules of ZUL_GetPixel / ZUL_PutPixel; the
// selections that pixel-by-pixel access would make are replayed at the end,
// and the last write goes through ZUL_PutPixel for the pen.
#include "composer/run.h"
#include "composer/slotpixels.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

// The pacing wait and dt are double-precision arithmetic; keep it out of the
// x87 unit, whose wider registers would round differently.
#if defined(__GNUC__) && defined(__i386__) && !defined(__SSE2_MATH__)
#pragma GCC target("sse2", "fpmath=sse")
#endif

ComposerHost ComposerCalls;

ComposeSettings ComposeSettingsOf(const ComposerParams &p)
{
    ComposeSettings s;
    s.pitch = p.pitch;
    s.width = p.width;
    s.height = p.height;
    s.picNum = p.picNum;
    s.viewNum = p.viewNum;
    s.aa = p.aa;
    s.reverse = p.reverse;
    s.gap = p.gap;
    s.pos = p.pos;
    s.print = 0;
    return s;
}

void ReplaySelections(long long count, int first, int second)
{
    int pattern[2];
    int period = 0;
    if (ImageSlotOpen(first)) pattern[period++] = first;
    if (ImageSlotOpen(second)) pattern[period++] = second;
    if (period == 0 || count <= 0) return;
    long long total = count * period;
    long long start = total > 9 ? total - 9 : 0;
    for (long long i = start; i < total; ++i) ComposerCalls.selectImage(pattern[i % period]);
}

namespace {

// Row group k's three rows, written where the output image has them.
void StoreGroupRows(const SlotPixels &out, int k, int width, const unsigned *rows)
{
    const int count = width < out.width ? width : out.width;
    for (int s = 0; s < 3; ++s)
        for (int x = 0; x < count; ++x) WriteSlotPixel(out, x, k + s, rows[(size_t)s * width + x]);
}

// The output image from the work image, row group by row group.
void ComposeGroups(const SlotPixels &work, const SlotPixels &out, const int *views, int width, int groups,
                   unsigned *samples, unsigned *scratch)
{
    for (int j = 0; j < groups; ++j) {
        const int k = 3 * j;
        auto workPixel = [&work, k](long long c) -> unsigned {
            return c < work.width ? ReadSlotPixel(work, (int)c, k) : 0u;
        };
        // Straight into the output where it holds all three rows in full.
        const int direct = out.bits == 32 && out.width >= width && k + 2 < out.height;
        unsigned *row0 = direct ? out.p32 + (size_t)k * (size_t)out.width : scratch;
        unsigned *row1 = direct ? row0 + out.width : scratch + width;
        unsigned *row2 = direct ? row1 + out.width : scratch + 2 * (size_t)width;
        ComposeRowGroup(workPixel, views + 3 * (groups - j), width, samples, row0, row1, row2);
        if (!direct) StoreGroupRows(out, k, width, scratch);
    }
}

// Takes the sub-image width and source height from the source image.
void TakeSourceSize()
{
    if (!ImageSlotOpen(SOURCE_SLOT)) return;
    Composer.subImageWidth = ZUL_ImageSlots[SOURCE_SLOT].width / Composer.picNum;
    Composer.sourceHeight = ZUL_ImageSlots[SOURCE_SLOT].height;
}

// Gives the work image its size for the current parameters.  A size that
// cannot be asked for leaves no work image, as a failed resize does.
void ResizeWorkImage()
{
    long long width = WorkImageWidth(Composer.picNum, Composer.width);
    if (!WorkImageSizeUsable(width, Composer.height)) {
        if (ImageSlotOpen(WORK_SLOT)) ComposerCalls.destroyImage(WORK_SLOT);
        return;
    }
    ComposerCalls.resizeImage(WORK_SLOT, (int)width, Composer.height);
}

void PrintParameters(double dt)
{
    ComposerCalls.clearTextWindow();
    PrintParameterLines(dt);
}

} // namespace

// The printout lines of a composition: the four of every composition, then
// one for each of reverse, pos, gap and AA that is not at its default.
void PrintParameterLines(double dt)
{
    char line[400];
    std::snprintf(line, sizeof line, "pitch: %f\n", Composer.pitch);
    ComposerCalls.print(line);
    std::snprintf(line, sizeof line, "dt: %f\n", dt);
    ComposerCalls.print(line);
    std::snprintf(line, sizeof line, "pic_num: %d\n", Composer.picNum);
    ComposerCalls.print(line);
    std::snprintf(line, sizeof line, "view_num: %d\n", Composer.viewNum);
    ComposerCalls.print(line);
    if (Composer.reverse) ComposerCalls.print("reverse: 1\n");
    if (Composer.pos != 0) {
        std::snprintf(line, sizeof line, "pos: %d\n", Composer.pos);
        ComposerCalls.print(line);
    }
    if (Composer.gap != 0) {
        std::snprintf(line, sizeof line, "gap: %d\n", Composer.gap);
        ComposerCalls.print(line);
    }
    if (Composer.aa) ComposerCalls.print("AA: 1\n");
}

const char NoSourceImageMessage[] =
    "\x83\x58\x83\x65\x83\x8c\x83\x49\x83\x79\x83\x41\x89\xe6\x91\x9c"
    "\x82\xf0\x83\x68\x83\x89\x83\x62\x83\x4f\x82\xb5\x82\xc4\x89\xba"
    "\x82\xb3\x82\xa2";

long long WorkImageWidth(int picNum, int width) { return 3LL * (long long)picNum * (long long)width; }

int WorkImageSizeUsable(long long width, int height)
{
    if (width < 1 || height < 1) return 0;
    if (width > INT_MAX / 1000) return 0;
    return width * (long long)height * 4 <= (long long)INT_MAX;
}

int WorkImageCanBeMade(int picNum, int width, int height)
{
    long long workWidth = WorkImageWidth(picNum, width);
    return WorkImageSizeUsable(workWidth, height) && ComposerCalls.imageFits(WORK_SLOT, (int)workWidth, height);
}

int ImagesCanBeMade(int picNum, int width, int height)
{
    return WorkImageCanBeMade(picNum, width, height) && ComposerCalls.imageFits(OUTPUT_SLOT, width, height);
}

void ComposeOutput()
{
    const int width = Composer.width;
    const int height = Composer.height;
    const double dt = Composer.pitch / Composer.viewNum;
    // Width and Height are checked wherever they are set; the buffers below
    // grow with them (the native tests compose wider than the screen allows).
    if (width < 1 || width > COMPOSER_STREAM_MAX_WIDTH || height < 1 || height > COMPOSER_STREAM_MAX_HEIGHT) return;

    const int groups = height / 3;
    // Row groups read entries 3 x groups - 3 x j onward: 3 x Width + 3 x
    // groups entries in all.
    const int entries = 3 * width + 3 * groups;
    int *views = static_cast<int *>(std::malloc(sizeof(int) * (size_t)entries));
    unsigned *samples =
        static_cast<unsigned *>(std::calloc((size_t)SAMPLES_OFFSET + 3 * (size_t)width, sizeof(unsigned)));
    unsigned *scratch = static_cast<unsigned *>(std::malloc(sizeof(unsigned) * 3 * (size_t)width));
    if (!views || !samples || !scratch) {
        std::free(views);
        std::free(samples);
        std::free(scratch);
        return;
    }
    const SlotPixels work = SlotPixelsOf(WORK_SLOT);
    const SlotPixels out = SlotPixelsOf(OUTPUT_SLOT);
    // Views from here on land beyond the work row: black.
    const int blackView = work.open ? work.width / (3 * width) + 1 : 1;
    BuildComposeViews(ComposeSettingsOf(Composer), blackView, views, entries);
    if (out.open) ComposeGroups(work, out, views, width, groups, samples, scratch);
    std::free(views);
    std::free(samples);
    std::free(scratch);

    // Each row group reads with the work image selected and writes with the
    // output image selected; even without a group the output ends current.
    ReplaySelections(groups > 0 ? groups : 1, WORK_SLOT, OUTPUT_SLOT);
    if (out.open && groups > 0 && ZUL_CurrentImage == OUTPUT_SLOT) {
        int x = width - 1;
        int y = 3 * groups - 1;
        ZUL_PutPixel(x, y, (int)ReadSlotPixel(out, x, y));
    }

    if (ImageSlotOpen(OUTPUT_SLOT)) ComposerCalls.updateImage(OUTPUT_SLOT);
    PrintParameters(dt);
}

void RebuildWorkImage()
{
    TakeSourceSize();
    ResizeWorkImage();
    ResampleWorkImage();
    ComposerCalls.updateImage(ZUL_CurrentImage);
    ComposeOutput();
}

void ResizeBothImages()
{
    ResizeWorkImage();
    ResampleWorkImage();
    ComposerCalls.updateImage(WORK_SLOT);
    ComposerCalls.resizeImage(OUTPUT_SLOT, Composer.width, Composer.height);
}

void EndComposerRun()
{
    int x, y;
    if (ImageSlotOpen(OUTPUT_SLOT) && ComposerCalls.windowPosition(OUTPUT_SLOT, &x, &y) == 0) {
        Composer.outputX = x;
        Composer.outputY = y;
    }
    for (int i = SOURCE_SLOT; i <= OUTPUT_SLOT; ++i)
        if (ImageSlotOpen(i)) ComposerCalls.destroyImage(i);
}

void CaptureOutput()
{
    int width = Composer.width, height = Composer.height;
    if (ImageSlotOpen(OUTPUT_SLOT)) {
        width = ZUL_ImageSlots[OUTPUT_SLOT].width;
        height = ZUL_ImageSlots[OUTPUT_SLOT].height;
    }
    ComposerCalls.saveImage(width, height, ZUL_FORMAT_PNG, "lenti_test.png");
}

int ComposerPacingWait()
{
    long long start = ComposerCalls.performanceCounter();
    double frequency = (double)ComposerCalls.performanceFrequency();
    for (;;) {
        double elapsed = std::floor((double)(ComposerCalls.performanceCounter() - start) * 1000.0 / frequency + 0.5);
        if (elapsed >= 1000.0) return 0;
        ComposerCalls.pumpMessages();
        if (ComposerCalls.stopRequested()) return 1;
    }
}

int StartComposerRun()
{
    ReadRunParameters();
    if (!ImageSlotOpen(SOURCE_SLOT)) {
        ComposerCalls.pause(NoSourceImageMessage);
        return 1;
    }
    ComposerCalls.moveWindow(SOURCE_SLOT, 0, 232);
    TakeSourceSize();

    long long workWidth = WorkImageWidth(Composer.picNum, Composer.width);
    if (WorkImageSizeUsable(workWidth, Composer.height))
        ComposerCalls.createImage(WORK_SLOT, "work", 0, 300, (int)workWidth, Composer.height, 10);
    ResampleWorkImage();
    ComposerCalls.updateImage(ZUL_CurrentImage);
    ComposerCalls.createImage(OUTPUT_SLOT, "Hello,there!", Composer.outputX, Composer.outputY, Composer.width,
                              Composer.height, 100);
    ComposeOutput();
    return 0;
}

void RunComposerMain()
{
    if (StartComposerRun()) return;
    for (;;) {
        if (ComposerControlPass()) return;
        ComposerPacingWait();
    }
}

