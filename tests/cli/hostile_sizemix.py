"""sizemix on hostile input: broken, huge or odd domain lists, non-numbers
and absurd sizes for the distributions, unknown options, unusable output
files, mixtures whose largest domain would take forever to degas."""

import hostile
from harness import close, floats
from hostile import Layout, file_cases, output_file_cases, stdout_to_dev_full

TOOL = "sizemix"
REL = hostile.example("release/sphere.rel")
REL_ROWS = [floats(line) for line in REL.splitlines() if len(floats(line)) == 2]
REL_LINES = REL.splitlines(keepends=True)
USAGE = r"\nsizemix \[-h\].*by default the output will appear on stdout\n"
DOMAINS = "50 1\n100 2\n150 1\n"
# Domains large enough for the run to cost something, few enough for a few
# seconds under the sanitizers: every output point sums over all domains, so
# two million domains cost ten times as much (about 40 s there), linearly.
MANY = 200_000
NO_TAIL = r"The release function of the mixture cannot be extrapolated: .*\n"
INVALID_MEAN = USAGE + r"You should define valid mean value and width \(-g or -lg options\)\n"


def curve(r):
    """check: a release function, from "0.   0." up to a fraction of 0.99,
    finite, increasing in both columns and never above 1."""
    lines = r.stdout.splitlines()
    assert lines and lines[0] == "0.   0.", r.stdout[:200]
    hostile.all_finite(r.stdout)
    rows = [floats(line) for line in lines[1:]]
    assert rows and all(len(x) == 2 for x in rows), r.stdout[:200]
    for a, b in zip(rows, rows[1:]):
        assert b[0] > a[0] and b[1] > a[1], (a, b)
    assert 0.99 <= rows[-1][1] <= 1, rows[-1]


def single_domain(r):
    """check: one domain is the grain itself: its release function is the
    table's, point for point, where both have the same seta."""
    curve(r)
    table = {round(s, 5): f for s, f in REL_ROWS}
    shared = 0
    for s, f in (floats(line) for line in r.stdout.splitlines()[1:]):
        if round(s, 5) in table and s <= 0.9:
            close(f, table[round(s, 5)], abs_=2e-6)
            shared += 1
    assert shared > 10, shared


def first_line_words(text):
    # The number of columns comes from the first 127 characters of the file.
    return len(text[:127].split())


