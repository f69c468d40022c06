// Helpers of the image text, pixel report, profile and whole-image operation GUI tests:
// commands chosen from the real tools menu, points clicked with the real
// mouse, typed lines and the text window's log.
#ifndef ZUL_IMAGEOPS_SUPPORT_H
#define ZUL_IMAGEOPS_SUPPORT_H

#include <windows.h>
#include <gtest/gtest.h>
#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include "imagetools_support.h"
#include "text/text.h"

namespace opstest {

using imagetest::Slot;
using tooltest::ChooseToolsCommand;

// Positions in the tools menu and its submenus.
enum {
    TOOLS_PROCESS = 0,
    TOOLS_INFORMATION = 2,
    TOOLS_PATTERN = 4,
    TOOLS_CLIPPING = 6,
    TOOLS_TRUETYPE = 12,
    TOOLS_DRAW_TEXT = 13,
};
enum { PROCESS_INVERT = 0, PROCESS_RIGHT = 2, PROCESS_LEFT = 3, PROCESS_HORZ = 5, PROCESS_VERT = 6,
       PROCESS_SIZE_50 = 8, PROCESS_SIZE_70 = 9, PROCESS_SIZE_141 = 10, PROCESS_SIZE_200 = 11 };
enum { INFO_PIXEL = 0, INFO_RGB = 1, INFO_HSV = 2, INFO_YCRCB = 3, INFO_CRCB = 4, INFO_AREA = 6, INFO_LUMI = 1 };

inline bool WaitPicking(int index)
{
    return gui::WaitFor([=] { return ZUL_PointInput.active == 1 && ZUL_PointInput.image == index; });
}

// Clicks pixel (x, y) once the point input listens to the image.
inline bool ClickPoint(int index, int x, int y)
{
    if (!WaitPicking(index) || !tooltest::MoveAwaited(index, x, y))
        return false;
    tooltest::PressAtPixel(index, x, y);
    return true;
}

// Clicks the two corners or end points of a two-point pick.
inline bool ClickTwoPoints(int index, POINT first, POINT second)
{
    if (!ClickPoint(index, first.x, first.y) || !tooltest::WaitStatus("Click the second point"))
        return false;
    if (!tooltest::MoveAwaited(index, second.x, second.y))
        return false;
    tooltest::PressAtPixel(index, second.x, second.y);
    return true;
}

// Point input over: the command has gone on to what follows it.
inline bool WaitPickOver()
{
    return tooltest::PointCommandOver();
}

// Text window 0 open with its log written to path.
inline void OpenLoggedTextWindow(const std::string &path)
{
    remove(path.c_str());
    gui::OnWorker([&] {
        ZUL_OpenTextWindow(0, 0, 0, 400, 300);
        ZUL_TextSlots[0].logFile = fopen(path.c_str(), "wt");
        ZUL_TextSlots[0].logState = 1;
    });
}

// What the log holds so far, without the carriage returns of text mode.
inline std::string LogText(const std::string &path)
{
    gui::OnWorker([] {
        LockTextLogs();
        if (ZUL_TextSlots[0].logFile)
            fflush(LogStream(ZUL_TextSlots[0]));
        UnlockTextLogs();
    });
    std::string text;
    FILE *f = fopen(path.c_str(), "rb");
    if (!f)
        return text;
    int c;
    while ((c = fgetc(f)) != EOF)
        if (c != '\r')
            text += static_cast<char>(c);
    fclose(f);
    return text;
}

inline bool WaitLive(int index)
{
    return gui::WaitFor([=] { return ImageSlotUsed(index) != 0; });
}

inline bool WaitSize(int index, int width, int height)
{
    return gui::WaitFor([=] { return ImageSlotUsed(index) && Slot(index).width == width && Slot(index).height == height; });
}

inline std::string Name(int index)
{
    std::string name;
    gui::OnWorker([&] { name = ImageSlotUsed(index) && Slot(index).name ? Slot(index).name : ""; });
    return name;
}

using PixelSet = std::set<std::pair<int, int>>;

// Positions of a 32-bit image whose word is value.
inline PixelSet PixelsOf(int index, unsigned value)
{
    PixelSet set;
    gui::OnWorker([&] {
        const ImageSlot &s = ZUL_ImageSlots[index];
        for (int y = 0; y < s.height; y++)
            for (int x = 0; x < s.width; x++)
                if (ZUL_Pixels32[index][x + y * s.width] == value)
                    set.insert({x, y});
    });
    return set;
}

// Words of a 32-bit image whose fourth byte is not 0.
inline int WordsWithFourthByte(int index)
{
    int count = 0;
    gui::OnWorker([&] {
        const ImageSlot &s = ZUL_ImageSlots[index];
        for (int i = 0; i < s.width * s.height; i++)
            count += (ZUL_Pixels32[index][i] >> 24) != 0;
    });
    return count;
}

inline int Pixel8(int index, int x, int y)
{
    int v = -1;
    gui::OnWorker([&] { v = ZUL_Pixels8[index][y * ((Slot(index).width + 3) & ~3) + x]; });
    return v;
}

}  // namespace opstest

#endif
