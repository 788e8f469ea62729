#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Tessaly need.
# Safe to run again: only missing packages are installed. Further packages may be named as
# arguments (scripts/fuzz.sh adds the clang it needs).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache
  clang-format-14
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-pdf-dev qt6-translations-l10n
  libqt6svg6 libqt6pdf6 qt6-qpa-plugins
  qcoro-qt6-dev qtkeychain-qt6-dev
  libboost-json1.81-dev libssl-dev zlib1g-dev libpugixml-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # The scripts that the packaged Public Sans and Naskh lack, in the window and in documents:
  # Cyrillic, Devanagari and Bengali from fonts-noto-core; Han, kana and Hangul from fonts-wqy-microhei.
  fonts-noto-core fonts-wqy-microhei
  dbus-daemon gnome-keyring
  poppler-utils
  xvfb xauth
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
