"""The one-folder bundle keeps its unpacked files between launches: the first
launch installs the strategy into the page in _internal/, later launches
find the blocks there and change nothing. A page the installer cannot patch
(an anchor missing, a folder an ordinary user may not write) is reported by
the installer in its own lines, and the host still starts and plays.
Without settings to play with, the host says so instead of waiting for
them."""

from helpers.frozen_host import (
    AFTER,
    BEFORE,
    PRISTINE_PAGE,
    STRATEGIES,
    STRATEGIES_WITH_VELMORA,
    check_session_played,
    launch,
    page_files,
)

MORVESSA = '<option value="Morvessa">Morvessa</option> '
DENIED = "An error occurred: [Errno 13] Permission denied: "


def test_the_first_launch_installs_and_the_second_changes_nothing(onedir_copy, tmp_path):
    first = launch(onedir_copy, tmp_path / "appdata1")
    check_session_played(first)
    assert first.page == onedir_copy.parent / "_internal"
    assert first.installer_lines == []
    assert (first.strategies(BEFORE), first.strategies(AFTER)) == (STRATEGIES, STRATEGIES_WITH_VELMORA)
    installed = page_files(first.page)
    assert installed != PRISTINE_PAGE

    second = launch(onedir_copy, tmp_path / "appdata2")
    check_session_played(second)
    assert second.installer_lines == []
    assert (second.strategies(BEFORE), second.strategies(AFTER)) == (STRATEGIES_WITH_VELMORA,) * 2
    assert page_files(second.page) == installed


def test_a_page_without_the_morvessa_anchor_is_reported_and_the_host_plays(onedir_copy, tmp_path):
    page = onedir_copy.parent / "_internal" / "index.html"
    page.write_text(page.read_text().replace(MORVESSA, MORVESSA.rstrip()))
    launched = launch(onedir_copy, tmp_path / "appdata")
    assert launched.installer_lines == [f"Target line '{MORVESSA}' not found in file. Code not added."]
    assert launched.strategies(AFTER) == STRATEGIES
    assert 'id="velmora_inc"' in page.read_text()  # the steps after the missing anchor still ran
    check_session_played(launched)


def test_a_read_only_bundle_is_reported_and_left_as_it_was(read_only_onedir, shared_folder):
    launched = launch(read_only_onedir, shared_folder / "appdata", unprivileged=True)
    page = read_only_onedir.parent / "_internal"
    # Each of the four insertions reports the folder it may not write to, in one line.
    lines = launched.installer_lines
    assert len(lines) == 4 and all(line.startswith(DENIED) for line in lines), lines
    assert page_files(page) == PRISTINE_PAGE
    check_session_played(launched)


def test_an_empty_settings_file_is_named_instead_of_waited_for(onedir_copy, tmp_path):
    launched = launch(onedir_copy, tmp_path / "appdata", form="")
    assert launched.result.returncode == 2
    assert launched.lines[-1] == f"No settings to play with: the host's form writes them into {launched.settings_file}"
