"""The one-file bundle unpacks itself into a new temporary folder on every
launch: each launch's installer patches a fresh copy of the page, and the
copy goes when the host exits."""

from helpers.frozen_host import STRATEGIES, STRATEGIES_WITH_VELMORA, check_session_played, launch


def test_each_launch_patches_a_fresh_page_and_plays_from_the_settings_file(onefile_host, tmp_path):
    launches = [launch(onefile_host, tmp_path / f"appdata{number}") for number in (1, 2)]
    for launched in launches:
        check_session_played(launched)
        assert launched.installer_lines == []
        assert launched.strategies("Strategies before the installer: ") == STRATEGIES
        assert launched.strategies("Strategies after the installer: ") == STRATEGIES_WITH_VELMORA
        assert not launched.page.exists()
    assert launches[0].page != launches[1].page
