"""radfit: radius of the sphere with a given alpha-ejection factor FT."""

from harness import close, floats

HELP = (
    "\n"
    "radfit [-h] {{-a/-age} age {-ac/-agec} agec / -FT FT} -r/-range r\n"
    "Calcule le rayon de sphere pour un FT donne\n"
    "Options\n"
    "  -h : imprime l'aide et s'arrete\n"
    "  -a : donne l'age brut (pour calcul de FT avec l'age corrige)\n"
    "  -ac: donne l'age corrige (pour calcul de FT avec l'age brut)\n"
    "  -FT: donne le FT directement\n"
    "  -r: donne le range\n"
)
FT_OUT = "Le FT doit etre strictement compris entre 0 et 1\n"


def ft_of(s, radius):
    x = s / radius
    return 1 - 0.75 * x + 0.0625 * x ** 3


def radius_for(ft, s):
    """The radius of the sphere with this FT, solving FT(x) = ft on 0 < x < 2
    by bisection (FT falls from 1 to 0 there)."""
    lo, hi = 0.0, 2.0
    for _ in range(200):
        mid = (lo + hi) / 2
        if ft_of(s, s / mid) > ft:
            lo = mid
        else:
            hi = mid
    return s / ((lo + hi) / 2)


def radius_near(want):
    def check(r):
        assert r.stdout.startswith("R=") and len(r.stdout) >= 11, repr(r.stdout)
        close(floats(r.stdout)[0], want, rel=2e-5, abs_=1.5e-3)
    return check


def case(name, args, **kw):
    return dict(name=name, tool="radfit", args=args, **kw)


# FT(x = 0.2) = 1 - 0.15 + 0.0005 = 0.8505 exactly: R = 20/0.2 = 100.
CASES = [
    case("FT 0.8505, range 20", ["-FT", "0.8505", "-r", "20"], stdout="R= 100.000\n"),
    case("ages 85.05 and 100", ["-a", "85.05", "-ac", "100", "-range", "20"], stdout="R= 100.000\n"),
    case("long option names", ["-age", "85.05", "-agec", "100", "-r", "20"], stdout="R= 100.000\n"),
    case("FT wins over the ages", ["-a", "50", "-ac", "100", "-FT", "0.8505", "-r", "20"],
         stdout="R= 100.000\n"),
    case("small grain", ["-FT", "0.3", "-r", "18.81"], check=radius_near(radius_for(0.3, 18.81))),
    case("large grain", ["-FT", "0.97", "-r", "18.81"], check=radius_near(radius_for(0.97, 18.81))),
    case("help", ["-h"], stdout=HELP),
    case("help after a pair", ["-FT", "0.8", "-h"], stdout=HELP),
    case("no argument", [], status=1, stdout=HELP),
    case("nothing to invert", ["-r", "20"], status=1, stdout=HELP),
    case("range missing", ["-FT", "0.8505"], status=1, stdout=HELP),
    case("range zero", ["-FT", "0.8505", "-r", "0"], status=1, stdout=HELP),
    case("option without value is ignored", ["-FT", "0.8505", "-r"], status=1, stdout=HELP),
    case("unknown option", ["-FT", "0.8505", "-R", "20"], status=1, stdout=HELP),
    case("value in option position", ["0.8505", "-FT", "-r", "20"], status=1, stdout=HELP),
    case("trailing argument", ["-FT", "0.8505", "-r", "20", "x"], status=1, stdout=HELP),
    case("out of pairs", ["-FT", "-r", "20"], status=1, stdout="Valeur incorrecte : -FT -r\n"),
    case("non-numeric range", ["-FT", "0.8", "-r", "20um"], status=1,
         stdout="Valeur incorrecte : -r 20um\n"),
    case("range negative", ["-FT", "0.8505", "-r", "-20"], status=1,
         stdout="Le range doit etre positif\n"),
    case("FT 1", ["-FT", "1", "-r", "20"], status=1, stdout=FT_OUT),
    case("FT above 1", ["-FT", "1.2", "-r", "20"], status=1, stdout=FT_OUT),
    case("FT negative", ["-FT", "-0.5", "-r", "20"], status=1, stdout=FT_OUT),
    case("corrected age below raw age", ["-a", "110", "-ac", "100", "-r", "20"], status=1, stdout=FT_OUT),
    case("only the raw age", ["-a", "85", "-r", "20"], status=1,
         stdout="Il faut donner les deux ages, brut et corrige (ou bien le FT)\n"),
    case("only the corrected age", ["-ac", "100", "-r", "20"], status=1,
         stdout="Il faut donner les deux ages, brut et corrige (ou bien le FT)\n"),
    case("negative ages", ["-a", "-85", "-ac", "-100", "-r", "20"], status=1,
         stdout="Les ages doivent etre positifs\n"),
]
