"""closetemp: closure temperature of a sphere or a sheet, with trapping."""

import math

from harness import close, floats

HELP = (
    "\n"
    "Calcul de temperature de fermeture pour sphere ou plaque\n"
    "       sans ou avec piegeage\n"
    "  closetemp [-sph/-sheet] -D/-D0 D0  -E Ea   -R R  -p/-s p [-k fd] [-DE DE]\n"
    "  Le coefficient de diffusion varie comme : D0*exp(-Ea/R/T)/(1+fd*(exp(DE/R/T)-1))\n"
    "Operandes :\n"
    "  -h : imprime l'aide en ligne et s'arrete\n"
    "  -sph : calcul pour une sphere (le defaut)\n"
    "  -sheet : calcul pour une plaque infinie\n"
    "  -D, -D0 : D0 coefficient de diffusion a temperature infinie (m^2/s)\n"
    "  -E : Ea est l'energie d'activation (J/mole)\n"
    "  -R, -r : R est le rayon de la sphere (m) ou la 1/2 epaisseur pour une plaque\n"
    "  -p, -s : p est la pente de temperature (degre/Ma)\n"
    "  -k  : fd fraction de pieges, comprise entre 0 et 1 (0 par defaut)\n"
    "  -DE : DE surcroit d'energie d'activation (J/mole) apporte par le piegeage\n"
    " Le resultat est exprime en degre Celsius\n"
)
MISSING = "Operande manquant\n" + HELP
SYNTAX = "Erreur de syntaxe\n" + HELP

LNA = {"sphere": 4.01, "sheet": 2.16}

# Durango apatite (Farley 2000): D0 = 10^1.5 cm^2/s, Ea = 137.94 kJ/mol.
D0 = 10 ** 1.5 * 1e-4
EA = 137940.0
DURANGO = ["-D", "0.0031623", "-E", "137940"]


def dodson(d0, ea, a, rate, shape):
    """Closure temperature in Celsius from Ea/(R T) = ln(A tau D0/a^2),
    tau = R T^2/(Ea |rate|), D0/a^2 in 1/Ma, solved by bisection."""
    e = ea / 8.314
    lnd = math.log(d0 * 3.156e13 / a ** 2) + LNA[shape]

    def f(t):
        return e / t - lnd - math.log(t * t / (e * abs(rate)))

    lo, hi = 150.0, 3000.0
    for _ in range(200):
        mid = (lo + hi) / 2
        if f(mid) > 0:
            lo = mid
        else:
            hi = mid
    return (lo + hi) / 2 - 273.15


def near(want, tol=0.06):
    """The printed "%5.1f" value: rounding (0.05) plus the 0.01 K stop."""
    def check(r):
        assert r.stdout.endswith("\n") and len(r.stdout) >= 6, repr(r.stdout)
        close(floats(r.stdout)[0], want, abs_=tol)
    return check


def above(floor):
    def check(r):
        assert floats(r.stdout)[0] > floor, f"{r.stdout!r} not above {floor:.2f}"
    return check


def case(name, args, **kw):
    return dict(name=name, tool="closetemp", args=args, **kw)


