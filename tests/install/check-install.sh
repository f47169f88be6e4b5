#!/usr/bin/env bash
# Installs the build into a staging folder (DESTDIR, prefix /usr) and checks
# what a desktop sees: the programs, the menu entry, the icons in the hicolor
# theme, the AppStream metainfo; what Debian asks of a package: a manual page
# per program, the copyright file, the changelog, and velmo-cli's completion;
# every program's --version and --help without a display; then runs the
# installed programs from inside their own folder with a fresh home and checks
# that everything they write lands in the XDG folders, nothing next to the
# binaries.
#   check-install.sh BUILD-DIR VERSION
set -euo pipefail
build=${1:?usage: check-install.sh BUILD-DIR VERSION}
version=${2:?usage: check-install.sh BUILD-DIR VERSION}
id=org.velmo.Velmo
programs=(velmo velmo-cli velmo-demo velmo-demo-server)

for tool in desktop-file-validate appstreamcli dpkg-parsechangelog; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is missing (scripts/install-deps.sh installs it)"
    exit 77
  fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/velmo-install.XXXXXX")
server_pid=
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

stage=$work/stage
DESTDIR=$stage cmake --install "$build" --prefix /usr >"$work/install.log" ||
  { cat "$work/install.log"; fail "cmake --install"; }
usr=$stage/usr

