"""diffage: help, output formats, the profile file, every refusal, and the
physics of production and diffusion in a sphere checked against closed forms."""

import math
import re

from harness import close, floats

HELP = (
    "Profil de concentration avec terme source, dependance de diffusivite avec [He]\n"
    "Resolution Crank-Nicholson pour sphere dans le vide, prise en compte ejection\n"
    "Sortie du profil de concentration final dans un fichier\n"
    "Calcul du FT du temps de fermeture et de la temperature de fermeture\n"
    "Commande :\n"
    " diffage [-h] -t hstfile [-r rng] [-a a] [-eU eU] [-dt step]\n"
    "Options :\n"
    "  -h   : imprime l'aide en ligne et s'arrete\n"
    "  -t   : hstfile est le nom du fichier d'historique de temperatures\n"
    "  -r   : rng est le parcours des alpha en \xb5m (defaut=20)\n"
    "  -a   : a est le rayon de la sphere en \xb5m (defaut=100)\n"
    "  -eU  : eU est la concentration en eU en ppm (defaut=0)\n"
    "         si eU=0 on utilise la diffusivite standard (Shuster)\n"
    "  -dt  : step est le pas en temps (Ma) pour impression des ages intermediaires\n"
    "         si absent seul l'age final est imprime\n"
)

LINEAR = "-100 120\n0 20\n"


def iso(temp, start=-100):
    return f"{start} {temp}\n0 {temp}\n"


# Standard (Shuster) diffusivity in um2/Ma: D0 = 0.0031623 m2/s,
# E/R = 137940/8.314 K, 1 Ma = 3.156e13 s.
def d_std(temp_c):
    return 0.0031623 * 1e12 * 3.156e13 * math.exp(-137940 / 8.314 / (temp_c + 273.15))


def sphere_age(a, d, t, terms=2000):
    """Mean He concentration over the production rate after t at constant D in
    a sphere of radius a (no He at the start, zero at the surface): the
    eigenfunction series of production and diffusion."""
    s = 0.0
    for n in range(1, terms + 1):
        k = (n * math.pi) ** 2 * d / a ** 2
        s += 6 / (n * math.pi) ** 2 * (1 - math.exp(-k * t)) / k
    return s


def result(out):
    """The values of the final block: age, tc, Tc."""
    m = re.search(r"age=(.*)\ntc=(.*)\nTc=(.*)\n$", out)
    assert m, out
    return [float(v) for v in m.groups()]


AGES_RE = r"age= *-?\d+\.\d{3}\ntc= *-?\d+\.\d{3}\nTc= *-?\d+\.\d{2}\n"
FINAL_RE = r"nit=\d+\n" + AGES_RE
HEAD_DEFAULT = "a= 100.00\nrng=  20.00\nNPTS=129\nip2=7\n<S>= 0\\.85\\d\\d\nFT=0\\.85\\d \\(0\\.850\\)\n"


def check_profile(text):
    lines = text.split("\n")
    assert lines[-1] == "" and len(lines) == 130, f"{len(lines) - 1} lines"
    assert re.fullmatch(r"0\.00  [ \d]*\d\.\d{5}", lines[0]) and len(lines[0]) >= 14, lines[0]
    for j, line in enumerate(lines[1:129], start=1):
        assert re.fullmatch(r"[ \d]{2}\d\.\d{4}  [ \d]*\d\.\d{5}", line) and len(line) >= 18, line
        close(float(line.split()[0]), j * 100 / 128, abs_=5.1e-5)
    assert lines[128] == "100.0000   0.00000", lines[128]


def check_linear(r):
    age, tc, temp_c = result(r.stdout)
    # Closure time is the corrected age; the closure temperature is read on
    # the history at -tc: T(t) = 20 - t degrees C.
    close(tc, age / 0.8505, abs_=2e-3)
    close(temp_c, 20 + tc, abs_=0.01)
    ft_num = floats(re.search(r"FT=(\S+)", r.stdout).group(1))[0]
    close(ft_num, 0.8505, abs_=1e-3)


def check_cold(r):
    # At -20 degrees C nothing diffuses out in 100 Ma: the raw age is FT times
    # the duration (ejected alphas are lost) and the corrected age the duration.
    # The surface node is held at zero concentration, which loses the
    # production of half a grid cell at the surface (0.45 x 3 x 0.39/100 of
    # the mean, about 0.4 %).
    age, tc, _ = result(r.stdout)
    close(age, 0.8505 * 100, rel=0.006)
    close(tc, 100, rel=0.006)


def check_hot(r):
    # At 90 degrees C the grain reaches the steady state of production and
    # diffusion within a few Ma: mean concentration a^2 P / (15 D).
    age, _, _ = result(r.stdout)
    close(age, 100 ** 2 / (15 * d_std(90)), rel=0.01)
    assert age < 1


