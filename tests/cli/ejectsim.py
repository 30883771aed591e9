"""ejectsim, the alpha-ejection Monte Carlo, run as the front end runs it:
-i input file, -o output file, progress lines on standard output.
Expected numbers come from closed forms (the box and sphere formulas)."""

import math
import os
import subprocess
import sys

from harness import close

TOOL = "../MC/ejectsim"   # beside medium_db.dat in <build>/MC, relative to <build>/bin
BIN = sys.argv[sys.argv.index("--bin") + 1] if "--bin" in sys.argv else "build/bin"
EXE = os.path.join(BIN, TOOL)

DEFAULT = ("Nimp=100\nmedium=apatite\nAlphaChain=Range\nrange=20.0000\nNbEvents=1000000\n"
           "NbGrains=1\nBaseShape[1]=Tetragonal prism\nSize[1]=100 200 300\n")


def box_ft(a, b, c, s):
    return (1 - s / 2 * (1 / a + 1 / b + 1 / c)
            + 2 / (3 * math.pi) * s * s * (1 / (a * b) + 1 / (b * c) + 1 / (c * a))
            - s ** 3 / (4 * math.pi * a * b * c))


def sphere_ft(s, r):
    x = s / r
    return 1 - 0.75 * x + x ** 3 / 16


def sphere_radius(ft, s):
    lo, hi = 0.0, 2.0
    for _ in range(200):
        mid = (lo + hi) / 2
        lo, hi = (mid, hi) if 1 - 0.75 * mid + mid ** 3 / 16 > ft else (lo, mid)
    return s / lo


def sigma(ft, n):
    return math.sqrt(ft * (1 - ft) / n)


def results(text):
    return {k: float(v) for k, v in (l.split("=", 1) for l in text.splitlines())}


def check_default(text):
    r = results(text)
    ft = box_ft(100, 200, 300, 20)                       # 0.82505
    close(r["FT_He_tot"], ft, abs_=5 * sigma(ft, 1e6))   # the front end shows 0.825
    close(round(r["FT_He_tot"], 3), 0.825, abs_=1e-9)
    close(r["R_sph_tot"], sphere_radius(ft, 20), abs_=1.0)   # 85.35 from the exact FT
    close(r["mass_tot"], 100 * 200 * 300 * 3.20e-6, rel=1e-12)
    close(r["density"], 3.20, rel=1e-12)
    close(r["<He_Range>"], 20.0, rel=1e-12)
    close(r["V[1]"], 6e6, rel=1e-12)
    close(r["A[1]"], 2.2e5, rel=1e-12)


def check_progress(res):
    lines = res.lines()
    counts = [int(l.split()[2]) for l in lines]
    assert all(l.startswith("computed events= ") and " rndm= " in l for l in lines), lines[:3]
    assert counts == list(range(10000, 1000001, 10000)), counts[:5]


def reports_at(counts):
    """check: one progress line at each of these event counts, in order."""
    def check(res):
        lines = res.lines()
        assert all(l.startswith("computed events= ") and " rndm= " in l for l in lines), lines[:3]
        assert [int(l.split()[2]) for l in lines] == list(counts), lines[:3] + lines[-3:]
    return check


def same_with_threads(res):
    """The output file of -j 1 and -j 2 with the same seed are the same bytes."""
    outs = []
    for j in ("1", "2"):
        out = os.path.join(res.dir, f"out{j}.txt")
        p = subprocess.run([EXE, "-i", os.path.join(res.dir, "in.txt"), "-o", out, "-s", "42", "-j", j],
                           capture_output=True)
        assert p.returncode == 0, p.stdout
        with open(out, "rb") as f:
            outs.append(f.read())
    assert outs[0] == outs[1], outs
    assert b"seed=42\n" in outs[0]
    # Another seed gives other digits.
    assert res.file("out.txt").encode() != outs[0]


