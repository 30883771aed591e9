"""lenfrac on hostile input: broken, huge or odd history files, non-numbers
and absurd counts or times as option values, a full standard output."""

import hostile
from hostile import HISTORY, file_cases, finite_output, floats, option_cases, stdout_to_dev_full

TOOL = "lenfrac"
H = HISTORY.valid
HELP = r"\nlenfrac \[-h\] \[-f histfile\].*\(defaut=1\)\n"
SPAN = ["-t1", "-100", "-t2", "0", "-n", "4"]

OK = dict(status=0, check=finite_output)
RMR0 = dict(status=1, stdout_re=HELP + r"rmr0 hors limites \(il faut 0 <= rmr0 < 1\)\n")


def last_is_isothermal(r):
    """check: over a constant temperature the history-driven factor at t2
    is the isothermal one (same law, same span)."""
    finite_output(r)
    iso = floats(r.lines()[0])[1]
    last = floats(r.lines()[-1])[1]
    assert abs(last - iso) <= 2e-4, f"last factor {last}, isothermal {iso}"


CASES = file_cases(
    TOOL, lambda name: ["-f", name] + SPAN, HISTORY,
    ok=OK,
    missing=lambda name: dict(status=1, stdout=f"Fichier inexistant : {name}\n"),
    no_data=dict(status=4, stdout="Aucun point dans l'historique\n"),
    non_finite=lambda v: dict(status=1, stdout=hostile.bad_value_fr("in.dat", 2, v) + "\n"),
    non_monotonic=dict(status=1, stdout="Temps de l'historique non strictement croissants "
                                        "(point 3 de l'historique)\n"),
    # One point is a constant temperature.
    single=dict(status=0, check=last_is_isothermal),
    data_end=lambda name, line, word, count: dict(
        stderr=hostile.warning_fr(name, line, word, count)),
)

CASES += option_cases(
    TOOL, ["-f", "h.hst"] + SPAN, ["-r0", "-m", "-t1", "-t2", "-n"],
    refused=lambda opt, v: dict(files={"h.hst": H}, status=1,
                                stdout=f"Valeur invalide pour l'option {opt} : {v}\n"))

T1T2 = dict(status=1, stdout_re=HELP + "Definir correctement t1 et t2\n")
for name, extra, outcome in [
    ("-n 0", SPAN + ["-n", "0"], T1T2),
    ("-n -5", SPAN + ["-n", "-5"], T1T2),
    ("no times", [], T1T2),
    ("t1 after t2", ["-t1", "0", "-t2", "-100"], T1T2),
    ("model 2", SPAN + ["-m", "2"], dict(status=1, stdout_re=HELP + "Modele invalide\n")),
    # rmr0 is a reduced length below 1, in any model.
    ("rmr0 of 1", SPAN + ["-m", "4", "-r0", "1"], RMR0),
    ("rmr0 of -0.5", SPAN + ["-m", "4", "-r0", "-0.5"], RMR0),
    ("rmr0 of -1e-45", SPAN + ["-m", "4", "-r0", "-" + hostile.TINY], RMR0),
    ("rmr0 of -0.5 with the Green model", SPAN + ["-m", "1", "-r0", "-0.5"], RMR0),
    ("rmr0 of 0", SPAN + ["-m", "4", "-r0", "0"], OK),
    ("tiny rmr0", SPAN + ["-m", "4", "-r0", hostile.TINY], OK),
    ("tiny span", ["-t1", "0", "-t2", hostile.TINY], OK),
    # Far beyond the history the extrapolated temperature is enormous:
    # everything anneals, the numbers stay finite.
    ("t1 far in the past", ["-t1", "-1e30", "-t2", "0"], OK),
    # The last segment extrapolated far into the future drops below 0 K.
    ("t2 far in the future", ["-t1", "-100", "-t2", "1e30"],
     dict(status=1, stdout="Temperature inferieure ou egale au zero absolu entre t1 et t2 "
                           "(historique extrapole)\n")),
    ("option -n given last without its value is ignored", SPAN + ["-n"], OK),
    ("unknown option", SPAN + ["-x", "1"], dict(status=1, stdout_re="Erreur de syntaxe\n" + HELP)),
]:
    CASES.append(dict(name=f"option: {name}", tool=TOOL, args=["-f", "h.hst"] + extra,
                      files={"h.hst": H}, **outcome))

CASES += [
    stdout_to_dev_full(dict(name="output: standard output on /dev/full", tool=TOOL,
                            args=["-f", "h.hst"] + SPAN, files={"h.hst": H}, status=1,
                            stderr="Erreur d'ecriture sur la sortie standard\n")),
    # Two billion lines asked for, nowhere to write them: the run stops at
    # the first failed write instead of computing them all.
    stdout_to_dev_full(dict(name="output: -n 2000000000 on /dev/full stops at once", tool=TOOL,
                            args=["-f", "h.hst", "-t1", "-100", "-t2", "0", "-n", "2000000000"],
                            files={"h.hst": H}, status=1, timeout=60,
                            stderr="Erreur d'ecriture sur la sortie standard\n")),
]
