// The lines zulcompose writes about a run: the warnings before it composes
// (views left black, pictures not shown, view runs of a single column, a
// pitch the sheet cannot have), sizes beyond a limit, and the summary line.
#include "composer/console/cmdline.h"

#include <cmath>
#include <cstdio>

int ComposeWarnings(const ComposeJob &job, char (*lines)[160], int capacity)
{
    const ComposeSettings &s = job.settings;
    const char *unit = s.print ? "pixels" : "sub-pixels";
    const char *views = s.viewNum == 1 ? "view" : "views";
    int n = 0;
    if (job.kind == JOB_PITCH_TEST) {
        // The bands below one column per view print with the period of the
        // view count, not the pitch of their label.
        int below = 0;
        while (below < job.bands && PrintedPeriod(s, PitchTestPitch(job, below)) != PitchTestPitch(job, below)) ++below;
        if (below > 0 && n < capacity)
            std::snprintf(lines[n++], 160,
                          "zulcompose: warning: %d of %d bands are below one column per view (%d %s): they print "
                          "with a period of %d %s",
                          below, job.bands, s.viewNum, views, s.viewNum, unit);
        return n;
    }
    if (job.kind != JOB_COMPOSE) return 0;
    auto range = [](const char *what, int first, int last, char *text, size_t size) {
        if (first == last) std::snprintf(text, size, "%s %d", what, first);
        else std::snprintf(text, size, "%ss %d to %d", what, first, last);
    };
    char which[64];
    if (s.viewNum > s.picNum && n < capacity) {
        range("view", s.picNum, s.viewNum - 1, which, sizeof which);
        std::snprintf(lines[n++], 160, "zulcompose: warning: %d views of %d pictures: %s black", s.viewNum, s.picNum,
                      which);
    }
    if (s.picNum > s.viewNum && n < capacity) {
        range("picture", s.viewNum, s.picNum - 1, which, sizeof which);
        std::snprintf(lines[n++], 160, "zulcompose: warning: %d pictures under %d views: %s not shown", s.picNum,
                      s.viewNum, which);
    }
    // A run of a view is floor(dt) or more columns (one when dt < 1); the gap
    // blanks all but at least the run's last column, so from floor(dt) - 1 on
    // the shortest runs keep that column alone.  In doubles: no gap overflows.
    const double dt = s.pitch / s.viewNum;
    if (s.gap > 0 && (double)s.gap + 1 >= std::floor(dt) && n < capacity)
        std::snprintf(lines[n++], 160,
                      "zulcompose: warning: a gap of %d leaves view runs of 1 column (a view is %.10g columns wide)",
                      s.gap, dt);
    const double period = PrintedPeriod(s, s.pitch);
    if (period != s.pitch && n < capacity) {
        char lpi[80] = "";
        if (job.dpi > 0)
            std::snprintf(lpi, sizeof lpi, " (%.10g lpi at %.10g dpi)", LinesPerInch(job, period), job.dpi);
        std::snprintf(lines[n++], 160,
                      "zulcompose: warning: pitch %.10g %s, below one column per view (%d %s): the sheet's "
                      "period is %.10g %s%s",
                      s.pitch, unit, s.viewNum, views, period, unit, lpi);
    }
    return n;
}

double PrintedPeriod(const ComposeSettings &s, double pitch) { return pitch < s.viewNum ? (double)s.viewNum : pitch; }

void SizeBeyondLimit(unsigned long long bytes, unsigned long long limit, char *text, size_t size)
{
    const unsigned long long mb = (bytes + (1ULL << 19)) >> 20, limitMb = (limit + (1ULL << 19)) >> 20;
    if (mb != limitMb) std::snprintf(text, size, "%llu MB, more than the %llu MB", mb, limitMb);
    else std::snprintf(text, size, "%llu bytes, more than the %llu bytes", bytes, limit);
}

void SummaryLine(const ComposeJob &job, double seconds, char *text, size_t size)
{
    const ComposeSettings &s = job.settings;
    const char *unit = s.print ? "pixels" : "sub-pixels";
    char pitch[120];
    if (job.kind == JOB_PITCH_TEST)
        std::snprintf(pitch, sizeof pitch, "pitch test of %d bands, %.10g to %.10g %s", job.bands, job.from,
                      PitchTestPitch(job, job.bands - 1), unit);
    else std::snprintf(pitch, sizeof pitch, "pitch %.10g %s", s.pitch, unit);
    char resolution[80] = "";
    if (job.lpi > 0) std::snprintf(resolution, sizeof resolution, ", %.10g lpi at %.10g dpi", job.lpi, job.dpi);
    else if (job.dpi > 0) std::snprintf(resolution, sizeof resolution, ", %.10g dpi", job.dpi);
    char views[120];
    SynthesisSummary(job, views, sizeof views);
    std::snprintf(text, size, "zulcompose: %d x %d, %s%s%s, %.2f s", s.width, s.height, pitch, resolution, views,
                  seconds);
}
