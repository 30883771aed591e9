#!/usr/bin/env python3
"""Checks the manual pages against the programs that a build installs.

The build is installed into a temporary folder (cmake --install), so every
check sees what a user gets: the programs, the compressed pages in
share/man/man1 and the examples in share/doc/thermochron/examples. A program
is every file installed with the execute bit (or a link to one); nothing here
lists them by hand, so a new program fails the "installed" check until its
page exists.

Checks (one per ctest test, --check NAME):
  installed  every installed program has a page, and every page a program
  render     groff -man -ww -z renders each page without a warning (on the
             default device and on -Tutf8, which man and lintian use); the
             source is ASCII (the micro sign is the escape \\(mc)
  options    every option a program accepts (read from its help text, plus
             the few of the table below that the help does not show) is the
             tag of an item of the page's OPTIONS, and every tag names an
             option the program accepts
  help       the block after ".SS Help text" is the help as the program
             prints it, byte for byte (0xB5 written \\(mc)
  messages   every text quoted \\(lq...\\(rq in a page is the program's own:
             each piece between italic placeholders is in a string literal
             of the program's folder or of the libraries it is made of
  examples   the "$ " lines of the EXAMPLES blocks run, in order, in a scratch
             folder, with EX set to the installed examples folder

How a page is written for these checks:
  - OPTIONS: one ".TP" item per option (or group of synonyms); the tag line
    after ".TP" names them, e.g. ".BI \\-t " hstfile"" or ".BR \\-T ", " \\-Th".
  - Program text (messages, help lines) is quoted \\(lq...\\(rq on one source
    line, with \\(aq for an apostrophe, \\(ha for a caret, \\(ti for a tilde
    (so that it reads and copies as the program prints it), and variable parts
    in italics (\\fIname\\fP).
"""

import argparse
import glob
import gzip
import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile
from dataclasses import dataclass, field

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "cli"))
from harness import report  # noqa: E402


@dataclass
class Row:
    # Arguments that print the help, and the status they end with; None: the
    # program prints no help (its options are then all in `accepts`).
    help_args: list = field(default_factory=lambda: ["-h"])
    help_status: int = 0
    # Options the program accepts that its help text does not show, read in
    # its option parsing.
    accepts: list = field(default_factory=list)
    # Whether the EXAMPLES can run unattended (a window cannot).
    examples: bool = True


# Programs whose help or options need more than "-h, status 0, the options
# in the help text". Every other installed program gets Row().
TABLE = {
    # -E and -Ea are one option; any argument whose first four characters are
    # those of -sphere or -sheet picks the shape.
    "closetemp": Row(accepts=["-Ea", "-sphere"]),
    "ejectsim": Row(accepts=["--help"]),
    # A window: no help text. -d, and the options that every Qt program takes
    # (the page names the common ones).
    # Started by mpirun, whose -np its help and page show; its example shows
    # the mpirun command, which as root needs a flag the page names but does
    # not run.
    "histinv-mpi": Row(accepts=["-np"], examples=False),
    "ejectgui": Row(help_args=None, examples=False,
                    accepts=["-d", "-platform", "-display", "-style", "-stylesheet",
                             "-reverse", "-qwindowgeometry", "-qwindowtitle"]),
    # A window with a help text; its example draws the window offscreen.
    "histgui": Row(accepts=["-platform", "-display", "-style", "-stylesheet",
                            "-reverse", "-qwindowgeometry", "-qwindowtitle"]),
}

# An option: a dash or two and a letter, not glued to a word or a dash before
# it (so "Crank-Nicholson" and "pre-diffusion" are not options).
OPTION = re.compile(r"(?<![\w-])--?[A-Za-z][A-Za-z0-9]*(?:-[A-Za-z0-9]+)*")

