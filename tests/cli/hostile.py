"""Hostile inputs shared by the tables tests/cli/hostile_<tool>.py.

Geologists feed the tools files exported from spreadsheets, instruments and
other programs. This module makes the classes of bad input that every tool
must survive (broken, binary, huge or odd files, non-numbers as option
values, absurd sizes and counts, unusable output destinations) and the checks
that go with them. It holds no cases of its own (the harness runs every
tests/cli/*.py, this one included, and finds an empty table).
"""

import math
import os
import re
import subprocess
import sys

from harness import floats

CASES = []

# Values that no option and no file cell may let through as a number.
NON_FINITE = ["nan", "inf", "-inf", "1e39", "-1e39"]
NON_NUMERIC = ["abc", "", "1.5.3"]
# The smallest single-precision denormal: a valid (tiny) number.
TINY = "1e-45"
# File names around the limits of the C library and of the file system
# (255 bytes per name): up to 255 a file can exist, beyond it none can.
NAME_LENGTHS = [127, 128, 255, 256, 5000]
NAME_MAX = 255

# Tests run as root in the build containers: root writes into a folder
# whatever its permission bits, so a read-only folder is made of a path
# under a regular file instead (no folder can exist there).
IS_ROOT = hasattr(os, "geteuid") and os.geteuid() == 0

# A binary file: every byte value, NUL bytes included.
BINARY = bytes(range(256)) * 8 + b"\x00" * 64


def bindir():
    """Folder of the programs, as given to the harness (--bin)."""
    argv = sys.argv
    for i, a in enumerate(argv):
        if a == "--bin" and i + 1 < len(argv):
            return os.path.abspath(argv[i + 1])
        if a.startswith("--bin="):
            return os.path.abspath(a[len("--bin="):])
    return os.environ.get("THERMO_BIN", "")


def long_name(length, suffix=".hst"):
    """A file name of exactly length characters."""
    assert length > len(suffix)
    return "h" * (length - len(suffix)) + suffix


def history(points):
    """History text from (time Ma, temperature C) pairs, one per line."""
    return "".join(f"{t:g} {T:g}\n" for t, T in points)


def crlf(text):
    """The same text with Windows line ends."""
    return text.replace("\r\n", "\n").replace("\n", "\r\n")


def history_rows(n, start=-100.0, temp=20.0):
    """n valid rows from start to 0 Ma at a constant temperature (bytes).

    The times are written with enough digits for 2 million rows over 100 Ma
    to stay strictly increasing in single precision."""
    step = -start / (n - 1)
    lines = [f"{start + k * step:.6f} {temp:g}\n" for k in range(n - 1)]
    lines.append(f"0 {temp:g}\n")
    return "".join(lines).encode("ascii")


def junk_line(size=1 << 20):
    """One line of size bytes of text without any line break."""
    return b"x" * size


