#!/usr/bin/env python3
"""Keeps the README's "Write your own program" section true.

- Every C++ block of the section is part of one example's sources as they
  stand, and each example stays under 150 lines.
- The shell blocks run as written, in order, as one script, with HOME set to
  a fresh temporary folder (so "$HOME/zulkan", "$HOME/edges" and
  "$HOME/measure" are outside this tree) and "build/win" read as the build
  folder under test: the library is installed from it, the examples' files
  are copied, each "save the CMakeLists.txt above" line saves the section's
  last cmake block before it where the line says, and the programs are
  configured and built against the installed package with the toolchain
  file.
- "bash scripts/build" is the one line not run: the test run has built the
  tree already.
- Each "scripts/wine-run PROGRAM" line starts the program under Wine through
  the GUI test program's child "example_outside", which waits for the windows
  the example's setup opens, chooses Exit and expects exit code 0.
- The section links each example by hand too; the libraries those commands
  name after -lzulkan are, in order, the installed package's interface
  libraries, so that the two ways to link cannot drift apart.

Usage: readme_example_test.py SOURCE_DIR BUILD_DIR GUI_TESTS_EXE
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

SECTION = "## Write your own program"
EXAMPLE_DIRS = [os.path.join("examples", "edges"), os.path.join("examples", "measure")]
SAVE_LINE = re.compile(r'^# save the CMakeLists\.txt above as (\S+)$')


def section_of(readme):
    start = readme.find("\n" + SECTION + "\n")
    if start < 0:
        raise SystemExit("README has no section " + SECTION)
    end = readme.find("\n## ", start + 1)
    return readme[start:end if end >= 0 else len(readme)]


def fenced_blocks(text):
    """(language, body) of every fenced block."""
    return [(m.group(1), m.group(2))
            for m in re.finditer(r"^```(\w*)\n(.*?)^```$", text, re.S | re.M)]


def logical_lines(body):
    lines, current = [], ""
    for raw in body.splitlines():
        if raw.endswith("\\"):
            current += raw[:-1].rstrip() + " "
            continue
        lines.append((current + raw.strip()).strip())
        current = ""
    return [line for line in lines if line]


def shell_script(blocks, build_dir):
    """The section's commands as one bash script, and how many programs it runs.

    blocks are the section's (language, body) pairs in order; a save line
    takes the last cmake block before it."""
    out = ["set -euo pipefail", RUN_PROGRAM]
    runs = 0
    cmakelists = None
    for lang, body in blocks:
        if lang == "cmake":
            cmakelists = body
        if lang != "sh":
            continue
        block_runs = 0
        for line in logical_lines(body):
            line = re.sub(r"(?<![\w/.$-])build/win\b", build_dir, line)
            saved = SAVE_LINE.match(line)
            if line == "bash scripts/build":
                out.append("echo 'not run: the test run has built the tree'")
            elif line.startswith("scripts/wine-run "):
                out.append("run_program " + line[len("scripts/wine-run "):])
                block_runs += 1
            elif saved:
                if cmakelists is None:
                    raise SystemExit("a save line with no cmake block above it: " + line)
                out.append("cat > %s <<'ZUL_CMAKELISTS'\n%sZUL_CMAKELISTS" % (saved.group(1), cmakelists))
            elif line.startswith("#"):
                raise SystemExit("a comment line the test does not know: " + line)
            else:
                out.append(line)
        if block_runs == 0:
            raise SystemExit("a shell block of the section runs no program:\n" + body)
        runs += block_runs
    return "\n".join(out) + "\n", runs


# Starts a built program under Wine (in the caller's own home and lane) and
# checks its windows and its exit through the GUI test program.
RUN_PROGRAM = r'''
run_program() {
  local exe="$1"
  if [ ! -f "$exe" ]; then echo "no program $exe" >&2; return 1; fi
  local abs
  abs="$(cd "$(dirname "$exe")" && pwd)/$(basename "$exe")"
  echo "running $abs"
  HOME="$ZUL_REAL_HOME" ZUL_EXAMPLE_EXE="Z:${abs//\//\\}" \
    "$ZUL_SOURCE/scripts/wine-run" "$ZUL_GUI_TESTS" --zul-child=example_outside
  ZUL_RUNS=$((ZUL_RUNS + 1))
}
ZUL_RUNS=0
trap 'echo "programs run: $ZUL_RUNS"' EXIT
'''


def hand_link_libraries(blocks):
    """The -l libraries after -lzulkan of each compiler command of the shell blocks."""
    links = []
    for lang, body in blocks:
        if lang != "sh":
            continue
        for line in logical_lines(body):
            words = line.split()
            if words and words[0].endswith("g++-posix") and "-lzulkan" in words:
                after = words[words.index("-lzulkan") + 1:]
                links.append([w[2:] for w in after if w.startswith("-l")])
    return links


def package_libraries(prefix):
    """The interface libraries of the installed zulkan::zulkan target."""
    for dirpath, _, names in os.walk(prefix):
        if "zulkanTargets.cmake" in names:
            with open(os.path.join(dirpath, "zulkanTargets.cmake")) as f:
                found = re.search(r'INTERFACE_LINK_LIBRARIES "([^"]*)"', f.read())
            return found.group(1).split(";") if found else []
    return None


def check_hand_links(blocks, prefix):
    links = hand_link_libraries(blocks)
    if len(links) < len(EXAMPLE_DIRS):
        return ["the section links %d programs by hand, not every example" % len(links)]
    package = package_libraries(prefix)
    if package is None:
        return ["no installed package under " + prefix]
    return ["a link by hand names %s, the package %s" % (" ".join(link), " ".join(package))
            for link in links if link != package]


def check_code_blocks(source, blocks):
    sources = ""
    failures = []
    for example in EXAMPLE_DIRS:
        lines = 0
        for name in sorted(os.listdir(os.path.join(source, example))):
            with open(os.path.join(source, example, name)) as f:
                text = f.read()
            sources += text + "\n"
            lines += text.count("\n")
        if lines >= 150:
            failures.append("%s has %d lines, not under 150" % (example, lines))
    for body in blocks:
        if body not in sources:
            failures.append("a C++ block of the README is in none of %s:\n%s" % (", ".join(EXAMPLE_DIRS), body))
    return failures


def main():
    if len(sys.argv) != 4:
        raise SystemExit(__doc__)
    source, build_dir, gui_tests = (os.path.abspath(a) for a in sys.argv[1:])
    with open(os.path.join(source, "README.md")) as f:
        blocks = fenced_blocks(section_of(f.read()))
    cpp = [b for lang, b in blocks if lang == "cpp"]
    cmake = [b for lang, b in blocks if lang == "cmake"]
    sh = [b for lang, b in blocks if lang == "sh"]
    if not cpp or len(cmake) < len(EXAMPLE_DIRS) or len(sh) < 1 + len(EXAMPLE_DIRS):
        raise SystemExit("the section needs C++ blocks, a cmake block per example and the shell "
                         "blocks for the tree and outside it; found %d, %d, %d" % (len(cpp), len(cmake), len(sh)))
    failures = check_code_blocks(source, cpp)

    script, runs = shell_script(blocks, build_dir)
    home = tempfile.mkdtemp(prefix="zul_outside_")
    try:
        env = dict(os.environ, HOME=home, ZUL_REAL_HOME=os.environ.get("HOME", home),
                   ZUL_SOURCE=source, ZUL_GUI_TESTS=gui_tests)
        print(script)
        result = subprocess.run(["bash", "-c", script], cwd=source, env=env, timeout=280,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        print(result.stdout)
        if result.returncode != 0:
            failures.append("the section's commands failed with exit code %d" % result.returncode)
        elif "programs run: %d" % runs not in result.stdout:
            failures.append("not every program of the section ran")
        else:
            failures += check_hand_links(blocks, os.path.join(home, "zulkan"))
    finally:
        shutil.rmtree(home, ignore_errors=True)
    for failure in failures:
        print("FAILED: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
