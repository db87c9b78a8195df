#!/usr/bin/env bash
# Plays one Velmora session on the simulated table, from a fresh clone.
#
# Creates .venv with Python 3.12 (once), installs the project with its "play"
# extra (matplotlib, tqdm) and runs velmora-play with its defaults: base unit 1,
# balance 500, goal 50, loss limit 200, seed 3, each run's files in a folder of
# its own under out/velmora-play. Any velmora-play command or option can follow
# (with no command it plays), e.g.
#   scripts/play.sh --seed 11 --live-stats
#   scripts/play.sh odds --goal 25,50,100
# The exit status is velmora-play's (see velmora-play COMMAND --help).
#
# The install is skipped when the sources have not changed since the last one
# (building the strategy module takes minutes).
set -euo pipefail
# A relative --out FOLDER is the caller's folder, not the project's.
caller="$PWD"
cd "$(dirname "$0")/.."

sources_stamp() {
    if git rev-parse --git-dir >/dev/null 2>&1; then
        { git ls-files -s; git diff; } | sha1sum | cut -d' ' -f1
    fi
}

if ! .venv/bin/python -c 'import sys; sys.exit(sys.version_info[:2] != (3, 12))' 2>/dev/null; then
    source scripts/python312.sh
    rm -rf .venv
    "$PYTHON312" -m venv .venv
fi

stamp="$(sources_stamp)"
if [ -z "$stamp" ] || [ "$(cat .venv/.play-installed 2>/dev/null)" != "$stamp" ] || [ ! -x .venv/bin/velmora-play ] \
    || ! .venv/bin/python -c 'import matplotlib, tqdm' 2>/dev/null; then
    echo "play.sh: installing the project into .venv (building the strategy module takes a few minutes)" >&2
    source scripts/build_requirements.sh
    install_build_requirements .venv/bin/python
    .venv/bin/python -m pip install --quiet --no-build-isolation ".[play]"
    printf '%s\n' "$stamp" > .venv/.play-installed
fi
project="$PWD"
cd "$caller"
exec "$project/.venv/bin/velmora-play" "$@"
