"""histinv recovers what a study's synthetic data were made from:

- the profile VW (examples/profile: three samples down a valley wall,
  predicted along profile_truth.hst with a gradient of 25 C/km, without
  noise), inverted with the gradient free on [10, 50] C/km: the true paths
  of the top and bottom samples lie inside their 95 % bands where the data
  resolve them, and the 95 % interval of today's gradient holds 25 and is
  much narrower than the prior's;
- the basin sample (examples/data/basin.csv: vitrinite reflectance and AFT
  grain counts, predicted along data_truth.hst, deposition, burial and
  exhumation): the true path lies inside the 95 % band wherever the data
  narrow the band to less than half the prior's;
- a grain whose U, Th and Sm were given 30 % too high, with eU_rsd 0.3: the
  posterior of its eU factor moves from the stated 1 towards the truth,
  1/1.3, which its 95 % interval holds.

Where the data resolve a history: for the apatite systems, where the true
temperature lies between 110 and 30 C (as in histinv_recovery.py); for the
basin sample, where the posterior band is less than half as wide as the
prior's."""

import csv
import os
import subprocess

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
EXAMPLES = os.path.join(ROOT, "examples")


def read_history(path):
    points = []
    with open(path) as f:
        for line in f:
            words = line.split()
            try:
                points.append((float(words[0]), float(words[1])))
            except (IndexError, ValueError):
                break
    return points


def temperature(points, t):
    for (a, Ta), (b, Tb) in zip(points, points[1:]):
        if a <= t <= b:
            return Ta + (Tb - Ta) * (t - a) / (b - a)
    return None


def rows(path):
    with open(path) as f:
        return list(csv.DictReader(f))


def bands(folder, sample=None):
    out = {}
    for r in rows(os.path.join(folder, "summary.csv")):
        if (sample is None or r["sample"] == sample) and r["lo95_C"]:
            out[float(r["time_Ma"])] = (float(r["lo95_C"]), float(r["hi95_C"]))
    return out


def run(r, *args):
    subprocess.run([r.exe] + list(args), cwd=r.dir, check=True, capture_output=True, timeout=1500)


def profile_recovered(r):
    truth = read_history(os.path.join(EXAMPLES, "profile", "profile_truth.hst"))
    for sample, dz in [("VW-1", 0), ("VW-3", 1000)]:
        band = bands(os.path.join(r.dir, "post"), sample)
        resolved = 0
        for t, (lo, hi) in band.items():
            T = temperature(truth, t)
            if T is None:
                continue
            T += 25 * dz / 1000
            if 30 <= T <= 110:
                resolved += 1
                assert lo <= T <= hi, f"{sample} at {t} Ma: the true {T:.1f} C lies outside [{lo:.1f}, {hi:.1f}]"
        assert resolved > 40, (sample, resolved)
    run(r, "-s", os.path.join(EXAMPLES, "profile", "profile.csv"), "-c",
        os.path.join(EXAMPLES, "profile", "profile.con"), "-o", "prior", "-n", "20000", "-b", "2000", "-j", "2",
        "--prior-only", "--quiet")
    post, prior = rows(os.path.join(r.dir, "post", "gradient.csv"))[-1], rows(
        os.path.join(r.dir, "prior", "gradient.csv"))[-1]
    lo, hi = float(post["lo95_C_per_km"]), float(post["hi95_C_per_km"])
    assert lo <= 25 <= hi, (lo, hi)
    prior_width = float(prior["hi95_C_per_km"]) - float(prior["lo95_C_per_km"])
    assert hi - lo < 0.5 * prior_width, (hi - lo, prior_width)


def basin_recovered(r):
    truth = read_history(os.path.join(EXAMPLES, "data", "data_truth.hst"))
    run(r, "-s", os.path.join(EXAMPLES, "data", "basin.csv"), "-c", os.path.join(EXAMPLES, "data", "basin.con"),
        "-o", "prior", "-n", "20000", "-b", "2000", "-j", "2", "--prior-only", "--quiet")
    post, prior = bands(os.path.join(r.dir, "post")), bands(os.path.join(r.dir, "prior"))
    resolved = 0
    for t, (lo, hi) in post.items():
        plo, phi = prior[t]
        if hi - lo < 0.5 * (phi - plo):
            resolved += 1
            T = temperature(truth, t)
            assert lo <= T <= hi, f"at {t} Ma the true {T:.1f} C lies outside [{lo:.1f}, {hi:.1f}]"
    assert resolved > 20, resolved


def eU_recovered(r):
    row = next(x for x in rows(os.path.join(r.dir, "post", "predictions.csv")) if x["grain"] == "KB07-a4")
    mean, lo, hi = float(row["post_eU_factor"]), float(row["post_lo95_eU_factor"]), float(row["post_hi95_eU_factor"])
    truth = 1 / 1.3
    assert float(row["measured_eU_factor"]) == 1
    # The grain's age alone informs its eU (the others set the path): the
    # posterior is broad (its 1-sigma about 0.2), its mean several of its
    # Monte Carlo errors (0.02) below the stated 1.
    assert mean < 0.95, f"the posterior mean {mean:.3f} has not moved from 1 towards {truth:.3f}"
    assert lo <= truth <= hi, (lo, hi)


def high_eU_sample():
    """KB-07's apatite grains, grain a4's U, Th and Sm 30 % too high, with an
    eU uncertainty of 30 %; the other grains exact."""
    with open(os.path.join(EXAMPLES, "sample", "rock_apatite.csv")) as f:
        lines = [l for l in f.read().splitlines() if not l.startswith("#")]
    out = [lines[0] + ",eU_rsd"]
    for line in lines[1:]:
        cells = line.split(",")
        if cells[0] == "KB07-a4":
            for k in (3, 4, 5):
                cells[k] = f"{float(cells[k]) * 1.3:.2f}"
            out.append(",".join(cells) + ",0.3")
        else:
            out.append(line + ",")
    return "\n".join(out) + "\n"


def kb07_files():
    out = {"high_eU.csv": high_eU_sample()}
    for name in ["rock_lengths.csv", "free.con"]:
        with open(os.path.join(EXAMPLES, "sample", name)) as f:
            out[name] = f.read()
    return out


CASES = [
    dict(name="a profile: the true paths in their bands, today's gradient recovered", tool="histinv",
         args=["-s", os.path.join(EXAMPLES, "profile", "profile.csv"), "-c",
               os.path.join(EXAMPLES, "profile", "profile.con"), "-o", "post", "-n", "15000", "-b", "15000", "-j", "2",
               "--quiet"],
         stderr=None, check=profile_recovered, timeout=1500),
    dict(name="vitrinite and AFT counts: the burial and exhumation in the band", tool="histinv",
         args=["-s", os.path.join(EXAMPLES, "data", "basin.csv"), "-c", os.path.join(EXAMPLES, "data", "basin.con"),
               "-o", "post", "-n", "20000", "-b", "20000", "-j", "2", "--quiet"],
         stderr=None, check=basin_recovered, timeout=1500),
    dict(name="a grain's eU given 30 % too high moves towards the truth", tool="histinv",
         args=["-s", "high_eU.csv", "-c", "free.con", "-o", "post", "-n", "10000", "-b", "10000", "-j", "2",
               "--quiet"],
         files=kb07_files(), stderr=None, check=eU_recovered, timeout=1500),
]
