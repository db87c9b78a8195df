"""A simulated casino table to play the Velmora strategy on.

It stands in for the host application's `Kestrova` (table automation, chip
planning, speech, storage, reports) and `Vistrel` (live chart), with a
seeded wheel and a virtual clock. `velmora-play` (velmora_sim.cli) plays a
session on it; velmora_sim.session binds it on the strategy module.
"""

__version__ = "0.1.0"
