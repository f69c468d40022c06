// Checks of what the code relies on, and faults it survives.  Platform-free.
#ifndef ZUL_BASE_CHECK_H
#define ZUL_BASE_CHECK_H

#include <atomic>

// ZUL_CHECK(condition): an invariant.  In builds with ZUL_CHECKS defined (the
// native test build and Debug builds) a false condition ends the program
// with its text, file and line; elsewhere the check compiles to nothing and
// the condition is not evaluated.
#ifdef ZUL_CHECKS
#define ZUL_CHECK(condition) ((condition) ? (void)0 : CheckFailed(#condition, __FILE__, __LINE__))
#else
#define ZUL_CHECK(condition) ((void)0)
#endif
[[noreturn]] void CheckFailed(const char *condition, const char *file, int line);

// A fault the program goes on after (a command number no window has): counted
// in every build, and written to stderr with its value in ZUL_CHECKS builds.
void ReportFault(const char *what, long long value);
extern std::atomic<int> FaultsReported;

#endif
