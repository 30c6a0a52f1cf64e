#!/usr/bin/env bash
# Installs every Debian 12 package telvo needs to build, test and run. Safe to run again.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config git
  clang
  libwxgtk3.2-dev libwxgtk-media3.2-dev libgtk-3-dev
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
  gstreamer1.0-plugins-ugly gstreamer1.0-libav gstreamer1.0-tools
  libcairo2-dev libpango1.0-dev libfontconfig-dev zlib1g-dev libexpat1-dev libpcre2-dev
  liblzma-dev libjpeg-dev libpng-dev
  ffmpeg fonts-ipafont-gothic
  xvfb xauth xdotool imagemagick x11-utils libx11-dev libxtst-dev openbox weston
  libgtest-dev libgmock-dev libbenchmark-dev
  desktop-file-utils appstream lintian gettext
  gnuplot-nox libxdamage-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
echo "install-deps: installed ${#missing[@]} packages"
