// The command line parsed as zulcompose parses it, with its result and message
// kept for the tests' checks.
#ifndef ZUL_TESTS_CMDLINE_PARSE_H
#define ZUL_TESTS_CMDLINE_PARSE_H

#include <string>
#include <vector>

#include "composer/console/cmdline.h"

struct Parsed {
    int result;
    ComposeJob job;
    std::string message;
};

inline Parsed Parse(std::vector<const wchar_t *> args)
{
    Parsed p;
    char message[300] = "unset";
    p.result = ParseComposeCommandLine((int)args.size(), args.data(), &p.job, message, sizeof message);
    p.message = message;
    return p;
}

#endif
