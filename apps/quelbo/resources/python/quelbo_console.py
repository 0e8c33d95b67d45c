# The Python Console's side of the protocol, handed to the project's
# interpreter (python -i -c) when the console starts. Every name it defines
# starts with "__" so that none of them is ever listed among the user's
# variables.
def __quelbo_safe_repr(value):
    try:
        text = repr(value)
    except Exception as error:
        return "<%s: %s>" % (type(error).__name__, error)
    return text[:240]

def __quelbo_vars(local_scope=None):
    import inspect
    import json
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
    import base64
    import json
    payload = json.loads(base64.b64decode(encoded_payload).decode("utf-8"))
    scope = globals()
    scope[payload["name"]] = eval(payload["expression"], scope, scope)
    __quelbo_vars()

def __quelbo_run(encoded_payload):
    import base64
    import builtins
    import json
    import os
    import sys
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

print("__QUELBO_CONSOLE_READY__", flush=True)
