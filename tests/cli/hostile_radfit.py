"""radfit on hostile input: non-numbers, absurd and tiny operands, an option
given last without its value, unknown options, standard output on /dev/full."""

import hostile
from harness import close, floats
from hostile import TINY, option_cases, stdout_to_dev_full
from radfit import FT_OUT, HELP, radius_for

TOOL = "radfit"
RUN = ["-FT", "0.8505", "-r", "20"]
AGES_NEGATIVE = "Les ages doivent etre positifs\n"
RANGE_NEGATIVE = "Le range doit etre positif\n"


def radius(want):
    """"R=%8.3f" with a finite radius close to want."""
    def check(r):
        assert r.stdout.startswith("R=") and r.stdout.endswith("\n"), repr(r.stdout)
        hostile.all_finite(r.stdout)
        close(floats(r.stdout)[0], want, rel=2e-5, abs_=1.5e-3)
    return check


def case(name, args, **kw):
    return dict(name=name, tool=TOOL, args=args, **kw)


CASES = option_cases(TOOL, ["-a", "85.05", "-ac", "100", "-r", "20"],
                     ["-a", "-ac", "-FT", "-r"],
                     refused=lambda opt, v: dict(status=1, stdout=f"Valeur incorrecte : {opt} {v}\n"))
CASES += [
    # FT(x = 0.2) = 0.8505: R = 20/0.2 = 100.
    case("valid run", RUN, check=radius(100)),
    # FT of 1e-45: the root of 1 - 0.75 x + x^3/16 = 0 on (0, 2] is x = 2.
    case(f"FT {TINY}", ["-FT", TINY, "-r", "20"], check=radius(10)),
    # A range of 1e-45: R = 1e-45/0.2, printed as 0.000 but finite.
    case(f"range {TINY}", ["-FT", "0.8505", "-r", TINY], stdout="R=   0.000\n"),
    # Ages of 1e-45 and 2e-45 (single denormals 1 and 1.4 units apart):
    # only their ratio counts, here 1.4e-45/2.8e-45 = 0.5.
    case(f"ages {TINY} and 3e-45", ["-a", TINY, "-ac", "3e-45", "-r", "20"],
         check=radius(radius_for(1.401298464e-45 / 2.802596929e-45, 20))),
    case("FT 0", ["-FT", "0", "-r", "20"], status=1, stdout=HELP),
    case("FT -5", ["-FT", "-5", "-r", "20"], status=1, stdout=FT_OUT),
    case("FT 1", ["-FT", "1", "-r", "20"], status=1, stdout=FT_OUT),
    case("FT 2000000000", ["-FT", "2000000000", "-r", "20"], status=1, stdout=FT_OUT),
    case("range 0", ["-FT", "0.8505", "-r", "0"], status=1, stdout=HELP),
    case("range -5", ["-FT", "0.8505", "-r", "-5"], status=1, stdout=RANGE_NEGATIVE),
    # A huge range scales the radius: R = 2e9/0.2.
    case("range 2000000000", ["-FT", "0.8505", "-r", "2000000000"], check=radius(1e10)),
    # R = 1e38/0.2 = 5e38 lies beyond the largest float (3.4e38).
    case("range 1e38", ["-FT", "0.8505", "-r", "1e38"], status=1,
         stdout="Le rayon depasse les reels representables (range trop grand)\n"),
    case("raw age -5", ["-a", "-5", "-ac", "100", "-r", "20"], status=1, stdout=AGES_NEGATIVE),
    # A corrected age of 0 is the default, that is no corrected age at all.
    case("corrected age 0", ["-a", "85", "-ac", "0", "-r", "20"], status=1,
         stdout="Il faut donner les deux ages, brut et corrige (ou bien le FT)\n"),
    case("option: -r given last without its value", ["-FT", "0.8505", "-r"], status=1,
         stdout=HELP),
    case("option: unknown option", RUN + ["-x", "1"], status=1, stdout=HELP),
    case("option: unknown option given last", RUN + ["-x"], status=1, stdout=HELP),
    case("option: long unknown option", ["-" + "x" * 5000, "1"] + RUN, status=1, stdout=HELP),
    stdout_to_dev_full(case("output: standard output on /dev/full", RUN, status=1,
                            stderr="Erreur d'ecriture sur la sortie standard\n")),
]
