"""The heading of a run of sessions' summary, the same for every kind of run."""

NOTHING_PLAYED = "Interrupted before the first session finished: nothing to summarise."


def run_head(count: str, what: str, first_seed: int, last_seed: int, interrupted: bool) -> str:
    """The first line of a run's summary: how many sessions of what, and their seeds."""
    seeds = f"seeds {first_seed} to {last_seed}"
    if interrupted:
        return f"PARTIAL SUMMARY (interrupted): the {count} sessions finished before the interrupt ({seeds})"
    return f"{count} sessions of {what} on the simulated table ({seeds})"
