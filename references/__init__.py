"""The plain-Python references: the strategy's scheme, its analysis tools and
bold play written out plainly, and the strategy's regions on the table.

The tests compare the native modules with them, and the benchmarks time the
modules against them, so both import this one copy. It is part of the
checkout, not of the wheel: pytest finds it through its `pythonpath`, the
benchmarks put the checkout's root on sys.path themselves.
"""
