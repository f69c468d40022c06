// The control window's popup menu and commands through real right clicks,
// real menu choices, real Ctrl keys and answers typed at the prompts; files
// dropped on it under either ANSI code page.
#include <gtest/gtest.h>
#include <atomic>
#include "control_support.h"
#include "text_menu_support.h"
#include "composer_support.h"
#include "boxes/boxes.h"
#include "image/slots.h"

using namespace controltest;
using imagetest::Create32;
using imagetest::Slot;

namespace {

// Separators count as entries, so an index here is the position that the POS_ constants use: Start
// is 2 because a separator holds 1. With grey set, Stop, Exit and the separators keep their state
// and the rest turn grey. A new menu item means changing this list and the constants together.
std::vector<gui::MenuItem> ExpectedMenu(bool grey)
{
    return {{"Paste\tCtrl+V", 1026, false, grey},
            {"-", 0, false, false},
            {"Start", 1001, false, grey},
            {"Stop", 1003, false, false},
            {"E&xit", 1002, false, false},
            {"-", 0, false, false},
            {"Image Window", 1027, false, grey},
            {"Text Window", 1028, false, grey},
            {"Input Box", 1044, false, grey},
            {"Button Box", 1051, false, grey},
            {"-", 0, false, false},
            {"&Window Info.\tCtrl+W", 1045, false, grey}};
}

// A run that lasts until Stop.
void RunUntilStopped()
{
    // Pumping messages keeps the run alive while the test body looks at the menu. Once a stop is
    // requested the function returns, which lets the test see RunActive drop to 0.
    while (!ZUL_StopRequested())
        ZUL_PumpMessages();
}

// Counts windows rather than slots, so a window left behind without a used slot still shows.
// UsedImageCount gives the other half of that check.
int CountImageWindows()
{
    int n = 0;
    // Each call resumes the search after the window found last. The null start means from the
    // first top-level window, and the null result ends the loop.
    for (HWND w = nullptr; (w = FindWindowExW(nullptr, w, ZUL_CLASS_IMAGE, nullptr)) != nullptr;)
        n++;
    return n;
}

// Atomic because it is raised while a command runs and polled from the test body. It is never
// reset, and both tests that use it wait for exactly 1, so each has to begin with it at 0.
std::atomic<int> sectionsRefused{0};

// Put into ImageCalls.createDIBSection to make the creation of an image's pixels fail. It reports
// failure as the real function does, with a null handle and null bits, and counts the call so that
// a test knows when the failure has happened.
HBITMAP WINAPI NoSection(HDC, const BITMAPINFO *, UINT, void **bits, HANDLE, DWORD)
{
    sectionsRefused++;
    if (bits != nullptr)
        *bits = nullptr;
    return nullptr;
}

// Compares the slot's pixels with PictureColor, top row first, ignoring the top byte of each
// pixel. Pixel (1, 0), for example, must be 0x110306. The slot must be in use and exactly width
// pixels wide, since width is also the row stride.
bool PictureAt(int slot, int width, int height)
{
    int bad = 0;
    gui::OnWorker([&] {
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++)
                if ((ZUL_Pixels32[slot][x + y * width] & 0xFFFFFFu) != PictureColor(x, y))
                    bad++;
    });
    return bad == 0;
}

