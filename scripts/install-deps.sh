#!/usr/bin/env bash
# Installs the Debian packages the project needs. Idempotent: it asks apt
# only for what is missing, and runs apt-get update only then.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ pkg-config
  clang-14 libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev libgl-dev
  libcurl4-openssl-dev libssl-dev curl
  libpcre2-dev
  libtomlplusplus-dev
  duktape-dev
  xvfb xauth xdotool xclip x11-utils imagemagick librsvg2-bin
  desktop-file-utils appstream dpkg-dev
  ffmpeg libmpv-dev
  fonts-wqy-microhei
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
