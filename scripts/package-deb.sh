#!/usr/bin/env bash
# Builds the Debian package of the window, velmo-cli and the offline demo
# (velmo-demo) with CPack. The
# runtime dependencies are read from the linked shared libraries by
# dpkg-shlibdeps, plus the system's certificate authorities; the CJK font is
# recommended.
#   scripts/package-deb.sh [BUILD-DIR]     (default build/release)
# Install it with: sudo apt install ./BUILD-DIR/velmo_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}

bash scripts/install-deps.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target velmo velmo-cli velmo-demo-server velmo_manuals
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls -t "$build"/velmo_*.deb | head -n1)
dpkg-deb --field "$deb" Package Version Architecture Depends Recommends
echo "$deb"
