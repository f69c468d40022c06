// Log file names and the copy item of the text window menu.
#include <gtest/gtest.h>

#include <string>

#include "text/logname.h"

namespace {

TEST(LogFileName, InstanceAndWindowInDecimal)
{
    struct Case {
        const char *dir;
        int instance, window;
        const char *name;
    } cases[] = {
        {"C:\\work\\", 0, 0, "C:\\work\\ZULKAN00.LOG"},
        {"C:\\work\\", 2, 15, "C:\\work\\ZULKAN215.LOG"},
        {"D:\\", 9, 255, "D:\\ZULKAN9255.LOG"},
        {"", 1, 7, "ZULKAN17.LOG"},
    };
    // The numbers are joined without padding or separator, so instance 2 and window 15 give 215,
    // and the directory must bring its own trailing backslash.
    for (const Case &c : cases) {
        char out[LOG_NAME_BYTES];
        EXPECT_EQ(FormatLogFileName(c.dir, c.instance, c.window, out, sizeof out), 0);
        EXPECT_STREQ(out, c.name);
    }
}

TEST(LogFileName, LongestDirectoryFitsAndANameThatDoesNotIsRefusedWhole)
{
    // The directory has 3 + 255 + 1 = 259 characters; the 14 of ZULKAN9255.LOG and the terminator
    // raise the need to 274 bytes.
    std::string dir = "C:\\" + std::string(255, 'd') + "\\";
    ASSERT_EQ(dir.size(), 259u);
    char out[LOG_NAME_BYTES];
    EXPECT_EQ(FormatLogFileName(dir.c_str(), 9, 255, out, sizeof out), 0);
    EXPECT_EQ(std::string(out), dir + "ZULKAN9255.LOG");
    // Never a cut name that could name another file: "C:\work\ZULKAN010.LOG"
    // is 21 characters.
    char small[22];
    EXPECT_EQ(FormatLogFileName("C:\\work\\", 0, 10, small, sizeof small), 0);
    EXPECT_STREQ(small, "C:\\work\\ZULKAN010.LOG");
    // Window 100 adds a digit, so 22 characters and the terminator need 23 bytes; the call returns
    // 1 and leaves an empty string.
    EXPECT_EQ(FormatLogFileName("C:\\work\\", 0, 100, small, sizeof small), 1);
    EXPECT_STREQ(small, "");
}

TEST(LogFileName, CopyItemText)
{
    char out[64];
    // In a Windows menu text & marks the access key and the tab sets off the shortcut.
    FormatCopyLogItem(0, 0, out, sizeof out);
    EXPECT_STREQ(out, "&Copy ZULKAN00.LOG\tCtrl+C");
    FormatCopyLogItem(3, 128, out, sizeof out);
    EXPECT_STREQ(out, "&Copy ZULKAN3128.LOG\tCtrl+C");
}

}  // namespace
