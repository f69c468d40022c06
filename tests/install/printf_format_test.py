#!/usr/bin/env python3
"""The printf-style calls of include/zulkan.h are checked by the compiler: a
call whose arguments do not match its format gives a format warning, in C and
in C++, and a matching one (with the C99 conversions the framework's
formatter takes, such as %lld and %zu) gives none under -Wall -Wformat=2.

Usage: printf_format_test.py SOURCE_DIR C_COMPILER CXX_COMPILER WORK_DIR
"""
import os
import subprocess
import sys

CALLS = ["ZUL_Printf", "ZUL_ImagePrintf"]

# (arguments, whether they match the format)
CASES = [
    ('"%s", 5', False),
    ('"%d", "x"', False),
    ('"%d %d\\n", 1', False),
    ('"%f", 1', False),
    ('"%d %s %.2f\\n", 1, "x", 2.5', True),
    ('"%lld %zu %c", (long long)1, sizeof(int), \'a\'', True),
]


def compile_call(compiler, language, source, work, call, arguments):
    """The compiler's diagnostics for one call."""
    path = os.path.join(work, "printf_format." + ("c" if language == "c" else "cpp"))
    with open(path, "w") as f:
        f.write('#include <stddef.h>\n#include "zulkan.h"\n\n'
                "void Caller(void)\n{\n    %s(%s);\n}\n" % (call, arguments))
    standard = "-std=c99" if language == "c" else "-std=c++17"
    result = subprocess.run([compiler, standard, "-fsyntax-only", "-Wall", "-Wformat=2",
                             "-I", os.path.join(source, "include"), path],
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    return result.returncode, result.stdout


def main():
    if len(sys.argv) != 5:
        raise SystemExit(__doc__)
    source, c_compiler, cxx_compiler, work = sys.argv[1:]
    os.makedirs(work, exist_ok=True)
    failures = []
    for language, compiler in (("c", c_compiler), ("c++", cxx_compiler)):
        for call in CALLS:
            for arguments, matching in CASES:
                code, output = compile_call(compiler, language, source, work, call, arguments)
                what = "%s(%s) as %s" % (call, arguments, language)
                if code != 0:
                    failures.append("%s does not compile:\n%s" % (what, output))
                elif matching and output:
                    failures.append("%s warns:\n%s" % (what, output))
                elif not matching and "-Wformat" not in output:
                    failures.append("%s gives no format warning:\n%s" % (what, output))
                else:
                    print("ok: %s%s" % (what, "" if matching else ", warns"))
    for failure in failures:
        print("FAILED: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
