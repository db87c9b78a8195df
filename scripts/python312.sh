# Sourced by the scripts: sets PYTHON312 to a Python 3.12 interpreter.
if [ -z "${PYTHON312:-}" ]; then
  PYTHON312=$(PYENV_VERSION=3.12.1 pyenv which python3.12 2>/dev/null || command -v python3.12 || true)
fi
if [ -z "$PYTHON312" ]; then
  echo "Python 3.12 not found (tried pyenv 3.12.1 and python3.12 on PATH)" >&2
  exit 1
fi
