#!/usr/bin/env bash
# velmo-cli's bash completion, called as bash calls it on a TAB, against the
# built velmo-cli: what it offers after each kind of word.
#   check-completion.sh COMPLETION-FILE VELMO-CLI
set -uo pipefail
completion=${1:?usage: check-completion.sh COMPLETION-FILE VELMO-CLI}
cli=$(readlink -f "${2:?usage: check-completion.sh COMPLETION-FILE VELMO-CLI}")

# shellcheck source=/dev/null
source "$completion" || { echo "FAIL: the completion does not load"; exit 1; }
complete -p velmo-cli >/dev/null || { echo "FAIL: no completion registered for velmo-cli"; exit 1; }

# Files and folders to be offered, in a folder of their own.
work=$(mktemp -d "${TMPDIR:-/tmp}/velmo-completion.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work" && mkdir out && touch batch.tsv

failed=0
fail() { echo "FAIL: $*"; failed=1; }
# The words of the command line, the last one being completed.
offered() {
  COMP_WORDS=("$cli" "$@")
  COMP_CWORD=$#
  COMPREPLY=()
  _velmo_cli
  printf '%s\n' "${COMPREPLY[@]}"
}
# offers_all "WANTED..." WORDS...: every wanted word is among what is offered.
offers_all() {
  local wanted=$1 got missing=()
  shift
  got=$(offered "$@")
  for want in $wanted; do grep -qxF -- "$want" <<<"$got" || missing+=("$want"); done
  [ ${#missing[@]} -eq 0 ] || fail "velmo-cli $*: missing ${missing[*]} in: $(paste -sd' ' <<<"$got")"
}
# offers_exactly "OFFERED" WORDS...: exactly these, in this order.
offers_exactly() {
  local wanted=$1 got
  shift
  got=$(offered "$@" | paste -sd' ')
  [ "$got" = "$wanted" ] || fail "velmo-cli $*: offers '$got', not '$wanted'"
}

# Commands after "velmo-cli ", and only those starting with what is typed.
offers_all "decode fetch get parse regex resolve script text --help --version" ""
offers_exactly "regex resolve" re
# Sub-commands, and a command's own options with the common ones.
offers_all "between find rfind replace split trim crc32 percent-decode base64-decode" text ""
offers_exactly "jiami" script j
offers_all "--site --batch --row --continue --json --raw --hex" get --
offers_all "-o -e" get -
offers_all "--client --method --post --cookies --headers --no-redirect --proxy --timeout --body-out" fetch --
got=$(offered get --)
for wrong in --help --version --case-sensitive; do
  grep -qxF -- "$wrong" <<<"$got" && fail "get -- offers $wrong"
done

# The sites after --site: all twenty, numbered in order, each with its name;
# a number that only one site starts with is completed to that number.
sites=$(offered parse --site "")
[ "$(wc -l <<<"$sites")" -eq 20 ] || fail "--site offers $(wc -l <<<"$sites") sites, not 20"
[ "$(cut -d' ' -f1 <<<"$sites" | paste -sd' ')" = "$(seq -s' ' 0 19)" ] ||
  fail "--site does not offer the numbers 0-19 in order: $(paste -sd' ' <<<"$sites")"
for site in "0 dj耶耶网" "5 清风dj网" "8 美拍视频" "19 配音秀"; do
  grep -qxF "$site" <<<"$sites" || fail "--site does not offer '$site'"
done
offers_exactly "7" parse --site 7
[ "$(offered get --site 1 | wc -l)" -eq 11 ] || fail "--site 1 does not offer 1 and 10-19"
offers_exactly "5" parse --site = 5

# Values an option lists, files, folders; nothing for free text.
offers_exactly "session inet object" fetch --client ""
offers_exactly "batch.tsv" parse --batch b
offers_exactly "out" get -o ""
offers_exactly "batch.tsv out" regex --file ""
offers_exactly "" parse --set ""

# No site number for a positional argument that is none (INPUT), nor after
# an option's value.
offers_exactly "" get --site 3 ""
offers_exactly "" parse --batch batch.tsv ""

# A site number where a command takes one as an argument (sites show N,
# sites check [N...]), and none where it takes an address.
offers_all "check list show which" sites ""
[ "$(offered sites show "" | wc -l)" -eq 20 ] || fail "sites show does not offer the twenty sites"
offers_exactly "12" sites check 0 12
offers_exactly "" sites which ""
offers_all "--json" sites check --

[ "$failed" -eq 0 ] && echo "completion OK"
exit "$failed"
