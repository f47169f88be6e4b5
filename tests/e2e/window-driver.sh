# Sourced by the end-to-end test and the screenshot script: starts a virtual
# X server (Xvfb), velmo-demo-server and the real velmo on the xcb platform,
# and drives the window with the mouse and keyboard through xdotool, as a user
# would. The desktop's open action is a recording xdg-open first on PATH (one
# line per call in $opened); message boxes, the end of each parse and the
# player's state are read from VELMO_STARTUP_LOG ($log).
#
# Before sourcing: build (the build folder) and label (for messages).
# After start_window: DISPLAY, W (the main window), the helpers below.
velmo=$build/src/app/velmo
server=$build/tools/demo/velmo-demo-server
cli=$build/src/cli/velmo-cli

# missing_tool: names the first tool the driver needs that is not installed.
missing_tool() {
  local tool
  for tool in Xvfb xdotool xclip xwininfo; do
    command -v "$tool" >/dev/null || { echo "$tool"; return; }
  done
}

work=$(mktemp -d "${TMPDIR:-/tmp}/velmo-window.XXXXXX")
log=$work/velmo.log
opened=$work/opened
pids=()
cleanup() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

step() { echo "-- $*"; }
fail() {
  echo "FAIL: $*" >&2
  if [ -n "${DISPLAY:-}" ] && command -v import >/dev/null; then
    import -display "$DISPLAY" -window root "$build/$label-failure.png" 2>/dev/null &&
      echo "screen at the failure: $build/$label-failure.png" >&2
  fi
  [ -f "$log" ] && { echo "window log:" >&2; tail -n 20 "$log" >&2; }
  [ -s "$work/xvfb.log" ] && { echo "Xvfb:" >&2; tail -n 20 "$work/xvfb.log" >&2; }
  [ -s "$work/velmo.err" ] && { echo "window stderr:" >&2; grep -v '^ALSA lib' "$work/velmo.err" | tail -n 20 >&2; }
  exit 1
}
# Any failing command (a click on a window that is gone when the program has
# died, say) is reported with the screen and the logs.
set -E
trap 'fail "this failed: $BASH_COMMAND"' ERR
# wait_for SECONDS DESCRIPTION COMMAND...: runs COMMAND every 50 ms until it
# succeeds (COMMAND is run afresh each time: pass a function, not "$(...)").
wait_for() {
  local seconds=$1 what=$2
  shift 2
  local end=$((SECONDS + seconds))
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || fail "timed out waiting for $what"
    sleep 0.05
  done
}
log_has() { [ -f "$log" ] && grep -qxF -- "$1" "$log"; }
count_lines() { if [ -f "$1" ]; then grep -c -xF -- "$2" "$1" || true; else echo 0; fi; }
# more_lines_than N LINE: the log holds LINE more than N times.
more_lines_than() { [ "$(count_lines "$log" "$2")" -gt "$1" ]; }
shown() { [ -n "$("$@")" ]; }     # shown FUNCTION: it names a window
hidden() { [ -z "$("$@")" ]; }

# start_window: the display, the demo server, the stub, then velmo with its
# window mapped (W).
start_window() {
  local f
  for f in "$velmo" "$server" "$cli"; do
    [ -x "$f" ] || fail "$f is not built"
  done
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  pids+=($!)
  wait_for 20 "Xvfb" test -s "$work/display"
  export DISPLAY=:$(head -n1 "$work/display")

  "$server" --quiet --port-file "$work/port" &
  pids+=($!)
  wait_for 20 "the demo server" test -s "$work/port"
  # Entries of the caller's own (connect_first) go before the demo's catch-all.
  export VELMO_CONNECT_TO=${connect_first:+$connect_first,}::127.0.0.1:$(cat "$work/port")
  unset http_proxy HTTP_PROXY https_proxy HTTPS_PROXY all_proxy ALL_PROXY no_proxy NO_PROXY

  mkdir -p "$work/bin" "$work/home" "$work/run" "$work/downloads"
  chmod 700 "$work/run"
  # Records one line per call, written at once: the number of arguments,
  # then each in brackets.
  printf '%s\n' '#!/bin/sh' 'line="$#"; for a in "$@"; do line="$line [$a]"; done' \
    "printf '%s\\n' \"\$line\" >>'$opened'" >"$work/bin/xdg-open"
  chmod +x "$work/bin/xdg-open"

  env -u QT_QPA_PLATFORM -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION -u BROWSER \
    PATH="$work/bin:$PATH" HOME="$work/home" XDG_RUNTIME_DIR="$work/run" VELMO_DOWNLOAD_DIR="$work/downloads" \
    VELMO_STARTUP_LOG="$log" QT_QPA_PLATFORM=xcb "$velmo" 2>"$work/velmo.err" &
  velmo_pid=$!
  pids+=("$velmo_pid")
  wait_for 30 "the window" log_has "lifecycle: message loop"
  wait_for 10 "the window to be mapped" shown find_window
  W=$(find_window)
}
# Window lookups never fail: a window that goes away while xdotool looks at
# it makes xdotool end with an X error, which here means "not found".
find_window() { xdotool search --onlyvisible --name '^Velmo视频音乐解析下载' 2>/dev/null | head -n1 || true; }

