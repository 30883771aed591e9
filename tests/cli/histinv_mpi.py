"""histinv-mpi under mpirun -np 2 writes the same files, byte for byte, as
histinv with the same seed (built and run where MPI is: not in the sanitizer
build)."""

import os
import shutil
import subprocess

from histinv import FILES, REPRODUCED, RUN, same_files


def processes_agree(r):
    """histinv-mpi under mpirun -np 2: the same bytes as histinv."""
    mpirun = shutil.which("mpirun")
    assert mpirun, "mpirun is not installed"
    mpi = os.path.join(os.path.dirname(r.exe), "histinv-mpi")
    subprocess.run([mpirun, "--allow-run-as-root", "--oversubscribe", "-np", "2", mpi] + RUN + ["-o", "mpi"],
                   cwd=r.dir, check=True, capture_output=True, timeout=300)
    same_files(os.path.join(r.dir, "out1"), os.path.join(r.dir, "mpi"), REPRODUCED)
    assert "in 2 processes" in open(os.path.join(r.dir, "mpi", "diagnostics.txt")).read()


CASES = [
    dict(name="the same files for any number of MPI processes", tool="histinv", args=RUN + ["-o", "out1", "-j", "1"],
         files=FILES, check=processes_agree, timeout=600),
]
