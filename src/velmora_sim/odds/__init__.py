"""Exact odds of the Velmora scheme, the fair-game ceiling, bold play and the
best policy at the table.

`velmora-play odds` computes what a session with given settings ends in,
exactly, from the scheme's own arithmetic (velmora_sim._odds, a native core),
beside the best that any betting scheme could do on a fair game and what bold
play on red or black does on the same table, and the best chance any
policy of a wide class has there (best_policy; played on the table by
policy_table). Lists of settings are swept.
"""
