"""The strategy's regions on the table, written out once for every test that
checks where chips go: the eleven splits in placement order, the numbers they
cover (the straights, ascending) and the top-left numbers of the four corners."""

SPLITS = [(8, 11), (10, 13), (12, 15), (11, 14), (14, 17), (22, 25), (23, 26), (24, 27), (26, 29), (20, 23), (17, 20)]
STRAIGHTS = [8, 10, 11, 12, 13, 14, 15, 17, 20, 22, 23, 24, 25, 26, 27, 29]
CORNERS = [10, 11, 22, 23]
