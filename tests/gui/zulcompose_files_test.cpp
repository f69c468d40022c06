// zulcompose.exe and the files around a run, for real under the platform: a
// source another program holds open is named so, and the temporary file a
// killed run leaves beside its OUT is removed by the next run into that
// folder, which touches no other file.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "composer_support.h"

using namespace composertest;

namespace {

struct RunResult {
    DWORD code;
    std::vector<std::string> errors;   // standard error's lines
};

// Lines of a text, without their "\r\n" or "\n".
std::vector<std::string> LinesOf(const std::string &text)
{
    std::vector<std::string> lines;
    size_t from = 0;
    while (from < text.size()) {
        size_t end = text.find('\n', from);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(from, end - from);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) lines.push_back(line);
        from = end + 1;
    }
    return lines;
}

std::string FileText(const std::string &path)
{
    std::string text;
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) return text;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    std::fclose(f);
    return text;
}

bool WriteText(const std::string &path, const char *text)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::fputs(text, f);
    return std::fclose(f) == 0;
}

bool Exists(const std::string &path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Starts zulcompose with the arguments, its standard error into errorFile
// (standard output to NUL); its process handle, or nullptr.
HANDLE StartZulcompose(const std::wstring &args, const std::string &errorFile)
{
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE errors = CreateFileA(errorFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    HANDLE nothing = CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                                 0, nullptr);
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = nothing;
    si.hStdOutput = nothing;
    si.hStdError = errors;
    PROCESS_INFORMATION pi = {};
    const std::wstring exe = ZulcomposeExePath();
    std::wstring command = L"\"" + exe + L"\" " + args;
    BOOL started = errors != INVALID_HANDLE_VALUE && nothing != INVALID_HANDLE_VALUE &&
                   CreateProcessW(exe.c_str(), &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    if (errors != INVALID_HANDLE_VALUE) CloseHandle(errors);
    if (nothing != INVALID_HANDLE_VALUE) CloseHandle(nothing);
    if (!started) return nullptr;
    CloseHandle(pi.hThread);
    return pi.hProcess;
}

// Runs zulcompose to its end: its exit code and what it said on standard error.
RunResult RunZulcompose(const std::wstring &args)
{
    const std::string errorFile = CurrentDirectory() + "\\zulcompose_errors.txt";
    HANDLE process = StartZulcompose(args, errorFile);
    RunResult run = {(DWORD)-1, {}};
    if (!process) return run;
    run.code = gui::WaitExit(process, 120000);
    CloseHandle(process);
    run.errors = LinesOf(FileText(errorFile));
    DeleteFileA(errorFile.c_str());
    return run;
}

// The id of a process that ran and has ended (zulcompose --version).
DWORD EndedProcessId()
{
    HANDLE process = gui::StartProcess(ZulcomposeExePath(), L"--version");
    if (!process) return 0;
    const DWORD pid = GetProcessId(process);
    gui::WaitExit(process, 60000);
    CloseHandle(process);
    return pid;
}

std::string TemporaryName(DWORD pid, unsigned count)
{
    char name[40];
    std::snprintf(name, sizeof name, "~zul%lx-%x.tmp", (unsigned long)pid, count);
    return name;
}

std::string RemovedLine(DWORD pid, unsigned count)
{
    return "zulcompose: removed " + TemporaryName(pid, count) + ", left by process " + std::to_string(pid) +
           ", which no longer runs";
}

// The names in folder that match pattern.
std::vector<std::string> FilesMatching(const std::string &folder, const char *pattern)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\" + pattern).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do names.push_back(found.cFileName);
    while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}

// EnterOwnFolder, emptied first of what an earlier run left there (files
// and empty folders).
std::string EnterEmptyFolder(const char *name)
{
    const std::string folder = EnterOwnFolder(name);
    for (const std::string &entry : FilesMatching(folder, "*")) {
        if (entry == "." || entry == "..") continue;
        const std::string path = folder + "\\" + entry;
        if (!DeleteFileA(path.c_str())) RemoveDirectoryA(path.c_str());
    }
    return folder;
}

} // namespace

