// The labels of a pitch test's bands: each band's pitch, with --dpi also the
// lens's lines per inch, in as few decimals as tell the bands apart.
#include "composer/console/cmdline.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Decimals needed to write x exactly enough, at most 6.
int DecimalsOf(double x)
{
    int p = 0;
    double scaled = std::fabs(x);
    while (p < 6 && std::fabs(scaled - std::round(scaled)) > 1e-7 * (scaled > 1 ? scaled : 1)) {
        scaled *= 10;
        ++p;
    }
    return p;
}

} // namespace

double LinesPerInch(const ComposeJob &job, double pitch) { return (job.settings.print ? 1.0 : 3.0) * job.dpi / pitch; }

double PitchTestPitch(const ComposeJob &job, int band) { return job.from + band * job.step; }

int LpiDecimals(const ComposeJob &job)
{
    // The fewest decimals (1 to 6) that tell every band from the next.
    int decimals = 1;
    for (; decimals < 6; ++decimals) {
        int apart = 1;
        char previous[64] = "", current[64];
        for (int band = 0; band < job.bands && apart; ++band) {
            std::snprintf(current, sizeof current, "%.*f", decimals, LinesPerInch(job, PitchTestPitch(job, band)));
            apart = band == 0 || std::strcmp(current, previous) != 0;
            std::memcpy(previous, current, sizeof previous);
        }
        if (apart) break;
    }
    return decimals;
}

void PitchTestLabel(const ComposeJob &job, int band, char *text, size_t size)
{
    int decimals = DecimalsOf(job.from);
    int byStep = DecimalsOf(job.step);
    if (byStep > decimals) decimals = byStep;
    const double pitch = PitchTestPitch(job, band);
    if (job.dpi > 0)
        std::snprintf(text, size, "%.*f %.*f lpi", decimals, pitch, LpiDecimals(job), LinesPerInch(job, pitch));
    else std::snprintf(text, size, "%.*f", decimals, pitch);
}
