"""histinv-mpi under mpirun -np 2 writes the same files, byte for byte, as
histinv with the same seed, and a run stopped by SIGINT to mpirun resumes
under mpirun to the same bytes again (built and run where MPI is: not in
the sanitizer build)."""

import os
import shutil
import signal
import subprocess
import time

from histinv import PROFILE_RUN, WARNED, compared, example_files, profile_files, same_files
from histinv_resume import ARGS, MOMENTS


def mpirun(r, args):
    runner = shutil.which("mpirun")
    assert runner, "mpirun is not installed"
    mpi = os.path.join(os.path.dirname(r.exe), "histinv-mpi")
    return [runner, "--allow-run-as-root", "--oversubscribe", "-np", "2", mpi] + args


def processes_agree(r):
    """histinv-mpi under mpirun -np 2: the same bytes as histinv; then
    stopped at a random moment and resumed, the same bytes again."""
    subprocess.run(mpirun(r, ARGS + ["-o", "mpi"]), cwd=r.dir, check=True, capture_output=True, timeout=600)
    ref = os.path.join(r.dir, "ref")
    for folder in ["mpi"]:
        assert compared(ref) == compared(os.path.join(r.dir, folder))
        same_files(ref, os.path.join(r.dir, folder), compared(ref))
    assert "in 2 processes" in open(os.path.join(r.dir, "mpi", "diagnostics.txt")).read()
    run = subprocess.Popen(mpirun(r, ARGS + ["-o", "stopped"]), cwd=r.dir, stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE)
    time.sleep(MOMENTS.uniform(0.5, 3.0))
    run.send_signal(signal.SIGINT)
    _, err = run.communicate(timeout=300)
    if run.returncode != 0:
        assert "status: interrupted" in open(os.path.join(r.dir, "stopped", "run.txt")).read(), err
        subprocess.run(mpirun(r, ["--resume", "stopped", "--quiet"]), cwd=r.dir, check=True, capture_output=True,
                       timeout=600)
    same_files(ref, os.path.join(r.dir, "stopped"), compared(ref))


def profile_processes_agree(r):
    """A profile under mpirun -np 2: the same bytes as histinv."""
    subprocess.run(mpirun(r, PROFILE_RUN + ["-c", "profile.con", "-o", "mpi"]), cwd=r.dir, check=True,
                   capture_output=True, timeout=600)
    one = os.path.join(r.dir, "one")
    assert compared(one) == compared(os.path.join(r.dir, "mpi"))
    same_files(one, os.path.join(r.dir, "mpi"), compared(one))


CASES = [
    dict(name="a profile: the same files under mpirun", tool="histinv",
         args=PROFILE_RUN + ["-c", "profile.con", "-o", "one", "-j", "1"], files=profile_files(), stderr_re=WARNED,
         check=profile_processes_agree, timeout=900),
    dict(name="the same files for any number of MPI processes, stopped and resumed or not", tool="histinv",
         args=ARGS + ["-o", "ref", "-j", "1"], files=example_files(), stderr_re=WARNED, check=processes_agree,
         timeout=900),
]
