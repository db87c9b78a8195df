"""The best policy in the odds report: its row, its certificate, its JSON."""

from __future__ import annotations

from ..chips import fmt
from .best_policy import MOST_REGIONS, BestPolicy

CLASS_TEXT = (
    "equal stakes on 1 to 36 disjoint regions of one kind (up to 36 straight-ups, 18 splits, 12 streets, "
    "6 corners, 6 six lines, 2 dozens or columns, or 1 even chance)"
)


def standalone_lines(best: BestPolicy) -> list[str]:
    """The best policy on its own: its figures beside the fair-game ceiling."""
    case, c = best.case, best.case.currency
    goal, loss = case.cents(case.goal), case.cents(case.loss_limit)
    ceiling = loss / (goal + loss) if goal + loss else 1.0
    return [
        f"The best policy at the table: balance {case.balance} {c}, goal +{case.goal}, loss limit -{case.loss_limit}",
        "",
        "                          P(goal)         expected loss per session",
        *rows(best),
        f"  fair-game ceiling  {100 * ceiling:12.7f}%   (no policy does better on a wheel that favours the house)",
        *certificate_lines(best),
    ]


def rows(best: BestPolicy | None, beside_an_estimate: bool = False) -> list[str]:
    """The best policy's row of a comparison table: in the columns of exact
    figures, or written out as the rows beside an estimate are."""
    if best is None:
        return []
    c = best.case.currency
    reach = (
        "on the coarser grid below; the most lies between it and the ceiling"
        if best.on_coarser_grid
        else "the most a policy of the class below reaches"
    )
    if beside_an_estimate:
        return [
            f"  best policy        P(goal) {100 * best.won:.7f}%, expected loss {best.expected_loss:.2f} {c} "
            f"(exact; {best.expected_spins:.2f} spins expected; {reach})"
        ]
    return [
        f"  best policy        {100 * best.won:12.7f}%   {best.expected_loss:.2f} {c}   ({best.expected_spins:.2f} "
        f"spins expected; {reach})"
    ]


def certificate_lines(best: BestPolicy | None) -> list[str]:
    if best is None:
        return []
    if best.reason:
        return ["", f"Best policy: {best.reason}"]
    on_this_grid = " on this grid" if best.on_coarser_grid else ""
    return [
        "",
        f"Best policy: {_class_name(best)}, on {len(best.values):,} balances "
        f"(the grid of {best.step_cents / 100:.2f} {best.case.currency}), {best.iterations} policy improvements "
        f"in {1000 * best.seconds:.0f} ms",
        *coarser_lines(best),
        f"  its P(goal) is exact; the best of the class{on_this_grid} lies at most {best.gap:.1e} above it "
        f"(Bellman residual {best.residual:.1e})",
        f"  expected money wagered {best.expected_wagered:.2f} {best.case.currency}, "
        f"expected spins {best.expected_spins:.4f}",
    ]


def coarser_lines(best: BestPolicy) -> list[str]:
    """What a policy solved on a coarser grid than the chips' own is: one line."""
    if not best.on_coarser_grid:
        return []
    return [f"  on a coarser grid: {label(best)}"]


def label(best: BestPolicy) -> str:
    c = best.case.currency
    return (
        f"{best.coarser}; so every stake is a whole multiple of {fmt(best.step_cents)} {c}, a policy the player "
        f"can follow with its exact P(goal), and the optimum on the grid of {fmt(best.fine_step_cents)} {c} "
        "lies between it and the fair-game ceiling"
    )


def _class_name(best: BestPolicy) -> str:
    return CLASS_TEXT if best.most_regions == MOST_REGIONS else f"regions per kind at most {best.most_regions}"


def as_json(best: BestPolicy) -> dict:
    return {
        "won": best.won,
        "gap": best.gap,
        "bellman_residual": best.residual,
        "expected_loss": best.expected_loss,
        "expected_spins": best.expected_spins,
        "expected_wagered": best.expected_wagered,
        "states": len(best.values),
        "grid": best.step_cents / 100,
        "chips_grid": best.fine_step_cents / 100,
        "coarser_grid": label(best) if best.on_coarser_grid else None,
        "most_regions": list(best.most_regions),
        "iterations": best.iterations,
        "seconds": best.seconds,
        "trivial_reason": best.reason or None,
    }
