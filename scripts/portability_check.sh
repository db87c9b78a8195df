#!/usr/bin/env bash
# Checks what would break the Windows build (MSVC, the host's platform) from
# here:
#
# - the lint (scripts/portability_lint.py): compiler builtins outside their
#   portable home, the type long and the C API's long conversions (32 bits
#   on Windows), and literals whose text depends on the execution charset;
# - every extension module built with GCC's execution character set set to
#   cp1252, the ANSI code page MSVC writes narrow literals in without
#   /utf-8, warnings as errors, into its own build folder (build/cp1252): a
#   character cp1252 lacks (U+2192) fails the build as it fails MSVC's;
# - the live session's tests against that Velmora build: a character
#   cp1252 has (U+00D7) builds, but as a byte that is not UTF-8, and the
#   session's log line then fails to decode, as it would on Windows.
#
# Uses .venv (scripts/test.sh makes it) for pybind11 and the test tools.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -x .venv/bin/python ]; then
  echo "portability_check.sh: .venv not found (scripts/test.sh makes it)" >&2
  exit 1
fi
.venv/bin/python scripts/portability_lint.py

build=build/cp1252
generator=()
if command -v ninja >/dev/null; then generator=(-G Ninja); fi
# GCC, whatever CXX says: only GCC takes another execution character set.
cmake -S . -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++ \
  -DCMAKE_CXX_FLAGS=-fexec-charset=CP1252 -DVELMORA_WERROR=ON \
  -DPython_EXECUTABLE="$PWD/.venv/bin/python" \
  -Dpybind11_DIR="$(.venv/bin/python -m pybind11 --cmakedir)" >/dev/null
cmake --build "$build" --parallel
echo "cp1252 build: Velmora, Plinthor and _odds, warning-free"

# The folder comes before the installed modules on the path; the tests must
# find this build's Velmora there, not the installed one.
export PYTHONPATH="$PWD/$build"
.venv/bin/python - "$PYTHONPATH" <<'PY'
import sys
import types
from pathlib import Path

sys.modules.update({name: types.ModuleType(name) for name in ("Kestrova", "Vistrel")})
import Velmora

if Path(Velmora.__file__).parent != Path(sys.argv[1]):
    sys.exit(f"portability_check.sh: the tests would import {Velmora.__file__}, not the cp1252 build")
PY
.venv/bin/python -m pytest -q -p no:cacheprovider tests/engine
echo "cp1252 build: the live session's tests pass"
