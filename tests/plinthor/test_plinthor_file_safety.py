"""A rewrite of a host file either completes or leaves the original file as
it was: the new text goes to a temporary file beside it, which replaces the
original in one step and is removed when anything fails."""

import os
import shutil
import stat
import subprocess
import sys
import tempfile
from pathlib import Path

import pytest
from helpers.full_disk import fill_disk_on_first_write
from helpers.plinthor_host import UNPRIVILEGED_ID, drop_privileges, run_python

ORIGINAL = "".join(f"line {n}\n" for n in range(200)) + "ANCHOR\n" + "tail\n"


def listing(folder):
    return sorted(os.listdir(folder))


@pytest.mark.parametrize(
    "block, message",
    [
        (7, "write() argument must be str, not int"),
        ("good start\n" + "\udc80\n", None),  # not encodable: fails after the lines before it
    ],
    ids=["not-text", "unencodable"],
)
def test_a_write_failing_part_way_keeps_the_original(plinthor, capsys, tmp_path, block, message):
    if message is None:
        try:
            # the text as written: the platform's line ends, in the default encoding
            block.replace("\n", os.linesep).encode(__import__("locale").getencoding())
            pytest.skip("the default encoding encodes a lone surrogate")
        except UnicodeEncodeError as error:
            message = str(error)
    path = tmp_path / "host.txt"
    path.write_text(ORIGINAL)
    plinthor.add_code_after_line(str(path), block, "ANCHOR")
    assert capsys.readouterr().out == f"An error occurred: {message}\n"
    assert path.read_text() == ORIGINAL
    assert listing(tmp_path) == ["host.txt"]


@pytest.mark.posix_only(reason="symbolic links and permission bits")
def test_rewrite_keeps_permissions_and_writes_through_links(plinthor, capsys, tmp_path):
    real = tmp_path / "real.txt"
    real.write_text("ANCHOR\n")
    real.chmod(0o640)
    link = tmp_path / "link.txt"
    link.symlink_to(real)
    plinthor.add_code_after_line(str(link), "\nBLOCK\n", "ANCHOR")
    assert capsys.readouterr().out == ""
    assert link.is_symlink()
    assert real.read_text() == "ANCHOR\nBLOCK\n"
    assert stat.S_IMODE(real.stat().st_mode) == 0o640
    assert listing(tmp_path) == ["link.txt", "real.txt"]


@pytest.fixture
def open_folder():
    """A folder an unprivileged process can reach (pytest's own temporary
    folders are private to their owner)."""
    folder = Path(tempfile.mkdtemp(prefix="plinthor-"))
    folder.chmod(0o755)
    yield folder
    for path in [folder, *folder.iterdir()]:
        path.chmod(0o755 if path.is_dir() else 0o644)
    shutil.rmtree(folder)


def give_away(*paths):
    if os.geteuid() == 0:
        for path in paths:
            os.chown(path, UNPRIVILEGED_ID, UNPRIVILEGED_ID)


def call_in_fresh_process(folder, call, *, unprivileged=False, before=""):
    """Imports Plinthor (quietly, against a folder without host files), then
    runs `call`; returns the process result."""
    code = (
        "import contextlib, io\n"
        f"sys._MEIPASS = {str(folder / 'no-host')!r}\n"
        "with contextlib.redirect_stdout(io.StringIO()):\n    import Plinthor\n"
        + (drop_privileges() if unprivileged else "")
        + before
        + call
    )
    return run_python(code, folder)


@pytest.mark.posix_only(reason="POSIX permissions, dropped with setpriv")
@pytest.mark.parametrize("mode", [0o444, 0o000], ids=["read-only", "unreadable"])
def test_a_file_the_process_may_not_use_is_reported_and_kept(open_folder, mode):
    path = open_folder / "host.txt"
    path.write_text(ORIGINAL)
    give_away(open_folder, path)
    path.chmod(mode)
    result = call_in_fresh_process(
        open_folder, f"Plinthor.add_code_after_line({str(path)!r}, 'B\\n', 'ANCHOR')\n", unprivileged=True
    )
    assert result.returncode == 0, result.stderr
    assert result.stdout == f"An error occurred: [Errno 13] Permission denied: '{path}'\n"
    assert path.read_text() == ORIGINAL
    assert stat.S_IMODE(path.stat().st_mode) == mode
    assert listing(open_folder) == ["host.txt"]


