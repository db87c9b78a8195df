"""The tests' shared helpers: the recording fake host, the table's layout, the
plain-Python models the modules are compared with, the hostile host and
values of the fuzzers, and the stand-in host files of the installer."""
