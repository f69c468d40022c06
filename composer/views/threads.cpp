// Work over threads: pieces of a range, and chunks in a wavefront.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

#include "composer/views/disparity.h"
#include "composer/views/matching.h"

namespace {

// Helper threads kept from one call to the next: starting and ending
// threads costs more than many a stage's work (a millisecond for 15 on a
// busy machine, and some 25 stages to an estimation).  One call at a time
// has them; a call made while they are taken (by another estimation, or
// from inside a piece) starts threads of its own.  They are ended and
// joined when the program exits: a helper still waking (it was offered a
// job that others had done) while the process ends makes a system call in
// the middle of the exit, which Wine answers with a crash or a message of
// its own on the error output.  The pool is never freed, so no helper
// waits on a lock that is gone.
struct PoolJob {
    const std::function<void()> *run;
    int wanted;          // helpers to take part
    int started = 0;     // helpers that took part
    int finished = 0;    // of them, those done
    bool closed = false; // the caller is done: no helper starts any more
};

struct HelperPool {
    std::mutex lock;
    std::condition_variable offered, done;
    PoolJob *job = nullptr;
    bool endsAtExit = false;
    bool ending = false;   // the program exits: the helpers return
    int helpers = 0;
    std::thread threads[DISPARITY_MAX_THREADS];
};

HelperPool &Pool()
{
    static HelperPool *pool = new HelperPool;
    return *pool;
}

void HelpWithJobs()
{
    HelperPool &pool = Pool();
    std::unique_lock<std::mutex> hold(pool.lock);
    for (;;) {
        pool.offered.wait(hold, [&] {
            return pool.ending || (pool.job && !pool.job->closed && pool.job->started < pool.job->wanted);
        });
        if (pool.ending) return;
        PoolJob *job = pool.job;
        ++job->started;
        hold.unlock();
        (*job->run)();
        hold.lock();
        ++job->finished;
        pool.done.notify_all();
    }
}

// At exit (no job runs then): every helper returns and is joined.
void EndHelpers()
{
    HelperPool &pool = Pool();
    {
        std::lock_guard<std::mutex> hold(pool.lock);
        pool.ending = true;
    }
    pool.offered.notify_all();
    for (int t = 0; t < pool.helpers; ++t)
        if (pool.threads[t].joinable()) pool.threads[t].join();
}

// run() on `helpers` more threads besides the caller's, from the pool where
// it is free; false when it is taken (or the program exits).
bool RunWithPool(const std::function<void()> &run, int helpers)
{
    HelperPool &pool = Pool();
    PoolJob job;
    job.run = &run;
    {
        std::lock_guard<std::mutex> hold(pool.lock);
        if (pool.job || pool.ending) return false;
        if (!pool.endsAtExit) {
            if (std::atexit(EndHelpers) != 0) return false;
            pool.endsAtExit = true;
        }
        for (; pool.helpers < helpers; ++pool.helpers) {
            try {
                pool.threads[pool.helpers] = std::thread(HelpWithJobs);
            } catch (...) {
                break;  // fewer threads: the same pieces, the same result
            }
        }
        job.wanted = std::min(helpers, pool.helpers);
        pool.job = &job;
    }
    pool.offered.notify_all();
    run();
    std::unique_lock<std::mutex> hold(pool.lock);
    job.closed = true;
    pool.done.wait(hold, [&] { return job.finished == job.started; });
    pool.job = nullptr;
    return true;
}

} // namespace

