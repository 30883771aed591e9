"""ejectsim on hostile input: broken, huge or odd input files, non-numbers
and absurd sizes in its fields, bad option values, unusable output files.
Expected numbers come from the sphere's closed form where one applies."""

import math

import hostile
from ejectsim import TOOL, results, sigma, sphere_ft
from harness import close
from hostile import NAME_LENGTHS, NAME_MAX, NON_FINITE, NON_NUMERIC, TINY, long_name

HEAD = "Nimp=100\nmedium=apatite\nAlphaChain=Range\nrange=20.0000\nNbEvents=1000\nNbGrains=1\n"
SPHERE = HEAD + "BaseShape[1]=Sphere\nSize[1]=50 0  0\n"
RUN = ["-i", "in.txt", "-o", "out.txt"]
PROGRESS = r"(computed events= \d+ rndm= \S+\n)+"


def finite_results(text):
    """Every result finite, except the equivalent radius of a grain that
    keeps all its helium (FT = 1): an infinitely large sphere."""
    r = results(text)
    assert "FT_He_tot" in r, text
    for k, v in r.items():
        if k == "R_sph_tot" and r["FT_He_tot"] == 1:
            assert v == math.inf, text
        else:
            assert math.isfinite(v), f"{k}={v}"
    return r


def sphere_result(radius, rng, events=1000):
    """outfiles check: FT of a sphere within 5 sigma of its closed form."""
    def check(text):
        r = finite_results(text)
        ft = sphere_ft(rng, radius) if rng / radius < 2 else 0.0
        close(r["FT_He_tot"], ft, abs_=5 * sigma(ft, events) + 1e-12)
    return check


def mass_for(density):
    # A sphere of 50 um: 4/3 pi 50^3 um^3 = 5.236e-7 cm^3; mass in micrograms.
    def check(text):
        r = finite_results(text)
        close(r["mass_tot"], density * 4 / 3 * math.pi * 50 ** 3 * 1e-6, rel=1e-6)
    return check


def refused(name, text, what, args=RUN, **kw):
    """A bad input: one line naming the problem, status 1, and (for a bad
    input file) no stale result left in the output file."""
    files = {"in.txt": text, "out.txt": "FT_He_tot=0.5\n"} if text is not None else {}
    case = dict(name=name, tool=TOOL, args=args, files=files, status=1,
                stdout_re=r"ejectsim: [^\n]*" + what + r"[^\n]*\n", **kw)
    if files and args == RUN:
        case["outfiles"] = {"out.txt": ""}
    return case


def ran(name, text, check, args=RUN, **kw):
    return dict(name=name, tool=TOOL, args=args, files={"in.txt": text}, stdout_re=PROGRESS,
                outfiles={"out.txt": check}, **kw)


CASES = [
    refused("file: missing file", None, "cannot read the input file absent.txt",
            args=["-i", "absent.txt", "-o", "out.txt"]),
    refused("file: empty file", "", "missing medium= line"),
    dict(refused("file: a folder given as the file", None, "cannot read the input file folder",
                 args=["-i", "folder", "-o", "out.txt"]), files={"folder/inside": SPHERE}),
    refused("file: binary file with NUL bytes", hostile.BINARY, "missing medium= line"),
    refused("file: 1 MB line of text without a newline", hostile.junk_line(),
            "missing medium= line"),
    # A medium name of a megabyte is read whole and reported as unknown.
    refused("file: medium name of 1 MB", SPHERE.replace("apatite", "a" * (1 << 20)),
            "its density is unknown"),
    # No real input holds millions of lines: refused at once, not read.
    refused(f"file: {hostile.BIG_ROWS} valid rows", SPHERE + "Nimp=100\n" * hostile.BIG_ROWS,
            "too large to be an input file"),
    ran("file: CR LF line ends", hostile.crlf(SPHERE), sphere_result(50, 20)),
    # Sizes far beyond and below the alpha range: every alpha stays inside
    # (FT = 1) or none does (FT = 0, R_sph = range/2).
    ran("sphere radius 1e39", SPHERE.replace("Size[1]=50", "Size[1]=1e39"),
        sphere_result(1e39, 20)),
    ran(f"sphere radius {TINY}", SPHERE.replace("Size[1]=50", "Size[1]=" + TINY),
        lambda t: close(finite_results(t)["R_sph_tot"], 10, rel=1e-9)),
    ran("range 1e39", SPHERE.replace("range=20.0000", "range=1e39"), sphere_result(50, 1e39)),
    ran(f"range {TINY}", SPHERE.replace("range=20.0000", "range=" + TINY),
        sphere_result(50, 1.4e-45)),
    ran(f"density {TINY}", SPHERE.replace("NbGrains", f"density={TINY}\nNbGrains"),
        mass_for(1e-45)),
    ran("density 2000000000", SPHERE.replace("NbGrains", "density=2000000000\nNbGrains"),
        mass_for(2e9)),
    refused("sphere radius 0", SPHERE.replace("Size[1]=50", "Size[1]=0"),
            "the radius of a sphere must be positive"),
    refused("sphere radius -5", SPHERE.replace("Size[1]=50", "Size[1]=-5"),
            "sizes must not be negative"),
    refused("range 0", SPHERE.replace("range=20.0000", "range=0"), "the range must be positive"),
    refused("range -5", SPHERE.replace("range=20.0000", "range=-5"),
            "the range must be positive"),
    refused("range -1e39", SPHERE.replace("range=20.0000", "range=-1e39"),
            "the range must be positive"),
    refused("energy 0", SPHERE.replace("Range\nrange=20.0000", "Energy\nenergy=0"),
            "the alpha energy must be positive"),
    refused("density 0", SPHERE.replace("NbGrains", "density=0\nNbGrains"),
            "the density must be a positive number"),
    # An energy far outside the stopping fit: warned, and every alpha leaves.
    ran("energy 1e39", SPHERE.replace("Range\nrange=20.0000", "Energy\nenergy=1e39"),
        lambda t: close(finite_results(t)["FT_He_tot"], 0, abs_=0),
        stderr_re=r"ejectsim: warning: an energy of 1e\+39 MeV is outside [^\n]*\n"),
]
def refused_exactly(name, text, message):
    """A bad value of the input file: refused with the message naming the
    file, the line and the value as written."""
    case = refused(name, text, "")
    del case["stdout_re"]
    return dict(case, stdout=f"ejectsim: in.txt: {message}\n")


