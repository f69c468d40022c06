// The open and save dialogs of the image window's "&Load image file" and
// "&Save as" commands: real common dialogs, driven as a user would, and the
// directories and filters they remember.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "files_support.h"
#include "harness.h"
#include "app/app.h"

using namespace filestest;

namespace {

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
        EXPECT_EQ(Str(ImageFolders.loadDirA), start);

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
        EXPECT_EQ(gui::OnWorkerResult([] { return ZUL_CurrentImage; }), 3);
        EXPECT_EQ(Str(ImageFolders.loadDirA), dataDir);
        EXPECT_EQ(Str(ImageFolders.saveDirA), start);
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
        EXPECT_EQ(gui::OnWorkerResult([] { return ZUL_CurrentImage; }), 0);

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
        EXPECT_EQ(Str(ImageFolders.loadDirA), dataDir);
        EXPECT_EQ(Pixels32(0)[0], 0u);

        // The save dialog still starts in its own (start-up) directory.
        d = OpenDialogOf(0, kSaveCommand, L"Save as");
        ASSERT_NE(d.dialog, nullptr);
        EXPECT_EQ(NoTrailingSeparator(d.Folder()), gui::Widen(start));
        d.Cancel();
        ASSERT_TRUE(WaitClosed(d));
        EXPECT_EQ(Str(ImageFolders.saveDirA), start);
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
            ASSERT_TRUE(gui::WaitFor([&] { return gui::FileExists(path); })) << c.file;
            std::vector<unsigned char> bytes;
            ASSERT_TRUE(gui::WaitFor([&] {
                bytes = gui::ReadFileBytes(path);
                return bytes.size() > 8;
            }));
            std::vector<unsigned char> head(bytes.begin(), bytes.begin() + c.magic.size());
            if (c.magic[0] == 'I' && head[0] == 'M')
                head = c.magic;   // either byte order is a TIFF
            EXPECT_EQ(head, c.magic) << c.file;
            EXPECT_EQ(SaveFilterIndex, c.filter);
            EXPECT_EQ(Str(ImageFolders.saveDirA), folder + "\\");
            EXPECT_EQ(gui::OnWorkerResult([] { return ZUL_CurrentImage; }), 2);
            if (c.filter == 3) {
                EXPECT_EQ(CodecLastSaveQuality, 100) << "the command saves JPEG at full quality";
            }
            EXPECT_EQ(gui::OnWorkerResult([] { return ZUL_JpegQuality; }), 40) << "and leaves the setting alone";
        }
        // The saved BMP is the image, at its size.
        std::vector<unsigned char> bmp = gui::ReadFileBytes(folder + "\\plain.bmp");
        ASSERT_GE(bmp.size(), 54u);
        EXPECT_EQ(bmp[18], kPatternW);
        EXPECT_EQ(bmp[22], kPatternH);
        EXPECT_EQ(bmp[28], 24);
        EXPECT_EQ(Str(ImageFolders.loadDirA), start);

        // Cancelled: nothing written, nothing remembered.
        d = OpenDialogOf(0, kSaveCommand, L"Save as");
        ASSERT_NE(d.dialog, nullptr);
        d.ChooseFilter(5);
        d.TypeName("never");
        d.Cancel();
        ASSERT_TRUE(WaitClosed(d));
        EXPECT_EQ(SaveFilterIndex, 6);
        EXPECT_FALSE(gui::FileExists(folder + "\\never.png"));
        EXPECT_FALSE(gui::FileExists(folder + "\\never"));
        EXPECT_EQ(gui::OnWorkerResult([] { return ZUL_CurrentImage; }), 0);
        EXPECT_TRUE(NoDialogOpen());
    });
}

}  // namespace

