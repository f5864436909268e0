#!/usr/bin/env bash
# Installs what the build, the tests, the benchmarks and the demo need (Debian 12).
# Recommended packages are left out, so every file a test or the program opens at run
# time comes from a package named here.
set -euo pipefail
packages=(
  # build
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl1-mesa-dev libxcb1-dev
  libgtest-dev libgmock-dev libbenchmark-dev libuemf-dev
  # the board's beep (a machine without a sound device plays nothing)
  libasound2-dev
  # the program at run time: the X11 platform plugin, a font with Cyrillic letters,
  # and Qt's own Russian translations
  qt6-qpa-plugins fonts-dejavu-core qt6-translations-l10n
  # tests: the independent reader of chart pictures and the Type 1 fonts its font map
  # loads; the bare X server of the window lookup test
  libwmf-bin fonts-urw-base35
  xvfb
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