TEST(ControlMenu, ItemsAndGreyStatesIdleDuringARunALineInputAndNoneInAPointInput)
{
    gui::RunFramework(nullptr, RunUntilStopped, [] {
        HWND control = gui::ControlWindow();
        // The popup has to open with the same items from the caption as from the client area.
        for (bool caption : {false, true}) {
            SCOPED_TRACE(caption ? "caption" : "client area");
            HMENU menu = OpenControlMenu(caption);
            ASSERT_NE(menu, nullptr);
            EXPECT_EQ(gui::ReadMenu(menu), ExpectedMenu(false));
            ASSERT_TRUE(gui::DismissMenu());
        }
        EXPECT_TRUE(AcceptsDrops());

        // During a run: all but Stop and Exit greyed, drops refused, Ctrl+V
        // does nothing.
        gui::PostCommand(control, CMD_START);
        ASSERT_TRUE(gui::WaitFor([] { return RunActive.load() == 1; }));
        HMENU menu = OpenControlMenu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(gui::ReadMenu(menu), ExpectedMenu(true));
        ASSERT_TRUE(gui::DismissMenu());
        EXPECT_FALSE(AcceptsDrops());
        // There must be a picture to paste, or the count of 0 below would prove nothing about the
        // run.
        ASSERT_TRUE(PutDibOnClipboard(PictureDib(8, 8)));
        CtrlKeyInControlWindow('V');
        EXPECT_EQ(UsedImageCount(), 0);
        // Stop from the menu, which stays enabled.
        menu = OpenControlMenu();
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(gui::ChooseMenuPath(menu, {POS_STOP}));
        ASSERT_TRUE(gui::WaitFor([] { return RunActive.load() == 0; }));
        // The run can be over a little before the window takes drops again, so this is waited for
        // and not checked at once.
        EXPECT_TRUE(gui::WaitFor([] { return AcceptsDrops(); }));

        // During a line input of the worker.
        gui::OnWorkerAsync([] {
            // ZUL_Input does not return until it is answered, so this runs without waiting for the
            // worker and the test body is free to open the menu meanwhile.
            ZUL_OpenTextWindow(0, -1, -1, -1, -1);
            char line[256];
            ZUL_Input(line);
        });
        ASSERT_TRUE(gui::WaitFor([] { return LineInputMark.load() != 0; }));
        menu = OpenControlMenu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(gui::ReadMenu(menu), ExpectedMenu(true));
        ASSERT_TRUE(gui::DismissMenu());
        // Ends the line input, so that the worker is free for the image and the picker that
        // follow.
        ASSERT_TRUE(gui::AnswerPrompt(L"done"));

        // During a point input no menu opens, and drops are refused.
        ASSERT_EQ(Create32(0, "pick", 40, 30, 100, 100, 100), 0);
        // Lives on this stack while the picker uses it, so the body must reach WaitPickDone before
        // it leaves.
        tooltest::PickCall call;
        ASSERT_TRUE(tooltest::StartPicker(tooltest::POINT_PICK, 0, &call));
        EXPECT_FALSE(AcceptsDrops());
        gui::Activate(control);
        // OpenControlMenu would retry and wait for a menu. Here its absence is the result, so one
        // press is made, and the check for null comes after the input and the main queue have been
        // worked off.
        RightPressAt(ControlPoint(false));
        ASSERT_TRUE(gui::WaitRealInputHandled(control));
        ASSERT_TRUE(gui::MainQueueDrained());
        EXPECT_EQ(gui::ShownMenuWindow(), nullptr);
        // Posted directly, because no menu can be opened to choose Stop from.
        gui::PostCommand(control, CMD_STOP);
        ASSERT_TRUE(tooltest::WaitPickDone(&call));
        EXPECT_TRUE(gui::WaitFor([] { return AcceptsDrops(); }));
        // Afterwards the menu opens again.
        menu = OpenControlMenu();
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(gui::DismissMenu());
    });
}

TEST(ControlCommands, ImageWindowAnswered16MakesNothingAnd8MakesWindow000)
{
    gui::RunFramework(nullptr, nullptr, [] {
        ASSERT_TRUE(ChooseControlItem(POS_IMAGE_WINDOW));
        std::vector<int> cells;
        ASSERT_TRUE(gui::AnswerPrompts({L"640", L"480", L"16"}, &cells));
        // The cell where an answer starts equals the length of its prompt: \" Width=\" and
        // \"Height=\" take 7 cells each, \"Bit[32 or 8]=\" takes 13.
        EXPECT_EQ(cells, (std::vector<int>{7, 7, 13})) << "\" Width=\", \"Height=\", \"Bit[32 or 8]=\"";
        ASSERT_TRUE(ZUL_TextSlots[0].used) << "the questions are asked in text window 0";

        // A window whose pixels cannot be made is not left behind.
        gui::OnWorker([] { ImageCalls.createDIBSection = NoSection; });
        ASSERT_TRUE(ChooseControlItem(POS_IMAGE_WINDOW));
        ASSERT_TRUE(gui::AnswerPrompts({L"640", L"480", L"8"}));
        // The real function may go back only after the refusal has been counted. Restored earlier,
        // it could serve the command that is meant to fail.
        ASSERT_TRUE(gui::WaitFor([] { return sectionsRefused.load() == 1; }));
        gui::OnWorker([] { ImageCalls.createDIBSection = CreateDIBSection; });

        // Answers are read as integers: blanks, a sign, digits up to the first other character.
        ASSERT_TRUE(ChooseControlItem(POS_IMAGE_WINDOW));
        ASSERT_TRUE(gui::AnswerPrompts({L"  +640px", L"480", L"8 bits"}));
        ASSERT_TRUE(gui::WaitFor([] { return ImageSlotUsed(0) != 0; }));
        // Slot 0 still being free for this window shows that neither the answer 16 nor the failed
        // attempt kept a slot.
        EXPECT_STREQ(Slot(0).name, "000") << "nothing was made before";
        EXPECT_EQ(Slot(0).bits, 8);
        EXPECT_EQ(Slot(0).width, 640);
        EXPECT_EQ(Slot(0).height, 480);
        EXPECT_EQ(ZUL_CurrentImage, 0);
        EXPECT_EQ(UsedImageCount(), 1);
        EXPECT_EQ(CountImageWindows(), 1);
    });
}

