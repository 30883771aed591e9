"""rampsim on hostile input: broken, huge or odd schedules and Arrhenius
files, non-numbers in "-D", unknown options, unusable output files."""

import hostile
from harness import close, floats
from hostile import Layout, file_cases, output_file_cases, stdout_to_dev_full

TOOL = "rampsim"
REL = hostile.example("release/sphere.rel")
USAGE = r"\n rampsim \[-h\].*value, by default the output will appear on stdout\n"
# Arrhenius law of the runs: Ln(D0/a^2) = 10, Ea = 150 kJ/mol.
LAW = ["-D", "10", "150000"]
SCHEDULE = "600 400\n600 500\n600 600\n"
ARRH = "10 -20\n12 -25\n14 -30\n"


def run_lines(text):
    return [floats(line) for line in text.splitlines()]


def simulated(n_rows):
    """check: n_rows finite step lines whose step fractions add up to the
    cumulated fraction (no gas is created or lost between the columns), the
    cumulated fraction never decreasing and staying within [0, 1]."""
    def check(r):
        hostile.all_finite(r.stdout)
        rows = run_lines(r.stdout)
        assert len(rows) == n_rows and all(len(x) == 6 for x in rows), r.stdout[:300]
        total, prev = 0.0, 0.0
        for row in rows:
            total += row[4]
            assert row[5] >= prev and 0 <= row[5] <= 1, row
            prev = row[5]
        close(total, prev, abs_=1e-6 * n_rows + 1e-6)
    return check


def law_single_step(r):
    # One step of 600 s at 400 C with the law: D*t/a^2 = 600 exp(10 - E/RT),
    # 10000/T = 10000/673.15.
    rows = run_lines(r.stdout)
    assert len(rows) == 1, r.stdout
    close(rows[0][2], 10 - 150000 / 8.314 / 673.15, abs_=1e-4)
    close(rows[0][3], 10000 / 673.15, abs_=1e-3)


