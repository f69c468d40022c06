// The composer's headless demo: the framework with the composer, as in
// zulkan.exe, on a stereo pair generated here.  The pair is dropped on the
// control window, Start and "cap" are pressed, and the folder is left with
// stereo_pair.bmp, lenti_test.png and screenshot.png.  scripts/demo runs it as
//   gui_tests.exe --zul-child=composer_demo      (folder from ZUL_DEMO_DIR)
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "composer/composer.h"
#include "composer_support.h"
#include "app/app.h"

using namespace composertest;

namespace {

// 0 when the demo left its three files in folder.
int RunComposerDemo(const std::string &folder)
{
    CreateDirectoryA(folder.c_str(), nullptr);
    if (!SetCurrentDirectoryA(folder.c_str())) {
        std::fprintf(stderr, "demo: cannot enter %s\n", folder.c_str());
        return 1;
    }
    const std::string pair = folder + "\\stereo_pair.bmp";
    const std::string capture = folder + "\\lenti_test.png";
    const std::string screenshot = folder + "\\screenshot.png";
    DeleteFileA(capture.c_str());
    DeleteFileA(screenshot.c_str());
    if (!WriteStereoPairBmp(pair, 1600, 480)) {
        std::fprintf(stderr, "demo: cannot write %s\n", pair.c_str());
        return 1;
    }
    const char *failed = nullptr;
    gui::RunFramework(ComposerSetup, ComposerMain, [&] {
        DropOnControlWindow({gui::Widen(pair)});
        if (!Used(SOURCE_SLOT)) { failed = "the dropped pair did not open"; return; }
        if (!StartRun()) { failed = "Start did not compose the output"; return; }
        Press(BUTTON_CAP);
        if (!gui::WaitFor([&] { return gui::FileExists(capture); }, 10000)) { failed = "cap saved nothing"; return; }
        if (!gui::SaveScreenshot(nullptr, gui::Widen(screenshot))) { failed = "no screenshot"; return; }
        Press(BUTTON_BREAK);
        gui::WaitFor([] { return RunActive.load() == 0; });
    });
    if (failed) {
        std::fprintf(stderr, "demo: %s\n", failed);
        return 1;
    }
    if (!gui::FileExists(capture) || !gui::FileExists(screenshot)) return 1;
    std::printf("demo: %s\ndemo: %s\n", capture.c_str(), screenshot.c_str());
    return 0;
}

} // namespace

ZUL_CHILD(composer_demo)
{
    const char *folder = std::getenv("ZUL_DEMO_DIR");
    return RunComposerDemo(folder && *folder ? folder : CurrentDirectory());
}

TEST(ComposerDemo, LeavesTheCaptureAndTheScreenshot)
{
    const std::string folder = CurrentDirectory() + "\\demo_out";
    ASSERT_EQ(RunComposerDemo(folder), 0);
    for (const char *name : {"\\lenti_test.png", "\\screenshot.png"}) {
        FILE *f = std::fopen((folder + name).c_str(), "rb");
        ASSERT_NE(f, nullptr) << name;
        unsigned char head[8] = {};
        EXPECT_EQ(std::fread(head, 1, 8, f), 8u);
        std::fclose(f);
        EXPECT_EQ(std::memcmp(head, "\x89PNG\r\n\x1a\n", 8), 0) << name;
    }
}
