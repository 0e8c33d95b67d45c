# The module "_quelbo_runtime", installed once when the interpreter is set
# up: the streams that route each thread's output to its run, the thread,
# child-process and sleep wrappers, and what a run restores when it ends.
import _posixsubprocess, _thread, gc, io, os, sys, threading, time
import _quelbo_native
from _quelbo_exit_status import exit_status as _system_exit_status

_get_ident = _thread.get_ident
_runs = {}
_fallback = {}
_routers = ()
_protected = ()
_SYSTEM_PYTHON = sys.executable
_APPLICATION_PID = os.getpid()
_single_program = False


class _Discard:
    encoding = 'utf-8'
    errors = 'strict'
    closed = False

    def write(self, text):
        return len(text)

    def writelines(self, lines):
        pass

    def flush(self):
        pass

    def read(self, size=-1):
        return ''

    def readline(self, size=-1):
        return ''

    def readlines(self, hint=-1):
        return []

    def isatty(self):
        return False

    def fileno(self):
        raise io.UnsupportedOperation('fileno')


_discard = _Discard()


def _target(name):
    state = _runs.get(_get_ident())
    if state is None:
        stream = _fallback.get(name)
        return _discard if stream is None else stream
    return state.streams[name] if state.live else _discard


class _Stream:
    """sys.stdout, sys.stderr and sys.stdin. Each thread reaches the streams of
    the run it belongs to; threads of a stopped or finished run reach
    nothing, and threads of no run reach the application's own streams."""

    __slots__ = ('_name',)

    def __init__(self, name):
        self._name = name

    def write(self, text, _get=_runs.get, _ident=_get_ident):
        state = _get(_ident())
        if state is not None and state.live:
            return state.streams[self._name].write(text)
        return _target(self._name).write(text)

    def flush(self):
        return _target(self._name).flush()

    def readline(self, size=-1):
        return _target(self._name).readline(size)

    def read(self, size=-1):
        return _target(self._name).read(size)

    def __iter__(self):
        return self

    def __next__(self):
        line = self.readline()
        if not line:
            raise StopIteration
        return line

    def __getattr__(self, attribute):
        return getattr(_target(self._name), attribute)

    def __repr__(self):
        return '<run %s>' % self._name


class _RunState:
    def __init__(self, run_id, streams, fds, roots):
        self.run_id = run_id
        self.streams = streams
        self.fds = fds
        self.roots = roots
        self.live = True
        self.detached = False
        self.stopping = False
        self.threads = {_get_ident()}
        self.pids = set()
        self.hard_exit = None  # the status of os._exit or os.abort
        self._restores = []

    def on_restore(self, function):
        self._restores.append(function)

    def restore(self):
        while self._restores:
            try:
                self._restores.pop()()
            except Exception:
                pass


def current():
    return _runs.get(_get_ident())


def begin(run_id, out, err, inp, fds, roots):
    roots = [os.path.realpath(root) for root in roots if root]
    owned = [stream for stream in (out, err, inp) if stream is not None]
    if inp is None:
        inp = _fallback.get('inp') or _discard
    state = _RunState(run_id, {'out': out, 'err': err, 'inp': inp}, fds, roots)
    state.owned = owned
    _runs[_get_ident()] = state
    # The worker stands for the program's main thread: the threads it starts
    # are not daemons unless the program says so, and are waited for. A stale
    # entry of an earlier thread with the same ident is not reused.
    threading._active.pop(_get_ident(), None)
    threading.current_thread()._daemonic = False
    sys.stdout, sys.stderr, sys.stdin = _routers
    # A process that hosts one program at a time hands it its standard output
    # itself, without a router call per write, as long as no thread of an
    # earlier run is left that the router would have to silence.
    if _single_program and out is not None and fds is not None and all(other is state for other in _runs.values()):
        sys.stdout = out
    if roots:
        _drop_project_modules(roots)
        state.on_restore(lambda: _drop_project_modules(roots))
        snapshot = _logging_snapshot()
        state.on_restore(lambda: _restore_logging(snapshot))
    state.on_restore(_install_routers)
    _reset_multiprocessing()
    import importlib
    importlib.invalidate_caches()
    return state


def _install_routers():
    sys.stdout, sys.stderr, sys.stdin = _routers


def stopping(state):
    state.stopping = True
    return list(state.threads)


def end(state):
    if not state.detached:
        state.live = False
        _end_daemonic_children(state)
        state.restore()
        _stop_resource_tracker()
    for stream in state.owned:
        try:
            stream.close()
        except Exception:
            pass
    return [ident for ident in state.threads if ident != _get_ident()]