# Schedules: (duration s, temperature C) pairs, one per line. A schedule need
# not be ordered: going down in temperature is a valid schedule.
SCHED_LAYOUT = Layout(
    valid=SCHEDULE,
    rows=lambda n: "".join("1 %d\n" % (300 + k % 500) for k in range(n)).encode("ascii"),
    line=lambda size=1 << 20: ("1 450 " * (size // 6)).encode("ascii"),
    cell=lambda v: f"600 400\n600 {v}\n600 600\n",
    decreasing="600 600\n600 400\n600 500\n",
    duplicate="600 400\n600 400\n600 500\n",
    single="600 400\n",
    more="600 700\n600 800\n",
)

CASES = file_cases(
    TOOL, lambda name: LAW + ["-r", "rel.dat", "-i", name], SCHED_LAYOUT,
    ok=dict(status=0, check=simulated(3)),
    missing=lambda name: dict(status=1, stdout=f"Input file not found: {name}\n"),
    # No first line of 2 or 3 words.
    no_data=dict(status=1, stdout="Invalid input file\n"),
    # A cell that is no finite number refuses the schedule.
    non_finite=lambda v: dict(status=1, stdout=hostile.bad_value_en("Input file", "in.dat", 2, v)),
    non_monotonic=dict(status=0, check=simulated(3)),
    single=dict(status=0, check=hostile.both(simulated(1), law_single_step)),
    data_end=lambda name, line, word, count: dict(
        stderr=hostile.warning_en("Input file", name, line, word, count)),
    prefix="schedule",
)
for c in CASES:
    c["files"] = dict(c.get("files", {}), **{"rel.dat": REL})
    if c["name"] == f"schedule: {hostile.BIG_ROWS} valid rows":
        # Two million lines on standard output: checked by a plain scan.
        c["args"] = c["args"] + ["-o", "out.txt"]
        c["check"] = hostile.file_without_non_finite("out.txt", hostile.BIG_ROWS)
    elif c["name"] == "schedule: valid data on one 1 MB line without a newline":
        # The first line of a schedule gives its number of columns.
        c.update(status=1, stdout="Invalid input file\n")
        c.pop("check", None)
    elif c["name"] == f"schedule: tiny value {hostile.TINY} in a cell":
        c["check"] = simulated(3)

# Arrhenius files: (10000/T, Log(D/a^2)) pairs.
ARRH_LAYOUT = Layout(
    valid=ARRH,
    rows=lambda n: "".join(f"{5 + 15 * k / (n - 1):.7f} {-10 - 2 * k / (n - 1):.6f}\n"
                           for k in range(n)).encode("ascii"),
    line=lambda size=1 << 20: "".join(f"{5 + 15 * k / 50000:.6f} -20 " for k in range(size // 17))
    .encode("ascii"),
    cell=lambda v: f"10 -20\n12 {v}\n14 -30\n",
    decreasing="10 -20\n14 -30\n12 -25\n",
    duplicate="10 -20\n12 -25\n12 -25\n14 -30\n",
    single="10 -20\n",
    more="16 -35\n18 -40\n",
)


def one_point(name):
    return dict(status=1, stdout=f"Arrhenius file needs at least two points: {name}\n")


ARRH_CASES = file_cases(
    TOOL, lambda name: ["-r", "rel.dat", "-i", "sched.dat", "-A", name], ARRH_LAYOUT,
    ok=dict(status=0, check=simulated(3)),
    missing=lambda name: dict(status=1, stdout=f"Arrhenius file not found: {name}\n"),
    no_data=dict(status=1, stdout="Arrhenius file is empty\n"),
    non_finite=lambda v: dict(status=1,
                              stdout=hostile.bad_value_en("Arrhenius file", "in.dat", 2, v)),
    # An unordered or repeated abscissa still gives a finite Log(D/a^2).
    non_monotonic=dict(status=0, check=simulated(3)),
    single=one_point("in.dat"),
    data_end=lambda name, line, word, count: dict(
        stderr=hostile.warning_en("Arrhenius file", name, line, word, count)),
    prefix="arrhenius",
)
for c in ARRH_CASES:
    c["files"] = dict(c.get("files", {}), **{"rel.dat": REL, "sched.dat": SCHEDULE})
    if c["name"] == "arrhenius: valid data on one 1 MB line without a newline":
        c["check"] = simulated(3)
CASES += ARRH_CASES

BOTH = {"rel.dat": REL, "sched.dat": SCHEDULE}
RUN = ["-r", "rel.dat", "-i", "sched.dat"]
# Non-numbers for either value of "-D".
for v in hostile.NON_FINITE + hostile.NON_NUMERIC:
    for what, values in [("Log(D0/a^2)", [v, "150000"]), ("Ea", ["10", v])]:
        CASES.append(dict(name=f"-D {what} {v!r}", tool=TOOL, args=RUN + ["-D"] + values,
                          files=BOTH, status=1, stdout=f"Invalid value for -D: {v}\n"))

NO_SOURCE = USAGE + ("Define the temperature dependence of D, either in the input_file\n"
                     "  or an Arrhenius file \\(-A option\\) or by -D option\n")
CASES += [
    # Ea of 1e-45 J/mol: D/a^2 = exp(10) in every step, the grain empties.
    dict(name="-D Ea 1e-45", tool=TOOL, args=RUN + ["-D", "10", "1e-45"], files=BOTH,
         check=hostile.both(simulated(3), lambda r: close(run_lines(r.stdout)[-1][5], 1.0,
                                                          abs_=1e-6))),
    # Ea of 0 or less, or Log(D0/a^2) of -1e20 or less, is no law.
    dict(name="-D Ea 0 is no law", tool=TOOL, args=RUN + ["-D", "10", "0"], files=BOTH,
         status=1, stdout_re=NO_SOURCE),
    dict(name="-D Ea -5 is no law", tool=TOOL, args=RUN + ["-D", "10", "-5"], files=BOTH,
         status=1, stdout_re=NO_SOURCE),
    # A step lasts some time: a step of none, or less, is a broken schedule,
    # refused before any output, whatever the source of D/a^2.
    dict(name="schedule: zero duration with an infinite D/a^2", tool=TOOL,
         args=RUN + ["-D", "1e30", "150000", "-o", "out.txt"],
         files={"rel.dat": REL, "sched.dat": "0 400\n600 500\n"}, status=1,
         stdout="Duration zero or negative at step 1: 0\n", absent=["out.txt"]),
    dict(name="schedule: negative duration", tool=TOOL, args=RUN,
         files={"rel.dat": REL, "sched.dat": "600 400 -10\n-600 400 -10\n"}, status=1,
         stdout="Duration zero or negative at step 2: -600\n"),
    # Decimal logarithms (-l) whose natural value leaves the float range.
    dict(name="schedule: decimal Log(D/a^2) beyond the float range", tool=TOOL, args=RUN + ["-l"],
         files={"rel.dat": REL, "sched.dat": "600 400 -10\n600 500 2e38\n"}, status=1,
         stdout="Input file sched.dat, line 2: decimal Log(D/a^2) 2e+38 is beyond the float range"
                " as a natural logarithm\n"),
    dict(name="arrhenius: decimal Log(D/a^2) beyond the float range", tool=TOOL,
         args=RUN + ["-l", "-A", "a.dat"],
         files={"rel.dat": REL, "sched.dat": SCHEDULE, "a.dat": "10 -20\n12 -25\n14 -3e38\n"},
         status=1, stdout="Arrhenius file a.dat, line 3: decimal Log(D/a^2) -3e+38 is beyond the float"
                          " range as a natural logarithm\n"),
    dict(name="-D decimal Log(D0/a^2) beyond the float range", tool=TOOL,
         args=RUN + ["-l", "-D", "2e38", "150000"], files=BOTH, status=1,
         stdout="Invalid value for -D: 2e+38 (beyond the float range as a natural logarithm)\n"),
    # A step at or below 0 K has no diffusivity (the law would divide by
    # zero or release everything below it): refused before any output.
    dict(name="schedule: temperature below absolute zero", tool=TOOL,
         args=LAW + RUN + ["-o", "out.txt"],
         files={"rel.dat": REL, "sched.dat": "600 400\n600 -300\n"}, status=1,
         stdout="Temperature at or below absolute zero at step 2: -300\n", absent=["out.txt"]),
    dict(name="schedule: CR LF three-column file", tool=TOOL, args=RUN, files={
        "rel.dat": REL, "sched.dat": hostile.crlf("600 400 -20\n600 500 -18\n")},
         check=hostile.both(simulated(2), hostile.same_stdout_as(
             TOOL, ["-r", "rel.dat", "-i", "lf.dat"], {"lf.dat": "600 400 -20\n600 500 -18\n"}))),
    dict(name="release: missing file", tool=TOOL, args=LAW + ["-r", "none.dat", "-i", "sched.dat"],
         files={"sched.dat": SCHEDULE}, status=1, stdout="Release file not found: none.dat\n"),
    dict(name="release: empty file", tool=TOOL, args=LAW + RUN,
         files={"rel.dat": "", "sched.dat": SCHEDULE}, status=1,
         stdout="Release file is empty\n"),
    dict(name="release: binary file", tool=TOOL, args=LAW + RUN,
         files={"rel.dat": hostile.BINARY, "sched.dat": SCHEDULE}, status=1,
         stdout="Release file is empty\n"),
    dict(name="option: unknown option", tool=TOOL, args=LAW + RUN + ["-x"], files=BOTH,
         status=1, stdout_re=USAGE + "unrecognized option: -x\n"),
    dict(name="option: -i given last without its value", tool=TOOL, args=["-r", "rel.dat", "-i"],
         files=BOTH, status=1,
         stdout_re=USAGE + r"You should define an input file  \(-i option\)\n"),
    # "-D" given last: its values keep their defaults, which are no law.
    dict(name="option: -D given last without its values", tool=TOOL, args=RUN + ["-D"],
         files=BOTH, status=1, stdout_re=NO_SOURCE),
    stdout_to_dev_full(dict(name="output: standard output on /dev/full", tool=TOOL,
                            args=LAW + RUN, files=BOTH, status=1,
                            stderr="Standard output cannot be written\n")),
]
for c in output_file_cases(
        TOOL, lambda name: LAW + RUN + ["-o", name],
        ok=dict(status=0),
        refused=lambda name: dict(status=1, stdout=f"Output file cannot be created: {name}\n"),
        write_error=lambda name: dict(status=1,
                                      stdout=f"Output file cannot be written: {name}\n")):
    c["files"] = dict(c.get("files", {}), **BOTH)
    CASES.append(c)
