"""Every command the README and docs/ show in an `sh` block works as shown.

`velmora-play` commands (also as `scripts/play.sh`, `.venv/bin/velmora-play`
or `python -m velmora_sim`) run against the installed package, writing into
a temporary folder, and must end with the exit status their comment names
("(exit N)"), else 0. Those that would take long or wait for someone (the
page server, real time, typed results) and the benchmarks and the frozen
build run with `--help` instead, which must name every option they use.
The scripts that build are checked for being there and parsing, and the
setup lines for naming what exists: files, variables, extras, modules and
the project's own version.
"""

import importlib.util
import os
import re
import shlex
import subprocess
import sys
import tomllib
from dataclasses import dataclass
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[2]
PAGES = [ROOT / "README.md", *sorted((ROOT / "docs").glob("*.md"))]
PYPROJECT = tomllib.loads((ROOT / "pyproject.toml").read_text(encoding="utf-8"))

VELMORA_PLAY = ("velmora-play", ".venv/bin/velmora-play", "scripts/play.sh")
# A command that would serve until Ctrl-C, keep the real pauses or wait for
# typed results is shown through its --help.
HELP_ONLY_COMMANDS = {"page"}
HELP_ONLY_OPTIONS = {"--real-time", "--test-mode"}
# Development tools that take minutes (benchmarks, PyInstaller builds, planting faults).
HELP_ONLY_TOOLS = re.compile(r"^(bench/[\w.]+\.py|scripts/plant_faults\.py|-m velmora_sim\.frozen\.build)$")
SECONDS = 60


@dataclass(frozen=True)
class Shown:
    page: str
    line: int
    text: str
    comment: str

    def __str__(self) -> str:
        return f"{self.page}:{self.line}"


def sh_blocks(page: Path):
    """(line number, text) of each line of the page's ```sh blocks, with
    continued lines joined."""
    inside, pending, start = False, "", 0
    for number, line in enumerate(page.read_text(encoding="utf-8").splitlines(), 1):
        if line.startswith("```"):
            inside = line.strip() == "```sh"
            continue
        if not inside:
            continue
        if not pending:
            start = number
        if line.endswith("\\"):
            pending += line[:-1] + " "
            continue
        yield start, pending + line
        pending = ""


def shown_commands() -> list[Shown]:
    shown = []
    for page in PAGES:
        for number, line in sh_blocks(page):
            text, _, comment = line.partition(" #")
            if text.strip() and not text.lstrip().startswith("#"):
                shown.append(Shown(str(page.relative_to(ROOT)), number, text.strip(), comment))
    return shown


def expected_status(comment: str) -> int:
    found = re.search(r"\(exit (\d+)\)", comment)
    return int(found.group(1)) if found else 0


def environment() -> dict:
    # A user's shell: no display to open a chart in, no safe-path setting
    # that would keep a script's own folder off its path.
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "PYTHONSAFEPATH")}
    env["MPLBACKEND"] = "Agg"
    return env


def run(argv, cwd, extra_env=None) -> subprocess.CompletedProcess:
    env = environment() | (extra_env or {})
    return subprocess.run(
        argv, cwd=cwd, env=env, stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=SECONDS
    )


def options_of(words) -> set[str]:
    return {word.split("=")[0] for word in words if word.startswith("--")}


def named_options(help_text: str) -> set[str]:
    return set(re.findall(r"--[\w-]+", help_text))


def velmora_play_words(words):
    """The arguments of a velmora-play command, or None for another command."""
    if words[0] in VELMORA_PLAY:
        return words[1:]
    if words[0].endswith("python") and words[1:3] == ["-m", "velmora_sim"]:
        return words[3:]
    return None


def with_out(words, out: Path):
    """The words with their --out folder (if any) replaced by `out`."""
    kept, skip = [], False
    for word in words:
        if skip:
            skip = False
        elif word == "--out":
            skip = True
        elif not word.startswith("--out="):
            kept.append(word)
    return [*kept, "--out", str(out)]


def check_velmora_play(words, shown: Shown, tmp_path: Path) -> None:
    command = [sys.executable, "-m", "velmora_sim"]
    if HELP_ONLY_COMMANDS.intersection(words[:1]) or HELP_ONLY_OPTIONS & set(words):
        name = words[:1] if words and not words[0].startswith("-") else ["play"]
        done = run([*command, *name, "--help"], tmp_path)
        assert done.returncode == 0, done.stderr
        missing = options_of(words) - named_options(done.stdout)
        assert not missing, f"{shown}: `{shown.text}` uses options its --help does not name: {sorted(missing)}"
        return
    asks = {"--help", "-h", "--version"} & set(words)
    out = tmp_path / "out"
    done = run([*command, *(words if asks else with_out(words, out))], tmp_path)
    status = expected_status(shown.comment)
    assert done.returncode == status, f"{shown}: `{shown.text}` exited {done.returncode}:\n{done.stderr[-2000:]}"
    if status == 2:
        assert len(done.stderr.splitlines()) == 1, f"{shown}: a refusal is one line:\n{done.stderr}"
    elif status == 0 and not asks:
        runs = [folder for folder in out.iterdir() if any(folder.iterdir())]
        assert len(runs) == 1, f"{shown}: one run folder with its files expected in {sorted(out.iterdir())}"


def tool_of(words) -> list[str]:
    """What a Python command runs: `-m MODULE` or a script."""
    return words[1:3] if words[1] == "-m" else words[1:2]


