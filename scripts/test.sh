#!/usr/bin/env bash
# Builds the project's wheel (both extension modules and the simulator) into
# build/wheelhouse, installs it with the test tools into .venv (Python 3.12),
# then runs the whole test suite. Extra arguments go to pytest. The wheel
# stays there: the wheel check (tests/wheel) repairs and checks the very
# wheel the suite ran against, with no second build.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/python312.sh
source scripts/build_requirements.sh
[ -x .venv/bin/python ] || "$PYTHON312" -m venv .venv
rm -rf build/wheelhouse
install_build_requirements .venv/bin/python
.venv/bin/python -m pip wheel -q --no-deps --no-build-isolation -w build/wheelhouse .
WHEEL=$(ls build/wheelhouse/velmora-*.whl)
# The same version may be installed already: the new build replaces it.
.venv/bin/python -m pip install -q --force-reinstall --no-deps "$WHEEL"
.venv/bin/python -m pip install -q "$WHEEL[test,play]"
exec .venv/bin/python -m pytest "$@"
