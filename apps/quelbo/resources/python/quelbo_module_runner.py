# Runs one module as `python -m` would, in the embedded interpreter. The
# application appends the call _quelbo_run_module('<base64 JSON request>')
# and runs the whole in the console's namespace, so the globals defined here
# start with "_quelbo_". Modules first imported by the run are dropped
# afterwards (extension modules stay: they cannot be loaded twice), so a
# second run after an edit imports the edited code. Tools that replace
# __main__ (coverage's runner does) get the console's own back.
import base64, json, os, runpy, sys, traceback
import _quelbo_runtime


def _quelbo_run_module(encoded_request):
    request = json.loads(base64.b64decode(encoded_request).decode('utf-8'))
    previous_cwd = os.getcwd()
    previous_argv = list(sys.argv)
    previous_path = list(sys.path)
    previous_modules = set(sys.modules)
    previous_main = sys.modules.get('__main__')
    exit_code = 0
    try:
        os.chdir(request['projectPath'])
        if request['addsProjectToImportPath']:
            sys.path.insert(0, request['projectPath'])
        else:
            sys.path[:] = [entry for entry in sys.path if entry not in ('', request['projectPath'])]
        sys.argv = [request['module']] + list(request['arguments'])
        runpy.run_module(request['module'], run_name='__main__', alter_sys=True)
    except SystemExit as exit:
        exit_code = _quelbo_runtime.exit_status(exit)
    except BaseException:
        exit_code = 1
        traceback.print_exc()
    finally:
        try:
            os.chdir(previous_cwd)
        except OSError:
            pass
        sys.argv = previous_argv
        sys.path[:] = previous_path
        if previous_main is not None:
            sys.modules['__main__'] = previous_main
        for name in [key for key in list(sys.modules) if key not in previous_modules]:
            origin = getattr(getattr(sys.modules.get(name), '__spec__', None), 'origin', None) or ''
            if not origin.endswith('.so'):
                sys.modules.pop(name, None)
        sys.stderr.flush()
        # On a line of its own even after output without a final newline
        # (coverage's JSON report ends without one).
        print('\n__QUELBO_EXIT_CODE__=' + str(exit_code))
        sys.stdout.flush()
