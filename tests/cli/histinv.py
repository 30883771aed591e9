"""histinv: help, every refusal of its inputs (a message, status 1, nothing
written), the output folder's record and its overwrite rule, the prior run
labelled as such, progress and convergence reports, and the same files for
the same seed whatever the number of threads (histinv_mpi.py: of MPI
processes; histinv_resume.py: across an interruption)."""

import filecmp
import json
import os
import re
import shutil
import subprocess

TOOL = "histinv"
HERE = os.path.dirname(os.path.abspath(__file__))
EXAMPLES = os.path.join(HERE, "..", "..", "examples", "sample")

SAMPLE = (
    "grain,system,radius_um,U_ppm,Th_ppm,age_Ma,age_sd_Ma\n"
    "a1,AHe,50,20,10,30,2\n"
    "a2,AHe,80,60,20,45,3\n"
)
CONSTRAINTS = "start -120 -100 100 160\npresent 15 5\nnodes 0 4\ntrange 0 160\n"
FILES = {"s.csv": SAMPLE, "c.con": CONSTRAINTS}
RUN = ["-s", "s.csv", "-c", "c.con", "-n", "300", "-b", "200", "--chains", "3", "--quiet"]


def example_files():
    """The example sample KB-07 (five AHe grains, an AFT datum with 100 tracks
    with angles) and its box-free prior."""
    out = {}
    for name in ["rock_apatite.csv", "rock_lengths.csv", "free.con", "cooling.hst"]:
        with open(os.path.join(EXAMPLES, name), "rb") as f:
            out[name] = f.read()
    return out


def case(name, args, files=None, **kw):
    all_files = dict(FILES)
    all_files.update(files or {})
    return dict(name=name, tool=TOOL, args=args, files=all_files, **kw)


def refused(name, args, message, files=None, absent=("out",)):
    return case(name, args, files, status=1, stdout="", stderr=f"histinv: {message}\n", absent=list(absent))


def outputs(folder):
    return sorted(f for f in os.listdir(folder) if not f.startswith("."))


# Every file of a run but those that record how it ran (the command line,
# the date, the times).
def compared(folder):
    return [f for f in outputs(folder) if f not in ("run.txt", "diagnostics.txt", "report.pdf")]


def same_files(a, b, names):
    for name in names:
        assert filecmp.cmp(os.path.join(a, name), os.path.join(b, name), shallow=False), f"{name} differs"


EXAMPLE_RUN = ["-s", "rock_apatite.csv", "-c", "free.con", "-n", "600", "-b", "600", "--chains", "3", "--thin", "3",
               "--quiet"]


def threads_agree(r):
    """-j 1 (this run) and -j 3 on the example sample, long enough for the
    proposal scales to adapt, with its AFT lengths: the same bytes in every
    result file, figures included; another seed, other chains."""
    subprocess.run([r.exe] + EXAMPLE_RUN + ["-o", "out3", "-j", "3"], cwd=r.dir, check=True, capture_output=True)
    one, three = os.path.join(r.dir, "out1"), os.path.join(r.dir, "out3")
    names = compared(one)
    assert names == compared(three), (names, compared(three))
    for expected in ["chain_1.csv", "summary.csv", "predictions.csv", "maxlik.hst", "paths.png", "paths.svg",
                     "paths.pdf", "ages.svg", "lengths_KB07-AFT.svg", "traces.png"]:
        assert expected in names, expected
    same_files(one, three, names)
    subprocess.run([r.exe] + EXAMPLE_RUN + ["-o", "seed2", "--seed", "2"], cwd=r.dir, check=True,
                   capture_output=True)
    assert not filecmp.cmp(os.path.join(one, "chain_1.csv"), os.path.join(r.dir, "seed2", "chain_1.csv"),
                           shallow=False)
    # The record of the run: its inputs with their digests, the files written.
    record = r.file("out1/run.txt")
    assert "status: complete\n" in record
    assert re.search(r"input: sample [0-9a-f]{64} rock_apatite.csv\n", record), record
    assert re.search(r"input: lengths [0-9a-f]{64} rock_lengths.csv\n", record), record
    listed = sorted(re.findall(r"^file: (.*)$", record, re.M))
    assert listed == sorted(f for f in outputs(one) if f != "run.txt"), listed


