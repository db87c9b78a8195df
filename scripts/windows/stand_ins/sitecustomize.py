"""Wine 8, on which the Windows stage runs the official interpreter, lacks
one call that CPython 3.12 makes: CopyFile2, which `shutil.copy2` tries first
and whose absence aborts the whole process under Wine instead of raising.
Without it `shutil` takes its portable path, as on Windows before 8."""

import _winapi

if hasattr(_winapi, "CopyFile2"):
    del _winapi.CopyFile2
