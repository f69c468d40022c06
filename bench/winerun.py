"""Running zulcompose.exe and its like under Wine for the bench/ scripts that
measure the 32-bit program: the run timed whole, its peak resident memory
(/usr/bin/time -v), the seconds zulcompose reports itself, and the best of
several runs."""
import collections
import os
import re
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
WINE_RUN = os.path.join(HERE, "..", "scripts", "wine-run")

# code: exit code; seconds: wall seconds of the whole process; peak_kb: peak
# resident KB (-1 when unknown); own: the seconds zulcompose reports, as it
# prints them (None when it printed none); stdout: what it printed.
Run = collections.namedtuple("Run", "code seconds peak_kb own stdout")
# The fewest wall seconds, the fewest reported seconds and the highest peak KB
# over the runs that succeeded (1e30, 1e30 and 0 when none did).
Best = collections.namedtuple("Best", "seconds own peak_kb")


def numpy_and_pil():
    """numpy and PIL.Image; when this interpreter lacks them, runs the script
    again under Debian's /usr/bin/python3, which has them."""
    try:
        import numpy
        from PIL import Image
    except ImportError:
        if sys.executable != "/usr/bin/python3" and os.path.exists("/usr/bin/python3"):
            os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
        raise
    return numpy, Image


QUIET = {"stdin": subprocess.DEVNULL, "stdout": subprocess.DEVNULL, "stderr": subprocess.DEVNULL}


def wine_prefix_env():
    """The environment with the prefix wine-run uses."""
    return dict(os.environ, WINEPREFIX=os.environ.get("WINEPREFIX", os.path.join(HERE, "..", "build", "wineprefix")))


def keep_wine_server(seconds=30):
    """Starts the Wine server of the prefix wine-run uses, to stay up that
    many seconds past its last client, and the prefix's services with it, so
    that no timed run pays for starting them.  The services are started here
    with nothing for output: started by a measured run, they would hold its
    output pipe open, and the run's capture would wait for them for good.
    The services are clients of the server, so it does not end by itself:
    stop_wine_server ends it."""
    subprocess.run(["wineserver", "-p", str(seconds)], env=wine_prefix_env(), **QUIET)
    subprocess.run([WINE_RUN, "wineboot"], **QUIET)


def stop_wine_server():
    """Ends the server keep_wine_server started, and the services with it."""
    subprocess.run(["wineserver", "-k"], env=wine_prefix_env(), **QUIET)


def run_timed(cmd, cwd):
    """cmd run once in cwd under /usr/bin/time -v, as a Run (the start-up of
    the Wine process counts in seconds, not in own)."""
    start = time.perf_counter()
    result = subprocess.run(["/usr/bin/time", "-v"] + cmd, cwd=cwd, capture_output=True, text=True)
    seconds = time.perf_counter() - start
    peak = re.search(r"Maximum resident set size \(kbytes\): (\d+)", result.stderr)
    own = re.search(r", ([\d.]+) s$", result.stdout.strip())
    return Run(result.returncode, seconds, int(peak.group(1)) if peak else -1, own.group(1) if own else None,
               result.stdout)


def best_of(n, cmd, cwd):
    """cmd run n times in cwd, as a Best of the runs that succeeded."""
    best, best_own, peak = 1e30, 1e30, 0
    for _ in range(n):
        run = run_timed(cmd, cwd)
        if run.code == 0:
            best, peak = min(best, run.seconds), max(peak, run.peak_kb)
            best_own = min(best_own, float(run.own) if run.own else -1)
    return Best(best, best_own, peak)