def detach(state):
    if state.detached or not state.live:
        return False
    state.detached = True
    state.live = False
    state.restore()
    return True


def leave():
    _runs.pop(_get_ident(), None)
    threading._active.pop(_get_ident(), None)


def exit_status(exit):
    # After os._exit or os.abort the status is theirs, whatever ended the thread.
    state = _runs.get(_get_ident())
    if state is not None and state.hard_exit is not None:
        return state.hard_exit
    return _system_exit_status(exit)


def join_threads(state):
    # As the interpreter does before it exits: the program's own threads
    # finish; idle pool workers are not waited for.
    me = _get_ident()
    while state.hard_exit is None:
        waiting = [thread for thread in threading.enumerate()
                   if thread.ident in state.threads and thread.ident != me and not thread.daemon
                   and getattr(getattr(thread, '_target', None), '__module__', None) != 'concurrent.futures.thread']
        if not waiting:
            return
        for thread in waiting:
            while thread.is_alive():
                thread.join(0.05)


def prompt_written():
    state = _runs.get(_get_ident())
    if state is not None and state.live and state.fds is not None and sys.stderr is _routers[1]:
        _quelbo_native.prompt_written(state.run_id)


def _under(path, roots):
    return any(path == root or path.startswith(root.rstrip('/') + '/') for root in roots)


def _drop_project_modules(roots):
    for name, module in list(sys.modules.items()):
        path = getattr(module, '__file__', None)
        if not path or name == __name__:
            continue
        try:
            real = os.path.realpath(path)
        except Exception:
            continue
        if _under(real, roots) and not _under(real, _protected) and not real.endswith('.so'):
            sys.modules.pop(name, None)


def _loggers(logging):
    manager = logging.Logger.manager
    return [logging.root] + [logger for logger in list(manager.loggerDict.values())
                             if isinstance(logger, logging.Logger)]


def _logging_snapshot():
    logging = sys.modules.get('logging')
    if logging is None:
        return None
    return ({id(logger): (list(logger.handlers), logger.level, logger.propagate, logger.disabled)
             for logger in _loggers(logging)}, logging.Logger.manager.disable)


def _restore_logging(snapshot):
    logging = sys.modules.get('logging')
    if logging is None:
        return
    saved, disable = snapshot if snapshot is not None else ({}, 0)
    kept = {id(handler) for handlers, *_ in saved.values() for handler in handlers}
    for logger in _loggers(logging):
        for handler in logger.handlers:
            if id(handler) not in kept:
                try:
                    handler.close()
                except Exception:
                    pass
        entry = saved.get(id(logger))
        if entry is None:
            logger.handlers = []
            logger.level = logging.WARNING if logger is logging.root else logging.NOTSET
            logger.propagate = True
            logger.disabled = False
        else:
            logger.handlers, logger.level, logger.propagate, logger.disabled = entry[0], entry[1], entry[2], entry[3]
    logging.Logger.manager.disable = disable
    logging.Logger.manager._clear_cache()


def _reset_multiprocessing():
    # Children are started afresh from Debian's python3.11 (spawn), never by
    # forking the application; a start method a program chose does not
    # outlive its run.
    context = sys.modules.get('multiprocessing.context')
    if context is not None:
        context._default_context._actual_context = None
        context._default_context._default_context = context._concrete_contexts['spawn']
    spawn = sys.modules.get('multiprocessing.spawn')
    if spawn is not None:
        spawn.set_executable(_SYSTEM_PYTHON)


def _end_daemonic_children(state):
    multiprocessing = sys.modules.get('multiprocessing')
    if multiprocessing is None or not state.pids:
        return
    try:
        for child in multiprocessing.active_children():
            if child.daemon and child.pid in state.pids:
                child.terminate()
    except Exception:
        pass


def _stop_resource_tracker():
    # The tracker reads until its pipe closes, and this process would hold the
    # pipe until the next run started one: it ends with the run that started it.
    tracker = sys.modules.get('multiprocessing.resource_tracker')
    if tracker is None or getattr(tracker._resource_tracker, '_fd', None) is None:
        return
    try:
        # The run's semaphores (a pool's locks) live on in reference cycles
        # of its namespace. Collected now, each unlinks its own while the
        # tracker still holds it; collected during a later run, they would
        # find it unlinked by the tracker and print that into the later run.
        gc.collect()
        tracker._resource_tracker._stop()
    except Exception:
        pass


def _child_started(state, pid):
    state.pids.add(pid)
    _quelbo_native.child_started(state.run_id, pid)