def earlier_run_refused_then_replaced(r):
    """A second run into the folder of a first is refused; with --overwrite
    it removes exactly the files the first listed: no chain_3.csv or
    chain_4.csv of the first run stays beside the new ones, and a file of the
    user's in the folder is kept."""
    base = ["-s", "s.csv", "-c", "c.con", "-n", "100", "-b", "50", "--quiet", "-o", "out"]
    with open(os.path.join(r.dir, "out", "notes.txt"), "w") as f:
        f.write("mine\n")
    again = subprocess.run([r.exe] + base + ["--chains", "2"], cwd=r.dir, capture_output=True, text=True)
    assert again.returncode == 1, again
    assert again.stderr == ("histinv: out: holds an earlier run (run.txt, status complete): give --overwrite to "
                            "replace its files, or choose another folder\n"), again.stderr
    assert os.path.exists(os.path.join(r.dir, "out", "chain_4.csv"))
    replaced = subprocess.run([r.exe] + base + ["--chains", "2", "--overwrite"], cwd=r.dir, capture_output=True,
                              text=True)
    assert replaced.returncode == 0, replaced.stderr
    left = outputs(os.path.join(r.dir, "out"))
    assert "chain_3.csv" not in left and "chain_4.csv" not in left, left
    assert "chain_2.csv" in left and "notes.txt" in left, left


def prior_labelled(r):
    """--prior-only: labelled as the prior, no best history, no likelihood
    evaluation counted, and a run time that is the whole run's."""
    files = outputs(os.path.join(r.dir, "out"))
    assert "maxlik.hst" not in files and "ages.png" not in files, files
    d = r.file("out/diagnostics.txt")
    assert "the PRIOR alone was sampled" in d, d
    assert "; 0 likelihood evaluations" in d, d
    seconds = float(re.search(r"run time ([0-9.]+) s, of which ([0-9.]+) s sampling", d).group(1))
    assert seconds > 0
    svg = r.file("out/paths.svg")
    assert "prior" in svg and "posterior" not in svg
    assert "maxlik" not in r.file("out/run.txt")


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    return int.from_bytes(head[16:20], "big"), int.from_bytes(head[20:24], "big")


def figure_options(r):
    """--dpi 72 makes the 432 x 312 pt figures 432 x 312 px; --title heads
    them, as text the PDF and the SVG keep; report.pdf has its pages
    numbered and the command line that made it."""
    assert png_size(os.path.join(r.dir, "out", "paths.png")) == (432, 312)
    text = subprocess.run(["pdftotext", os.path.join(r.dir, "out", "paths.pdf"), "-"], capture_output=True,
                          text=True, check=True).stdout
    assert "Granite X: posterior thermal histories" in text and "Temperature" in text, text
    assert "Granite X: posterior thermal histories" in r.file("out/paths.svg")
    report = subprocess.run(["pdftotext", os.path.join(r.dir, "out", "report.pdf"), "-"], capture_output=True,
                            text=True, check=True).stdout
    assert re.search(r"page 1 of \d+", report) and "--dpi 72" in report, report[:400]


def progress_lines(r):
    """Not on a terminal: one line per tenth of the run on standard error,
    saying whether it is in burn-in or sampling, then one at the end."""
    lines = r.stderr.splitlines()
    tenths = [l for l in lines if re.match(r"histinv: \d+ % \((burn-in|sampling)\), \d+ of 1500 iterations", l)]
    assert 1 <= len(tenths) <= 10, lines
    assert lines[-1].startswith("histinv: done in ") and lines[-1].endswith("s; the results are in out"), lines


