"""The tests' shared helpers: the recording fake host, the session model,
the hostile host and values of the fuzzers, the stand-in host files of the
installer, and a client that sends forms as the served page does. The
plain-Python references the modules are compared with (and the table's
layout) are the package `references`, shared with the benchmarks."""
