"""lenfrac: reduction factor of tracks formed at t1, along a history."""

import math

from harness import close, floats
from defrest import fc, green, mrlr, rr2dens

HELP = (
    "\n"
    "lenfrac [-h] [-f histfile] [-r0 rmr0] [-m model] [-d] ...\n"
    "               ... [-t1 t1] [-t2 t2] [-n n]\n"
    "Donne le facteur de reduction de trace entre les temps t1 et t2\n"
    " Options:\n"
    "   -h : donne le help et s'arrete\n"
    "   -f : nom du fichier historique de temperature (defaut: hist.hst)\n"
    "   -r0: rmr0 de Ketcham (pour model=4) (defaut=0.83)\n"
    "   -m : model est le modele de cicatrisation des defauts (defaut=1) :\n"
    "        1->Green longueurs de traces\n"
    "        3->rcB2 FC Ketcham 2007\n"
    "        4->rclr FC Ketcham 2007 (utlise rmr0)\n"
    "   -d : donne le facteur de reduction de densite de traces,\n"
    "        au lieu du facteur de reduction de longueur\n"
    "   -t1: t1 is the time (Ma) where annealing starts (default=0)\n"
    "   -t2: t2 is the time (Ma) where the annealing is computed (default=0)\n"
    "   -n : n est le nombre d'intervalles de temps entre t1 et t2 (defaut=1)\n"
)
HEADER2 = "  t2-t1 (Ma)    rc"
COOLING = "-100 120\n0 20\n"      # T(t) = 293.15 - t kelvin


def table(r):
    """Initial temperature, r_iso, and the (elapsed time, factor) rows."""
    lines = r.lines()
    assert lines[0].startswith("Temperature initiale=") and "     r_iso=" in lines[0], lines[0]
    assert lines[1] == HEADER2, lines[1]
    t0, r_iso = floats(lines[0])
    return t0, r_iso, [floats(line) for line in lines[2:]]


def expect_table(t0_celsius, iso, rows_expected, tol=1.5e-4):
    """iso: expected r_iso; rows_expected: [(elapsed, factor)]."""
    def check(r):
        t0, r_iso, rows = table(r)
        close(t0, t0_celsius, abs_=0.006)
        close(r_iso, iso, abs_=tol)
        assert len(rows) == len(rows_expected), rows
        for (dt, f), (dt_want, f_want) in zip(rows, rows_expected):
            close(dt, dt_want, abs_=6e-4)
            close(f, f_want, abs_=tol)
    return check


def constant(law, celsius, t1, t2, n):
    """At constant temperature every factor is the isothermal law over the
    elapsed time; the last one equals r_iso."""
    T = celsius + 273.15
    rows = [((t2 - t1) * j / n, law(T, (t2 - t1) * j / n)) for j in range(1, n + 1)]
    return expect_table(celsius, law(T, t2 - t1), rows)


def green_cooling(t1, t):
    """Green law along COOLING: 1 - S^p1, S the integral of
    exp((p0 + p2/T)/p1) from t1 to t (Simpson, many panels)."""
    f = lambda u: math.exp((13 - 5451 / (293.15 - u)) / 0.225)
    m = 20000
    h = (t - t1) / m
    s = f(t1) + f(t) + sum((4 if k % 2 else 2) * f(t1 + k * h) for k in range(1, m))
    return max(0.0, 1 - (s * h / 3) ** 0.225)


def fc_cooling(t1, t):
    """FC law along COOLING: the equivalent time at T(t1) integrated with
    fixed fourth-order Runge-Kutta steps in double precision."""
    lt0 = math.log(293.15 - t1) - 7.91715

    def rate(u, teq):
        rho = (math.log(293.15 - u) - 7.91715) / lt0
        p = teq ** (1 - rho) if teq > 0 else 1.0
        return math.exp(-96.2126 * (rho - 1)) * p / rho

    m = 20000
    h = (t - t1) / m
    y, u = 0.0, t1
    for _ in range(m):
        k1 = rate(u, y)
        k2 = rate(u + h / 2, y + h / 2 * k1)
        k3 = rate(u + h / 2, y + h / 2 * k2)
        k4 = rate(u + h, y + h * k3)
        y += h / 6 * (k1 + 2 * k2 + 2 * k3 + k4)
        u += h
    g = 0.39528 + 0.01073 * (math.log(y) + 96.2126) / -lt0
    return 1 / (g ** (1 / 0.04672) + 1)


