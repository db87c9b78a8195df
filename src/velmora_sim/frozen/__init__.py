"""The simulated host as a frozen application: the host program (`host`) and
its build into a self-unpacking executable with PyInstaller (`build`)."""
