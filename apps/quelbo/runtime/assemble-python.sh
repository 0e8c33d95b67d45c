#!/usr/bin/env bash
# Assembles the embedded interpreter's resources from the system's CPython
# 3.11 and Debian's Python packages:
#   python-stdlib/          the standard library with lib-dynload
#   site-packages/          the packages the application names (numpy, pandas,
#                           matplotlib, requests) and what they and the tools
#                           depend on, nothing else of the machine's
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

# The Debian packages whose Python modules are bundled, with everything they
# depend on: the packages the application promises its programs, then the
# tools. scripts/install-deps.sh installs each of them.
promised=(python3-numpy python3-pandas python3-matplotlib python3-requests)
tool_packages=(python3-pytest python3-coverage python3-mypy black python3-isort python3-rope
               python3-debugpy)

# The interpreter itself and its standard library come from python-stdlib.
is_core_python() {
  case $1 in
    python3|python3.11|python3-minimal|python3.11-minimal|libpython3*|python3-distutils|python3-lib2to3|python3-tk) return 0 ;;
  esac
  return 1
}

# The installed packages the given ones depend on, the given ones included;
# an alternative resolves to its first installed choice, and only Python
# packages are followed (a library package ships no module).
python_closure() {
  local -A seen=()
  local queue=("$@") p deps group choice name
  while ((${#queue[@]})); do
    p=${queue[0]}
    queue=("${queue[@]:1}")
    [[ -n ${seen[$p]:-} ]] && continue
    seen[$p]=1
    is_core_python "$p" && continue
    echo "$p"
    deps=$(dpkg-query -W -f='${Depends}, ${Pre-Depends}' "$p" 2>/dev/null) || {
      echo "assemble-python.sh: $p is not installed (scripts/install-deps.sh installs it)" >&2
      return 1
    }
    IFS=',' read -ra groups <<<"$deps"
    for group in "${groups[@]}"; do
      IFS='|' read -ra choices <<<"$group"
      for choice in "${choices[@]}"; do
        name=$(sed -E 's/\(.*\)//; s/:any//; s/[[:space:]]//g' <<<"$choice")
        [[ -z $name ]] && continue
        [[ $name == python3-* || $name == python-* || $name == black ]] || continue 2
        if dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q 'install ok installed'; then
          queue+=("$name")
          continue 2
        fi
      done
    done
  done
}

# The top-level entries of dist-packages that the given packages install.
owned_entries() {
  local p
  for p in "$@"; do
    dpkg-query -L "$p" 2>/dev/null
  done | sed -n "s|^$dist/\([^/]*\)\$|\1|p" | sort -u
}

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
  packages=$(python_closure "${promised[@]}" "${tool_packages[@]}")
  # shellcheck disable=SC2086
  entries=$(owned_entries $packages)
  for name in $entries; do
    entry=$dist/$name
    [[ -e $entry ]] || continue
    case $name in
      __pycache__|*.pth|pip|pip-*.dist-info) continue ;;
    esac
    if is_tool "$name"; then
      cp -a "$entry" "$tc.tmp/"
    else
      cp -a "$entry" "$out.tmp/"
    fi
  done
  # Debian keeps matplotlib's data (fonts, styles and the configuration that
  # picks the Tk backend) outside the package; the copy carries its own.
  if [[ -d $out.tmp/matplotlib && -d /usr/share/matplotlib/mpl-data ]]; then
    cp -rL /usr/share/matplotlib/mpl-data "$out.tmp/matplotlib/mpl-data"
  fi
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
