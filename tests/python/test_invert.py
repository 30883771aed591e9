"""invert against histinv: with the same seed, the same chains and summary
to the last printed digit, whatever the threads; the GIL released while the
chains run; Ctrl-C stopping them; histinv's messages for what cannot be
inverted."""

import os
import signal
import threading
import time

import numpy as np
import pytest

import thermochron as tc
from conftest import EXAMPLES, csv_rows, printed, run_tool, tool_error

SAMPLE = EXAMPLES / "sample" / "rock_apatite.csv"
CONSTRAINTS = EXAMPLES / "sample" / "free.con"
# Runs this short have not converged, and say so.
pytestmark = pytest.mark.filterwarnings("ignore:split-R-hat", "ignore:effective sample size")

RUN = {"iterations": 300, "burnin": 150, "chains": 2, "seed": 20240611}


def chain_rows(chain, parameter_names):
    """A chain as histinv writes chain_<c>.csv."""
    rows = [["iteration", "loglik", "k", "path"] + parameter_names]
    paths = np.split(chain["nodes"], chain["offsets"][1:-1])
    for i, path in enumerate(paths):
        rows.append([str(chain["iteration"][i]), printed(chain["loglik"][i]), str(chain["k"][i]),
                     ";".join(" ".join(printed(v) for v in node) for node in path)]
                    + [printed(v) for v in chain["parameters"][i]])
    return rows


def summary_rows(summary):
    names = list(summary.dtype.names)
    return [names] + [[printed(float(r[n])) for n in names] for r in summary]


@pytest.fixture(scope="module")
def histinv_run(tmp_path_factory):
    out = tmp_path_factory.mktemp("histinv") / "run"
    run_tool("histinv", "-s", SAMPLE, "-c", CONSTRAINTS, "-o", out, "-n", RUN["iterations"], "-b", RUN["burnin"],
             "--chains", RUN["chains"], "--seed", RUN["seed"], "-j", 1, "--quiet")
    return out


@pytest.mark.parametrize("threads", [1, 2])
def test_the_same_seed_gives_histinvs_chains(histinv_run, threads):
    result = tc.invert(str(SAMPLE), str(CONSTRAINTS), threads=threads, progress=False, **RUN)
    assert len(result["chains"]) == RUN["chains"]
    for c, chain in enumerate(result["chains"]):
        expected = csv_rows((histinv_run / f"chain_{c + 1}.csv").read_text())
        assert chain_rows(chain, result["parameter_names"]) == expected
        # Every kept row: iterations after the burn-in, one in thin.
        np.testing.assert_array_equal(chain["iteration"], np.arange(RUN["burnin"] + 1, 451))
        assert chain["offsets"][-1] == len(chain["nodes"]) == (chain["k"] + 2).sum()
        assert chain["tried"].sum() == RUN["iterations"] and (chain["accepted"] <= chain["tried"]).all()
    assert summary_rows(result["summary"]) == csv_rows((histinv_run / "summary.csv").read_text())
    assert result["profile"] is False and result["gradient"] is None
    assert result["kept_columns"][:1] == ["pred_age_Ma:KB07-a1"]
    best = result["best"]
    assert best["loglik"] == max(c["loglik"].max() for c in result["chains"])
    assert np.isfinite(result["rhat"]["loglik"]) and result["ess"]["k"] > 0


def test_the_summary_is_of_the_kept_histories():
    """The summary's median at a time is the median of the kept paths'
    temperatures there, interpolated along each path."""
    result = tc.invert(SAMPLE, CONSTRAINTS, iterations=200, burnin=50, chains=1, seed=3, progress=False)
    chain = result["chains"][0]
    paths = np.split(chain["nodes"], chain["offsets"][1:-1])
    summary = result["summary"]
    g = len(summary) - 1                     # the present
    today = [p[-1, 1] for p in paths]
    assert summary["time_Ma"][g] == 0
    assert summary["median_C"][g] == pytest.approx(np.median(today), rel=1e-12)
    assert summary["mean_C"][g] == pytest.approx(np.mean(today), rel=1e-12)


def test_what_cannot_be_inverted_raises_histinvs_message(tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    (tmp_path / "noage.csv").write_text("grain,system,radius_um,U_ppm,Th_ppm\na,AHe,60,20,10\n")
    (tmp_path / "box.con").write_text("start -100 -50 100 150\nbox -40 -30 200 250\n")
    (tmp_path / "bad.con").write_text("start -100 -50 100 150\nnodes 5 2\n")
    for sample, constraints in [("noage.csv", CONSTRAINTS), (SAMPLE, "box.con"), (SAMPLE, "bad.con")]:
        with pytest.raises(tc.Error) as raised:
            tc.invert(sample, constraints, iterations=10, progress=False)
        assert str(raised.value) == tool_error("histinv", "-s", sample, "-c", constraints, "-o", tmp_path / "o",
                                               "-n", 10, "--quiet")
    # The same constraints from text name themselves as given.
    with pytest.raises(tc.Error, match=r"^mine:2: nodes: k_min must not exceed k_max$"):
        tc.Constraints((tmp_path / "bad.con").read_text(), name="mine")


@pytest.mark.parametrize("argument,value,error", [
    ("iterations", 0, tc.Error), ("chains", 1001, tc.Error), ("burnin", -1, tc.Error), ("threads", 0, tc.Error),
    ("seed", -1, tc.Error), ("seed", 2 ** 64, tc.Error), ("thin", 1.5, TypeError), ("iterations", True, TypeError)])
def test_arguments_out_of_range(argument, value, error):
    with pytest.raises(error, match=argument):
        tc.invert(SAMPLE, CONSTRAINTS, progress=False, **{argument: value})


def test_the_gil_is_released_while_the_chains_run():
    """Another Python thread runs while invert works: its ticks fall
    between the start and the end of the call."""
    span = {}

    def work():
        span["start"] = time.monotonic()
        tc.invert(SAMPLE, CONSTRAINTS, iterations=1500, burnin=0, chains=1, threads=1, progress=False)
        span["end"] = time.monotonic()

    worker = threading.Thread(target=work)
    worker.start()
    ticks = []
    while worker.is_alive():
        ticks.append(time.monotonic())
        time.sleep(0.01)
    worker.join()
    inside = [t for t in ticks if span["start"] < t < span["end"]]
    assert len(inside) >= 10, f"{len(inside)} ticks in {span['end'] - span['start']:.2f} s"


def task_count():
    """The threads of the process, once those whose Python thread has ended
    are gone: a Python thread's join returns a little before its thread of
    the system ends. Native threads (the chains') never settle this way and
    are counted after five seconds."""
    deadline = time.monotonic() + 5
    while len(os.listdir("/proc/self/task")) > threading.active_count() and time.monotonic() < deadline:
        time.sleep(0.01)
    return len(os.listdir("/proc/self/task"))


def test_ctrl_c_stops_the_chains():
    """SIGINT during a run that would last for days: KeyboardInterrupt, every
    chain thread ended, and the module ready for the next run."""
    before = task_count()
    timer = threading.Timer(0.5, os.kill, (os.getpid(), signal.SIGINT))
    timer.start()
    with pytest.raises(KeyboardInterrupt):
        tc.invert(SAMPLE, CONSTRAINTS, iterations=10 ** 9, chains=2, threads=2, progress=False)
    timer.join()
    assert task_count() == before
    result = tc.invert(SAMPLE, CONSTRAINTS, iterations=20, burnin=0, chains=1, progress=False)
    assert len(result["chains"][0]["loglik"]) == 20
