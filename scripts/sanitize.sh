#!/usr/bin/env bash
# Builds both extension modules with AddressSanitizer and
# UndefinedBehaviorSanitizer into .venv-asan (its own build folder, so the
# ordinary build in .venv is not disturbed), then runs the test suite on the
# ordinary interpreter with the sanitizer runtime preloaded. Extra arguments
# go to pytest.
#
# The runtime must come first in the process (LD_PRELOAD); libstdc++ is
# preloaded with it so that C++ exceptions thrown in the modules are caught
# by their own handlers. CPython's allocations at exit are not freed, so
# leak detection is off here (scripts/valgrind.sh looks for leaks), and
# PYTHONMALLOC=malloc routes every Python allocation through the checked
# allocator. Child processes started by the tests inherit all of this. The
# simulator's extra (matplotlib, tqdm) is installed too, so that its chart
# and progress paths run here as well.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/python312.sh

runtime() {
  local path
  path=$(${CXX:-g++} -print-file-name="$1")
  if [ ! -e "$path" ] || [ "$path" = "$1" ]; then
    echo "sanitize.sh: $1 not found (needs the compiler the modules are built with)" >&2
    exit 1
  fi
  echo "$path"
}
ASAN_RUNTIME=$(runtime libasan.so)
CXX_RUNTIME=$(runtime libstdc++.so)

[ -x .venv-asan/bin/python ] || "$PYTHON312" -m venv .venv-asan
source scripts/build_requirements.sh
install_build_requirements .venv-asan/bin/python
VELMORA_SANITIZE=ON .venv-asan/bin/python -m pip install -q --no-build-isolation -C build-dir=build/asan-{wheel_tag} ".[test,play]"

export LD_PRELOAD="$ASAN_RUNTIME $CXX_RUNTIME"
export ASAN_OPTIONS="detect_leaks=0:strict_init_order=1:check_initialization_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export PYTHONMALLOC=malloc
# The packaging checks (tests/frozen, tests/wheel) are left out: they check
# how the modules are packaged, not how they use memory, and are the
# slowest tests of the suite. The wheel check builds an ordinary wheel
# anyway, and the frozen host starts without the preloaded runtime that
# sanitized modules bundled into it would need. scripts/test.sh runs them.
exec .venv-asan/bin/python -m pytest --ignore=tests/frozen --ignore=tests/wheel "$@"
