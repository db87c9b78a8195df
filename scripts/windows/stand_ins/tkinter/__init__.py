"""A stand-in for tkinter where the interpreter has none (python.org's
embeddable CPython for Windows, on which the Windows stage tests): the
strategy module binds `tkinter` and `tkinter.simpledialog` when it loads and
uses them only in test mode, which the tests give a recording dialog of
their own. A host uses the real tkinter of its full interpreter."""


class Tk:
    def withdraw(self):
        pass

    def destroy(self):
        pass
