"""defrest: remaining fraction of fission-track damage along a history.

The annealing laws are written out here in double precision; lenfrac.py
imports them too.
"""

import math

from harness import close, floats

HELP = (
    "\n"
    "defrest [-h] [-f histfile] [-n steps] [-U U -T/-Th Th -eU eU]\n"
    "                  [-r0 rmr0] [-m model]\n"
    "Donne la fraction restante des defauts au cours du temps\n"
    " Options:\n"
    "   -h : donne le help et s'arrete\n"
    "   -f : nom du fichier historique de temperature (defaut: hist.hst)\n"
    "   -n : nsteps est le nombre de pas en temps (100 par defaut)\n"
    "   -U : U est la concentration en ppm d'uranium (pour model=3)\n"
    "   -T/-Th : Th est la concentration en ppm de thorium (pour model=3)\n"
    "   -eU: eU est la concentration en ppm de U+0.24*Th (pour model=3)\n"
    "   -r0: rmr0 de Ketcham (pour model=4) (defaut=0.83)\n"
    "   -m : model est le modele de cicatrisation des defauts :\n"
    "        0->pas de cicatrisation\n"
    "        1->Green longueurs de traces\n"
    "        2->Green+densite de traces (le defaut)\n"
    "        3->Vorlan et Destrel\n"
    "        4->Ketcham 2007\n"
)

COOLING = "-100 120\n-50 60\n0 20\n"


# ---- Annealing laws (t in Ma, T in K) ----------------------------------

def green(T, t):
    if t <= 0:
        return 1.0
    return max(0.0, 1 - math.exp(13 + 0.225 * math.log(t) - 5451 / T))


def fc(T, t):
    """Fanning-curvilinear reduced c-axis length of the reference apatite."""
    if t <= 0:
        return 1.0
    g = 0.39528 + 0.01073 * (math.log(t) + 96.2126) / (7.91715 - math.log(T))
    return 1 / (g ** (1 / 0.04672) + 1)


def mrlr(r, rmr0):
    return 0.0 if r < rmr0 else ((r - rmr0) / (1 - rmr0)) ** (1.04 - rmr0)


def rr2dens(r):
    if r < 0.527:
        return 0.0
    d = 9.205 * r * r - 9.157 * r + 2.269 if r < 0.7567 else 1.6 * r - 0.6
    return max(0.0, d)


