"""Settings of the robustness tests.

The fuzz budget is small by default so that CI stays quick; a longer local
run sets VELMORA_FUZZ_EXAMPLES (examples per fuzz test, default 40), e.g.

    VELMORA_FUZZ_EXAMPLES=1000 scripts/test.sh tests/hardening

VELMORA_FUZZ_CASE_TIMEOUT (seconds, default 120) is how long one forked
example may run before it counts as hung; VELMORA_LEAK_CALLS (default 300)
is the number of calls per measured window of the leak checks.
"""

import os

from hypothesis import HealthCheck, settings

FUZZ_EXAMPLES = int(os.environ.get("VELMORA_FUZZ_EXAMPLES", "40"))

# Every example runs in a forked child (forked_case.py): slow examples and
# large generated data are expected, a per-example deadline is not wanted.
fuzz = settings(
    max_examples=FUZZ_EXAMPLES,
    deadline=None,
    suppress_health_check=[
        HealthCheck.too_slow,
        HealthCheck.data_too_large,
        HealthCheck.filter_too_much,
        HealthCheck.function_scoped_fixture,
    ],
)
