# Profiles one program, run by Quelbo Helper with the project's interpreter.
# The application sends quelbo_exit_status.py, this file and the call
# _quelbo_profile('<base64 JSON request>', exit_status) as one script. The
# report goes out between the markers on one line, after the program's own
# output.
import base64, cProfile, json, os, pstats, runpy, sys, traceback


def _quelbo_profile(encoded_request, exit_status):
    request = json.loads(base64.b64decode(encoded_request).decode('utf-8'))
    profiler = cProfile.Profile()
    exit_code = 0
    ended = None
    previous_cwd = os.getcwd()
    previous_argv = list(sys.argv)
    try:
        os.chdir(request['workingDirectory'])
        sys.path.insert(0, request['workingDirectory'])
        sys.argv = [request['path']] + list(request['arguments'])
        profiler.enable()
        try:
            runpy.run_path(request['path'], run_name='__main__')
        except SystemExit as exit:
            ended = exit
        except BaseException:
            exit_code = 1
            traceback.print_exc()
    finally:
        profiler.disable()
        # Read after the profiler stops, so the report holds only the program.
        if ended is not None:
            exit_code = exit_status(ended)
        stats = pstats.Stats(profiler)
        rows = []
        for (file, line, function), (primitive, calls, total, cumulative, _callers) in stats.stats.items():
            rows.append({'file': file, 'line': line, 'function': function, 'calls': calls,
                         'primitiveCalls': primitive, 'totalTime': total, 'cumulativeTime': cumulative})
        payload = {'duration': stats.total_tt, 'totalCalls': stats.total_calls,
                   'primitiveCalls': stats.prim_calls, 'exitCode': exit_code,
                   'entries': rows}
        sys.stderr.flush()
        print('__QUELBO_PROFILE_BEGIN__' + json.dumps(payload, ensure_ascii=False) + '__QUELBO_PROFILE_END__')
        sys.stdout.flush()
        os.chdir(previous_cwd)
        sys.argv = previous_argv
