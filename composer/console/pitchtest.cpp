// The pitch test: a calibration print of horizontal bands, each a black and
// white two-view target composed by the composer's interleave at its own
// pitch and labelled with it.
#include "composer/console/zulcompose.h"
#include "composer/console/print.h"

#include <cstring>

#include "composer/console/internal.h"
#include "composer/console/lettering.h"

namespace {

// The two pictures of the target, one pixel each: view 0 white, view 1 black.
const unsigned TargetPair[2] = {0xFFFFFFu, 0x000000u};

// The label of band `band` into its rows (rows[0] is the band's top row).
void DrawLabel(const ComposeJob &job, int band, unsigned *rows)
{
    int x0, y0, w, h;
    PitchTestLabelBox(job, band, &x0, &y0, &w, &h);
    y0 -= PitchTestBandTop(job, band);
    const int width = job.settings.width;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w && x < width; ++x) rows[(size_t)y * width + x] = 0xFFFFFFu;
    char label[64];
    PitchTestLabel(job, band, label, sizeof label);
    if (job.dpi > 0) {
        const int digits = PitchTestLabelRows(job), margin = PitchTestMargin(job);
        DrawLettering(rows, width, PitchTestBandTop(job, band + 1) - PitchTestBandTop(job, band), (size_t)width,
                      x0 + margin, y0 + margin + LetteringAbove(digits), digits, label, 0);
        return;
    }
    const int textX = x0 + PITCH_LABEL_MARGIN, textY = y0 + (h - FONT_GLYPH_HEIGHT) / 2;
    for (int i = 0; label[i]; ++i) {
        const unsigned char *glyph = BuiltinGlyph((unsigned char)label[i]);
        for (int row = 0; row < FONT_GLYPH_HEIGHT; ++row)
            for (int bit = 0; bit < FONT_GLYPH_WIDTH; ++bit) {
                const int x = textX + FONT_GLYPH_WIDTH * i + bit;
                if ((glyph[row] & (0x80 >> bit)) && x < width) rows[(size_t)(textY + row) * width + x] = 0;
            }
    }
}

} // namespace

int PitchTestBandTop(const ComposeJob &job, int band)
{
    const int head = PitchTestHeadRows(job);
    return head + (int)((long long)band * (job.settings.height - head) / job.bands);
}

void PitchTestLabelBox(const ComposeJob &job, int band, int *x, int *y, int *width, int *height)
{
    char label[64];
    PitchTestLabel(job, band, label, sizeof label);
    const int top = PitchTestBandTop(job, band), rows = PitchTestBandTop(job, band + 1) - top;
    if (job.dpi > 0) {
        // Print size: the scaled glyphs' cells with a margin all round.
        const int digits = PitchTestLabelRows(job), margin = PitchTestMargin(job);
        *x = margin;
        *width = LetteringWidth(digits, label) + 2 * margin;
        *height = LetteringAbove(digits) + digits + LetteringBelow(digits) + 2 * margin;
        *y = top + (rows - *height) / 2;
        return;
    }
    *x = PITCH_LABEL_MARGIN;
    *y = top + (rows - PITCH_LABEL_BOX_HEIGHT) / 2;
    *width = 8 * (int)std::strlen(label) + 2 * PITCH_LABEL_MARGIN;
    *height = PITCH_LABEL_BOX_HEIGHT;
}

int ComposePitchTestBand(const ComposeJob &job, int band, unsigned *rows)
{
    ComposeSettings s = job.settings;
    s.pitch = PitchTestPitch(job, band);
    s.height = PitchTestBandTop(job, band + 1) - PitchTestBandTop(job, band);
    s.picNum = 2;
    s.aa = s.reverse = s.gap = s.pos = 0;
    if (ComposeStreamed(TargetPair, 2, 1, s, rows) != 0) return 1;
    DrawLabel(job, band, rows);
    return 0;
}

int ComposePitchTest(const ComposeJob &job, unsigned *out)
{
    ComposePitchTestHead(job, out);
    for (int band = 0; band < job.bands; ++band)
        if (ComposePitchTestBand(job, band, out + (size_t)PitchTestBandTop(job, band) * job.settings.width) != 0)
            return 1;
    return 0;
}
