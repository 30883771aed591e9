"""histinv recovers a known history: the synthetic sample KB-07 (five apatite
He grains of different size and eU, an AFT age with 100 confined tracks),
made with histpred along examples/sample/cooling.hst (slow cooling, then
70 -> 20 C between 30 and 20 Ma), inverted with a prior that has no box.
Where the data resolve the history (where the true path crosses the
apatite systems' sensitive range, 110 to 30 C), the true path lies inside
the posterior's 95 % band, and the band is narrower than the prior's."""

import csv
import os
import subprocess

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
SAMPLE = os.path.join(ROOT, "examples", "sample")
TRUE_PATH = [(-120, 140), (-90, 95), (-30, 70), (-20, 20), (0, 15)]


def true_temperature(t):
    for (a, Ta), (b, Tb) in zip(TRUE_PATH, TRUE_PATH[1:]):
        if a <= t <= b:
            return Ta + (Tb - Ta) * (t - a) / (b - a)
    return None


def summary(folder):
    with open(os.path.join(folder, "summary.csv")) as f:
        return {float(r["time_Ma"]): r for r in csv.DictReader(f)}


def recovered(r):
    subprocess.run([r.exe, "-s", os.path.join(SAMPLE, "rock_apatite.csv"), "-c", os.path.join(SAMPLE, "free.con"),
                    "-o", "prior", "-n", "20000", "-b", "2000", "-j", "2", "--prior-only"],
                   cwd=r.dir, check=True, capture_output=True)
    post, prior = summary(os.path.join(r.dir, "post")), summary(os.path.join(r.dir, "prior"))
    resolved = [t for t in post if (T := true_temperature(t)) is not None and 30 <= T <= 110]
    assert len(resolved) > 50, len(resolved)
    for t in resolved:
        p, q = post[t], prior[t]
        lo, hi = float(p["lo95_C"]), float(p["hi95_C"])
        T = true_temperature(t)
        assert lo <= T <= hi, f"at {t} Ma the true {T:.1f} C lies outside the band [{lo:.1f}, {hi:.1f}]"
        width, prior_width = hi - lo, float(q["hi95_C"]) - float(q["lo95_C"])
        assert width < prior_width, f"at {t} Ma the band ({width:.1f} C) is not narrower than the prior's ({prior_width:.1f} C)"


CASES = [
    dict(name="the true history lies in the 95 % band where the data resolve it",
         tool="histinv",
         args=["-s", os.path.join(SAMPLE, "rock_apatite.csv"), "-c", os.path.join(SAMPLE, "free.con"), "-o", "post",
               "-n", "20000", "-b", "20000", "-j", "2"],
         stderr=None, check=recovered, timeout=1500),
]
