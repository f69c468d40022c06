// The command console's words and texts.  Platform-free.
#ifndef ZUL_CONSOLE_H
#define ZUL_CONSOLE_H

#include <cstddef>

enum ConsoleCommand {
    CONSOLE_INVALID = 0,
    CONSOLE_EXIT,
    CONSOLE_START,
    CONSOLE_HELP,
    CONSOLE_VER,
    CONSOLE_COLOR,
};

// The command a typed line names: the whole line must equal one of "exit",
// "start", "help", "ver", "color" exactly (case and blanks count); anything
// else, the empty line and NULL included, is CONSOLE_INVALID.
ConsoleCommand MatchConsoleCommand(const char *line);

extern const char CONSOLE_PROMPT[];
extern const char CONSOLE_HELP_TEXT[];
extern const char CONSOLE_INVALID_TEXT[];

// The five lines of "color": the drawing colour's red, green and blue, the
// TrueType text colour and the built-in font's label colour.  Always
// terminates out; 128 bytes hold every result.
void FormatConsoleColors(int drawingColor, int trueTypeColor, int labelColor, char *out, size_t capacity);

#endif
