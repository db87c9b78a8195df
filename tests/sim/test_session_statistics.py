"""The figures every summary of sessions is made of, checked against their
definitions and against the standard library."""

import math
import random
import statistics

import pytest

from velmora_sim.session_statistics import mean_half_width, percentiles, spread_from_sums, wilson_interval


@pytest.mark.parametrize(
    "successes, trials, confidence",
    [(0, 10, 0.95), (3, 10, 0.95), (10, 10, 0.95), (500, 1000, 0.999), (1, 20_000, 0.999), (7, 9, 0.5)],
)
def test_a_wilson_interval_holds_the_share_and_its_ends_solve_the_score_test(successes, trials, confidence):
    low, high = wilson_interval(successes, trials, confidence)
    share = successes / trials
    assert 0.0 <= low <= share <= high <= 1.0
    z = statistics.NormalDist().inv_cdf((1 + confidence) / 2)
    # each end away from 0 and 1 is a share p the score test just accepts: |share - p| = z sqrt(p(1-p)/n)
    for end in (low, high):
        if 0.0 < end < 1.0:
            assert abs(share - end) == pytest.approx(z * math.sqrt(end * (1 - end) / trials), rel=1e-9)


def test_a_wilson_interval_narrows_with_more_trials_and_widens_with_more_confidence():
    def width(successes, trials, confidence=0.95):
        low, high = wilson_interval(successes, trials, confidence)
        return high - low

    assert width(3, 10) > width(30, 100) > width(300, 1000)
    assert width(30, 100, 0.999) > width(30, 100, 0.95) > width(30, 100, 0.5)


def test_no_trials_leave_every_share_possible():
    assert wilson_interval(0, 0) == (0.0, 1.0)


@pytest.mark.parametrize("confidence", [0.5, 0.95, 0.999])
def test_the_half_width_of_a_mean_covers_its_share_of_the_normal_spread(confidence):
    sd, count = 37.5, 400
    half = mean_half_width(sd, count, confidence)
    around = statistics.NormalDist(0.0, sd / math.sqrt(count))
    assert around.cdf(half) - around.cdf(-half) == pytest.approx(confidence, rel=1e-9)


@pytest.mark.parametrize("count", [2, 3, 50, 1000])
def test_the_spread_from_sums_is_the_sample_standard_deviation(count):
    rng = random.Random(count)
    values = [rng.uniform(0, 1000) for _ in range(count)]
    mean = statistics.fmean(values)
    mean_square = statistics.fmean(value * value for value in values)
    assert spread_from_sums(mean, mean_square, count) == pytest.approx(statistics.stdev(values), rel=1e-6)


@pytest.mark.parametrize("values", [[500.0], [550.0] * 20, [1e12, 1e12 + 0.01]], ids=["one", "equal", "large"])
def test_no_spread_where_the_sums_cannot_tell_one(values):
    mean = statistics.fmean(values)
    mean_square = statistics.fmean(value * value for value in values)
    assert spread_from_sums(mean, mean_square, len(values)) is None


def test_percentiles_cut_the_values_where_their_share_lies():
    values = [float(k) for k in range(101)]  # the value k has k% of the values below it
    random.Random(5).shuffle(values)
    assert percentiles(values) == {5: 5.0, 50: 50.0, 95: 95.0}


@pytest.mark.parametrize("values", [[], [42.0]], ids=["none", "one"])
def test_percentiles_of_too_few_values_are_the_one_value_or_nan(values):
    cuts = percentiles(values)
    assert set(cuts) == {5, 50, 95}
    assert all(cut == values[0] for cut in cuts.values()) if values else all(math.isnan(cut) for cut in cuts.values())
