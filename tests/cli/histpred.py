"""histpred: the documented columns, one row per datum, the length
densities, --no-normalise, the output files, and every refusal of the
sample, length and history files, each naming the file, the line and the
column. Expected values come from the closed forms of a grain held cold."""

import csv
import io
import math
import subprocess

from harness import close

TOOL = "histpred"

# Held at -40 C for 100 Myr: He diffuses out of neither mineral in any
# measurable amount, so each raw age is that of a closed grain that keeps
# FT_i of the alphas of each chain.
COLD = "-100 -40\n0 -40\n"
COOLING = "-80 120\n-20 30\n0 10\n"

SAMPLE = (
    "# a comment line, then the header in its own order and case\n"
    "Grain,system,radius_um,u_ppm,Th_ppm,Sm_ppm,dpar_um,age_Ma,age_sd_Ma,lengths_file\n"
    "ap1,AHe,60,10,10,,,70,3.5,\n"
    "ap2,AHe,35,40,5,200,,,,\n"
    "zr1,ZHe,50,300,100,,,90,4,\n"
    "ft1,AFT,,,,,2.0,55,5,\"len,gths.txt\"\n"
)
LENGTHS = "length_um,c_axis_angle_deg\n14.1,40\n13.2,65\n15.0,20\n12.4,80\n"

NA = 6.02214076e23
LAMBDA = {"U238": 1.55125e-4, "U235": 9.8485e-4, "Th232": 4.9475e-5, "Sm147": 6.54e-6}
ALPHAS = {"U238": 8, "U235": 7, "Th232": 6, "Sm147": 1}
STOP = {"apatite": {"U238": 18.81, "U235": 21.80, "Th232": 22.25, "Sm147": 5.93},
        "zircon": {"U238": 15.55, "U235": 18.05, "Th232": 18.43, "Sm147": 4.76}}


def atoms(U, Th, Sm):
    """Atoms per gram: total U split by the atom ratio 137.818, 147Sm 14.99 % of Sm."""
    mu = (137.818 * 238.0507884 + 235.0439299) / 138.818
    nu = U * 1e-6 * NA / mu
    return {"U238": nu * 137.818 / 138.818, "U235": nu / 138.818,
            "Th232": Th * 1e-6 * NA / 232.0380553, "Sm147": 0.1499 * Sm * 1e-6 * NA / 150.36}


def ft_sphere(S, R):
    x = S / R
    return 1 - 0.75 * x + x ** 3 / 16


def closed_grain(mineral, R, U, Th, Sm, t):
    """Raw age and production-weighted FT of a grain closed for t Myr."""
    N = atoms(U, Th, Sm)
    ft = {k: ft_sphere(STOP[mineral][k], R) for k in N}
    he = sum(ALPHAS[k] * ft[k] * N[k] * math.expm1(LAMBDA[k] * t) for k in N)
    rate = sum(ALPHAS[k] * LAMBDA[k] * N[k] for k in N)
    age = he / rate
    for _ in range(50):
        f = sum(ALPHAS[k] * N[k] * math.expm1(LAMBDA[k] * age) for k in N) - he
        age -= f / sum(ALPHAS[k] * LAMBDA[k] * N[k] * math.exp(LAMBDA[k] * age) for k in N)
    weighted = sum(ALPHAS[k] * LAMBDA[k] * N[k] * ft[k] for k in N) / rate
    return age, weighted


def gaussian_loglik(pred, obs, sd):
    return -0.5 * (math.log(2 * math.pi * sd * sd) + (pred - obs) ** 2 / (sd * sd))


def rows(text):
    return list(csv.DictReader(io.StringIO(text)))


HEADER = ("Grain,system,radius_um,u_ppm,Th_ppm,Sm_ppm,dpar_um,age_Ma,age_sd_Ma,lengths_file,"
          "pred_age_Ma,ft,pred_mtl_um,pred_mtl_sd_um,loglik")


