// The worker pool.
#include "composer/console/workpool.h"

#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>

#include "base/check.h"

namespace {
enum { MAX_POOL_THREADS = 64 };
}

struct WorkPool {
    std::mutex lock;
    std::condition_variable wake, done;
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
    std::unique_lock<std::mutex> hold(p.lock);
    long long seen = 0;
    for (;;) {
        p.wake.wait(hold, [&] { return p.stop || p.job != seen; });
        if (p.stop) return;
        seen = p.job;
        const int shares = p.shares;
        ShareWork work = p.work;
        void *context = p.context;
        hold.unlock();
        if (t < shares) work(context, t, shares);
        hold.lock();
        if (--p.busy == 0) p.done.notify_one();
    }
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
    ZUL_CHECK(shares <= WorkPoolThreads(pool));
    if (!pool || shares < 2) return;
    {
        std::lock_guard<std::mutex> hold(pool->lock);
        ZUL_CHECK(pool->busy == 0);
        pool->shares = shares;
        pool->work = work;
        pool->context = context;
        pool->busy = pool->running;
        ++pool->job;
    }
    pool->wake.notify_all();
}

void FinishPoolJob(WorkPool *pool)
{
    if (!pool) return;
    std::unique_lock<std::mutex> hold(pool->lock);
    pool->done.wait(hold, [pool] { return pool->busy == 0; });
}

void RunPoolJob(WorkPool *pool, int shares, ShareWork work, void *context)
{
    if (shares < 1) return;
    BeginPoolJob(pool, shares, work, context);
    work(context, 0, shares);
    if (shares > 1) FinishPoolJob(pool);
}

void StopWorkPool(WorkPool *pool)
{
    if (!pool) return;
    {
        std::lock_guard<std::mutex> hold(pool->lock);
        pool->stop = 1;
    }
    pool->wake.notify_all();
    for (int t = 1; t <= pool->running; ++t) pool->threads[t].join();
    delete pool;
}
