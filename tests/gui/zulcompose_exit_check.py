#!/usr/bin/env python3
"""zulcompose ends cleanly however soon its threads have done their work:
many runs on a small pair of noise (matched by 16 threads, refused at once),
many at a time in one test lane, each of which must end with its exit code
and its one line of message.  Helper threads still waking while the process
ends would make Wine crash the process or add a line of its own.

usage: zulcompose_exit_check.py ZULCOMPOSE.exe WORK_FOLDER
(77, skipped, outside scripts/test)"""
import os
import random
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from lane_desktop_check import SKIPPED, take_lane  # noqa: E402
from zulcompose_check import write_bmp  # noqa: E402

RUNS_AT_ONCE = 12
ROUNDS = 10
MESSAGE = "zulcompose: noise.bmp: the pictures do not match"


def main():
    exe, work = sys.argv[1], os.path.abspath(sys.argv[2])
    lanes = os.environ.get("ZUL_LANES_DIR")
    if not lanes:
        print("SKIPPED: no test lanes (run through scripts/test)")
        return SKIPPED
    os.makedirs(work, exist_ok=True)
    draw = random.Random(3)
    noise = [(draw.randrange(256), draw.randrange(256), draw.randrange(256)) for _ in range(32 * 16)]
    write_bmp(os.path.join(work, "noise.bmp"), 32, 16, lambda x, y: noise[y * 32 + x])
    lock, lane = take_lane(lanes)
    env = dict(os.environ, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=", **lane)
    failures = []
    for _ in range(ROUNDS):
        runs = [subprocess.Popen(["wine", exe, "noise.bmp", f"out{i}.png", "--synthesize", "4", "--threads", "16"],
                                 cwd=work, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.PIPE, text=True) for i in range(RUNS_AT_ONCE)]
        for run in runs:
            _, err = run.communicate(timeout=240)
            lines = [line for line in err.splitlines() if line.strip()]
            if run.returncode != 2 or len(lines) != 1 or not lines[0].startswith(MESSAGE):
                failures.append(f"exit {run.returncode}, {lines}")
    lock.close()
    for failure in failures:
        print("FAIL:", failure)
    print(f"{ROUNDS * RUNS_AT_ONCE - len(failures)} of {ROUNDS * RUNS_AT_ONCE} runs ended cleanly")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