def check_two_grains(text):
    r = results(text)
    # A sphere of radius 50 and the default prism, weighted by volume.
    v1, v2 = 4 / 3 * math.pi * 50 ** 3, 6e6
    f1, f2 = sphere_ft(20, 50), box_ft(100, 200, 300, 20)
    want = (v1 * f1 + v2 * f2) / (v1 + v2)
    close(r["FT_He_tot"], want, abs_=5 * sigma(want, 4e5))
    close(r["FT_He[1]"], f1, abs_=5 * sigma(f1, 2e5))
    close(r["mass_tot"], (v1 + v2) * 4.0e-6, rel=1e-9)   # density 4.0 given
    close(r["density"], 4.0, rel=1e-12)


def check_sphere(text):
    r = results(text)
    ft = sphere_ft(20, 50)   # 0.70400
    close(r["FT_He_tot"], ft, abs_=5 * sigma(ft, 4e5))
    close(r["R_sph_tot"], 50, abs_=0.5)   # one sphere returns its own radius
    close(r["mass_tot"], 1.67552, abs_=1e-5)


def check_thu(text):
    r = results(text)
    close(r["<He_Range>"], 19.564, abs_=5e-4)
    close(r["FT_He_tot"], 0.82873, abs_=5 * sigma(0.82873, 4e5))
    for key, want in (("FT_238U", 0.83499), ("FT_235U", 0.81011), ("FT_232Th", 0.80640)):
        close(r[key], want, abs_=5 * sigma(want, 4e5))


def check_energy(text):
    r = results(text)
    close(r["<He_Range>"], 15.498, abs_=5e-4)
    ft = sphere_ft(r["<He_Range>"], 50)   # 0.76939
    close(r["FT_He_tot"], ft, abs_=5 * sigma(ft, 4e5))


def bad(name, text, what, args=None):
    """A bad input: one clear line, status 1, and an empty output file (a
    stale result there is wiped)."""
    return {
        "name": name,
        "tool": TOOL,
        "args": args or ["-i", "in.txt", "-o", "out.txt"],
        "files": {"in.txt": text, "out.txt": "FT_He_tot=0.5\n"},
        "status": 1,
        "stdout_re": r"ejectsim: [^\n]*" + what + r"[^\n]*\n",
        "outfiles": {"out.txt": ""},
    }


HEAD = "Nimp=100\nmedium=apatite\nAlphaChain=Range\nrange=20.0000\nNbEvents=1000\nNbGrains=1\n"

