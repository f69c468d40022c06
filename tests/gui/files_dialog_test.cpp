// The open and save dialogs of the image window's "&Load image file" and
// "&Save as" commands: real common dialogs, driven as a user would, and the
// directories and filters they remember.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "files_support.h"
#include "harness.h"
#include "shell/shell.h"
#include <commdlg.h>
#include <dlgs.h>

using namespace filestest;

namespace {

const int kLoadCommand = 1004;
const int kSaveCommand = 1010;

struct FileDialog {
    HWND dialog;

    HWND FilterBox() const { return GetDlgItem(dialog, cmb1); }
    // The file-name edit: edt1, or the edit inside the cmb13 combo box of
    // newer layouts.
    HWND NameField() const
    {
        HWND edit = GetDlgItem(dialog, edt1);
        HWND combo = GetDlgItem(dialog, cmb13);
        if (edit == nullptr && combo != nullptr) {
            struct Find {
                static BOOL CALLBACK Visit(HWND child, LPARAM found)
                {
                    wchar_t cls[16];
                    if (GetClassNameW(child, cls, 16) && lstrcmpiW(cls, L"Edit") == 0) {
                        *reinterpret_cast<HWND *>(found) = child;
                        return FALSE;
                    }
                    return TRUE;
                }
            };
            EnumChildWindows(combo, Find::Visit, reinterpret_cast<LPARAM>(&edit));
        }
        return edit;
    }
    int FilterSelection() const { return static_cast<int>(SendMessageW(FilterBox(), CB_GETCURSEL, 0, 0)); }
    int FilterCount() const { return static_cast<int>(SendMessageW(FilterBox(), CB_GETCOUNT, 0, 0)); }
    std::wstring FilterText(int i) const
    {
        wchar_t text[128] = L"";
        if (SendMessageW(FilterBox(), CB_GETLBTEXTLEN, i, 0) < 128)
            SendMessageW(FilterBox(), CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
        return text;
    }
    std::wstring Name() const { return gui::WindowText(NameField()); }
    std::wstring Folder() const
    {
        wchar_t path[MAX_PATH] = L"";
        SendMessageW(dialog, CDM_GETFOLDERPATH, MAX_PATH, reinterpret_cast<LPARAM>(path));
        return path;
    }
    // Chooses filter entry index (1-based, as the program counts them) with
    // the notifications a click in the list sends.
    void ChooseFilter(int index) const
    {
        SendMessageW(FilterBox(), CB_SETCURSEL, index - 1, 0);
        for (WORD code : {CBN_SELCHANGE, CBN_SELENDOK})
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(cmb1, code), reinterpret_cast<LPARAM>(FilterBox()));
    }
    void TypeName(const std::string &name) const
    {
        SendMessageW(NameField(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(gui::Widen(name).c_str()));
    }
    void Ok() const { gui::PressDialogButton(dialog, IDOK); }
    void Cancel() const { gui::PressDialogButton(dialog, IDCANCEL); }
};

FileDialog OpenDialogOf(int slot, int command, const wchar_t *title)
{
    gui::PostCommand(ZUL_ImageSlots[slot].hwnd, command);
    FileDialog d = {WaitOwnDialog(title, 10000)};
    return d;
}

bool WaitClosed(const FileDialog &d)
{
    return gui::WaitFor([&] { return !IsWindow(d.dialog); });
}

std::wstring NoTrailingSeparator(std::wstring path)
{
    while (!path.empty() && (path.back() == L'\\' || path.back() == L'/'))
        path.pop_back();
    return path;
}

std::string Str(const char *s)
{
    return s;
}

// First dialog: BMP filter, its pattern in the name field, the start-up
// directory.  A file chosen in another directory is loaded into the
// window's image at (0, 0), that image stays current, and the next open
// dialog starts there with the filter last chosen, while the save dialog
// keeps its own directory.  A cancelled dialog changes nothing.
TEST(FilesDialog, OpenDialogRemembersDirectoryAndFilter)
{
    gui::RunFramework(nullptr, nullptr, [] {
        const std::string start = CurrentDirectory();
        const std::string dataDir = Data("");
        ASSERT_EQ(Create(3, 8, kPatternW, kPatternH), 0);
        ASSERT_EQ(Create(0, 32, 4, 4), 0);
        EXPECT_EQ(Str(App.loadDirA), start);

        FileDialog d = OpenDialogOf(3, kLoadCommand, L"Load image file");
        ASSERT_NE(d.dialog, nullptr);
        EXPECT_EQ(GetWindow(d.dialog, GW_OWNER), nullptr);
        HWND readOnly = GetDlgItem(d.dialog, chx1);
        EXPECT_TRUE(readOnly == nullptr || !IsWindowVisible(readOnly)) << "the read-only box is hidden";
        ASSERT_EQ(d.FilterCount(), 9);
        const wchar_t *texts[9] = {L"All Files (*.*)", L"BMP (*.BMP;*.RLE;*.DIB)", L"JPEG (*.JPG;*.JPEG;*.JPE)",
                                   L"CompuServe GIF (*.GIF)", L"PNG (*.PNG)", L"TIFF (*.TIF;*.TIFF)",
                                   L"WMF (*.WMF)", L"EMF (*.EMF)", L"ICO (*.ICO)"};
        for (int i = 0; i < 9; i++)
            EXPECT_EQ(d.FilterText(i), texts[i]);
        EXPECT_EQ(d.FilterSelection(), 1);
        EXPECT_EQ(d.Name(), L"*.BMP;*.RLE;*.DIB");
        EXPECT_EQ(NoTrailingSeparator(d.Folder()), gui::Widen(start));
        // The image is current while its dialog is open.
        EXPECT_EQ(ZUL_CurrentImage, 3);

        d.TypeName(Data("indexed7x5.png"));
        d.Ok();
        ASSERT_TRUE(WaitClosed(d));
        ASSERT_TRUE(gui::WaitFor([] { return Palette(3)[1] == kPalette6[1]; }));
        std::vector<unsigned char> bytes = Bytes8(3);
        for (int y = 0; y < kPatternH; y++)
            for (int x = 0; x < kPatternW; x++)
                EXPECT_EQ(bytes[y * 8 + x], Indexed(x, y)) << x << "," << y;
        EXPECT_EQ(OnWorkerInt([] { return ZUL_CurrentImage; }), 3);
        EXPECT_EQ(Str(App.loadDirA), dataDir);
        EXPECT_EQ(Str(App.saveDirA), start);
        EXPECT_EQ(LoadFilterIndex, 2);

        // Second dialog: starts in the data folder; the PNG filter and a
        // name relative to that folder.
        d = OpenDialogOf(0, kLoadCommand, L"Load image file");
        ASSERT_NE(d.dialog, nullptr);
        EXPECT_EQ(NoTrailingSeparator(d.Folder()), NoTrailingSeparator(gui::Widen(dataDir)));
        d.ChooseFilter(5);
        d.TypeName("pattern7x5.png");
        d.Ok();
        ASSERT_TRUE(WaitClosed(d));
        ASSERT_TRUE(gui::WaitFor([] { return Low24(Pixels32(0)[0]) == 0xFF0000; }));
        EXPECT_EQ(Low24(Pixels32(0)[3]), Pattern(3, 0));
        EXPECT_EQ(LoadFilterIndex, 5);
        EXPECT_EQ(OnWorkerInt([] { return ZUL_CurrentImage; }), 0);

        // Third: the PNG filter is selected and its pattern preset; cancel.
        Fill32(0, 0);
        d = OpenDialogOf(0, kLoadCommand, L"Load image file");
        ASSERT_NE(d.dialog, nullptr);
        EXPECT_EQ(d.FilterSelection(), 4);
        EXPECT_EQ(d.Name(), L"*.PNG");
        d.ChooseFilter(3);
        d.Cancel();
        ASSERT_TRUE(WaitClosed(d));
        EXPECT_EQ(LoadFilterIndex, 5);
        EXPECT_EQ(Str(App.loadDirA), dataDir);
        EXPECT_EQ(Pixels32(0)[0], 0u);

        // The save dialog still starts in its own (start-up) directory.
        d = OpenDialogOf(0, kSaveCommand, L"Save as");
        ASSERT_NE(d.dialog, nullptr);
        EXPECT_EQ(NoTrailingSeparator(d.Folder()), gui::Widen(start));
        d.Cancel();
        ASSERT_TRUE(WaitClosed(d));
        EXPECT_EQ(Str(App.saveDirA), start);
        EXPECT_TRUE(NoDialogOpen());
    });
}

// The save dialog: six filters, BMP first selected, "noname" preset.  Each
// filter writes its format (All Files as BMP), the extension added by the
// saving rule; JPEG is written at quality 100 for that save only.  The
// folder and filter are remembered for the next save dialog.
TEST(FilesDialog, SaveCommandWritesTheFilterFormat)
{
    struct Case {
        int filter;
        const char *name;
        const char *file;
        std::vector<unsigned char> magic;
    } cases[] = {
        {3, "shot", "shot.jpg", {0xFF, 0xD8}},         {1, "plain", "plain.bmp", {'B', 'M'}},
        {2, "b.BMP", "b.BMP", {'B', 'M'}},             {4, "g", "g.gif", {'G', 'I', 'F', '8'}},
        {5, "p", "p.png", {0x89, 'P', 'N', 'G'}},      {6, "t", "t.tif", {'I', 'I', 42, 0}},
    };
    gui::RunFramework(nullptr, nullptr, [&] {
        const std::string start = CurrentDirectory();
        const std::string folder = FreshFolder("files_dialog");
        ASSERT_EQ(Create(2, 32, kPatternW, kPatternH), 0);
        ASSERT_EQ(Create(0, 32, 4, 4), 0);
        gui::OnWorker([] {
            for (int y = 0; y < kPatternH; y++)
                for (int x = 0; x < kPatternW; x++)
                    ZUL_Pixels32[2][y * kPatternW + x] = static_cast<unsigned>(Pattern(x, y));
            ZUL_JpegQuality = 40;
        });

        FileDialog d = OpenDialogOf(2, kSaveCommand, L"Save as");
        ASSERT_NE(d.dialog, nullptr);
        EXPECT_EQ(GetWindow(d.dialog, GW_OWNER), nullptr);
        ASSERT_EQ(d.FilterCount(), 6);
        EXPECT_EQ(d.FilterText(5), L"TIFF (*.TIF;*.TIFF)");
        EXPECT_EQ(d.FilterSelection(), 1);
        EXPECT_EQ(d.Name(), L"noname");
        EXPECT_EQ(NoTrailingSeparator(d.Folder()), gui::Widen(start));

        bool first = true;
        for (const Case &c : cases) {
            if (!first) {
                d = OpenDialogOf(2, kSaveCommand, L"Save as");
                ASSERT_NE(d.dialog, nullptr);
                // The previous save's folder and filter.
                EXPECT_EQ(NoTrailingSeparator(d.Folder()), gui::Widen(folder));
                EXPECT_EQ(d.FilterSelection() + 1, SaveFilterIndex);
            }
            d.ChooseFilter(c.filter);
            d.TypeName(first ? folder + "\\" + c.name : std::string(c.name));
            first = false;
            d.Ok();
            ASSERT_TRUE(WaitClosed(d)) << c.name;
            std::string path = folder + "\\" + c.file;
            ASSERT_TRUE(gui::WaitFor([&] { return FileExists(path); })) << c.file;
            std::vector<unsigned char> bytes;
            ASSERT_TRUE(gui::WaitFor([&] {
                bytes = ReadFileBytes(path);
                return bytes.size() > 8;
            }));
            std::vector<unsigned char> head(bytes.begin(), bytes.begin() + c.magic.size());
            if (c.magic[0] == 'I' && head[0] == 'M')
                head = c.magic;   // either byte order is a TIFF
            EXPECT_EQ(head, c.magic) << c.file;
            EXPECT_EQ(SaveFilterIndex, c.filter);
            EXPECT_EQ(Str(App.saveDirA), folder + "\\");
            EXPECT_EQ(OnWorkerInt([] { return ZUL_CurrentImage; }), 2);
            if (c.filter == 3) {
                EXPECT_EQ(CodecLastSaveQuality, 100) << "the command saves JPEG at full quality";
            }
            EXPECT_EQ(OnWorkerInt([] { return ZUL_JpegQuality; }), 40) << "and leaves the setting alone";
        }
        // The saved BMP is the image, at its size.
        std::vector<unsigned char> bmp = ReadFileBytes(folder + "\\plain.bmp");
        ASSERT_GE(bmp.size(), 54u);
        EXPECT_EQ(bmp[18], kPatternW);
        EXPECT_EQ(bmp[22], kPatternH);
        EXPECT_EQ(bmp[28], 24);
        EXPECT_EQ(Str(App.loadDirA), start);

        // Cancelled: nothing written, nothing remembered.
        d = OpenDialogOf(0, kSaveCommand, L"Save as");
        ASSERT_NE(d.dialog, nullptr);
        d.ChooseFilter(5);
        d.TypeName("never");
        d.Cancel();
        ASSERT_TRUE(WaitClosed(d));
        EXPECT_EQ(SaveFilterIndex, 6);
        EXPECT_FALSE(FileExists(folder + "\\never.png"));
        EXPECT_FALSE(FileExists(folder + "\\never"));
        EXPECT_EQ(OnWorkerInt([] { return ZUL_CurrentImage; }), 0);
        EXPECT_TRUE(NoDialogOpen());
    });
}

}  // namespace
