#!/usr/bin/env bash
# Builds every extension module of the project with Clang, warnings as
# errors, into its own build folder (build/clang-*), and checks that the
# modules import. GCC builds the ordinary and the sanitized runs; this keeps
# the tree warning-free on a second compiler. Needs clang++ (Debian: clang).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/python312.sh
if ! command -v clang++ >/dev/null; then
  echo "clang_build.sh: clang++ not found (apt-get install clang)" >&2
  exit 1
fi
[ -x .venv-clang/bin/python ] || "$PYTHON312" -m venv .venv-clang
source scripts/build_requirements.sh
install_build_requirements .venv-clang/bin/python
CC=clang CXX=clang++ VELMORA_WERROR=ON .venv-clang/bin/python -m pip install -q --no-build-isolation \
  -C build-dir=build/clang-{wheel_tag} .
# Importing Velmora needs the host modules; empty stand-ins are enough here.
stand_ins=$(mktemp -d)
trap 'rm -rf "$stand_ins"' EXIT
touch "$stand_ins/Kestrova.py" "$stand_ins/Vistrel.py"
# (Plinthor's import reports the host files it cannot find there: not shown.)
(cd "$stand_ins" && PYTHONPATH="$stand_ins" "$OLDPWD/.venv-clang/bin/python" -c 'import Velmora, Plinthor' >/dev/null)
echo "clang build: warning-free; Velmora and Plinthor import"
