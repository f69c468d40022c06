// Image files under double-byte names in a Japanese system code page: ANSI
// paths reach the codec and the dialogs' memory intact, including names
// whose second byte is the path separator's code (0x5C).  The checks run in
// a child process started with LANG=ja_JP.UTF-8, which gives code page 932.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "files_support.h"
#include "harness.h"
#include "app/app.h"

using namespace filestest;

namespace {

// Child results: 0 passed; otherwise the number of the failed check.
enum { CHILD_NOT_CP932 = 90, CHILD_NO_UNIX_NAMES = 91 };

std::string Ansi(const std::wstring &text)
{
    char out[1024];
    WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, out, sizeof out, nullptr, nullptr);
    return out;
}

bool FileExistsW(const std::wstring &path)
{
    DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool HoldsPattern(int slot)
{
    std::vector<unsigned int> px = Pixels32(slot);
    for (int y = 0; y < kPatternH; y++)
        for (int x = 0; x < kPatternW; x++)
            if (Low24(px[y * kPatternW + x]) != Pattern(x, y))
                return false;
    return true;
}

// "表示" (0x95 0x5C 0x8E 0xA6) holds "画像.png"; "ソ" is 0x83 0x5C.
ZUL_CHILD(files_cp932)
{
    if (GetACP() != 932)
        return CHILD_NOT_CP932;
    // Without a Unix locale of that name Wine cannot turn such names into
    // Unix file names at all.
    const std::wstring folderW = gui::Widen(CurrentDirectory()) + L"\\\u8868\u793a";
    if (!CreateDirectoryW(folderW.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        return CHILD_NO_UNIX_NAMES;
    int failed = 0;
    gui::RunFramework(nullptr, nullptr, [&] {
        const std::wstring fileW = folderW + L"\\\u753b\u50cf.png";
        CopyFileW(gui::Widen(Data("pattern7x5.png")).c_str(), fileW.c_str(), FALSE);
        DeleteFileW((folderW + L"\\\u4fdd\u5b58.png").c_str());
        DeleteFileW((folderW + L"\\\u30bd.png").c_str());
        const std::string folderA = Ansi(folderW);
        int check = 1;
        auto expect = [&](bool ok) {
            if (!ok && failed == 0)
                failed = check;
            check++;
        };
        expect(folderA.find("\x95\x5C") != std::string::npos);
        expect(Create(0, 32, kPatternW, kPatternH) == 0);
        expect(Load(Ansi(fileW)) == 0);
        expect(HoldsPattern(0));
        expect(Save(kPatternW, kPatternH, ZUL_FORMAT_PNG, Ansi(folderW + L"\\\u4fdd\u5b58")) == 0);
        expect(FileExistsW(folderW + L"\\\u4fdd\u5b58.png"));
        // Ends in 0x5C as a second byte: still a name, the extension goes after it.
        expect(Save(kPatternW, kPatternH, ZUL_FORMAT_PNG, Ansi(folderW + L"\\\u30bd")) == 0);
        expect(FileExistsW(folderW + L"\\\u30bd.png"));

        Fill32(0, 0);
        FileDialog d = OpenDialogOf(0, kLoadCommand, L"Load image file");
        expect(d.dialog != nullptr);
        if (d.dialog == nullptr)
            return;
        SendMessageW(d.NameField(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(fileW.c_str()));
        d.Ok();
        expect(WaitClosed(d));
        expect(gui::WaitFor([] { return HoldsPattern(0); }));
        expect(std::string(ImageFolders.loadDirA) == folderA + "\\");
        expect(std::wstring(ImageFolders.loadDirW) == folderW + L"\\");
    });
    return failed;
}

TEST(FilesCp932, DoubleByteNamesLoadSaveAndAreRemembered)
{
    SetEnvironmentVariableW(L"LANG", L"ja_JP.UTF-8");
    SetEnvironmentVariableW(L"LC_ALL", L"ja_JP.UTF-8");
    HANDLE child = gui::StartProcess(gui::TestProgramPath(), L"--zul-child=files_cp932");
    ASSERT_NE(child, nullptr);
    DWORD code = gui::WaitExit(child, 60000);
    CloseHandle(child);
    if (code == CHILD_NOT_CP932)
        GTEST_SKIP() << "no Japanese ANSI code page (ja_JP.UTF-8 locale)";
    if (code == CHILD_NO_UNIX_NAMES)
        GTEST_SKIP() << "Wine cannot make Japanese file names without an installed ja_JP.UTF-8 locale";
    EXPECT_EQ(code, 0u) << "number of the failed check";
}

}  // namespace
