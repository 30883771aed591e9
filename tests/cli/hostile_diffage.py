"""diffage on hostile input: broken, huge or odd history files, non-numbers
and absurd sizes as option values, unusable output destinations."""

import hostile
from hostile import HISTORY, file_cases, finite_output, option_cases, stdout_to_dev_full

TOOL = "diffage"
H = HISTORY.valid


def err(message, status=1):
    """The tool's failure: "Erreur: <message>" on standard output."""
    return dict(status=status, stdout=f"Erreur: {message}\n")


OK = dict(status=0, check=finite_output)

CASES = file_cases(
    TOOL, lambda name: ["-t", name], HISTORY,
    ok=OK,
    missing=lambda name: err("Fichier d'historique non existant"),
    # Nothing readable as a pair: fewer than the two points a history needs.
    no_data=err("Nombre de points d'historique trop petit", 7),
    non_finite=lambda v: err(hostile.bad_value_fr("in.dat", 2, v)),
    non_monotonic=dict(status=1, stdout_re=r"Erreur: Temps de l'historique non strictement "
                                           r"croissants \(point 3 de l'historique\)\n"),
    single=err("Nombre de points d'historique trop petit", 7),
    data_end=lambda name, line, word, count: dict(
        stderr=hostile.warning_fr(name, line, word, count)),
)

CASES += option_cases(
    TOOL, ["-t", "h.hst"], ["-a", "-r", "-eU", "-dt"],
    refused=lambda opt, v: dict(files={"h.hst": H},
                                **err(f"Valeur numerique invalide pour l'option {opt} : {v}")))

RADIUS = "Rayon de la sphere hors limites (il faut 0 < a <= 1e6)"
RANGE = "Parcours des alpha hors limites (il faut 0 <= rng < a)"

for name, extra, outcome in [
    ("radius 0", ["-a", "0"], err(RADIUS)),
    ("negative radius", ["-a", "-5"], err(RADIUS)),
    ("radius beyond a grain", ["-a", "2e6"], err(RADIUS)),
    ("tiny radius is below the stopping distance", ["-a", hostile.TINY], err(RANGE)),
    ("negative stopping distance", ["-r", "-1"], err(RANGE)),
    ("stopping distance equal to the radius", ["-r", "100"], err(RANGE)),
    ("tiny eU", ["-eU", hostile.TINY],
     err("Concentration en eU trop faible (il faut eU <= 0 ou eU >= 1e-6)")),
    ("tiny print interval",  ["-dt", hostile.TINY],
     err("Pas d'impression trop petit (au plus 100000 ages intermediaires)")),
    # Valid extremes: finite results.
    ("tiny stopping distance", ["-r", hostile.TINY], OK),
    ("huge eU", ["-eU", "1e30"], OK),
    ("negative eU selects the standard law", ["-eU", "-1e30"], OK),
    ("print interval longer than the history", ["-dt", "1e30"], OK),
    # No ejection at all: FT = 1 - 0 + 0 exactly, numerically and analytically.
    ("stopping distance 0", ["-r", "0"],
     dict(status=0, stdout_re=r".*\nFT=1\.000 \(1\.000\)\n.*", check=finite_output)),
]:
    CASES.append(dict(name=f"size: {name}", tool=TOOL, args=["-t", "h.hst"] + extra,
                      files={"h.hst": H}, **outcome))

CASES += [
    dict(name="option -a given last without its value is ignored", tool=TOOL,
         args=["-t", "h.hst", "-a"], files={"h.hst": H}, status=0,
         check=hostile.both(finite_output, hostile.same_stdout_as(TOOL, ["-t", "h.hst"], {}))),
    dict(name="option -t given last: no history", tool=TOOL, args=["-a", "50", "-t"],
         **err("Fichier d'historique non defini")),
    dict(name="unknown option", tool=TOOL, args=["-t", "h.hst", "-x", "1"], files={"h.hst": H},
         **err("Option inconnue")),
    dict(name="history starting in the future", tool=TOOL, args=["-t", "h.hst"],
         files={"h.hst": hostile.history([(0, 20), (10, 30)])},
         **err("Le premier temps de l'historique doit etre negatif (passe)")),
    dict(name="history below absolute zero", tool=TOOL, args=["-t", "h.hst"],
         files={"h.hst": hostile.history([(-100, -300), (0, 20)])}, status=1,
         stdout_re=r"Erreur: Temperature inferieure ou egale au zero absolu "
                   r"\(point 1 de l'historique\)\n"),
    # The profile file "CN.out" cannot be created where a folder has its name.
    dict(name="output: CN.out cannot be created", tool=TOOL, args=["-t", "h.hst"],
         files={"h.hst": H, "CN.out/keep": ""}, status=1,
         stdout_re=r".*nit=\d+\nErreur: Impossible de creer le fichier de sortie\n"),
    stdout_to_dev_full(dict(name="output: standard output on /dev/full", tool=TOOL,
                            args=["-t", "h.hst"], files={"h.hst": H}, status=1,
                            stderr="diffage: ecriture impossible sur la sortie standard\n")),
]
