# Written as sitecustomize.py into a run's private folder, which leads the
# run's PYTHONPATH. The program's standard output stays block-buffered, as it
# is in any pipe, so printing costs no system call per line; a small thread
# flushes the buffers a few milliseconds after something was written, so the
# output is still seen as it comes. input() flushes before it asks, and a
# program waiting on a read of standard input is flushed by the thread.
#
# Then it steps aside: its folder leaves sys.path and the interpreter's own
# sitecustomize, if there is one, is imported in its place.
import atexit
import os
import sys
import time
import _thread

_FOLDER = os.path.dirname(os.path.abspath(__file__))
_INTERVAL = 0.005


class _Flusher:
    def __init__(self):
        self.stopping = False
        self.running = _thread.allocate_lock()

    def start(self):
        self.stopping = False
        self.running = _thread.allocate_lock()
        self.running.acquire()
        _thread.start_new_thread(self._loop, ())

    def _loop(self):
        try:
            while not self.stopping:
                time.sleep(_INTERVAL)
                for stream in (sys.__stdout__, sys.__stderr__):
                    if self.stopping:
                        break
                    try:
                        if stream is not None and not stream.closed:
                            stream.flush()
                    except Exception:
                        pass
        finally:
            self.running.release()

    def stop(self):
        # The buffers are flushed once more as the interpreter ends; no flush
        # of this thread may be under way then.
        self.stopping = True
        self.running.acquire()
        self.running.release()


def _start():
    if sys.__stdout__ is None:
        return
    flusher = _Flusher()
    flusher.start()
    atexit.register(flusher.stop)
    # A forked child has no thread of its own: it gets one.
    if hasattr(os, "register_at_fork"):
        os.register_at_fork(after_in_child=flusher.start)


def _step_aside():
    try:
        sys.path.remove(_FOLDER)
    except ValueError:
        pass
    from importlib.machinery import PathFinder

    spec = PathFinder.find_spec("sitecustomize", sys.path)
    if spec is None or spec.loader is None:
        return
    import importlib.util

    module = importlib.util.module_from_spec(spec)
    sys.modules["sitecustomize"] = module
    spec.loader.exec_module(module)


_start()
_step_aside()
