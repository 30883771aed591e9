"""Shared fixtures of the module's tests: the programs of the build (to
compare the module with them), the examples, and CSV as the tools print it."""

import csv
import io
import math
import os
import pathlib
import subprocess

import pytest

SOURCE = pathlib.Path(os.environ.get("THERMO_SOURCE_DIR", pathlib.Path(__file__).resolve().parents[2]))
BIN = pathlib.Path(os.environ.get("THERMO_BIN_DIR", SOURCE / "build" / "bin"))
EXAMPLES = SOURCE / "examples"


def run_tool(tool, *args, cwd=None):
    """Runs a program of the build; its standard output, or a failure with its message."""
    r = subprocess.run([str(BIN / tool), *map(str, args)], capture_output=True, text=True, cwd=cwd)
    assert r.returncode == 0, f"{tool} {' '.join(map(str, args))}: {r.stderr}"
    return r.stdout


def tool_error(tool, *args):
    """The message a program prints when it refuses its input (without "<tool>: ")."""
    r = subprocess.run([str(BIN / tool), *map(str, args)], capture_output=True, text=True)
    assert r.returncode == 1, f"{tool} accepted {args}"
    line = r.stderr.strip().splitlines()[-1]
    assert line.startswith(tool + ": ")
    return line[len(tool) + 2:]


def csv_rows(text):
    return list(csv.reader(io.StringIO(text)))


def printed(v):
    """A number as the tools print it ("%.10g"), an empty cell for no value."""
    return "" if isinstance(v, float) and not math.isfinite(v) else "%.10g" % v


@pytest.fixture
def examples():
    return EXAMPLES
