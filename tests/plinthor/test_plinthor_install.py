"""Importing Plinthor patches the host's index.html and scripts.js.

Every import runs in a fresh interpreter, since the patch runs once per
process; the host files are compared byte for byte with the intended text.
"""

import html.parser
import locale
import os
import shutil
import subprocess

import pytest
from helpers.plinthor_host import (
    A1,
    A2,
    A3,
    A4,
    CODE1,
    CODE2,
    CODE3,
    CODE4,
    HOST_HTML,
    HOST_JS,
    PATCHED_HTML,
    PATCHED_JS,
    host_folder_first,
    print_lines,
    read_host,
    run_python,
    write_host,
    written,
)

IMPORT = "import Plinthor\n"


def patched():
    return written(PATCHED_HTML), written(PATCHED_JS)


def test_import_patches_the_files_beside_the_module(host_folder):
    result = run_python(IMPORT, host_folder)
    assert (result.returncode, result.stdout, result.stderr) == (0, "", "")
    assert read_host(host_folder) == patched()


def test_meipass_names_the_host_folder(host_folder, tmp_path_factory):
    unpacked = tmp_path_factory.mktemp("unpacked")
    write_host(unpacked)
    code = f"import sys\nsys._MEIPASS = {str(unpacked)!r}\n" + IMPORT
    result = run_python(code, host_folder)
    assert (result.returncode, result.stdout, result.stderr) == (0, "", "")
    assert read_host(unpacked) == patched()
    assert read_host(host_folder) == (HOST_HTML.encode(), HOST_JS.encode())


def test_namespace_is_bound_in_order_with_the_exact_blocks(host_folder):
    code = IMPORT + (
        "names = [n for n in vars(Plinthor) if not n.startswith('__')]\n"
        "print(repr((names, Plinthor.os is __import__('os'), Plinthor.sys is sys,"
        " Plinthor.code1, Plinthor.code2, Plinthor.code3, Plinthor.code4,"
        " Plinthor.base_path, Plinthor.file_path_html, Plinthor.file_path_js)))\n"
    )
    result = run_python(code, host_folder)
    assert result.returncode == 0, result.stderr
    folder = str(host_folder)
    assert eval(result.stdout) == (
        [
            "os",
            "sys",
            "add_code_after_line",
            "add_code_after_two_lines",
            "add_code_after_three_lines",
            "code1",
            "code2",
            "code3",
            "code4",
            "base_path",
            "file_path_html",
            "file_path_js",
        ],
        True,
        True,
        CODE1,
        CODE2,
        CODE3,
        CODE4,
        folder,
        os.path.join(folder, "index.html"),
        os.path.join(folder, "scripts.js"),
    )


def test_installing_twice_leaves_the_files_as_installing_once(host_folder):
    first = run_python(IMPORT, host_folder)
    second = run_python(IMPORT, host_folder)
    assert (first.stdout, second.stdout, second.returncode) == ("", "", 0)
    assert read_host(host_folder) == patched()


def test_a_block_already_present_is_skipped_while_missing_ones_are_added(host_folder):
    # An earlier install that got as far as the page only.
    write_host(host_folder, html=PATCHED_HTML)
    result = run_python(IMPORT, host_folder)
    assert (result.returncode, result.stdout) == (0, "")
    assert read_host(host_folder) == (PATCHED_HTML.encode(), written(PATCHED_JS))  # the page is not rewritten


def not_found(anchor):
    return f"Target line '{anchor}' not found in file. Code not added."


