#!/usr/bin/env bash
# Checks that a manual page (its scdoc source) names everything the program's
# --help names, so that an option, command or variable added to the program
# without a manual entry stops the build:
#   - every option (-x, --name) anywhere in the help;
#   - every command of the "commands:" section, with its sub-command where the
#     second word is one ("text between");
#   - every site of a "sites" section (its name: the entry is "N NAME");
#   - every environment variable (VELMO_*, the *_proxy family);
#   - every exit status: the entries of the "exit status:" section and the
#     numbers of any sentence that says "exit status N" or "exits N". The
#     page lists each as *N* in its EXIT STATUS section.
# A help section is a line ending in ':' that starts in the first column; its
# entries are the lines indented by two spaces (a site's number may be padded).
#   check-manual.sh HELP-TEXT PAGE.scd
set -euo pipefail
help=${1:?usage: check-manual.sh HELP-TEXT PAGE.scd}
page=${2:?usage: check-manual.sh HELP-TEXT PAGE.scd}

# The page's text with scdoc's escapes dropped.
text=$(sed 's/\\//g' "$page")
statuses=$(sed 's/\\//g' "$page" | awk '/^# /{ on = ($0 ~ /^# EXIT STATUS/) } on')

# KIND<TAB>NAME, one per thing the help names.
wanted=$(awk '
  function add(kind, name) { print kind "\t" name }
  function statuses_of(sentence,   n, parts, i) {
    if (sentence !~ /[Ee]xit status|[Ee]xits/) return
    gsub(/[^0-9]+/, " ", sentence)
    # Ranges such as 0-19 are no statuses: they were split above, so take
    # only what the sentence joined with spaces, commas, "/" or "else".
    n = split(sentence, parts, " ")
    for (i = 1; i <= n; i++) if (parts[i] != "") add("status", parts[i])
  }
  function flush(   n, s, i) {
    if (entry == "") return
    gsub(/[0-9]+-[0-9]+/, "", entry)
    n = split(entry, s, /[.;] |[.;]$/)
    for (i = 1; i <= n; i++) statuses_of(s[i])
    entry = ""
  }
  {
    line = $0
    rest = line
    while (match(rest, /(^|[][ (|,])--?[A-Za-z][A-Za-z0-9-]*/)) {
      opt = substr(rest, RSTART, RLENGTH)
      sub(/^[^-]/, "", opt)
      add("option", opt)
      rest = substr(rest, RSTART + RLENGTH)
    }
    rest = line
    while (match(rest, /VELMO_[A-Z0-9_]+|[a-z]+_proxy/)) {
      add("variable", substr(rest, RSTART, RLENGTH))
      rest = substr(rest, RSTART + RLENGTH)
    }
    if (line ~ /^[^ ].*:$/) { flush(); section = line; next }
    if (line ~ /^ *$/) { flush(); next }
    if (section ~ /^sites/ && line ~ /^ +[0-9]+ /) {
      split(line, w, " ")
      add("site", w[2])
      next
    }
    if (line ~ /^  [^ ]/) {
      flush()
      if (section == "commands:") {
        n = split(substr(line, 3), alts, / \| /)
        for (i = 1; i <= n; i++) {
          split(alts[i], w, " ")
          if (w[1] !~ /^[a-z][a-z0-9-]*$/) continue
          add("command", w[2] ~ /^[a-z][a-z0-9-]*$/ ? w[1] " " w[2] : w[1])
        }
      } else if (section == "exit status:") {
        # "  N  text" or "  N, M  text"
        s = line
        sub(/^ +/, "", s)
        while (match(s, /^[0-9]+/)) {
          add("status", substr(s, 1, RLENGTH))
          s = substr(s, RLENGTH + 1)
          if (!sub(/^, */, "", s)) break
        }
      }
    }
    entry = entry " " line
  }
  END { flush() }
' "$help" | sort -u)

missing=0
while IFS=$'\t' read -r kind name; do
  [ -n "$kind" ] || continue
  case $kind in
    status) haystack=$statuses needle="*$name*" ;;
    *) haystack=$text needle=$name ;;
  esac
  # The name as a word of its own: not part of a longer option or name.
  if ! grep -qE -- "(^|[^A-Za-z0-9_-])$(printf '%s' "$needle" | sed 's/[][\.*^$+?(){}|]/\\&/g')([^A-Za-z0-9_-]|$)" <<<"$haystack"; then
    echo "$page: the $kind '$name' of --help is not in the manual page" >&2
    missing=1
  fi
done <<<"$wanted"
exit "$missing"
