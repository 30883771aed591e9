"""histpred on a study: the samples of a profile, each on the reference
history warmed by the gradient times its depth below the reference, and the
new kinds of data (vitrinite, fission-track grain counts, zircon fission
track, 4He/3He step heating), with the worked values of the physics sheet
(tags [V1.x], [C2.x], [Z3.x]) and the statistics of --fit recomputed from
their definitions; then the refusals of a study's inputs."""

import csv
import io
import math
import os

from harness import close

TOOL = "histpred"
HERE = os.path.dirname(os.path.abspath(__file__))
EXAMPLES = os.path.join(HERE, "..", "..", "examples")

HISTORY = "-80 120\n-30 70\n-20 30\n0 10\n"
PROFILE = (
    "grain,system,sample,elevation_m,radius_um,U_ppm,Th_ppm,dpar_um,lengths_file,age_Ma,age_sd_Ma\n"
    "t1,AHe,top,2000,60,30,20,,,20,1\n"
    "tf,AFT,top,2000,,,,1.9,l.csv,40,3\n"
    "l1,AHe,low,1000,60,30,20,,,10,1\n"
    "lf,AFT,low,1000,,,,1.9,l.csv,30,3\n"
)
LENGTHS = "length_um,c_axis_angle_deg\n14.1,40\n13.2,65\n15.0,20\n12.4,80\n"
TOP = "".join(l for l in PROFILE.splitlines(True) if ",low," not in l)
LOW = "".join(l for l in PROFILE.splitlines(True) if ",top," not in l).replace(",1000,", ",2000,")


def table(text):
    return list(csv.DictReader(io.StringIO(text)))


PREDICTED = ["pred_age_Ma", "ft", "pred_mtl_um", "pred_mtl_sd_um", "loglik"]


def run(r, *args):
    import subprocess
    return subprocess.run([r.exe] + list(args), cwd=r.dir, check=True, capture_output=True, text=True).stdout


def profile_rows(r):
    """The top sample's rows are those of the top sample alone along the
    history; the low sample's, 1000 m below at 20 C/km, those of the same
    grains alone along the history 20 C warmer at every point (the same
    bytes: the path is the same one)."""
    got = {row["grain"]: row for row in table(r.stdout)}
    top = {row["grain"]: row for row in table(run(r, "-t", "h.hst", "-s", "top.csv"))}
    low = {row["grain"]: row for row in table(run(r, "-t", "warm.hst", "-s", "low.csv"))}
    for grain, alone in list(top.items()) + list(low.items()):
        for column in PREDICTED:
            assert got[grain][column] == alone[column], (grain, column, got[grain][column], alone[column])
    # A third column of the history gives the same table as -G.
    assert run(r, "-t", "graded.hst", "-s", "p.csv") == r.stdout
    # A gradient that changes: 0 C/km, then 40 C/km today.
    changing = {row["grain"]: row for row in table(run(r, "-t", "changing.hst", "-s", "p.csv"))}
    shifted = {row["grain"]: row for row in table(run(r, "-t", "changing_low.hst", "-s", "low.csv"))}
    for grain, alone in shifted.items():
        for column in PREDICTED:
            assert changing[grain][column] == alone[column], (grain, column)


def warmed(history, degrees):
    return "".join(f"{t} {float(T) + d:g}\n" for (t, T), d in
                   zip((l.split() for l in history.splitlines()), degrees))


PROFILE_FILES = {
    "p.csv": PROFILE, "top.csv": TOP, "low.csv": LOW, "l.csv": LENGTHS, "h.hst": HISTORY,
    "warm.hst": warmed(HISTORY, [20, 20, 20, 20]),
    "graded.hst": "-80 120 20\n-30 70 20\n-20 30 20\n0 10 20\n",
    "changing.hst": "-80 120 0\n-30 70 0\n-20 30 0\n0 10 40\n",
    # 1000 m below: warmer by 0, 0, 0 and 40 C at the points.
    "changing_low.hst": warmed(HISTORY, [0, 0, 0, 40]),
}

