"""Path from arrays: what a history must be, each fault raised with the
message Path's documentation gives (the point counted from 1, its time and
temperature)."""

import numpy as np
import pytest

import thermochron as tc

NAN = float("nan")

BAD = [
    ("unsorted times", [-100, -20, -50, 0], [120, 60, 50, 10], None,
     "Path: point 3 (-50 Ma, 50 C): times must increase strictly from one point to the next"),
    ("a repeated time", [-100, -50, -50, 0], [120, 60, 50, 10], None,
     "Path: point 3 (-50 Ma, 50 C): times must increase strictly from one point to the next"),
    ("NaN temperature", [-100, -50, 0], [120, NAN, 10], None,
     "Path: point 2 (-50 Ma, nan C): a time or temperature is not a finite number"),
    ("infinite time", [-np.inf, -50, 0], [120, 60, 10], None,
     "Path: point 1 (-inf Ma, 120 C): a time or temperature is not a finite number"),
    ("absolute zero", [-100, 0], [120, -273.15], None,
     "Path: point 2 (0 Ma, -273.15 C): the temperature is at or below absolute zero (-273.15 C)"),
    ("too hot", [-100, 0], [1500.5, 10], None, "Path: point 1 (-100 Ma, 1500.5 C): the temperature is above 1500 C"),
    ("start at the present", [0, 10], [120, 10], None,
     "Path: point 1 (0 Ma, 120 C): the first time must be in the past (negative, Ma)"),
    ("end before the present", [-100, -5], [120, 10], None,
     "Path: point 2 (-5 Ma, 10 C): the last time must be the present (0)"),
    ("one point", [0], [10], None, "Path: a history needs at least two points"),
    ("no point", [], [], None, "Path: a history needs at least two points"),
    ("older than the Earth, in ka", [-20000, 0], [120, 10], None,
     "Path: point 1 (-20000 Ma, 120 C): the history starts at -20000 Ma, before the Earth formed (4567 Ma ago): "
     "are the times in ka?"),
    ("older than the Earth, in years", [-5e7, 0], [120, 10], None,
     "Path: point 1 (-50000000 Ma, 120 C): the history starts at -50000000 Ma, before the Earth formed "
     "(4567 Ma ago): are the times in years?"),
    ("negative gradient", [-100, 0], [120, 10], [20, -1],
     "Path: point 2 (0 Ma, 10 C): the geothermal gradient must lie between 0 and 500 C/km, found -1"),
    ("two-dimensional times", [[-100, 0], [-50, 0]], [120, 10], None,
     "times: a one-dimensional array is needed, found shape (2, 2)"),
    ("scalar temperature", [-100, 0], 10.0, None, "temperatures: a one-dimensional array is needed, found shape ()"),
    ("lengths differ", [-100, -50, 0], [120, 10], None, "Path: times and temperatures differ in length (3 and 2)"),
    ("gradients too short", [-100, -50, 0], [120, 50, 10], [20, 20],
     "Path: times and gradients differ in length (3 and 2)"),
]


@pytest.mark.parametrize("times,temperatures,gradients,message", [b[1:] for b in BAD], ids=[b[0] for b in BAD])
def test_bad_arrays_raise_the_documented_messages(times, temperatures, gradients, message):
    with pytest.raises(tc.Error) as raised:
        tc.Path(np.asarray(times, dtype=float), np.asarray(temperatures, dtype=float), gradients)
    assert str(raised.value) == message
    assert isinstance(raised.value, ValueError)


def test_documented_messages_are_in_the_documentation():
    for _, _, _, _, message in BAD:
        if message.startswith("Path: point"):
            what = message.split("): ", 1)[1]
            if "Earth" not in what and "gradient" not in what:
                assert what in tc.Path.__doc__


def test_what_a_path_holds():
    times, temperatures = np.array([-120.0, -30, 0]), np.array([140.0, 70, 15])
    path = tc.Path(times, temperatures)
    np.testing.assert_array_equal(path.times, times)
    np.testing.assert_array_equal(path.temperatures, temperatures)
    assert path.gradients is None and len(path) == 3
    # Its arrays are copies that cannot be changed under it.
    times[0] = -200
    assert path.times[0] == -120
    with pytest.raises(ValueError):
        path.times[0] = 5
    # Lists and integers are numbers too.
    assert tc.Path([-10, 0], [20, 10], gradients=[25, 30]).gradients.tolist() == [25, 30]
    with pytest.raises(tc.Error, match="times: not an array of numbers"):
        tc.Path(["a", "b"], [1, 2])
