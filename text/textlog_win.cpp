// The text-window logs: starting, pausing, copying to the clipboard, writing
// and closing.  Printing and line input write from either thread; the exit
// sequence closes them on the main thread while the worker may still print,
// so all of it goes under one lock.  Message boxes are shown only after the
// lock is given up, so that the other thread is never held up by one.
#include "text/text.h"
#include "text/logname.h"
#include "base/base.h"
#include <cstring>

static FILE *OpenFileWide(const wchar_t *name, const wchar_t *mode)
{
    return _wfopen(name, mode);
}

TextLogFolder TextLogs;

TextPlatformCalls TextCalls = {OpenFileWide, GlobalAlloc, SetClipboardData};

static ZulLock logLock;

void LockTextLogs()
{
    EnterZulLock(&logLock);
}

void UnlockTextLogs()
{
    LeaveZulLock(&logLock);
}

static bool OpenSlot(int window)
{
    return window >= 0 && window < ZUL_MAX_TEXT_WINDOWS && ZUL_TextSlots[window].used;
}

FILE *OpenTextLogFile(int index, const wchar_t *mode)
{
    char name[LOG_NAME_BYTES];
    if (FormatLogFileName(TextLogs.logDirA, App.instanceNumber, index, name, sizeof name) != 0)
        return nullptr;
    wchar_t wide[LOG_NAME_BYTES];
    AnsiToWide(name, wide, LOG_NAME_BYTES);
    return TextCalls.openFile(wide, mode);
}

// Every line end goes to the disk at once, so that a reader following the
// file sees each line as it is printed and a crash loses none of them.
// (The C runtime of Windows has no line buffering: _IOLBF is full
// buffering there.)
void WriteTextLog(int index, const char *text, size_t length)
{
    LockTextLogs();
    const TextSlot &s = ZUL_TextSlots[index];
    FILE *stream = LogStream(s);
    if (s.used && s.logState == 1 && stream != nullptr) {
        fwrite(text, 1, length, stream);
        if (memchr(text, '\n', length) != nullptr)
            fflush(stream);
    }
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

/* Starts or resumes the log of an open window (worker thread).  The first
 * start creates or empties the file; after a pause it appends.  A paused log
 * whose file could not be reopened after a copy is reopened for appending.
 * 2 with the message "Can't create file for LOG!" when the file cannot be
 * opened (the state is then unchanged). */
int ZUL_StartLog(int window)
{
    if (!OpenSlot(window))
        return 3;
    LockTextLogs();
    TextSlot &s = ZUL_TextSlots[window];
    int result = 0;
    if (s.logState == 1) {
        result = 1;
    } else if (s.logState == 0 || LogStream(s) == nullptr) {
        FILE *stream = OpenTextLogFile(window, s.logState == 0 ? L"wt" : L"at");
        if (stream == nullptr) {
            result = 2;
        } else {
            s.logFile = stream;
            s.logState = 1;
        }
    } else {
        s.logState = 1;
    }
    UnlockTextLogs();
    if (result == 2)
        MessageBoxW(nullptr, L"Can't create file for LOG!", L"Error", MB_OK);
    return result;
}

/* Pauses the log of an open window; the file stays open.  1 when no log was
 * started, 2 for a window outside 0..255 or not open. */
int ZUL_StopLog(int window)
{
    if (!OpenSlot(window))
        return 2;
    LockTextLogs();
    TextSlot &s = ZUL_TextSlots[window];
    int result = 0;
    if (s.logState == 0)
        result = 1;
    else if (s.logState == 1)
        s.logState = 2;
    UnlockTextLogs();
    return result;
}

// Reads the whole open file into movable global memory with a terminating
// zero.  0 done (*memory set), 2 the file cannot be measured, 3 no memory.
static int ReadFileForClipboard(FILE *file, HGLOBAL *memory)
{
    if (fseek(file, 0, SEEK_END) != 0)
        return 2;
    long size = ftell(file);
    if (size < 0 || fseek(file, 0, SEEK_SET) != 0)
        return 2;
    HGLOBAL block = TextCalls.globalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, static_cast<SIZE_T>(size) + 1);
    char *bytes = block != nullptr ? static_cast<char *>(GlobalLock(block)) : nullptr;
    if (bytes == nullptr) {
        if (block != nullptr)
            GlobalFree(block);
        return 3;
    }
    size_t got = fread(bytes, 1, static_cast<size_t>(size), file);
    bytes[got] = 0;
    GlobalUnlock(block);
    *memory = block;
    return 0;
}

// Closes the slot's open log so that everything written is on disk, reads
// the file, and reopens the log for appending in the same state; when it
// cannot be reopened the log is left paused without a file.  Logs locked.
static int ReadLogForCopy(int window, HGLOBAL *memory)
{
    TextSlot &s = ZUL_TextSlots[window];
    if (s.logState != 0 && LogStream(s) != nullptr) {
        fclose(LogStream(s));
        s.logFile = nullptr;
    }
    int result = 2;
    if (FILE *file = OpenTextLogFile(window, L"rb")) {
        result = ReadFileForClipboard(file, memory);
        fclose(file);
    }
    if (s.logState != 0) {
        s.logFile = OpenTextLogFile(window, L"at");
        if (s.logFile == nullptr)
            s.logState = 2;
    }
    return result;
}

/* Copies the log file of an open window to the clipboard as text (worker
 * thread).  An open log is closed first, so that everything written is on
 * disk, and reopened for appending afterwards in the same state; when it
 * cannot be reopened the log is left paused without a file and the next
 * ZUL_StartLog reopens it.  1 clipboard busy; 2 "Can't open LOG file!" (the
 * clipboard keeps its content); 3 "No enough memory (copy log)" (the
 * clipboard has been emptied); 4 window outside 0..255 or not open.  The
 * clipboard is filled and the messages shown outside the lock: emptying the
 * clipboard may wait for the thread of its owner. */
int ZUL_CopyLog(int window)
{
    if (!OpenSlot(window))
        return 4;
    if (!OpenClipboard(nullptr))
        return 1;
    HGLOBAL memory = nullptr;
    LockTextLogs();
    int result = ReadLogForCopy(window, &memory);
    UnlockTextLogs();
    if (result != 2)
        EmptyClipboard();
    if (memory != nullptr && TextCalls.setClipboardData(CF_TEXT, memory) == nullptr)
        GlobalFree(memory);
    CloseClipboard();
    if (result == 2)
        ZUL_Pause("Can't open LOG file!");
    else if (result == 3)
        ZUL_Pause("No enough memory (copy log)");
    return result;
}

/* Closes the log files of all text windows (either thread; the exit
 * sequence calls it). */
void ZUL_CloseLogs(void)
{
    LockTextLogs();
    for (int i = 0; i < ZUL_MAX_TEXT_WINDOWS; i++) {
        if (ZUL_TextSlots[i].logState != 0 || ZUL_TextSlots[i].logFile != nullptr)
            CloseSlotLog(ZUL_TextSlots[i]);
    }
    UnlockTextLogs();
}
