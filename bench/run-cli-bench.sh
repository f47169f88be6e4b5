#!/bin/sh
# Runs the velmo-cli benchmarks (bench/cli/CliBench.cpp) and prints the
# wall-time ratio of "velmo-cli get" to the curl command line per size and
# each child's peak memory. Usage: bench/run-cli-bench.sh [BUILD_DIR]
set -eu
build=${1:-build/release}
ninja -C "$build" cli_bench >/dev/null
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$build/bench/cli/cli_bench" --benchmark_format=json --benchmark_repetitions=3 \
    --benchmark_report_aggregates_only=true >"$out"
python3 - "$out" <<'PY'
import json, sys
runs = {b["name"]: b for b in json.load(open(sys.argv[1]))["benchmarks"] if b.get("aggregate_name") == "median"}
def get(kind, mib):
    for name, b in runs.items():
        if name.startswith(f"BM_{kind}/{mib}/"):
            return b
for mib in (20, 200):
    g, c = get("Get", mib), get("Curl", mib)
    print(f"get {mib} MiB: {g['real_time']:.0f} ms, peak {g['peak_rss_mib']:.1f} MiB; "
          f"curl: {c['real_time']:.0f} ms, peak {c['peak_rss_mib']:.1f} MiB; "
          f"ratio {g['real_time'] / c['real_time']:.2f}")
f = get("FetchBodyOut", 50)
print(f"fetch --body-out 50 MiB: peak {f['peak_rss_mib']:.1f} MiB "
      f"(body + {f['peak_rss_mib'] - 50:.1f} MiB), {f['real_time']:.0f} ms")
PY
