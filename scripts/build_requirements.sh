# Sourced by the scripts that build the project: install_build_requirements
# PYTHON installs what building the wheel needs into PYTHON's environment
# (see build_requirements.py), for builds with --no-build-isolation.
install_build_requirements() {
  local python=$1 extra
  # shellcheck disable=SC2046  # one requirement a line, none with spaces
  "$python" -m pip install -q $("$python" scripts/build_requirements.py)
  extra=$("$python" scripts/build_requirements.py --backend)
  # shellcheck disable=SC2086
  [ -z "$extra" ] || "$python" -m pip install -q $extra
}
