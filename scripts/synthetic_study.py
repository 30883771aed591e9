#!/usr/bin/env python3
"""Makes the synthetic examples of a study from histpred's predictions along
known histories, with errors drawn from a fixed seed.

Usage: synthetic_study.py HISTPRED profile FOLDER
       synthetic_study.py HISTPRED data FOLDER

profile: three samples down a valley wall (2400, 1900 and 1400 m), each with
three apatite He grains, the top and bottom ones with an AFT datum and 100
confined tracks with angles, along the reference history profile_truth.hst
and a geothermal gradient of 25 C/km (FOLDER/profile.csv, lengths files),
without noise: the ages are the predictions, the tracks the quantiles of the
predicted distribution.

data: a sediment deposited, buried and exhumed (data_truth.hst; the
history starts at the deposition, where the vitrinite starts to mature and
the grains to keep tracks and He): vitrinite
reflectance, AFT grain counts by the external detector and by LA-ICP-MS,
a zircon FT age with lengths, and an apatite He grain with a 4He/3He
step-heating table (FOLDER/data.csv, its counts, steps and length files);
and the vitrinite with the detector counts alone (FOLDER/basin.csv), the
sample the basin inversion recovers its history from.

Errors (data): He ages 5 %, AFT and ZFT ages 7 %, %Ro 0.04; counts are Poisson
(binomial given the grain's total for the external detector); the lengths
are drawn from the predicted distribution; the step-heating amounts carry
2 % Gaussian errors."""

import csv
import io
import math
import os
import random
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from synthetic_sample import draw_tracks, ellipse_length  # noqa: E402

LAMBDA = 1.55125e-4      # 238U, 1/Myr
ZETA, RHO_D, ND = 350.0, 1.2e6, 4000
ZETA_LA = 6.0e-3


