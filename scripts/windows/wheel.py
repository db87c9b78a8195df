"""Makes the cp312-win_amd64 wheel from the Linux wheel and the Windows
builds of the extension modules.

    python scripts/windows/wheel.py LINUX_WHEEL BUILD_DIR OUT_DIR

The pure part of the wheel (the simulator, the stubs, the metadata) is the
Linux wheel's, file for file; each extension module is replaced by its
MinGW-w64 build, named as CPython on Windows looks for it; the tag and the
RECORD are written anew.
"""

from __future__ import annotations

import base64
import hashlib
import re
import sys
import zipfile
from pathlib import Path

TAG = "cp312-cp312-win_amd64"
SUFFIX = ".cp312-win_amd64.pyd"
LINUX_MODULE = re.compile(r"(?P<stem>.*)\.cpython-312-[^/]*\.so")


def record_line(name: str, data: bytes) -> str:
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
    return f"{name},sha256={digest},{len(data)}"


def windows_files(linux: zipfile.ZipFile, build: Path) -> dict[str, bytes]:
    files = {}
    for name in linux.namelist():
        if name.endswith(".dist-info/RECORD"):
            continue
        module = LINUX_MODULE.fullmatch(name)
        if module:
            stem = module["stem"]
            built = build / (stem.rsplit("/", 1)[-1] + ".pyd")
            files[stem + SUFFIX] = built.read_bytes()
        elif name.endswith(".dist-info/WHEEL"):
            text = linux.read(name).decode()
            files[name] = re.sub(r"^Tag: .*$", f"Tag: {TAG}", text, flags=re.M).encode()
        else:
            files[name] = linux.read(name)
    return files


def main(argv: list[str]) -> int:
    linux_wheel, build, out = Path(argv[0]), Path(argv[1]), Path(argv[2])
    with zipfile.ZipFile(linux_wheel) as linux:
        files = windows_files(linux, build)
        record = next(n for n in linux.namelist() if n.endswith(".dist-info/RECORD"))
    name_and_version = linux_wheel.name.split("-")[:2]
    target = out / ("-".join(name_and_version) + f"-{TAG}.whl")
    out.mkdir(parents=True, exist_ok=True)
    lines = [record_line(name, data) for name, data in files.items()] + [f"{record},,"]
    with zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as wheel:
        for name, data in files.items():
            wheel.writestr(name, data)
        wheel.writestr(record, "\n".join(lines) + "\n")
    print(target)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