def json_lines(r):
    """--progress-json: JSON objects on standard output, the last "done"."""
    objects = [json.loads(l) for l in r.stdout.splitlines()]
    assert objects, r.stdout
    for o in objects:
        assert set(o) == {"phase", "iteration", "total", "rate", "acceptance", "seconds_left"}, o
        assert o["total"] == 1500 and 0 <= o["acceptance"] <= 1
    assert objects[-1]["phase"] == "done" and objects[-2]["phase"] == "writing"
    assert objects[-1]["iteration"] == 1500


# What a short run may say: that its chains have not converged.
WARNED = r"(histinv: warning: [^\n]*\n)*"

def profile_files():
    out = {}
    for name in ["profile.csv", "VW-1_lengths.csv", "VW-3_lengths.csv", "profile.con"]:
        with open(os.path.join(EXAMPLES, "..", "profile", name), "rb") as f:
            out[name] = f.read()
    out["rate.con"] = out["profile.con"] + b"maxrate 4\n"
    return out


PROFILE_RUN = ["-s", "profile.csv", "-n", "300", "-b", "300", "--chains", "2", "--quiet"]


def profile_threads_agree(r):
    """A profile: the same bytes with one and two threads; each chain row
    gives the gradient of every node, summary.csv a block per sample."""
    subprocess.run([r.exe] + PROFILE_RUN + ["-c", "profile.con", "-o", "two", "-j", "2"], cwd=r.dir, check=True,
                   capture_output=True)
    one, two = os.path.join(r.dir, "one"), os.path.join(r.dir, "two")
    assert compared(one) == compared(two)
    same_files(one, two, compared(one))
    names = compared(one)
    for expected in ["gradient.csv", "maxlik_VW-3.hst", "paths_deepest.svg", "age_elevation.pdf", "gradient.png"]:
        assert expected in names, expected
    row = r.file("one/chain_1.csv").splitlines()[1]
    assert all(len(node.split()) == 3 for node in row.split(",")[3].split(";")), row
    samples = {line.split(",")[0] for line in r.file("one/summary.csv").splitlines()[1:]}
    assert samples == {"VW-1", "VW-2", "VW-3"}, samples


def rates_kept(r):
    """maxrate 4: every kept path of every sample (0, 500 and 1000 m below
    the reference) changes by at most 4 C/Myr between two nodes."""
    for chain in ["chain_1.csv", "chain_2.csv"]:
        for line in r.file("rate/" + chain).splitlines()[1:]:
            nodes = [tuple(map(float, n.split())) for n in line.split(",")[3].split(";")]
            for dz in (0, 500, 1000):
                for (t0, T0, G0), (t1, T1, G1) in zip(nodes, nodes[1:]):
                    dT = (T1 + G1 * dz / 1000) - (T0 + G0 * dz / 1000)
                    assert abs(dT) <= 4 * (t1 - t0) * (1 + 1e-9), (line, dz)


HOT = "start -100 -90 300 310\ntrange 250 300\npresent 280 1\nnodes 0 2\n"