# Galbraith's worked table of the physics sheet: zeta 350 +- 10 yr cm2,
# rho_d 1.2e6 cm-2 counted on 4000 tracks.
EDM = "Ns,Ni\n40,80\n22,25\n65,140\n12,40\n38,45\n"
# Its LA-ICP-MS table: U 12, 8, 20, 5, 14 ppm on 1.0, 0.8, 1.1, 0.9, 0.7e-4 cm2,
# zeta_MS 6.0e-3 Myr ppm cm2.
LA = "Ns,area_cm2,U_ppm\n" + "".join(
    f"{ns},{a}e-4,{u}\n" for ns, a, u in [(40, 1.0, 12), (22, 0.8, 8), (65, 1.1, 20), (12, 0.9, 5), (38, 0.7, 14)])
KINDS = (
    "grain,system,model,dpar_um,counts_file,zeta,zeta_sd,rho_d,Nd,ro_pct,ro_sd_pct\n"
    "edm,AFT,,2.0,edm.csv,350,10,1200000,4000,,\n"
    "la,AFT,,2.0,la.csv,0.006,0.0002,,,,\n"
    "easy,VR,easyro,,,,,,,0.6,0.05\n"
    "basin,VR,basinro,,,,,,,0.6,0.05\n"
)
ISOTHERMAL = "-10 100\n0 100\n"


def counts_and_vitrinite(r):
    """What the counts say alone (pooled and central ages, dispersion:
    [C2.2], [C2.4], [C2.6]) and %Ro after 10 Myr at 100 C: Easy%Ro
    0.6302600143 [V1.2], Basin%Ro 0.5549633384 [V1.9]."""
    rows = {row["grain"]: row for row in table(r.stdout)}
    close(float(rows["edm"]["obs_pooled_age_Ma"]), 111.6636464, rel=1e-9)
    close(float(rows["edm"]["obs_central_age_Ma"]), 115.7387235, rel=1e-9)
    close(float(rows["edm"]["dispersion"]), 0.2512610948, rel=1e-9)
    close(float(rows["la"]["obs_pooled_age_Ma"]), 96.35129633, rel=1e-9)
    close(float(rows["easy"]["pred_ro_pct"]), 0.6302600143, rel=1e-9)
    close(float(rows["basin"]["pred_ro_pct"]), 0.5549633384, rel=1e-9)
    assert rows["easy"]["pred_age_Ma"] == "" and rows["easy"]["ft"] == ""


def fit_of_counts(r):
    """--fit: Pearson's chi-square of each grain's counts against what the
    predicted age makes it hold (external detector: binomial given the
    grain's total; LA-ICP-MS: Poisson), and %Ro's z."""
    predicted = {row["grain"]: row for row in table(run(r, "-t", "iso.hst", "-s", "k.csv"))}
    fit = {(f["grain"], f["statistic"]): f for f in table(r.file("fit.csv"))}
    lam, g = 1.55125e-4, 0.5
    t = float(predicted["edm"]["pred_age_Ma"])
    rr = math.expm1(lam * t) / (lam * g * 350e-6 * 1.2e6)
    theta = rr / (1 + rr)
    x2 = 0
    for line in EDM.splitlines()[1:]:
        ns, ni = map(float, line.split(","))
        m = ns + ni
        x2 += (ns - m * theta) ** 2 / (m * theta * (1 - theta))
    close(float(fit[("edm", "counts_chi2")]["value"]), x2, rel=1e-9)
    assert fit[("edm", "counts_chi2")]["n"] == "5"
    mu_per = math.expm1(lam * t) / (lam * g * 6.0e-3)
    x2 = 0
    for line in LA.splitlines()[1:]:
        ns, area, u = map(float, line.split(","))
        mu = mu_per * area * u
        x2 += (ns - mu) ** 2 / mu
    close(float(fit[("la", "counts_chi2")]["value"]), x2, rel=1e-9)
    ro = float(predicted["easy"]["pred_ro_pct"])
    close(float(fit[("easy", "ro_z")]["value"]), (ro - 0.6) / 0.05, rel=1e-9)