def gauss_legendre(n):
    """Positive nodes and weights of the n-point Gauss-Legendre rule."""
    rows = []
    for i in range(n // 2):
        z = math.cos(math.pi * (i + 0.75) / (n + 0.5))
        for _ in range(100):
            p0, p1 = 1.0, z
            for k in range(2, n + 1):
                p0, p1 = p1, ((2 * k - 1) * z * p1 - (k - 1) * p0) / k
            dp = n * (z * p1 - p0) / (z * z - 1)
            dz = p1 / dp
            z -= dz
            if abs(dz) < 1e-15:
                break
        rows.append((z, 2 / ((1 - z * z) * dp * dp)))
    return rows


def grid_mean(law, tstp, i):
    """Grid point i of a constant history: the mean of law(age) over the
    newest interval by the 16-point rule and over each older interval at its
    midpoint, all observed at t_i."""
    s = sum(w * (law(tstp / 2 * (1 - z)) + law(tstp / 2 * (1 + z)))
            for z, w in gauss_legendre(16)) / 2
    s += sum(law((i - k - 0.5) * tstp) for k in range(i - 1))
    return s / i


def damage_ratio(T, ThU, eU, t):
    """Production and recovery of damage at constant T: the two rate
    equations solved in closed form, ratio after t Ma from zero damage."""
    U = eU / (1 + 0.24 * ThU)
    AU, ATh = U * 10012131475126.281, ThU * U * 2449704047247.903
    activ = AU + ATh
    lnv0 = (AU * -46.223 + ATh * -46.098) / activ
    cirr = (AU * 5.36 + ATh * 5.99) * 3.27e-24 * 1e6
    vd = activ * math.exp(lnv0 + 787.58 / T)
    rec = 1.25e29 * math.exp(-(2.1 / 8.66042e-5) / T) + 0.5 * cirr * math.exp(-(0.1 / 8.66042e-5) / T)
    y0 = -math.expm1(-vd * t)
    y1 = vd / (vd + rec) * -math.expm1(-(vd + rec) * t)
    return y1 / y0


# ---- Checks of the printed grid ---------------------------------------

def grid(r):
    """The (time, fraction) pairs of the output."""
    rows = [floats(line) for line in r.lines()]
    assert all(len(row) == 2 for row in rows), r.stdout
    return rows


def aft_matches_last_line(r, duration):
    rows = grid(r)
    assert r.stderr.startswith("AFT=") and r.stderr.endswith("\n"), repr(r.stderr)
    close(floats(r.stderr)[0], duration * rows[-1][1], abs_=0.006 + duration * 5e-6)


def constant_history(tini, tend, expected):
    """Grid times from tini to tend; fraction i equal to expected(i)."""
    def check(r):
        rows = grid(r)
        n = len(rows)
        for i, (t, f) in enumerate(rows):
            close(t, tini + (tend - tini) * i / (n - 1), abs_=0.006)
            close(f, 1.0 if i == 0 else expected(i, (tend - tini) / (n - 1)), abs_=2e-5)
        aft_matches_last_line(r, tend - tini)
    return check


def model0_check(n, tini, tend):
    def check(r):
        rows = grid(r)
        assert len(rows) == n, len(rows)
        assert all(line.endswith("   1.00000") for line in r.lines()), r.stdout
        for i, (t, _) in enumerate(rows):
            close(t, tini + (tend - tini) * i / (n - 1), abs_=0.006)
        assert r.stderr == "AFT=%6.2f\n" % (tend - tini), repr(r.stderr)
    return check


def plausible_default_run(r):
    rows = grid(r)
    assert len(rows) == 100
    assert r.lines()[0] == "-100.00   1.00000"
    assert all(0 <= f <= 1 for _, f in rows)
    aft_matches_last_line(r, 100)


T90 = 90 + 273.15
HOT = "-10 90\n0 90\n"
LONG_NAME = "d" * 300 + ".hst"

CASES = [
    # ---- help and option errors
    dict(name="help", tool="defrest", args=["-h"], stdout=HELP),
    dict(name="help stops before later options", tool="defrest", args=["-h", "-zz"], stdout=HELP),
    dict(name="unknown option", tool="defrest", args=["-n", "3", "-x"], status=1,
         stdout="Erreur de syntaxe\n" + HELP),
    dict(name="options match whole words only", tool="defrest", args=["-Uranium", "3"], status=1,
         stdout="Erreur de syntaxe\n" + HELP),
    dict(name="model 5 is refused", tool="defrest", args=["-m", "5"], files={"hist.hst": COOLING},
         status=1, stdout=HELP + "Modele invalide\n"),
    dict(name="model -1 is refused", tool="defrest", args=["-m", "-1"], files={"hist.hst": COOLING},
         status=1, stdout=HELP + "Modele invalide\n"),
    dict(name="model 3 needs a concentration", tool="defrest", args=["-m", "3", "-r0", "0.8"],
         files={"hist.hst": COOLING}, status=1,
         stdout=HELP + "Donner une concentration en U, Th ou eU\n"),
    # rmr0 is a reduced length: from 0 up to, not including, 1 (at 1 the
    # conversion divides by zero, below 0 it is meaningless), whatever the
    # model.
    *[dict(name=f"rmr0 {r0} is refused with model {m}", tool="defrest", args=["-m", m, "-r0", r0],
           files={"hist.hst": COOLING}, status=1,
           stdout=HELP + "rmr0 hors limites (il faut 0 <= rmr0 < 1)\n")
      for m, r0 in [("4", "1"), ("4", "1.5"), ("4", "-0.5"), ("2", "-0.5"), ("0", "7")]],
    *[dict(name=f"non-numeric value of {opt} {val}", tool="defrest", args=[opt, val],
           files={"hist.hst": COOLING}, status=1,
           stdout=f"Valeur invalide pour l'option {opt} : {val}\n")
      for opt, val in [("-n", "abc"), ("-n", "1.5"), ("-n", "99999999999"), ("-m", ""),
                       ("-r0", "nan"), ("-U", "1e99"), ("-eU", "3ppm"), ("-Th", "x")]],
    dict(name="negative concentration", tool="defrest", args=["-m", "3", "-U", "10", "-T", "-5"],
         files={"hist.hst": COOLING}, status=1,
         stdout="Concentration negative pour l'option -T : -5\n"),
    dict(name="an option without its value is ignored", tool="defrest", args=["-m", "0", "-n", "3", "-f"],
         files={"hist.hst": COOLING}, stdout="-100.00   1.00000\n -50.00   1.00000\n   0.00   1.00000\n",
         stderr="AFT=100.00\n"),

    # ---- history file
    dict(name="missing default file", tool="defrest", status=1, stdout="Fichier inexistant : hist.hst\n"),
    dict(name="missing named file keeps its whole name", tool="defrest", args=["-f", LONG_NAME], status=1,
         stdout=f"Fichier inexistant : {LONG_NAME}\n"),
    dict(name="empty history", tool="defrest", args=["-f", "e.hst"], files={"e.hst": ""}, status=4,
         stdout="Aucun point dans l'historique\n"),
    dict(name="binary file", tool="defrest", args=["-f", "b.hst"], files={"b.hst": b"\x00\x01\xff\xfe" * 64},
         status=4, stdout="Aucun point dans l'historique\n"),
    dict(name="file ending in a partial pair", tool="defrest", args=["-m", "0", "-n", "3", "-f", "p.hst"],
         files={"p.hst": "-100 120\n-50 60\n0"},
         stdout="-100.00   1.00000\n -75.00   1.00000\n -50.00   1.00000\n", stderr="AFT= 50.00\n"),
    # The history ends at a word; the pair after it is left unread, which
    # the warning says before the age.
    dict(name="non-numeric token ends the history", tool="defrest", args=["-m", "0", "-n", "2", "-f", "p.hst"],
         files={"p.hst": "-100 120\n-50 60\nfin\n0 20\n"},
         stdout="-100.00   1.00000\n -50.00   1.00000\n",
         stderr="Attention : fichier d'historique p.hst, ligne 3 : les donnees s'arretent a \"fin\", "
                "qui n'est pas un nombre ; 1 ligne de nombres qui suit est ignoree\nAFT= 50.00\n"),
    dict(name="notes after the history", tool="defrest", args=["-m", "0", "-n", "2", "-f", "p.hst"],
         files={"p.hst": "-100 120\n-50 60\nfin du releve, 2 points\n"},
         stdout="-100.00   1.00000\n -50.00   1.00000\n", stderr="AFT= 50.00\n"),
    dict(name="NaN in the history", tool="defrest", args=["-f", "n.hst"], files={"n.hst": "-100 120\n-50 nan\n0 20\n"},
         status=1, stdout="Valeur invalide (nan, inf ou hors des reels simple precision) dans le fichier "
                          "d'historique n.hst, ligne 2 : nan\n"),
    dict(name="times not increasing", tool="defrest", args=["-f", "d.hst"], files={"d.hst": "-100 120\n0 20\n-50 60\n"},
         status=1, stdout="Temps de l'historique non strictement croissants (point 3 de l'historique)\n"),
    dict(name="single point: constant temperature, no duration", tool="defrest", args=["-n", "3", "-f", "one.hst"],
         files={"one.hst": "-40 75\n"},
         stdout=" -40.00   1.00000\n" * 3, stderr="AFT=  0.00\n"),

    # ---- grid size
    dict(name="-n 1 prints the start only", tool="defrest", args=["-n", "1"], files={"hist.hst": COOLING},
         stdout="-100.00   1.00000\n", stderr="AFT=100.00\n"),
    dict(name="-n 0 means 100", tool="defrest", args=["-n", "0", "-m", "0"], files={"hist.hst": COOLING},
         stderr=None, check=model0_check(100, -100, 0)),
    dict(name="-n huge is an allocation failure", tool="defrest", args=["-n", "2147483647"],
         files={"hist.hst": COOLING}, status=3,
         stdout="Echec allocation memoire : n=36\n(2147483647 points de calcul demandes : trop de pas)\n"),
    dict(name="-n beyond the largest grid is refused at once", tool="defrest", args=["-n", "100001", "-m", "4"],
         files={"hist.hst": COOLING}, status=3, timeout=10,
         stdout="Echec allocation memoire : n=36\n(100001 points de calcul demandes : trop de pas)\n"),
    dict(name="empty history checked before the grid size", tool="defrest", args=["-n", "2147483647"],
         files={"hist.hst": ""}, status=4, stdout="Aucun point dans l'historique\n"),

    # ---- models
    dict(name="defaults: hist.hst, 100 points, model 2", tool="defrest", files={"hist.hst": COOLING},
         stderr=None, check=plausible_default_run),
    dict(name="model 0 keeps everything", tool="defrest", args=["-m", "0", "-n", "5", "-f", "h"],
         files={"h": "-35 100\n5 10\n"}, check=model0_check(5, -35, 5), stderr=None),
    dict(name="model 1 at constant temperature", tool="defrest", args=["-m", "1", "-n", "6", "-f", "h"],
         files={"h": HOT}, stderr=None,
         check=constant_history(-10, 0, lambda i, h: grid_mean(lambda a: green(T90, a), h, i))),
    dict(name="model 2 at constant temperature", tool="defrest", args=["-n", "6", "-f", "h"],
         files={"h": HOT}, stderr=None,
         check=constant_history(-10, 0, lambda i, h: grid_mean(lambda a: rr2dens(green(T90, a)), h, i))),
    dict(name="model 4 at constant temperature", tool="defrest", args=["-m", "4", "-r0", "0.8", "-n", "6", "-f", "h"],
         files={"h": HOT}, stderr=None,
         check=constant_history(-10, 0, lambda i, h: grid_mean(lambda a: rr2dens(mrlr(fc(T90, a), 0.8)), h, i))),
    *[dict(name=f"model 3 with {' '.join(conc)}", tool="defrest",
           args=["-m", "3", "-n", "6", "-f", "h", *conc], files={"h": "-5 89\n0 89\n"}, stderr=None,
           check=constant_history(-5, 0, lambda i, h, ThU=ThU, eU=eU: damage_ratio(89 + 273.15, ThU, eU, i * h)))
      for conc, ThU, eU in [
          (["-U", "10", "-Th", "20"], 2.0, 14.8),
          (["-U", "4", "-T", "20", "-U", "6"], 2.0, 14.8),
          (["-Th", "20"], 1e30, 4.8),
          (["-eU", "30"], 0.0, 30.0),
          (["-eU", "10", "-U", "10", "-eU", "10"], 0.0, 30.0),
      ]],
    dict(name="model 4 refuses a history above 2470.8 C, where the FC law ends", tool="defrest",
         args=["-m", "4", "-n", "3", "-f", "h"], files={"h": "-1 3000\n0 3000\n"}, status=1,
         stdout="Historique trop chaud pour la loi FC (2470.8 C ou plus, ou elle n'est pas definie)\n"),
    dict(name="model 3 refuses a history too hot to integrate", tool="defrest",
         args=["-m", "3", "-eU", "100", "-n", "3", "-f", "h"], files={"h": "-1 300\n0 300\n"}, status=1,
         stdout="Integration Runge-Kutta abandonnee : historique hors du domaine de ce modele "
                "(trop chaud ou trop froid)\n"),
]
