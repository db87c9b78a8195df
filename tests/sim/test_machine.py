"""What the simulator asks of the machine, on each platform: its memory and
whether a window can be shown."""

import ctypes
import sys

import pytest

from velmora_sim import machine


class FakeKernel32:
    """GlobalMemoryStatusEx as Windows answers it: it fills the structure it
    is given, if that structure says its own size."""

    def __init__(self, total, succeeds=True):
        self.total, self.succeeds = total, succeeds

    def GlobalMemoryStatusEx(self, pointer):  # noqa: N802 (the system's own name)
        status = ctypes.cast(pointer, ctypes.POINTER(machine._MemoryStatus)).contents
        if not self.succeeds or status.dwLength != ctypes.sizeof(machine._MemoryStatus):
            return 0
        status.ullTotalPhys = self.total
        return 1


def test_windows_memory_reads_the_total_physical_memory():
    assert machine.windows_memory(FakeKernel32(17_179_869_184)) == 17_179_869_184


def test_windows_memory_says_when_the_system_fails():
    with pytest.raises(OSError, match="GlobalMemoryStatusEx failed"):
        machine.windows_memory(FakeKernel32(1, succeeds=False))


def test_physical_memory_here_is_positive():
    assert machine.physical_memory() > 0


@pytest.mark.parametrize(
    "platform, display, shown",
    [
        ("win32", None, True),
        ("darwin", None, True),
        ("linux", None, False),
        ("linux", ":0", True),
    ],
)
def test_a_window_where_the_platform_has_one(monkeypatch, platform, display, shown):
    monkeypatch.setattr(sys, "platform", platform)
    monkeypatch.delenv("WAYLAND_DISPLAY", raising=False)
    if display is None:
        monkeypatch.delenv("DISPLAY", raising=False)
    else:
        monkeypatch.setenv("DISPLAY", display)
    assert machine.has_display() is shown
