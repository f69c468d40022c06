#!/usr/bin/env python3
"""Keeps the usage example at the top of include/zulkan.h true: the example
is taken out of the header's opening comment as it stands and compiled as C
(the header is C-compatible) with warnings as errors.

Usage: header_example_test.py SOURCE_DIR C_COMPILER WORK_DIR
"""
import os
import re
import subprocess
import sys


def usage_example(header):
    """The indented code lines of the header's first comment."""
    comment = header[header.index("/*"):header.index("*/")]
    lines = [re.sub(r"^ \* ?", "", line) for line in comment.splitlines()[1:]]
    start = next(i for i, line in enumerate(lines) if line.startswith("    #include"))
    code = []
    for line in lines[start:]:
        if line and not line.startswith("    "):
            break
        code.append(line[4:])
    return "\n".join(code).strip() + "\n"


def main():
    if len(sys.argv) != 4:
        raise SystemExit(__doc__)
    source, compiler, work = sys.argv[1:]
    with open(os.path.join(source, "include", "zulkan.h")) as f:
        example = usage_example(f.read())
    os.makedirs(work, exist_ok=True)
    path = os.path.join(work, "header_example.c")
    with open(path, "w") as f:
        f.write(example)
    print(example)
    result = subprocess.run([compiler, "-std=c99", "-fsyntax-only", "-Wall", "-Wextra", "-Werror",
                             "-Wno-unused-parameter", "-I", os.path.join(source, "include"), path])
    return result.returncode


if __name__ == "__main__":
    sys.exit(main())
