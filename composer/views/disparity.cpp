// Depth from a pair: the working scale, the range, the checks of what can be
// matched, and the stages in order.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <new>
#include <thread>

#include "composer/views/disparity.h"
#include "composer/views/matching.h"

namespace {

// Turns two pictures of equal size into disparity maps, for the left picture, the right one or
// both. The input is checked first, then the range is taken from the options or surveyed, and a
// Plan settles the working size and, if need be, a narrower range. Matching, checking and filling
// run at the working size, and the maps are brought back to full size last. Every stage reports
// through one message buffer, where a later text replaces an earlier one.
const int MIN_SIZE = 16;             // pictures narrower or lower cannot be matched
const int MIN_WORK_WIDTH = 160;      // a working scale never goes below this width
const int MEDIAN_RADIUS = 5;

const float MIN_TEXTURED_SHARE = 0.01f;  // below: nothing to match

// Does nothing without a buffer; a text that is too long is cut to size and still terminated.
void Say(char *message, int size, const char *format, ...)
{
    if (!message || size < 1) return;
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, (size_t)size, format, args);
    va_end(args);
}

int ThreadsOf(const DisparityOptions &o)
{
    int t = o.threads;
    // The library may answer 0 when it cannot tell, hence the lower bound of 1 below.
    if (t <= 0) t = (int)std::thread::hardware_concurrency();
    return std::max(1, std::min(t, (int)DISPARITY_MAX_THREADS));
}

// Fills what the check removed and smooths it along the picture's edges.
void CompleteMap(DisparityMap *map, const StereoPicture &guide, int threads)
{
    // The mask has to be taken before the fill, after which a filled pixel can no longer be told
    // from a matched one.
    std::vector<uint8_t> filled(map->values.size());
    for (size_t i = 0; i < filled.size(); ++i) filled[i] = std::isnan(map->values[i]);
    FillFromBackground(map, threads);
    WeightedMedian(map, guide, &filled, MEDIAN_RADIUS, threads);
}

// Share of pixels with some local contrast.
float TexturedShare(const StereoPicture &p, int threads)
{
    std::vector<uint8_t> grey;
    GreyOf(p, &grey, threads);
    const int w = p.width, h = p.height;
    std::vector<size_t> textured(h, 0);
    // The last row is left out because each pixel is compared with the one below it. Every row has
    // its own counter, so pieces running at once never add to the same one.
    ForEachPiece(threads, h - 1, 16, [&](int from, int to) {
        for (int y = from; y < to; ++y)
            for (int x = 0; x + 1 < w; ++x) {
                const uint8_t *g = grey.data() + (size_t)y * w + x;
                // Steps of 1 to the right and 2 downwards add up to 3 and count as texture; a
                // single step of 2 does not.
                textured[y] += std::abs(g[0] - g[1]) + std::abs(g[0] - g[w]) >= 3;
            }
    });
    size_t all = 0;
    for (size_t n : textured) all += n;
    // Needs a width and height of at least 2, which the MIN_SIZE test in Estimate ensures before
    // this is called.
    return (float)all / (float)((size_t)(w - 1) * (h - 1));
}

// The range stays in full-size pixels whatever the working size; it is scaled by workWidth / width
// where it is used.
struct Plan {
    int workWidth, workHeight;
    int minDisparity, maxDisparity;  // full size
    bool bounded;
};

// How far the matching of plan's range at its working size goes beyond the
// disparities a pass may search and the volume (a smaller one for large
// pictures, whose callers hold large pictures and maps besides): 1 or less
// when within.
double OverBudget(int width, int height, const DisparityOptions &o, const Plan &plan)
{
    const double f = (double)plan.workWidth / width;
    // Rounded outwards like the range Estimate hands to the matching, so both count the same
    // disparities: at half size -10:50 becomes -5:25, which is 31.
    const double count = std::ceil(plan.maxDisparity * f) - std::floor(plan.minDisparity * f) + 1;
    const double large = (double)width * height > o.fullSizePixels;
    const double volume = large ? DISPARITY_MAX_SCALED_VOLUME : DISPARITY_MAX_VOLUME;
    return std::max(count / DISPARITY_MAX_RANGE, (double)plan.workWidth * plan.workHeight * count / volume);
}

