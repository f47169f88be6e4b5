#!/usr/bin/env bash
# Retakes the README's screenshots from the program as built: the real window
# in a virtual X server against the demo sites, driven as a user would.
#   scripts/screenshots.sh [BUILD-DIR]      (default build/release)
# Writes docs/window-dj.png (after a DJ site's parse), docs/window-list.png
# (the 美拍 list with its second row decoded) and docs/window-player.png (the
# player playing a video site's demo clip, a second long: taken as soon as
# the window reports it playing).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
label=screenshots
source "$root/tests/e2e/window-driver.sh"

tool=$(missing_tool)
[ -z "$tool" ] || { echo "screenshots.sh: $tool is not installed (scripts/install-deps.sh)" >&2; exit 1; }
command -v import >/dev/null || { echo "screenshots.sh: import (imagemagick) is not installed" >&2; exit 1; }

shoot() {  # shoot NAME [PAUSE]: the main window alone, as a PNG in docs/
  xdotool mousemove 1000 740  # the pointer off the window: no hover highlight
  sleep "${2:-0.3}"           # let the last repaint reach the screen
  import -window "$W" "$root/docs/$1.png"
  echo "docs/$1.png"
}

start_window
parse 0 http://www.djye.com/play/46210.html
shoot window-dj

parse 8 http://www.meipai.com/square/13
click "${VIDEO_LIST_ROW[@]}"
xdotool key Down
double_click "${VIDEO_LIST_ROW[@]}"
click "${SECOND[@]}"
shoot window-list

before=$(count_lines "$log" "player: playing http://www.kuaishou.com/upic/2017/3xhq8fz.mp4")
parse 10 http://www.kuaishou.com/photo/5219/3xhq8fz
wait_for 30 "the player to play" more_lines_than "$before" "player: playing http://www.kuaishou.com/upic/2017/3xhq8fz.mp4"
shoot window-player 0.2
