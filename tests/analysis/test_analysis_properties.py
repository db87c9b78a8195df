"""Property tests: over random ints and floats and generator seeds, the
module's simulator equals the plain-Python model, draw for draw."""

from hypothesis import given, settings
from hypothesis import strategies as st

from references.analysis_rendering import seeded, simulator


def amounts(low, high):
    return st.one_of(st.integers(low, high), st.floats(low, high, allow_nan=False))


# Non-zero units not so small against the balance that a session runs for
# millions of spins in the Python model.
units = st.one_of(
    st.integers(1, 25),
    st.integers(-5, -1),
    st.floats(0.05, 25),
    st.floats(-5, -0.05),
    st.sampled_from([0.1, 0.2, 0.5, 0.125, 0.3, 1e-2 + 1e-17]),
)


def sessions(function, args):
    return [function(*args) for _ in range(5)]


@settings(max_examples=60, deadline=None)
@given(
    unit=units,
    initial_balance=amounts(0, 2000),
    goal=amounts(-10, 500),
    max_loss=amounts(-10, 1500),
    seed=st.integers(0, 2**64),
)
def test_simulator_matches_the_python_model(velmora, unit, initial_balance, goal, max_loss, seed):
    args = (unit, initial_balance, goal, max_loss)
    assert seeded(seed, sessions, velmora.Velmora_Simulator, args) == seeded(seed, sessions, simulator, args)
