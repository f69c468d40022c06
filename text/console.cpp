/*
 * Matches a typed line against a fixed word table and formats the colour report; neither function
 * keeps state between calls.
 */
#include "text/console.h"
#include <cstdio>
#include <cstring>

const char CONSOLE_PROMPT[] = "Cmd>";
const char CONSOLE_HELP_TEXT[] = "Command list:exit help start ver color\n";
const char CONSOLE_INVALID_TEXT[] = "Invalid command\n";

ConsoleCommand MatchConsoleCommand(const char *line)
{
    static const struct {
        const char *word;
        ConsoleCommand command;
    } words[] = {
        {"exit", CONSOLE_EXIT}, {"start", CONSOLE_START}, {"help", CONSOLE_HELP},
        {"ver", CONSOLE_VER},   {"color", CONSOLE_COLOR},
    };
    // strcmp must not be given a null pointer.
    if (line == nullptr)
        return CONSOLE_INVALID;
    for (const auto &w : words) {
        if (strcmp(line, w.word) == 0)
            return w.command;
    }
    return CONSOLE_INVALID;
}

void FormatConsoleColors(int drawingColor, int trueTypeColor, int labelColor, char *out, size_t capacity)
{
    if (capacity == 0)
        return;
    // 0x102030 as drawing colour prints 16, 32 and 48. The 6 in %06x is only a minimum width: a
    // negative colour prints eight digits.
    snprintf(out, capacity, "Red  :%3d\nGreen:%3d\nBlue :%3d\nzul_tttc=%06x\nzul_tc=%06x\n",
             (drawingColor >> 16) & 0xFF, (drawingColor >> 8) & 0xFF, drawingColor & 0xFF,
             static_cast<unsigned>(trueTypeColor), static_cast<unsigned>(labelColor));
}