@pytest.mark.parametrize(
    "html, js, printed, expected_html, expected_js",
    [
        pytest.param(
            None,
            HOST_JS,
            ["An error occurred: [Errno 2] No such file or directory: {index!r}"] * 2,
            None,
            PATCHED_JS,
            id="missing-page",
        ),
        pytest.param(
            HOST_HTML.replace(A1, A1.rstrip()),
            HOST_JS,
            [not_found(A1)],
            PATCHED_HTML.replace(A1 + CODE1, A1.rstrip() + "\n"),
            PATCHED_JS,
            id="option-without-trailing-blank",
        ),
        pytest.param(
            HOST_HTML.replace(A2, A2[1:]),
            HOST_JS,
            [not_found(A2)],
            HOST_HTML.replace(A1 + "\n", A1 + CODE1).replace(A2, A2[1:]),
            PATCHED_JS,
            id="input-indented-less",
        ),
        pytest.param(
            HOST_HTML,
            HOST_JS.replace(A3 + "\n", ""),
            [not_found(A3)],
            PATCHED_HTML,
            PATCHED_JS.replace(A3 + CODE3, ""),
            id="no-trevali-call",
        ),
        pytest.param(
            "",
            "",
            [not_found(A1), not_found(A2), not_found(A3), not_found(A4)],
            "",
            "",
            id="empty-files",
        ),
    ],
)
def test_each_step_reports_on_its_own_and_the_rest_still_run(
    host_folder, html, js, printed, expected_html, expected_js
):
    write_host(host_folder, html=html, js=js)
    if html is None:
        (host_folder / "index.html").unlink()
    result = run_python(IMPORT, host_folder)
    assert result.returncode == 0, result.stderr
    index = str(host_folder / "index.html")
    assert result.stdout == print_lines(*(line.format(folder=host_folder, index=index) for line in printed))
    # A file the installer rewrote has the platform's line ends; one it left alone, its own.
    expected = tuple(
        None if text is None else text.encode() if text == original else written(text)
        for text, original in ((expected_html, html), (expected_js, js))
    )
    assert read_host(host_folder) == expected


def test_crlf_files_are_patched_with_native_line_ends(host_folder):
    write_host(host_folder, html=HOST_HTML.replace("\n", "\r\n"), js=HOST_JS.replace("\n", "\r\n"))
    result = run_python(IMPORT, host_folder)
    assert (result.returncode, result.stdout) == (0, "")
    native = [text.replace("\n", os.linesep).encode() for text in (PATCHED_HTML, PATCHED_JS)]
    assert list(read_host(host_folder)) == native


def test_undecodable_and_folder_files_are_reported_and_left_alone(host_folder):
    garbage = b"\xff\xfe\x00" + HOST_HTML.encode()
    try:
        garbage.decode(locale.getencoding())
        pytest.skip("the default encoding decodes every byte")
    except UnicodeDecodeError as error:
        decode_error = str(error)
    (host_folder / "index.html").write_bytes(garbage)
    (host_folder / "scripts.js").unlink()
    (host_folder / "scripts.js").mkdir()
    result = run_python(IMPORT, host_folder)
    assert result.returncode == 0, result.stderr
    js_error = f"[Errno 21] Is a directory: '{host_folder / 'scripts.js'}'"
    assert result.stdout == print_lines(
        *[f"An error occurred: {decode_error}"] * 2, *[f"An error occurred: {js_error}"] * 2
    )
    assert (host_folder / "index.html").read_bytes() == garbage


class DivNesting(html.parser.HTMLParser):
    """Checks that every div is closed and records which element ids lie inside which."""

    def __init__(self):
        super().__init__()
        self.open_ids: list[str | None] = []
        self.parents: dict[str, list[str | None]] = {}

    def handle_starttag(self, tag, attrs):
        element_id = dict(attrs).get("id")
        if element_id:
            self.parents[element_id] = list(self.open_ids)
        if tag == "div":
            self.open_ids.append(element_id)

    def handle_endtag(self, tag):
        if tag == "div":
            assert self.open_ids, "a </div> closes nothing"
            self.open_ids.pop()


def test_patched_page_closes_every_div_it_opens(host_folder):
    run_python(IMPORT, host_folder)
    page = DivNesting()
    page.feed((host_folder / "index.html").read_text())
    page.close()
    assert page.open_ids == []
    # The new field sits in its own row inside its own container, which is
    # a sibling of the quenlarPick container, not inside it.
    assert page.parents["velmora_inc"][-2:] == ["velmora_inc_container", None]
    assert "quenlarPick_container" not in page.parents["velmora_inc_container"]


def brackets_balance(source):
    pairs = {")": "(", "]": "[", "}": "{"}
    stack = []
    for char in source:
        if char in "([{":
            stack.append(char)
        elif char in pairs and (not stack or stack.pop() != pairs[char]):
            return False
    return not stack


def test_patched_script_parses(host_folder):
    run_python(IMPORT, host_folder)
    script = host_folder / "scripts.js"
    assert CODE4 in script.read_text()
    node = shutil.which("node")
    if node is None:
        assert brackets_balance(script.read_text())
        return
    check = subprocess.run([node, "--check", str(script)], capture_output=True, text=True, timeout=60)
    assert check.returncode == 0, check.stderr