# (1e39 and -1e39 are numbers of the double precision the simulator uses.)
for v in NON_FINITE[:3] + ["1e999"] + NON_NUMERIC:
    CASES += [
        refused_exactly(f"range {v!r}", SPHERE.replace("20.0000", v),
                        f'line 4: the range value "{v}" is not a finite number'),
        refused_exactly(f"energy {v!r}", SPHERE.replace("Range\nrange=20.0000", "Energy\nenergy=" + v),
                        f'line 4: the energy value "{v}" is not a finite number'),
        refused_exactly(f"density {v!r}", SPHERE.replace("NbGrains", f"density={v}\nNbGrains"),
                        f'line 6: the density must be a positive number (g/cm3), not "{v}"'),
        refused_exactly(f"sphere radius {v!r}", SPHERE.replace("Size[1]=50", "Size[1]=" + v),
                        "line 8: a size line needs three finite numbers W L H (micrometres), "
                        f'not "{(v + " 0  0").strip()}"'),
    ]
    if v:
        CASES.append(refused_exactly(f"zonation {v!r}", SPHERE + f"ZonationSurface[1]=10 {v}\n",
                                     f'line 9: the zonation value "{v}" is not a finite number'))
for v in NON_FINITE + NON_NUMERIC + ["0", "-5", TINY]:
    CASES += [
        refused_exactly(f"NbEvents {v!r}", SPHERE.replace("NbEvents=1000", "NbEvents=" + v),
                        f'line 5: NbEvents must be a whole number from 1 to 1000000000000, not "{v}"'),
        refused_exactly(f"NbGrains {v!r}", SPHERE.replace("NbGrains=1", "NbGrains=" + v),
                        f'line 6: NbGrains must be a whole number from 1 to 100000, not "{v}"'),
        refused_exactly(f"Nimp {v!r}", SPHERE.replace("Nimp=100", "Nimp=" + v),
                        f'line 1: Nimp must be a whole number of at least 1, not "{v}"'),
    ]
CASES.append(refused("NbGrains 2000000000", SPHERE.replace("NbGrains=1", "NbGrains=2000000000"),
                     "NbGrains must be a whole number from 1 to 100000"))

# Options.
for v in NON_FINITE + NON_NUMERIC + ["-5"]:
    CASES.append(refused(f"option: -s {v!r}", SPHERE, "the seed must be a whole number",
                         args=RUN + ["-s", v]))
for v in NON_FINITE + NON_NUMERIC + ["0", "-5", "2000000000"]:
    CASES.append(refused(f"option: -j {v!r}", SPHERE, "the number of threads must be from 1 to",
                         args=RUN + ["-j", v]))
CASES += [
    refused("option: -j given last without its value", SPHERE, "option -j needs a value",
            args=RUN + ["-j"]),
    refused("option: -o given last without its value", SPHERE, "option -o needs a value",
            args=["-i", "in.txt", "-o"]),
    refused("option: unknown option", SPHERE, "unknown option -x", args=RUN + ["-x"]),
    hostile.stdout_to_dev_full(dict(
        name="output: progress on /dev/full", tool=TOOL, args=RUN, files={"in.txt": SPHERE},
        status=1, stderr="ejectsim: cannot write the standard output\n")),
]

# Input file names.
for n in NAME_LENGTHS:
    name = long_name(n, ".txt")
    if n <= NAME_MAX:
        CASES.append(dict(ran(f"file: name of {n} characters", SPHERE, sphere_result(50, 20),
                              args=["-i", name, "-o", "out.txt"]), files={name: SPHERE}))
    else:
        CASES.append(refused(f"file: name of {n} characters (none can exist)", None,
                             "cannot read the input file", args=["-i", name, "-o", "out.txt"]))
# Output files: refused before any simulation, nothing left behind.
for label, path, files in [("in a missing folder", "missing/out.txt", {}),
                           ("under a regular file", "plain/out.txt", {"plain": "x"}),
                           ("of 256 characters", long_name(256, ".txt"), {}),
                           ("of 5000 characters", long_name(5000, ".txt"), {})]:
    CASES.append(dict(name=f"output: file {label}", tool=TOOL, args=["-i", "in.txt", "-o", path],
                      files=dict(files, **{"in.txt": SPHERE}), status=1,
                      stdout_re=r"ejectsim: cannot write the output file [^\n]*\n",
                      absent=[path.split("/")[0][:NAME_MAX]] if not files else []))
CASES += [
    dict(name="output: /dev/full", tool=TOOL, args=["-i", "in.txt", "-o", "/dev/full"],
         files={"in.txt": SPHERE}, status=1,
         stdout_re=PROGRESS + r"ejectsim: cannot write the output file /dev/full\n"),
    dict(ran("output: name of 255 characters", SPHERE, None,
             args=["-i", "in.txt", "-o", long_name(255, ".txt")]),
         outfiles={long_name(255, ".txt"): sphere_result(50, 20)}),
]