void ForEachPiece(int threads, int count, int piece, const std::function<void(int, int)> &work)
{
    if (count <= 0) return;
    if (piece < 1) piece = 1;
    const int pieces = (count + piece - 1) / piece;
    std::atomic<int> next(0);
    // A piece that fails (no memory for its buffers) stops the others from
    // starting new pieces; its exception is thrown again on the caller's
    // thread once all have ended.
    std::mutex failing;
    std::exception_ptr failure;
    const std::function<void()> run = [&] {
        try {
            for (int p; (p = next.fetch_add(1)) < pieces;) work(p * piece, std::min(count, (p + 1) * piece));
        } catch (...) {
            next.store(pieces);
            std::lock_guard<std::mutex> hold(failing);
            if (!failure) failure = std::current_exception();
        }
    };
    int helpers = std::min(threads, pieces) - 1;
    if (helpers > DISPARITY_MAX_THREADS - 1) helpers = DISPARITY_MAX_THREADS - 1;
    if (helpers <= 0) {
        run();
    } else if (!RunWithPool(run, helpers)) {
        std::thread started[DISPARITY_MAX_THREADS];
        int running = 0;
        for (; running < helpers; ++running) {
            try {
                started[running] = std::thread(run);
            } catch (...) {
                break;  // fewer threads: the same pieces, the same result
            }
        }
        run();
        for (int t = 0; t < running; ++t) started[t].join();
    }
    if (failure) std::rethrow_exception(failure);
}

void ForEachWavefront(int threads, int chunks, int steps, const std::function<void(int, int)> &work,
                      const std::function<void(int)> &stepDone)
{
    if (chunks <= 0 || steps <= 0) return;
    // Per chunk, on a cache line of its own (the threads look at their
    // neighbours' all the time): the steps it has finished, and whether a
    // thread is on it.
    struct alignas(64) ChunkState {
        std::atomic<int> done;
        std::atomic<bool> busy;
    };
    std::unique_ptr<ChunkState[]> state(new ChunkState[chunks]);
    for (int c = 0; c < chunks; ++c) {
        state[c].done.store(0);
        state[c].busy.store(false);
    }
    auto done = [&](int c) -> std::atomic<int> & { return state[c].done; };
    auto busy = [&](int c) -> std::atomic<bool> & { return state[c].busy; };
    std::atomic<long long> finished(0);
    std::atomic<bool> failed(false);
    const long long all = (long long)chunks * steps;
    auto ready = [&](int c, int step) {
        return step < steps && (c == 0 || done(c - 1).load(std::memory_order_acquire) > step) &&
               (c == chunks - 1 || done(c + 1).load(std::memory_order_acquire) >= step);
    };
    // A worker that finds nothing to do looks again a few times, then
    // sleeps until a chunk moves on (or a millisecond has passed): on a
    // machine whose cores are all taken, workers that only waited would
    // keep from its core the thread whose chunk they wait for.
    std::mutex sleeping;
    std::condition_variable moved;
    std::atomic<int> sleepers(0);
    const int looks = 50;
    auto wakeSleepers = [&] {
        if (sleepers.load() == 0) return;
        std::lock_guard<std::mutex> hold(sleeping);
        moved.notify_all();
    };
    const int workers = std::max(1, std::min(threads, chunks));
    // Each worker looks first at its own stretch of chunks, left to right,
    // so that a thread mostly keeps to the same columns.
    ForEachPiece(workers, workers, 1, [&](int worker, int) {
        const int own = (int)((long long)worker * chunks / workers);
        int idle = 0;
        while (finished.load() < all && !failed.load()) {
            const long long before = finished.load();
            bool moving = false;
            for (int n = 0; n < chunks && !moving; ++n) {
                const int c = (own + n) % chunks;
                if (!ready(c, done(c).load(std::memory_order_acquire)) || busy(c).exchange(true)) continue;
                // Only the thread that holds the chunk moves its step on.
                const int step = done(c).load(std::memory_order_acquire);
                moving = ready(c, step);
                try {
                    if (moving) work(c, step);
                    if (moving) done(c).store(step + 1, std::memory_order_release);
                    busy(c).store(false, std::memory_order_release);
                    if (!moving) continue;
                    finished.fetch_add(1);
                    wakeSleepers();
                    if (c == chunks - 1 && stepDone) stepDone(step);
                } catch (...) {
                    failed.store(true);
                    busy(c).store(false);
                    wakeSleepers();
                    throw;
                }
            }
            if (moving) {
                idle = 0;
            } else if (++idle < looks) {
                std::this_thread::yield();
            } else {
                std::unique_lock<std::mutex> hold(sleeping);
                ++sleepers;
                moved.wait_for(hold, std::chrono::milliseconds(1),
                               [&] { return finished.load() != before || failed.load(); });
                --sleepers;
            }
        }
    });
}

