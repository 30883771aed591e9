#!/usr/bin/env python3
"""Runs the command-line tools on a table of cases and checks what they do.

A case file (tests/cli/<name>.py) defines CASES, a list of dicts:

  name      what the case shows (unique in the file)
  tool      the program, looked up in --bin
  args      list of arguments; "{tmp}" in an argument is replaced by the
            case's temporary folder
  files     {name: str | bytes} written into the temporary folder first
            (str is written as Latin-1, so "\xb5" is the single byte 0xB5)
  stdin     str | bytes fed to the program (default: nothing, /dev/null)
  status    expected exit status (default 0; None: left to the check)
  stdout    expected standard output, exactly (str or bytes), or
  stdout_re a regular expression the whole standard output must match
  stderr    expected standard error, exactly (default: must be empty;
            None: not checked), or stderr_re
  outfiles  {name: str | bytes | callable} files the run must leave: exact
            content, or a function given the content (str) that asserts
  absent    names of files the run must not leave
  check     function given the Result that asserts anything else
  timeout   seconds (default 60)

Each case runs in a fresh temporary folder, which is the working directory.
Text is compared as bytes decoded with Latin-1, so every byte counts.
"""

import argparse
import importlib.util
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import traceback


class Result:
    def __init__(self, proc, folder, exe):
        self.exe = exe          # the program, for checks that run it again
        self.status = proc.returncode
        self.stdout = proc.stdout.decode("latin-1")
        self.stderr = proc.stderr.decode("latin-1")
        self.dir = folder

    def file(self, name):
        with open(os.path.join(self.dir, name), "rb") as f:
            return f.read().decode("latin-1")

    def lines(self):
        return self.stdout.splitlines()


def floats(text):
    """Every number of a text, in order, as floats."""
    return [float(t) for t in re.findall(r"[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?|[-+]?(?:nan|inf)", text)]


def close(got, want, rel=0.0, abs_=0.0):
    """Asserts |got - want| <= max(abs_, rel*|want|), with a readable message."""
    tol = max(abs_, rel * abs(want))
    assert math.isfinite(got) and abs(got - want) <= tol, \
        f"got {got!r}, want {want!r} (tolerance {tol!r})"


def _as_text(v):
    return v.decode("latin-1") if isinstance(v, bytes) else v


def _diff(label, got, want):
    return f"{label} differs:\n--- want ---\n{want!r}\n--- got ---\n{got!r}"


def run_case(case, bindir):
    errors = []
    folder = tempfile.mkdtemp(prefix="thermo-cli-")
    try:
        for name, content in case.get("files", {}).items():
            path = os.path.join(folder, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            data = content.encode("latin-1") if isinstance(content, str) else content
            with open(path, "wb") as f:
                f.write(data)
        exe = os.path.join(bindir, case["tool"])
        args = [a.replace("{tmp}", folder) for a in case.get("args", [])]
        stdin = case.get("stdin")
        if isinstance(stdin, str):
            stdin = stdin.encode("latin-1")
        try:
            proc = subprocess.run([exe] + args, cwd=folder,
                                  input=stdin if stdin is not None else None,
                                  stdin=None if stdin is not None else subprocess.DEVNULL,
                                  capture_output=True, timeout=case.get("timeout", 60))
        except subprocess.TimeoutExpired:
            return [f"timed out after {case.get('timeout', 60)} s"]
        r = Result(proc, folder, exe)

        want_status = case.get("status", 0)
        if want_status is not None and r.status != want_status:
            errors.append(f"exit status {r.status}, want {want_status}")
        if "stdout" in case and r.stdout != _as_text(case["stdout"]):
            errors.append(_diff("stdout", r.stdout, _as_text(case["stdout"])))
        if "stdout_re" in case and not re.fullmatch(case["stdout_re"], r.stdout, re.S):
            errors.append(f"stdout does not match /{case['stdout_re']}/:\n{r.stdout!r}")
        if "stderr_re" in case:
            if not re.fullmatch(case["stderr_re"], r.stderr, re.S):
                errors.append(f"stderr does not match /{case['stderr_re']}/:\n{r.stderr!r}")
        else:
            want_err = case.get("stderr", "")
            if want_err is not None and r.stderr != _as_text(want_err):
                errors.append(_diff("stderr", r.stderr, _as_text(want_err)))
        for name, want in case.get("outfiles", {}).items():
            path = os.path.join(folder, name)
            if not os.path.exists(path):
                errors.append(f"file {name} was not written")
                continue
            got = r.file(name)
            if callable(want):
                try:
                    want(got)
                except AssertionError as e:
                    errors.append(f"file {name}: {e}")
            elif got != _as_text(want):
                errors.append(_diff(f"file {name}", got, _as_text(want)))
        for name in case.get("absent", []):
            if os.path.exists(os.path.join(folder, name)):
                errors.append(f"file {name} should not exist")
        if "check" in case and not errors:
            try:
                case["check"](r)
            except AssertionError as e:
                errors.append(f"check: {e}\nstdout: {r.stdout!r}\nstderr: {r.stderr!r}")
            except Exception:
                errors.append("check raised:\n" + traceback.format_exc())
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    return errors


def load_cases(path):
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    spec = importlib.util.spec_from_file_location(os.path.basename(path)[:-3], path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module.CASES


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bin", required=True, help="folder of the built programs")
    parser.add_argument("--only", help="run only the cases whose name contains this")
    parser.add_argument("casefile")
    opts = parser.parse_args()

    cases = load_cases(opts.casefile)
    names = [c["name"] for c in cases]
    dup = {n for n in names if names.count(n) > 1}
    if dup:
        print(f"duplicate case names: {sorted(dup)}")
        return 1
    return report((case["name"], run_case(case, opts.bin)) for case in cases
                  if not opts.only or opts.only in case["name"])


def report(results):
    """Prints each (name, errors) of results as "ok" or "FAIL" with its
    errors, then the count line; returns the exit status (1 if any failed)."""
    passed = failed = 0
    for name, errors in results:
        if errors:
            failed += 1
            print(f"FAIL {name}")
            for e in errors:
                print("    " + e.replace("\n", "\n    "))
        else:
            passed += 1
            print(f"ok   {name}")
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