def pairs_line(size=1 << 20, start=-100.0, temp=20.0):
    """A valid history written as one line of about size bytes (no newline)."""
    token = len(f"{start:.6f} {temp:g} ")
    n = max(2, size // token)
    return history_rows(n, start, temp).replace(b"\n", b" ").rstrip()


def all_finite(text):
    """Asserts that the text holds numbers and that all are finite."""
    assert not re.search(r"\b(nan|inf)\b", text, re.I), f"non-finite value in {text[:200]!r}"
    values = floats(text)
    assert values, "no number in the output"
    assert all(math.isfinite(v) for v in values), "non-finite value"


def finite_output(r):
    """check: the run printed finite numbers only."""
    all_finite(r.stdout)


def same_stdout_as(tool, args, files):
    """check: the output equals that of the same run on other files (the
    same data written another way must give the same result)."""
    def check(r):
        folder = r.dir
        for name, content in files.items():
            data = content.encode("latin-1") if isinstance(content, str) else content
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
        ref = subprocess.run([os.path.join(bindir(), tool)] + args, cwd=folder,
                             stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
        assert ref.returncode == r.status, f"reference run ended with {ref.returncode}"
        assert ref.stdout.decode("latin-1") == r.stdout, \
            f"output differs:\n{ref.stdout.decode('latin-1')!r}\n{r.stdout!r}"
    return check


def both(first, second):
    """check: two checks in turn (first may be None)."""
    def check(r):
        if first is not None:
            first(r)
        second(r)
    return check


def stdout_to_dev_full(case):
    """The case run with its standard output sent to /dev/full (every write
    fails with 'no space left'); the tool must say so and end with 1."""
    case = dict(case)
    exe = os.path.join(bindir(), case["tool"])
    case["args"] = ["-c", 'exec "$0" "$@" >/dev/full'] + [exe] + case.get("args", [])
    case["tool"] = "/bin/sh"     # an absolute path is taken as it is
    case["stdout"] = ""
    return case


class Layout:
    """What a file class looks like for one input format.

    valid      a small valid file (text)
    rows(n)    n valid rows (bytes)
    line(n)    a valid file of about n bytes written on one line (bytes)
    cell(v)    a small file of three lines with the text v in one numeric
               cell of its second line
    decreasing, duplicate, single: a non-monotonic table, a table with a
               repeated row, a table of one row
    more       two more valid rows (text), written after a word that ends
               the data
    """

    def __init__(self, valid, rows, line, cell, decreasing, duplicate, single, more):
        self.valid, self.rows, self.line, self.cell = valid, rows, line, cell
        self.decreasing, self.duplicate, self.single = decreasing, duplicate, single
        self.more = more


# Messages about a value of a data file that is no finite real, and the
# warning about lines of numbers left after a word that ended the data, in
# the tools' two languages. kind names the file ("Input file", ...).
def bad_value_en(kind, name, line, v):
    return f"{kind} {name}, line {line}: invalid value {v} (NaN, infinite or beyond the float range)\n"


def bad_value_fr(name, line, v):
    return ("Valeur invalide (nan, inf ou hors des reels simple precision) dans le fichier "
            f"d'historique {name}, ligne {line} : {v}")


def warning_en(kind, name, line, word, count):
    rest = "line of numbers after it is ignored" if count == 1 else \
        "lines of numbers after it are ignored"
    return (f'Warning: {kind} {name}, line {line}: the data end at "{word}", which is not a '
            f"number; {count} {rest}\n")


def warning_fr(name, line, word, count):
    rest = "ligne de nombres qui suit est ignoree" if count == 1 else \
        "lignes de nombres qui suivent sont ignorees"
    return (f"Attention : fichier d'historique {name}, ligne {line} : les donnees s'arretent a "
            f'"{word}", qui n\'est pas un nombre ; {count} {rest}\n')


# Notes after the data: words, with numbers among them, that no reader may
# take for rows.
NOTES = "measured 2023-05-12 by A. Smith\nsample KR-12, 3 grains\n"


HISTORY = Layout(
    valid=history([(-100, 120), (-50, 60), (0, 20)]),
    rows=history_rows,
    line=pairs_line,
    cell=lambda v: f"-100 120\n-50 {v}\n0 20\n",
    decreasing=history([(-100, 120), (-20, 60), (-50, 40), (0, 20)]),
    duplicate=history([(-100, 120), (-50, 60), (-50, 60), (0, 20)]),
    single=history([(-100, 120)]),
    more=history([(10, 20), (20, 20)]),
)

BIG_ROWS = 2_000_000


def file_cases(tool, args, layout, ok, missing, no_data, non_finite, non_monotonic, single,
               data_end=None, stdout_args=None, prefix="file"):
    """Rows of every file class for the input file of a tool.

    args(name)       the command line reading the file name
    ok               outcome of a valid file (dict of case fields)
    missing(name)    outcome of a file that cannot be opened
    no_data          outcome of a file without any usable row (empty,
                     binary, a folder, a megabyte of text)
    non_finite(v)    outcome of a NaN, infinite or overflowing cell v
    non_monotonic    outcome of a table whose abscissae do not increase
                     (given a repeated row too)
    single           outcome of a table of one row
    data_end(name, line, word, count)
                     what standard error holds when the data of the file end
                     at the word on that line with count lines of numbers
                     after it (dict of stderr or stderr_re), for a format
                     whose data end at the first token that is not a number.
                     Standard output and the status must then be those of
                     the same run on the file without those lines.
    stdout_args(name) the command line of those rows, which must print the
                     results on standard output (default args)
    """
    f = "in.dat"
    cases = [
        dict(name=f"{prefix}: missing file", args=args("absent.dat"), **missing("absent.dat")),
        dict(name=f"{prefix}: empty file", args=args(f), files={f: ""}, **no_data),
        dict(name=f"{prefix}: a folder given as the file", args=args("folder"),
             files={"folder/inside": layout.valid}, **no_data),
        dict(name=f"{prefix}: binary file with NUL bytes", args=args(f), files={f: BINARY},
             **no_data),
        dict(name=f"{prefix}: 1 MB line of text without a newline", args=args(f),
             files={f: junk_line()}, **no_data),
        dict(name=f"{prefix}: valid data on one 1 MB line without a newline", args=args(f),
             files={f: layout.line()}, **ok),
        dict(name=f"{prefix}: {BIG_ROWS} valid rows", args=args(f),
             files={f: layout.rows(BIG_ROWS)}, timeout=120, **ok),
        dict(name=f"{prefix}: tiny value {TINY} in a cell", args=args(f),
             files={f: layout.cell(TINY)}, **ok),
        dict(name=f"{prefix}: CR LF line ends read as LF", args=args(f),
             files={f: crlf(layout.valid)},
             **dict(ok, check=both(ok.get("check"),
                                   same_stdout_as(tool, args("lf.dat"), {"lf.dat": layout.valid})))),
        dict(name=f"{prefix}: non-monotonic table", args=args(f),
             files={f: layout.decreasing}, **non_monotonic),
        dict(name=f"{prefix}: duplicate rows", args=args(f),
             files={f: layout.duplicate}, **non_monotonic),
        dict(name=f"{prefix}: single-row table", args=args(f), files={f: layout.single},
             **single),
    ]
    for v in NON_FINITE:
        cases.append(dict(name=f"{prefix}: cell {v}", args=args(f), files={f: layout.cell(v)},
                          **non_finite(v)))
    if data_end is not None:
        cases += data_end_cases(tool, stdout_args or args, layout, ok, data_end, prefix)
    for n in NAME_LENGTHS:
        name = long_name(n, ".dat")
        if n <= NAME_MAX:
            cases.append(dict(name=f"{prefix}: name of {n} characters", args=args(name),
                              files={name: layout.valid}, **ok))
        else:
            cases.append(dict(name=f"{prefix}: name of {n} characters (none can exist)",
                              args=args(name), **missing(name)))
    # A name one character too long is refused, never cut down to another
    # (existing) file.
    name = long_name(NAME_MAX, ".dat")
    cases.append(dict(name=f"{prefix}: name of {NAME_MAX + 1} characters is not cut",
                      args=args(name + "x"), files={name: layout.valid},
                      **missing(name + "x")))
    for c in cases:
        c["tool"] = tool
    return cases


def data_end_cases(tool, args, layout, ok, data_end, prefix):
    """Rows of a file whose data end at a word (see file_cases): notes after
    the data are no loss; rows of numbers after the word are, and are
    announced on standard error, standard output and the status staying
    those of the same file without those rows."""
    f = "in.dat"
    valid_lines = layout.valid.count("\n")
    cell = layout.cell("abc").split("\n")
    # A header of as many words as the data have columns (the first line may
    # give the number of columns).
    header = " ".join(["x"] * len(layout.valid.split("\n")[0].split())) + "\n"
    ok_stderr = {k: v for k, v in ok.items() if k in ("stderr", "stderr_re")}
    rows = [
        # Notes with numbers among their words are not rows: no warning.
        ("notes after the data", layout.valid + NOTES, layout.valid, ok_stderr),
        ("a word ends the data, rows of numbers after it",
         layout.valid + "end of run 1\n" + layout.more, layout.valid + "end of run 1\n",
         data_end(f, valid_lines + 1, "end", layout.more.count("\n"))),
        ("a word in a cell ends the data", "\n".join(cell), "\n".join(cell[:2]) + "\n",
         data_end(f, 2, "abc", 1)),
        ("a header line before the data", header + layout.valid, header,
         data_end(f, 1, "x", valid_lines)),
    ]
    # The status is the reference run's, which the check compares; that run
    # reads the file without the rows under the same name, as messages name it.
    return [dict(name=f"{prefix}: {name}", args=args(f), files={f: text}, status=None,
                 check=same_stdout_as(tool, args(f), {f: cut}), **err)
            for name, text, cut, err in rows]


def option_cases(tool, base_args, options, refused, prefix="option"):
    """Rows for every non-number given to each numeric option.

    base_args        a command line that runs (the option is added last)
    options          the numeric options
    refused(opt, v)  outcome of the value v refused for opt
    """
    cases = []
    for opt in options:
        for v in NON_FINITE + NON_NUMERIC:
            cases.append(dict(name=f"{prefix}: {opt} {v!r}", tool=tool,
                              args=base_args + [opt, v], **refused(opt, v)))
    return cases


def readonly_folder(case, path_arg):
    """The case run with the argument path_arg naming a file inside the
    read-only folder "ro" (made just before the run). None when the tests run
    as root, who may write there anyway: the rows of a path under a regular
    file stand in for it then."""
    if IS_ROOT:
        return None
    case = dict(case)
    exe = os.path.join(bindir(), case["tool"])
    args = [a if a != path_arg else "ro/" + a for a in case.get("args", [])]
    case["args"] = ["-c", 'mkdir ro && chmod 555 ro && exec "$0" "$@"', exe] + args
    case["tool"] = "/bin/sh"
    return case


def output_file_cases(tool, args, ok, refused, write_error, prefix="output"):
    """Rows for the output file of a tool.

    args(name)       command line writing the file name
    ok               outcome of a file that can be written
    refused(name)    outcome of a file that cannot be created
    write_error(name) outcome of a file whose writes fail (/dev/full)
    """
    cases = [
        dict(name=f"{prefix}: file in a missing folder", args=args("missing/out.txt"),
             absent=["missing"], **refused("missing/out.txt")),
        dict(name=f"{prefix}: file under a regular file", args=args("plain/out.txt"),
             files={"plain": "not a folder"}, **refused("plain/out.txt")),
        dict(name=f"{prefix}: /dev/full", args=args("/dev/full"), **write_error("/dev/full")),
    ]
    ro = readonly_folder(dict(name=f"{prefix}: file in a read-only folder", tool=tool,
                              args=args("out.txt"), **refused("ro/out.txt")), "out.txt")
    if ro is not None:
        cases.append(ro)
    for n in NAME_LENGTHS:
        name = long_name(n, ".txt")
        if n <= NAME_MAX:
            cases.append(dict(name=f"{prefix}: name of {n} characters", args=args(name),
                              outfiles={name: lambda text: all_finite(text)}, **ok))
        else:
            cases.append(dict(name=f"{prefix}: name of {n} characters is refused",
                              args=args(name), absent=[name[:NAME_MAX]], **refused(name)))
    for c in cases:
        c.setdefault("tool", tool)
    return cases


def example(path):
    """Text of a file of the project's examples/ folder."""
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "..", "..", "examples", path), "rb") as f:
        return f.read().decode("latin-1")


def table_rows(n, columns):
    """n valid rows whose first column increases from 0 towards 0.9 (bytes);
    columns(k) gives the text of the other columns of row k."""
    return "".join(f"{0.9 * (k + 1) / n:.7f} {columns(k)}\n" for k in range(n)).encode("ascii")


def file_without_non_finite(name, min_lines=1):
    """check: the file holds at least min_lines lines and no NaN or infinity
    (a plain scan: the file may hold millions of rows)."""
    def check(r):
        with open(os.path.join(r.dir, name), "rb") as f:
            data = f.read()
        lines = data.count(b"\n")
        assert lines >= min_lines, f"{lines} lines in {name}, want at least {min_lines}"
        assert not re.search(rb"nan|inf", data, re.I), f"non-finite value in {name}"
    return check
