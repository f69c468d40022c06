// The lock and the conditions the worker pool waits on.  On Windows they
// are the system's slim reader/writer lock and condition variable: the
// standard library's mutex and condition variable of the mingw-w64 threads
// wait on kernel objects, which under Wine is a round trip to the Wine
// server for every wait and wake (about a millisecond for a job of eight
// threads), where the system's wait in the process.  Elsewhere they are the
// standard library's.  Platform-free callers.
#ifndef ZUL_CONSOLE_POOLSYNC_H
#define ZUL_CONSOLE_POOLSYNC_H

#ifdef _WIN32
// An SRWLOCK and a CONDITION_VARIABLE, each one pointer, zero when new.
struct PoolLock {
    void *state = nullptr;
};
struct PoolCondition {
    void *state = nullptr;
};
void LockPool(PoolLock *lock);
void UnlockPool(PoolLock *lock);
// Unlocks, waits to be woken (or wakes for no reason: callers test their
// condition again), locks again.
void WaitPoolCondition(PoolCondition *condition, PoolLock *lock);
void WakeOnePoolWaiter(PoolCondition *condition);
void WakeAllPoolWaiters(PoolCondition *condition);
#else
#include <condition_variable>
#include <mutex>

struct PoolLock {
    std::mutex mutex;
};
struct PoolCondition {
    std::condition_variable variable;
};
inline void LockPool(PoolLock *lock) { lock->mutex.lock(); }
inline void UnlockPool(PoolLock *lock) { lock->mutex.unlock(); }
inline void WaitPoolCondition(PoolCondition *condition, PoolLock *lock)
{
    std::unique_lock<std::mutex> hold(lock->mutex, std::adopt_lock);
    condition->variable.wait(hold);
    hold.release();
}
inline void WakeOnePoolWaiter(PoolCondition *condition) { condition->variable.notify_one(); }
inline void WakeAllPoolWaiters(PoolCondition *condition) { condition->variable.notify_all(); }
#endif

#endif