// The working size for a range: within the pixel budget, the volume and the
// disparities a pass may search.
void ChooseWorkSize(int width, int height, const DisparityOptions &o, Plan *plan)
{
    // The square root is there because pixels grow with the square of the scale: four times the
    // budget gives 0.5. Pictures are never enlarged.
    double s = std::min(1.0, std::sqrt((double)std::max(1, o.fullSizePixels) / ((double)width * height)));
    for (int round = 0; round < 8; ++round) {
        plan->workWidth = std::max(1, (int)std::lround(width * s));
        plan->workHeight = std::max(1, (int)std::lround(height * s));
        const double over = OverBudget(width, height, o, *plan);
        if (over <= 1 || plan->workWidth <= MIN_WORK_WIDTH) break;
        // Width, height and disparity count all shrink with the scale, so a volume 8 times too
        // large asks for half the size. Each round takes off at least 3 percent unless that would
        // pass MIN_WORK_WIDTH. What is still over after the last round is left to BoundRange.
        s *= std::max(std::min(0.97, 1 / std::cbrt(over)), (double)MIN_WORK_WIDTH / plan->workWidth);
    }
}

// A range wider than the working scale can search is cut about its middle.
void BoundRange(int width, int height, const DisparityOptions &o, Plan *plan)
{
    const double over = OverBudget(width, height, o, *plan);
    if (over <= 1) return;
    // With 0:400 and twice the budget, the span is 198 about the middle 200, giving 101:299. The 2
    // taken off makes allowance for counting both ends and for rounding outwards.
    const int span = (int)((plan->maxDisparity - plan->minDisparity) / over) - 2;
    const int middle = plan->minDisparity + (plan->maxDisparity - plan->minDisparity) / 2;
    plan->minDisparity = middle - span / 2;
    plan->maxDisparity = plan->minDisparity + span;
    plan->bounded = true;
}

