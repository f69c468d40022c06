// ZUL_Wait: the paced wait of a running program, which keeps the windows
// alive and ends early at a stop request.
#include "base/base.h"

// The stop request is a flag, not a message, so the wait wakes at least this
// often to look at it.
static const DWORD kStopPollMs = 5;

/* Dispatches the worker thread's messages for milliseconds (0 or less: once)
 * and returns 0, or 1 as soon as a stop request is set (at once when it is
 * set already).  Worker thread. */
extern "C" int ZUL_Wait(int milliseconds)
{
    const unsigned int start = MillisecondClock();
    const unsigned int span = milliseconds > 0 ? static_cast<unsigned int>(milliseconds) : 0u;
    for (;;) {
        if (ZUL_StopRequested())
            return 1;
        ZUL_PumpMessages();
        if (ZUL_StopRequested())
            return 1;
        const unsigned int elapsed = MillisecondClock() - start;
        if (elapsed >= span)
            return 0;
        DWORD nap = span - elapsed < kStopPollMs ? span - elapsed : kStopPollMs;
        MsgWaitForMultipleObjectsEx(0, nullptr, nap, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
}