def cold_predictions(r):
    lines = r.stdout.splitlines()
    assert lines[0] == HEADER, lines[0]
    got = rows(r.stdout)
    assert [g["Grain"] for g in got] == ["ap1", "ap2", "zr1", "ft1"]
    # The sample's own cells come back as written (the quoted one quoted).
    assert lines[4].startswith('ft1,AFT,,,,,2.0,55,5,"len,gths.txt",'), lines[4]
    for g, (mineral, R, U, Th, Sm) in zip(got[:3], [("apatite", 60, 10, 10, 0), ("apatite", 35, 40, 5, 200),
                                                    ("zircon", 50, 300, 100, 0)]):
        age, ft = closed_grain(mineral, R, U, Th, Sm, 100)
        close(float(g["pred_age_Ma"]), age, rel=1e-4)
        close(float(g["ft"]), ft, rel=1e-9)
        assert g["pred_mtl_um"] == "" and g["pred_mtl_sd_um"] == ""
    close(float(got[0]["loglik"]), gaussian_loglik(float(got[0]["pred_age_Ma"]), 70, 3.5), abs_=1e-8)
    assert got[1]["loglik"] == "", "no observation, no likelihood"
    ft = got[3]
    assert ft["ft"] == ""
    # Barely annealed at -40 C: long tracks, a projected l0 of 16.1 + 0.205 Dpar.
    assert 15.0 < float(ft["pred_mtl_um"]) < 16.1 + 0.205 * 2.0
    assert ft["loglik"] != ""


def length_density(text):
    """-L: 201 rows per AFT datum on 0, 0.1 .. 20 um; the density integrates
    to 1 and its mean is the reported mean length."""
    got = rows(text)
    assert [g["grain"] for g in got] == ["ft1"] * 201
    l = [float(g["length_um"]) for g in got]
    f = [float(g["density"]) for g in got]
    assert l == [k / 10 for k in range(201)]
    assert all(v >= 0 for v in f) and f[0] == 0
    mass = sum(0.05 * (f[k] + f[k + 1]) for k in range(200))
    mean = sum(0.05 * (f[k] * l[k] + f[k + 1] * l[k + 1]) for k in range(200))
    close(mass, 1, abs_=2e-3)
    return mean


def check_lengths_file(r):
    mean = length_density(r.file("dens.csv"))
    close(mean, float(rows(r.stdout)[3]["pred_mtl_um"]), abs_=0.02)


def unnormalised(r):
    """--no-normalise changes the AFT age alone, by the standard's 0.893."""
    normal = rows(subprocess.run([r.exe, "-t", "cooling.hst", "-s", "s.csv"], cwd=r.dir,
                                 capture_output=True, text=True, check=True).stdout)
    plain = rows(r.stdout)
    close(float(plain[3]["pred_age_Ma"]) / float(normal[3]["pred_age_Ma"]), 0.893, rel=1e-9)
    assert [p["pred_age_Ma"] for p in plain[:3]] == [n["pred_age_Ma"] for n in normal[:3]]


def first_rows_read(r):
    """The history's two points were read: the cold grain's closed-form age."""
    age, _ = closed_grain("apatite", 60, 10, 10, 0, 100)
    close(float(rows(r.file("out.csv"))[0]["pred_age_Ma"]), age, rel=1e-4)


def same_as_stdout(r):
    again = subprocess.run([r.exe, "-t", "cooling.hst", "-s", "s.csv"], cwd=r.dir,
                           capture_output=True, text=True, check=True).stdout
    assert r.file("out.csv") == again


# --fit: an apatite and a zircon He grain (the zircon without an age) and an
# AFT age with five unprojected lengths, along the cold history.
FIT_SAMPLE = (
    "grain,system,radius_um,U_ppm,Th_ppm,dpar_um,age_Ma,age_sd_Ma,lengths_file\n"
    "ap1,AHe,60,10,10,,70,3.5,\n"
    "zr1,ZHe,50,300,100,,,,\n"
    "ft1,AFT,,,,2.0,95,8,fl.txt\n"
)
FIT_LENGTHS = [15.8, 16.3, 15.1, 16.9, 14.6]
FIT_HEADER = "sample,grain,system,statistic,n,observed,predicted,sigma,value,p"


def two_sided_p(z):
    return math.erfc(abs(z) / math.sqrt(2))


