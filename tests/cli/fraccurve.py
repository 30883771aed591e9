"""fraccurve: analytic release curves, on the console or as a release file."""

import math

from harness import close, floats

HELP = (
    "Analytical calculation of fraction released by diffusion\n"
    "    for sphere, parallelepiped, infinite sheet or infinite rectangular bar\n"
    "    as a function of seta=pi*sqrt(Dt/a^2)\n"
    "    where a is the radius of the sphere-equivalent (same S/V)\n"
    "    The initial concentration is uniform (no ejection and no pre-diffusion)\n"
    " fraccurve [-h] [-m setamax] [-n N] [-t form] [-rx rx] [-ry ry]\n"
    "       [-o OutputFile]\n"
    " Options :\n"
    "  -h  : print this help and stops\n"
    "  -m  : setamax is the maximal value of seta (default=2.0)\n"
    "  -n  : N is the number of points between 0 and setamax (default=100)\n"
    "  -t  : form is the shape: sph[ere] (default), par[allelepiped] or rec[tangle]\n"
    "        or she[et] or bar\n"
    "  -rx : rx is the ratio of lengths ax/az for parallelepiped (default=1.)\n"
    "  -ry : ry is the ratio of lengths ay/az for parallelepiped\n"
    "        or ay/ax for the infinite rectangular bar  (default=1.)\n"
    "  -o  : the results will be printed out in OutputFile\n"
)
INVALID = "Invalid value !\n\n" + HELP


def sphere_exact(x):
    """1 - 6/pi^2 sum exp(-n^2 x^2)/n^2 (x = seta); at small x the same as
    6/sqrt(pi)*sqrt(Dt/a^2) - 3*Dt/a^2 with Dt/a^2 = (x/pi)^2."""
    if x < 0.5:
        tau = (x / math.pi) ** 2
        return 6 / math.sqrt(math.pi) * math.sqrt(tau) - 3 * tau
    s = sum(math.exp(-n * n * x * x) / (n * n) for n in range(1, 200))
    return 1 - 6 / math.pi ** 2 * s


def sheet_exact(r, x):
    """Infinite sheet with a/L = r: 1 - 8/pi^2 sum_odd exp(-k^2 r^2 x^2)/k^2."""
    eta = (r * x) ** 2
    if eta < 0.5:
        return 4 * math.sqrt(eta / math.pi ** 3)
    s = sum(math.exp(-k * k * eta) / (k * k) for k in range(1, 400, 2))
    return 1 - 8 / math.pi ** 2 * s


def tol(f):
    # The series are cut at 1e-3 of the short-time size of f (true remainder
    # up to twice the estimate), and the table prints 6 decimals.
    return 2.5e-3 * f + 1e-6


def rows(text, prefix):
    """(seta, f) pairs of the lines that start with prefix."""
    out = []
    for line in text.splitlines():
        if line.startswith(prefix):
            v = floats(line)
            out.append((v[0], v[1]))
    return out


def check_table(pairs, n, setamax, exact):
    assert len(pairs) == n + 1, f"{len(pairs)} rows, want {n + 1}"
    assert pairs[0] == (0.0, 0.0)
    prev = 0.0
    for i, (x, f) in enumerate(pairs[1:], start=1):
        close(x, i * setamax / n, abs_=6e-6)
        want = exact(x)
        close(f, want, abs_=tol(want))
        assert f >= prev, f"not increasing at seta {x}"
        prev = f


def check_default(r):
    lines = r.lines()
    assert len(lines) == 102, len(lines)
    assert lines[0] == "seta= 0.00000  f=0.000000"
    # The reference figures, to the printed digit.
    for want in ("seta= 0.50000  f=0.462770", "seta= 1.00000  f=0.773564",
                 "seta= 2.00000  f=0.988865"):
        assert want in lines, want
    check_table(rows(r.stdout, "seta="), 100, 2.0, sphere_exact)
    # Tail: 1 - f = c*exp(-x^2) through the last point; at seta 2 only the
    # first mode is left, so c = 6/pi^2 to within exp(-12)/4.
    last = lines[-1]
    assert last.startswith("Approximation beyond x= 2.00000 : f=1-") and last.endswith("*exp(-x*x)"), last
    close(floats(last)[2], 6 / math.pi ** 2, abs_=2e-5)


def check_sheet_one_point(r):
    lines = r.lines()
    assert lines[:3] == ["seta= 0.00000  f=0.000000", "seta= 1.00000  f=0.914567", "a/az=1.500000"], lines
    assert len(lines) == 4
    v = floats(lines[3])
    assert lines[3].startswith("Approximation beyond x= 1.00000 : f=1-"), lines[3]
    close(v[2], 8 / math.pi ** 2, abs_=2e-5)   # first mode of the sheet
    close(v[3], 2.25, abs_=0)                    # (a/Lz)^2


def check_cube(r):
    lines = r.lines()
    assert lines[-2] == "a/ax=0.500000  a/ay=0.500000   a/az=0.500000", lines[-2]
    check_table(rows(r.stdout, "seta="), 50, 2.0,
                lambda x: 1 - (1 - sheet_exact(0.5, x)) ** 3)
    v = floats(lines[-1])
    close(v[2], (8 / math.pi ** 2) ** 3, rel=1e-3)
    close(v[3], 0.75, abs_=0)


def check_bar(r):
    # Ly = 3 Lx: a/Lx = 1.5*3/4, a/Ly = 1.5/4.
    lines = r.lines()
    assert lines[-2] == "a/ax=1.125000  a/ay=0.375000", lines[-2]
    check_table(rows(r.stdout, "seta="), 40, 2.0,
                lambda x: 1 - (1 - sheet_exact(1.125, x)) * (1 - sheet_exact(0.375, x)))
    close(floats(lines[-1])[3], 1.125 ** 2 + 0.375 ** 2, abs_=1e-5)


