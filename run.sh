#!/usr/bin/env bash
# Installs what the program needs, builds it and starts it.
#   ./run.sh           the window
#   ./run.sh --demo    the window against the bundled demo sites on loopback
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j"$(nproc)"
if [ -x build/release/src/app/velmo ]; then
  exec build/release/src/app/velmo "$@"
fi
exec build/release/src/cli/velmo-cli --help
