#!/usr/bin/env bash
# Builds and installs both extension modules with the test tools into .venv
# (Python 3.12), then runs the whole test suite. Extra arguments go to pytest.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/python312.sh
[ -x .venv/bin/python ] || "$PYTHON312" -m venv .venv
.venv/bin/python -m pip install -q ".[test,play]"
exec .venv/bin/python -m pytest "$@"
