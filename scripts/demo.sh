#!/usr/bin/env bash
# Starts the demo sample sites on a free loopback port, prints the sample
# inputs of every site, and runs the window with every host sent to the
# demo server. The server stops when the window closes.
#   scripts/demo.sh BUILD-DIR [window arguments...]
set -euo pipefail
build=${1:?usage: scripts/demo.sh BUILD-DIR [window arguments...]}
shift
server="$build/tools/demo/velmo-demo-server"
app="$build/src/app/velmo"
[ -x "$server" ] || { echo "demo.sh: $server is not built" >&2; exit 1; }

portfile=$(mktemp -u "${TMPDIR:-/tmp}/velmo-demo-port.XXXXXX")
"$server" --port-file "$portfile" &
server_pid=$!
cleanup() {
  kill "$server_pid" 2>/dev/null || true
  wait "$server_pid" 2>/dev/null || true
  rm -f "$portfile"
}
trap cleanup EXIT INT TERM

for _ in $(seq 100); do
  [ -s "$portfile" ] && break
  kill -0 "$server_pid" 2>/dev/null || { echo "demo.sh: the demo server did not start" >&2; exit 1; }
  sleep 0.1
done
port=$(cat "$portfile")
export VELMO_CONNECT_TO="::127.0.0.1:$port"
# The demo sites live on loopback: a proxy of the environment would never reach them.
unset http_proxy HTTP_PROXY https_proxy HTTPS_PROXY all_proxy ALL_PROXY no_proxy NO_PROXY

echo
echo "Pick a site in the list, paste its sample input, press 点我开始解析."
echo "From a terminal: VELMO_CONNECT_TO=$VELMO_CONNECT_TO $build/src/cli/velmo-cli parse --site 0 --json <input>"
if [ -x "$app" ]; then
  "$app" "$@"
else
  echo "demo.sh: the window ($app) is not built; the server runs until Ctrl-C." >&2
  wait "$server_pid"
fi
