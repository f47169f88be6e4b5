#!/usr/bin/env bash
# The check that keeps a manual page in step with its program's --help
# (docs/man/check-manual.sh), over a small help text and page: the complete
# page passes, and each kind of thing missing from the page is caught and
# named, while what is no entry (a range of numbers, a longer option that
# holds a shorter one) is not taken for one.
#   check-manual-test.sh CHECK-SCRIPT
set -uo pipefail
check=${1:?usage: check-manual-test.sh CHECK-SCRIPT}
work=$(mktemp -d "${TMPDIR:-/tmp}/velmo-manual.XXXXXX")
trap 'rm -rf "$work"' EXIT

cat >"$work/help" <<'HELP'
usage: tool COMMAND [OPTIONS] ARGS...

commands:
  get --site N [--max-size BYTES] [-o DIR] INPUT
      saves the media for site N (0-19). Exit status 4 when there is nothing
      to save, 5 when the download failed, 130/143 when interrupted.
  sites list [--json] | sites which INPUT
      the sites; exit status 0 when one was found, else 1
  scan [--all] FILE
      reads FILE; a bad file exits 7

common options:
  --raw       take arguments as bytes
  -h, --help  print this help and exit

sites (--site N):
   0  dj耶耶网
  12  小哈秀

environment:
  VELMO_NOTICE_URL  the update notice
  https_proxy       the proxy for https

exit status:
  2  usage error
  3, 8  the program ended
HELP

cat >"$work/page" <<'PAGE'
tool(1)

# COMMANDS

*get* *--site* _N_ [*--max-size* _BYTES_] [*-o* _DIR_] _INPUT_
	Saves the media.

*sites list* [*--json*] | *sites which* _INPUT_
	The sites.

*scan* [*--all*] _FILE_
	Reads a file.

# OPTIONS

*--raw*, *-h*, *--help*

# SITES

0 dj耶耶网, 12 小哈秀

# ENVIRONMENT

*VELMO\_NOTICE\_URL*, *https_proxy*

# EXIT STATUS

*0* *1* *2* *3* *4* *5* *7* *8* *130* *143*

# SEE ALSO

*velmo*(1)
PAGE

failed=0
# case @@ sed script applied to the page @@ what the check says ("": it
# passes). The complete page has no *19*: the range 0-19 is no status.
while IFS= read -r row; do
  [ -n "$row" ] || continue
  name=${row%%@@*} rest=${row#*@@}
  edit=${rest%%@@*} expected=${rest#*@@}
  sed "$edit" "$work/page" >"$work/case.scd"
  out=$(bash "$check" "$work/help" "$work/case.scd" 2>&1)
  status=$?
  if [ -z "$expected" ]; then
    [ "$status" -eq 0 ] || { echo "FAIL: $name: the check failed: $out"; failed=1; }
  elif [ "$status" -eq 0 ] || ! grep -qF -- "$expected" <<<"$out"; then
    echo "FAIL: $name: wanted \"$expected\", got status $status: $out"
    failed=1
  fi
done <<'CASES'
the complete page@@s/^//@@
an option missing@@s/\[\*-o\* _DIR_\] //@@the option '-o'
an option only inside a longer one@@s/\*--max-size\*/*--max-sizes*/@@the option '--max-size'
a command missing@@s/\*scan\* //@@the command 'scan'
a sub-command missing@@s/ | \*sites which\* _INPUT_//@@the command 'sites which'
a site missing@@s/, 12 小哈秀//@@the site '小哈秀'
a variable missing@@s/\*VELMO\\_NOTICE\\_URL\*, //@@the variable 'VELMO_NOTICE_URL'
a proxy variable missing@@s/, \*https_proxy\*//@@the variable 'https_proxy'
a status of the status section@@s/ \*2\*//@@the status '2'
the second status of a section entry@@s/ \*8\*//@@the status '8'
a status of a sentence@@s/ \*5\*//@@the status '5'
a status after "exits"@@s/ \*7\*//@@the status '7'
a status after "else"@@s/ \*1\* / /@@the status '1'
a status of a pair@@s/ \*143\*//@@the status '143'
a status named only outside its section@@s/ \*4\*//; s/Saves the media./Saves the media; *4* when none./@@the status '4'
CASES

[ "$failed" -eq 0 ] && echo "manual check OK"
exit "$failed"