def check_tool_help(words, shown: Shown, tmp_path: Path) -> None:
    tool = tool_of(words)
    done = run([sys.executable, *tool, "--help"], ROOT)
    assert done.returncode == 0, f"{shown}: `{' '.join(tool)} --help` failed:\n{done.stderr[-2000:]}"
    missing = options_of(words[len(tool) + 1 :]) - named_options(done.stdout)
    assert not missing, f"{shown}: `{shown.text}` uses options its --help does not name: {sorted(missing)}"


def check_script(words, shown: Shown, tmp_path: Path) -> None:
    script = ROOT / words[0]
    assert script.is_file() and os.access(script, os.X_OK), f"{shown}: {words[0]} is not an executable script"
    # bash is not ours: a sanitizer runtime preloaded for our modules stays out of it.
    parsed = run(["bash", "-n", str(script)], ROOT, {"LD_PRELOAD": ""})
    assert parsed.returncode == 0, parsed.stderr
    for word in words[1:]:
        if "/" in word:
            assert (ROOT / word).exists(), f"{shown}: {word} does not exist"


def check_pip_install(words, shown: Shown, tmp_path: Path) -> None:
    extras = PYPROJECT["project"]["optional-dependencies"]
    build_requirements = {re.split(r"[<>=!\s]", r)[0] for r in PYPROJECT["build-system"]["requires"]}
    version = PYPROJECT["project"]["version"]
    named = [word for word in words[2:] if not word.startswith("-")]
    assert named, f"{shown}: installs nothing"
    for word in named:
        if word.endswith(".whl"):
            name, found_version, python_tag = word.split("-")[:3]
            assert (name, found_version, python_tag) == ("velmora", version, "cp312"), f"{shown}: {word}"
        elif word.startswith("."):
            asked = re.fullmatch(r"\.(?:\[([\w,]+)\])?", word)
            assert asked, f"{shown}: {word} is not this project"
            unknown = set(filter(None, (asked.group(1) or "").split(","))) - set(extras)
            assert not unknown, f"{shown}: no extra {sorted(unknown)} in pyproject.toml"
        else:
            requirement = re.split(r"[<>=!\s]", word)[0]
            assert requirement in build_requirements, f"{shown}: {word} is not a build requirement"


def check_setup(words, shown: Shown, tmp_path: Path) -> None:
    """Lines that set up an environment: what they name must exist."""
    if words[0] == "source":
        assert (ROOT / words[1]).is_file(), f"{shown}: {words[1]} does not exist"
    elif words[0].startswith("$"):
        variable = words[0].lstrip("$").strip("{}")
        setters = [path for path in (ROOT / "scripts").glob("*.sh") if f"{variable}=" in path.read_text()]
        assert setters, f"{shown}: no script sets {variable}"
    else:
        assert words[1] == "-m", f"{shown}: `{shown.text}` is no command this test knows"
        assert importlib.util.find_spec(words[2]) is not None, f"{shown}: no module {words[2]}"


def check(words, shown: Shown, tmp_path: Path) -> None:
    play = velmora_play_words(words)
    if play is not None:
        check_velmora_play(play, shown, tmp_path)
    elif words[0].endswith("python") and HELP_ONLY_TOOLS.match(" ".join(tool_of(words))):
        check_tool_help(words, shown, tmp_path)
    elif words[0].startswith("scripts/") and words[0].endswith(".sh"):
        check_script(words, shown, tmp_path)
    elif words[0].endswith("pip") and words[1:2] == ["install"]:
        check_pip_install(words, shown, tmp_path)
    elif words[0] == "source" or words[0].startswith("$") or words[0].endswith("python"):
        check_setup(words, shown, tmp_path)
    else:
        pytest.fail(f"{shown}: `{shown.text}` is no command this test knows how to check")


def commands_of(text: str):
    """The commands of one line: `a && b` is two; leading VAR=value words
    are the command's environment."""
    words = shlex.split(text)
    while words:
        first = words.index("&&") if "&&" in words else len(words)
        command, words = words[:first], words[first + 1 :]
        while command and re.fullmatch(r"[A-Z_][A-Z0-9_]*=.*", command[0]):
            command = command[1:]
        yield command


@pytest.mark.parametrize("shown", shown_commands(), ids=str)
def test_documented_command_works_as_shown(shown: Shown, tmp_path: Path) -> None:
    for words in commands_of(shown.text):
        check(words, shown, tmp_path)


@pytest.mark.parametrize("page", PAGES, ids=lambda page: str(page.relative_to(ROOT)))
def test_commands_are_shown_only_in_sh_blocks(page: Path) -> None:
    """A command in a block of another language, or indented, would escape
    the check above; Python examples are the one other kind of block."""
    text = page.read_text(encoding="utf-8")
    fences = re.findall(r"^```(\S*)", text, flags=re.MULTILINE)
    openings = fences[::2]
    assert set(openings) <= {"sh", "python"}, f"{page.name}: blocks of {sorted(set(openings) - {'sh', 'python'})}"
    indented = [line for line in text.splitlines() if re.match(r"^ {4}\S*(velmora-play|scripts/|bench/)", line)]
    assert not indented, f"{page.name}: indented commands {indented}"


@pytest.mark.parametrize("page", PAGES, ids=lambda page: str(page.relative_to(ROOT)))
def test_links_between_pages_lead_to_pages(page: Path) -> None:
    targets = re.findall(r"\]\(([^)#\s]+\.md)\)", page.read_text(encoding="utf-8"))
    missing = [target for target in targets if not (page.parent / target).is_file()]
    assert not missing, f"{page.name} links to pages that do not exist: {missing}"
