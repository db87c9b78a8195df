"""Finds what in the C++ sources builds differently, or not at all, on Windows.

    python scripts/portability_lint.py [FILE_OR_FOLDER ...]

With no argument it reads the sources of every module (common, velmora,
plinthor, odds_core). Prints one line a finding, path:line: what, and exits
with 1 when there is any. Comments are not read. It finds:

- a compiler builtin (__builtin_..., __attribute__, __declspec) outside
  common/builtins.hpp, where each has its portable form;
- the type long (long long is fine): 32 bits on Windows, 64 here, so a count
  that fits here overflows there or is refused at the Python boundary;
- the C API's long conversions (PyLong_AsLong, PyLong_FromUnsignedLong, ...),
  for the same reason: their LongLong forms are 64 bits everywhere;
- a narrow literal whose text depends on the compiler's execution character
  set: a non-ASCII character in it, or a \\u / \\U escape. MSVC encodes those
  in the system's ANSI code page unless told otherwise; the UTF-8 bytes of
  common/utf8_text.hpp are the same on every compiler.
"""

import bisect
import re
import sys
from dataclasses import dataclass
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
MODULE_FOLDERS = ("common", "velmora", "plinthor", "odds_core")
SOURCE_SUFFIXES = {".cpp", ".hpp", ".h", ".cc"}
# The one file where compiler builtins may appear, relative to the root.
BUILTINS_HOME = "common/builtins.hpp"

TOKEN = re.compile(
    r"""
    (?P<comment>//[^\n]*|/\*.*?\*/)
  | (?P<raw>(?P<raw_prefix>u8|u|U|L)?R"(?P<delimiter>[^()\\\s"]{0,16})\((?P<raw_body>.*?)\)(?P=delimiter)")
  | (?P<string>(?P<string_prefix>u8|u|U|L)?"(?P<string_body>(?:\\.|[^"\\\n])*)")
  | (?P<char>(?P<char_prefix>u8|u|U|L)?'(?P<char_body>(?:\\.|[^'\\\n])*)')
  | (?P<number>\.?[0-9](?:'?[0-9A-Za-z_.]|[eEpP][+-])*)
  | (?P<word>[A-Za-z_][A-Za-z_0-9]*)
  | (?P<other>.)
    """,
    re.S | re.X,
)
BUILTIN = re.compile(r"__builtin_\w*|__attribute__|__declspec")
LONG_CONVERSION = re.compile(r"PyLong_(?:As|From)(?:Unsigned)?Long(?:AndOverflow|Mask)?")
UNIVERSAL_NAME = re.compile(r"(?<!\\)(?:\\\\)*\\[uU]")
NON_ASCII = re.compile(r"[^\x00-\x7f]")


@dataclass(frozen=True)
class Finding:
    path: str
    line: int
    rule: str
    text: str

    def __str__(self) -> str:
        return f"{self.path}:{self.line}: {self.rule}: {self.text}"


MESSAGES = {
    "builtin": f"compiler builtin outside {BUILTINS_HOME}; use (or add) its portable form there",
    "long": "long is 32 bits on Windows: use std::int64_t / std::uint64_t (or int)",
    "long-conversion": "long conversion of the C API is 32 bits on Windows: use its LongLong form",
    "charset": "text that depends on the execution character set: use the UTF-8 bytes of common/utf8_text.hpp",
}


def findings(path: str, text: str) -> list[Finding]:
    """What the file at `path` (relative to the root, for the builtins'
    home) holds that the rules refuse, in order of position."""
    line_starts = [0] + [m.end() for m in re.finditer(r"\n", text)]
    out: list[Finding] = []
    words: list[tuple[str, int]] = []

    def report(rule: str, offset: int, token: str) -> None:
        line = bisect.bisect_right(line_starts, offset)
        out.append(Finding(path, line, rule, token.strip().splitlines()[0][:60]))

    for match in TOKEN.finditer(text):
        kind = match.lastgroup
        token = match.group()
        if kind == "comment":
            continue
        if NON_ASCII.search(token):
            report("charset", match.start(), token)
        elif kind in ("string", "char") and not match.group(f"{kind}_prefix"):
            if UNIVERSAL_NAME.search(match.group(f"{kind}_body")):
                report("charset", match.start(), token)
        elif kind == "word":
            words.append((token, match.start()))
            if BUILTIN.fullmatch(token) and path != BUILTINS_HOME:
                report("builtin", match.start(), token)
            elif LONG_CONVERSION.fullmatch(token):
                report("long-conversion", match.start(), token)

    # `long` is refused unless it is half of `long long`.
    for k, (word, offset) in enumerate(words):
        if word != "long":
            continue
        before = words[k - 1][0] if k > 0 else ""
        after = words[k + 1][0] if k + 1 < len(words) else ""
        if "long" not in (before, after):
            report("long", offset, word)
    return sorted(out, key=lambda f: f.line)


def sources(arguments: list[str]) -> list[Path]:
    roots = [Path(a) for a in arguments] or [ROOT / folder for folder in MODULE_FOLDERS]
    files: list[Path] = []
    for root in roots:
        if root.is_dir():
            files += sorted(p for p in root.rglob("*") if p.suffix in SOURCE_SUFFIXES)
        else:
            files.append(root)
    return files


def relative(path: Path) -> str:
    try:
        return path.resolve().relative_to(ROOT).as_posix()
    except ValueError:
        return path.as_posix()


def main(arguments: list[str]) -> int:
    found = [
        finding for path in sources(arguments) for finding in findings(relative(path), path.read_text(encoding="utf-8"))
    ]
    for finding in found:
        print(f"{finding}  ({MESSAGES[finding.rule]})")
    if found:
        return 1
    print("portability lint: no findings")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
