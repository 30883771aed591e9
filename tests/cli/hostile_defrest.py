"""defrest on hostile input: broken, huge or odd history files, non-numbers
and absurd counts as option values, a full standard output."""

import re

import hostile
from hostile import HISTORY, file_cases, finite_output, option_cases, stdout_to_dev_full

TOOL = "defrest"
H = HISTORY.valid
HELP = r"\ndefrest \[-h\] \[-f histfile\].*\n        4->Ketcham 2007\n"

OK = dict(status=0, stderr_re=r"AFT= *\d+\.\d\d\n", check=finite_output)
RMR0 = dict(status=1, stdout_re=HELP + r"rmr0 hors limites \(il faut 0 <= rmr0 < 1\)\n")


def grid_lines(n):
    """check: n finite grid lines."""
    def check(r):
        assert len(r.lines()) == n, f"{len(r.lines())} lines, want {n}"
        finite_output(r)
    return check


CASES = file_cases(
    TOOL, lambda name: ["-f", name], HISTORY,
    ok=OK,
    missing=lambda name: dict(status=1, stdout=f"Fichier inexistant : {name}\n"),
    no_data=dict(status=4, stdout="Aucun point dans l'historique\n"),
    non_finite=lambda v: dict(status=1, stdout=hostile.bad_value_fr("in.dat", 2, v) + "\n"),
    non_monotonic=dict(status=1, stdout="Temps de l'historique non strictement croissants "
                                        "(point 3 de l'historique)\n"),
    # One point: no time passes from the first to the last point, nothing
    # anneals: every fraction is 1 and the age is 0.
    single=dict(status=0, stdout="-100.00   1.00000\n" * 100, stderr="AFT=  0.00\n"),
    # The warning comes first; the age follows when there is a history.
    data_end=lambda name, line, word, count: dict(
        stderr_re=re.escape(hostile.warning_fr(name, line, word, count)) + r"(AFT= *\d+\.\d\d\n)?"),
)

CASES += option_cases(
    TOOL, ["-f", "h.hst"], ["-n", "-m", "-r0", "-U", "-T", "-Th", "-eU"],
    refused=lambda opt, v: dict(files={"h.hst": H}, status=1,
                                stdout=f"Valeur invalide pour l'option {opt} : {v}\n"))

for name, extra, outcome in [
    ("-n 0 means 100 points", ["-n", "0"], dict(OK, check=grid_lines(100))),
    ("-n -5 means 100 points", ["-n", "-5"], dict(OK, check=grid_lines(100))),
    # One grid point: the first time with all its damage, the age is the
    # whole duration.
    ("-n 1", ["-n", "1"], dict(status=0, stdout="-100.00   1.00000\n", stderr="AFT=100.00\n")),
    # 2e9 points would need 16 GB of tables: refused at once (status 3), the
    # history table of 3 points being 36 bytes.
    ("-n 2000000000 fails fast", ["-n", "2000000000"],
     dict(status=3, stdout_re=r"Echec allocation memoire : n=36\n.*")),
    ("model 5", ["-m", "5"], dict(status=1, stdout_re=HELP + "Modele invalide\n")),
    ("model -1", ["-m", "-1"], dict(status=1, stdout_re=HELP + "Modele invalide\n")),
    ("model 3 without uranium", ["-m", "3"],
     dict(status=1, stdout_re=HELP + "Donner une concentration en U, Th ou eU\n")),
    ("negative uranium", ["-m", "3", "-U", "-5"],
     dict(status=1, stdout="Concentration negative pour l'option -U : -5\n")),
    ("tiny uranium", ["-m", "3", "-U", hostile.TINY], OK),
    # rmr0 is a reduced length below 1, in any model.
    ("rmr0 of 1", ["-m", "4", "-r0", "1"], RMR0),
    ("rmr0 of -0.5", ["-m", "4", "-r0", "-0.5"], RMR0),
    ("rmr0 of -1e-45", ["-m", "4", "-r0", "-" + hostile.TINY], RMR0),
    ("rmr0 of -0.5 with the Green model", ["-m", "2", "-r0", "-0.5"], RMR0),
    ("rmr0 of 0", ["-m", "4", "-r0", "0"], OK),
    ("tiny rmr0", ["-m", "4", "-r0", hostile.TINY], OK),
    ("option -n given last without its value is ignored", ["-n"],
     dict(OK, check=grid_lines(100))),
    ("unknown option", ["-x", "1"], dict(status=1, stdout_re="Erreur de syntaxe\n" + HELP)),
]:
    CASES.append(dict(name=f"option: {name}", tool=TOOL, args=["-f", "h.hst"] + extra,
                      files={"h.hst": H}, **outcome))

CASES += [
    dict(name="no argument reads hist.hst", tool=TOOL, files={"hist.hst": H},
         **dict(OK, check=grid_lines(100))),
    stdout_to_dev_full(dict(name="output: standard output on /dev/full", tool=TOOL,
                            args=["-f", "h.hst"], files={"h.hst": H}, status=1,
                            stderr_re=r"AFT= *\d+\.\d\d\nErreur d'ecriture sur la sortie "
                                      r"standard\n")),
]
