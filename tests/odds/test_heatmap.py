"""A sweep's heatmap stays readable however many settings it shows: its tick
labels never overlap, and a cell's figures are printed only where they fit
inside the cell at a legible size."""

import itertools
from types import SimpleNamespace

import pytest

from velmora_sim import chart
from velmora_sim.odds import charts
from velmora_sim.settings import Settings


def sweep(goals: int, loss_limits: int, with_best: bool):
    """Results of a sweep over `goals` x `loss_limits` settings, with made-up chances."""
    return [
        SimpleNamespace(
            case=Settings(goal=10 + 5 * g, loss_limit=100 + 10 * k),
            won=(g + 1) / (goals + 1),
            best=SimpleNamespace(won=0.9) if with_best else None,
            method="exact",
        )
        for g, k in itertools.product(range(goals), range(loss_limits))
    ]


def overlapping(boxes):
    return [(a, b) for a, b in itertools.combinations(boxes, 2) if a.overlaps(b)]


@pytest.mark.skipif(not chart.available(), reason="matplotlib is not installed")
@pytest.mark.parametrize(
    "goals, loss_limits, with_best, cell_text",
    [(3, 1, True, True), (20, 1, True, True), (6, 4, True, True), (50, 20, False, False), (200, 1, False, False)],
    ids=["3", "20-goals", "6x4", "50x20", "200-goals"],
)
def test_labels_never_overlap_and_cell_figures_fit_their_cells(goals, loss_limits, with_best, cell_text):
    results = sweep(goals, loss_limits, with_best)
    figure = charts.heatmap_figure(results, "goal", "loss_limit" if loss_limits > 1 else None)
    figure.canvas.draw()
    renderer = figure.canvas.get_renderer()
    axes = figure.axes[0]
    for labels in (axes.get_xticklabels(), axes.get_yticklabels()):
        assert overlapping([label.get_window_extent(renderer) for label in labels if label.get_text()]) == []
    assert bool(axes.texts) is cell_text
    for text in axes.texts:
        j, i = text.get_position()
        (left, bottom), (right, top) = axes.transData.transform([(j - 0.5, i - 0.5), (j + 0.5, i + 0.5)])
        box = text.get_window_extent(renderer)
        assert left <= box.x0 and box.x1 <= right and bottom <= box.y0 and box.y1 <= top
        assert text.get_fontsize() >= charts.CELL_FONT


@pytest.mark.parametrize("goals, loss_limits", [(2, 1), (20, 1), (50, 20), (1000, 1000)])
def test_the_figure_is_sized_to_its_cells_within_bounds(goals, loss_limits):
    layout = charts.heatmap_layout(goals, loss_limits)
    (low_w, low_h), (high_w, high_h) = charts.FIGURE_INCHES
    assert low_w <= layout.size[0] <= high_w and low_h <= layout.size[1] <= high_h
    grown = charts.heatmap_layout(goals + 1, loss_limits)
    assert grown.size[0] >= layout.size[0]
