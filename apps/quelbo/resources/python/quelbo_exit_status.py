# The exit status of a program that ended with SystemExit, as the
# interpreter gives it. Shared by the embedded runs (as the module
# "_quelbo_exit_status") and by the tool wrappers.
import sys


def exit_status(exit):
    # No code is success, a number is the status itself; anything else is
    # printed to standard error and the status is 1.
    code = exit.code
    if code is None:
        return 0
    if isinstance(code, int):
        return code
    try:
        print(code, file=sys.stderr)
    except Exception:
        pass
    return 1