def zircon(r):
    """A zircon FT age along 350 -> 0 C in 50 Myr: the converged value of the
    sheet's cohorts formed inside their step, 39.9296 Ma [Z3.7b], within
    1e-3; its lengths shorter than l0 = 11.17 um."""
    row = table(r.stdout)[0]
    close(float(row["pred_age_Ma"]), 39.92959516, rel=1e-3)
    assert 9 < float(row["pred_mtl_um"]) < 11.17


def ratios(r):
    """The ratio evolution of the example's 4He/3He grain: the observed R of
    each step recomputed from its amounts (step 4He/3He over the bulk
    ratio), the cumulative 3He fraction rising to 1 at fusion, and --fit's
    chi-square of the steps recomputed from the rows."""
    steps = table(open(os.path.join(EXAMPLES, "data", "steps.csv")).read())
    he3 = [float(s["He3"]) for s in steps]
    he4 = [float(s["He4"]) for s in steps]
    bulk = sum(he4) / sum(he3)
    rows = table(r.file("r.csv"))
    assert len(rows) == len(steps) and rows[-1]["step"] == "fusion"
    f3 = [float(x["f3_cum"]) for x in rows]
    assert all(a < b for a, b in zip(f3, f3[1:])) and abs(f3[-1] - 1) < 1e-12
    x2 = 0
    for k, row in enumerate(rows):
        obs = he4[k] / he3[k] / bulk
        close(float(row["R_obs"]), obs, rel=1e-9)
        sd = obs * math.hypot(float(steps[k]["He3_sd"]) / he3[k], float(steps[k]["He4_sd"]) / he4[k])
        close(float(row["R_obs_sd"]), sd, rel=1e-9)
        x2 += ((float(row["R_pred"]) - obs) / sd) ** 2
    fit = {(f["grain"], f["statistic"]): f for f in table(r.file("fit.csv"))}
    close(float(fit[("ahe-33", "ratio_chi2")]["value"]), x2, rel=1e-6)
    assert fit[("ahe-33", "ratio_chi2")]["n"] == str(len(steps))


def example_files(folder, names):
    out = {}
    for name in names:
        with open(os.path.join(EXAMPLES, folder, name), "rb") as f:
            out[name] = f.read()
    return out


def case(name, args, files=None, **kw):
    return dict(name=name, tool=TOOL, args=args, files=files or {}, **kw)


def refused(name, args, files, message):
    return case(name, args, files, status=1, stdout="", stderr=f"histpred: {message}\n")


DATA = example_files("data", ["data.csv", "data_truth.hst", "edm_counts.csv", "la_counts.csv", "zft_lengths.csv",
                              "steps.csv"])

