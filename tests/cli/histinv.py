"""histinv: help, every refusal of its inputs (a message, status 1, no output
folder), and the same files for the same seed whatever the number of threads
(histinv_mpi.py: of MPI processes)."""

import filecmp
import os
import subprocess

TOOL = "histinv"

SAMPLE = (
    "grain,system,radius_um,U_ppm,Th_ppm,age_Ma,age_sd_Ma\n"
    "a1,AHe,50,20,10,30,2\n"
    "a2,AHe,80,60,20,45,3\n"
)
CONSTRAINTS = "start -120 -100 100 160\npresent 15 5\nnodes 0 4\ntrange 0 160\n"
FILES = {"s.csv": SAMPLE, "c.con": CONSTRAINTS}
RUN = ["-s", "s.csv", "-c", "c.con", "-n", "300", "-b", "200", "--chains", "3"]


def case(name, args, files=None, **kw):
    all_files = dict(FILES)
    all_files.update(files or {})
    return dict(name=name, tool=TOOL, args=args, files=all_files, **kw)


def refused(name, args, message, files=None):
    return case(name, args, files, status=1, stdout="", stderr=f"histinv: {message}\n", absent=["out"])


def same_files(a, b, names):
    for name in names:
        assert filecmp.cmp(os.path.join(a, name), os.path.join(b, name), shallow=False), f"{name} differs"


REPRODUCED = ["chain_1.csv", "chain_2.csv", "chain_3.csv", "summary.csv"]


def threads_agree(r):
    """-j 1 (this run) and -j 3: the same bytes."""
    subprocess.run([r.exe] + RUN + ["-o", "out3", "-j", "3"], cwd=r.dir, check=True, capture_output=True)
    same_files(os.path.join(r.dir, "out1"), os.path.join(r.dir, "out3"), REPRODUCED)
    for name in ["maxlik.hst", "predictions.csv", "diagnostics.txt", "paths.png", "paths.svg", "ages.png",
                 "traces.svg"]:
        assert os.path.getsize(os.path.join(r.dir, "out1", name)) > 0, name
    # Another seed, other chains.
    subprocess.run([r.exe] + RUN + ["-o", "seed2", "--seed", "2"], cwd=r.dir, check=True, capture_output=True)
    assert not filecmp.cmp(os.path.join(r.dir, "out1", "chain_1.csv"), os.path.join(r.dir, "seed2", "chain_1.csv"),
                           shallow=False)


CASES = [
    case("help", ["-h"], stdout_re=r"histinv: thermal histories.*Usage: histinv -s SAMPLE.csv -c CONSTRAINTS -o OUTDIR.*"),
    case("the same seed gives the same files for any number of threads", RUN + ["-o", "out1", "-j", "1"],
         check=threads_agree, timeout=300),
    refused("unknown keyword", ["-s", "s.csv", "-c", "bad.con", "-o", "out"],
            'bad.con:5: unknown keyword "boxes" (start, present, box, nodes, trange, model_error)',
            {"bad.con": CONSTRAINTS + "boxes -50 -40 60 80\n"}),
    refused("box outside the start/present range", ["-s", "s.csv", "-c", "bad.con", "-o", "out"],
            "bad.con:5: box: it starts at -130 Ma, before the oldest possible start of the path (-120 Ma)",
            {"bad.con": CONSTRAINTS + "box -130 -110 100 150\n"}),
    refused("a box after the present", ["-s", "s.csv", "-c", "bad.con", "-o", "out"],
            "bad.con:5: box: times are in the past: they cannot be after 0 Ma",
            {"bad.con": CONSTRAINTS + "box -10 5 10 20\n"}),
    refused("k_min above k_max", ["-s", "s.csv", "-c", "bad.con", "-o", "out"],
            "bad.con:1: nodes: k_min must not exceed k_max", {"bad.con": "nodes 5 2\n" + CONSTRAINTS}),
    refused("a sample without observations", ["-s", "bad.csv", "-c", "c.con", "-o", "out"],
            "bad.csv:3: grain a2: no observed age (age_Ma, age_sd_Ma): an inversion needs one for every datum",
            {"bad.csv": "grain,system,radius_um,U_ppm,Th_ppm,age_Ma,age_sd_Ma\na1,AHe,50,20,10,30,2\n"
                        "a2,AHe,80,60,20,,\n"}),
    refused("boxes no path can meet", ["-s", "s.csv", "-c", "bad.con", "-o", "out"],
            "bad.con: no history passes through every box with at most 1 free node",
            {"bad.con": "start -120 -100 100 160\nnodes 0 1\nbox -80 -70 10 20\nbox -60 -50 140 150\n"
                        "box -40 -30 10 20\n"}),
    case("an output folder that cannot be made", ["-s", "s.csv", "-c", "c.con", "-o", "file/out"],
         {"file": "a file, not a folder\n"}, status=1, stdout="",
         stderr="histinv: file: exists and is not a folder\n"),
    case("an output folder in a folder that cannot be written", ["-s", "s.csv", "-c", "c.con", "-o", "/proc/out"],
         status=1, stdout="", stderr="histinv: /proc/out: cannot make the folder (No such file or directory)\n"),
    refused("a bad option value", RUN + ["-o", "out", "-n", "0"],
            'option -n: "0" is not a whole number from 1 to 1000000000'),
    refused("an unknown option", RUN + ["-o", "out", "--fast"], 'unknown option "--fast" (histinv -h lists the options)'),
    refused("no output folder", ["-s", "s.csv", "-c", "c.con"],
            "a sample (-s), constraints (-c) and an output folder (-o) are needed (histinv -h for help)"),
]
