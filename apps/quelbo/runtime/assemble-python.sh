#!/usr/bin/env bash
# Assembles the embedded interpreter's resources from the system's CPython
# 3.11 and Debian's Python packages:
#   python-stdlib/          the standard library with lib-dynload
#   site-packages/          the Debian Python packages the tools depend on
#   pip-bundle/             pip unpacked from Debian's wheel
#   IDE-Toolchain/python/   the Python tools of the toolchain
# Usage: assemble-python.sh <stdlib|site|pip> <resource root> [source...]
set -euo pipefail

what=$1
dest=$2
stdlib=/usr/lib/python3.11
dist=/usr/lib/python3/dist-packages

# The tool packages (and their private modules) that belong to the toolchain.
# Debian unbundles debugpy's pydevd: debugpy/_vendored/pydevd holds relative
# links to pydevd's top-level modules, and pydevd imports bytecode. They move
# with debugpy so that the links resolve inside the toolchain and a project's
# virtual environment, which sees none of Debian's packages, can debug.
tools=(pytest _pytest py.py coverage black blackd blib2to3 _black_version.py isort
       rope pytoolconfig mypy mypyc mypy_extensions.py debugpy build
       pydevd pydevd.py pydevd_file_utils.py pydevd_tracing.py pydevconsole.py
       pydev_run_in_console.py pydev_app_engine_debug_startup.py _pydev_bundle
       _pydev_runfiles _pydevd_bundle _pydevd_frame_eval pydev_ipython
       pydevd_attach_to_process pydevd_plugins bytecode)

is_tool() {
  local name=$1 t
  for t in "${tools[@]}"; do
    [[ $name == "$t" ]] && return 0
    # Their metadata folders: name-version.dist-info / .egg-info
    [[ $name == "$t"-*.dist-info || $name == "$t"-*.egg-info ]] && return 0
  done
  [[ $name == *__mypyc.cpython-*.so ]] && return 0
  return 1
}

fresh() { rm -rf "$1.tmp"; mkdir -p "$1.tmp"; }
publish() { rm -rf "$1"; mv "$1.tmp" "$1"; }

case $what in
stdlib)
  out=$dest/python-stdlib
  fresh "$out"
  for entry in "$stdlib"/* "$stdlib"/.[!.]*; do
    [[ -e $entry ]] || continue
    name=${entry##*/}
    # pip refuses to install anything while the marker is there; the static
    # library configuration is only for building extensions.
    [[ $name == EXTERNALLY-MANAGED || $name == config-3.11-* ]] && continue
    cp -a "$entry" "$out.tmp/"
  done
  publish "$out"
  ;;
site)
  out=$dest/site-packages
  tc=$dest/IDE-Toolchain/python
  fresh "$out"
  fresh "$tc"
  for entry in "$dist"/*; do
    name=${entry##*/}
    case $name in
      __pycache__|*.pth|pip|pip-*.dist-info) continue ;;
    esac
    if is_tool "$name"; then
      cp -a "$entry" "$tc.tmp/"
    else
      cp -a "$entry" "$out.tmp/"
    fi
  done
  publish "$out"
  publish "$tc"
  ;;
pip)
  out=$dest/pip-bundle
  fresh "$out"
  wheel=$(ls /usr/share/python-wheels/pip-*.whl | sort -V | tail -n 1)
  /usr/bin/python3.11 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "$wheel" "$out.tmp"
  publish "$out"
  ;;
*)
  echo "unknown part: $what" >&2
  exit 2
  ;;
esac
