// Writing and closing the text-window logs.  Printing and line input write
// from either thread; the exit sequence closes them on the main thread while
// the worker may still print, so all of it goes under one lock.
#include "text/text.h"
#include "shell/shell.h"

static ZulLock *LogLock()
{
    static ZulLock *lock = [] {
        static ZulLock l;
        InitZulLock(&l);
        return &l;
    }();
    return lock;
}

void LockTextLogs()
{
    EnterZulLock(LogLock());
}

void UnlockTextLogs()
{
    LeaveZulLock(LogLock());
}

void WriteTextLog(int index, const char *text, size_t length)
{
    LockTextLogs();
    const TextSlot &s = ZUL_TextSlots[index];
    FILE *stream = LogStream(s);
    if (s.used && s.logState == 1 && stream != nullptr)
        fwrite(text, 1, length, stream);
    UnlockTextLogs();
}

static void CloseSlotLog(TextSlot &s)
{
    FILE *stream = LogStream(s);
    if (stream != nullptr)
        fclose(stream);
    s.logFile = nullptr;
    s.logState = 0;
}

void DropTextLog(int index)
{
    LockTextLogs();
    CloseSlotLog(ZUL_TextSlots[index]);
    UnlockTextLogs();
}

/* Closes the log files of all text windows, also of windows destroyed while
 * their log was open (either thread; the exit sequence calls it). */
void ZUL_CloseLogs(void)
{
    LockTextLogs();
    for (int i = 0; i < ZUL_MAX_TEXT_WINDOWS; i++) {
        if (ZUL_TextSlots[i].logState != 0 || ZUL_TextSlots[i].logFile != nullptr)
            CloseSlotLog(ZUL_TextSlots[i]);
    }
    UnlockTextLogs();
}
