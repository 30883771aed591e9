"""predict and fit against histpred: the same numbers to the last printed
digit on the examples (every history, both samples, AFT ages normalised or
not), the length densities of -L, the statistics of --fit, a profile with a
constant gradient or one per point, and the same messages for the same
faults."""

import numpy as np
import pytest

import thermochron as tc
from conftest import EXAMPLES, csv_rows, printed, run_tool, tool_error

PREDICTED = ["pred_age_Ma", "ft", "pred_mtl_um", "pred_mtl_sd_um", "loglik"]
HISTORIES = [EXAMPLES / "sample" / "cooling.hst"] + sorted((EXAMPLES / "histories").glob("*.hst"))
SAMPLES = [EXAMPLES / "sample" / "rock.csv", EXAMPLES / "sample" / "rock_apatite.csv"]


def histpred(tmp_path, history, sample, *options):
    """histpred's three tables: predictions, length densities and fit."""
    pred, lengths, fit = tmp_path / "pred.csv", tmp_path / "lengths.csv", tmp_path / "fit.csv"
    run_tool("histpred", "-t", history, "-s", sample, "-o", pred, "-L", lengths, "--fit", fit, *options)
    return csv_rows(pred.read_text()), csv_rows(lengths.read_text()), csv_rows(fit.read_text())


def assert_same_predictions(table, rows, header):
    """The table holds histpred's columns: the sample's, PREDICTED, and those
    of the data kinds the sample has (vitrinite, grain counts)."""
    predicted = rows[0][len(header):]
    assert rows[0][:len(header)] == header and predicted[:len(PREDICTED)] == PREDICTED
    assert len(rows) - 1 == len(table)
    for record, row in zip(table, rows[1:]):
        assert [str(record[name]) for name in header] == row[:len(header)]
        assert [printed(float(record[name])) for name in predicted] == row[len(header):]


def assert_same_densities(table, rows):
    aft = [r for r in table if np.isfinite(r["length_density"]).all()]
    assert rows[0] == ["grain", "length_um", "density"]
    assert len(rows) - 1 == tc.LENGTH_GRID_UM.size * len(aft)
    expected = [[str(r["grain"]), printed(l), printed(d)]
                for r in aft for l, d in zip(tc.LENGTH_GRID_UM, r["length_density"])]
    assert expected == rows[1:]


def assert_same_fit(result, rows):
    assert rows[0] == ["sample", "grain", "system", "statistic", "n", "observed", "predicted", "sigma", "value", "p"]
    stats = result["statistics"]
    assert len(rows) == len(stats) + 2
    for s, row in zip(stats, rows[1:]):
        assert [str(s["sample"]), str(s["grain"]), str(s["system"]), str(s["statistic"]), str(s["n"])] == row[:5]
        assert [printed(float(s[k])) for k in ("observed", "predicted", "sigma", "value", "p")] == row[5:]
    assert rows[-1] == ["", "", "", "verdict", str(result["n"]), "", "", "", result["verdict"], printed(result["p"])]


@pytest.mark.parametrize("history", HISTORIES, ids=lambda p: p.name)
@pytest.mark.parametrize("sample", SAMPLES, ids=lambda p: p.name)
@pytest.mark.parametrize("normalise", [True, False])
def test_predict_and_fit_equal_histpred(tmp_path, history, sample, normalise):
    rows, lengths, fit_rows = histpred(tmp_path, history, sample, *([] if normalise else ["--no-normalise"]))
    rock = tc.read_sample(sample)
    path = tc.read_history(history)
    table = tc.predict(rock, path, normalise=normalise)
    assert_same_predictions(table, rows, rock.header)
    assert_same_densities(table, lengths)
    assert_same_fit(tc.fit(rock, path, normalise=normalise), fit_rows)
    # The prepared models are reused: a second call gives the same bytes.
    assert table.tobytes() == tc.predict(rock, path, normalise=normalise).tobytes()


def test_every_kind_of_data_equals_histpred(tmp_path):
    """Vitrinite, grain counts by both methods, a ZFT age with lengths and a
    4He/3He grain: histpred's extra columns, and NaN in every cell it leaves
    empty (no age for %Ro, no FT but for He grains)."""
    sample, history = EXAMPLES / "data" / "data.csv", EXAMPLES / "data" / "data_truth.hst"
    rows, lengths, fit_rows = histpred(tmp_path, history, sample)
    rock = tc.read_sample(sample)
    path = tc.read_history(history)
    table = tc.predict(rock, path)
    assert rows[0][-4:] == ["pred_ro_pct", "obs_pooled_age_Ma", "obs_central_age_Ma", "dispersion"]
    assert_same_predictions(table, rows, rock.header)
    assert_same_densities(table, lengths)
    assert_same_fit(tc.fit(rock, path), fit_rows)


