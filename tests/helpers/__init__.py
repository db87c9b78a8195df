"""The tests' shared helpers: the recording fake host, the table's layout, the
plain-Python models the modules are compared with, the hostile host and
values of the fuzzers, the stand-in host files of the installer, and a
client that sends forms as the served page does."""
