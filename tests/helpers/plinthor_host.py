"""A host folder for the installer: its index.html and scripts.js before and
after the patch, and a runner that imports Plinthor in a fresh process.

The blocks are spelled out here line by line as (leading blanks, text,
trailing blanks), independently of the module, so a test compares the
module's output with the intended text rather than with itself.
"""

from __future__ import annotations

import importlib.util
import os
import shutil
import subprocess
import sys
from pathlib import Path


def block(*rows: tuple[int, str] | tuple[int, str, int]) -> str:
    out = []
    for row in rows:
        leading, text, trailing = (row + (0,))[:3]
        out.append(" " * leading + text + " " * trailing + "\n")
    return "".join(out)


CODE1 = block((0, ""), (44, '<option value="Velmora">Velmora</option>'))
CODE2 = block(
    (2, ""),
    (36, '<div id="velmora_inc_container" class="hidden">'),
    (40, '<div class="input-row">'),
    (42, '<input type="text" id="velmora_inc" name="velmora_inc" placeholder="Unit increase after Step 3 (e.g. 2)">'),
    (40, "</div>", 7),
)
CODE3 = block((0, ""), (0, "toggleVelmoraOptions();"))
CODE4 = block(
    (0, ""),
    (0, "function toggleVelmoraOptions() {"),
    (4, "var strategyDropdown = document.getElementById('option_menu_strategy');"),
    (4, "var VelmoraIncreaseContainer = document.getElementById('velmora_inc_container');", 1),
    (4, "var VelmoraIncrease = document.getElementById('velmora_inc');", 1),
    (4, ""),
    (4, "// Event listener for strategy selection"),
    (4, "strategyDropdown.addEventListener('change', function () {"),
    (8, "if (this.value === 'Velmora') {"),
    (12, "VelmoraIncreaseContainer.classList.remove('hidden');", 5),
    (8, "} else {"),
    (12, "VelmoraIncreaseContainer.classList.add('hidden');", 1),
    (12, 'VelmoraIncrease.value = "";'),
)

A1 = '<option value="Morvessa">Morvessa</option> '
A2 = " " * 40 + (
    '<input type="number" id="quenlarPick_center_input" name="quenlarPick_center" '
    'placeholder="Your quenlar pick" min="1" max="36">'
)
A3 = "toggleTrevaliOptions();"
A4 = 'quenlarInput.value = "";'

# index.html: the Morvessa option carries the blank after </option>; the
# line after the quenlarPick input closes that strategy's container.
HTML_HEAD = block(
    (0, "<!DOCTYPE html>"),
    (0, "<html>"),
    (0, "<head>"),
    (4, '<link rel="stylesheet" href="styles.css">'),
    (0, "</head>"),
    (0, "<body>"),
    (4, '<div class="container">'),
    (8, '<div class="input-row">'),
    (12, '<select id="option_menu_strategy" name="strategy">'),
    (44, '<option value="Trevali">Trevali</option>'),
)
HTML_A1 = " " * 44 + A1 + "\n"
HTML_MIDDLE = block(
    (44, '<option value="quenlarPick">quenlarPick</option>'),
    (12, "</select>"),
    (8, "</div>"),
    (36, '<div id="quenlarPick_container" class="hidden">'),
)
HTML_A2 = A2 + "\n"
HTML_AFTER_A2 = block((36, "</div>"))
HTML_TAIL = block(
    (4, "</div>"),
    (4, '<script src="scripts.js"></script>'),
    (0, "</body>"),
    (0, "</html>"),
)
HOST_HTML = HTML_HEAD + HTML_A1 + HTML_MIDDLE + HTML_A2 + HTML_AFTER_A2 + HTML_TAIL
PATCHED_HTML = (
    HTML_HEAD + HTML_A1[:-1] + CODE1 + HTML_MIDDLE + HTML_A2 + HTML_AFTER_A2 + CODE2 + HTML_AFTER_A2 + HTML_TAIL
)

