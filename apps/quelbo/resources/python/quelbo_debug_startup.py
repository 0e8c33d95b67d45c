# Run first in the debugged program as its sitecustomize: its standard
# input, which the adapter leaves empty, becomes the pipe the Debug tab
# writes (opened for reading and writing, the pipe never blocks the open and
# never reads as ended); and the debugger's own modules are found in its
# folder, while the other packages there stay out of the program's sight.
import os, sys, warnings
# A child process starts the debugger's own copy of pydevd before debugpy,
# which then warns that it is not its vendored one: it is the same.
warnings.filterwarnings('ignore', message='incompatible copy of pydevd already imported')
_quelbo_input = os.environ.pop('QUELBO_DEBUG_INPUT', None)
if _quelbo_input:
    try:
        _quelbo_fd = os.open(_quelbo_input, os.O_RDWR)
        os.dup2(_quelbo_fd, 0)
        os.close(_quelbo_fd)
    except OSError:
        pass
_quelbo_packages = os.environ.pop('QUELBO_DEBUGGER_PACKAGES', None)
if _quelbo_packages:
    import importlib.util
    class _QuelboDebuggerModules:
        # The debugger's own modules, asked for last: the program's win.
        @staticmethod
        def find_spec(name, path=None, target=None):
            if path is not None or not (name in ('debugpy', 'bytecode') or name.startswith(('pydev', '_pydev'))):
                return None
            package = os.path.join(_quelbo_packages, name)
            if os.path.isfile(os.path.join(package, '__init__.py')):
                return importlib.util.spec_from_file_location(name, os.path.join(package, '__init__.py'),
                                                              submodule_search_locations=[package])
            if os.path.isfile(package + '.py'):
                return importlib.util.spec_from_file_location(name, package + '.py')
            return None
    sys.meta_path.append(_QuelboDebuggerModules)