def test_columns_that_do_not_apply_are_nan():
    table = tc.predict(EXAMPLES / "sample" / "rock.csv", EXAMPLES / "sample" / "cooling.hst")
    he = np.isin(table["system"], ["AHe", "ZHe"])
    assert np.isfinite(table["ft"][he]).all() and np.isnan(table["ft"][~he]).all()
    assert np.isnan(table["pred_mtl_um"][he]).all() and np.isfinite(table["pred_mtl_um"][~he]).all()
    assert np.isnan(table["length_density"][he]).all()
    # A density over lengths: the grid's trapezoid sum of the AFT density is
    # its mass, 1 (the truncated tail below the shortest observable length
    # and above 20 um aside).
    density = table["length_density"][~he][0]
    assert np.trapz(density, tc.LENGTH_GRID_UM) == pytest.approx(1, abs=0.01)


def test_the_same_sample_from_columns_and_from_its_file():
    """A dict of columns is checked and modelled as the file it would be."""
    file = tc.read_sample(EXAMPLES / "sample" / "rock.csv")
    columns = {name: [row[j] for row in file.rows] for j, name in enumerate(file.header)}
    # Numbers as numbers, empty cells as None: the same cells once written.
    for name in ("radius_um", "U_ppm", "Th_ppm", "age_Ma", "age_sd_Ma"):
        columns[name] = [float(v) if v else None for v in columns[name]]
    rows = tc.Sample(columns, name="rock.csv", folder=str(EXAMPLES / "sample"))
    from_rows = tc.Sample([file.header] + file.rows, name="rock.csv", folder=str(EXAMPLES / "sample"))
    path = tc.read_history(EXAMPLES / "sample" / "cooling.hst")
    expected = tc.predict(file, path)
    for sample in (rows, from_rows):
        got = tc.predict(sample, path)
        for name in PREDICTED + ["length_density"]:
            np.testing.assert_array_equal(got[name], expected[name])
    assert rows.sites == ["rock"]
    # eU = U + 0.238 Th + 0.0012 Sm for the He grains (KB07-a1: 8.5 ppm U,
    # 21 Th, 95 Sm), none for the AFT datum.
    assert file.eU_ppm[0] == pytest.approx(8.5 + 0.238 * 21 + 0.0012 * 95)
    assert np.isnan(file.eU_ppm[-1])


# Faults of a sample: the module raises what histpred prints for the file.
BAD_SAMPLES = {
    "radius of 0": {"grain": ["a"], "system": ["AHe"], "radius_um": [0], "U_ppm": [10], "Th_ppm": [5]},
    "age NaN": {"grain": ["a"], "system": ["AHe"], "radius_um": [50], "U_ppm": [10], "Th_ppm": [5],
                "age_Ma": [float("nan")], "age_sd_Ma": [1]},
    "unknown column": {"grain": ["a"], "system": ["AHe"], "raduis_um": [50]},
    "missing Th": {"grain": ["a", "b"], "system": ["AHe", "AHe"], "radius_um": [50, 60], "U_ppm": [10, 20],
                   "Th_ppm": [5, None]},
    "unknown system": {"grain": ["a"], "system": ["XHe"]},
    "no track file": {"grain": ["f"], "system": ["AFT"], "dpar_um": [1.9], "lengths_file": ["none.csv"]},
    "a vitrinite reflectance of 0": {"grain": ["v"], "system": ["VR"], "ro_pct": [0], "ro_sd_pct": [0.05]},
}


def csv_text(columns):
    names = list(columns)
    lines = [",".join(names)]
    for i in range(len(columns[names[0]])):
        lines.append(",".join("" if columns[n][i] is None else str(columns[n][i]) for n in names))
    return "\n".join(lines) + "\n"


@pytest.mark.parametrize("case", BAD_SAMPLES, ids=list(BAD_SAMPLES))
def test_bad_samples_raise_the_readers_message(tmp_path, monkeypatch, case):
    columns = BAD_SAMPLES[case]
    (tmp_path / "bad.csv").write_text(csv_text(columns))
    (tmp_path / "h.hst").write_text("-100 120\n0 10\n")
    monkeypatch.chdir(tmp_path)
    expected = tool_error("histpred", "-t", "h.hst", "-s", "bad.csv")
    with pytest.raises(tc.Error) as raised:
        tc.predict(tc.Sample(columns, name="bad.csv"), tc.read_history("h.hst"))
    assert str(raised.value) == expected
    with pytest.raises(ValueError):   # Error is a ValueError
        tc.predict("bad.csv", "h.hst")


