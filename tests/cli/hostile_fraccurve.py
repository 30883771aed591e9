"""fraccurve on hostile input: non-numbers and absurd counts or ratios as
option values, unusable output files, a full standard output."""

import hostile
from hostile import finite_output, option_cases, output_file_cases, stdout_to_dev_full

TOOL = "fraccurve"
INVALID = dict(status=1, stdout_re=r"Invalid value !\n\nAnalytical calculation.*OutputFile\n")
OK = dict(status=0, check=finite_output)

CASES = option_cases(TOOL, ["-n", "10"], ["-m", "-n", "-rx", "-ry"],
                     refused=lambda opt, v: INVALID)

for name, args, outcome in [
    ("-n 0", ["-n", "0"], INVALID),
    ("-n -5", ["-n", "-5"], INVALID),
    ("setamax 0", ["-m", "0"], INVALID),
    ("negative setamax", ["-m", "-2"], INVALID),
    ("negative ratio", ["-t", "par", "-rx", "-1"], INVALID),
    ("flat box", ["-t", "par", "-rx", "0"], INVALID),
    ("flat bar", ["-t", "bar", "-ry", "0"], INVALID),
    # rx*ry overflows single precision: a/Lz cannot be formed.
    ("box of overflowing ratios", ["-t", "par", "-rx", "3e38", "-ry", "3e38"], INVALID),
    ("tiny setamax", ["-m", hostile.TINY, "-n", "1"], OK),
    ("huge setamax", ["-m", "3e38", "-n", "1"], OK),
    ("tiny box ratio", ["-t", "par", "-rx", hostile.TINY], OK),
    ("unknown shape keeps the sphere", ["-t", "abc", "-n", "4"],
     dict(OK, check=hostile.both(finite_output, hostile.same_stdout_as(TOOL, ["-n", "4"], {})))),
    ("unknown option is skipped", ["-x", "-n", "4"],
     dict(OK, check=hostile.same_stdout_as(TOOL, ["-n", "4"], {}))),
    ("option -n given last without its value is ignored", ["-m", "1", "-n"],
     dict(OK, check=hostile.same_stdout_as(TOOL, ["-m", "1"], {}))),
]:
    CASES.append(dict(name=f"option: {name}", tool=TOOL, args=args, **outcome))

CASES += output_file_cases(
    TOOL, lambda name: ["-n", "10", "-o", name],
    ok=OK,
    refused=lambda name: dict(status=1, stdout=f"Impossible to create the file {name}\n"),
    write_error=lambda name: dict(status=1, stdout=f"Error while writing the file {name}\n"))

CASES += [
    stdout_to_dev_full(dict(name="output: standard output on /dev/full", tool=TOOL,
                            args=["-n", "10"], status=1,
                            stderr="Error writing the standard output\n")),
    # Two billion rows and nowhere to put them: the run stops at the first
    # failed write instead of computing them all.
    dict(name="output: -n 2000000000 into /dev/full stops at once", tool=TOOL,
         args=["-n", "2000000000", "-o", "/dev/full"], status=1, timeout=60,
         stdout="Error while writing the file /dev/full\n"),
    stdout_to_dev_full(dict(name="output: -n 2000000000 on a full standard output stops at once",
                            tool=TOOL, args=["-n", "2000000000"], status=1, timeout=60,
                            stderr="Error writing the standard output\n")),
]