@pytest.mark.posix_only(reason="POSIX permissions, dropped with setpriv")
def test_a_folder_the_process_may_not_write_is_refused(open_folder):
    path = open_folder / "host.txt"
    path.write_text(ORIGINAL)
    give_away(open_folder, path)
    path.chmod(0o666)
    open_folder.chmod(0o555)
    result = call_in_fresh_process(
        open_folder, f"Plinthor.add_code_after_line({str(path)!r}, 'B\\n', 'ANCHOR')\n", unprivileged=True
    )
    assert result.returncode == 0, result.stderr
    assert result.stdout.startswith("An error occurred: [Errno 13] Permission denied: ")
    assert result.stdout.count("\n") == 1
    assert path.read_text() == ORIGINAL
    assert listing(open_folder) == ["host.txt"]


@pytest.mark.posix_only(reason="a file-size limit (resource.setrlimit) stands in for a full disk")
def test_running_out_of_space_part_way_keeps_the_original(open_folder):
    """A file-size limit below the new length makes the write stop part way,
    as a full disk does."""
    path = open_folder / "host.txt"
    path.write_text(ORIGINAL)
    limit = len(ORIGINAL.encode()) + 10
    limit_code = f"import resource\nresource.setrlimit(resource.RLIMIT_FSIZE, ({limit}, {limit}))\n"
    call = f"Plinthor.add_code_after_line({str(path)!r}, 'B' * 5000 + '\\n', 'ANCHOR')\n"
    result = call_in_fresh_process(open_folder, call, before=limit_code)
    assert result.returncode == 0, result.stderr
    assert result.stdout == "An error occurred: [Errno 27] File too large\n"
    assert path.read_text() == ORIGINAL
    assert listing(open_folder) == ["host.txt"]


@pytest.fixture
def held_open(monkeypatch):
    """The system's answer while another process holds the target open, as
    Windows gives it: `os.replace` refused with PermissionError the first
    `refusals` times. The pauses between tries go to a list, not to sleep."""
    pauses = []
    monkeypatch.setattr("time.sleep", pauses.append)

    def hold(refusals):
        replace = os.replace
        calls = []

        def refusing(source, target):
            calls.append(target)
            if len(calls) <= refusals:
                raise PermissionError(13, "The process cannot access the file because it is being used")
            return replace(source, target)

        monkeypatch.setattr(os, "replace", refusing)
        return calls

    return hold, pauses


@pytest.mark.parametrize(
    "refusals, in_place", [(2, False), (5, True), (100, True)], ids=["then-free", "held", "held-on"]
)
def test_a_file_held_open_elsewhere_is_written_all_the_same(plinthor, capsys, tmp_path, held_open, refusals, in_place):
    hold, pauses = held_open
    path = tmp_path / "host.txt"
    path.write_text(ORIGINAL)
    inode = path.stat().st_ino
    calls = hold(refusals)
    plinthor.add_code_after_line(str(path), "\nBLOCK\n", "ANCHOR")
    assert capsys.readouterr().out == ""
    assert path.read_text() == ORIGINAL.replace("ANCHOR\n", "ANCHOR\nBLOCK\n")
    assert (path.stat().st_ino == inode) is in_place  # written in place, not replaced
    assert len(calls) == min(refusals + 1, 5)
    assert pauses == [0.1] * (len(calls) - 1)
    assert listing(tmp_path) == ["host.txt"]


def test_a_failed_write_in_place_puts_the_original_back(plinthor, capsys, tmp_path, held_open, monkeypatch):
    """The in-place write stops part way (a full disk); the page is then as it was."""
    hold, _ = held_open
    path = tmp_path / "host.txt"
    path.write_text(ORIGINAL)
    hold(100)
    fill_disk_on_first_write(monkeypatch, path, "w")
    plinthor.add_code_after_line(str(path), "\nBLOCK\n", "ANCHOR")
    assert capsys.readouterr().out == "An error occurred: [Errno 28] No space left on device\n"
    assert path.read_text() == ORIGINAL
    assert listing(tmp_path) == ["host.txt"]


@pytest.mark.skipif(sys.platform != "win32", reason="only Windows refuses to replace a file that is open elsewhere")
def test_a_page_another_process_holds_open_is_patched(plinthor, capsys, tmp_path, monkeypatch):
    monkeypatch.setattr("time.sleep", lambda seconds: None)
    path = tmp_path / "host.txt"
    path.write_text(ORIGINAL)
    hold = "import sys\nwith open(sys.argv[1]):\n    print('open', flush=True)\n    sys.stdin.read()\n"
    holder = subprocess.Popen(
        [sys.executable, "-c", hold, str(path)], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True
    )
    try:
        assert holder.stdout.readline() == "open\n"
        plinthor.add_code_after_line(str(path), "\nBLOCK\n", "ANCHOR")
    finally:
        holder.stdin.close()
        holder.wait(timeout=60)
    assert capsys.readouterr().out == ""
    assert path.read_text() == ORIGINAL.replace("ANCHOR\n", "ANCHOR\nBLOCK\n")
    assert listing(tmp_path) == ["host.txt"]