def _install_wrappers():
    original_start = _thread.start_new_thread

    def start_new_thread(function, args, kwargs=None):
        state = _runs.get(_get_ident())
        if state is None:
            return original_start(function, args, kwargs or {})

        def run_in_thread(*args, **kwargs):
            ident = _get_ident()
            _runs[ident] = state
            state.threads.add(ident)
            try:
                return function(*args, **kwargs)
            finally:
                state.threads.discard(ident)
                if _runs.get(ident) is state:
                    del _runs[ident]

        return original_start(run_in_thread, args, kwargs or {})

    _thread.start_new_thread = start_new_thread
    threading._start_new_thread = start_new_thread

    # Child processes of a run write to the run's output and read its input
    # where they would inherit the application's, and are known to Stop.
    original_fork_exec = _posixsubprocess.fork_exec

    def fork_exec(*args):
        state = _runs.get(_get_ident())
        if state is None:
            return original_fork_exec(*args)
        if state.fds is not None and state.live:
            args = list(args)
            stdout_inherited = args[9] == -1
            for index, fd in ((6, state.fds[0]), (9, state.fds[1]), (11, state.fds[2])):
                if args[index] == -1:
                    args[index] = fd
            if stdout_inherited and args[11] == 1:
                args[11] = state.fds[1]
        pid = original_fork_exec(*args)
        _child_started(state, pid)
        return pid

    _posixsubprocess.fork_exec = fork_exec

    def spawner(original):
        def spawn(path, argv, env, *, file_actions=None, **kwargs):
            state = _runs.get(_get_ident())
            if state is None:
                return original(path, argv, env, file_actions=file_actions, **kwargs)
            actions = list(file_actions or ())
            if state.fds is not None and state.live:
                actions = [(os.POSIX_SPAWN_DUP2, fd, target) for target, fd in enumerate(state.fds)] + actions
            pid = original(path, argv, env, file_actions=actions or None, **kwargs)
            _child_started(state, pid)
            return pid
        spawn.__doc__ = original.__doc__
        return spawn

    os.posix_spawn = spawner(os.posix_spawn)
    os.posix_spawnp = spawner(os.posix_spawnp)

    original_fork = os.fork

    def fork():
        state = _runs.get(_get_ident())
        pid = original_fork()
        if pid and state is not None:
            _child_started(state, pid)
        return pid

    fork.__doc__ = original_fork.__doc__
    os.fork = fork

    original_system = os.system

    def system(command):
        if _runs.get(_get_ident()) is None:
            return original_system(command)
        import subprocess
        code = subprocess.call(command, shell=True)
        return code << 8 if code >= 0 else -code

    system.__doc__ = original_system.__doc__
    os.system = system

    # The program lives in the application's process: its hard exit ends the
    # program (every thread of its run) instead of the application. A forked
    # child is a process of its own and really exits.
    original_exit = os._exit
    original_abort = os.abort

    def hard_exit(status, original):
        state = _runs.get(_get_ident())
        if state is None or os.getpid() != _APPLICATION_PID:
            original()
        if state.hard_exit is None:
            state.hard_exit = status
            _quelbo_native.end_threads([ident for ident in state.threads if ident != _get_ident()])
        raise SystemExit(status)

    def _exit(status):
        status = int(status)
        return hard_exit(status, lambda: original_exit(status))

    def abort():
        return hard_exit(134, original_abort)

    _exit.__doc__ = original_exit.__doc__
    abort.__doc__ = original_abort.__doc__
    os._exit = _exit
    os.abort = abort

    # Stop reaches a thread only between bytecodes, so a long sleep is taken
    # in short slices; the total stays measured against one deadline.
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


def install(system_python):
    global _SYSTEM_PYTHON, _routers, _protected, _single_program
    _SYSTEM_PYTHON = system_python
    # Set by the worker process, which runs nothing but the user's programs.
    _single_program = os.environ.pop('QUELBO_SINGLE_PROGRAM', None) == '1'
    if _single_program:
        # There the run's thread is the only one that runs the program, so a
        # GUI it opens (plt.show() with Tk) lives and is driven on it: the
        # warning about GUIs off the main thread does not apply.
        import warnings
        warnings.filterwarnings('ignore', message='Starting a Matplotlib GUI outside of the main thread')
    _fallback.update(out=sys.stdout, err=sys.stderr, inp=sys.stdin)
    _routers = (_Stream('out'), _Stream('err'), _Stream('inp'))
    _protected = tuple(os.path.realpath(entry) for entry in sys.path if entry)
    _install_wrappers()
    # Loaded now, so that spawn is the start method before any program
    # imports multiprocessing.
    import importlib
    importlib.import_module('multiprocessing.spawn')
    _reset_multiprocessing()
    _install_routers()
