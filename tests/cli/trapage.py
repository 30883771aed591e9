"""trapage: help, output order and formats, the refusals it shares with
diffage, the fission-track age of the history, and the diffusion physics of
its two laws checked against closed forms."""

import math
import re

from diffage import LINEAR, check_cold, check_profile, iso, result, sphere_age
from harness import close

HELP = (
    "Profil de concentration avec terme source, defauts et reparation\n"
    "Resolution Crank-Nicholson pour sphere dans le vide, prise en compte ejection\n"
    "Sortie du profil de concentration final dans un fichier\n"
    "Calcul du FT du temps de fermeture et de la temperature de fermeture\n"
    "Commande :\n"
    " trapage [-h] -t hstfile [-r rng] [-a a] [-eU eU]\n"
    "Options :\n"
    "  -h   : imprime l'aide en ligne et s'arrete\n"
    "  -t   : hstfile est le nom du fichier d'historique de temperatures\n"
    "  -r   : rng est le parcours des alpha en \xb5m (defaut=20)\n"
    "  -a   : a est le rayon de la sphere en \xb5m (defaut=100)\n"
    "  -eU  : eU est la concentration en eU en ppm (defaut=0)\n"
    "         si eU=0 on utilise la diffusivite standard (Shuster)\n"
)

def um2_ma(d0, e, temp_c):
    return d0 * 1e12 * 3.156e13 * math.exp(-e / 8.314 / (temp_c + 273.15))


def d_trap_std(temp_c):
    """trapage's own law without uranium: D0 = 0.0536 m2/s, E = 147650 J/mol."""
    return um2_ma(0.0536, 147650, temp_c)


def d_diffage_std(temp_c):
    return um2_ma(0.0031623, 137940, temp_c)


def green_density(temp_c, dt):
    """Reduced track density after dt Ma at a constant temperature: the Green
    length law ln(1 - r) = 13 + 0.225 ln t - 5451/T, then the length to
    density conversion."""
    if dt <= 0:
        return 1.0
    r = max(0.0, 1 - math.exp(13 + 0.225 * math.log(dt) - 5451 / (temp_c + 273.15)))
    if r < 0.527:
        return 0.0
    if r < 0.7567:
        return max(0.0, 9.205 * r * r - 9.157 * r + 2.269)
    return max(0.0, 1.6 * r - 0.6)


def fission_track_age(temp_c, duration, n=100000):
    """Tracks formed at a constant rate for `duration` Ma at a constant
    temperature, counted today: the integral of the density over their ages."""
    h = duration / n
    return sum(green_density(temp_c, (k + 0.5) * h) for k in range(n)) * h


HEAD = r"a= 100\.00\nrng=  20\.00\nAFT= *\d+\.\d\n"
TAIL = r"FT=0\.850\nNPTS=129\nip2=7\nage= *\d+\.\d{3}\ntc= *\d+\.\d{3}\nTc= *-?\d+\.\d\d\n"


def aft(out):
    return float(re.search(r"AFT=(.*)\n", out).group(1))


def check_linear(r):
    age, tc, temp_c = result(r.stdout)
    close(tc, age / 0.8505, abs_=2e-3)
    close(temp_c, 20 + tc, abs_=0.01)
    assert 0 < aft(r.stdout) < 100


def check_own_law(r):
    # Pure Arrhenius diffusion with trapage's own constants: the series
    # solution for production and diffusion in a sphere, within 1 %; the
    # diffage law would give a clearly different age.
    age, _, _ = result(r.stdout)
    want = sphere_age(100, d_trap_std(70), 100)
    close(age, want, rel=0.01)
    other = sphere_age(100, d_diffage_std(70), 100)
    assert abs(other - want) > 0.1 * want


def check_cold_aft(r):
    # A cold history keeps its tracks: the fission-track age is the duration.
    close(aft(r.stdout), 100, abs_=0.6)
    close(aft(r.stdout), fission_track_age(-20, 100), abs_=0.1)


def check_warm_aft(r):
    close(aft(r.stdout), fission_track_age(80, 100), rel=0.01)
    assert aft(r.stdout) < 90


def check_damage_keeps_he(r):
    # Damage lowers the diffusivity below the law without trapping as the
    # run goes on: more He is kept than with that law alone.
    age, _, _ = result(r.stdout)
    free = sphere_age(100, um2_ma(1.8e-5, 109250, 80), 100)
    assert free < age < 100, (free, age)


def err(msg):
    return f"Erreur: {msg}\n"


