// The worker thread and the request mailbox through which the main thread
// has framework windows made.
#include "app/app.h"
#include "boxes/boxes.h"
#include "image/image.h"
#include "image/files.h"
#include "text/text.h"

std::atomic<int32_t> ControlCommandsUnderWay{0};

// ---- Request mailbox -----------------------------------------------------

// One request: its code and the fields that code reads.
struct Request {
    int code = 0;
    int index = 0;
    const char *name = nullptr;
    int x = -1, y = -1;
    int width = 0, height = 0;
    int zoom = 100;
    int bits = 32;
    const char *filePath = nullptr;
    const wchar_t *filePathW = nullptr;   // 9003 by a wide path when not nullptr
    HBITMAP bitmap = nullptr;
};

// The one request slot.  code is the pending request's code (0 none, the
// negative code once the worker has claimed it); every writer has its own
// completion flag and result on its stack, so a writer that started while
// another one waited (through message dispatching) never takes the other's
// completion for its own.
struct Mailbox {
    std::atomic<int32_t> code{0};
    Request request;
    std::atomic<int32_t> *writerDone = nullptr;
    int *writerResult = nullptr;
};
static Mailbox mailbox;

// The worker no longer takes requests once Exit was chosen.
static bool WorkerGone()
{
    return QuitState.load() != 0 || App.workerThread == nullptr;
}

// The worker thread has ended (or was terminated and its handle closed).
static bool WorkerFinished()
{
    return App.workerThread == nullptr || WaitForSingleObject(App.workerThread, 0) == WAIT_OBJECT_0;
}

// Posts a request and waits for its own completion; -1 when the worker is
// gone and the request cannot be served.  *claimed (when given) tells
// whether the worker took the request before it went, so that what the
// request hands over is not released twice.
static int PostRequest(const Request &r, bool *claimed = nullptr)
{
    while (mailbox.code.load(std::memory_order_acquire) != 0) {
        if (WorkerGone())
            return -1;
        PumpThreadMessages();
    }
    if (WorkerGone())
        return -1;
    std::atomic<int32_t> ownDone{0};
    int ownResult = 0;
    mailbox.request = r;
    mailbox.writerDone = &ownDone;
    mailbox.writerResult = &ownResult;
    mailbox.code.store(r.code, std::memory_order_release);
    while (ownDone.load(std::memory_order_acquire) == 0) {
        if (WorkerGone()) {
            // Withdraw the request while the worker has not claimed it; once
            // claimed, wait for it unless the worker thread is gone for good.
            int32_t expected = r.code;
            if (mailbox.code.compare_exchange_strong(expected, 0))
                return -1;
            if (WorkerFinished()) {
                if (claimed != nullptr)
                    *claimed = true;
                return -1;
            }
        }
        PumpThreadMessages();
    }
    return ownResult;
}

int PostCreateImage(int index, const char *name, int width, int height, int bits)
{
    Request r;
    r.code = REQ_CREATE_IMAGE;
    r.index = index;
    r.name = name;
    r.width = width;
    r.height = height;
    r.bits = bits;
    return PostRequest(r);
}

// A load of a file into slot index at the image's origin, by its ANSI path
// or (when not nullptr) its wide path.
static int PostLoadRequest(int index, const char *path, const wchar_t *pathW)
{
    Request r;
    r.code = REQ_LOAD_IMAGE_FILE;
    r.index = index;
    r.filePath = path;
    r.filePathW = pathW;
    r.x = 0;
    r.y = 0;
    return PostRequest(r);
}

int PostLoadImageFileWide(int index, const wchar_t *path)
{
    return PostLoadRequest(index, nullptr, path);
}

void PostRedrawImage(int index)
{
    Request r;
    r.code = REQ_REDRAW_IMAGE;
    r.index = index;
    PostRequest(r);
}

int PostLoadImageFile(int index, const char *path)
{
    return PostLoadRequest(index, path, nullptr);
}

void PostPasteBitmap(HBITMAP bitmap)
{
    Request r;
    r.code = REQ_PASTE_BITMAP;
    r.bitmap = bitmap;
    // The worker releases the bitmap once it has taken the request.
    bool claimed = false;
    if (PostRequest(r, &claimed) < 0 && !claimed)
        DeleteObject(bitmap);
}