# scripts.js: the three lines after the quenlarPick reset close the else
# branch, the listener with its addEventListener call, and the function.
JS_HEAD = block(
    (0, "function toggleTrevaliOptions() {"),
    (4, "var strategyDropdown = document.getElementById('option_menu_strategy');"),
    (4, "strategyDropdown.addEventListener('change', function () {"),
    (8, "document.getElementById('trevali_container').hidden = this.value !== 'Trevali';"),
    (4, "});"),
    (0, "}"),
    (0, ""),
    (0, "function toggleQuenlarOptions() {"),
    (4, "var strategyDropdown = document.getElementById('option_menu_strategy');"),
    (4, "var quenlarContainer = document.getElementById('quenlarPick_container');"),
    (4, "var quenlarInput = document.getElementById('quenlarPick_center_input');"),
    (4, "strategyDropdown.addEventListener('change', function () {"),
    (8, "if (this.value === 'quenlarPick') {"),
    (12, "quenlarContainer.classList.remove('hidden');"),
    (8, "} else {"),
    (12, "quenlarContainer.classList.add('hidden');"),
)
JS_A4 = " " * 12 + A4 + "\n"
JS_AFTER_A4 = block((8, "}"), (4, "});"), (0, "}"))
JS_MIDDLE = block((0, ""))
JS_A3 = A3 + "\n"
JS_TAIL = block((0, "toggleQuenlarOptions();"))
HOST_JS = JS_HEAD + JS_A4 + JS_AFTER_A4 + JS_MIDDLE + JS_A3 + JS_TAIL
PATCHED_JS = JS_HEAD + JS_A4 + JS_AFTER_A4 + CODE4 + JS_AFTER_A4 + JS_MIDDLE + JS_A3[:-1] + CODE3 + JS_TAIL


def built_module() -> Path:
    """The installed extension file, found without importing it."""
    spec = importlib.util.find_spec("Plinthor")
    if spec is None or spec.origin is None:
        raise RuntimeError("the Plinthor extension module is not installed")
    return Path(spec.origin)


def write_host(folder: Path, html: str | None = HOST_HTML, js: str | None = HOST_JS) -> None:
    """Writes the host files as bytes (line ends exactly as given); None leaves one out."""
    for name, text in (("index.html", html), ("scripts.js", js)):
        if text is not None:
            (folder / name).write_bytes(text.encode())


def written(text: str) -> bytes:
    """The bytes the installer writes for `text`: it writes in text mode, so
    with the platform's line ends (CR LF on Windows)."""
    return text.replace("\n", os.linesep).encode()


def read_host(folder: Path) -> tuple[bytes | None, bytes | None]:
    return tuple(
        (folder / name).read_bytes() if (folder / name).exists() else None for name in ("index.html", "scripts.js")
    )


def install_copy(folder: Path) -> Path:
    """A copy of the built module in `folder`, as the host ships it beside its files."""
    return Path(shutil.copy2(built_module(), folder))


UNPRIVILEGED_ID = 65534  # "nobody": the system's file permissions apply to it


def drop_privileges() -> str:
    """Code that makes a root process an ordinary user, for whom file
    permissions apply; it runs after the modules the installer needs are
    loaded, since the interpreter's own folder may be closed to that user."""
    if os.geteuid() != 0:
        return ""
    return f"import os, stat, tempfile\nos.setgid({UNPRIVILEGED_ID}); os.setuid({UNPRIVILEGED_ID})\n"


def host_folder_first(folder: Path) -> str:
    """Code that makes an interpreter find modules in `folder` before anything
    installed, as the host finds the copy it ships beside its files. A path
    entry alone is not enough: an editable install puts a finder ahead of
    sys.path, which would load the module from the build folder instead."""
    return (
        "import importlib.machinery, sys\n"
        f"sys.path.insert(0, {str(folder)!r})\n"
        "class HostFolderFinder:\n"
        "    @staticmethod\n"
        "    def find_spec(name, path=None, target=None):\n"
        "        if path is None:\n"
        f"            return importlib.machinery.PathFinder.find_spec(name, [{str(folder)!r}])\n"
        "sys.meta_path.insert(0, HostFolderFinder)\n"
    )


def run_python(code: str, folder: Path) -> subprocess.CompletedProcess:
    """Runs `code` in a fresh interpreter that finds modules in `folder` first."""
    script = host_folder_first(folder) + code
    return subprocess.run([sys.executable, "-c", script], cwd=folder, capture_output=True, text=True, timeout=60)


def print_lines(*lines: str) -> str:
    return "".join(line + "\n" for line in lines)