TEST(ZulcomposeFiles, ASourceAnotherProgramHoldsIsNamedAsOneThatCannotBeOpened)
{
    const std::string folder = EnterEmptyFolder("zulcompose_held");
    const std::wstring pair = MakePair("held.bmp", 200, 60);
    HANDLE held = CreateFileW(pair.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    RunResult refused = RunZulcompose(L"held.bmp held.png --width 40 --height 12");
    CloseHandle(held);
    EXPECT_EQ(refused.code, 2u);
    EXPECT_EQ(refused.errors, std::vector<std::string>{"zulcompose: held.bmp: cannot be opened: in use by another program"});
    EXPECT_FALSE(Exists(folder + "\\held.png"));
    // Let go, the same file is read.
    RunResult taken = RunZulcompose(L"held.bmp held.png --width 40 --height 12");
    EXPECT_EQ(taken.code, 0u);
    EXPECT_TRUE(taken.errors.empty());
    EXPECT_TRUE(Exists(folder + "\\held.png"));
}

TEST(ZulcomposeFiles, ARunRemovesTemporariesOfProcessesThatNoLongerRunAndNoOtherFile)
{
    const std::string folder = EnterEmptyFolder("zulcompose_stale");
    MakePair("stale_pair.bmp", 200, 60);
    const DWORD gone = EndedProcessId(), alive = GetCurrentProcessId();
    ASSERT_NE(gone, 0u);
    ASSERT_NE(gone, alive);
    const std::vector<std::string> stale = {TemporaryName(gone, 1), TemporaryName(gone, 0x2a)};
    // Names that are not those of our temporaries, a temporary of a process
    // that runs (this one), and a folder of the pattern's name.
    const std::vector<std::string> kept = {
        TemporaryName(alive, 1),        TemporaryName(gone, 1) + ".keep", "x" + TemporaryName(gone, 1),
        "~zul" + std::to_string(gone) + ".tmp", "~zulzz-1.tmp", "notes.txt",
    };
    for (const std::string &name : stale) ASSERT_TRUE(WriteText(folder + "\\" + name, "left by a killed run"));
    for (const std::string &name : kept) ASSERT_TRUE(WriteText(folder + "\\" + name, "a file of the user's"));
    const std::string folderNamedLikeOne = folder + "\\" + TemporaryName(gone, 3);
    ASSERT_TRUE(CreateDirectoryA(folderNamedLikeOne.c_str(), nullptr));
    // One still being written (as by a run on another machine whose id means
    // nothing here): its writer holds it open unshared, so it stays.
    const std::string written = folder + "\\" + TemporaryName(gone, 4);
    HANDLE writer = CreateFileA(written.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);

    RunResult run = RunZulcompose(L"stale_pair.bmp out.png --width 40 --height 12");
    CloseHandle(writer);
    EXPECT_TRUE(Exists(written));
    DeleteFileA(written.c_str());
    EXPECT_EQ(run.code, 0u);
    std::vector<std::string> said = run.errors, want = {RemovedLine(gone, 1), RemovedLine(gone, 0x2a)};
    std::sort(said.begin(), said.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(said, want);
    for (const std::string &name : stale) EXPECT_FALSE(Exists(folder + "\\" + name)) << name;
    for (const std::string &name : kept) EXPECT_EQ(FileText(folder + "\\" + name), "a file of the user's") << name;
    EXPECT_TRUE(Exists(folderNamedLikeOne));
    // Nothing is left to say on the next run.
    RunResult again = RunZulcompose(L"stale_pair.bmp out.png --width 40 --height 12");
    EXPECT_EQ(again.code, 0u);
    EXPECT_TRUE(again.errors.empty());
}

TEST(ZulcomposeFiles, TheTemporaryOfAKilledRunIsRemovedByTheNextRunIntoItsFolder)
{
    const std::string folder = EnterEmptyFolder("zulcompose_killed");
    MakePair("killed_pair.bmp", 400, 120);
    ASSERT_TRUE(WriteText(folder + "\\print.png", "the print of before"));
    // A print that takes many seconds on one thread, killed once its
    // temporary file is there.
    HANDLE process = StartZulcompose(L"killed_pair.bmp print.png --width 20000 --height 20000 --threads 1",
                                     folder + "\\killed_errors.txt");
    ASSERT_NE(process, nullptr);
    const DWORD pid = GetProcessId(process);
    std::string pattern = "~zul" + [&] {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%lx", (unsigned long)pid);
        return std::string(hex);
    }() + "-*.tmp";
    const bool appeared = gui::WaitFor([&] { return !FilesMatching(folder, pattern.c_str()).empty(); }, 60000);
    TerminateProcess(process, 9);
    EXPECT_EQ(gui::WaitExit(process, 30000), 9u) << "the run was killed, not ended";
    CloseHandle(process);
    ASSERT_TRUE(appeared);
    const std::vector<std::string> left = FilesMatching(folder, pattern.c_str());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(FileText(folder + "\\print.png"), "the print of before");

    RunResult next = RunZulcompose(L"killed_pair.bmp other.png --width 40 --height 12");
    EXPECT_EQ(next.code, 0u);
    EXPECT_EQ(next.errors, std::vector<std::string>{"zulcompose: removed " + left[0] + ", left by process " +
                                                    std::to_string(pid) + ", which no longer runs"});
    EXPECT_TRUE(FilesMatching(folder, pattern.c_str()).empty());
    EXPECT_EQ(FileText(folder + "\\print.png"), "the print of before");
    EXPECT_TRUE(Exists(folder + "\\other.png"));
}
