#!/usr/bin/env bash
# Builds the Debian packages with CPack: velmo (the window and velmo-cli) and
# velmo-demo (the offline demo: its server, media and sample sites). The
# runtime dependencies are read from the linked shared libraries by
# dpkg-shlibdeps, plus the system's certificate authorities for velmo and the
# velmo of the same version for velmo-demo; the CJK font is recommended.
#   scripts/package-deb.sh [BUILD-DIR]     (default build/release)
# Prints the path of each package, the last lines of its output.
# Install them with: sudo apt install ./BUILD-DIR/velmo_*.deb ./BUILD-DIR/velmo-demo_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}

bash scripts/install-deps.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target velmo velmo-cli velmo-demo-server velmo_manuals
rm -f "$build"/velmo_*.deb "$build"/velmo-demo_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
debs=("$build"/velmo_*.deb "$build"/velmo-demo_*.deb)
for deb in "${debs[@]}"; do
  dpkg-deb --field "$deb" Package Version Architecture Depends Recommends
done
printf '%s\n' "${debs[@]}"