def check_series(r):
    age, _, _ = result(r.stdout)
    want = sphere_age(100, d_std(60), 100)
    assert 5 < want < 60   # partial retention: the check discriminates
    close(age, want, rel=0.01)


def check_series_small(r):
    age, _, _ = result(r.stdout)
    close(age, sphere_age(60, d_std(45), 50), rel=0.01)


def check_dt(r):
    lines = r.lines()
    i = lines.index("   time      age     age_c")
    rows = lines[i + 1:i + 11]
    assert lines[i + 11].startswith("nit="), lines[i + 11]
    for k, row in enumerate(rows):
        assert re.fullmatch(r" [ -]*\d+\.\d\d   [ \d]{2}\d\.\d\d   [ \d]{2}\d\.\d\d", row), row
        t, age, age_c = floats(row)
        close(t, -90 + 10 * k, abs_=1e-9)
        close(age_c, age / 0.8505, abs_=0.011)
    age, _, _ = result(r.stdout)
    close(floats(rows[-1])[1], age, abs_=0.0051)
    # Ages grow as the grain cools.
    ages = [floats(row)[1] for row in rows]
    assert ages == sorted(ages)


def check_trapping_cold(r):
    age, tc, _ = result(r.stdout)
    assert "<S>= 0.1331" in r.stdout     # 30 * 0.005215 * 0.8505
    close(tc, 100, rel=0.006)


def check_trapping_slows_loss(r):
    # He trapping lowers the diffusivity: with eU the grain keeps more He
    # than the law without trapping (D0 = 2e-7 m2/s, E = 109250 J/mol) would
    # let it keep at 60 degrees C, and some He is still lost.
    age, _, _ = result(r.stdout)
    d_free = 2e-7 * 1e12 * 3.156e13 * math.exp(-109250 / 8.314 / 333.15)
    assert sphere_age(100, d_free, 100) < age < 99, age


def check_two_histories(r):
    age, _, _ = result(r.stdout)
    close(age, 100 ** 2 / (15 * d_std(90)), rel=0.01)


def err(msg):
    return f"Erreur: {msg}\n"


LONG = "/".join(["d" * 40] * 8) + "/hist.hst"