int Estimate(const StereoPicture &left, const StereoPicture &right, const DisparityOptions &options,
             DisparityMap *leftMap, DisparityMap *rightMap, char *message, int size, DisparityReport *report,
             DisparityStages *stages)
{
    const int width = left.width, height = left.height, threads = ThreadsOf(options);
    // Comes before the texture test, which reads neighbouring pixels and divides by the size less
    // one.
    if (!left.pixels || !right.pixels || width < MIN_SIZE || height < MIN_SIZE) {
        Say(message, size, "the pictures are too small to match (at least %d x %d pixels)", MIN_SIZE, MIN_SIZE);
        return DISPARITY_BAD_INPUT;
    }
    if (right.width != width || right.height != height) {
        Say(message, size, "the pictures differ in size (%d x %d and %d x %d)", width, height, right.width,
            right.height);
        return DISPARITY_BAD_INPUT;
    }
    // Equal ends pass: they ask for a single disparity.
    if (options.rangeGiven && options.minDisparity > options.maxDisparity) {
        Say(message, size, "the disparity range %d:%d is empty", options.minDisparity, options.maxDisparity);
        return DISPARITY_BAD_INPUT;
    }
    if (TexturedShare(left, threads) < MIN_TEXTURED_SHARE || TexturedShare(right, threads) < MIN_TEXTURED_SHARE) {
        Say(message, size, "nothing to match: the pictures are flat");
        return DISPARITY_FLAT;
    }
    Plan plan = {};
    if (options.rangeGiven) {
        plan.minDisparity = options.minDisparity;
        plan.maxDisparity = options.maxDisparity;
    } else {
        const RangeSurvey survey = SurveyRange(left, right, threads, options.workspace);
        if (survey.status == DISPARITY_NOT_RECTIFIED) {
            Say(message, size, "the pair is not rectified: its rows are about %d pixels apart", survey.rowOffset);
            return survey.status;
        }
        // Any other status is passed on to the caller under this one text.
        if (survey.status) {
            Say(message, size, "the pictures do not match (%.0f %% of the pixels found in the other picture)",
                survey.matched * 100);
            return survey.status;
        }
        plan.minDisparity = survey.minDisparity;
        plan.maxDisparity = survey.maxDisparity;
    }
    // Beyond the width nothing can match.
    const int requestedMin = plan.minDisparity, requestedMax = plan.maxDisparity;
    plan.minDisparity = std::max(plan.minDisparity, -(width - 1));
    plan.maxDisparity = std::min(plan.maxDisparity, width - 1);
    // Set afresh here; BoundRange can only turn it on, so it also records a cut made at the
    // picture width.
    plan.bounded = plan.minDisparity != requestedMin || plan.maxDisparity != requestedMax;
    // The size is chosen first, so that the range is cut only when shrinking the pictures was not
    // enough.
    ChooseWorkSize(width, height, options, &plan);
    BoundRange(width, height, options, &plan);
    if (options.rangeGiven) {
        // The survey compares the rows when it finds the range; a range
        // given is no reason to match rows that do not correspond.
        const int apart = RowsApart(left, right, plan.minDisparity, plan.maxDisparity, threads);
        if (apart) {
            Say(message, size, "the pair is not rectified: its rows are about %d pixels apart", apart);
            return DISPARITY_NOT_RECTIFIED;
        }
    }
    // A note rather than a failure: the matching goes on, and the text remains if nothing later
    // replaces it.
    if (plan.bounded)
        Say(message, size, "the disparity range %d:%d is bounded to %d:%d", requestedMin, requestedMax,
            plan.minDisparity, plan.maxDisparity);

    const int w = plan.workWidth, h = plan.workHeight;
    const bool scaled = w != width || h != height;
    // These own the pixels that workLeft and workRight point to, so they must live until the maps
    // are upsampled.
    std::vector<uint32_t> smallLeft, smallRight;
    StereoPicture workLeft = left, workRight = right;
    if (scaled) {
        ShrinkPicture(left, w, h, &smallLeft, threads);
        ShrinkPicture(right, w, h, &smallRight, threads);
        workLeft = {w, h, smallLeft.data()};
        workRight = {w, h, smallRight.data()};
    }
    // Taken from the rounded width, not from the scale asked for, so that disparities fit the
    // pictures really matched.
    const double f = (double)w / width;
    // A width of 1000 worked at 333 turns -10:50 into -4:17, passed on as 22 disparities from -4.
    const int minWork = (int)std::floor(plan.minDisparity * f), maxWork = (int)std::ceil(plan.maxDisparity * f);
    DisparityMap l, r;
    MatchPair(workLeft, workRight, minWork, maxWork - minWork + 1, threads, options.workspace, &l, &r);
    // Copied before the check, which works on the map in place.
    if (stages) stages->raw = l;
    const float matched = CheckMaps(&l, &r, threads);
    if (stages) stages->checked = l;
    // The raw and checked stages are already stored here, so a caller can look at them even after
    // this failure.
    if (matched < MinMatchedShare()) {
        Say(message, size, "the pictures do not match (%.0f %% of the pixels found in the other picture)",
            matched * 100);
        return DISPARITY_NO_MATCH;
    }
    if (stages) {
        // Filled on a copy, because CompleteMap fills and smooths the working map in one go and
        // leaves no state in between.
        stages->filled = l;
        FillFromBackground(&stages->filled, threads);
    }
    CompleteMap(&l, workLeft, threads);
    // The factor 1 / f turns disparities counted in working pixels into full-size ones: at half
    // size, 12 becomes 24.
    if (leftMap && scaled) UpsampleGuided(l, workLeft, left, (float)(1 / f), leftMap, threads);
    else if (leftMap) *leftMap = std::move(l);
    if (rightMap) {
        // The right map is completed only on request, guided by its own picture.
        CompleteMap(&r, workRight, threads);
        if (scaled) UpsampleGuided(r, workRight, right, (float)(1 / f), rightMap, threads);
        else *rightMap = std::move(r);
    }
    // Filled only on success, with the range in full-size pixels after any cut.
    if (report) {
        report->minDisparity = plan.minDisparity;
        report->maxDisparity = plan.maxDisparity;
        report->workWidth = w;
        report->workHeight = h;
        report->rangeBounded = plan.bounded;
        report->matchedShare = matched;
    }
    return 0;
}

} // namespace

// Clears the message first, so an empty text afterwards means there was nothing to say, and turns
// a failed allocation into a status. Returns 0 on success.
int EstimateDisparity(const StereoPicture &left, const StereoPicture &right, const DisparityOptions &options,
                      DisparityMap *leftMap, DisparityMap *rightMap, char *message, int messageSize,
                      DisparityReport *report, DisparityStages *stages)
{
    Say(message, messageSize, "%s", "");
    try {
        return Estimate(left, right, options, leftMap, rightMap, message, messageSize, report, stages);
    } catch (const std::bad_alloc &) {
        Say(message, messageSize, "not enough memory to match the pictures");
        return DISPARITY_NO_MEMORY;
    }
}
