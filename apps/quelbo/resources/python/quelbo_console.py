# The Python Console's side of the protocol, handed to the project's
# interpreter (python -I -i -c) when the console starts. Every name it
# defines starts with "__" so that none of them is ever listed among the
# user's variables.
#
# The interpreter starts isolated, so nothing of the project folder can stand
# in for a module the console needs: they are all imported here, first, and
# only then is the folder put on the path the way an interactive Python has
# it (and what the isolation left out: PYTHONPATH and the user's site folder).
import base64 as __quelbo_base64
import builtins as __quelbo_builtins
import inspect as __quelbo_inspect
import json as __quelbo_json
import os as __quelbo_os
import site as __quelbo_site
import sys as __quelbo_sys


def __quelbo_open_search_path():
    path = __quelbo_sys.path
    added = [entry for entry in __quelbo_os.environ.get("PYTHONPATH", "").split(__quelbo_os.pathsep) if entry]
    for entry in reversed(added):
        if entry not in path:
            path.insert(0, entry)
    # The folder the console runs in, followed as os.chdir moves.
    path.insert(0, "")
    if __quelbo_sys.prefix == __quelbo_sys.base_prefix:
        user_site = __quelbo_site.getusersitepackages()
        if __quelbo_os.path.isdir(user_site):
            __quelbo_site.addsitedir(user_site)


def __quelbo_safe_repr(value):
    try:
        text = repr(value)
    except Exception as error:
        return "<%s: %s>" % (type(error).__name__, error)
    return text[:240]

def __quelbo_vars(local_scope=None):
    inspect = __quelbo_inspect
    json = __quelbo_json
    def row(name, value, scope):
        if inspect.isroutine(value):
            category = "function"
        elif inspect.isclass(value):
            category = "class"
        elif inspect.ismodule(value):
            category = "module"
        else:
            category = "value"
        return {"name": name, "type": type(value).__name__, "value": __quelbo_safe_repr(value),
                "scope": scope, "category": category}
    scope = globals()
    rows = [row(name, scope[name], "global") for name in sorted(scope) if not name.startswith("__")]
    if local_scope:
        rows += [row(name, local_scope[name], "local") for name in sorted(local_scope) if not name.startswith("__")]
    print("__QUELBO_VARIABLES_BEGIN__" + json.dumps(rows, ensure_ascii=False) + "__QUELBO_VARIABLES_END__")

def __quelbo_set_var(encoded_payload):
    base64 = __quelbo_base64
    json = __quelbo_json
    payload = json.loads(base64.b64decode(encoded_payload).decode("utf-8"))
    scope = globals()
    scope[payload["name"]] = eval(payload["expression"], scope, scope)
    __quelbo_vars()

def __quelbo_run(encoded_payload):
    base64 = __quelbo_base64
    builtins = __quelbo_builtins
    json = __quelbo_json
    os = __quelbo_os
    sys = __quelbo_sys
    payload = json.loads(base64.b64decode(encoded_payload).decode("utf-8"))
    os.chdir(payload["workingDirectory"])
    os.environ.update(payload.get("environment") or {})
    path = payload["path"]
    scope = globals()
    scope["__file__"] = path
    sys.argv = [path] + list(payload.get("arguments") or [])
    original_input = builtins.input
    def __quelbo_input(prompt=""):
        frame = sys._getframe(1)
        if frame is not None:
            __quelbo_vars(frame.f_locals)
        else:
            __quelbo_vars()
        frame = None
        return original_input(prompt)
    builtins.input = __quelbo_input
    print("__QUELBO_EXECUTION_BEGIN__")
    try:
        with open(path, "rb") as handle:
            code = compile(handle.read(), path, "exec")
        exec(code, scope, scope)
    finally:
        builtins.input = original_input
        __quelbo_vars()
        print("__QUELBO_EXECUTION_END__")

__quelbo_open_search_path()
print("__QUELBO_CONSOLE_READY__", flush=True)