CASES = [
    case("help", ["-h"], stdout=HELP),
    case("help stops the reading", ["-D", "1", "-h", "-nonsense"], stdout=HELP),
    case("no argument", [], status=1, stdout=MISSING),
    case("unrecognised argument", ["-D", "1", "-x", "-h"], status=1, stdout=SYNTAX),
    case("three characters are no shape", ["-sp"] + DURANGO + ["-R", "1e-4", "-p", "10"],
         status=1, stdout=SYNTAX),
    case("rate missing", DURANGO + ["-R", "1e-4"], status=1, stdout=MISSING),
    case("rate zero", DURANGO + ["-R", "1e-4", "-p", "0"], status=1, stdout=MISSING),
    case("radius negative", DURANGO + ["-R", "-1e-4", "-p", "10"], status=1, stdout=MISSING),
    case("D0 zero", ["-D", "0", "-E", "137940", "-R", "1e-4", "-p", "10"], status=1, stdout=MISSING),
    case("Ea missing", ["-D", "1", "-R", "1e-4", "-p", "10"], status=1, stdout=MISSING),
    case("value option last is ignored", DURANGO + ["-R", "1e-4", "-p"], status=1, stdout=MISSING),
    case("non-numeric value", ["-D", "3e-3x"] + ["-E", "137940", "-R", "1e-4", "-p", "10"],
         status=1, stdout="Valeur incorrecte : -D 3e-3x\n"),
    case("value beyond single precision", DURANGO + ["-R", "1e-4", "-p", "1e50"], status=1,
         stdout="Valeur incorrecte : -p 1e50\n"),
    case("empty value", DURANGO + ["-R", "", "-p", "10"], status=1, stdout="Valeur incorrecte : -R \n"),
    case("trap fraction above 1", DURANGO + ["-R", "1e-4", "-p", "10", "-k", "1.5"], status=1,
         stdout="La fraction de pieges doit etre comprise entre 0 et 1\n"),
    case("trap fraction negative", DURANGO + ["-R", "1e-4", "-p", "10", "-k", "-0.1"], status=1,
         stdout="La fraction de pieges doit etre comprise entre 0 et 1\n"),
    # The equation has a root near 8000 K here, but the fixed-point
    # iteration runs away from it: a message instead of an endless loop.
    case("divergent iteration", ["-D", "5e-19", "-E", "1e5", "-R", "1", "-p", "1"], status=1,
         stdout="Le calcul de la temperature de fermeture ne converge pas\n", timeout=10),

    # Farley (2000): 100 um closes near 76 C, 60 um near 69 C at 10 C/Ma.
    case("Durango 100 um", DURANGO + ["-R", "100e-6", "-p", "10"],
         check=near(dodson(D0, EA, 100e-6, 10, "sphere"))),
    case("Durango 60 um", DURANGO + ["-r", "60e-6", "-s", "10"],
         check=near(dodson(D0, EA, 60e-6, 10, "sphere"))),
    case("Durango published figures", DURANGO + ["-R", "100e-6", "-p", "10"],
         check=near(76, tol=1)),
    case("negative rate", ["-D0", "0.0031623", "-Ea", "137940", "-R", "60e-6", "-p", "-10"],
         check=near(dodson(D0, EA, 60e-6, -10, "sphere"))),
    case("sphere by its full name", ["-sphere"] + DURANGO + ["-R", "60e-6", "-p", "10"],
         check=near(dodson(D0, EA, 60e-6, 10, "sphere"))),
    case("sheet", ["-sheet"] + DURANGO + ["-R", "60e-6", "-p", "10"],
         check=near(dodson(D0, EA, 60e-6, 10, "sheet"))),
    case("sheet by four characters, after a sphere", ["-sph", "-shee"] + DURANGO + ["-R", "60e-6", "-p", "10"],
         check=near(dodson(D0, EA, 60e-6, 10, "sheet"))),
    case("other diffusivity, slow cooling", ["-D", "1e-5", "-E", "168000", "-R", "50e-6", "-p", "0.5"],
         check=near(dodson(1e-5, 168000, 50e-6, 0.5, "sphere"))),
    case("no traps: DE ignored", DURANGO + ["-R", "60e-6", "-p", "10", "-DE", "50000"],
         check=near(dodson(D0, EA, 60e-6, 10, "sphere"))),
    case("traps raise the closure temperature", DURANGO + ["-R", "60e-6", "-p", "10", "-k", "0.01", "-DE", "40000"],
         check=above(dodson(D0, EA, 60e-6, 10, "sphere") + 1)),
    # DE/(R Tc) >= 20: D = (D0/fd) exp(-(Ea+DE)/RT), Dodson's equation again.
    case("saturated traps", DURANGO + ["-R", "60e-6", "-p", "10", "-k", "0.01", "-DE", "100000"],
         check=near(dodson(D0 / 0.01, EA + 100000, 60e-6, 10, "sphere"))),
]
