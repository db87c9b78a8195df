"""Helpers for driving whole sessions through Velmora_Strategy."""

ARGS = dict(
    casino="Lumen",
    table="T1",
    currency="USD",
    base_unit=1,
    initial_balance=1000,
    goal=500,
    max_loss=500,
    number=[0, 1.0],
    to_addr="player@example.org",
    version="v2",
    liveStats=False,
)


def play(velmora, **overrides):
    args = dict(ARGS, **overrides)
    velmora.Velmora_Strategy(**args)
    return args


def record(host):
    """The session record handed to save_data."""
    (rec,) = host.calls_to("save_data")
    return rec[0]


def final_balance(host):
    return record(host)[6]


def pass_calls(host, nth):
    """Host calls of the nth pass of the spin loop (1-based): from its first
    table-limit query up to, not including, the next pass's first one."""
    calls = host.calls
    starts = [
        i for i, (name, _, _) in enumerate(calls) if name == "max_bets" and (i == 0 or calls[i - 1][0] != "max_bets")
    ]
    start = starts[nth - 1]
    end = starts[nth] if nth < len(starts) else len(calls)
    return calls[start:end]


def interpreter_error(statement, **names):
    """(type, text) of the exception the running interpreter raises for
    `statement` with these local names: the module's own messages must be
    these, whatever the interpreter's version."""
    try:
        exec(statement, {}, names)
    except Exception as error:
        return type(error), str(error)
    raise AssertionError(f"{statement!r} raised nothing")
