import sys

from .entry_point import command

sys.exit(command())
