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

# 清风dj网's media host answers from a slow server of its own: 30 MiB at
# about 3 MiB/s, its length announced.
slow_size=$((30 << 20))
python3 - "$work/slow-port" "$slow_size" <<'PY' &
import http.server, os, sys, time
size = int(sys.argv[2])
piece = b"m" * (96 << 10)
class Slow(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    def do_GET(self):
        self.send_response(200)
        self.send_header("Content-Length", str(size))
        self.end_headers()
        sent = 0
        try:
            while sent < size:
                n = min(len(piece), size - sent)
                self.wfile.write(piece[:n])
                sent += n
                time.sleep(len(piece) / (3 << 20))
        except (BrokenPipeError, ConnectionResetError):
            pass
    def log_message(self, *args):
        pass
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Slow)
with open(sys.argv[1] + ".tmp", "w") as f:
    f.write(str(server.server_address[1]))
os.rename(sys.argv[1] + ".tmp", sys.argv[1])
server.serve_forever()
PY
pids+=($!)
wait_for 20 "the slow media server" test -s "$work/slow-port"
connect_first=tspc.vvvdj.com:80:127.0.0.1:$(cat "$work/slow-port")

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
# Site 5 also saves the file: that run goes to the demo alone, into a
# folder of its own.
mkdir -p "$work/cli"
qingfeng_address=$(VELMO_CONNECT_TO=::127.0.0.1:$(cat "$work/port") VELMO_DOWNLOAD_DIR="$work/cli" \
  expected_field 5 144459 "d['编辑框2']")
[ -n "$meipai_address" ] && [ -n "$dj_address" ] && [ -n "$video_address" ] && [ -n "$qingfeng_address" ] ||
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

step "site 5: a slow download shows the progress window; Escape cancels it, the good file stays"
good="$work/downloads/144459.mp4"
printf 'a complete file of an earlier download' >"$good"
progress_window() { box_window "正在下载"; }
done_before=$(count_lines "$log" "parse: done")
failed_line="下载失败，已有的文件没有改动：$qingfeng_address"
failed_before=$(count_lines "$log" "message: 信息： $failed_line")
pick_site 5
replace_text "${ADDRESS_BOX[@]}" 144459
clicked=$(date +%s%N)
click "${PARSE[@]}"
wait_for 10 "the progress window" log_has "progress: shown tspc.vvvdj.com"
wait_for 10 "the progress window to be mapped" shown progress_window
echo "   the progress window showed $(( ($(date +%s%N) - clicked) / 1000000 )) ms after the click"
sleep 1  # some of the file on its way
import -display "$DISPLAY" -window root "$build/$label-progress.png" 2>/dev/null || true
xdotool windowfocus --sync "$(progress_window)" key Escape
escaped=$(date +%s%N)
wait_for 10 "the progress window to close" hidden progress_window
answer_message "$failed_before" "信息：" "$failed_line"
echo "   the download ended and said so $(( ($(date +%s%N) - escaped) / 1000000 )) ms after Escape"
wait_for 10 "the parse of site 5 to end" more_lines_than "$done_before" "parse: done"
[ "$(cat "$good")" = "a complete file of an earlier download" ] || fail "the good file was changed"
[ "$(ls -A "$work/downloads")" = "144459.mp4" ] || fail "left in the folder: $(ls -A "$work/downloads")"

step "site 5: left to run, the slow download lands whole"
done_before=$(count_lines "$log" "parse: done")
shown_before=$(count_lines "$log" "progress: shown tspc.vvvdj.com")
click "${PARSE[@]}"
wait_for 10 "the progress window" more_lines_than "$shown_before" "progress: shown tspc.vvvdj.com"
wait_for 60 "the parse of site 5 to end" more_lines_than "$done_before" "parse: done"
[ "$(stat -c %s "$good")" -eq "$slow_size" ] && [ -z "$(tr -d m <"$good" | head -c 1)" ] ||
  fail "the downloaded file is not the whole media"
[ "$(ls -A "$work/downloads")" = "144459.mp4" ] || fail "left in the folder: $(ls -A "$work/downloads")"
hidden progress_window || fail "the progress window stayed up"

step "closing the window ends the program through the exit routine"
kill -TERM "$velmo_pid"
code=0
wait "$velmo_pid" || code=$?
[ "$code" -eq 0 ] || fail "velmo ended with $code"
log_has "lifecycle: exit: free subclass table" || fail "the exit routine did not run to its end"
echo "end-to-end window test passed"
