# Shared by scripts/run and scripts/test: the Debian packages and the build.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

PACKAGES=(
  g++ cmake ninja-build ccache pkgconf zlib1g-dev
  qt6-base-dev qt6-declarative-dev qt6-httpserver-dev qt6-svg-dev qcoro-qt6-dev
  libmpv-dev qtkeychain-qt6-dev libsqlite3-dev libsodium-dev
  qml6-module-qtqml qml6-module-qtqml-models qml6-module-qtqml-workerscript
  qml6-module-qtquick qml6-module-qtquick-window qml6-module-qtquick-templates
  qml6-module-qtquick-controls qml6-module-qtquick-layouts qml6-module-qtquick-shapes
  qml6-module-qtquick-dialogs qml6-module-qt-labs-folderlistmodel qml6-module-qttest
  qml6-module-qt5compat-graphicaleffects
  libsecret-1-0 gnome-keyring dbus dbus-user-session xvfb xauth x11-utils ffmpeg fonts-inter
  fonts-material-design-icons-iconfont
  libcpp-httplib-dev libpq-dev libsimdjson-dev postgresql python3 python3-selenium chromium
  chromium-driver wrk fonts-dejavu-core libglib2.0-bin mpv
  desktop-file-utils appstream xdotool imagemagick
)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_packages() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -eq 0 ]; then return 0; fi
  echo "Installing ${#missing[@]} Debian packages: ${missing[*]}"
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    "${missing[@]}"
}

# build <build-dir> <build-type> [extra cmake args...]
build() {
  local dir="$1" type="$2"
  shift 2
  # ccache keeps compiled objects between builds; paths are taken relative to the checkout, so
  # another clone of the same sources reuses them.
  export CCACHE_BASEDIR="$ROOT" CCACHE_NOHASHDIR=1
  cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" \
    -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache "$@" >/dev/null
  cmake --build "$dir" --parallel "$(nproc)"
}
