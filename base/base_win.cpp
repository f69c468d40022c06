// The run-control flags, the locks, the stop request and the two message
// pumps: the bottom of the framework, used by every layer.
#include "base/base.h"

AppState App;

std::atomic<int32_t> StartRequest{0};
std::atomic<int32_t> RunActive{0};
std::atomic<int32_t> StopRequest{0};
std::atomic<int32_t> QuitState{0};
std::atomic<int32_t> WorkerEndRequest{0};

AppCallbacks AppCalls;

static std::atomic<int32_t> locksAbandoned{0};

static BOOL CALLBACK InitLockSection(PINIT_ONCE, PVOID lock, PVOID *)
{
    InitializeCriticalSection(&static_cast<ZulLock *>(lock)->section);
    return TRUE;
}

void EnterZulLock(ZulLock *lock)
{
    if (locksAbandoned.load(std::memory_order_acquire) != 0)
        return;
    InitOnceExecuteOnce(&lock->once, InitLockSection, lock, nullptr);
    EnterCriticalSection(&lock->section);
}

void LeaveZulLock(ZulLock *lock)
{
    if (locksAbandoned.load(std::memory_order_acquire) == 0)
        LeaveCriticalSection(&lock->section);
}

void AbandonZulLocks()
{
    locksAbandoned.store(1, std::memory_order_release);
}

int ZUL_StopRequested(void)
{
    return StopRequest.load() != 0;
}

// ---- Message pumps -------------------------------------------------------

// Takes the next message; false when it was WM_QUIT, which is posted again so
// that the message loop that owns it still ends.
static bool TakeMessage(MSG *msg)
{
    if (GetMessageW(msg, nullptr, 0, 0) > 0)
        return true;
    PostQuitMessage(static_cast<int>(msg->wParam));
    return false;
}

void EndWorkerIfRequested()
{
    if (WorkerEndRequest.load(std::memory_order_acquire) != 0 && GetCurrentThreadId() == App.workerThreadId)
        ExitThread(1);
}

// True when msg went to one of the open boxes as a dialog message.
static bool RoutedToDialogBox(MSG *msg)
{
    HWND boxes[2] = {nullptr, nullptr};
    if (AppCalls.listDialogBoxes != nullptr)
        AppCalls.listDialogBoxes(boxes);
    for (HWND box : boxes)
        if (box != nullptr && IsDialogMessageW(box, msg))
            return true;
    return false;
}

void ZUL_PumpMessages(void)
{
    EndWorkerIfRequested();
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
        if (!TakeMessage(&msg))
            return;
        if (RoutedToDialogBox(&msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void PumpThreadMessages()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
        if (!TakeMessage(&msg))
            return;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}