CASES = [
    dict(name="help", tool="trapage", args=["-h"], stdout=HELP),
    dict(name="linear cooling, output order", tool="trapage", args=["-t", "h.hst"], files={"h.hst": LINEAR},
         stdout_re=HEAD + r"nit=\d+\n" + TAIL, outfiles={"CN.out": check_profile}, check=check_linear),
    dict(name="isothermal run takes 1 Ma steps", tool="trapage", args=["-t", "h.hst", "-eU", "30"],
         files={"h.hst": iso(60)}, stdout_re=HEAD + r"nit=100\n" + TAIL),
    dict(name="without eU: own Arrhenius law", tool="trapage", args=["-t", "h.hst", "-r", "0"],
         files={"h.hst": iso(70)}, check=check_own_law),
    dict(name="AFT printed without eU, cold history", tool="trapage", args=["-t", "h.hst"],
         files={"h.hst": iso(-20)}, check=check_cold_aft),
    # No damage at the first step: the trap term, infinite at 0.05 K, must
    # not make the diffusivity 0 x inf = NaN. Nothing moves.
    dict(name="damage just above absolute zero", tool="trapage", args=["-t", "h.hst", "-eU", "30"],
         files={"h.hst": iso(-273.1)}, check=check_cold),
    dict(name="AFT of a warm history", tool="trapage", args=["-t", "h.hst", "-eU", "10"],
         files={"h.hst": iso(80)}, check=check_warm_aft),
    dict(name="damage keeps He", tool="trapage", args=["-t", "h.hst", "-eU", "50", "-r", "0"],
         files={"h.hst": iso(80)}, check=check_damage_keeps_he),

    dict(name="-dt is not an option of trapage", tool="trapage", args=["-t", "h.hst", "-dt", "10"],
         files={"h.hst": LINEAR}, stdout=err("Option inconnue"), status=1, absent=["CN.out"]),
    dict(name="no history", tool="trapage", args=[], stdout=err("Fichier d'historique non defini"), status=1),
    dict(name="missing history file", tool="trapage", args=["-t", "absent.hst"],
         stdout=err("Fichier d'historique non existant"), status=1),
    dict(name="one-point history", tool="trapage", args=["-t", "h.hst"], files={"h.hst": "-100 120\n"},
         stdout=err("Nombre de points d'historique trop petit"), status=7),
    dict(name="NaN in the history", tool="trapage", args=["-t", "h.hst"], files={"h.hst": "-100 120\n0 inf\n"},
         stdout=err("Valeur invalide (nan, inf ou hors des reels simple precision) dans le fichier "
                    "d'historique h.hst, ligne 2 : inf"), status=1),
    dict(name="times not increasing", tool="trapage", args=["-t", "h.hst"], files={"h.hst": "-10 20\n-20 30\n"},
         stdout=err("Temps de l'historique non strictement croissants (point 2 de l'historique)"), status=1),
    dict(name="first time not negative", tool="trapage", args=["-t", "h.hst"], files={"h.hst": "1 20\n2 20\n"},
         stdout=err("Le premier temps de l'historique doit etre negatif (passe)"), status=1),
    dict(name="non-numeric radius", tool="trapage", args=["-t", "h.hst", "-a", "abc"], files={"h.hst": LINEAR},
         stdout=err("Valeur numerique invalide pour l'option -a : abc"), status=1),
    dict(name="range not below the radius", tool="trapage", args=["-t", "h.hst", "-r", "100"],
         files={"h.hst": LINEAR}, stdout=err("Parcours des alpha hors limites (il faut 0 <= rng < a)"),
         status=1, absent=["CN.out"]),
    dict(name="radius not positive", tool="trapage", args=["-t", "h.hst", "-a", "0"],
         files={"h.hst": LINEAR}, stdout=err("Rayon de la sphere hors limites (il faut 0 < a <= 1e6)"), status=1),
    dict(name="history extrapolated below absolute zero", tool="trapage", args=["-t", "h.hst"],
         files={"h.hst": "-100 100\n-90 0\n"},
         stdout="a= 100.00\nrng=  20.00\n"
                + err("Temperature nulle ou negative en kelvin (ou non finie) pendant l'integration"),
         status=1, absent=["CN.out"]),
    dict(name="profile file cannot be created", tool="trapage", args=["-t", "h.hst"],
         files={"h.hst": LINEAR, "CN.out/keep": ""},
         stdout_re=HEAD + r"nit=\d+\nErreur: Impossible de creer le fichier de sortie\n", status=1),
]
