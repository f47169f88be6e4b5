#!/usr/bin/env bash
# Builds the Debian packages (scripts/package-deb.sh) and checks them with
# lintian: any error, or any warning a package does not override with its
# reason (resources/debian/*.lintian-overrides), fails. Skipped, with a line
# saying so, where lintian is not installed.
#   scripts/check-package.sh [BUILD-DIR]     (default build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}

if ! command -v lintian >/dev/null; then
  echo "SKIPPED: lintian is not installed, the package is not checked"
  exit 0
fi
mapfile -t debs < <(bash scripts/package-deb.sh "$build" | grep '\.deb$')
[ ${#debs[@]} -eq 2 ] || { echo "FAIL: wanted two packages, got: ${debs[*]}" >&2; exit 1; }
echo "lintian ${debs[*]}"
# Root is warned about; the check itself reads the packages only.
lintian --fail-on error,warning --info "${debs[@]}" 2> >(grep -v 'running with root privileges' >&2) ||
  { echo "FAIL: lintian reports errors or warnings not overridden" >&2; exit 1; }
echo "lintian: no errors, no warnings that are not overridden"
