// The worker pool.
#include "composer/console/workpool.h"

#include <new>
#include <thread>

#include "composer/console/internal.h"
#include "composer/console/poolsync.h"

namespace {
enum { MAX_POOL_THREADS = 64 };
}

// The lock guards the job's fields, busy and stop. Worker t sits in threads[t]; threads[0] stays
// empty because share 0 is the caller's.
struct WorkPool {
    PoolLock lock;
    PoolCondition wake, done;
    std::thread threads[MAX_POOL_THREADS];
    int running = 0;            // workers 1 .. running wait for jobs
    long long job = 0;          // number of the job posted last
    int stop = 0;
    int busy = 0;               // workers still on the job
    int shares = 0;
    ShareWork work = nullptr;
    void *context = nullptr;
};

namespace {

void WorkerLoop(WorkPool *pool, int t)
{
    WorkPool &p = *pool;
    LockPool(&p.lock);
    // Job numbers start at 1, so a worker that first gets the lock after a job was posted still
    // takes it.
    long long seen = 0;
    for (;;) {
        while (!p.stop && p.job == seen) WaitPoolCondition(&p.wake, &p.lock);
        // stop wins over a new job, so a posted job must be waited for with FinishPoolJob before
        // StopWorkPool.
        if (p.stop) break;
        seen = p.job;
        // Copied under the lock, because the share runs without it.
        const int shares = p.shares;
        ShareWork work = p.work;
        void *context = p.context;
        UnlockPool(&p.lock);
        // Workers beyond the shares do no work but still count themselves out: with 3 shares on 7
        // workers, 3 to 7 only report.
        if (t < shares) work(context, t, shares);
        LockPool(&p.lock);
        if (--p.busy == 0) WakeOnePoolWaiter(&p.done);
    }
    UnlockPool(&p.lock);
}

} // namespace

WorkPool *StartWorkPool(int threads)
{
    if (threads < 2) return nullptr;
    if (threads > MAX_POOL_THREADS) threads = MAX_POOL_THREADS;
    WorkPool *pool = new (std::nothrow) WorkPool;
    if (!pool) return nullptr;
    for (int t = 1; t < threads; ++t) {
        try {
            // The constructor throws when the system gives no thread; the pool then keeps the
            // workers already started.
            pool->threads[t] = std::thread(WorkerLoop, pool, t);
        } catch (...) {
            break;
        }
        pool->running = t;
    }
    if (pool->running == 0) {
        delete pool;
        return nullptr;
    }
    return pool;
}

int WorkPoolThreads(const WorkPool *pool)
{
    return pool ? pool->running + 1 : 1;
}

void BeginPoolJob(WorkPool *pool, int shares, ShareWork work, void *context)
{
    // Tested before the null return: without a pool only one share is allowed.
    ZUL_CHECK(shares <= WorkPoolThreads(pool));
    if (!pool || shares < 2) return;
    LockPool(&pool->lock);
    ZUL_CHECK(pool->busy == 0);
    pool->shares = shares;
    pool->work = work;
    pool->context = context;
    // Counts every worker, not shares - 1, as each one wakes and decrements it.
    pool->busy = pool->running;
    ++pool->job;
    UnlockPool(&pool->lock);
    WakeAllPoolWaiters(&pool->wake);
}

void FinishPoolJob(WorkPool *pool)
{
    if (!pool) return;
    LockPool(&pool->lock);
    while (pool->busy != 0) WaitPoolCondition(&pool->done, &pool->lock);
    UnlockPool(&pool->lock);
}

void RunPoolJob(WorkPool *pool, int shares, ShareWork work, void *context)
{
    if (shares < 1) return;
    BeginPoolJob(pool, shares, work, context);
    work(context, 0, shares);
    // A single share was never posted, so there is nothing to wait for.
    if (shares > 1) FinishPoolJob(pool);
}

void StopWorkPool(WorkPool *pool)
{
    if (!pool) return;
    LockPool(&pool->lock);
    pool->stop = 1;
    UnlockPool(&pool->lock);
    WakeAllPoolWaiters(&pool->wake);
    // The workers use the pool's lock until they end, so all are joined before it is freed.
    for (int t = 1; t <= pool->running; ++t) pool->threads[t].join();
    delete pool;
}
