"""velmora-play under a pipe whose reader goes away (as `| head` does): the
output stops quietly, the run goes on to write its files, the exit status is
the documented 141; the page server serves on."""

import os
import signal
import subprocess
import sys
import urllib.request

import pytest

from velmora_sim.exit_codes import ExitCode


def start(argv, tmp_path, **options):
    read, write = os.pipe()
    process = subprocess.Popen(
        [sys.executable, "-m", "velmora_sim", *argv, "--out", str(tmp_path / "out")],
        stdout=write,
        stderr=subprocess.PIPE,
        cwd=tmp_path,
        **options,
    )
    os.close(write)
    return process, os.fdopen(read, "rb")


@pytest.mark.parametrize(
    "argv, lines_read, files",
    [
        # The session's first lines come as it plays; its report only after its chart is drawn, when the reader
        # has left after five lines.
        pytest.param([], 5, {"sessions.csv", "balance_chart.png"}, id="play-head-5"),
        # These print their few lines at the end, in one write: the reader is gone before it.
        pytest.param(["odds"], 0, set(), id="odds"),
        pytest.param(["--sessions", "200"], 0, {"many_sessions.csv", "many_sessions.png"}, id="sessions-200"),
        pytest.param(
            ["--sessions", "50", "--compare-estimate"], 0, {"many_sessions.csv", "many_sessions.png"}, id="estimate"
        ),
    ],
)
def test_a_reader_that_goes_away_ends_the_output_quietly(velmora, tmp_path, argv, lines_read, files):
    process, reader = start(argv, tmp_path)
    with reader:
        for _ in range(lines_read):
            assert reader.readline()
    _, err = process.communicate(timeout=600)

    assert process.returncode == ExitCode.READER_GONE, err.decode()
    assert b"Traceback" not in err and b"BrokenPipe" not in err and b"stopped with an error" not in err
    (folder,) = (tmp_path / "out").iterdir()
    assert files <= {path.name for path in folder.rglob("*")}


def test_the_page_server_serves_on_after_its_reader_went_away(velmora, tmp_path):
    process, reader = start(["page"], tmp_path)
    with reader:
        address = reader.readline().decode()
    url = address.split("Velmora installed: ")[1].split()[0]
    with urllib.request.urlopen(url, timeout=30) as page:
        assert page.status == 200
    process.send_signal(signal.SIGINT)
    _, err = process.communicate(timeout=60)

    assert process.returncode == ExitCode.INTERRUPTED
    assert b"Traceback" not in err and b"BrokenPipe" not in err


@pytest.mark.parametrize("encoding", ["cp1252", "ascii"])
def test_output_to_a_file_holds_the_strategys_characters_whatever_the_code_page(tmp_path, encoding):
    """With the system's code page narrower than the strategy's lines (cp1252 on
    many Windows machines), output redirected to a file is written in UTF-8."""
    log = tmp_path / "log.txt"
    with open(log, "wb") as handle:
        result = subprocess.run(
            [sys.executable, "-m", "velmora_sim", "--seed", "3", "--out", str(tmp_path / "out")],
            stdout=handle,
            stderr=subprocess.PIPE,
            env={**os.environ, "PYTHONIOENCODING": encoding},
            cwd=tmp_path,
            timeout=120,
        )
    assert result.returncode == 0, result.stderr.decode(errors="replace")
    text = log.read_text(encoding="utf-8")
    assert "[VL] Step3 loss: ladder 2.0 \u2192 3.0 (+1.0)" in text
