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
    import reprlib
    # A bounded text: a long list or dict is shortened as it is written, not
    # written whole and then cut (a ten-million-item list would take seconds).
    shortener = reprlib.Repr()
    shortener.maxstring = shortener.maxother = 240
    shortener.maxlist = shortener.maxtuple = shortener.maxdict = shortener.maxset = 40
    try:
        if isinstance(value, (list, tuple, dict, set, frozenset, str, bytes)):
            text = shortener.repr(value)
        else:
            text = repr(value)
    except Exception as error:
        return "<%s: %s>" % (type(error).__name__, error)
    return text[:240]

def __quelbo_summary(value):
    """The type's name with what says how big the value is, read from its
    attributes rather than from its printed text."""
    name = type(value).__name__
    try:
        shape = getattr(value, "shape", None)
        if isinstance(shape, tuple) and all(isinstance(n, int) for n in shape):
            if hasattr(value, "columns") and len(shape) == 2:
                return "%s \u00b7 %d \u00d7 %d" % (name, shape[0], shape[1])
            dtype = getattr(value, "dtype", None)
            dims = "(%s)" % ", ".join(str(n) for n in shape) if len(shape) != 1 else "(%d,)" % shape[0]
            return "%s \u00b7 %s %s" % (name, dims, dtype) if dtype is not None else "%s \u00b7 %s" % (name, dims)
        if isinstance(value, str):
            return "%s \u00b7 %d character%s" % (name, len(value), "" if len(value) == 1 else "s")
        if isinstance(value, (bytes, bytearray)):
            return "%s \u00b7 %d byte%s" % (name, len(value), "" if len(value) == 1 else "s")
        if isinstance(value, (list, tuple, dict, set, frozenset)):
            return "%s \u00b7 %d item%s" % (name, len(value), "" if len(value) == 1 else "s")
    except Exception:
        pass
    return name

def __quelbo_literal(value, depth=0):
    """Whether the value is one its printed text gives back: numbers, text,
    booleans, None, and short lists, tuples and dicts of them."""
    if value is None or isinstance(value, (bool, int, float, complex, str, bytes)):
        return not isinstance(value, (str, bytes)) or len(value) <= 200
    if depth < 2 and isinstance(value, (list, tuple)) and len(value) <= 20:
        return all(__quelbo_literal(item, depth + 1) for item in value)
    if depth < 2 and isinstance(value, dict) and len(value) <= 20:
        return all(__quelbo_literal(key, depth + 1) and __quelbo_literal(item, depth + 1) for key, item in value.items())
    return False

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
        text = __quelbo_safe_repr(value)
        editable = category == "value" and type(value).__module__ == "builtins" and __quelbo_literal(value)
        if editable:
            import ast
            try:
                editable = ast.literal_eval(text) == value
            except Exception:
                editable = False
        return {"name": name, "type": type(value).__name__, "value": text, "scope": scope, "category": category,
                "summary": __quelbo_summary(value), "editable": bool(editable)}
    scope = globals()
    rows = [row(name, scope[name], "global") for name in sorted(scope) if not name.startswith("__")]
    # At a prompt in a module's own code its locals are its globals: listed once.
    if local_scope and local_scope is not scope:
        rows += [row(name, local_scope[name], "local") for name in sorted(local_scope) if not name.startswith("__")]
    print("__QUELBO_VARIABLES_BEGIN__" + json.dumps(rows, ensure_ascii=False) + "__QUELBO_VARIABLES_END__")

def __quelbo_set_var(encoded_payload):
    base64 = __quelbo_base64
    json = __quelbo_json
    payload = json.loads(base64.b64decode(encoded_payload).decode("utf-8"))
    scope = globals()
    failure = None
    # The console always hears back, whatever the expression does: a failed
    # edit is reported beside its row, never left waiting.
    try:
        scope[payload["name"]] = eval(payload["expression"], scope, scope)
    except (Exception, KeyboardInterrupt) as error:
        failure = "%s: %s" % (type(error).__name__, error)
    __quelbo_vars()
    if failure is not None:
        print("__QUELBO_VARIABLE_ERROR__" + json.dumps({"name": payload["name"], "message": failure[:400]}, ensure_ascii=False)
              + "__QUELBO_VARIABLE_ERROR_END__")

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