CASES = [
    case("help", ["-h"], stdout_re=r"histinv: thermal histories.*Usage: histinv -s SAMPLE.csv -c CONSTRAINTS -o OUTDIR.*"
                                    r"histinv --resume OUTDIR.*"),
    case("the same seed gives the same files for any number of threads", EXAMPLE_RUN + ["-o", "out1", "-j", "1"],
         example_files(), stderr_re=WARNED, check=threads_agree, timeout=600),
    case("an earlier run is refused, and replaced exactly with --overwrite",
         ["-s", "s.csv", "-c", "c.con", "-n", "100", "-b", "50", "--chains", "4", "--quiet", "-o", "out"],
         stderr_re=WARNED, check=earlier_run_refused_then_replaced),
    refused("an output that is one of the inputs", ["-s", "summary.csv", "-c", "c.con", "-o", ".", "--quiet"],
            "./summary.csv: the run would write over its sample file summary.csv: choose another output folder",
            {"summary.csv": SAMPLE}, absent=["run.txt", "chain_1.csv"]),
    refused("a length file in the output folder", ["-s", "rock_apatite.csv", "-c", "free.con", "-o", "."],
            "./run.txt: the run would write over its lengths file run.txt: choose another output folder",
            {"rock_apatite.csv": example_files()["rock_apatite.csv"].replace(b"rock_lengths.csv", b"run.txt"),
             "run.txt": example_files()["rock_lengths.csv"], "free.con": example_files()["free.con"]},
            absent=["chain_1.csv"]),
    case("the prior alone is labelled as the prior", RUN + ["--prior-only", "-o", "out"], stderr_re=WARNED,
         check=prior_labelled),
    case("progress in batch: a line per tenth, and the end", ["-s", "s.csv", "-c", "c.con", "-n", "300", "-b", "200",
                                                            "--chains", "3", "-o", "out"],
         stderr=None, check=progress_lines),
    case("--quiet: no progress, only warnings", RUN + ["-o", "out"], stderr_re=WARNED),
    case("--progress-json", RUN + ["-o", "out", "--progress-json"], stderr_re=WARNED, check=json_lines),
    case("--dpi and --title", RUN + ["-o", "out", "--dpi", "72", "--title", "Granite X"], stderr_re=WARNED,
         check=figure_options),
    case("--strict: status 3 when the chains have not converged", RUN + ["-o", "out", "--strict", "-n", "20", "-b",
                                                                        "10"],
         status=3, stderr_re=r"histinv: warning: split-R-hat above 1\.05 for .*\n"
                             r"histinv: warning: effective sample size below 100 for .*\n"),
    refused("no history has a finite likelihood",
            ["-s", "hot.csv", "-c", "hot.con", "-o", "out", "-n", "50", "-b", "50", "--chains", "1", "--quiet"],
            "no history had a finite likelihood: hot.csv:3: grain aft: every track is annealed along such "
            "histories, yet the datum has track lengths",
            {"hot.csv": "grain,system,radius_um,U_ppm,Th_ppm,dpar_um,lengths_file,age_Ma,age_sd_Ma\n"
                        "a1,AHe,50,20,10,,,30,2\naft,AFT,,,,2.0,l.csv,40,3\n",
             "l.csv": "14.1\n13.2\n12.5\n", "hot.con": HOT},
            absent=["chain_1.csv", "summary.csv"]),
    case("a profile: the same files for any number of threads", PROFILE_RUN + ["-c", "profile.con", "-o", "one",
                                                                              "-j", "1"],
         profile_files(), stderr_re=WARNED, check=profile_threads_agree, timeout=600),
    case("a profile with a rate limit: every kept path of every sample within it",
         PROFILE_RUN + ["-c", "rate.con", "-o", "rate"], profile_files(), stderr_re=WARNED, check=rates_kept,
         timeout=600),
    refused("a profile without a gradient's range", PROFILE_RUN + ["-c", "free.con", "-o", "out"],
            "free.con: the sample file holds 3 samples at different positions (a profile): give the range of the "
            "geothermal gradient with a line \"gradient G_min G_max\" (C/km)",
            dict(profile_files(), **{"free.con": example_files()["free.con"]})),
    refused("a sample with two positions", ["-s", "p2.csv", "-c", "c.con", "-o", "out"],
            'p2.csv:3:4: elevation_m: sample "top" is at 2000 m on line 2, this row says "1000": every row of a '
            'sample gives the same elevation_m',
            {"p2.csv": "grain,system,sample,elevation_m,radius_um,U_ppm,Th_ppm,age_Ma,age_sd_Ma\n"
                       "a,AHe,top,2000,60,20,10,20,1\nb,AHe,top,1000,60,20,10,10,1\n"}),
    refused("unknown keyword", ["-s", "s.csv", "-c", "bad.con", "-o", "out"],
            'bad.con:5: unknown keyword "boxes" (start, present, box, nodes, trange, model_error, gradient, '
            'present_gradient, maxrate)',
            {"bad.con": CONSTRAINTS + "boxes -50 -40 60 80\n"}),
    refused("box outside the start/present range", ["-s", "s.csv", "-c", "bad.con", "-o", "out"],
            "bad.con:5: box: it starts at -130 Ma, before the oldest possible start of the path (-120 Ma)",
            {"bad.con": CONSTRAINTS + "box -130 -110 100 150\n"}),
    refused("a box after the present", ["-s", "s.csv", "-c", "bad.con", "-o", "out"],
            "bad.con:5: box: times are in the past: they cannot be after 0 Ma",
            {"bad.con": CONSTRAINTS + "box -10 5 10 20\n"}),
    refused("a box older than the Earth (times in ka)", ["-s", "s.csv", "-c", "bad.con", "-o", "out"],
            "bad.con:1: start: it starts at -120000 Ma, before the Earth formed (4567 Ma): are the times in ka?",
            {"bad.con": "start -120000 -100000 100 160\n"}),
    refused("a box above the free nodes' temperatures names trange", ["-s", "s.csv", "-c", "bad.con", "-o", "out"],
            "bad.con:5: box: its temperatures (200 to 250 C) lie above every temperature a free node can take "
            "(trange 0 160, line 4) and the start box does not reach them: raise T_high with trange, or move the box",
            {"bad.con": CONSTRAINTS + "box -60 -50 200 250\n"}),
    refused("a box above the default range names it", ["-s", "s.csv", "-c", "bad.con", "-o", "out"],
            "bad.con:2: box: its temperatures (200 to 250 C) lie above every temperature a free node can take "
            "(trange 0 to 160, the default: 0 to the start box's T_max) and the start box does not reach them: "
            "raise T_high with trange, or move the box",
            {"bad.con": "start -120 -100 100 160\nbox -60 -50 200 250\n"}),
    refused("k_min above k_max", ["-s", "s.csv", "-c", "bad.con", "-o", "out"],
            "bad.con:1: nodes: k_min must not exceed k_max", {"bad.con": "nodes 5 2\n" + CONSTRAINTS}),
    refused("a sample without observations", ["-s", "bad.csv", "-c", "c.con", "-o", "out"],
            "bad.csv:3: grain a2: no observed age (age_Ma, age_sd_Ma): an inversion needs one for every datum",
            {"bad.csv": "grain,system,radius_um,U_ppm,Th_ppm,age_Ma,age_sd_Ma\na1,AHe,50,20,10,30,2\n"
                        "a2,AHe,80,60,20,,\n"}),
    refused("boxes no path can meet", ["-s", "s.csv", "-c", "bad.con", "-o", "out"],
            "no history was found that meets every constraint with at most 1 free node (the hardest to meet: "
            "bad.con:4: box -60 -50 140 150): allow more nodes, or widen the boxes",
            {"bad.con": "start -120 -100 100 160\nnodes 0 1\nbox -80 -70 10 20\nbox -60 -50 140 150\n"
                        "box -40 -30 10 20\n"}),
    refused("a gradient for a single sample", ["-s", "s.csv", "-c", "bad.con", "-o", "out"],
            "bad.con:5: gradient: the sample file holds one sample (or samples at one position): a gradient needs "
            "a profile of samples at several positions",
            {"bad.con": CONSTRAINTS + "gradient 10 50\n"}),
    refused("a box naming an unknown sample", ["-s", "s.csv", "-c", "bad.con", "-o", "out"],
            'bad.con:5: box: no sample named "top" in the sample file (its samples: s)',
            {"bad.con": CONSTRAINTS + "box -60 -50 60 80 sample top\n"}),
    refused("a second start box", ["-s", "s.csv", "-c", "bad.con", "-o", "out"],
            "bad.con:5: start: given twice (first on line 1)",
            {"bad.con": CONSTRAINTS + "start -110 -100 90 100\n"}),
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
    refused("run options with --resume", ["--resume", "out", "-n", "10"],
            "option -n cannot be given with --resume: a resumed run takes its options from its run.txt (only -j, "
            "--quiet, --progress-json and --strict may be given)"),
]
