"""Type stub for the Plinthor installer module (a compiled extension).

Importing the module installs the Velmora strategy into the host's
user interface: it inserts code1 and code2 into index.html and code3 and
code4 into scripts.js, in the folder base_path (sys._MEIPASS when the host
runs unpacked, else the folder of this module). A block the file already
holds is not inserted again. Problems are printed, never raised.
"""

import os as os
import sys as sys
from typing import Any

def add_code_after_line(file_path: Any, code_to_add: str, target_line: str) -> None:
    """Insert code_to_add right after the first line containing target_line.

    That line loses its own line feed. Prints "Target line '...' not found in
    file. Code not added." or "An error occurred: <message>" instead of
    raising; the file is then left as it was. The file is replaced as a whole,
    so a failed write leaves the original content.
    """

def add_code_after_two_lines(file_path: Any, code_to_add: str, target_line: str) -> None:
    """Insert code_to_add after the first line containing target_line and the
    line after it, which is written again after the block (line k, A, block,
    A, B, ...). Reports like add_code_after_line.
    """

def add_code_after_three_lines(file_path: Any, code_to_add: str, target_line: str) -> None:
    """Insert code_to_add after the first line containing target_line and the
    three lines after it, which are written again after the block (line k, A,
    B, C, block, A, B, C, D, ...). With fewer than three lines after the
    anchor nothing is copied: the block follows the anchor line (line k,
    block, A). Reports like add_code_after_line.
    """

code1: str
code2: str
code3: str
code4: str
base_path: Any
file_path_html: Any
file_path_js: Any