def last_line_equals_r_iso(r):
    _, r_iso, rows = table(r)
    close(rows[-1][1], r_iso, abs_=1.01e-4)


def hot_density_is_zero(r):
    _, r_iso, rows = table(r)
    assert r_iso == 0 and all(f == 0 for _, f in rows), r.stdout
    assert r.lines()[-1] == "     50.000  0.0000"


CASES = [
    # ---- help and option errors
    dict(name="help", tool="lenfrac", args=["-h"], stdout=HELP),
    dict(name="help stops at once", tool="lenfrac", args=["-d", "-h", "-bad"], stdout=HELP),
    dict(name="unknown option", tool="lenfrac", args=["-t1", "-5", "-x"], status=1,
         stdout="Erreur de syntaxe\n" + HELP),
    dict(name="without -t1 and -t2", tool="lenfrac", files={"hist.hst": COOLING}, status=1,
         stdout=HELP + "Definir correctement t1 et t2\n"),
    dict(name="t1 after t2", tool="lenfrac", args=["-t1", "-5", "-t2", "-10"], status=1,
         stdout=HELP + "Definir correctement t1 et t2\n"),
    dict(name="no interval", tool="lenfrac", args=["-t1", "-10", "-t2", "0", "-n", "0"], status=1,
         stdout=HELP + "Definir correctement t1 et t2\n"),
    dict(name="model 2 is refused", tool="lenfrac", args=["-m", "2", "-t1", "-10", "-t2", "0"], status=1,
         stdout=HELP + "Modele invalide\n"),
    # rmr0 is a reduced length: from 0 up to, not including, 1 (at 1 the
    # conversion divides by zero, below 0 it is meaningless), whatever the
    # model.
    *[dict(name=f"rmr0 {r0} is refused with model {m}", tool="lenfrac",
           args=["-m", m, "-r0", r0, "-t1", "-1", "-t2", "0"], files={"hist.hst": COOLING},
           status=1, stdout=HELP + "rmr0 hors limites (il faut 0 <= rmr0 < 1)\n")
      for m, r0 in [("4", "1.2"), ("4", "1"), ("4", "-0.5"), ("1", "-0.5"), ("3", "1")]],
    *[dict(name=f"non-numeric value of {opt}", tool="lenfrac", args=["-t1", "-10", opt, val], status=1,
           stdout=f"Valeur invalide pour l'option {opt} : {val}\n")
      for opt, val in [("-t2", "zero"), ("-n", "2x"), ("-m", "1.0"), ("-r0", "inf")]],

    # ---- history file
    dict(name="missing history", tool="lenfrac", args=["-t1", "-10", "-t2", "0"], status=1,
         stdout="Fichier inexistant : hist.hst\n"),
    dict(name="empty history", tool="lenfrac", args=["-t1", "-10", "-t2", "0", "-f", "e"], files={"e": "\n\n"},
         status=4, stdout="Aucun point dans l'historique\n"),
    dict(name="times not increasing", tool="lenfrac", args=["-t1", "-10", "-t2", "0"],
         files={"hist.hst": "-100 120\n-100 20\n"}, status=1,
         stdout="Temps de l'historique non strictement croissants (point 2 de l'historique)\n"),
    dict(name="extrapolation below absolute zero", tool="lenfrac", args=["-t1", "0", "-t2", "3000"],
         files={"hist.hst": "-100 20\n0 10\n"}, status=1,
         stdout="Temperature inferieure ou egale au zero absolu entre t1 et t2 (historique extrapole)\n"),
    # The FC models end at T_fan = exp(7.91715) K = 2470.8 C, where the law's
    # lines of equal annealing meet; the Green law goes on (every track gone).
    *[dict(name=f"FC model {m} refuses a history {how} 2470.8 C", tool="lenfrac",
           args=["-m", m, "-t1", "-10", "-t2", "0"], files={"hist.hst": hist}, status=1,
           stdout="Historique trop chaud pour la loi FC (2470.8 C ou plus, ou elle n'est pas definie)\n")
      for m in ("3", "4")
      for how, hist in [("starting above", "-10 3000\n0 20\n"),
                        ("crossing", "-10 100\n-5 3000\n0 20\n")]],
    dict(name="Green model anneals everything above 2470.8 C", tool="lenfrac",
         args=["-m", "1", "-t1", "-10", "-t2", "0"], files={"hist.hst": "-10 3000\n0 3000\n"},
         stdout="Temperature initiale=3000.00     r_iso=0.0000\n  t2-t1 (Ma)    rc\n     10.000  0.0000\n"),

    # ---- constant temperature: the history form equals the isothermal one
    dict(name="Green length at constant temperature", tool="lenfrac",
         args=["-t1", "-50", "-t2", "0", "-n", "5"], files={"hist.hst": "-100 80\n0 80\n"},
         check=constant(green, 80, -50, 0, 5)),
    dict(name="last line equals r_iso", tool="lenfrac", args=["-t1", "-30", "-t2", "-2.5", "-n", "3", "-m", "3"],
         files={"hist.hst": "-100 95\n0 95\n"}, check=last_line_equals_r_iso),
    dict(name="rcB2 at constant temperature", tool="lenfrac",
         args=["-m", "3", "-t1", "-20", "-t2", "0", "-n", "4"], files={"hist.hst": "-100 95\n0 95\n"},
         check=constant(fc, 95, -20, 0, 4)),
    dict(name="rclr density at constant temperature", tool="lenfrac",
         args=["-m", "4", "-r0", "0.8", "-d", "-t1", "-20", "-t2", "0", "-n", "4"],
         files={"hist.hst": "-100 85\n0 85\n"},
         check=constant(lambda T, t: rr2dens(mrlr(fc(T, t), 0.8)), 85, -20, 0, 4)),
    # At rmr0 = 0 the conversion is the power 1.04 of the reference length.
    dict(name="rclr with rmr0 0 at constant temperature", tool="lenfrac",
         args=["-m", "4", "-r0", "0", "-t1", "-20", "-t2", "0", "-n", "4"],
         files={"hist.hst": "-100 85\n0 85\n"},
         check=constant(lambda T, t: fc(T, t) ** 1.04, 85, -20, 0, 4)),
    dict(name="-n 1 gives one line at t2", tool="lenfrac", args=["-t1", "-12", "-t2", "-2", "-d"],
         files={"hist.hst": "-100 80\n0 80\n"},
         check=constant(lambda T, t: rr2dens(green(T, t)), 80, -12, -2, 1)),
    dict(name="density below 0.527 is 0", tool="lenfrac", args=["-d", "-t1", "-50", "-t2", "0", "-n", "2"],
         files={"hist.hst": "-100 110\n0 110\n"}, check=hot_density_is_zero),
    dict(name="the same without -d is a length", tool="lenfrac", args=["-t1", "-50", "-t2", "0", "-n", "2"],
         files={"hist.hst": "-100 110\n0 110\n"}, check=constant(green, 110, -50, 0, 2)),

    # ---- along a cooling history
    dict(name="Green length along a cooling history", tool="lenfrac",
         args=["-t1", "-100", "-t2", "0", "-n", "4"], files={"hist.hst": COOLING},
         check=expect_table(120, green(393.15, 100),
                            [(25 * j, green_cooling(-100, -100 + 25 * j)) for j in range(1, 5)])),
    dict(name="rcB2 along a cooling history", tool="lenfrac",
         args=["-m", "3", "-f", "c.hst", "-t1", "-60", "-t2", "-10", "-n", "2"], files={"c.hst": COOLING},
         check=expect_table(80, fc(353.15, 50), [(25, fc_cooling(-60, -35)), (50, fc_cooling(-60, -10))],
                            tol=2e-4)),
]
