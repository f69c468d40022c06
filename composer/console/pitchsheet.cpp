// The pitch test at print size (--dpi): labels of a physical height, and
// above the bands a header with the sheet's settings and two rulers, 10 cm
// in millimetres and 4 in in sixteenths, to check the printer's scaling.
#include "composer/console/zulcompose.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "composer/console/lettering.h"

namespace {

const double kMillimetresPerInch = 25.4;

// The two rulers: ticks of millimetres and of sixteenths of an inch.
struct Ruler {
    int count;            // ticks after the first
    int every;            // ticks between numbered ones
    const char *unit;
};

const Ruler kRulers[2] = {{100, 10, "cm"}, {64, 16, "in"}};

double RulerStep(const ComposeJob &job, int ruler)
{
    return ruler == 0 ? job.dpi / kMillimetresPerInch : job.dpi / 16.0;
}

// Tick length in rows: millimetres L / 2, 5 mm 3L / 4, centimetres L;
// sixteenths L / 3, eighths L / 2, quarters 2L / 3, halves 5L / 6, inches L.
int TickLength(int ruler, int tick, int label)
{
    if (ruler == 0) return tick % 10 == 0 ? label : tick % 5 == 0 ? 3 * label / 4 : label / 2;
    if (tick % 16 == 0) return label;
    if (tick % 8 == 0) return 5 * label / 6;
    if (tick % 4 == 0) return 2 * label / 3;
    if (tick % 2 == 0) return label / 2;
    return label / 3;
}

// The header's text: the settings, then the options as given.
std::string HeaderText(const ComposeJob &job)
{
    const ComposeSettings &s = job.settings;
    char settings[400];
    std::snprintf(settings, sizeof settings,
                  "zulcompose pitch test: %.10g dpi, %d views, slant %.10g %s per row, %s, labels %.10g mm, "
                  "rulers 10 cm and 4 in;",
                  job.dpi, s.viewNum, s.print ? s.printSlant : s.slant, s.print ? "pixels" : "sub-pixels",
                  s.print ? "print mode" : s.bgr ? "bgr" : "rgb", job.labelMm);
    std::string text = settings;
    for (int i = 0; i < job.argc; ++i) {
        text += ' ';
        for (const wchar_t *a = job.argv[i]; *a; ++a) text += *a >= 32 && *a < 127 ? (char)*a : '?';
    }
    return text;
}

// The header's lines, broken at spaces to fit `columns` characters (a
// word longer than a line is cut).
std::vector<std::string> HeaderLines(const ComposeJob &job, int columns)
{
    const std::string text = HeaderText(job);
    std::vector<std::string> lines;
    std::string line;
    size_t at = 0;
    if (columns < 1) columns = 1;
    while (at < text.size()) {
        size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.size() + 1 + word.size() > (size_t)columns) {
            lines.push_back(line);
            line.clear();
        }
        while (word.size() > (size_t)columns) {
            lines.push_back(word.substr(0, (size_t)columns));
            word = word.substr((size_t)columns);
        }
        line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

int CellRows(int label) { return LetteringAbove(label) + label + LetteringBelow(label); }

// Characters of a header line: the width less two margins each side.
int HeaderColumns(const ComposeJob &job)
{
    return (job.settings.width - 4 * PitchTestMargin(job)) / LetteringAdvance(PitchTestLabelRows(job));
}

// Rows of one ruler: margin, baseline, the longest tick, margin, numbers.
int RulerRows(const ComposeJob &job)
{
    const int label = PitchTestLabelRows(job), margin = PitchTestMargin(job);
    return margin + PitchTestTickWidth(job) + label + margin + CellRows(label);
}

int HeaderRows(const ComposeJob &job)
{
    const int label = PitchTestLabelRows(job), margin = PitchTestMargin(job);
    return margin + (int)HeaderLines(job, HeaderColumns(job)).size() * (CellRows(label) + margin);
}

// The number under tick `tick` of ruler r.
void TickNumber(int r, int tick, char *text, size_t size) { std::snprintf(text, size, "%d", tick / kRulers[r].every); }

// Where ruler r's unit starts: a margin right of its last number.
int UnitColumn(const ComposeJob &job, int r)
{
    char last[8];
    TickNumber(r, kRulers[r].count, last, sizeof last);
    const int centre = PitchTestTickColumn(job, r, kRulers[r].count) + PitchTestTickWidth(job) / 2;
    return centre + (LetteringWidth(PitchTestLabelRows(job), last) + 1) / 2 + PitchTestMargin(job);
}

void FillRows(unsigned *rows, int width, int count, unsigned colour)
{
    for (size_t i = 0; i < (size_t)width * count; ++i) rows[i] = colour;
}

// Ruler r into its rows: the baseline from tick 0 to the last, each tick
// from the baseline down, numbers centred under the numbered ticks and the
// unit after the last.
void DrawRuler(const ComposeJob &job, int r, unsigned *rows, int count)
{
    const int width = job.settings.width, label = PitchTestLabelRows(job), margin = PitchTestMargin(job);
    const int thick = PitchTestTickWidth(job), baseline = margin;
    const Ruler &ruler = kRulers[r];
    const int last = PitchTestTickColumn(job, r, ruler.count);
    auto black = [&](int x0, int x1, int y0, int y1) {
        for (int y = y0 < 0 ? 0 : y0; y < y1 && y < count; ++y)
            for (int x = x0 < 0 ? 0 : x0; x < x1 && x < width; ++x) rows[(size_t)y * width + x] = 0;
    };
    black(PitchTestTickColumn(job, r, 0), last + thick, baseline, baseline + thick);
    const int numbers = baseline + thick + label + margin + LetteringAbove(label);
    for (int tick = 0; tick <= ruler.count; ++tick) {
        const int x = PitchTestTickColumn(job, r, tick);
        black(x, x + thick, baseline + thick, baseline + thick + TickLength(r, tick, label));
        if (tick % ruler.every) continue;
        char number[8];
        TickNumber(r, tick, number, sizeof number);
        DrawLettering(rows, width, count, (size_t)width, x + thick / 2 - LetteringWidth(label, number) / 2, numbers,
                      label, number, 0);
    }
    DrawLettering(rows, width, count, (size_t)width, UnitColumn(job, r), numbers, label, ruler.unit, 0);
}

} // namespace

int PitchTestLabelRows(const ComposeJob &job)
{
    if (!(job.dpi > 0)) return 0;
    const double rows = std::floor(job.labelMm * job.dpi / kMillimetresPerInch + 0.5);
    return rows < 1 ? 1 : rows > 100000 ? 100000 : (int)rows;
}

int PitchTestMargin(const ComposeJob &job)
{
    const int margin = PitchTestLabelRows(job) / 6;
    return margin > 1 ? margin : 1;
}

int PitchTestTickWidth(const ComposeJob &job)
{
    // A tenth of a millimetre, or one pixel.
    const int width = (int)std::floor(job.dpi / 254.0 + 0.5);
    return width > 1 ? width : 1;
}

int PitchTestTickColumn(const ComposeJob &job, int ruler, int tick)
{
    // Room on the left for half the number under tick 0.
    const int left = 2 * PitchTestMargin(job) + LetteringAdvance(PitchTestLabelRows(job)) / 2;
    return left + (int)std::floor(tick * RulerStep(job, ruler) + 0.5);
}

int PitchTestSheetWidth(const ComposeJob &job)
{
    int widest = 800;
    for (int r = 0; r < 2; ++r) {
        const int end = UnitColumn(job, r) + LetteringWidth(PitchTestLabelRows(job), kRulers[r].unit) +
                        2 * PitchTestMargin(job);
        widest = end > widest ? end : widest;
    }
    return widest;
}

int PitchTestHeadRows(const ComposeJob &job)
{
    if (!(job.dpi > 0)) return 0;
    return HeaderRows(job) + 2 * RulerRows(job);
}

void ComposePitchTestHead(const ComposeJob &job, unsigned *rows)
{
    const int width = job.settings.width, label = PitchTestLabelRows(job), margin = PitchTestMargin(job);
    const int count = PitchTestHeadRows(job);
    if (count <= 0) return;
    FillRows(rows, width, count, 0xFFFFFFu);
    const std::vector<std::string> lines = HeaderLines(job, HeaderColumns(job));
    for (size_t i = 0; i < lines.size(); ++i)
        DrawLettering(rows, width, count, (size_t)width, 2 * margin,
                      margin + (int)i * (CellRows(label) + margin) + LetteringAbove(label), label, lines[i].c_str(), 0);
    const int header = HeaderRows(job), ruler = RulerRows(job);
    for (int r = 0; r < 2; ++r) DrawRuler(job, r, rows + (size_t)(header + r * ruler) * width, ruler);
}
