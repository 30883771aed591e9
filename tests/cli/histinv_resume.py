"""histinv stopped by SIGINT at a random moment and resumed writes the same
files, byte for byte, as a run that went through at once, with one or two
threads (histinv_mpi.py: under mpirun); a second SIGINT stops at once and
the run still resumes from its last checkpoint; a resumed run must read
the inputs it started from."""

import os
import random
import signal
import subprocess
import time

from histinv import WARNED, compared, example_files, same_files

TOOL = "histinv"
# Long enough to be stopped 0.3 to 2.5 s after it starts (20 to 30 s under
# the sanitizers with the shorter length; a run that ends first would check
# nothing, and the check below says so).
LENGTH = ["-n", "300", "-b", "300"] if os.environ.get("THERMO_SANITIZED") else ["-n", "2500", "-b", "2500"]
ARGS = ["-s", "rock_apatite.csv", "-c", "free.con"] + LENGTH + ["--chains", "3", "--thin", "5", "--quiet"]
# The moments of the interruptions, drawn once: a fixed seed makes them the
# same on every machine that runs the test.
MOMENTS = random.Random(20261212)


def interrupted_then_resumed(r, threads, signals=1, resume_threads=None):
    """This run (-o ref) went through at once. Another, started alike, is
    stopped by SIGINT after a random delay, then resumed."""
    args = ARGS + ["-j", str(threads)]
    run = subprocess.Popen([r.exe] + args + ["-o", "stopped"], cwd=r.dir, stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE)
    time.sleep(MOMENTS.uniform(0.3, 2.5))
    for _ in range(signals):
        run.send_signal(signal.SIGINT)
        time.sleep(0.01)
    out, err = run.communicate(timeout=300)
    assert run.returncode == 130, ("the run was not stopped by the signal", run.returncode, err)
    record = open(os.path.join(r.dir, "stopped", "run.txt")).read()
    assert "checkpoint.bin" in record
    resume = [r.exe, "--resume", "stopped", "--quiet"] + (["-j", str(resume_threads)] if resume_threads else [])
    resumed = subprocess.run(resume, cwd=r.dir, capture_output=True, text=True, timeout=300)
    assert resumed.returncode == 0, resumed.stderr
    a, b = os.path.join(r.dir, "ref"), os.path.join(r.dir, "stopped")
    assert compared(a) == compared(b), (compared(a), compared(b))
    same_files(a, b, compared(a))
    assert "status: complete" in open(os.path.join(b, "run.txt")).read()
    assert not os.path.exists(os.path.join(b, "checkpoint.bin"))


def changed_input_refused(r):
    run = subprocess.Popen([r.exe] + ARGS + ["-o", "stopped"], cwd=r.dir, stderr=subprocess.PIPE)
    time.sleep(0.5)
    run.send_signal(signal.SIGINT)
    _, err = run.communicate(timeout=60)
    assert run.returncode == 130, err
    with open(os.path.join(r.dir, "free.con"), "a") as f:
        f.write("# changed\n")
    resumed = subprocess.run([r.exe, "--resume", "stopped"], cwd=r.dir, capture_output=True, text=True)
    assert resumed.returncode == 1
    assert resumed.stderr == ("histinv: free.con: the constraints file has changed since the run started: a "
                              "resumed run must read the same inputs\n"), resumed.stderr
    # A complete run has nothing to resume.
    done = subprocess.run([r.exe, "--resume", "ref"], cwd=r.dir, capture_output=True, text=True)
    assert done.returncode == 1 and "the run there is complete: there is nothing to resume" in done.stderr


def case(name, check, threads=1):
    return dict(name=name, tool=TOOL, args=ARGS + ["-j", str(threads), "-o", "ref"], files=example_files(),
                stderr_re=WARNED, check=check, timeout=900)


CASES = [
    case("stopped and resumed with one thread: the same bytes", lambda r: interrupted_then_resumed(r, 1)),
    case("stopped and resumed with two threads: the same bytes", lambda r: interrupted_then_resumed(r, 2), 2),
    case("stopped with one thread, resumed with two", lambda r: interrupted_then_resumed(r, 1, resume_threads=2)),
    case("a second SIGINT stops at once; the run resumes from its last checkpoint",
         lambda r: interrupted_then_resumed(r, 2, signals=2), 2),
    case("a resumed run reads the same inputs", changed_input_refused),
]