ESCAPES = [
    (r"\(mc", "\xb5"), (r"\(de", "\xb0"), (r"\(aq", "'"), (r"\(dq", '"'),
    (r"\(ha", "^"), (r"\(ti", "~"), (r"\(ga", "`"), (r"\(lq", '"'), (r"\(rq", '"'),
    (r"\-", "-"), (r"\&", ""), (r"\%", ""), (r"\|", ""), (r"\^", ""), (r"\e", "\\"),
]
FONT = re.compile(r"\\f(?:\[[A-Za-z]*\]|\([A-Za-z]{2}|[A-Za-z1-4])")


def plain(text):
    """Groff source text as it prints: escapes replaced, fonts dropped."""
    text = FONT.sub("", text)
    for esc, char in ESCAPES:
        text = text.replace(esc, char)
    return text


class Install:
    """The build installed into a temporary folder, prefix <root>/usr."""

    def __init__(self, build, source):
        self.dir = tempfile.mkdtemp(prefix="thermo-pages-")
        self.prefix = os.path.join(self.dir, "usr")
        self.source = source
        subprocess.run(["cmake", "--install", build, "--prefix", self.prefix],
                       check=True, stdout=subprocess.DEVNULL)
        self.bin = os.path.join(self.prefix, "bin")
        self.man = os.path.join(self.prefix, "share", "man", "man1")
        self.examples = os.path.join(self.prefix, "share", "doc", "thermochron", "examples")

    def close(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def programs(self):
        """name -> path of every installed executable file."""
        found = {}
        for folder, _, files in os.walk(self.prefix):
            for name in files:
                path = os.path.join(folder, name)
                if os.path.isfile(path) and os.stat(path).st_mode & stat.S_IXUSR:
                    found.setdefault(name, path)
        return found

    def pages(self):
        """name -> groff source of every installed section-1 page."""
        pages = {}
        if os.path.isdir(self.man):
            for name in sorted(os.listdir(self.man)):
                if name.endswith(".1.gz"):
                    with gzip.open(os.path.join(self.man, name), "rb") as f:
                        pages[name[:-len(".1.gz")]] = f.read().decode("latin-1")
        return pages

    def documented(self):
        """(name, page, program path, table row, page's source path) of
        every page whose program is installed."""
        programs = self.programs()
        for name, page in self.pages().items():
            if name in programs:
                yield name, page, programs[name], TABLE.get(name, Row()), self.page_source(name)

    def page_source(self, name):
        """Where a page is kept in the source tree (for messages)."""
        # A program may share its tool's folder (histinv-mpi, beside histinv).
        for pattern in ("tools/{0}/{0}.1", "tools/*/{0}.1", "sim/{0}.1", "gui/{0}.1", "gui/{0}/{0}.1"):
            for path in sorted(glob.glob(os.path.join(self.source, pattern.format(name)))):
                return os.path.relpath(path, self.source)
        return f"{name}.1"


def sections(page):
    """Section name -> its source lines."""
    out, current = {}, None
    for line in page.splitlines():
        m = re.match(r'\.SH\s+"?([^"]*)"?\s*$', line)
        if m:
            current = m.group(1).strip()
            out[current] = []
        elif current is not None:
            out[current].append(line)
    return out


def blocks(lines):
    """The .EX ... .EE blocks of a list of lines."""
    found, block = [], None
    for line in lines:
        if line.strip() == ".EX":
            block = []
        elif line.strip() == ".EE" and block is not None:
            found.append(block)
            block = None
        elif block is not None:
            block.append(line)
    return found


def option_tags(page):
    """The options named by the tags of the OPTIONS items."""
    lines = sections(page).get("OPTIONS", [])
    tags = set()
    for k, line in enumerate(lines[:-1]):
        if line.strip() == ".TP":
            tag = re.sub(r'^\.[A-Z]+\s*', "", lines[k + 1])
            tags.update(OPTION.findall(plain(tag.replace('"', " "))))
    return tags


def help_text(prog, row):
    proc = subprocess.run([prog] + row.help_args, capture_output=True,
                          stdin=subprocess.DEVNULL, timeout=60)
    if proc.returncode != row.help_status:
        raise AssertionError(f"{' '.join(row.help_args)} ended with {proc.returncode}, "
                             f"want {row.help_status}")
    return proc.stdout.decode("latin-1")


# --- the checks; each returns a list of failures ------------------------------

def check_installed(inst):
    programs, pages = inst.programs(), inst.pages()
    errors = [f"{name} is installed ({os.path.relpath(path, inst.dir)}) but has no page: "
              f"write tools/{name}/{name}.1 (or beside its sources)"
              for name, path in sorted(programs.items()) if name not in pages]
    errors += [f"page {name}.1 names no installed program"
               for name in sorted(pages) if name not in programs]
    if not programs:
        errors.append("nothing installed")
    return errors


def check_render(inst):
    errors = []
    for name, page in inst.pages().items():
        where = inst.page_source(name)
        bad = sorted({c for c in page if ord(c) > 127})
        if bad:
            errors.append(f"{where}: not ASCII: {bad!r} (write the micro sign \\(mc)")
        for device in ([], ["-Tutf8"]):
            proc = subprocess.run(["groff", "-man", "-ww", "-z"] + device,
                                  input=page.encode("latin-1"), capture_output=True)
            said = proc.stderr.decode("latin-1").strip()
            if proc.returncode != 0 or said:
                errors.append(f"{where}: groff -man -ww -z {' '.join(device)} "
                              f"(status {proc.returncode}):\n{said}")
        for heading in ("NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "FILES",
                        "EXIT STATUS", "EXAMPLES", "SEE ALSO"):
            if heading not in sections(page):
                errors.append(f"{where}: no {heading} section")
    return errors


def check_options(inst):
    errors = []
    for name, page, program, row, where in inst.documented():
        accepted = set(row.accepts)
        if row.help_args is not None:
            try:
                accepted |= set(OPTION.findall(help_text(program, row)))
            except AssertionError as e:
                errors.append(f"{name}: {e}")
                continue
        tags = option_tags(page)
        for opt in sorted(accepted - tags):
            errors.append(f"{where}: option {opt} of {name} is not an OPTIONS item")
        for opt in sorted(tags - accepted):
            errors.append(f"{where}: OPTIONS names {opt}, which {name} does not take")
    return errors


def check_help(inst):
    errors = []
    for name, page, program, row, where in inst.documented():
        if row.help_args is None:
            continue
        lines = sections(page).get("OPTIONS", [])
        try:
            start = lines.index(".SS Help text")
        except ValueError:
            errors.append(f"{where}: no \".SS Help text\" in OPTIONS")
            continue
        found = blocks(lines[start:])
        if not found:
            errors.append(f"{where}: no .EX block after \".SS Help text\"")
            continue
        shown = "".join(plain(line) + "\n" for line in found[0])
        try:
            printed = help_text(program, row)
        except AssertionError as e:
            errors.append(f"{name}: {e}")
            continue
        if shown != printed:
            errors.append(f"{where}: the help text differs from what {name} prints:\n"
                          f"--- page ---\n{shown!r}\n--- program ---\n{printed!r}")
    return errors


QUOTE = re.compile(r"\\\(lq(.*?)\\\(rq")
PLACEHOLDER = re.compile(r"\\fI.*?\\f[PR]")
LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
C_ESCAPE = re.compile(r"\\(x[0-9A-Fa-f]{1,2}|[0-7]{1,3}|.)")
# The libraries a program is made of besides its own folder.
SHARED = ["tools/common", "io", "numeric", "anneal", "models", "inversion", "plots"]


def c_text(literal):
    named = {"n": "\n", "t": "\t", "r": "\r", "0": "\0"}

    def one(m):
        e = m.group(1)
        if e[0] == "x":
            return chr(int(e[1:], 16))
        if e[0].isdigit():
            return chr(int(e, 8))
        return named.get(e, e)
    return C_ESCAPE.sub(one, literal)


def program_texts(source, folder):
    """The string literals of a program's sources (its folder and the shared
    libraries), adjacent literals joined as the compiler joins them. Messages
    are looked up here rather than in the program file, where the compiler
    may store a string in pieces."""
    texts = []
    for top in [folder] + SHARED:
        for where, _, files in os.walk(os.path.join(source, top)):
            for name in files:
                if not name.endswith((".cpp", ".h")):
                    continue
                with open(os.path.join(where, name), encoding="latin-1") as f:
                    code = f.read()
                joined, end = None, None
                for m in LITERAL.finditer(code):
                    if joined is not None and code[end:m.start()].strip() == "":
                        joined += c_text(m.group(1))
                    else:
                        if joined is not None:
                            texts.append(joined)
                        joined = c_text(m.group(1))
                    end = m.end()
                if joined is not None:
                    texts.append(joined)
    return texts


CONVERSION = re.compile(r"%[-+ #0]*[0-9*]*(?:\.[0-9*]+)?(?:hh|h|ll|l|z|j|t|L)?[diouxXeEfFgGaAcsp]")


def printed_form(text):
    """A printf format as a pattern of what it prints (None without a
    conversion, or with too little fixed text to tell it apart)."""
    parts = CONVERSION.split(text.rstrip("\n"))
    if len(parts) < 2 or sum(len(p) for p in parts) < 8:
        return None
    return re.compile(".+?".join(re.escape(p) for p in parts))


def check_messages(inst):
    errors = []
    for name, page, _, _, where in inst.documented():
        texts = program_texts(inst.source, os.path.dirname(where))
        forms = [f for f in map(printed_form, texts) if f is not None]
        for number, line in enumerate(page.splitlines(), 1):
            for quoted in QUOTE.findall(line):
                for piece in PLACEHOLDER.split(quoted):
                    text = plain(piece)
                    if len(text.strip()) < 3 or any(text in t for t in texts):
                        continue
                    if not any(f.fullmatch(text) for f in forms):
                        errors.append(f"{where}:{number}: {text!r} is not a text of {name}")
    return errors


def example_commands(page):
    commands = []
    for block in blocks(sections(page).get("EXAMPLES", [])):
        pending = ""
        for line in block:
            text = plain(line)
            if pending:
                text = pending + text
                pending = ""
            elif not text.startswith("$ "):
                continue
            if text.endswith("\\"):
                pending = text[:-1]
                continue
            commands.append(text[2:])
    return commands


def check_examples(inst):
    errors = []
    env = dict(os.environ, EX=inst.examples,
               PATH=inst.bin + os.pathsep + os.environ.get("PATH", ""))
    for name, page, _, row, where in inst.documented():
        if not row.examples:
            continue
        commands = example_commands(page)
        if not commands:
            errors.append(f"{where}: no \"$ \" command in EXAMPLES")
            continue
        work = tempfile.mkdtemp(prefix=f"thermo-example-{name}-")
        try:
            for command in commands:
                proc = subprocess.run(["sh", "-c", command], cwd=work, env=env,
                                      capture_output=True, stdin=subprocess.DEVNULL,
                                      timeout=300)
                if proc.returncode != 0:
                    errors.append(f"{where}: example \"{command}\" ended with "
                                  f"{proc.returncode}:\n"
                                  f"{proc.stdout.decode('latin-1')}{proc.stderr.decode('latin-1')}")
        finally:
            shutil.rmtree(work, ignore_errors=True)
    return errors


CHECKS = {
    "installed": check_installed,
    "render": check_render,
    "options": check_options,
    "help": check_help,
    "messages": check_messages,
    "examples": check_examples,
}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True, help="the build folder")
    parser.add_argument("--source", required=True, help="the source folder")
    parser.add_argument("--check", choices=sorted(CHECKS), action="append",
                        help="the checks to run (default: all)")
    opts = parser.parse_args()

    inst = Install(opts.build, opts.source)
    try:
        return report((name, CHECKS[name](inst)) for name in opts.check or sorted(CHECKS))
    finally:
        inst.close()


if __name__ == "__main__":
    sys.exit(main())
