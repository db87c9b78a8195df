"""What many sessions add up to: the interval of a share of them, the
interval of a mean, the spread known only from sums, and the quantiles of
their figures.

Both the sessions played on the simulated table (many, odds.policy_table)
and the sessions the native core samples (odds.solve, odds.report) are
summed up here, so that an interval means the same wherever it is printed.
"""

from __future__ import annotations

import math
import statistics


def z_score(confidence: float) -> float:
    """The two-sided normal quantile of `confidence` (1.96 for 95%)."""
    return statistics.NormalDist().inv_cdf((1 + confidence) / 2)


def wilson_interval(successes: int, trials: int, confidence: float = 0.95) -> tuple[float, float]:
    """Confidence interval of a proportion (Wilson score), 95% by default."""
    if trials == 0:
        return 0.0, 1.0
    z = z_score(confidence)
    p = successes / trials
    z2 = z * z
    centre = (p + z2 / (2 * trials)) / (1 + z2 / trials)
    half = z * math.sqrt(p * (1 - p) / trials + z2 / (4 * trials * trials)) / (1 + z2 / trials)
    # the ends hold the observed share: with no successes (or no failures) rounding would leave it outside
    return max(0.0, min(p, centre - half)), min(1.0, max(p, centre + half))


def mean_half_width(sd: float, count: int, confidence: float) -> float:
    """Half the normal confidence interval of a mean of `count` values whose standard deviation is `sd`."""
    return z_score(confidence) * sd / math.sqrt(count)


def spread_from_sums(mean: float, mean_square: float, count: int) -> float | None:
    """The sample standard deviation of `count` values known by their mean and
    the mean of their squares, or None where the sums of large values leave
    too few digits for it."""
    variance = mean_square - mean * mean
    if count < 2 or variance <= 1e-9 * mean_square:
        return None
    return math.sqrt(variance * count / (count - 1))


def percentiles(values: list[float]) -> dict[int, float]:
    """Percent -> the value below which that share of the values lies (5, 50, 95)."""
    if len(values) < 2:
        return dict.fromkeys((5, 50, 95), values[0] if values else math.nan)
    cuts = statistics.quantiles(values, n=20, method="inclusive")
    return {5: cuts[0], 50: cuts[9], 95: cuts[18]}