void PostOpenTextWindow(int index)
{
    if (static_cast<unsigned>(index) < ZUL_MAX_TEXT_WINDOWS && ZUL_TextSlots[index].used) {
        SetForegroundWindow(ZUL_TextSlots[index].hwnd);
        return;
    }
    Request r;
    r.code = REQ_OPEN_TEXT_WINDOW;
    r.index = index;
    r.width = -1;
    r.height = -1;
    PostRequest(r);
}

void PostOpenInputBox(int items)
{
    Request r;
    r.code = REQ_OPEN_INPUT_BOX;
    r.index = items;
    r.x = 0;
    r.y = 0;
    PostRequest(r);
}

void PostOpenButtonBox(int columns, int rows)
{
    Request r;
    r.code = REQ_OPEN_BUTTON_BOX;
    r.width = columns;
    r.height = rows;
    r.x = 0;
    r.y = 0;
    PostRequest(r);
}

static int ServeRequest(int code)
{
    const Request &m = mailbox.request;
    switch (code) {
    case REQ_CREATE_IMAGE:
        if (static_cast<unsigned>(m.index) >= ZUL_MAX_IMAGES)
            return 4;
        return CreateImageSlot(m.zoom, m.index, m.name, m.x, m.y, m.width, m.height, m.bits, 1);
    case REQ_REDRAW_IMAGE:
        ZUL_UpdateImage(m.index);
        return 0;
    case REQ_LOAD_IMAGE_FILE: {
        ZUL_SelectImage(m.index);
        int result = m.filePathW != nullptr ? LoadFileIntoCurrentImage(m.filePathW, m.x, m.y)
                                            : ZUL_LoadImage(m.filePath, m.x, m.y);
        ZUL_RestoreImage();
        return result;
    }
    case REQ_PASTE_BITMAP:
        PasteBitmapIntoCurrentImage(m.bitmap);
        DeleteObject(m.bitmap);
        return 0;
    case REQ_OPEN_TEXT_WINDOW:
        if (static_cast<unsigned>(m.index) < ZUL_MAX_TEXT_WINDOWS)
            ZUL_OpenTextWindow(m.index, m.x, m.y, m.width, m.height);
        return 0;
    case REQ_OPEN_INPUT_BOX:
        DestroyInputBox();
        ZUL_OpenInputBox(m.x, m.y, m.index);
        return 0;
    case REQ_OPEN_BUTTON_BOX:
        DestroyButtonBox();
        ZUL_OpenButtonBox(m.x, m.y, m.width, m.height);
        return 0;
    }
    return 0;
}

void ServePendingRequest()
{
    int32_t code = mailbox.code.load(std::memory_order_acquire);
    if (code <= 0)
        return;
    // Claim the request (a negative code) so that a writer giving up at Exit
    // cannot withdraw it while it is being served.
    if (!mailbox.code.compare_exchange_strong(code, -code, std::memory_order_acq_rel))
        return;
    *mailbox.writerResult = ServeRequest(code);
    mailbox.writerDone->store(1, std::memory_order_release);
    mailbox.code.store(0, std::memory_order_release);
}

void BeginControlCommand()
{
    ControlCommandsUnderWay.fetch_add(1);
}

void EndControlCommand()
{
    ControlCommandsUnderWay.fetch_sub(1);
}

// ---- Worker thread -------------------------------------------------------

// A run begins on a Start once no control-window command is under way: what
// a drop or a paste is still putting into the images is in place first.
static bool RunMayBegin()
{
    return StartRequest.load() != 0 && RunActive.load() == 0 && ControlCommandsUnderWay.load() == 0;
}

static void RunMainRoutineOnce()
{
    DragAcceptFiles(App.controlWindow, FALSE);
    RunActive.store(1);
    StartRequest.store(0);
    StopRequest.store(0);
    if (App.mainRoutine != nullptr)
        App.mainRoutine();
}

DWORD WINAPI WorkerThreadMain(LPVOID)
{
    if (App.setupRoutine != nullptr)
        App.setupRoutine();
    RebuildSnapRectList();
    while (QuitState.load() == 0) {
        Sleep(1);
        ZUL_PumpMessages();
        ServePendingRequest();
        if (RunMayBegin()) {
            RunMainRoutineOnce();
            if (QuitState.load() != 0)
                break;
            RunActive.store(0);
            StopRequest.store(0);
            DragAcceptFiles(App.controlWindow, TRUE);
        }
    }
    QuitState.store(2);
    ZUL_PumpMessages();
    return 0;
}