def check_release_file(content):
    lines = content.splitlines()
    assert lines[0] == "0.00000  0.000000", lines[0]
    for line in lines[1:]:
        assert len(line) == 18 and line[8:10] == "  ", repr(line)   # "%8.5f  %8.6f"
    pairs = [tuple(floats(line)) for line in lines]
    check_table(pairs, 100, 2.0, sphere_exact)
    # What the release-file readers need: at least two rows from the first
    # fraction above 0.95.
    k = next(i for i, (_, f) in enumerate(pairs) if f > 0.95)
    assert len(pairs) - k >= 2


def starts_with_zero_row_and_has(n_lines):
    def check(content):
        lines = content.splitlines()
        assert lines[0] == "0.00000  0.000000", lines[0]
        assert len(lines) == n_lines, f"{len(lines)} lines, want {n_lines}"
    return check


CASES = [
    dict(name="no argument: sphere, 100 steps to seta 2, tail law",
         tool="fraccurve", args=[], check=check_default),
    dict(name="help", tool="fraccurve", args=["-h"], stdout=HELP),
    dict(name="help wins over values read before and after it",
         tool="fraccurve", args=["-n", "0", "-m", "abc", "-h", "-n", "-4"], stdout=HELP),
    dict(name="one step: the zero row and one row at setamax",
         tool="fraccurve", args=["-t", "sheet", "-m", "1", "-n", "1"], check=check_sheet_one_point),
    dict(name="cube: a/L = 0.5 on every axis, product of three sheets",
         tool="fraccurve", args=["-t", "par", "-n", "50"], check=check_cube),
    dict(name="bar Ly = 3 Lx: product of two sheets",
         tool="fraccurve", args=["-ry", "3", "-t", "bar", "-n", "40"], check=check_bar),
    dict(name="-o: table in the file, tail law on the console",
         tool="fraccurve", args=["-o", "sphere.rel"],
         stdout_re=r"Approximation beyond x= 2\.00000 : f=1- 0\.6079\d\*exp\(-x\*x\)\n",
         outfiles={"sphere.rel": check_release_file}),
    dict(name="-o with a box: a/.. line still on the console",
         tool="fraccurve", args=["-t", "rec", "-n", "5", "-o", "box.rel"],
         stdout_re=r"a/ax=0\.500000  a/ay=0\.500000   a/az=0\.500000\n"
                   r"Approximation beyond x= 2\.00000 : f=1- 0\.\d{5}\*exp\(- 0\.75000\*x\*x\)\n",
         outfiles={"box.rel": starts_with_zero_row_and_has(6)}),
    dict(name="output file that cannot be created",
         tool="fraccurve", args=["-o", "no/such/folder/x.rel"], status=1,
         stdout="Impossible to create the file no/such/folder/x.rel\n"),
    dict(name="output file on a full disk is an error",
         tool="fraccurve", args=["-o", "/dev/full"], status=1,
         stdout="Error while writing the file /dev/full\n"),
    dict(name="output name of 255 characters is accepted",
         tool="fraccurve", args=["-n", "2", "-o", "a" * 251 + ".rel"],
         stdout_re=r"Approximation beyond .*\n",
         outfiles={"a" * 251 + ".rel": starts_with_zero_row_and_has(3)}),
    dict(name="output name over 255 characters is refused, never cut",
         tool="fraccurve", args=["-n", "2", "-o", "b" * 255 + "x"], status=1,
         stdout="Impossible to create the file " + "b" * 255 + "x\n",
         absent=["b" * 255]),
]

# Invalid values: the message, an empty line, the help text, status 1, and no
# output file.
for label, args in [
    ("N = 0", ["-n", "0"]),
    ("N negative", ["-n", "-5"]),
    ("N not an integer", ["-n", "2.5"]),
    ("setamax = 0", ["-m", "0"]),
    ("setamax negative", ["-m", "-1"]),
    ("setamax not a number", ["-m", "two"]),
    ("setamax nan", ["-m", "nan"]),
    ("setamax too large for single precision", ["-m", "1e39"]),
    ("rx negative", ["-rx", "-1"]),
    ("ry negative, even for the sphere", ["-ry", "-0.1"]),
    ("rx = 0 for the parallelepiped", ["-t", "par", "-rx", "0"]),
    ("ry = 0 for the parallelepiped, shape given after", ["-ry", "0", "-t", "par"]),
    ("ry = 0 for the bar", ["-t", "bar", "-ry", "0"]),
]:
    CASES.append(dict(name="invalid: " + label, tool="fraccurve",
                      args=args + ["-o", "never.rel"], status=1, stdout=INVALID,
                      absent=["never.rel"]))

# Arguments that must give exactly the default sphere run.
for label, args in [
    ("-t sph", ["-t", "sph"]),
    ("-t sphere", ["-t", "sphere"]),
    ("-t spherical", ["-t", "spherical"]),
    ("-t ba leaves the shape unchanged", ["-t", "ba"]),
    ("unknown -x skipped, the next argument examined", ["-x", "-n", "100"]),
    ("unknown -rxx and its would-be value skipped", ["-rxx", "5"]),
    ("value option as last argument ignored", ["-m"]),
    ("rx = 0 is harmless for the sphere", ["-rx", "0", "-ry", "0"]),
]:
    CASES.append(dict(name="sphere default: " + label, tool="fraccurve", args=args,
                      check=check_default))