# Domain lists: (size, weight) pairs. Domains need no order.
DOMAIN_LAYOUT = Layout(
    valid=DOMAINS,
    rows=lambda n: "".join("%d 1\n" % (50 + k % 100) for k in range(MANY)).encode("ascii"),
    line=lambda size=1 << 20: ("100 1 " * (size // 6)).encode("ascii"),
    cell=lambda v: f"50 1\n100 {v}\n150 1\n",
    decreasing="150 1\n50 1\n100 2\n",
    duplicate="50 1\n100 2\n100 2\n150 1\n",
    single="100 1\n",
    more="200 1\n250 1\n",
)


def syntax(name, count):
    return dict(status=1, stdout=f"Syntax error in {name} : number of columns={count}"
                                 " instead of 1 or 2\n")


CASES = file_cases(
    TOOL, lambda name: ["-r", "rel.dat", "-i", name], DOMAIN_LAYOUT,
    ok=dict(status=0, check=curve),
    missing=lambda name: dict(status=1, stdout=f"Domain list file not found: {name}\n"),
    # No first line with words: no columns (a folder reads as nothing, a
    # binary file's first line starts with a NUL byte).
    no_data=syntax("in.dat", 0),
    non_finite=lambda v: dict(status=1,
                              stdout=hostile.bad_value_en("Domain list file", "in.dat", 2, v)),
    non_monotonic=dict(status=0, check=curve),
    single=dict(status=0, check=single_domain),
    data_end=lambda name, line, word, count: dict(
        stderr=hostile.warning_en("Domain list file", name, line, word, count)),
    prefix="domains",
)
for c in CASES:
    c["files"] = dict(c.get("files", {}), **{"rel.dat": REL})
    name = c["name"]
    if name == "domains: a folder given as the file":
        c.update(syntax("folder", 0))
    elif name == "domains: 1 MB line of text without a newline":
        # One word on the first line: one column, but not a number.
        c["stdout"] = "Domain list file is empty: in.dat\n"
    elif name == "domains: valid data on one 1 MB line without a newline":
        c.pop("check")
        c.update(syntax("in.dat", first_line_words("100 1 " * 40)))
    elif name == f"domains: {hostile.BIG_ROWS} valid rows":
        c["name"] = f"domains: {MANY} valid rows"
    elif name == f"domains: tiny value {hostile.TINY} in a cell":
        # A weight of 1e-45 next to weights of 1: the mixture is that of the
        # other two domains (50 and 150).
        c["check"] = hostile.both(curve, hostile.same_stdout_as(
            TOOL, ["-r", "rel.dat", "-i", "two.dat"], {"two.dat": "50 1\n150 1\n"}))

BOTH = {"rel.dat": REL, "dom.dat": DOMAINS}
CASES += [
    # Sizes in wildly different units: the reference size is tiny against the
    # largest domain, which would need some 1e30 steps to degas. The run stops
    # after a bounded number of steps and says the curve is unusable.
    dict(name="domains: sizes 1e30 apart end in bounded time", tool=TOOL,
         args=["-r", "rel.dat", "-i", "d.dat", "-o", "out.txt"],
         files={"rel.dat": REL, "d.dat": "1e-30 1\n1 1\n"}, status=1, stdout_re=NO_TAIL),
    dict(name="domains: size 0", tool=TOOL, args=["-r", "rel.dat", "-i", "d.dat"],
         files={"rel.dat": REL, "d.dat": "50 1\n0 1\n"}, status=1,
         stdout="Invalid domain in d.dat : size=0 weight=1\n"),
    dict(name="domains: size -5", tool=TOOL, args=["-r", "rel.dat", "-i", "d.dat"],
         files={"rel.dat": REL, "d.dat": "50 1\n-5 1\n"}, status=1,
         stdout="Invalid domain in d.dat : size=-5 weight=1\n"),
    dict(name="domains: weights adding to 0", tool=TOOL, args=["-r", "rel.dat", "-i", "d.dat"],
         files={"rel.dat": REL, "d.dat": "50 0\n100 0\n"}, status=1,
         stdout="Domain weights cannot be normalised in d.dat (sum=0)\n"),
    dict(name="domains: three columns", tool=TOOL, args=["-r", "rel.dat", "-i", "d.dat"],
         files={"rel.dat": REL, "d.dat": "50 1 2\n"}, **syntax("d.dat", 3)),
    dict(name="release: missing file", tool=TOOL, args=["-r", "none.dat", "-i", "dom.dat"],
         files={"dom.dat": DOMAINS}, status=1, stdout="Release file not found: none.dat\n"),
    dict(name="release: binary file", tool=TOOL, args=["-r", "rel.dat", "-i", "dom.dat"],
         files={"rel.dat": hostile.BINARY, "dom.dat": DOMAINS}, status=1,
         stdout="Release file is empty\n"),
    # The release file is read as a stream of pairs: its data end at a word,
    # quietly when only notes follow, with a warning when rows do.
    dict(name="release: notes after the rows", tool=TOOL, args=["-r", "rel.dat", "-i", "dom.dat"],
         files={"rel.dat": REL + hostile.NOTES, "dom.dat": DOMAINS},
         check=hostile.same_stdout_as(TOOL, ["-r", "ref.dat", "-i", "dom.dat"], {"ref.dat": REL})),
    dict(name="release: a word ends the rows, rows after it", tool=TOOL,
         args=["-r", "rel.dat", "-i", "dom.dat"], status=None,
         files={"rel.dat": "".join(REL_LINES[:100]) + "run 2\n" + "".join(REL_LINES[100:]),
                "dom.dat": DOMAINS},
         stderr=hostile.warning_en("Release file", "rel.dat", 101, "run", len(REL_LINES) - 100),
         check=hostile.same_stdout_as(TOOL, ["-r", "rel.dat", "-i", "dom.dat"],
                                      {"rel.dat": "".join(REL_LINES[:100]) + "run 2\n"})),
    *[dict(name=f"release: {v} in row 3", tool=TOOL, args=["-r", "rel.dat", "-i", "dom.dat"],
           files={"rel.dat": "".join(REL_LINES[:2]) + f"0.02 {v}\n" + "".join(REL_LINES[3:]),
                  "dom.dat": DOMAINS},
           status=1, stdout=hostile.bad_value_en("Release file", "rel.dat", 3, v))
      for v in hostile.NON_FINITE],
    dict(name="option: unknown option", tool=TOOL, args=["-r", "rel.dat", "-i", "dom.dat", "-x"],
         files=BOTH, status=1, stdout_re=USAGE + "unrecognized option: -x\n"),
    dict(name="option: -i given last without its value", tool=TOOL, args=["-r", "rel.dat", "-i"],
         files=BOTH, status=1,
         stdout_re=USAGE + r"You should define a domain file  \(-i option\)\n"),
    # "-g" given last: mean and sigma keep their defaults of 0, refused.
    dict(name="option: -g given last without its values", tool=TOOL, args=["-r", "rel.dat", "-g"],
         files=BOTH, status=1, stdout_re=INVALID_MEAN),
    stdout_to_dev_full(dict(name="output: standard output on /dev/full", tool=TOOL,
                            args=["-r", "rel.dat", "-i", "dom.dat"], files=BOTH, status=1,
                            stderr="Standard output cannot be written\n")),
]
# Distributions: non-numbers, zero, negative, huge and tiny means and widths.
for opt in ["-g", "-lg"]:
    for v in hostile.NON_FINITE + hostile.NON_NUMERIC:
        for values in ([v, "1"], ["10", v]):
            CASES.append(dict(name=f"{opt} {values[0]!r} {values[1]!r}", tool=TOOL,
                              args=["-r", "rel.dat", opt] + values, files=BOTH, status=1,
                              stdout=f"Invalid value for {opt}: {v}\n"))
    for values in (["0", "1"], ["10", "0"], ["-5", "1"], ["10", "-5"]):
        CASES.append(dict(name=f"{opt} {values[0]} {values[1]} refused", tool=TOOL,
                          args=["-r", "rel.dat", opt] + values, files=BOTH, status=1,
                          stdout_re=INVALID_MEAN))
CASES += [
    # Gaussian of mean 10 and sigma 2: amean = 10 (100 + 12)/(100 + 4) = 10.77.
    dict(name="-g 10 2 on standard output", tool=TOOL, args=["-r", "rel.dat", "-g", "10", "2"],
         files=BOTH, stderr="gaussian : amean=  10.77\n", check=curve),
    # A width of 1e-45: the window has no width and holds no mass.
    dict(name="-g 10 1e-45 refused", tool=TOOL, args=["-r", "rel.dat", "-g", "10", "1e-45"],
         files=BOTH, status=1, stdout_re=INVALID_MEAN),
    # A mean of 1e-45 with sigma 1: amean = 3e-45, absurdly small against the
    # sizes of the window (up to 3); the run ends in bounded time, refused.
    dict(name="-g 1e-45 1 ends in bounded time", tool=TOOL,
         args=["-r", "rel.dat", "-g", "1e-45", "1", "-o", "out.txt"], files=BOTH, status=1,
         stdout_re=r"gaussian : amean=   0.00\n" + NO_TAIL),
    # exp(mean + 2.5 sigma^2) overflows single precision: refused.
    dict(name="-lg 100 1 refused", tool=TOOL, args=["-r", "rel.dat", "-lg", "100", "1"],
         files=BOTH, status=1, stdout_re=INVALID_MEAN),
    dict(name="-g 2000000000 1 refused", tool=TOOL,
         args=["-r", "rel.dat", "-g", "2000000000", "1"], files=BOTH, status=1,
         stdout_re=INVALID_MEAN),
]
for c in output_file_cases(
        TOOL, lambda name: ["-r", "rel.dat", "-i", "dom.dat", "-o", name],
        ok=dict(status=0),
        refused=lambda name: dict(status=1, stdout=f"Output file cannot be created: {name}\n"),
        write_error=lambda name: dict(status=1,
                                      stdout=f"Output file cannot be written: {name}\n")):
    c["files"] = dict(c.get("files", {}), **BOTH)
    CASES.append(c)
