"""The odds within their time limit, on a clock the tests move: an exact solve
predicted over its share is not started, one that runs past it is stopped,
either gives the estimate with the reason; --time-limit inf waits for the
exact answer; bold play and the best policy are n/a with their reason
rather than holding up or refusing the scheme's figures; and the predicted
states are those the solve finds, within a factor of 2."""

import json
import re

import pytest

from velmora_sim import cli
from velmora_sim.odds import answer, best_policy, budget, prediction
from velmora_sim.odds.budget import EXACT_SHARE, Budget, over_limit
from velmora_sim.odds.solve import exact_or_sampled, odds_of, solve_exact
from velmora_sim.settings import Settings

# 1.4 billion states in 5,000 peaks (17 minutes), the probe's few peaks a fraction of a second
HUGE = ["--base-unit", "0.5", "--balance", "500", "--goal", "50", "--loss-limit", "200", "--ladder-step", "0.25"]
# 1.2 million states in 200 peaks: a fraction of a second exact, several probes' worth
MIDDLE = Settings(base_unit=0.5, balance=500, goal=50, loss_limit=200, ladder_step=0.5)
MIDDLE_OPTIONS = ["--base-unit", "0.5", "--balance", "500", "--goal", "50", "--loss-limit", "200"]
MIDDLE_OPTIONS += ["--ladder-step", "0.5"]


class Clock:
    """The budget's clock: each look at it is `tick` seconds after the one
    before; `jump` moves it on by hand."""

    def __init__(self, tick: float = 0.0):
        self.time = 1000.0
        self.tick = tick

    def __call__(self) -> float:
        self.time += self.tick
        return self.time

    def jump(self, seconds: float) -> None:
        self.time += seconds


@pytest.fixture
def clock(monkeypatch):
    clock = Clock()
    monkeypatch.setattr(budget, "clock", clock)
    return clock


def odds_json(capsys, *options):
    status = cli.main(["odds", "--json", "--sessions", "2000", *options])
    out, err = capsys.readouterr()
    assert status == 0, err
    return json.loads(out)


def test_a_solve_predicted_over_its_share_starts_no_exact_work(capsys, tmp_path, clock):
    clock.tick = 0.01  # every look at the clock 10 ms later: the probe's pace
    report = odds_json(capsys, "--out", str(tmp_path), *HUGE)
    predicted = report["exact_prediction"]
    assert predicted["seconds"] > EXACT_SHARE * budget.DEFAULT_TIME_LIMIT
    assert report["method"] == "monte carlo" and report["states"] == 0 and report["held_states"] == 0
    assert report["estimate_reason"] == over_limit("exact", predicted["seconds"], budget.DEFAULT_TIME_LIMIT)
    assert report["estimate_reason"].endswith("--time-limit inf waits for it")
    assert report["sessions"] == 2000 and report["bold_play"] is not None


def test_the_console_says_why_the_odds_are_estimated(capsys, tmp_path, clock):
    clock.tick = 0.01
    assert cli.main(["odds", "--out", str(tmp_path), "--sessions", "2000", *HUGE]) == 0
    shown = capsys.readouterr().out.splitlines()
    reason = next(line for line in shown if line.startswith("  exact: about "))
    assert reason.endswith(", over the 10 s limit; --time-limit inf waits for it")
    assert shown[shown.index(reason) + 1].startswith("  ESTIMATE: the scheme's figures are estimated from 2,000 ")
    # the scheme's own figures come before the comparisons that follow them
    assert shown.index("Outcome of a session of the scheme (estimate from 2,000 sessions)") < next(
        k for k, line in enumerate(shown) if line.startswith("  bold play")
    )


def test_a_solve_predicted_within_the_limit_but_over_its_share_says_so(clock):
    clock.tick = 1e-3
    case = Settings(base_unit=1, balance=1000, goal=100, loss_limit=500, ladder_step=0.25)  # 14.8 million states
    predicted = prediction.probe(case, 10**7).prediction.seconds
    limit = 1.5 * predicted  # its share, half of it, is short of the prediction
    solved = answer.exact_within(case, 10**7, Budget(limit))
    assert solved["states"] == 0 and solved["prediction"].seconds == pytest.approx(predicted)
    assert solved["reason"].startswith("exact: about ")
    assert f"over its share of the {limit:g} s limit" in solved["reason"]


def test_a_solve_whose_time_runs_out_midway_stops_and_is_estimated(clock):
    whole = solve_exact(MIDDLE, 10**7)
    limit = Budget(budget.DEFAULT_TIME_LIMIT)

    def late(peak, states):  # the clock runs out as the solve reaches a third of the way
        if peak >= MIDDLE.balance + MIDDLE.goal / 3 and not limit.expired():
            clock.jump(budget.DEFAULT_TIME_LIMIT)

    solved = answer.exact_within(MIDDLE, 10**7, limit, late)
    assert solved["complete"] is False and solved["stopped"] is True
    assert 0 < solved["states"] < whole["states"]
    assert solved["reason"].startswith("exact: stopped after ")
    assert "past its share of the 10 s limit" in solved["reason"]
    odds = odds_of(MIDDLE, solved, 2000, 0, 0.0)
    assert odds.method == "monte carlo" and odds.reason == solved["reason"] and odds.states == solved["states"]


