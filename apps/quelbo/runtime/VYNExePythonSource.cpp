/*
 * Holds two Python texts for an embedded interpreter: one that prepares it, and one that defines
 * the function which runs user code. The prelude swaps builtins.input and time.sleep for the whole
 * interpreter, so user code run later by the second text gets both replacements. The second text
 * only defines __thread_exec_func; its inputs are globals, which must be set before the function
 * is called.
 */
#include "VYNExePythonSource.h"

namespace VYNExePythonSource {

// The prompt travels on standard error between two markers, so a reader of that stream can tell it
// from ordinary text; flushing standard output first sends out earlier output before it. At end of
// input readline gives an empty string, and input returns that instead of raising EOFError. A
// sleep of 0.12 seconds becomes slices of 0.05, 0.05 and about 0.02. Negative and non-number
// arguments go to the original sleep, which keeps its own errors.
const char *const inputPrelude = R"PY(
import sys
import builtins
_original_input = builtins.input

def input(prompt=""):
    sys.stdout.flush()
    sys.stderr.write("__TARNO_INPUT_PROMPT__" + str(prompt) + "__END__\n")
    sys.stderr.flush()
    line = sys.stdin.readline()
    return line.rstrip("\r\n")

builtins.input = input

def _quelbo_install_sliced_sleep():
    # Stop reaches a thread only between bytecodes, so a long sleep is taken
    # in short slices; the total stays measured against one deadline. Names
    # are bound here, not looked up in the run's globals, which runs replace.
    import time
    original_sleep = time.sleep
    monotonic = time.monotonic

    def sleep(seconds):
        if type(seconds) not in (int, float) or seconds <= 0.05:
            return original_sleep(seconds)
        deadline = monotonic() + seconds
        while True:
            remaining = deadline - monotonic()
            if remaining <= 0:
                return None
            original_sleep(min(remaining, 0.05))

    sleep.__doc__ = original_sleep.__doc__
    time.sleep = sleep

_quelbo_install_sliced_sleep()
del _quelbo_install_sliced_sleep
)PY";

// Code is first compiled as an expression, so "1 + 2" prints 3, while "x = 1" fails there and is
// run as statements. That second compile sits inside the try, so a real syntax error is printed
// like any other exception. SystemExit is not an Exception: it leaves the function, after the
// finally block. That block restores only what the run set up: a variable saved as None did not
// exist before and is removed, and workdir leaves sys.path only if this run added it.
const char *const workerScript = R"PY(
def __thread_exec_func():
    import json, os, traceback, sys
    g = globals()
    code = g["__user_code_to_execute"]
    argv = json.loads(g["__quelbo_run_argv_json"]) or []
    env = json.loads(g["__quelbo_run_env_json"]) or {}
    workdir = g["__quelbo_run_working_directory"]
    script_path = g["__quelbo_run_script_path"]
    # Blank lines stripped from the top come back as line breaks, so that
    # tracebacks name the lines of the file as the editor shows them.
    source = "\n" * g.get("__quelbo_run_leading_lines", 0) + code

    saved_argv = list(sys.argv)
    saved_cwd = os.getcwd()
    saved_env = {str(key): os.environ.get(str(key)) for key in env}
    had_file = "__file__" in g
    saved_file = g.get("__file__")
    had_name = "__name__" in g
    saved_name = g.get("__name__")

    try:
        compiled = compile(source, script_path, "eval")
    except SyntaxError:
        compiled = None

    added_path = False
    try:
        if argv:
            sys.argv = argv
        if workdir:
            os.chdir(workdir)
            if workdir not in sys.path:
                sys.path.insert(0, workdir)
                added_path = True
        if script_path != "<repl>":
            g["__file__"] = script_path
            g["__name__"] = "__main__"
        for key, value in env.items():
            os.environ[str(key)] = str(value)
        if compiled is not None:
            result = eval(compiled, g, g)
            if result is not None:
                print(result)
        else:
            exec(compile(source, script_path, "exec"), g, g)
    except Exception as error:
        # The first frame is this function's own; the user sees only theirs.
        tb = error.__traceback__
        traceback.print_exception(type(error), error, tb.tb_next if tb is not None else None)
    finally:
        sys.argv = saved_argv
        if added_path:
            try:
                sys.path.remove(workdir)
            except ValueError:
                pass
        if had_file:
            g["__file__"] = saved_file
        else:
            g.pop("__file__", None)
        if had_name:
            g["__name__"] = saved_name
        else:
            g.pop("__name__", None)
        try:
            os.chdir(saved_cwd)
        except Exception:
            pass
        for key, value in saved_env.items():
            if value is None:
                os.environ.pop(key, None)
            else:
                os.environ[key] = value
)PY";

} // namespace VYNExePythonSource
