"""scripts/portability_lint.py: what it refuses in C++ text (and what it must
let through: long long, escaped UTF-8 bytes, anything in comments), where it
says it is, and that the modules' own sources pass it."""

import importlib.util
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[2]
_spec = importlib.util.spec_from_file_location("portability_lint", ROOT / "scripts" / "portability_lint.py")
lint = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(lint)


def found(text, path="odds_core/example.cpp"):
    return [(f.rule, f.line) for f in lint.findings(path, text)]


@pytest.mark.parametrize(
    ("text", "expected"),
    [
        ("std::int64_t count = 0;", []),
        ("long count = 0;", [("long", 1)]),
        ("unsigned long spins = 0;", [("long", 1)]),
        ("long double x;", [("long", 1)]),
        ("unsigned long long a; long long b;", []),
        ("long long a; unsigned long b;", [("long", 1)]),
        ("py::dict sessions(const py::dict& s,\n                  long count);", [("long", 2)]),
        ("// long ago\n/* a long\n   comment */ int a;", []),
        ('const char* s = "a long way";', []),
        # Digit separators are not character literals: the long after them is still seen.
        ("constexpr int k = 1'000'000; long n;", [("long", 1)]),
        ("PyLong_AsLong(x);", [("long-conversion", 1)]),
        ("PyLong_AsLongAndOverflow(x, &o);", [("long-conversion", 1)]),
        ("PyLong_AsUnsignedLong(x);", [("long-conversion", 1)]),
        ("PyLong_AsUnsignedLongMask(x);", [("long-conversion", 1)]),
        ("PyLong_FromLong(-1);", [("long-conversion", 1)]),
        ("PyLong_FromUnsignedLong(w);", [("long-conversion", 1)]),
        ("PyLong_AsLongLong(x); PyLong_AsLongLongAndOverflow(x, &o); PyLong_FromUnsignedLongLong(w);", []),
        ("__builtin_prefetch(p);", [("builtin", 1)]),
        ("if (__builtin_expect(x, 0)) {}", [("builtin", 1)]),
        ("int f() __attribute__((pure));", [("builtin", 1)]),
        ("__declspec(noinline) int f();", [("builtin", 1)]),
        ("#if defined(__GNUC__)\nint a;\n#endif", []),
        ('py::str(" \\u2192 ");', [("charset", 1)]),
        ('py::str("2\\U000000d7");', [("charset", 1)]),
        ("char c = '\\u00d7';", [("charset", 1)]),
        ('py::str(" \u2192 ");', [("charset", 1)]),
        ('py::str("2\u00d7 base");', [("charset", 1)]),
        ('R"(2\u00d7)";', [("charset", 1)]),
        ('py::str("\\xE2\\x86\\x92");', []),
        ('py::str("C:\\\\users");', []),
        ('py::str("a \\\\u2192 b");', []),
        ('u8"\\u2192"; u"\\u2192"; U"\\u2192"; L"\\u2192";', []),
        ('R"(\\u2192)";', []),
        ("// 2\u00d7 base, ladder 2 \u2192 3\nint a;", []),
        ("int a;\n/* long\n long */\nlong b;\nlong c;", [("long", 4), ("long", 5)]),
        ('const char* s = "// not a comment"; long n;', [("long", 1)]),
        ('R"x(a ")" long)x"; long n;', [("long", 1)]),
    ],
)
def test_findings(text, expected):
    assert found(text) == expected


def test_builtins_are_allowed_in_their_one_home_only():
    text = "inline void prefetch(const void* p) { __builtin_prefetch(p); }"
    assert found(text, lint.BUILTINS_HOME) == []
    assert found(text, "common/other.hpp") == [("builtin", 1)]


def test_the_modules_sources_pass():
    files = lint.sources([])
    assert ROOT / lint.BUILTINS_HOME in files and ROOT / "odds_core" / "odds_module.cpp" in files
    assert [str(f) for p in files for f in lint.findings(lint.relative(p), p.read_text(encoding="utf-8"))] == []


@pytest.mark.parametrize(
    ("text", "status", "printed"),
    [
        ("std::int64_t n;\n", 0, ["portability lint: no findings"]),
        ("int a;\nlong n;\n", 1, ["{path}:2: long: long  ({message})"]),
    ],
)
def test_command(tmp_path, capsys, text, status, printed):
    source = tmp_path / "planted.cpp"
    source.write_text(text, encoding="utf-8")
    assert lint.main([str(tmp_path)]) == status
    expected = [line.format(path=source.as_posix(), message=lint.MESSAGES["long"]) for line in printed]
    assert capsys.readouterr().out.splitlines() == expected