def test_warnings_of_the_reader_are_python_warnings():
    with pytest.warns(tc.ThermochronWarning, match=r"sample:2:4: U_ppm: U 3000 ppm is unusually high"):
        s = tc.Sample({"grain": ["a"], "system": ["AHe"], "radius_um": [60], "U_ppm": [3000], "Th_ppm": [1]})
    assert len(s.warnings) == 1


@pytest.mark.parametrize("data", [{"grain": ["a", "b"], "system": ["AHe"]}, "rock.csv", [["grain"], "a"],
                                  {"grain": "ab"}, {"grain": [True]}])
def test_malformed_python_data(data):
    with pytest.raises((tc.Error, TypeError)):
        tc.Sample(data)


PROFILE = """grain,sample,elevation_m,system,radius_um,U_ppm,Th_ppm,age_Ma,age_sd_Ma
a1,top,2000,AHe,60,20,30,30,2
a2,top,2000,AHe,80,60,10,35,2
b1,bottom,1200,AHe,60,20,30,12,1
"""


@pytest.mark.parametrize("gradient", ["constant", "per point"])
def test_a_profile_equals_histpred(tmp_path, gradient):
    (tmp_path / "profile.csv").write_text(PROFILE)
    t, T, G = [-80, -40, -10, 0], [130, 90, 40, 10], [25, 30, 20, 25]
    if gradient == "constant":
        (tmp_path / "h.hst").write_text("".join(f"{a} {b}\n" for a, b in zip(t, T)))
        options, path, kwargs = ["-G", "25"], tc.Path(np.array(t, float), np.array(T, float)), {"gradient": 25}
    else:
        (tmp_path / "h.hst").write_text("".join(f"{a} {b} {c}\n" for a, b, c in zip(t, T, G)))
        options, path, kwargs = [], tc.Path(t, T, gradients=G), {}
    rows, _, fit_rows = histpred(tmp_path, tmp_path / "h.hst", tmp_path / "profile.csv", *options)
    sample = tc.read_sample(tmp_path / "profile.csv")
    assert sample.sites == ["top", "bottom"]
    assert_same_predictions(tc.predict(sample, path, **kwargs), rows, sample.header)
    assert_same_fit(tc.fit(sample, path, **kwargs), fit_rows)
    # Deeper is hotter: the bottom grain, as the top's a1, is younger.
    table = tc.predict(sample, path, **kwargs)
    assert table["pred_age_Ma"][2] < table["pred_age_Ma"][0]


def test_gradient_faults_raise_histpreds_messages(tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    (tmp_path / "profile.csv").write_text(PROFILE)
    (tmp_path / "h.hst").write_text("-80 130\n0 10\n")
    rock = EXAMPLES / "sample" / "rock.csv"
    cases = [(("profile.csv", "h.hst"), {}, ["-t", "h.hst", "-s", "profile.csv"]),
             ((rock, "h.hst"), {"gradient": 25}, ["-t", "h.hst", "-s", rock, "-G", "25"])]
    for args, kwargs, options in cases:
        with pytest.raises(tc.Error) as raised:
            tc.predict(*args, **kwargs)
        assert str(raised.value) == tool_error("histpred", *options)
    with pytest.raises(tc.Error, match="gradient: 600 is not a gradient from 0 to 500 C/km"):
        tc.predict("profile.csv", "h.hst", gradient=600)


def test_history_files_as_histpred_reads_them(tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    # Ends before the present: continued to 0 along its last segment.
    (tmp_path / "short.hst").write_text("-100 120\n-20 40\n-10 30\n")
    rows, _, _ = histpred(tmp_path, "short.hst", EXAMPLES / "sample" / "rock.csv")
    path = tc.read_history("short.hst")
    np.testing.assert_array_equal(path.times, [-100, -20, -10, 0])
    assert path.temperatures[-1] == pytest.approx(20)
    assert_same_predictions(tc.predict(EXAMPLES / "sample" / "rock.csv", path), rows,
                            tc.read_sample(EXAMPLES / "sample" / "rock.csv").header)
    for text in ("-100 120\n-20 nan\n0 10\n", "-10 20\n-20 30\n0 10\n", "-100 120\n-50\n", "5000 10\n0 10\n"):
        (tmp_path / "bad.hst").write_text(text)
        with pytest.raises(tc.Error) as raised:
            tc.read_history("bad.hst")
        assert str(raised.value) == tool_error("histpred", "-t", "bad.hst", "-s", EXAMPLES / "sample" / "rock.csv")