# The files, each where the desktop looks for it, by package: velmo holds
# the program alone, velmo-demo the demo.
program_files=(
  bin/velmo
  bin/velmo-cli
  share/applications/$id.desktop
  share/icons/hicolor/scalable/apps/$id.svg
  share/icons/hicolor/48x48/apps/$id.png
  share/icons/hicolor/128x128/apps/$id.png
  share/icons/hicolor/256x256/apps/$id.png
  share/metainfo/$id.metainfo.xml
  share/doc/velmo/copyright
  share/doc/velmo/changelog.gz
  share/bash-completion/completions/velmo-cli
  share/man/man1/velmo.1.gz
  share/man/man1/velmo-cli.1.gz
)
demo_files=(
  bin/velmo-demo
  bin/velmo-demo-server
  share/velmo/demo-media/sample.mp4
  share/velmo/demo-media/sample.m4a
  share/velmo/demo-media/sample.mp3
  share/velmo/demo-media/sample.flv
  share/velmo/demo-media/cover.jpg
  share/doc/velmo-demo/copyright
  share/doc/velmo-demo/changelog.gz
  share/lintian/overrides/velmo-demo
  share/man/man1/velmo-demo.1.gz
  share/man/man1/velmo-demo-server.1.gz
)
# The sample folders the demo server serves, every file of them.
samples=$(cd "$(dirname "$0")/../../sites" && find . -type f ! -name README.md ! -name .gitattributes ! -name site.toml | sed 's|^\./||')
[ -n "$samples" ] || fail "no sample folders found beside the script"
while IFS= read -r f; do demo_files+=("share/velmo/demo-sites/$f"); done <<<"$samples"
# The site files, one per site, named after its folder.
for f in "$(dirname "$0")"/../../sites/*/site.toml; do
  program_files+=("share/velmo/sites/$(basename "$(dirname "$f")").toml")
done
for program in "${programs[@]}"; do
  [ -x "$usr/bin/$program" ] || fail "$program is not executable"
done
# tree_holds ROOT FILE...: ROOT holds these files and no others.
tree_holds() {
  local root=$1 actual wanted
  shift
  actual=$(cd "$root" && find . -type f | sed 's|^\./||' | sort)
  wanted=$(printf '%s\n' "$@" | sort)
  [ "$actual" = "$wanted" ] || fail "$root does not hold what it should (< wanted, > found):
$(diff <(echo "$wanted") <(echo "$actual") || true)"
}
tree_holds "$usr" "${program_files[@]}" "${demo_files[@]}"
for component in program demo; do
  DESTDIR=$work/$component cmake --install "$build" --prefix /usr --component $component >/dev/null ||
    fail "cmake --install --component $component"
done
tree_holds "$work/program/usr" "${program_files[@]}"
tree_holds "$work/demo/usr" "${demo_files[@]}"

# Each PNG is the size its folder names (the width and height of the IHDR).
for size in 48 128 256; do
  png=$usr/share/icons/hicolor/${size}x${size}/apps/$id.png
  [ "$(head -c 8 "$png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "$png is not a PNG"
  dims=$(od -An -tu1 -j16 -N8 "$png" | awk '{print $3*256+$4 "x" $7*256+$8}')
  [ "$dims" = "${size}x${size}" ] || fail "$png is $dims"
done

# The menu entry: valid, and the keys the menu shows.
entry=$usr/share/applications/$id.desktop
desktop-file-validate "$entry" || fail "desktop-file-validate"
for key in 'Name=Velmo' 'Name\[zh_CN\]=' 'Comment=' 'Exec=velmo' "Icon=$id" \
           'Categories=AudioVideo;Network;' 'Type=Application'; do
  grep -q "^$key" "$entry" || fail "the menu entry lacks $key"
done

# The metainfo: valid without the network, names the menu entry and the screenshots.
meta=$usr/share/metainfo/$id.metainfo.xml
appstreamcli validate --no-net "$meta" || fail "appstreamcli validate"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$meta" || fail "metainfo: launchable"
[ "$(grep -c '<screenshot' "$meta")" -ge 2 ] || fail "metainfo: screenshots"

# Every program answers --version and --help without a display (no DISPLAY,
# no Qt platform chosen): exit 0, its name and the version, its usage.
for program in "${programs[@]}"; do
  for option in --version --help; do
    out=$(env -i PATH=/usr/bin:/bin HOME="$work" "$usr/bin/$program" "$option" 2>&1) ||
      fail "$program $option exits $?: $out"
    first=${out%%$'\n'*}
    case $option in
      --version) want="$program $version" ;;
      --help) want="usage: $program " ;;
    esac
    [[ $first == "$want"* ]] || fail "$program $option begins \"$first\", not \"$want\""
  done
done

# The manual pages: compressed roff, titled with their program in section 1,
# each naming the program and what it does.
for program in "${programs[@]}"; do
  page=$(gzip -dc "$usr/share/man/man1/$program.1.gz") || fail "$program.1.gz is not gzip"
  grep -q "^\.TH \"$program\" \"1\"" <<<"$page" || fail "$program.1 has no .TH line for $program(1)"
  grep -q "^\.SH NAME" <<<"$page" || fail "$program.1 has no NAME section"
  grep -q "^$program - " <<<"$page" || fail "$program.1 does not name $program in NAME"
done
grep -q 'VELMO_CONNECT_TO' <(gzip -dc "$usr/share/man/man1/velmo-cli.1.gz") ||
  fail "velmo-cli.1 does not document VELMO_CONNECT_TO"

# The copyright file in Debian's machine-readable format: the project's files
# under the GPL, version 3 or later, and the embedded script engine's notice.
copyright=$usr/share/doc/velmo/copyright
head -n1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "copyright: not in the machine-readable format"
grep -qE '^Upstream-Contact: .+ <[^@ ]+@[^@ ]+\.[^@ ]+>$' "$copyright" || fail "copyright: no contact"
grep -A2 -x 'Files: \*' "$copyright" | grep -qx 'License: GPL-3+' || fail "copyright: Files: * is not GPL-3+"
grep -q '/usr/share/common-licenses/GPL-3' "$copyright" || fail "copyright: no pointer to the licence text"
grep -qx 'License: Expat' "$copyright" || fail "copyright: no Duktape licence"

# The changelog of a native package, its newest entry the version built.
gzip -dc "$usr/share/doc/velmo/changelog.gz" >"$work/changelog" || fail "changelog.gz is not gzip"
[ "$(dpkg-parsechangelog -l "$work/changelog" -S Source)" = velmo ] || fail "changelog: not velmo's"
[ "$(dpkg-parsechangelog -l "$work/changelog" -S Version)" = "$version" ] ||
  fail "changelog: the newest entry is $(dpkg-parsechangelog -l "$work/changelog" -S Version), not $version"

# The completion: valid bash that registers itself for velmo-cli.
bash -c 'source "$1" && complete -p velmo-cli' _ "$usr/share/bash-completion/completions/velmo-cli" >/dev/null ||
  fail "the completion does not register for velmo-cli"

# The installed programs, run from inside their folder with a fresh home and
# no XDG variables: the window starting and ending, the command-line tool
# parsing site 5 (which downloads a file) and site 0 against the installed
# demo server, which serves the installed media and sample folders.
portfile=$work/port
"$usr/bin/velmo-demo-server" --quiet --port-file "$portfile" &
server_pid=$!
for _ in $(seq 100); do [ -s "$portfile" ] && break; sleep 0.1; done
[ -s "$portfile" ] || fail "the demo server did not start"
home=$work/home
mkdir -p "$home" "$work/run" && chmod 700 "$work/run"
before=$(ls -A "$usr/bin")
# The sanitizer settings pass through, for the sanitizer build's run of this test.
keep=()
for v in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS; do
  [ -z "${!v:-}" ] || keep+=("$v=${!v}")
done
(
  cd "$usr/bin"
  env -i "${keep[@]}" PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=offscreen \
    VELMO_CONNECT_TO="::127.0.0.1:$(cat "$portfile")" \
    ./velmo-cli parse --site 5 --json 144459 >"$work/parse.json"
  env -i "${keep[@]}" PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=offscreen \
    VELMO_CONNECT_TO="::127.0.0.1:$(cat "$portfile")" \
    ./velmo-cli parse --site 0 --json "$(cat "$usr/share/velmo/demo-sites/00-djyeye/input")" >"$work/parse0.json"
  env -i "${keep[@]}" PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=offscreen \
    VELMO_DISABLE_PROGIDS=MSXML2.XMLHTTP,Microsoft.XMLHTTP,MSXML2.ServerXMLHTTP.6.0,MSXML2.ServerXMLHTTP.5.0 \
    ./velmo
) || fail "the installed programs did not run"
[ "$(ls -A "$usr/bin")" = "$before" ] || fail "something was written next to the binaries: $(ls -A "$usr/bin")"
found=$(find "$home" -name 144459.mp4)
[ -n "$found" ] || fail "site 5's file is not in the home folder: $(find "$home")"
echo "site 5 wrote ${found#"$home"/}"
cmp -s "$found" "$usr/share/velmo/demo-media/sample.mp4" || fail "site 5's file is not the demo media"
# Site 0's page comes from its installed sample folder.
want=$(sed -n 's/^编辑框2 = //p' "$usr/share/velmo/demo-sites/00-djyeye/controls")
grep -qF "\"编辑框2\": \"$want\"" "$work/parse0.json" || fail "site 0 against the installed samples: $(cat "$work/parse0.json")"
echo "install tree OK"
