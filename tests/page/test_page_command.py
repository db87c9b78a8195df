"""velmora-play page as a person runs it: the address printed, the page
served with the strategy installed into the run's copy only, and Ctrl-C."""

import re
import signal
import subprocess
import sys
import threading
import time
import urllib.request

from helpers.page_client import submit

from velmora_sim import cli
from velmora_sim.exit_codes import ExitCode
from velmora_sim.page import install

ADDRESS = re.compile(r"http://127\.0\.0\.1:(\d+)/")


def test_the_command_serves_the_installed_copy_until_ctrl_c(velmora, tmp_path):
    shipped = {name: (install.HOST_PAGE / name).read_bytes() for name in install.HOST_FILES}
    out = tmp_path / "out"
    command = [sys.executable, "-m", "velmora_sim", "page", "--seed", "1", "--out", str(out)]
    server = subprocess.Popen(command, cwd=tmp_path, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    try:
        first_line = server.stdout.readline()
        url = ADDRESS.search(first_line).group(0)
        with urllib.request.urlopen(url, timeout=60) as page:
            assert '<option value="Velmora">Velmora</option>' in page.read().decode()
        played = submit(url, {"strategy": "Velmora", "velmora_inc": "0.5", "wait": "0"}).decode()
        assert '<td id="used_ladder_step">0.5</td>' in played
        final = re.search(r'<td id="final_balance">([^<]+)</td>', played).group(1)  # two decimals, the currency
        ended = f"session 1 (seed 1, wait 0, ladder step 0.5): Table Limit, final balance {final}; files in "
        assert server.stdout.readline().startswith(ended)
    finally:
        server.send_signal(signal.SIGINT)
        stdout, stderr = server.communicate(timeout=60)
    assert server.returncode == ExitCode.INTERRUPTED, stderr
    assert stderr.strip() == "velmora-play page: stopped (sessions played: 1)"
    (run,) = out.iterdir()
    assert (run / "appdata" / "Ambrisel" / "form_data.txt").stat().st_size == 0
    assert "toggleVelmoraOptions();" in (run / "page" / "scripts.js").read_text()
    assert {name: (install.HOST_PAGE / name).read_bytes() for name in install.HOST_FILES} == shipped


def test_ctrl_c_during_a_session_ends_it_first_and_exits_130(velmora, tmp_path):
    """A long session (a bankroll of 100,000 at a 0.01 ladder step plays for
    many seconds) is still playing when the server is stopped: it ends as an
    interrupted session and its answer still reaches the browser."""
    out = tmp_path / "out"
    amounts = ["--balance", "100000", "--goal", "100000", "--loss-limit", "90000"]
    command = [sys.executable, "-m", "velmora_sim", "page", *amounts, "--out", str(out)]
    server = subprocess.Popen(command, cwd=tmp_path, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    answers = []
    try:
        url = ADDRESS.search(server.stdout.readline()).group(0)
        form = {"strategy": "Velmora", "velmora_inc": "0.01"}
        submitting = threading.Thread(target=lambda: answers.append(submit(url, form, timeout=None)))
        submitting.start()
        (run,) = out.iterdir()
        settings_file = run / "appdata" / "Ambrisel" / "form_data.txt"
        while not (settings_file.exists() and settings_file.stat().st_size == 0):  # read: the session plays
            time.sleep(0.05)
    finally:
        server.send_signal(signal.SIGINT)
        stdout, stderr = server.communicate(timeout=60)
    submitting.join(60)
    assert server.returncode == ExitCode.INTERRUPTED, stderr
    assert "session 1 (seed 3, wait 0, ladder step 0.01): stopped before it ended (the server was stopped)" in stdout
    assert b"The session was stopped before it ended: the server was stopped" in answers[0]
    assert b'<span id="outcome">stopped</span>' in answers[0] and b">None<" not in answers[0]
    assert not [path for path in out.rglob("*") if path.is_dir() and not any(path.iterdir())]  # no empty folder


def test_a_page_the_installer_cannot_patch_exits_6_with_what_it_printed(velmora, tmp_path, capsys, monkeypatch):
    host = tmp_path / "host"
    host.mkdir()
    for name in install.HOST_FILES:
        text = (install.HOST_PAGE / name).read_text()
        (host / name).write_text(text.replace("Morvessa</option> \n", "Morvessa</option>\n"))
    monkeypatch.setattr(install, "HOST_PAGE", host)

    assert cli.main(["page", "--out", str(tmp_path / "out")]) == ExitCode.INSTALL_FAILED
    err = capsys.readouterr().err.splitlines()
    assert err[0].startswith("velmora-play page: error: the installer did not patch ")
    assert err[1:] == [
        "Target line '<option value=\"Morvessa\">Morvessa</option> ' not found in file. Code not added.",
    ]