def histpred(exe, history, sample, *extra):
    run = subprocess.run([exe, "-t", history, "-s", sample] + list(extra), capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit(run.stderr)
    return run.stdout


def rows_of(text):
    return list(csv.DictReader(io.StringIO(text)))


def write(path, text):
    with open(path, "w") as f:
        f.write(text)


def write_history(path, points, note):
    # The history format ends its data at the first word: the note follows.
    write(path, "".join(" ".join(f"{v:g}" for v in p) + "\n" for p in points) + f"\n{note}\n")


def length_grid(exe, history, sample, extra=()):
    with tempfile.TemporaryDirectory() as tmp:
        grid = os.path.join(tmp, "grid.csv")
        histpred(exe, history, sample, "-L", grid, *extra)
        with open(grid) as f:
            table = list(csv.DictReader(f))
    grids = {}
    for r in table:
        grids.setdefault(r["grain"], []).append((float(r["length_um"]), float(r["density"])))
    return grids


def write_tracks(path, tracks):
    write(path, "length_um,c_axis_angle_deg\n" + "".join(f"{l:.2f},{a:.1f}\n" for l, a in tracks))


def poisson(rng, mu):
    # Knuth's product of uniforms, in pieces of at most 500 so as not to
    # underflow.
    n = 0
    while mu > 0:
        part, mu = min(mu, 500.0), mu - min(mu, 500.0)
        limit, p = math.exp(-part), 1.0
        while True:
            p *= rng.random()
            if p <= limit:
                break
            n += 1
    return n


def quantile_tracks(grid, n=100):
    """n tracks without noise: the projected lengths at the quantiles
    (i + 1/2)/n of the predicted distribution, each at an angle of an evenly
    spread (golden-ratio) sequence of cos(angle), isotropic in 3-D, and the
    raw length that projects to it."""
    lengths, density = zip(*grid)
    cdf, total = [0.0], 0.0
    for k in range(1, len(lengths)):
        total += 0.5 * (density[k] + density[k - 1]) * (lengths[k] - lengths[k - 1])
        cdf.append(total)
    tracks = []
    for i in range(n):
        u = (i + 0.5) / n * total
        k = next(j for j in range(1, len(cdf)) if cdf[j] >= u)
        lc = lengths[k - 1] + (u - cdf[k - 1]) / (cdf[k] - cdf[k - 1]) * (lengths[k] - lengths[k - 1])
        theta = math.degrees(math.acos((0.5 + i * 0.6180339887498949) % 1.0))
        # Off the ellipse (accelerated length reduction of short tracks at
        # high angle): at the angle where it starts.
        if lc <= 12.96:
            theta = min(theta, 0.304 * math.exp(0.439 * lc) - 0.5)
        tracks.append((ellipse_length(lc, theta), theta))
    return tracks


def profile(exe, folder):
    truth = [(-100, 150), (-60, 125), (0, 10)]
    history = os.path.join(folder, "profile_truth.hst")
    write_history(history, truth, "The reference history of the synthetic profile: that of its top sample, "
                                  "the others hotter by the gradient (constant).")
    header = "grain,system,sample,elevation_m,radius_um,U_ppm,Th_ppm,Sm_ppm,dpar_um,lengths_file\n"
    grains = []
    for sample, z in [("VW-1", 2400), ("VW-2", 1900), ("VW-3", 1400)]:
        for k, (radius, u, th) in enumerate([(45, 12, 30), (65, 40, 60), (90, 95, 40)]):
            grains.append(f"{sample}-a{k + 1},AHe,{sample},{z},{radius},{u},{th},100,,\n")
        if sample != "VW-2":
            grains.append(f"{sample}-AFT,AFT,{sample},{z},,,,,1.8,{sample}_lengths.csv\n")
    with tempfile.TemporaryDirectory() as tmp:
        template = os.path.join(tmp, "template.csv")
        write(template, header + "".join(grains))
        for s in ["VW-1", "VW-3"]:
            write(os.path.join(tmp, f"{s}_lengths.csv"), "length_um,c_axis_angle_deg\n14,30\n")
        pred = rows_of(histpred(exe, history, template, "-G", "25"))
        grids = length_grid(exe, history, template, ("-G", "25"))
    # Without noise: the ages are the predictions (with the 1-sigma of
    # measured ages), the tracks the quantiles of the predicted distribution,
    # so that the recovery of the history tests the inversion, not a draw.
    out = []
    for r in pred:
        age = float(r["pred_age_Ma"])
        sd = (0.07 if r["system"] == "AFT" else 0.05) * age
        r["age_Ma"] = f"{age:.2f}"
        r["age_sd_Ma"] = f"{sd:.2f}"
        out.append(r)
        if r["system"] == "AFT":
            write_tracks(os.path.join(folder, r["lengths_file"]), quantile_tracks(grids[r["grain"]]))
    fields = ["grain", "system", "sample", "elevation_m", "radius_um", "U_ppm", "Th_ppm", "Sm_ppm", "dpar_um",
              "lengths_file", "age_Ma", "age_sd_Ma"]
    text = io.StringIO()
    text.write("# Synthetic profile VW: three samples down a valley wall, predicted by histpred along\n"
               "# profile_truth.hst with a gradient of 25 C/km, without noise (scripts/synthetic_study.py).\n")
    w = csv.DictWriter(text, fieldnames=fields, extrasaction="ignore", lineterminator="\n")
    w.writeheader()
    w.writerows(out)
    write(os.path.join(folder, "profile.csv"), text.getvalue())


LAB = [220 + 10 * k for k in range(21)]


def data(exe, folder):
    rng = random.Random(20261213)
    truth = [(-100, 20), (-40, 130), (-30, 125), (0, 20)]
    history = os.path.join(folder, "data_truth.hst")
    write_history(history, truth, "The history of the synthetic basin sample: deposition at the surface, burial "
                                  "under a growing pile of sediment, then exhumation.")
    header = ("grain,system,model,radius_um,U_ppm,Th_ppm,dpar_um,lengths_file,counts_file,zeta,zeta_sd,rho_d,Nd,"
              "steps_file,ro_pct,ro_sd_pct\n")
    rows = ("vr-1,VR,easyro,,,,,,,,,,,,0.5,0.05\n"
            "aft-edm,AFT,,,,,2.0,,edm_counts.csv,350,10,1200000,4000,,,\n"
            "aft-la,AFT,,,,,2.0,,la_counts.csv,0.006,0.0002,,,,,\n"
            "zft-1,ZFT,guenthner2013,,,,,zft_lengths.csv,,,,,,,,\n"
            "ahe-33,AHe,,60,25,20,,,,,,,,steps.csv,,\n")
    with tempfile.TemporaryDirectory() as tmp:
        template = os.path.join(tmp, "template.csv")
        write(template, header + rows)
        write(os.path.join(tmp, "edm_counts.csv"), "Ns,Ni\n10,20\n")
        write(os.path.join(tmp, "la_counts.csv"), "Ns,area_cm2,U_ppm\n10,1e-4,10\n")
        write(os.path.join(tmp, "zft_lengths.csv"), "length_um\n10.5\n")
        write(os.path.join(tmp, "steps.csv"), "T_C,duration_min,He3,He3_sd,He4,He4_sd\n"
              + "".join(f"{T},30,{30 - k},0.1,{30 - k},0.1\n" for k, T in enumerate(LAB)) + ",,5,0.1,5,0.1\n")
        ratios = os.path.join(tmp, "ratios.csv")
        pred = {r["grain"]: r for r in rows_of(histpred(exe, history, template, "-R", ratios))}
        with open(ratios) as f:
            evolution = list(csv.DictReader(f))
    # Vitrinite.
    ro = float(pred["vr-1"]["pred_ro_pct"])
    ro_obs = f"{rng.gauss(ro, 0.04):.3f}"
    # AFT counts: the pooled age is the model's; each grain has its own U.
    age = float(pred["aft-edm"]["pred_age_Ma"])
    r = math.expm1(LAMBDA * age) / (LAMBDA * 0.5 * ZETA * 1e-6 * RHO_D)
    theta = r / (1 + r)
    edm = ["Ns,Ni"]
    for _ in range(20):
        m = rng.randint(30, 250)
        ns = sum(rng.random() < theta for _ in range(m))
        edm.append(f"{ns},{m - ns}")
    write(os.path.join(folder, "edm_counts.csv"), "\n".join(edm) + "\n")
    la = ["Ns,area_cm2,U_ppm"]
    for _ in range(20):
        area, u = rng.uniform(0.6e-4, 1.4e-4), rng.uniform(5, 40)
        mu = math.expm1(LAMBDA * age) * area * u / (LAMBDA * 0.5 * ZETA_LA)
        la.append(f"{poisson(rng, mu)},{area:.3e},{u:.1f}")
    write(os.path.join(folder, "la_counts.csv"), "\n".join(la) + "\n")
    # Zircon FT: the age with 7 %, 60 lengths about the predicted mean and SD.
    zft = float(pred["zft-1"]["pred_age_Ma"])
    mean, sd = float(pred["zft-1"]["pred_mtl_um"]), float(pred["zft-1"]["pred_mtl_sd_um"])
    spread = math.hypot(sd, 0.8)
    write(os.path.join(folder, "zft_lengths.csv"),
          "length_um\n" + "".join(f"{rng.gauss(mean, spread):.2f}\n" for _ in range(60)))
    # Step heating: 3He released as predicted, 4He as the predicted ratio
    # times the bulk 4He/3He (100), each with a 2 % error.
    lines = ["T_C,duration_min,He3,He3_sd,He4,He4_sd"]
    before = 0.0
    for k, e in enumerate(evolution):
        f3 = float(e["f3_cum"]) - before
        before = float(e["f3_cum"])
        he3, he4 = 1000 * f3, 1000 * f3 * 100 * float(e["R_pred"])
        o3, o4 = rng.gauss(he3, 0.02 * he3), rng.gauss(he4, 0.02 * he4)
        T = "" if e["step"] == "fusion" else str(LAB[k])
        duration = "" if e["step"] == "fusion" else "30"
        lines.append(f"{T},{duration},{o3:.4g},{0.02 * he3:.3g},{o4:.4g},{0.02 * he4:.3g}")
    write(os.path.join(folder, "steps.csv"), "\n".join(lines) + "\n")
    he_age = float(pred["ahe-33"]["pred_age_Ma"])
    he = f"{rng.gauss(he_age, 0.05 * he_age):.2f},{0.05 * he_age:.2f}"
    zage = f"{rng.gauss(zft, 0.07 * zft):.1f},{0.07 * zft:.1f}"
    head = ("# Synthetic basin sample: predicted by histpred along data_truth.hst, with errors drawn from a\n"
            "# fixed seed (scripts/synthetic_study.py).\n")
    full = (header.rstrip("\n") + ",age_Ma,age_sd_Ma\n"
            f"vr-1,VR,easyro,,,,,,,,,,,,{ro_obs},0.04,,\n"
            "aft-edm,AFT,,,,,2.0,,edm_counts.csv,350,10,1200000,4000,,,,,\n"
            "aft-la,AFT,,,,,2.0,,la_counts.csv,0.006,0.0002,,,,,,,\n"
            f"zft-1,ZFT,guenthner2013,,,,,zft_lengths.csv,,,,,,,,,{zage}\n"
            f"ahe-33,AHe,,60,25,20,,,,,,,,steps.csv,,,{he}\n")
    write(os.path.join(folder, "data.csv"), head + full)
    basin = ("grain,system,model,dpar_um,counts_file,zeta,zeta_sd,rho_d,Nd,ro_pct,ro_sd_pct\n"
             f"vr-1,VR,easyro,,,,,,,{ro_obs},0.04\n"
             "aft-edm,AFT,,2.0,edm_counts.csv,350,10,1200000,4000,,\n")
    write(os.path.join(folder, "basin.csv"), head.replace("Synthetic basin sample", "Synthetic basin sample "
                                                          "(vitrinite and AFT counts)") + basin)


def main():
    exe, what, folder = sys.argv[1:4]
    {"profile": profile, "data": data}[what](exe, folder)


if __name__ == "__main__":
    main()
