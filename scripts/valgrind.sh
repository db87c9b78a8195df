#!/usr/bin/env bash
# Runs scripts/valgrind_session.py (short live sessions, the settings
# functions, the installer's import and insertion functions, on their
# success and error paths) under valgrind's memcheck with the interpreter's
# allocations going through malloc, then reports the blocks definitely lost
# and the memory errors whose stack passes through Velmora or Plinthor.
# Exits non-zero when there is any. Uses the modules installed in .venv
# (scripts/test.sh builds them).
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
log="$work/memcheck.log"

PYTHONMALLOC=malloc valgrind --tool=memcheck --leak-check=full --show-leak-kinds=definite \
  --num-callers=40 --log-file="$log" \
  .venv/bin/python scripts/valgrind_session.py "$work"

.venv/bin/python - "$log" <<'PY'
import re, sys
text = open(sys.argv[1]).read()
records = re.split(r"\n==\d+== \n", text)
ours = re.compile(r"(Velmora|Plinthor)\.cpython")
# A record is ours when, walking its stack from the allocation (or the
# faulting access) outwards, one of our modules comes before any Python
# code being run or any module being imported: memory that host code,
# imported modules or the interpreter allocate on our behalf is theirs.
theirs = re.compile(r"_PyEval_EvalFrameDefault|PyImport_Import|import_find_and_load")


def from_our_code(record):
    for line in record.splitlines():
        if ours.search(line):
            return True
        if theirs.search(line):
            return False
    return False


lost = [r for r in records if "definitely lost in loss record" in r]
errors = [r for r in records
          if re.search(r"==\d+== (Invalid|Conditional|Use of uninit|Mismatched|Syscall param|Source and dest)", r)]
lost_ours = [r for r in lost if from_our_code(r)]
errors_ours = [r for r in errors if from_our_code(r)]
summary = re.search(r"definitely lost: ([\d,]+) bytes in ([\d,]+) blocks", text)
print(f"valgrind: {summary.group(0) if summary else 'definitely lost: none'} in the whole process"
      f" ({len(lost)} loss records, the interpreter's own included)")
print(f"valgrind: loss records allocated by Velmora/Plinthor: {len(lost_ours)};"
      f" memory errors in them: {len(errors_ours)} (memory errors anywhere: {len(errors)})")
for record in lost_ours + errors_ours:
    print(record)
sys.exit(1 if lost_ours or errors_ours else 0)
PY
