"""The example script: it draws its figure, and what it shows is what
radiation damage does to He retention (Flowers et al. 2009)."""

import runpy
from types import SimpleNamespace

import numpy as np

from conftest import EXAMPLES


def example():
    # Run from its source (an import would leave a __pycache__ among the
    # examples, which the package installs).
    return SimpleNamespace(**runpy.run_path(str(EXAMPLES / "python" / "age_eu.py"), run_name="age_eu"))


def test_ages_rise_with_eU_and_fall_with_the_holding_temperature(tmp_path):
    ex = example()
    sample = ex.grains()
    order = np.argsort(sample.eU_ppm)
    previous = None
    for hold in ex.HOLDS_C:
        ages = ex.tc.predict(sample, ex.history(hold))["pred_age_Ma"][order]
        # More damage, more He trapped: older with eU. A hotter hold keeps
        # less He in every grain. He accumulates from the history's first
        # point on: no age is older than the history (100 Myr).
        assert (np.diff(ages) > 0).all()
        if previous is not None:
            assert (ages < previous).all()
        assert ages.max() < 100
        previous = ages
    figure = tmp_path / "age_eu.png"
    ex.main(figure)
    assert figure.read_bytes()[:8] == b"\x89PNG\r\n\x1a\n"
