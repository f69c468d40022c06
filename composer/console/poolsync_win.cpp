// The worker pool's lock and conditions on Windows: a slim reader/writer
// lock and a condition variable (poolsync.h).
#include <windows.h>

#include "composer/console/poolsync.h"

// Treats the one pointer inside each wrapper as the system object itself, so nothing is created or
// freed here: a null pointer is the valid initial state of both. The casts below stay within that
// field only while the sizes match, hence the check at compile time.
static_assert(sizeof(SRWLOCK) == sizeof(void *) && sizeof(CONDITION_VARIABLE) == sizeof(void *),
              "the lock and the condition are one pointer each");

namespace {

SRWLOCK *SystemLock(PoolLock *lock) { return reinterpret_cast<SRWLOCK *>(&lock->state); }
CONDITION_VARIABLE *SystemCondition(PoolCondition *condition)
{
    return reinterpret_cast<CONDITION_VARIABLE *>(&condition->state);
}

} // namespace

void LockPool(PoolLock *lock) { AcquireSRWLockExclusive(SystemLock(lock)); }
void UnlockPool(PoolLock *lock) { ReleaseSRWLockExclusive(SystemLock(lock)); }

void WaitPoolCondition(PoolCondition *condition, PoolLock *lock)
{
    // INFINITE rules out a timeout; flags 0 retakes the lock exclusively, the mode LockPool took
    // it in.
    SleepConditionVariableSRW(SystemCondition(condition), SystemLock(lock), INFINITE, 0);
}

void WakeOnePoolWaiter(PoolCondition *condition) { WakeConditionVariable(SystemCondition(condition)); }
void WakeAllPoolWaiters(PoolCondition *condition) { WakeAllConditionVariable(SystemCondition(condition)); }