TEST(ControlCommands, InputBoxAnswered0OpensOneItemAtTheCornerInPlaceOfTheOpenBox)
{
    gui::RunFramework(nullptr, nullptr, [] {
        HWND old = nullptr;
        gui::OnWorker([&] {
            // Position and item count differ from what the command should give, so the checks
            // below cannot pass on the old box.
            ZUL_OpenInputBox(300, 300, 5);
            old = InputBoxWindow();
        });
        ASSERT_NE(old, nullptr);
        ASSERT_TRUE(ChooseControlItem(POS_INPUT_BOX));
        std::vector<int> cells;
        ASSERT_TRUE(gui::AnswerPrompts({L"0"}, &cells));
        EXPECT_EQ(cells, std::vector<int>{17}) << "\"How many items? >\"";
        // Both conditions are needed: until the old box is destroyed, InputBoxWindow may still
        // return it.
        ASSERT_TRUE(gui::WaitFor([&] { return !IsWindow(old) && InputBoxWindow() != nullptr; }));
        // The answer 0 still gives a box with one item.
        EXPECT_EQ(InputBox.itemCount, 1);
        RECT r = gui::WindowRect(InputBoxWindow());
        EXPECT_EQ(r.left, 0);
        EXPECT_EQ(r.top, 0);
    });
}

TEST(ControlCommands, ButtonBoxAnswered20By20LeavesNoBoxAnd3By2OpensOne)
{
    gui::RunFramework(nullptr, nullptr, [] {
        HWND old = nullptr;
        gui::OnWorker([&] {
            // An open box is needed to show that a refused size closes the old one as well as
            // opening none.
            ZUL_OpenButtonBox(300, 300, 2, 10);
            old = ButtonBoxWindow();
        });
        ASSERT_NE(old, nullptr);
        ASSERT_TRUE(ChooseControlItem(POS_BUTTON_BOX));
        std::vector<int> cells;
        ASSERT_TRUE(gui::AnswerPrompts({L"20", L"20"}, &cells));
        EXPECT_EQ(cells, (std::vector<int>{11, 11})) << "\"Number[X]=>\", \"Number[Y]=>\"";
        ASSERT_TRUE(gui::WaitFor([&] { return !IsWindow(old); })) << "the old box is gone";
        EXPECT_EQ(ButtonBoxWindow(), nullptr) << "400 buttons: no box";

        ASSERT_TRUE(ChooseControlItem(POS_BUTTON_BOX));
        ASSERT_TRUE(gui::AnswerPrompts({L"3", L"2"}));
        ASSERT_TRUE(gui::WaitFor([] { return ButtonBoxWindow() != nullptr; }));
        // The first answer gives the columns and the second the rows. They differ, so a swap would
        // show.
        EXPECT_EQ(ButtonBox.columns, 3);
        EXPECT_EQ(ButtonBox.rows, 2);
        RECT r = gui::WindowRect(ButtonBoxWindow());
        EXPECT_EQ(r.left, 0);
        EXPECT_EQ(r.top, 0);
    });
}

TEST(ControlCommands, TextWindowOpensTheFirstFreeSlots)
{
    gui::RunFramework(nullptr, nullptr, [] {
        // Occupies slot 1, so the first choice must take 0 and the second must skip to 2.
        gui::OnWorker([] { ZUL_OpenTextWindow(1, 0, 0, 200, 100); });
        ASSERT_TRUE(ChooseControlItem(POS_TEXT_WINDOW));
        // The second choice waits for slot 0 to be taken, which keeps the two commands from
        // overlapping.
        ASSERT_TRUE(gui::WaitFor([] { return ZUL_TextSlots[0].used != 0; }));
        ASSERT_TRUE(ChooseControlItem(POS_TEXT_WINDOW));
        ASSERT_TRUE(gui::WaitFor([] { return ZUL_TextSlots[2].used != 0; }));
        RECT client;
        GetClientRect(ZUL_TextSlots[2].hwnd, &client);
        // A client rectangle starts at (0, 0), so right and bottom are its width and height.
        EXPECT_EQ(client.right, 400);
        EXPECT_EQ(client.bottom, 300);
        EXPECT_EQ(LineInputMark.load(), 0) << "no question asked";
    });
}

