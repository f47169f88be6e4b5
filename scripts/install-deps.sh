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
  desktop-file-utils appstream dpkg-dev scdoc
  ffmpeg libmpv-dev
  fonts-wqy-microhei
)
# Wanted but not needed: the test command's package check (lintian) is
# skipped, with a line saying so, where it cannot be installed.
OPTIONAL=(lintian)

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

missing=() optional=()
for p in "${PACKAGES[@]}"; do installed "$p" || missing+=("$p"); done
for p in "${OPTIONAL[@]}"; do installed "$p" || optional+=("$p"); done

if [ ${#missing[@]} -eq 0 ] && [ ${#optional[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
# A failed update stops the script only when something required is missing.
$SUDO apt-get update -qq || [ ${#missing[@]} -eq 0 ]
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
for p in "${optional[@]}"; do
  echo "installing (optional): $p"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "$p" ||
    echo "install-deps: $p could not be installed; what needs it is skipped" >&2
done
