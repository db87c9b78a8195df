"""The host's settings page in a browser: `velmora-play page`.

A stand-in for the host application's page (`host/`) is copied into the
run's folder, the installer `Plinthor` adds the strategy to the copy, and a
small local server shows it. Submitting the form writes the host's settings
file and plays one session that reads it, as the host does.
"""