TEST(ControlCommands, WindowInfoOpensTextWindow0WhenNoneIsCurrent)
{
    gui::RunFramework(nullptr, nullptr, [] {
        ASSERT_FALSE(ZUL_TextSlots[0].used);
        // Taken before the key is pressed, so that the wait can tell the report from what the
        // clipboard held earlier.
        DWORD seq = GetClipboardSequenceNumber();
        gui::RealKey(gui::ControlWindow(), 'W', VK_CONTROL);
        ASSERT_TRUE(gui::WaitFor([] { return ZUL_TextSlots[0].used != 0; }));
        EXPECT_EQ(CurrentOpenTextSlot(), 0);
        // The report's layout source reaches the clipboard; it is read once
        // the worker has finished writing it.
        ASSERT_TRUE(texttest::WaitWorkerClipboard(seq));
        EXPECT_NE(gui::ClipboardText().find("ZUL_SetForeground(ZULMAINWINDOW);"), std::string::npos);
        // From the menu too, now with text window 0 current.
        ASSERT_TRUE(gui::EmptyTheClipboard());
        // Read again after the emptying, which itself changes the sequence number and would
        // otherwise pass for the new report.
        seq = GetClipboardSequenceNumber();
        ASSERT_TRUE(ChooseControlItem(POS_WINDOW_INFO));
        ASSERT_TRUE(texttest::WaitWorkerClipboard(seq));
        EXPECT_NE(gui::ClipboardText().find("ZUL_OpenTextWindow(0,"), std::string::npos);
    });
}

TEST(ControlCommands, ExitWhileAQuestionWaitsEndsTheProgramWithoutTheRequest)
{
    int code = gui::RunFramework(nullptr, nullptr, [] {
        ASSERT_TRUE(ChooseControlItem(POS_BUTTON_BOX));
        // Exit must be chosen while the first question is still unanswered, so the test waits
        // until the line input has begun.
        ASSERT_TRUE(gui::WaitFor([] { return LineInputMark.load() != 0; }));
        HMENU menu = OpenControlMenu();
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(gui::ChooseMenuPath(menu, {POS_EXIT}));
        EXPECT_TRUE(gui::WaitFor([] { return !IsWindow(gui::ControlWindow()); }));
    });
    // Checked once RunFramework has returned, so anything the interrupted command did on its way
    // out would show here.
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ButtonBoxWindow(), nullptr);
    EXPECT_EQ(ButtonBox.columns, 0) << "no box was asked for";
    EXPECT_EQ(LineInputMark.load(), 0) << "the second question was not asked";
    EXPECT_EQ(QuitState.load(), 2);
}

