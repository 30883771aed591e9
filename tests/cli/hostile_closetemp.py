"""closetemp on hostile input: non-numbers, absurd and tiny operands, a value
option given last, unknown options, standard output on /dev/full."""

import math

import hostile
from closetemp import HELP, MISSING, SYNTAX
from harness import close, floats
from hostile import TINY, option_cases, stdout_to_dev_full

TOOL = "closetemp"
RUN = ["-D", "1e-4", "-E", "150000", "-R", "1e-4", "-p", "10"]
NO_CONVERGENCE = "Le calcul de la temperature de fermeture ne converge pas\n"
TRAPS_OUT = "La fraction de pieges doit etre comprise entre 0 et 1\n"


def closure(d0, ea, a, rate, lna=4.01):
    """Closure temperature (Celsius) of Ea/(R T) = ln(A tau D0/a^2) with
    tau = R T^2/(Ea |rate|), solved by bisection over 1 K to 5000 K (wide
    enough for radii far below the atomic scale)."""
    e = ea / 8.314
    lnd = math.log(d0 * 3.156e13) - 2 * math.log(a) + lna

    def f(t):
        return e / t - lnd - math.log(t * t / (e * abs(rate)))

    lo, hi = 1.0, 5000.0
    for _ in range(200):
        mid = (lo + hi) / 2
        lo, hi = (mid, hi) if f(mid) > 0 else (lo, mid)
    return (lo + hi) / 2 - 273.15


def near(want):
    """One "%5.1f" number within rounding and the 0.01 K stop (a tiny operand
    enters in single precision, so a little more slack)."""
    def check(r):
        values = floats(r.stdout)
        assert len(values) == 1 and r.stdout.endswith("\n"), repr(r.stdout)
        hostile.all_finite(r.stdout)
        close(values[0], want, abs_=0.1)
    return check


def case(name, args, **kw):
    return dict(name=name, tool=TOOL, args=args, **kw)


def with_value(opt, v):
    """The run with opt set to v (replacing its value, or added)."""
    args = list(RUN)
    if opt in args:
        args[args.index(opt) + 1] = v
    else:
        args += [opt, v]
    return args


PLAIN = closure(1e-4, 150000, 1e-4, 10)
CASES = option_cases(
    TOOL, RUN, ["-D", "-E", "-R", "-p", "-k", "-DE"],
    refused=lambda opt, v: dict(status=1, stdout=f"Valeur incorrecte : {opt} {v}\n"))
CASES += [
    case("valid run", RUN, check=near(PLAIN)),
    # A radius of 1e-45 m (the smallest single denormal): D0/a^2 is far
    # beyond single precision but its logarithm is not; the grain "closes"
    # at a few tens of kelvin, a finite answer.
    case(f"radius {TINY}", with_value("-R", TINY),
         check=near(closure(1e-4, 150000, 1.401298464e-45, 10))),
    # A trap fraction or a trap energy of 1e-45 changes nothing measurable.
    case(f"trap fraction {TINY}", with_value("-k", TINY) + ["-DE", "20000"], check=near(PLAIN)),
    case(f"trap energy {TINY}", with_value("-DE", TINY) + ["-k", "0.5"], check=near(PLAIN)),
    # D0 of 1e-45 m^2/s, Ea of 1e-45 J/mol or a rate of 1e-45 degree/Ma: the
    # closure equation has no temperature the iteration can reach in single
    # precision; the tool says so instead of printing a number.
    case(f"D0 {TINY}", with_value("-D", TINY), status=1, stdout=NO_CONVERGENCE),
    case(f"Ea {TINY}", with_value("-E", TINY), status=1, stdout=NO_CONVERGENCE),
    case(f"rate {TINY}", with_value("-p", TINY), status=1, stdout=NO_CONVERGENCE),
    # Zero and negative operands.
    case("radius 0", with_value("-R", "0"), status=1, stdout=MISSING),
    case("radius -5", with_value("-R", "-5"), status=1, stdout=MISSING),
    case("D0 -5", with_value("-D", "-5"), status=1, stdout=MISSING),
    case("Ea 0", with_value("-E", "0"), status=1, stdout=MISSING),
    case("rate 0", with_value("-p", "0"), status=1, stdout=MISSING),
    # The sign of the cooling rate is ignored.
    case("rate -10", with_value("-p", "-10"), check=near(PLAIN)),
    case("trap fraction -5", with_value("-k", "-5"), status=1, stdout=TRAPS_OUT),
    case("trap fraction 2000000000", with_value("-k", "2000000000"), status=1,
         stdout=TRAPS_OUT),
    # A radius of 2e9 m: D0/a^2 so small that the equation's root lies near
    # 3e6 K, where the fixed-point iteration from 373 K never goes; refused.
    case("radius 2000000000", with_value("-R", "2000000000"), status=1,
         stdout=NO_CONVERGENCE),
    case("option: value option given last without its value", RUN + ["-k"], check=near(PLAIN)),
    case("option: -D given last, no other operand", ["-D"], status=1, stdout=MISSING),
    case("option: unknown option", RUN + ["-x"], status=1, stdout=SYNTAX),
    case("option: long unknown option", RUN + ["-" + "x" * 5000], status=1, stdout=SYNTAX),
    stdout_to_dev_full(case("output: standard output on /dev/full", RUN, status=1,
                            stderr="Erreur d'ecriture sur la sortie standard\n")),
    stdout_to_dev_full(case("output: help on /dev/full", ["-h"], status=1,
                            stderr="Erreur d'ecriture sur la sortie standard\n")),
]