# Control centres in window coordinates, from the window's fixed layout.
click() { xdotool mousemove --window "$W" "$1" "$2" click 1; }
double_click() { xdotool mousemove --window "$W" "$1" "$2" click --repeat 2 --delay 80 1; }
PARSE=(455 12) SECOND=(453 64) PLAY=(453 98) COPY=(100 484) OPEN=(417 484)
ADDRESS_BOX=(218 21) RESULT_BOX=(194 98) SITE_LIST=(456 35) VIDEO_LIST_ROW=(600 58)

# The drop-down list of 组合框1 is a top-level window of its own, untitled, of
# the program's class. (Once the player's native window is embedded, every
# control is an X window of that class too, but not a top-level one.)
top_level_windows() { xwininfo -root -children 2>/dev/null | awk '/^ +0x/ {print $1}' | xargs -r printf '%d\n' || true; }
popup_window() {
  comm -12 <(top_level_windows | sort) <(xdotool search --onlyvisible --class '^velmo$' 2>/dev/null | sort) |
    grep -vx "$W" | head -n1 || true
}
pick_site() {  # opens the site list, walks to item N with the keyboard, takes it
  click "${SITE_LIST[@]}"
  wait_for 10 "the site list to open" shown popup_window
  xdotool key --delay 20 Home
  local i
  for ((i = 0; i < $1; i++)); do xdotool key --delay 20 Down; done
  xdotool key Return
  wait_for 10 "the site list to close" hidden popup_window
}
replace_text() {  # replace_text X Y TEXT: click into a box, select all, type
  click "$1" "$2"
  xdotool key ctrl+a BackSpace
  [ -z "$3" ] || xdotool type --delay 5 -- "$3"
}
parse() {  # parse SITE INPUT: pick the site, type the input, press 点我开始解析
  local before
  before=$(count_lines "$log" "parse: done")
  pick_site "$1"
  replace_text "${ADDRESS_BOX[@]}" "$2"
  click "${PARSE[@]}"
  wait_for 30 "the parse of site $1 to end" more_lines_than "$before" "parse: done"
}
# click_for_message X Y CAPTION TEXT: clicks there, waits for the message box
# with that caption and text, and presses OK on it.
box_window() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1 || true; }
click_for_message() {
  local line="message: $3 $4" before
  before=$(count_lines "$log" "$line")
  click "$1" "$2"
  answer_message "$before" "$3" "$4"
}
# answer_message N CAPTION TEXT: waits for the message box with that caption
# and text, the log's line of it there more than N times, and presses OK.
answer_message() {
  local box
  wait_for 10 "the message \"$3\"" more_lines_than "$1" "message: $2 $3"
  wait_for 10 "the message box \"$2\"" shown box_window "$2"
  box=$(box_window "$2")
  xdotool windowfocus --sync "$box" key Return
  wait_for 10 "the message box to close" hidden box_window "$2"
}
# play_and_check X Y ADDRESS: clicks there, then the player reaches the
# playing state on ADDRESS (the window logs "player: STATE ADDRESS").
play_and_check() {
  local line="player: playing $3" before
  before=$(count_lines "$log" "$line")
  click "$1" "$2"
  wait_for 30 "the player to play $3" more_lines_than "$before" "$line"
}
clipboard() { xclip -o -selection clipboard 2>/dev/null || true; }
copy_and_check() {  # 复制视频地址: the message, then the clipboard holds $1
  click_for_message "${COPY[@]}" "信息：" "复制成功，请在浏览器粘贴打开，右键保存到视频桌面"
  [ "$(clipboard)" = "$1" ] || fail "the clipboard holds '$(clipboard)', not '$1'"
}

