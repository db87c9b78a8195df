"""The exact chance of reaching the goal lies within the 99.9% interval of
many sessions played end to end: the strategy module on the simulated table."""

import multiprocessing
import os

import pytest

from velmora_sim.many import play_many
from velmora_sim.odds.sampling import SAMPLED_CONFIDENCE
from velmora_sim.odds.solve import exact_or_sampled
from velmora_sim.session_statistics import wilson_interval
from velmora_sim.settings import Settings

# Sessions played per setting (as `velmora-play --sessions 2000` does);
# VELMORA_ODDS_SESSIONS makes the run shorter or longer.
END_TO_END_SESSIONS = int(os.environ.get("VELMORA_ODDS_SESSIONS", "2000"))

SETTINGS = {
    "defaults": {},
    # 1 x 3.125 = 3.125 a region: the strategy books stakes in fractions of a cent
    "sub-cent-ladder": {"ladder_step": 1.125},
    # ladder 6.0 stakes 120 a region, over the straight-up maximum of 100
    "table-maximum": {"base_unit": 20, "balance": 10000, "goal": 100, "loss_limit": 9500},
}


def _goals_reached(changes: dict) -> int:
    summaries = play_many(Settings(**changes, seed=1), END_TO_END_SESSIONS, progress=iter).summaries
    assert not any(s.error for s in summaries)
    return sum(1 for s in summaries if s.outcome == "Won")


@pytest.fixture(scope="module")
def reached():
    """Goals reached per setting, the settings played side by side."""
    with multiprocessing.get_context("spawn").Pool(2) as pool:
        return dict(zip(SETTINGS, pool.map(_goals_reached, SETTINGS.values()), strict=True))


@pytest.mark.parametrize("name", SETTINGS)
def test_exact_chance_within_the_interval_of_played_sessions(reached, name):
    settings = Settings(**SETTINGS[name])
    odds = exact_or_sampled(settings, max_states=5_000_000)
    assert odds.method == "exact"
    low, high = wilson_interval(reached[name], END_TO_END_SESSIONS, SAMPLED_CONFIDENCE)
    assert low <= odds.won <= high
