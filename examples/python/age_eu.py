"""Apatite (U-Th)/He ages against eU along a family of thermal histories.

Radiation damage traps He (RDAAM, Flowers et al. 2009): a grain rich in U
and Th accumulates damage faster, retains its He at higher temperatures and
so gives an older age. The longer a rock stays in the He partial retention
zone, the more the ages of its grains spread with their eU.

Twenty grains of 60 um radius with eU from about 6 to 240 ppm are predicted
along five histories: cooling from 120 C at 100 Ma to a hold at 40 ... 80 C
from 80 to 10 Ma, then to 15 C today. The figure shows the histories and the
ages against eU.

Run with the module on Python's path (installed, or the build's):
    PYTHONPATH=build/python python3 examples/python/age_eu.py [figure.png]
"""

import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

import thermochron as tc  # noqa: E402

HOLDS_C = [40, 50, 60, 70, 80]


def grains():
    """Twenty apatite grains: U from 4 to 160 ppm, Th = 2 U, 100 ppm Sm."""
    U = np.geomspace(4, 160, 20)
    return tc.Sample({
        "grain": [f"g{i + 1:02d}" for i in range(U.size)],
        "system": ["AHe"] * U.size,
        "radius_um": [60] * U.size,
        "U_ppm": U.round(2).tolist(),
        "Th_ppm": (2 * U).round(2).tolist(),
        "Sm_ppm": [100] * U.size,
    }, name="synthetic")


def history(hold_C):
    """From 120 C at 100 Ma to hold_C at 80 Ma, held until 10 Ma, then 15 C today."""
    return tc.Path(np.array([-100.0, -80, -10, 0]), np.array([120.0, hold_C, hold_C, 15]))


def main(figure):
    sample = grains()
    eU = sample.eU_ppm
    fig, (left, right) = plt.subplots(1, 2, figsize=(10, 4.2), constrained_layout=True)
    colours = plt.cm.viridis(np.linspace(0, 0.9, len(HOLDS_C)))
    for hold, colour in zip(HOLDS_C, colours):
        path = history(hold)
        ages = tc.predict(sample, path)["pred_age_Ma"]
        label = f"held at {hold} \u00b0C"
        left.plot(-path.times, path.temperatures, color=colour, label=label)
        right.plot(eU, ages, "o-", color=colour, markersize=4, label=label)
        print(f"{label}: {ages.min():6.2f} to {ages.max():6.2f} Ma over eU {eU.min():.0f}-{eU.max():.0f} ppm")
    left.set(xlabel="time (Ma)", ylabel="temperature (\u00b0C)", title="thermal histories")
    left.invert_xaxis()
    left.invert_yaxis()
    right.set(xlabel="eU (ppm)", ylabel="apatite He raw age (Ma)", title="predicted ages, 60 \u00b5m grains (RDAAM)")
    right.legend(frameon=False)
    fig.savefig(figure, dpi=110)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "age_eu.png")
