# Run before each run, in the run's namespace: defines __thread_exec_func,
# the body of the run's worker thread. The application sets the run's
# globals (__user_code_to_execute, __quelbo_run_*) before it calls it.
def __thread_exec_func():
    import builtins, json, os, traceback, sys, types
    import _quelbo_runtime
    g = globals()
    state = _quelbo_runtime.current()
    code = g["__user_code_to_execute"]
    argv = json.loads(g["__quelbo_run_argv_json"]) or []
    env = json.loads(g["__quelbo_run_env_json"]) or {}
    workdir = g["__quelbo_run_working_directory"]
    script_path = g["__quelbo_run_script_path"]
    # Blank lines stripped from the top come back as line breaks, so that
    # tracebacks name the lines of the file as the editor shows them.
    source = "\n" * g.get("__quelbo_run_leading_lines", 0) + code

    # What a run may change of the process is put back after it, so the
    # next run, of this project or another, starts as the first did.
    saved_argv = list(sys.argv)
    saved_cwd = os.getcwd()
    saved_env = dict(os.environ)
    saved_path = list(sys.path)
    saved_recursion_limit = sys.getrecursionlimit()
    saved_main = sys.modules.get("__main__")

    try:
        compiled = compile(source, script_path, "eval")
    except SyntaxError:
        compiled = None

    # A script runs in a module of its own, registered as __main__ while it
    # runs: what it defines can be pickled (multiprocessing), and nothing of
    # it is left for the next run. Console lines share the lasting namespace.
    if script_path != "<repl>":
        main = types.ModuleType("__main__")
        namespace = main.__dict__
        namespace["__builtins__"] = builtins
        namespace["__file__"] = script_path
        namespace["__cached__"] = None
    else:
        main = None
        namespace = g

    def restore():
        sys.argv = saved_argv
        sys.path[:] = saved_path
        try:
            sys.setrecursionlimit(saved_recursion_limit)
        except Exception:
            pass
        if main is not None:
            if saved_main is not None:
                sys.modules["__main__"] = saved_main
            else:
                sys.modules.pop("__main__", None)
        try:
            os.chdir(saved_cwd)
        except Exception:
            pass
        if dict(os.environ) != saved_env:
            for key in [key for key in os.environ if key not in saved_env]:
                os.environ.pop(key, None)
            for key, value in saved_env.items():
                if os.environ.get(key) != value:
                    os.environ[key] = value

    # Run by the runtime when the run ends, or at once when a stopped run is
    # left behind, so a late return of this thread never undoes a later run.
    state.on_restore(restore)

    status = 0
    try:
        if argv:
            sys.argv = argv
        if workdir:
            os.chdir(workdir)
            if workdir not in sys.path:
                sys.path.insert(0, workdir)
        if main is not None:
            folder = os.path.dirname(os.path.abspath(script_path))
            if folder not in sys.path:
                sys.path.insert(0, folder)
            sys.modules["__main__"] = main
        for key, value in env.items():
            os.environ[str(key)] = str(value)
        if compiled is not None:
            result = eval(compiled, namespace, namespace)
            if result is not None:
                print(result)
        else:
            exec(compile(source, script_path, "exec"), namespace, namespace)
    except SystemExit as exit:
        status = _quelbo_runtime.exit_status(exit)
    except BaseException as error:
        status = 1
        if not state.stopping:
            # The first frame is this function's own; the user sees only theirs.
            tb = error.__traceback__
            traceback.print_exception(type(error), error, tb.tb_next if tb is not None else None)
    try:
        _quelbo_runtime.join_threads(state)
    except BaseException:
        pass
    if state.hard_exit is not None:
        status = state.hard_exit
    return None if state.stopping else status