CASES = [
    case("a profile: each sample on the reference history warmed by the gradient",
         ["-t", "h.hst", "-s", "p.csv", "-G", "20"], PROFILE_FILES, check=profile_rows),
    case("counts alone and vitrinite: the sheet's worked values", ["-t", "iso.hst", "-s", "k.csv"],
         {"k.csv": KINDS, "edm.csv": EDM, "la.csv": LA, "iso.hst": ISOTHERMAL}, check=counts_and_vitrinite),
    case("--fit of counts and vitrinite", ["-t", "iso.hst", "-s", "k.csv", "--fit", "fit.csv", "-o", "p.csv"],
         {"k.csv": KINDS, "edm.csv": EDM, "la.csv": LA, "iso.hst": ISOTHERMAL}, check=fit_of_counts),
    case("zircon fission track along linear cooling", ["-t", "lin.hst", "-s", "z.csv"],
         {"z.csv": "grain,system,model\nz1,ZFT,guenthner2013\n", "lin.hst": "-50 350\n0 0\n"}, check=zircon),
    case("4He/3He: the ratio evolution and its fit", ["-t", "data_truth.hst", "-s", "data.csv", "-R", "r.csv",
                                                      "--fit", "fit.csv", "-o", "p.csv"], DATA, check=ratios),
    refused("a profile without a gradient", ["-t", "h.hst", "-s", "p.csv"], PROFILE_FILES,
            "p.csv: 2 samples at different positions (a profile): give the geothermal gradient with -G (C/km) or "
            "as a third column of the history"),
    refused("a gradient for one sample", ["-t", "h.hst", "-s", "top.csv", "-G", "25"], PROFILE_FILES,
            "top.csv: one sample (or samples at one position): a gradient (-G) needs a profile of samples at "
            "several positions"),
    refused("two gradients", ["-t", "graded.hst", "-s", "p.csv", "-G", "25"], PROFILE_FILES,
            "the gradient is given twice: by -G and by the third column of graded.hst"),
    refused("a negative gradient in the history", ["-t", "neg.hst", "-s", "p.csv"],
            dict(PROFILE_FILES, **{"neg.hst": "-80 120 20\n-30 70 -5\n0 10 20\n"}),
            "neg.hst:2: point 2: the geothermal gradient must lie between 0 and 500 C/km, found -5"),
    refused("negative counts", ["-t", "iso.hst", "-s", "k.csv"],
            {"k.csv": KINDS, "edm.csv": "Ns,Ni\n40,80\n22,-25\n", "la.csv": LA, "iso.hst": ISOTHERMAL},
            'edm.csv:3:2: Ni: a track count must be at least 0, found "-25"'),
    refused("no track in any grain", ["-t", "iso.hst", "-s", "k.csv"],
            {"k.csv": KINDS, "edm.csv": "Ns,Ni\n0,0\n0,0\n", "la.csv": LA, "iso.hst": ISOTHERMAL},
            "edm.csv: Ns, Ni: every grain has Ns = Ni = 0: the counts carry no information"),
    refused("%Ro out of the law's range", ["-t", "iso.hst", "-s", "v.csv"],
            {"v.csv": "grain,system,ro_pct,ro_sd_pct\nv,VR,-0.3,0.05\n", "iso.hst": ISOTHERMAL},
            'v.csv:2:3: ro_pct: %Ro must be above 0 %, found "-0.3"'),
    refused("an unknown system", ["-t", "iso.hst", "-s", "v.csv"],
            {"v.csv": "grain,system,ro_pct,ro_sd_pct\nv,XR,0.3,0.05\n", "iso.hst": ISOTHERMAL},
            'v.csv:2:2: system: every row takes AHe, ZHe, AFT, ZFT or VR, found "XR"'),
    refused("a step-heating table of running totals", ["-t", "iso.hst", "-s", "a.csv"],
            {"a.csv": "grain,system,radius_um,U_ppm,Th_ppm,steps_file\na,AHe,60,10,10,s.txt\n",
             "s.txt": "T_C,duration_min,He3,He3_sd,He4,He4_sd\n250,30,1,0.1,1,0.1\n260,30,2,0.1,2,0.1\n"
                      "270,30,3,0.1,3,0.1\n280,30,4,0.1,4,0.1\n", "iso.hst": ISOTHERMAL},
            "s.txt: He3, He4: the amounts never decrease from the first line to the last, and the last (4 3He) is "
            "less than the sum of those before it (6): they look like running totals; the file gives each step's "
            "own release"),
    refused("a 4He/3He experiment in a slab", ["-t", "iso.hst", "-s", "a.csv"],
            {"a.csv": "grain,system,geometry,radius_um,U_ppm,Th_ppm,steps_file\na,AHe,slab,60,10,10,s.txt\n",
             "s.txt": "T_C,duration_min,He3,He3_sd,He4,He4_sd\n250,30,4,0.1,4,0.1\n260,30,3,0.1,3,0.1\n"
                      ",,2,0.1,2,0.1\n", "iso.hst": ISOTHERMAL},
            "a.csv:2: grain a: a 4He/3He experiment (steps_file) is modelled in a sphere: give the grain's "
            "equivalent-sphere radius with geometry sphere"),
]