@pytest.mark.parametrize(
    "limit, method",
    [(["--time-limit", "inf"], "exact"), ([], "monte carlo"), (["--time-limit", "1e9"], "exact")],
    ids=["inf", "default", "ample"],
)
def test_the_limit_decides_between_exact_and_estimate(capsys, tmp_path, clock, limit, method):
    clock.tick = 1.0  # slow: at the default limit the solve is predicted far over its share
    report = odds_json(capsys, "--out", str(tmp_path), *MIDDLE_OPTIONS, *limit)
    assert report["method"] == method
    if method == "exact":
        assert report["states"] == solve_exact(MIDDLE, 10**7)["states"]
    else:
        assert report["states"] == 0 and report["estimate_reason"]


def test_a_solve_that_fits_is_exact_at_the_default_limit(capsys, tmp_path, clock):
    report = odds_json(capsys, "--out", str(tmp_path), *MIDDLE_OPTIONS)  # a clock that stands still: no time taken
    assert report["method"] == "exact" and report["states"] == solve_exact(MIDDLE, 10**7)["states"]
    assert report["exact_prediction"]["states"] > 0


def test_bold_play_out_of_time_is_not_available_with_the_reason(clock):
    odds = exact_or_sampled(Settings(balance=500, goal=50, loss_limit=200), 10**6)
    limit = Budget(budget.DEFAULT_TIME_LIMIT)
    clock.jump(0.9 * budget.DEFAULT_TIME_LIMIT)  # the scheme took most of the limit
    answer.add_comparisons(odds, limit)
    assert odds.bold_play is None and odds.bold_play_expected_final is None
    assert odds.bold_play_reason == "not solved within the 10 s limit; --time-limit inf waits for it"


def test_the_best_policy_beyond_its_memory_leaves_the_schemes_answer(capsys, tmp_path, clock, monkeypatch):
    monkeypatch.setattr(best_policy, "budget_states", lambda: 1)  # even the coarsest grid is beyond it
    monkeypatch.setattr(best_policy, "_EXACT", {})  # none solved before
    amounts = ["--balance", "500", "--goal", "50", "--loss-limit", "200"]
    assert cli.main(["odds", "--out", str(tmp_path), *amounts]) == 0
    shown = capsys.readouterr().out.splitlines()
    (row,) = [line for line in shown if line.startswith("  best policy")]
    assert "n/a" in row and "the best policy needs" in row and "the memory budget holds 1" in row
    assert any(line.startswith("  Velmora scheme") for line in shown)
    report = odds_json(capsys, "--out", str(tmp_path), *amounts)
    assert report["best_policy"]["won"] is None and "the memory budget holds 1" in report["best_policy"]["reason"]


# Settings of the grid that solve exactly in under a second, with peaks that grow
# along the way, or stay flat, or a first peak of most of the states.
@pytest.mark.parametrize(
    "numbers",
    [(1, 1000, 100, 500, 0.5), (2, 1000, 100, 500, 0.25), (0.5, 500, 100, 100, 0.5), (0.1, 500, 10, 200, 2.0)],
    ids=str,
)
def test_the_predicted_states_are_within_a_factor_of_two(clock, numbers):
    base, balance, goal, loss, step = numbers
    case = Settings(base_unit=base, balance=balance, goal=goal, loss_limit=loss, ladder_step=step)
    probed = prediction.probe(case, 10**7)
    whole = solve_exact(case, 10**7)
    assert probed.prediction is not None and whole["complete"]
    assert whole["states"] / 2 <= probed.prediction.states <= 2 * whole["states"]
    assert whole["peaks"] / 2 <= probed.prediction.peaks <= 2 * whole["peaks"]


def test_a_solve_within_its_probe_is_the_answer(clock):
    case = Settings(balance=500, goal=50, loss_limit=200)
    probed = prediction.probe(case, 10**6)
    assert probed.prediction is None and probed.solved == solve_exact(case, 10**6)


def test_each_setting_of_a_sweep_has_the_limit(capsys, tmp_path):
    # on the workers' own clocks: each setting far over its share, on any machine
    swept = [*HUGE[:4], "--goal", "10,50", *HUGE[6:]]
    report = odds_json(capsys, "--out", str(tmp_path), *swept)
    assert sorted(result["settings"]["goal"] for result in report["results"]) == [10, 50]
    for result in report["results"]:
        assert result["method"] == "monte carlo" and result["states"] == 0
        assert result["estimate_reason"].startswith("exact: about ")
        assert result["bold_play"] is not None and result["best_policy"]["won"] > 0


def test_the_schemes_figures_are_shown_before_the_comparisons_are_solved(capsys, tmp_path, monkeypatch):
    shown_by_then = []

    def out_of_time(case, budget=None, progress=None, jobs=None):
        shown_by_then.append(capsys.readouterr().out)
        raise best_policy.OverTimeLimit(over_limit("the best policy, even on the coarsest grid", 90.0, 10.0))

    monkeypatch.setattr(best_policy, "for_case", out_of_time)
    assert cli.main(["odds", "--out", str(tmp_path)]) == 0
    (before,) = shown_by_then
    assert "Outcome of a session of the scheme" in before and "Expected betting spins" in before
    assert "bold play" not in before and "best policy" not in before
    (row,) = [line for line in capsys.readouterr().out.splitlines() if line.startswith("  best policy")]
    assert re.fullmatch(
        r"  best policy +n/a +\(the best policy, even on the coarsest grid: about 90 s of CPU, over the 10 s limit; "
        r"--time-limit inf waits for it\)",
        row,
    )
