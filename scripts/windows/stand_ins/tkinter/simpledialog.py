"""The stand-in's dialog module: see the package's docstring."""


def askstring(title, prompt, **options):
    raise RuntimeError("no Tk on this interpreter: the stand-in tkinter shows no dialog")