TEST(ControlCommands, PasteMakesAWindowInTheFirstFreeSlotAndKeepsTheCurrentImage)
{
    gui::RunFramework(nullptr, nullptr, [] {
        // Makes slot 5 current and leaves slot 0 free, so taking the first free slot and restoring
        // the current image can be told apart.
        ASSERT_EQ(Create32(5, "mine", 20, 20, 100, 0, 0), 0);
        ASSERT_TRUE(PutDibOnClipboard(PictureDib(30, 20)));
        gui::RealKey(gui::ControlWindow(), 'V', VK_CONTROL);
        ASSERT_TRUE(gui::WaitFor([] { return ImageSlotUsed(0) != 0; }));
        EXPECT_STREQ(Slot(0).name, "000");
        EXPECT_EQ(Slot(0).bits, 32);
        EXPECT_EQ(Slot(0).width, 30);
        EXPECT_EQ(Slot(0).height, 20);
        // The slot counts as used before the picture is known to be in it, so the pixels are
        // waited for too.
        EXPECT_TRUE(gui::WaitFor([] { return PictureAt(0, 30, 20); }));
        EXPECT_TRUE(gui::WaitFor([] { return ZUL_CurrentImage == 5; })) << "the current image is restored";

        // The menu item does the same, in the next free slot.
        ASSERT_TRUE(ChooseControlItem(POS_PASTE));
        ASSERT_TRUE(gui::WaitFor([] { return ImageSlotUsed(1) != 0; }));
        EXPECT_STREQ(Slot(1).name, "001");
        EXPECT_TRUE(gui::WaitFor([] { return PictureAt(1, 30, 20); }));

        // A window whose pixels cannot be made is not left behind.
        gui::OnWorker([] { ImageCalls.createDIBSection = NoSection; });
        ASSERT_TRUE(ChooseControlItem(POS_PASTE));
        ASSERT_TRUE(gui::WaitFor([] { return sectionsRefused.load() == 1; }));
        // A retry in another slot would happen within the same command, so the count of 1 means
        // something only after the command has ended.
        ASSERT_TRUE(ControlCommandsFinished());   // the command is over
        gui::OnWorker([] { ImageCalls.createDIBSection = CreateDIBSection; });
        EXPECT_EQ(sectionsRefused.load(), 1) << "no slot after the first is tried";
        ASSERT_TRUE(ChooseControlItem(POS_PASTE));
        ASSERT_TRUE(gui::WaitFor([] { return ImageSlotUsed(2) != 0; }));
        EXPECT_FALSE(ImageSlotUsed(3));
        // Slots 5, 0, 1 and 2 have one window each. A fifth would be the remains of the failed
        // paste.
        EXPECT_EQ(CountImageWindows(), 4);

        // Nothing on the clipboard: nothing happens.
        ASSERT_TRUE(gui::EmptyTheClipboard());
        CtrlKeyInControlWindow('V');
        EXPECT_EQ(UsedImageCount(), 4);
        EXPECT_EQ(ZUL_CurrentImage, 5);
    });
}

// A name the ANSI code page cannot hold: katakana on a Western system, an
// accented letter on a Japanese one.  The picture opens from its wide path
// and its window is named with the default character in place of what the
// code page lacks.
TEST(ControlWindowDrop, NamesOutsideTheAnsiCodePageOpenByTheirWidePathCp932)
{
    std::string dir = composertest::CurrentDirectory();
    std::string plain = dir + "\\cp_plain.bmp";
    ASSERT_TRUE(composertest::WriteStereoPairBmp(plain, 20, 10));
    std::wstring katakana = gui::Widen(dir) + L"\\\u30d4\u30af\u30c1\u30e3.bmp";
    std::wstring accented = gui::Widen(dir) + L"\\caf\u00e9.bmp";
    std::wstring plainW = gui::Widen(plain);
    // FALSE lets the copy overwrite a file left by an earlier run.
    ASSERT_TRUE(CopyFileW(plainW.c_str(), katakana.c_str(), FALSE));
    ASSERT_TRUE(CopyFileW(plainW.c_str(), accented.c_str(), FALSE));
    bool japanese = GetACP() == 932;
    gui::RunFramework(nullptr, nullptr, [&] {
        // The slots follow the order of this list: katakana goes to 0, the accented name to 1.
        composertest::DropOnControlWindow({katakana, accented});
        ASSERT_TRUE(ImageSlotUsed(0));
        ASSERT_TRUE(ImageSlotUsed(1));
        if (japanese) {
            // In code page 932 each of the four katakana takes two bytes, while the accented
            // letter has no code there and becomes a question mark.
            EXPECT_STREQ(Slot(0).name, "000 \x83\x73\x83\x4e\x83\x60\x83\x83.bmp");
            EXPECT_STREQ(Slot(1).name, "001 caf?.bmp");
        } else {
            // On the other branch each katakana letter becomes one question mark, and the accented
            // letter is the single byte 0xE9.
            EXPECT_STREQ(Slot(0).name, "000 ????.bmp");
            EXPECT_STREQ(Slot(1).name, "001 caf\xe9.bmp");
        }
        for (int slot : {0, 1}) {
            int bad = 0;
            gui::OnWorker([&] {
                for (int y = 0; y < 10; y++)
                    for (int x = 0; x < 20; x++)
                        if ((ZUL_Pixels32[slot][x + y * 20] & 0xFFFFFF) != composertest::StereoPairColor(x, y, 20, 10))
                            bad++;
            });
            EXPECT_EQ(bad, 0) << "slot " << slot << " holds the picture";
        }
    });
    // A failed ASSERT in the lambda leaves just the lambda, so the copies are deleted in that case
    // too.
    DeleteFileW(katakana.c_str());
    DeleteFileW(accented.c_str());
}

}  // namespace
