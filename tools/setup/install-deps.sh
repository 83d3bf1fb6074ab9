#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the game need. Safe to run again: it only asks apt
# for what is missing.
set -euo pipefail
PACKAGES=(g++ cmake ninja-build pkg-config libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev
  libsqlite3-dev libcurl4-openssl-dev libssl-dev libcpp-httplib-dev libmicrohttpd-dev libsdl2-dev libsdl2-ttf-dev
  libsdl2-image-dev libvorbis-dev libfreetype-dev libpng-dev libnetcdf-dev fonts-dejavu-core fonts-noto-color-emoji
  fonts-material-design-icons-iconfont fonts-bebas-neue gmt-gshhg-low xvfb openssl xdotool sqlite3)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
