"""The outcomes a session of the scheme ends in, as the reports explain them.

The labels are the strategy's own, decided from the final balance alone
(stops.py tells which of its stop tests ended a session); these are the
words a player reads beside them: after one session (and in `play --help`),
and under the summary of many.
"""

# Under the summary of many sessions.
OUTCOME_NOTE = (
    '"Table Limit" is the strategy\'s label for every other stop: neither up by the goal, nor below the loss limit, '
    "nor back at the start; mostly a next stake that could cross the loss limit, sometimes one above the table's "
    "maximum. "
    '"Lost" practically never happens: the strategy stops before a bet that could take it below the loss limit.'
)

# After a session that stopped at "Table Limit", and in the epilog of `play --help`.
OUTCOME_TEXT = (
    'Outcomes: "Won" (up by the goal), "Tied" (back at the start), "Table Limit" (any other stop: mostly a next stake '
    "that could cross the loss limit, sometimes one above the table's maximum; the report says which), "
    '"Lost" (below the loss limit: practically never, since the strategy stops before a bet that could cross it).'
)
