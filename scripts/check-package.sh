#!/usr/bin/env bash
# Builds the Debian package (scripts/package-deb.sh) and checks it with
# lintian: any error, or any warning the package does not override with its
# reason (resources/debian/lintian-overrides), fails. Skipped, with a line
# saying so, where lintian is not installed.
#   scripts/check-package.sh [BUILD-DIR]     (default build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}

if ! command -v lintian >/dev/null; then
  echo "SKIPPED: lintian is not installed, the package is not checked"
  exit 0
fi
deb=$(bash scripts/package-deb.sh "$build" | tail -n1)
echo "lintian $deb"
# Root is warned about; the check itself reads the package only.
lintian --fail-on error,warning --info "$deb" 2> >(grep -v 'running with root privileges' >&2) ||
  { echo "FAIL: lintian reports errors or warnings not overridden" >&2; exit 1; }
echo "lintian: no errors, no warnings that are not overridden"
