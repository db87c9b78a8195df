"""The table's regions: the numbers each covers, what it pays, the maximum
that bounds it and how the table names it to a player."""

import pytest

from velmora_sim import layout
from velmora_sim.chips import LIMIT_KINDS

REGIONS = [
    (layout.straight_up(17), {17}, "straight_up", "number 17"),
    (layout.straight_up(0), {0}, "straight_up", "number 0"),
    (layout.split(11, 8), {8, 11}, "split", "split 8-11"),
    (layout.split(0, 2), {0, 2}, "split", "split 0-2"),
    (layout.street(34), {34, 35, 36}, "street", "street 34-36"),
    (layout.corner(10), {10, 11, 13, 14}, "corner", "corner 10"),
    (layout.double_street(31), {31, 32, 33, 34, 35, 36}, "double_street", "six line 31-36"),
    (layout.dozen(2), set(range(13, 25)), "dozen_or_column", "dozen 2"),
    (layout.column(3), set(range(3, 37, 3)), "dozen_or_column", "column 3"),
    (layout.column(1), set(range(1, 35, 3)), "dozen_or_column", "column 1"),
    (layout.BLACK_REGION, layout.BLACK, "even_chance", "black"),
]


@pytest.mark.parametrize(("region", "numbers", "maximum", "text"), REGIONS, ids=[row[3] for row in REGIONS])
def test_a_region_covers_pays_and_reads_as_the_table_has_it(region, numbers, maximum, text):
    assert layout.covers(region) == numbers
    assert layout.describe(region) == text
    assert LIMIT_KINDS[layout.LIMIT_INDEX[region[0]]] == maximum
    # a winning region returns 36 units per unit for all the numbers it covers together
    assert [layout.gross_return(region, result) for result in range(37)] == [
        36 // len(numbers) if result in numbers else 0 for result in range(37)
    ]


@pytest.mark.parametrize(
    ("make", "where", "refusal"),
    [
        (layout.straight_up, (37,), "there is no number 37 on the table"),
        (layout.split, (8, 12), "8 and 12 are not neighbours: no split 8-12 on the table"),
        (layout.split, (3, 4), "3 and 4 are not neighbours: no split 3-4 on the table"),
        (layout.corner, (3,), "there is no corner with top-left number 3 on the table"),
        (layout.street, (2,), "there is no street starting at 2 on the table"),
        (layout.double_street, (34,), "there is no six line starting at 34 on the table"),
        (layout.dozen, (True,), "there is no dozen True on the table"),
        (layout.column, (0,), "there is no column 0 on the table"),
    ],
)
def test_a_region_off_the_table_is_refused_in_the_tables_words(make, where, refusal):
    with pytest.raises(ValueError) as refused:
        make(*where)
    assert str(refused.value) == refusal