namespace {

// Choosing a file that cannot be read: the dialog's choice is remembered,
// the image stays as it was and no message appears.
TEST(FilesDialog, UnreadableChosenFileChangesNoPixelsAndShowsNothing)
{
    gui::RunFramework(nullptr, nullptr, [] {
        ASSERT_EQ(Create(1, 32, 6, 6), 0);
        Fill32(1, 0x00445566);
        FileDialog d = OpenDialogOf(1, kLoadCommand, L"Load image file");
        ASSERT_NE(d.dialog, nullptr);
        d.ChooseFilter(1);
        d.TypeName(Data("not_an_image.png"));
        d.Ok();
        ASSERT_TRUE(WaitClosed(d));
        ASSERT_TRUE(gui::WorkerQueueDrained());   // the command has finished
        for (unsigned int v : Pixels32(1))
            ASSERT_EQ(v, 0x00445566u);
        EXPECT_TRUE(NoDialogOpen());
        EXPECT_EQ(Str(ImageFolders.loadDirA), Data(""));
        EXPECT_EQ(LoadFilterIndex, 1);
    });
}

// A visible dialog of this process other than the given one (the save
// dialog's overwrite question).
HWND WaitQuestionOver(HWND dialog)
{
    HWND found = nullptr;
    gui::WaitFor([&] {
        struct Search {
            HWND exclude, found;
            static BOOL CALLBACK Visit(HWND hwnd, LPARAM param)
            {
                Search *s = reinterpret_cast<Search *>(param);
                wchar_t cls[16];
                DWORD pid = 0;
                GetWindowThreadProcessId(hwnd, &pid);
                if (hwnd != s->exclude && pid == GetCurrentProcessId() && IsWindowVisible(hwnd) &&
                    GetClassNameW(hwnd, cls, 16) && wcscmp(cls, L"#32770") == 0) {
                    s->found = hwnd;
                    return FALSE;
                }
                return TRUE;
            }
        } search = {dialog, nullptr};
        EnumWindows(Search::Visit, reinterpret_cast<LPARAM>(&search));
        found = search.found;
        return found != nullptr;
    });
    return found;
}

// Saving over an existing file asks first: No keeps the file and the
// dialog, Yes writes it.
TEST(FilesDialog, SaveAsAsksBeforeOverwriting)
{
    gui::RunFramework(nullptr, nullptr, [] {
        const std::string folder = FreshFolder("files_overwrite");
        const std::string path = folder + "\\exists.bmp";
        ASSERT_EQ(Create(0, 32, 3, 2), 0);
        Fill32(0, 0x000000FF);
        ASSERT_EQ(Save(3, 2, ZUL_FORMAT_BMP, path), 0);
        const std::vector<unsigned char> before = gui::ReadFileBytes(path);
        Fill32(0, 0x00FF0000);

        FileDialog d = OpenDialogOf(0, kSaveCommand, L"Save as");
        ASSERT_NE(d.dialog, nullptr);
        d.ChooseFilter(2);
        d.TypeName(path);
        d.Ok();
        HWND question = WaitQuestionOver(d.dialog);
        ASSERT_NE(question, nullptr);
        gui::PressDialogButton(question, IDNO);
        ASSERT_TRUE(gui::WaitFor([&] { return !IsWindow(question); }));
        EXPECT_TRUE(IsWindow(d.dialog));
        EXPECT_EQ(gui::ReadFileBytes(path), before);

        d.Ok();
        question = WaitQuestionOver(d.dialog);
        ASSERT_NE(question, nullptr);
        gui::PressDialogButton(question, IDYES);
        ASSERT_TRUE(WaitClosed(d));
        ASSERT_TRUE(gui::WorkerQueueDrained());
        std::vector<unsigned char> after = gui::ReadFileBytes(path);
        ASSERT_EQ(after.size(), before.size());
        EXPECT_NE(after, before);
        // Bottom-up BGR: the first pixel's red byte is now 0xFF.
        EXPECT_EQ(after[54 + 2], 0xFF);
        EXPECT_EQ(after[54 + 0], 0x00);
    });
}

}  // namespace