CASES = [
    dict(name="help", tool="diffage", args=["-h"], stdout=HELP),
    dict(name="help wins over a loaded history", tool="diffage",
         args=["-t", "h.hst", "-h", "-zz"], files={"h.hst": LINEAR}, stdout=HELP),
    dict(name="linear cooling, defaults", tool="diffage", args=["-t", "h.hst"], files={"h.hst": LINEAR},
         stdout_re=HEAD_DEFAULT + FINAL_RE, outfiles={"CN.out": check_profile}, check=check_linear),
    dict(name="radius and range are printed", tool="diffage",
         args=["-t", "h.hst", "-a", "62.5", "-r", "18.25", "-t"], files={"h.hst": LINEAR},
         stdout_re=r"a=  62\.50\nrng=  18\.25\nNPTS=129\nip2=7\n<S>= 0\.7\d{3}\nFT=0\.7\d\d \(0\.7\d\d\)\n" + FINAL_RE,
         check=lambda r: close(floats(re.search(r"\((.*)\)", r.stdout).group(1))[0],
                               1 - 0.75 * 0.292 + 0.0625 * 0.292 ** 3, abs_=6e-4)),
    dict(name="cold isothermal age is the duration", tool="diffage", args=["-t", "h.hst"],
         files={"h.hst": iso(-20)}, stdout_re=HEAD_DEFAULT + r"nit=100\n" + AGES_RE, check=check_cold),
    dict(name="hot isothermal age is the steady state", tool="diffage", args=["-t", "h.hst", "-r", "0"],
         files={"h.hst": iso(90)}, check=check_hot),
    dict(name="isothermal age follows the series solution", tool="diffage",
         args=["-r", "0.001", "-t", "h.hst"], files={"h.hst": iso(60)}, check=check_series),
    dict(name="series solution, smaller grain and shorter history", tool="diffage",
         args=["-r", "0", "-a", "60", "-t", "h.hst"], files={"h.hst": iso(45, -50)},
         check=check_series_small),
    dict(name="intermediate ages every 10 Ma", tool="diffage", args=["-t", "h.hst", "-dt", "10"],
         files={"h.hst": LINEAR}, check=check_dt),
    dict(name="trapping, cold", tool="diffage", args=["-t", "h.hst", "-eU", "30"],
         files={"h.hst": iso(-20)}, check=check_trapping_cold),
    # A twentieth of a kelvin: no He moves, and the trap term exp(Eb/RT),
    # beyond double precision there, must not turn the empty grain of the
    # first step into 0 x inf = NaN.
    dict(name="trapping just above absolute zero", tool="diffage", args=["-t", "h.hst", "-eU", "30"],
         files={"h.hst": iso(-273.1)}, check=check_cold),
    dict(name="trapping keeps He", tool="diffage", args=["-t", "h.hst", "-eU", "30", "-r", "0"],
         files={"h.hst": iso(60)}, check=check_trapping_slows_loss),
    dict(name="second history replaces the first", tool="diffage",
         args=["-t", "a.hst", "-r", "0", "-t", "b.hst"],
         files={"a.hst": iso(0), "b.hst": iso(90)}, check=check_two_histories),
    dict(name="long history path is kept whole", tool="diffage", args=["-t", LONG],
         files={LONG: LINEAR}, stdout_re=HEAD_DEFAULT + FINAL_RE),

    # Refusals: the message and the status, and no profile file.
    dict(name="unknown option", tool="diffage", args=["-t", "h.hst", "-x"], files={"h.hst": LINEAR},
         stdout=err("Option inconnue"), status=1, absent=["CN.out"]),
    dict(name="no history", tool="diffage", args=["-a", "50"], stdout=err("Fichier d'historique non defini"),
         status=1),
    dict(name="-t as last argument is ignored", tool="diffage", args=["-t"],
         stdout=err("Fichier d'historique non defini"), status=1),
    dict(name="missing history file", tool="diffage", args=["-t", "absent.hst"],
         stdout=err("Fichier d'historique non existant"), status=1),
    dict(name="one-point history", tool="diffage", args=["-t", "h.hst"], files={"h.hst": "-100 120\n"},
         stdout=err("Nombre de points d'historique trop petit"), status=7),
    dict(name="empty history", tool="diffage", args=["-t", "h.hst"], files={"h.hst": ""},
         stdout=err("Nombre de points d'historique trop petit"), status=7),
    dict(name="binary history", tool="diffage", args=["-t", "h.hst"], files={"h.hst": bytes(range(256))},
         stdout=err("Nombre de points d'historique trop petit"), status=7),
    dict(name="NaN in the history", tool="diffage", args=["-t", "h.hst"], files={"h.hst": "-100 nan\n0 20\n"},
         stdout=err("Valeur invalide (nan, inf ou hors des reels simple precision) dans le fichier "
                    "d'historique h.hst, ligne 1 : nan"), status=1),
    dict(name="times not increasing", tool="diffage", args=["-t", "h.hst"],
         files={"h.hst": "-100 120\n-50 80\n-50 70\n0 20\n"},
         stdout=err("Temps de l'historique non strictement croissants (point 3 de l'historique)"), status=1),
    dict(name="first time not negative", tool="diffage", args=["-t", "h.hst"], files={"h.hst": "0 20\n10 20\n"},
         stdout=err("Le premier temps de l'historique doit etre negatif (passe)"), status=1),
    dict(name="history cooled below absolute zero by extrapolation", tool="diffage", args=["-t", "h.hst"],
         files={"h.hst": "-100 100\n-90 0\n"},
         stdout_re=HEAD_DEFAULT + r"Erreur: Temperature extrapolee sous le zero absolu a t=-\d+\.\d{3} Ma\n",
         status=1, absent=["CN.out"]),
] + [
    dict(name=f"bad value {opt} {val}", tool="diffage", args=["-t", "h.hst", opt, val], files={"h.hst": LINEAR},
         stdout=err(f"Valeur numerique invalide pour l'option {opt} : {val}"), status=1)
    for opt, val in [("-a", "abc"), ("-r", "nan"), ("-eU", "inf"), ("-dt", "1e40"), ("-a", "80x"), ("-r", "")]
] + [
    dict(name=f"refused setting {' '.join(args)}", tool="diffage", args=["-t", "h.hst"] + args,
         files={"h.hst": LINEAR}, stdout=err(msg), status=1, absent=["CN.out"])
    for args, msg in [
        (["-r", "100"], "Parcours des alpha hors limites (il faut 0 <= rng < a)"),
        (["-a", "10"], "Parcours des alpha hors limites (il faut 0 <= rng < a)"),
        (["-r", "-1"], "Parcours des alpha hors limites (il faut 0 <= rng < a)"),
        (["-a", "0"], "Rayon de la sphere hors limites (il faut 0 < a <= 1e6)"),
        (["-a", "-50"], "Rayon de la sphere hors limites (il faut 0 < a <= 1e6)"),
        (["-a", "1e7"], "Rayon de la sphere hors limites (il faut 0 < a <= 1e6)"),
        (["-eU", "1e-9"], "Concentration en eU trop faible (il faut eU <= 0 ou eU >= 1e-6)"),
        (["-dt", "1e-4"], "Pas d'impression trop petit (au plus 100000 ages intermediaires)"),
    ]
] + [
    dict(name="profile file cannot be created", tool="diffage", args=["-t", "h.hst"],
         files={"h.hst": LINEAR, "CN.out/keep": ""},
         stdout_re=HEAD_DEFAULT + r"nit=\d+\nErreur: Impossible de creer le fichier de sortie\n", status=1),
]
