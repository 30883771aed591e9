"""The module's documentation: help() reads like a manual page, every
function and class says what it takes and returns, in which units."""

import pydoc

import thermochron as tc

PUBLIC = ["Path", "Sample", "Constraints", "read_history", "read_sample", "read_constraints", "predict", "fit",
          "invert"]


def test_help_lists_everything_with_units():
    text = pydoc.render_doc(tc, renderer=pydoc.plaintext)
    for name in PUBLIC + ["Error", "ThermochronWarning", "LENGTH_GRID_UM"]:
        assert name in text
    for unit in ("Ma", "degrees C", "C/km", "um"):
        assert unit in tc.__doc__


def test_every_function_documents_its_arguments_and_result():
    for name in ("predict", "invert"):
        doc = getattr(tc, name).__doc__
        assert "Parameters" in doc and "Returns" in doc and "Raises" in doc
    assert "Returns" in tc.fit.__doc__ and "as for predict" in tc.fit.__doc__
    # The columns, with their units, of what predict returns.
    for column in ("pred_age_Ma", "ft", "pred_mtl_um", "pred_mtl_sd_um", "loglik", "length_density"):
        assert column in tc.predict.__doc__
    for word in ("iterations", "seed", "threads", "KeyboardInterrupt", "GIL", "offsets"):
        assert word in tc.invert.__doc__
    for name in PUBLIC:
        assert getattr(tc, name).__doc__.strip()


def test_the_errors():
    assert issubclass(tc.Error, ValueError)
    assert issubclass(tc.ThermochronWarning, UserWarning)
    assert tc.LENGTH_GRID_UM[0] == 0 and tc.LENGTH_GRID_UM[-1] == 20 and len(tc.LENGTH_GRID_UM) == 201