def fit_statistics(r):
    """Each statistic from its definition: z of the closed-form age, the
    mean length's z with the standard error of five lengths, the K-S distance
    against the distribution function integrated from the -L densities; the
    verdict from the least p."""
    lines = r.file("fit.csv").splitlines()
    assert lines[0] == FIT_HEADER, lines[0]
    got = rows(r.file("fit.csv"))
    assert [(g["sample"], g["grain"], g["system"], g["statistic"], g["n"]) for g in got] == [
        ("fit", "ap1", "AHe", "age_z", "1"), ("fit", "ft1", "AFT", "age_z", "1"),
        ("fit", "ft1", "AFT", "lengths_ks", "5"), ("fit", "ft1", "AFT", "mtl_z", "5"),
        ("", "", "", "verdict", "4")], got
    age, _ = closed_grain("apatite", 60, 10, 10, 0, 100)
    he = got[0]
    assert (float(he["observed"]), float(he["sigma"])) == (70, 3.5)
    close(float(he["predicted"]), age, rel=1e-4)
    close(float(he["value"]), (age - 70) / 3.5, abs_=1e-3)
    close(float(he["p"]), two_sided_p((age - 70) / 3.5), abs_=1e-3)
    pred = rows(r.stdout)[2]
    ft_age = got[1]
    close(float(ft_age["value"]), (float(pred["pred_age_Ma"]) - 95) / 8, rel=1e-9)
    close(float(ft_age["p"]), two_sided_p(float(ft_age["value"])), rel=1e-9)
    # K-S: the distribution function from the density grid (trapezoids,
    # linear between nodes), the largest gap at the sorted lengths.
    dens = [(float(g["length_um"]), float(g["density"])) for g in rows(r.file("dens.csv"))]
    cdf = [0.0]
    for (l0, f0), (l1, f1) in zip(dens, dens[1:]):
        cdf.append(cdf[-1] + 0.5 * (f0 + f1) * (l1 - l0))

    def F(x):
        k = int(x * 10)
        return cdf[k] + (cdf[k + 1] - cdf[k]) * (x * 10 - k)
    xs = sorted(FIT_LENGTHS)
    D = max(max((i + 1) / 5 - F(x), F(x) - i / 5) for i, x in enumerate(xs))
    ks = got[2]
    assert ks["observed"] == ks["predicted"] == ks["sigma"] == ""
    close(float(ks["value"]), D, abs_=3e-3)
    # Miller's table for 5 lengths: the 20 % point of D is 0.44698.
    assert float(ks["value"]) < 0.44698 and 0.2 < float(ks["p"]) <= 1
    mtl = got[3]
    mean, sd = float(pred["pred_mtl_um"]), float(pred["pred_mtl_sd_um"])
    close(float(mtl["observed"]), sum(FIT_LENGTHS) / 5, rel=1e-12)
    close(float(mtl["predicted"]), mean, rel=1e-9)
    close(float(mtl["sigma"]), sd / math.sqrt(5), rel=1e-9)
    z = (sum(FIT_LENGTHS) / 5 - mean) / (sd / math.sqrt(5))
    close(float(mtl["value"]), z, abs_=1e-7)     # from printed means: 10 digits
    close(float(mtl["p"]), two_sided_p(z), abs_=1e-7)
    ps = [float(g["p"]) for g in got[:4]]
    verdict = got[4]
    assert verdict["value"] == ("good" if min(ps) >= 0.5 else "acceptable" if min(ps) >= 0.05 else "poor"), verdict
    assert float(verdict["p"]) == min(ps)


def annealed_away(r):
    """Every track annealed: no mean length, no likelihood to print for the
    AFT datum; its length statistics have p = 0 and the path is poor."""
    ft = rows(r.stdout)[2]
    assert float(ft["pred_age_Ma"]) == 0
    assert ft["pred_mtl_um"] == ft["pred_mtl_sd_um"] == ft["loglik"] == ""
    got = rows(r.file("fit.csv"))
    ks, mtl, verdict = got[2], got[3], got[4]
    assert (ks["value"], ks["p"]) == ("1", "0"), ks
    assert (mtl["observed"], mtl["predicted"], mtl["sigma"], mtl["value"], mtl["p"]) == ("15.74", "", "", "", "0"), mtl
    assert (verdict["value"], verdict["p"]) == ("poor", "0"), verdict
    assert "nan" not in r.stdout.lower() + r.file("fit.csv").lower() and "inf" not in r.stdout.lower()


def predicted_grain_a(text):
    got = rows(text)
    assert [g["grain"] for g in got] == ["a"] and float(got[0]["pred_age_Ma"]) > 0, text


def no_verdict(r):
    assert r.file("fit.csv") == FIT_HEADER + "\n,,,verdict,0,,,,,\n", r.file("fit.csv")


def case(name, args, files=None, **kw):
    all_files = {"cold.hst": COLD, "cooling.hst": COOLING, "s.csv": SAMPLE, "len,gths.txt": LENGTHS,
                 "fit.csv": FIT_SAMPLE, "fl.txt": "".join(f"{l}\n" for l in FIT_LENGTHS)}
    all_files.update(files or {})
    return dict(name=name, tool=TOOL, args=args, files=all_files, **kw)


