#!/usr/bin/env bash
# Installs the Debian packages Quelbo builds, runs and tests with, skipping
# what is already there. Node.js may come from elsewhere (a newer build of
# node with its own npm): then Debian's nodejs/npm are not asked for.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-webengine-dev qt6-webchannel-dev qt6-svg-dev
  qtkeychain-qt6-dev libxcb1-dev qt6-declarative-dev
  libpython3.11-dev python3.11 python3.11-venv python3-pip-whl python3-tk pybind11-dev
  python3-pytest python3-coverage python3-mypy black isort python3-rope python3-debugpy
  libgtest-dev libgmock-dev libbenchmark-dev libssl-dev zlib1g-dev
  gnome-keyring dbus-user-session dbus-bin libsecret-tools
  xvfb xauth xdotool fonts-dejavu-core shared-mime-info
  python3-pygments ripgrep python3-pyflakes python3-flask
  docker.io busybox-static awscli
  # The packages the embedded interpreter ships to every program (with what
  # they depend on); apps/quelbo/runtime/assemble-python.sh bundles them.
  python3-numpy python3-pandas python3-matplotlib python3-requests
)
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  packages+=(nodejs npm)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" = 0 ] || sudo=sudo
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
