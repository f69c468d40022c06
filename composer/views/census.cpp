// Grey, census codes and their matching costs; the pieces shared by every
// stage that runs over threads.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

#include "composer/views/disparity.h"
#include "composer/views/matching.h"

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
    auto run = [&] {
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

void GreyOf(const StereoPicture &picture, std::vector<uint8_t> *grey, int threads)
{
    grey->resize((size_t)picture.width * picture.height);
    uint8_t *out = grey->data();
    ForEachPiece(threads, picture.height, 16, [&](int from, int to) {
        const uint32_t *__restrict in = picture.pixels;
        uint8_t *__restrict o = out;
        const size_t end = (size_t)to * picture.width;
        for (size_t i = (size_t)from * picture.width; i < end; ++i) {
            const uint32_t p = in[i];
            o[i] = (uint8_t)((((p >> 16) & 255) * 77 + ((p >> 8) & 255) * 150 + (p & 255) * 29 + 128) >> 8);
        }
    });
}

namespace {

enum {
    CENSUS_HALF_WIDTH = 4,
    CENSUS_HALF_HEIGHT = 3,
    CENSUS_BITS = (2 * CENSUS_HALF_WIDTH + 1) * (2 * CENSUS_HALF_HEIGHT + 1) - 1,
};

// One row of codes: each neighbour in turn over the whole row, so the inner
// loop runs along x.  Neighbour i (rows top first, the centre left out) is
// bit CENSUS_BITS - 1 - i; the bits are gathered a byte per pixel, eight
// neighbours at a time, and each byte put in place when full.
void CensusRow(const uint8_t *grey, int width, int height, int y, uint64_t *codes, uint8_t *padded, uint8_t *bits)
{
    std::fill(codes, codes + width, 0);
    std::fill(bits, bits + width, 0);
    const uint8_t *__restrict centre = grey + (size_t)y * width;
    uint8_t *__restrict b = bits;
    int bit = CENSUS_BITS;
    for (int dy = -CENSUS_HALF_HEIGHT; dy <= CENSUS_HALF_HEIGHT; ++dy) {
        const int ny = std::min(height - 1, std::max(0, y + dy));
        const uint8_t *row = grey + (size_t)ny * width;
        // The row with its edge pixels repeated CENSUS_HALF_WIDTH times.
        for (int i = 0; i < CENSUS_HALF_WIDTH; ++i) {
            padded[i] = row[0];
            padded[CENSUS_HALF_WIDTH + width + i] = row[width - 1];
        }
        std::copy(row, row + width, padded + CENSUS_HALF_WIDTH);
        for (int dx = -CENSUS_HALF_WIDTH; dx <= CENSUS_HALF_WIDTH; ++dx) {
            if (dx == 0 && dy == 0) continue;
            const uint8_t *__restrict n = padded + CENSUS_HALF_WIDTH + dx;
            for (int x = 0; x < width; ++x) b[x] = (uint8_t)(b[x] << 1 | (n[x] < centre[x]));
            if (--bit % 8 == 0) {
                for (int x = 0; x < width; ++x) codes[x] |= (uint64_t)b[x] << bit;
                std::fill(bits, bits + width, 0);
            }
        }
    }
}

} // namespace

void CensusCodes(const uint8_t *grey, int width, int height, uint64_t *codes, int threads)
{
    ForEachPiece(threads, height, 8, [&](int from, int to) {
        std::vector<uint8_t> padded((size_t)width + 2 * CENSUS_HALF_WIDTH), bits(width);
        for (int y = from; y < to; ++y)
            CensusRow(grey, width, height, y, codes + (size_t)y * width, padded.data(), bits.data());
    });
}

namespace {

// One row of costs, the bits counted by Count (always inlined, so that the
// caller's instruction set reaches Count).
template <unsigned (*Count)(uint64_t)>
ZUL_ALWAYS_INLINE void CostRow(const uint64_t *l, const uint64_t *r, int width, int minDisparity, int count,
                               uint8_t *costs)
{
    for (int x = 0; x < width; ++x) {
        uint8_t *c = costs + (size_t)x * count;
        // Right x - d lies inside for d in [x - width + 1, x].
        const int kFirst = std::min(count, std::max(0, x - width + 1 - minDisparity));
        const int kEnd = std::min(count, x - minDisparity + 1);
        int k = 0;
        for (; k < kFirst; ++k) c[k] = MATCH_OUTSIDE_COST;
        const uint64_t code = l[x];
        const uint64_t *rx = r + x - minDisparity;
        for (; k < kEnd; ++k) c[k] = (uint8_t)Count(code ^ rx[-k]);
        for (; k < count; ++k) c[k] = MATCH_OUTSIDE_COST;
    }
}

void CostRowPlain(const uint64_t *l, const uint64_t *r, int width, int minDisparity, int count, uint8_t *costs)
{
    CostRow<BitsSet>(l, r, width, minDisparity, count, costs);
}

// The same with the processor's population count, where it has one: the
// costs are a third of the matching time without it.
ZUL_COUNT_TARGET void CostRowCounted(const uint64_t *l, const uint64_t *r, int width, int minDisparity, int count,
                                     uint8_t *costs)
{
    CostRow<CountInstruction>(l, r, width, minDisparity, count, costs);
}

} // namespace

void MatchingCosts(const uint64_t *left, const uint64_t *right, int width, int height, int minDisparity, int count,
                   uint8_t *costs, int threads, bool plain)
{
    auto row = plain || !HasCountInstruction() ? CostRowPlain : CostRowCounted;
    ForEachPiece(threads, height, 8, [&](int from, int to) {
        for (int y = from; y < to; ++y)
            row(left + (size_t)y * width, right + (size_t)y * width, width, minDisparity, count,
                costs + (size_t)y * width * count);
    });
}