def refused(name, sample, message, lengths=None):
    files = {"bad.csv": sample}
    if lengths is not None:
        files["l.txt"] = lengths
    return case(name, ["-t", "cold.hst", "-s", "bad.csv"], files, status=1, stdout="",
                stderr=f"histpred: {message}\n")


HE = "grain,system,radius_um,U_ppm,Th_ppm\n"
FT = "grain,system,dpar_um,lengths_file\n"

CASES = [
    case("help", ["-h"], stdout_re=r"histpred: predicted ages.*Usage: histpred -t HISTORY -s SAMPLE.csv.*"),
    case("cold grains: closed-form ages, FT and likelihood", ["-t", "cold.hst", "-s", "s.csv"],
         check=cold_predictions),
    case("-o writes the same table as standard output", ["-t", "cooling.hst", "-s", "s.csv", "-o", "out.csv"],
         stdout="", check=same_as_stdout),
    case("-L writes the length densities", ["-t", "cooling.hst", "-s", "s.csv", "-L", "dens.csv"],
         check=check_lengths_file),
    case("--no-normalise: the AFT age without the standard's 0.893",
         ["-t", "cooling.hst", "-s", "s.csv", "--no-normalise"], check=unnormalised),
    # Bad input: a message on standard error naming the file, the line and
    # the column, status 1, nothing on standard output.
    refused("missing column", HE.replace(",radius_um", "") + "a,AHe,10,10\n",
            "bad.csv:2: radius_um: an AHe row requires this column, which the header lacks"),
    refused("unknown column", HE.replace("Th_ppm", "Th_ppm,raduis_um") + "a,AHe,50,10,10,1\n",
            'bad.csv:1:6: unknown column "raduis_um"; the columns are grain, sample, elevation_m, depth_m, system, '
            "model, geometry, radius_um, radius_sd_um, U_ppm, Th_ppm, Sm_ppm, eU_rsd, D0_cm2_s, Ea_kJ_mol, stopping, "
            "steps_file, rmr0, rmr0_sd, dpar_um, dpar_sd_um, l0_um, counts_file, zeta, zeta_sd, rho_d, Nd, age_Ma, "
            "age_sd_Ma, lengths_file, ro_pct, ro_sd_pct"),
    refused("text in a number", HE + "a,AHe,50,ten,10\n", 'bad.csv:2:4: U_ppm: expected a number, found "ten"'),
    refused("NaN", HE + "a,AHe,50,10,nan\n", 'bad.csv:2:5: Th_ppm: NaN is not a value, found "nan"'),
    refused("negative concentration", HE + "a,AHe,50,-1,10\n",
            'bad.csv:2:4: U_ppm: a concentration must be at least 0 ppm, found "-1"'),
    refused("radius 0", HE + "a,AHe,0,10,10\n", 'bad.csv:2:3: radius_um: the radius must be above 0 um, found "0"'),
    refused("duplicate grain", HE + "a,AHe,50,10,10\nb,AHe,50,10,10\na,ZHe,50,10,10\n",
            'bad.csv:4:1: grain: grain "a" is already on line 2'),
    refused("empty file", "", "bad.csv: no header: the file is empty or holds only comments and blank lines"),
    refused("length file missing", FT + "f,AFT,2,none.txt\n",
            'bad.csv:2:4: lengths_file: length file "none.txt": cannot open: No such file or directory'),
    refused("length file with a bad line", FT + "f,AFT,2,l.txt\n",
            'l.txt:3:1: length_um: expected a number, found "13x"', lengths="14.2\n\n13x\n"),
    case("unknown option", ["-t", "cold.hst", "-s", "s.csv", "-x"], status=1, stdout="",
         stderr='histpred: unknown option "-x" (histpred -h lists the options)\n'),
    case("no sample", ["-t", "cold.hst"], status=1, stdout="",
         stderr="histpred: a history (-t) and a sample (-s) are needed (histpred -h for help)\n"),
    case("option without its file", ["-t", "cold.hst", "-s"], status=1, stdout="",
         stderr="histpred: option -s needs a file name\n"),
    case("missing history", ["-t", "none.hst", "-s", "s.csv"], status=1, stdout="",
         stderr="histpred: none.hst: cannot open the history file\n"),
    case("times that go back", ["-t", "back.hst", "-s", "s.csv"], {"back.hst": "-50 100\n-60 10\n0 5\n"},
         status=1, stdout="", stderr="histpred: back.hst:2: point 2: times must increase strictly from one "
                                     "point to the next\n"),
    case("non-finite temperature", ["-t", "nan.hst", "-s", "s.csv"], {"nan.hst": "-50 100\n-10 nan\n0 5\n"},
         status=1, stdout="", stderr='histpred: nan.hst:2: point 2: not a finite number: "nan"\n'),
    case("numbers after notes in a history are reported, not read",
         ["-t", "notes.hst", "-s", "s.csv", "-o", "out.csv"], {"notes.hst": COLD + "end of the data\n-10 5\n"},
         stdout="", stderr='histpred: warning: notes.hst:3: the data end at "end"; 2 numbers after it are '
                           "ignored\n",
         check=first_rows_read),
    # --fit, and what is printed when a path anneals every track.
    case("--fit: each observation's statistics and the verdict",
         ["-t", "cold.hst", "-s", "fit.csv", "--fit", "fit.csv", "-L", "dens.csv"], check=fit_statistics),
    case("a history that anneals every track: empty cells, a warning, no NaN",
         ["-t", "hot.hst", "-s", "fit.csv", "--fit", "fit.csv"], {"hot.hst": "-100 200\n0 200\n"},
         stderr='histpred: warning: fit.csv:4: grain "ft1": this history leaves no track (every one is annealed), '
                "yet 5 were measured: the likelihood is 0 and loglik is left empty\n",
         check=annealed_away),
    case("--fit without an observation: no verdict", ["-t", "cold.hst", "-s", "s.csv", "--fit", "fit.csv"],
         {"s.csv": HE + "a,AHe,50,10,10\n"}, check=no_verdict),
    case("--fit without its file", ["-t", "cold.hst", "-s", "s.csv", "--fit"], status=1, stdout="",
         stderr="histpred: option --fit needs a file name\n"),
    # A He content that is not a number is refused, never printed as an age.
    case("a diffusivity the solver cannot step", ["-t", "cold.hst", "-s", "d0.csv"],
         {"d0.csv": "grain,system,model,radius_um,U_ppm,Th_ppm,D0_cm2_s,Ea_kJ_mol\na,AHe,arrhenius,60,10,10,1e290,138\n"},
         status=1, stdout="",
         stderr='histpred: d0.csv:2: grain "a": the predicted age is not a finite number: the He model gave no '
                "finite He content along this history (D0_cm2_s 1e+290 and Ea_kJ_mol 138 give a diffusivity the "
                "solver cannot step)\n"),
    # Unusual values are warned about on standard error; the predictions
    # are written and the status is 0.
    case("warnings of the sample and of the history", ["-t", "kelvin.hst", "-s", "odd.csv", "-o", "out.csv"],
         {"kelvin.hst": "-100 393\n0 293\n", "odd.csv": HE + "a,AHe,250,10,10\n"}, stdout="",
         stderr="histpred: warning: kelvin.hst: every temperature lies between 273 and 700 and the present one is 293: "
                "are the temperatures in kelvin? (they are read as degrees C)\n"
                "histpred: warning: odd.csv:2:3: radius_um: a radius of 250 um is unusually large (above 200 um): is it "
                "the diameter?\n",
         outfiles={"out.csv": predicted_grain_a}),
    refused("an age in ka", HE.replace("Th_ppm", "Th_ppm,age_Ma,age_sd_Ma") + "a,AHe,50,10,10,134230,5000\n",
            "bad.csv:2:6: age_Ma: age 134230 Ma is older than the Earth (4567 Ma): are the ages in ka?"),
    case("a history in years", ["-t", "years.hst", "-s", "s.csv"], {"years.hst": "-5e7 100\n0 10\n"},
         status=1, stdout="", stderr="histpred: years.hst:1: point 1: the history starts at -50000000 Ma, before the "
                                     "Earth formed (4567 Ma ago): are the times in years?\n"),
    # A file that cannot be written leaves nothing behind, not even the
    # length densities written first.
    case("output in a missing folder", ["-t", "cold.hst", "-s", "s.csv", "-o", "no/out.csv", "-L", "d.csv"],
         status=1, stdout="", stderr_re=r"histpred: no/out\.csv: cannot create the file \(No such file or directory\)\n",
         absent=["d.csv"]),
]
