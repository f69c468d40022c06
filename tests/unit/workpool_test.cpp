// The worker pool: every share of every job runs once, share 0 on the
// caller; a job begun runs beside the caller until it is finished; without
// workers everything runs on the caller.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "composer/console/workpool.h"

namespace {

// The counters are atomic because shares run on several threads at once. CountShare indexes runs
// by share, so a job here may have at most 8 shares.
struct Counts {
    std::atomic<int> runs[8];
    std::thread::id caller;
    std::atomic<int> zeroElsewhere{0};
};

void CountShare(void *context, int share, int shares)
{
    Counts *c = static_cast<Counts *>(context);
    if (share == 0 && std::this_thread::get_id() != c->caller) c->zeroElsewhere++;
    if (share < shares) c->runs[share]++;
}

} // namespace

TEST(WorkPool, EveryShareOfEveryJobRunsOnceShareZeroOnTheCaller)
{
    WorkPool *pool = StartWorkPool(4);
    ASSERT_NE(pool, nullptr);
    // With a single thread every job below would have one share, and no worker would be tested.
    ASSERT_GE(WorkPoolThreads(pool), 2);
    const int threads = WorkPoolThreads(pool);
    Counts c;
    // Before C++20 a default-constructed atomic has no defined value, so each is set before the
    // first job.
    for (auto &r : c.runs) r = 0;
    c.caller = std::this_thread::get_id();
    const int jobs = 200;
    for (int j = 0; j < jobs; ++j) RunPoolJob(pool, 1 + j % threads, CountShare, &c);
    for (int t = 0; t < threads; ++t) {
        int expected = 0;
        // Share t runs in the jobs with j % threads >= t: with 4 threads, 200, 150, 100 and 50
        // times for shares 0 to 3.
        for (int j = 0; j < jobs; ++j) expected += t < 1 + j % threads;
        EXPECT_EQ(c.runs[t].load(), expected) << "share " << t;
    }
    EXPECT_EQ(c.zeroElsewhere.load(), 0);
    StopWorkPool(pool);
}

TEST(WorkPool, ABegunJobRunsUntilFinishedAndNoPoolRunsOnTheCaller)
{
    WorkPool *pool = StartWorkPool(2);
    ASSERT_NE(pool, nullptr);
    Counts c;
    for (auto &r : c.runs) r = 0;
    c.caller = std::this_thread::get_id();
    BeginPoolJob(pool, 2, CountShare, &c);
    // The counts are read, and c may go away, only once this has returned.
    FinishPoolJob(pool);
    EXPECT_EQ(c.runs[0].load(), 0) << "the caller ran no share";
    EXPECT_EQ(c.runs[1].load(), 1);
    StopWorkPool(pool);

    EXPECT_EQ(StartWorkPool(1), nullptr);
    EXPECT_EQ(WorkPoolThreads(nullptr), 1);
    // Adds to the same counts, so the 1 expected below relies on share 0 not having run before.
    RunPoolJob(nullptr, 1, CountShare, &c);
    EXPECT_EQ(c.runs[0].load(), 1);
    StopWorkPool(nullptr);
}
