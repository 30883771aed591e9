"""rampinv on hostile input: broken, huge or odd step and release files,
unknown options, unusable output files."""

import hostile
from hostile import Layout, file_cases, output_file_cases, stdout_to_dev_full, table_rows

TOOL = "rampinv"
REL = hostile.example("release/sphere.rel")
STEPS = "0.1 600 500\n0.3 600 600\n0.6 600 700\n"
USAGE = r"\n rampinv \[-h\] -i input_file.*decimal log\n"
RUN = ["-r", "rel.dat"]

# Step files: (cumulated fraction, duration s, temperature C) triples.
STEP_LAYOUT = Layout(
    valid=STEPS,
    rows=lambda n: table_rows(n, lambda k: "60 500"),
    line=lambda size=1 << 20: table_rows(size // 20, lambda k: "60 500").replace(b"\n", b" "),
    cell=lambda v: f"0.1 600 500\n0.3 600 {v}\n0.6 600 700\n",
    decreasing="0.1 600 500\n0.6 600 600\n0.3 600 700\n",
    duplicate="0.1 600 500\n0.3 600 600\n0.3 600 600\n",
    single="0.1 600 500\n",
    more="0.7 600 750\n0.8 600 800\n",
)


def inverted(n_rows):
    """check: the output file holds n_rows finite step lines."""
    return hostile.file_without_non_finite("out.txt", n_rows)


def last_column(r):
    return [line.split()[-1] for line in r.file("out.txt").splitlines()]


def decrease_shows_nan(r):
    # The release fraction went back: the increment of D*t/a^2 is negative
    # and its logarithm undefined, printed as such (a number would be a lie).
    col = last_column(r)
    assert col[2] in ("nan", "-nan") and all(c not in ("nan", "-nan") for c in col[:2]), col


def repeat_shows_minus_inf(r):
    # Nothing released during the step: Log(D/a^2) is -inf.
    col = last_column(r)
    assert col[2] == "-inf" and "inf" not in "".join(col[:2]), col


CASES = file_cases(
    TOOL, lambda name: RUN + ["-i", name, "-o", "out.txt"], STEP_LAYOUT,
    ok=dict(status=0, check=inverted(1)),
    missing=lambda name: dict(status=1, stdout=f"Input file not found: {name}\n"),
    no_data=dict(status=1, stdout="Input file is empty\n"),
    # A cell that is no finite number refuses the file before any output.
    non_finite=lambda v: dict(status=1, stdout=hostile.bad_value_en("Input file", "in.dat", 2, v),
                              absent=["out.txt"]),
    non_monotonic=dict(status=0, check=decrease_shows_nan),
    single=dict(status=0, check=inverted(1)),
    data_end=lambda name, line, word, count: dict(
        stderr=hostile.warning_en("Input file", name, line, word, count)),
    stdout_args=lambda name: RUN + ["-i", name],
    prefix="steps",
)
for c in CASES:
    c["files"] = dict(c.get("files", {}), **{"rel.dat": REL})
# Duplicate rows: a step without release.
for c in CASES:
    if c["name"] == "steps: duplicate rows":
        c["check"] = repeat_shows_minus_inf

NO_DATA = dict(status=1, stdout="Release file is empty\n")
for name, content, args, outcome in [
    ("empty", "", [], NO_DATA),
    ("binary with NUL bytes", hostile.BINARY, [], NO_DATA),
    ("1 MB line of text", hostile.junk_line(), [], NO_DATA),
    ("CR LF line ends", hostile.crlf(REL), [],
     dict(status=0, check=hostile.both(hostile.finite_output, hostile.same_stdout_as(
         TOOL, ["-r", "lf.dat", "-i", "steps.dat"], {"lf.dat": REL})))),
]:
    CASES.append(dict(name=f"release: {name}", tool=TOOL,
                      args=["-r", "rel.dat", "-i", "steps.dat"] + args,
                      files={"rel.dat": content, "steps.dat": STEPS}, **outcome))
CASES += [
    dict(name="release: missing file", tool=TOOL, args=["-r", "none.dat", "-i", "steps.dat"],
         files={"steps.dat": STEPS}, status=1, stdout="Release file not found: none.dat\n"),
    dict(name="option: unknown option", tool=TOOL, args=RUN + ["-i", "steps.dat", "-x"],
         files={"rel.dat": REL, "steps.dat": STEPS}, status=1,
         stdout_re=USAGE + "unrecognized option: -x\n"),
    dict(name="option: -i given last without its value", tool=TOOL, args=RUN + ["-i"],
         files={"rel.dat": REL}, status=1,
         stdout_re=USAGE + r"You should define an input file  \(-i option\)\n"),
    dict(name="option: -r given last without its value", tool=TOOL, args=["-i", "s", "-r"],
         status=1, stdout_re=USAGE + r"You should define a release file  \(-r option\)\n"),
    # A step at or below 0 K has no diffusivity: the file is refused before
    # any output is created.
    dict(name="steps: temperature at absolute zero", tool=TOOL,
         args=RUN + ["-i", "steps.dat", "-o", "out.txt"],
         files={"rel.dat": REL, "steps.dat": "0.1 600 500\n0.3 600 -273.15\n"}, status=1,
         stdout="Temperature at or below absolute zero at step 2: -273.15\n", absent=["out.txt"]),
    # A step lasts some time: D/a^2 is the exposure gained over the step
    # divided by its duration. A step of none, or less, is a broken file.
    *[dict(name=f"steps: duration {d}", tool=TOOL, args=RUN + ["-i", "steps.dat", "-o", "out.txt"],
           files={"rel.dat": REL, "steps.dat": f"0.1 600 500\n0.3 {d} 600\n0.6 600 700\n"},
           status=1, stdout=f"Duration zero or negative at step 2: {d}\n", absent=["out.txt"])
      for d in ["0", "-0", "-600"]],
    stdout_to_dev_full(dict(name="output: standard output on /dev/full", tool=TOOL,
                            args=RUN + ["-i", "steps.dat"],
                            files={"rel.dat": REL, "steps.dat": STEPS}, status=1,
                            stderr="Standard output cannot be written\n")),
]
for c in output_file_cases(
        TOOL, lambda name: RUN + ["-i", "steps.dat", "-o", name],
        ok=dict(status=0),
        refused=lambda name: dict(status=1, stdout=f"Output file cannot be created: {name}\n"),
        write_error=lambda name: dict(status=1,
                                      stdout=f"Output file cannot be written: {name}\n")):
    c["files"] = dict(c.get("files", {}), **{"rel.dat": REL, "steps.dat": STEPS})
    CASES.append(c)

# Release files, read line by line: a row with a value that is no finite real
# refuses the file; a title is no row, even one that starts like a number.
REL_LINES = REL.splitlines(keepends=True)
for v in hostile.NON_FINITE:
    CASES.append(dict(name=f"release: {v} in row 3", tool=TOOL, args=["-r", "rel.dat", "-i", "steps.dat"],
                      files={"rel.dat": "".join(REL_LINES[:2]) + f"0.1 {v}\n" + "".join(REL_LINES[3:]),
                             "steps.dat": STEPS},
                      status=1, stdout=hostile.bad_value_en("Release file", "rel.dat", 3, v)))
CASES.append(dict(name="release: a title line is skipped", tool=TOOL,
                  args=["-r", "rel.dat", "-i", "steps.dat"],
                  files={"rel.dat": "Infinite sheet: seta f\n" + REL, "steps.dat": STEPS},
                  check=hostile.same_stdout_as(TOOL, ["-r", "ref.dat", "-i", "steps.dat"],
                                               {"ref.dat": REL})))