CASES = [
    {
        "name": "front end's default grain: FT 0.825, R_sph 85.3, mass 19.20, density 3.20, range 20.00",
        "tool": TOOL,
        "args": ["-i", "in.txt", "-o", "out.txt"],
        "files": {"in.txt": DEFAULT.replace("\n", "\r\n")},
        "outfiles": {"out.txt": check_default},
        "check": check_progress,
    },
    {
        "name": "same seed, same output file with -j 1 and -j 2",
        "tool": TOOL,
        "args": ["-i", "in.txt", "-o", "out.txt", "-s", "43"],
        "files": {"in.txt": DEFAULT.replace("1000000", "150000")},
        "stdout_re": r"(computed events= \d+ rndm= \S+\n)+",
        "check": same_with_threads,
    },
    {
        "name": "sphere of radius 50 and its equivalent radius",
        "tool": TOOL,
        "args": ["-i", "in.txt", "-o", "out.txt", "-j", "2"],
        "files": {"in.txt": HEAD.replace("1000\n", "400000\n") + "BaseShape[1]=Sphere\nSize[1]=50 0  0\n"},
        "stdout_re": r".*computed events= 400000 rndm= \S+\n",
        "outfiles": {"out.txt": check_sphere},
    },
    {
        "name": "two grains weighted by volume, density given, progress to NbEvents once",
        "tool": TOOL,
        "args": ["-i", "in.txt", "-o", "out.txt"],
        "files": {"in.txt": "Nimp=4\nmedium=apatite\ndensity=4.0000\nAlphaChain=Range\nrange=20.0000\n"
                            "NbEvents=200000\nNbGrains=2\nBaseShape[1]=Sphere\nSize[1]=50 0  0\n"
                            "BaseShape[2]=Tetragonal prism\nSize[2]=100 200 300\n"},
        "stdout_re": r"computed events= 50000 rndm= \S+\ncomputed events= 100000 rndm= \S+\n"
                     r"computed events= 150000 rndm= \S+\ncomputed events= 200000 rndm= \S+\n",
        "outfiles": {"out.txt": check_two_grains},
    },
    # A count of progress reports beyond the number of events: one report per
    # event at most, even where rounding the step up would overflow (the run
    # then printed "computed events= 0" forever). The run of 10^4 events
    # takes milliseconds; the timeout only stops a hang.
    *[{
        "name": f"Nimp={nimp} reports once per event at most",
        "tool": TOOL,
        "args": ["-i", "in.txt", "-o", "out.txt"],
        "files": {"in.txt": HEAD.replace("Nimp=100", f"Nimp={nimp}").replace("1000\n", "10000\n")
                  + "BaseShape[1]=Sphere\nSize[1]=50 0  0\n"},
        "check": reports_at(range(1, 10001)),
        "timeout": 20,
    } for nimp in ["9223372036854775807", str(2 ** 62)]],
    # Zones out of order: those not deeper than a zone before them hold no
    # depth; the run goes on and says so on standard error.
    {
        "name": "empty zones are named in a warning",
        "tool": TOOL,
        "args": ["-i", "in.txt", "-o", "out.txt"],
        "files": {"in.txt": HEAD + "BaseShape[1]=Sphere\nSize[1]=50 0  0\n"
                                   "ZonationSurface[1]=10.00 0.50 5.00 1.00 8.00 0.80 12.00 0.90 \n"},
        "stdout_re": r"(computed events= \d+ rndm= \S+\n)+",
        "stderr": "ejectsim: warning: grain 1: zone 2 is empty: its size 5 um is not beyond the 10 um of a zone"
                  " before it (zones go from the surface inwards, sizes increasing)\n"
                  "ejectsim: warning: grain 1: zone 3 is empty: its size 8 um is not beyond the 10 um of a zone"
                  " before it (zones go from the surface inwards, sizes increasing)\n",
    },
    {
        "name": "Th/U mixture of the three chains",
        "tool": TOOL,
        "args": ["-i", "in.txt", "-o", "out.txt"],
        "files": {"in.txt": DEFAULT.replace("Range\nrange=20.0000", "ThU\nThU=1.0000").replace("1000000", "400000")},
        "stdout_re": r".*computed events= 400000 rndm= \S+\n",
        "outfiles": {"out.txt": check_thu},
    },
    {
        "name": "alpha energy through the medium's fit",
        "tool": TOOL,
        "args": ["-i", "in.txt", "-o", "out.txt"],
        "files": {"in.txt": HEAD.replace("Range\nrange=20.0000", "Energy\nenergy=4.7000").replace("1000\n", "400000\n")
                  + "BaseShape[1]=Sphere\nSize[1]=50 0  0\n"},
        "stdout_re": r".*computed events= 400000 rndm= \S+\n",
        "outfiles": {"out.txt": check_energy},
    },
    {
        "name": "energy outside the fit: a warning on standard error, still a result",
        "tool": TOOL,
        "args": ["-i", "in.txt", "-o", "out.txt"],
        "files": {"in.txt": HEAD.replace("Range\nrange=20.0000", "Energy\nenergy=9.5000")
                  + "BaseShape[1]=Sphere\nSize[1]=50 0  0\n"},
        "stdout_re": r"(computed events= \d+ rndm= \S+\n)+",
        "stderr_re": r"ejectsim: warning: an energy of 9.5 MeV is outside [^\n]*\n",
        "outfiles": {"out.txt": lambda t: close(results(t)["<He_Range>"], 2.07267 * 9.5 + 0.26060 * 9.5 ** 2, rel=1e-6)},
    },
    {
        "name": "help",
        "tool": TOOL,
        "args": ["-h"],
        "stdout_re": r"Usage: ejectsim -i INPUT -o OUTPUT \[-s SEED\] \[-j THREADS\]\n.*",
    },
    bad("unknown AlphaChain", HEAD.replace("Range", "Gamma"), "unknown AlphaChain \"Gamma\""),
    bad("unknown shape", HEAD + "BaseShape[1]=Cube\nSize[1]=1 1 1\n", "unknown shape \"Cube\""),
    bad("unknown terminations", HEAD + "BaseShape[1]=Tetragonal prism\nNbPyramid[1]=3py\nSize[1]=1 1 1\n",
        "unknown terminations"),
    bad("missing Size", HEAD + "BaseShape[1]=Sphere\n", r"missing Size\[1\]"),
    bad("negative size", HEAD + "BaseShape[1]=Cylinder\nSize[1]=-4 0  10\n", "negative"),
    bad("zero size", HEAD + "BaseShape[1]=Tetragonal prism\nSize[1]=100 0 300\n", "grain 1: .*positive"),
    bad("pyramids taller than the grain", HEAD + "BaseShape[1]=Hexagonal prism\nNbPyramid[1]=2py\nSize[1]=50 0  80\n",
        "grain 1: the pyramids are taller than the grain"),
    bad("impossible triclinic angles",
        HEAD + "BaseShape[1]=Triclinic 120.000000 120.000000 120.000000\nSize[1]=10 10 10\n",
        "do not form a parallelepiped"),
    bad("unknown medium with a chain source",
        HEAD.replace("apatite", "quartz").replace("Range\nrange=20.0000", "238U") + "BaseShape[1]=Sphere\nSize[1]=5 0  0\n",
        "unknown medium \"quartz\""),
    bad("NbEvents below 1", HEAD.replace("NbEvents=1000", "NbEvents=0") + "BaseShape[1]=Sphere\nSize[1]=5 0  0\n",
        "NbEvents must be"),
    bad("non-numeric range", HEAD.replace("20.0000", "twenty") + "BaseShape[1]=Sphere\nSize[1]=5 0  0\n",
        'range value "twenty" is not a finite number'),
    bad("empty input file", "", "missing medium= line"),
    bad("binary input file", "\x00\x01\x02\xff=\x00\n" * 50, "missing medium= line"),
    bad("zonation leaving no parent nuclides",
        HEAD + "BaseShape[1]=Sphere\nSize[1]=5 0  0\nZonationSurface[1]=10.00 0.00 \n", "without parent nuclides"),
    bad("unreadable input file", HEAD, "cannot read the input file", ["-i", "none.txt", "-o", "out.txt"]),
    bad("unknown option", HEAD, "unknown option -x", ["-x", "-i", "in.txt", "-o", "out.txt"])
    | {"outfiles": {"out.txt": "FT_He_tot=0.5\n"}},
    bad("zero threads", HEAD, "number of threads", ["-i", "in.txt", "-o", "out.txt", "-j", "0"])
    | {"outfiles": {"out.txt": "FT_He_tot=0.5\n"}},
    bad("missing output option", HEAD, "both -i INPUT and -o OUTPUT", ["-i", "in.txt"])
    | {"outfiles": {"out.txt": "FT_He_tot=0.5\n"}},
    bad("input and output the same file", HEAD, "the same file", ["-i", "in.txt", "-o", "./in.txt"])
    | {"outfiles": {"in.txt": HEAD}},
    {
        "name": "output file that cannot be written",
        "tool": TOOL,
        "args": ["-i", "in.txt", "-o", "no/such/dir/out.txt"],
        "files": {"in.txt": DEFAULT},
        "status": 1,
        "stdout_re": r"ejectsim: cannot write the output file no/such/dir/out.txt: [^\n]+\n",
    },
    {
        "name": "output to a full disk",
        "tool": TOOL,
        "args": ["-i", "in.txt", "-o", "/dev/full"],
        "files": {"in.txt": DEFAULT.replace("1000000", "1000")},
        "status": 1,
        "stdout_re": r"(computed events= \d+ rndm= \S+\n)+ejectsim: cannot write the output file /dev/full\n",
    },
]
