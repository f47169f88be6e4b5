#!/usr/bin/env bash
# The program as a user meets it: the real velmo in a real X window (Xvfb,
# the xcb platform), against velmo-demo-server, driven with the mouse and the
# keyboard through xdotool (window-driver.sh). The clipboard is read with
# xclip; the desktop's open action is a recording xdg-open first on PATH; the
# player's state comes from the window's log.
#
#   tests/e2e/window-e2e.sh [BUILD-DIR]      (default build/release)
#
# Without Xvfb, xdotool or xclip it says so and skips (exit 0).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
label=e2e
source "$root/tests/e2e/window-driver.sh"

tool=$(missing_tool)
if [ -n "$tool" ]; then
  echo "SKIP end-to-end window test: $tool is not installed (scripts/install-deps.sh installs it)"
  exit 0
fi

step "start velmo in a virtual X server"
start_window

# What the window must show, from the command-line front of the same core.
expected_field() {  # expected_field SITE INPUT PYTHON-EXPRESSION-ON-d
  "$cli" parse --site "$1" --json "$2" 2>/dev/null |
    python3 -c "import json,sys; d=json.load(sys.stdin); print($3)"
}
meipai_input=http://www.meipai.com/square/13
row2=$(expected_field 8 "$meipai_input" "d['超级列表框1'][1][0]")
meipai_address=$("$cli" decode "$row2")
# dj水晶网: a DJ site whose demo media has a picture, so it plays also where
# there is no sound device (an audio-only file ends at once without one).
dj_input=http://www.djsj.com/play/55120.html
dj_address=$(expected_field 2 "$dj_input" "d['编辑框2']")
video_input=http://www.kuaishou.com/photo/5219/3xhq8fz
video_address=$(expected_field 10 "$video_input" "d['编辑框2']")
[ -n "$meipai_address" ] && [ -n "$dj_address" ] && [ -n "$video_address" ] ||
  fail "velmo-cli gave no expected addresses"

step "site 8: the 美拍 list, the second row decoded, copied"
parse 8 "$meipai_input"
click "${VIDEO_LIST_ROW[@]}"            # the first row (one row shows at a time)
xdotool key Down                        # the second row, scrolled into view
double_click "${VIDEO_LIST_ROW[@]}"     # its column 0 into 编辑框4
click "${SECOND[@]}"                    # 二次解析
copy_and_check "$meipai_address"

step "点我播放: the player plays 编辑框2"
play_and_check "${PLAY[@]}" "$meipai_address"

step "打开视频地址: the address reaches the desktop's open action as one argument"
click "${OPEN[@]}"
wait_for 10 "xdg-open to be called" test -s "$opened"
[ "$(cat "$opened")" = "1 [$meipai_address]" ] || fail "xdg-open got: $(cat "$opened")"

step "打开视频地址 refuses what is not a web address"
for refused in "file:///etc/passwd" "/etc/passwd" "javascript:x" ""; do
  replace_text "${RESULT_BOX[@]}" "$refused"
  click_for_message "${OPEN[@]}" "信息：" "只能打开以 http:// 或 https:// 开头的网页地址"
done
sleep 0.5  # an open would have been started by now
[ "$(wc -l <"$opened")" -eq 1 ] || fail "a refused address was opened: $(cat "$opened")"

step "site 2 (a DJ site): the address, played, copied"
before=$(count_lines "$log" "player: playing $dj_address")
parse 2 "$dj_input"
wait_for 30 "the player to play $dj_address" more_lines_than "$before" "player: playing $dj_address"
copy_and_check "$dj_address"

step "site 10 (a video site): the address, played"
before=$(count_lines "$log" "player: playing $video_address")
parse 10 "$video_input"
wait_for 30 "the player to play $video_address" more_lines_than "$before" "player: playing $video_address"

step "closing the window ends the program through the exit routine"
kill -TERM "$velmo_pid"
code=0
wait "$velmo_pid" || code=$?
[ "$code" -eq 0 ] || fail "velmo ended with $code"
log_has "lifecycle: exit: free subclass table" || fail "the exit routine did not run to its end"
echo "end-to-end window test passed"
