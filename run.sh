#!/usr/bin/env bash
# Installs what the program needs, builds it and starts it.
#   ./run.sh           the window
#   ./run.sh --demo    the window against the bundled demo sites on loopback
# Arguments after --demo go to the window. Without a display, run it as
#   xvfb-run -a ./run.sh
set -euo pipefail
cd "$(dirname "$0")"

has_display() {
  [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ] ||
    [ "${QT_QPA_PLATFORM:-}" = "offscreen" ] || [ "${QT_QPA_PLATFORM:-}" = "minimal" ]
}

demo=0
if [ "${1:-}" = "--demo" ]; then
  demo=1
  shift
fi

if ! has_display; then
  again="./run.sh"
  [ "$demo" = 1 ] && again="./run.sh --demo"
  cat >&2 <<MSG
run.sh: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set), so the
window cannot be shown. Start it inside a virtual X server instead:

    xvfb-run -a $again

(xvfb-run comes with the xvfb package, which scripts/install-deps.sh installs.)
MSG
  exit 1
fi

bash scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j"$(nproc)"

if [ "$demo" = 1 ]; then
  exec scripts/demo.sh build/release "$@"
fi
exec build/release/src/app/velmo "$@"