def test_patched_script_toggles_the_field(host_folder):
    """The inserted function, run against a stand-in page: "Velmora" shows
    the field, any other choice hides and clears it."""
    node = shutil.which("node")
    if node is None:
        pytest.skip("node is not available")
    run_python(IMPORT, host_folder)
    harness = """
const elements = {};
const element = (id) => elements[id] ??= {
    id, value: "x", hidden: false, listeners: [],
    classList: { set: new Set(["hidden"]), add(c) { this.set.add(c); }, remove(c) { this.set.delete(c); } },
    addEventListener(kind, f) { this.listeners.push([kind, f]); },
};
globalThis.document = { getElementById: element };
const source = require("fs").readFileSync(process.argv[1], "utf8");
new Function(source)();
const dropdown = elements["option_menu_strategy"];
const choose = (value) => {
  dropdown.value = value;
  for (const [k, f] of dropdown.listeners) if (k === "change") f.call(dropdown);
};
const seen = [];
choose("Velmora");
seen.push([elements["velmora_inc_container"].classList.set.has("hidden"), elements["velmora_inc"].value]);
choose("Trevali");
seen.push([elements["velmora_inc_container"].classList.set.has("hidden"), elements["velmora_inc"].value]);
console.log(JSON.stringify(seen));
"""
    run = subprocess.run(
        [node, "-e", harness, str(host_folder / "scripts.js")], capture_output=True, text=True, timeout=60
    )
    assert run.returncode == 0, run.stderr
    assert run.stdout.strip() == '[[false,"x"],[true,""]]'


def test_paths_that_cannot_be_computed_fail_the_import_and_touch_nothing(host_folder):
    code = (
        "sys._MEIPASS = 5\n"
        "try:\n    import Plinthor\nexcept TypeError as error:\n    print('failed:', error)\n"
        "print('left:', 'Plinthor' in sys.modules)\n"
        "del sys._MEIPASS\n" + IMPORT
    )
    result = run_python(code, host_folder)
    assert result.returncode == 0, result.stderr
    assert result.stdout == print_lines("failed: expected str, bytes or os.PathLike object, not int", "left: False")
    # The later import started afresh and installed.
    assert read_host(host_folder) == patched()


def test_a_second_import_in_the_same_process_does_nothing(host_folder):
    code = IMPORT + (
        "first = Plinthor\n"
        f"open('index.html', 'w').write({HOST_HTML!r})\n"
        f"open('scripts.js', 'w').write({HOST_JS!r})\n"
        "del sys.modules['Plinthor']\n"
        "import Plinthor\n"
        "print(Plinthor is first)\n"
    )
    result = run_python(code, host_folder)
    assert (result.returncode, result.stdout) == (0, "True\n"), result.stderr
    assert read_host(host_folder) == (written(HOST_HTML), written(HOST_JS))  # as the child wrote them


def test_executing_a_second_module_object_raises(host_folder):
    code = (
        "import importlib.util\n"
        "spec = importlib.util.find_spec('Plinthor')\n"
        "first, second = importlib.util.module_from_spec(spec), importlib.util.module_from_spec(spec)\n"
        "spec.loader.exec_module(first)\n"
        "try:\n    spec.loader.exec_module(second)\nexcept RuntimeError as error:\n    print(error)\n"
    )
    result = run_python(code, host_folder)
    assert result.returncode == 0, result.stderr
    assert result.stdout == "Module 'Plinthor' has already been imported. Re-initialisation is not supported.\n"
    assert read_host(host_folder) == patched()


def test_a_second_interpreter_cannot_create_the_module(host_folder):
    inner = host_folder_first(host_folder) + (
        "try:\n    import Plinthor\nexcept ImportError as error:\n    print(error, flush=True)\n"
    )
    code = IMPORT + (
        "import _xxsubinterpreters as interpreters\n"
        "sub = interpreters.create(isolated=False)\n"
        f"interpreters.run_string(sub, {inner!r})\n"
    )
    result = run_python(code, host_folder)
    assert result.returncode == 0, result.stderr
    assert result.stdout == (
        "Interpreter change detected - this module can only be loaded into one interpreter per process.\n"
    )
