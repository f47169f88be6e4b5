#!/usr/bin/env bash
# Makes a manual page from its scdoc source, compressed as Debian installs
# them, after checking that the source names everything the program's --help
# names (check-manual.sh).
#   build-manual.sh PROGRAM PAGE.scd OUT.gz
set -euo pipefail
program=${1:?usage: build-manual.sh PROGRAM PAGE.scd OUT.gz}
page=${2:?usage: build-manual.sh PROGRAM PAGE.scd OUT.gz}
out=${3:?usage: build-manual.sh PROGRAM PAGE.scd OUT.gz}

help=$(mktemp)
trap 'rm -f "$help" "$out.tmp"' EXIT
# Without a display: --help must not need one.
env -u DISPLAY -u WAYLAND_DISPLAY "$program" --help >"$help"
bash "$(dirname "$0")/check-manual.sh" "$help" "$page"
# No hyphenation (.TH switches it on): an option broken across lines cannot
# be copied.
scdoc <"$page" | sed '/^\.TH /a .nh' | gzip -9n >"$out.tmp"
mv "$out.tmp" "$out"
