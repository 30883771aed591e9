#!/usr/bin/env python3
"""Makes a synthetic sample: the predictions of histpred along a known
history, with Gaussian errors drawn from a fixed seed.

Usage: synthetic_sample.py HISTPRED HISTORY TEMPLATE.csv OUT.csv LENGTHS.csv [APATITE.csv]

TEMPLATE.csv is a sample without observations; its AFT row names a length
file with angles, so that histpred predicts c-axis projected lengths. The
output sample has each He age with a 1-sigma error of 5 % (AFT: 7 %) and the
observed age drawn from N(predicted, sigma); LENGTHS.csv holds 100 confined
tracks drawn from the predicted projected length distribution, each given an
angle to the c axis and the length that projects to it (the ellipse of
Donelick et al. 1999). APATITE.csv, when given, receives the same sample
without its zircon data."""

import csv
import io
import math
import os
import random
import subprocess
import sys
import tempfile


def ellipse_length(lc, theta_deg):
    """Length at angle theta whose c-axis projection is lc (ellipse branch)."""
    la = 1.632 * lc - 10.879
    th = math.radians(theta_deg)
    return 1.0 / math.sqrt((math.cos(th) / lc) ** 2 + (math.sin(th) / la) ** 2)


def draw_tracks(grid, rng, n=100):
    lengths, density = zip(*grid)
    cdf, total = [], 0.0
    for k in range(1, len(lengths)):
        total += 0.5 * (density[k] + density[k - 1]) * (lengths[k] - lengths[k - 1])
        cdf.append(total)
    tracks = []
    while len(tracks) < n:
        u = rng.random() * total
        k = next(i for i, c in enumerate(cdf) if c >= u)
        lc = lengths[k] + rng.random() * (lengths[k + 1] - lengths[k])
        theta = math.degrees(math.acos(rng.random()))   # isotropic in 3-D
        # Short tracks at high angle lie off the ellipse (accelerated length
        # reduction): keep such draws at the angle where it starts.
        if lc <= 12.96:
            theta = min(theta, 0.304 * math.exp(0.439 * lc) - 0.5)
        if lc <= 10.879 / 1.632 + 0.5 or theta < 0:
            continue
        tracks.append((ellipse_length(lc, theta), theta))
    return tracks


def write_sample(path, history, fields, rows):
    with open(path, "w", newline="") as f:
        f.write("# Synthetic sample KB-07: ages and lengths predicted along "
                f"{os.path.basename(history)}, with errors drawn from a fixed seed\n"
                "# (scripts/synthetic_sample.py).\n")
        w = csv.DictWriter(f, fieldnames=fields, extrasaction="ignore", lineterminator="\n")
        w.writeheader()
        w.writerows(rows)


def main():
    histpred, history, template, out_csv, out_lengths = sys.argv[1:6]
    apatite_csv = sys.argv[6] if len(sys.argv) > 6 else None
    rng = random.Random(20261212)
    with tempfile.TemporaryDirectory() as tmp:
        grid_file = os.path.join(tmp, "grid.csv")
        pred = subprocess.run([histpred, "-t", history, "-s", template, "-L", grid_file],
                              check=True, capture_output=True, text=True).stdout
        with open(grid_file) as f:
            grid = [(float(r["length_um"]), float(r["density"])) for r in csv.DictReader(f)]
    rows = list(csv.DictReader(io.StringIO(pred)))
    fields = [f for f in rows[0].keys() if not f.startswith("pred_") and f not in ("ft", "loglik")]
    fields += ["age_Ma", "age_sd_Ma"]
    for r in rows:
        age = float(r["pred_age_Ma"])
        sd = (0.07 if r["system"] == "AFT" else 0.05) * age
        r["age_Ma"] = f"{rng.gauss(age, sd):.2f}"
        r["age_sd_Ma"] = f"{sd:.2f}"
        if r["system"] == "AFT":
            r["lengths_file"] = os.path.basename(out_lengths)
    write_sample(out_csv, history, fields, rows)
    if apatite_csv:
        write_sample(apatite_csv, history, fields, [r for r in rows if r["system"] != "ZHe"])
    with open(out_lengths, "w") as f:
        f.write("length_um,c_axis_angle_deg\n")
        for length, theta in draw_tracks(grid, rng):
            f.write(f"{length:.2f},{theta:.1f}\n")


if __name__ == "__main__":
    main()
