#!/usr/bin/env bash
# Starts the real program under a private Xvfb display on copies of the fixture tables with a few
# more contacts marked deleted, runs Ajuda > Reorganização with "Compacta os arquivos" ticked,
# answers the concluding message and checks that the program has ended, that the contacts and
# message tables hold only their live records with every index in order, and that the appointments
# files are untouched. Keeps a screenshot of the window in the output folder.
set -euo pipefail
exe="$1"
check="$2"
fixtures="$3"
out="$4"
title="Korvine v8.1.1_2023 - ACME"

# shellcheck source-path=SCRIPTDIR source=lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

mkdir -p "$work/bin" "$work/start" "$work/dados" "$work/tmp" "$out"
rm -f "$out/janelareorganiza.png"
cp "$exe" "$work/bin/korvine"
for f in agenda.DBF agenda1.NTX recado.DBF recado1.NTX agencli.DBF agencli1.NTX agencli2.NTX; do
  cp "$fixtures/$f" "$work/dados/"
  chmod u+w "$work/dados/$f"
done
printf '[Config]\nNomeempresa=ACME\nBancodedados=%s\n' "$work/dados" >"$work/start/CONFIGDX.INI"

# Marks record $2 of table $1 deleted, as another program would.
u16() { od -An -tu2 -j "$2" -N2 "$1" | tr -d ' '; }
mark_deleted() {
  local at=$(($(u16 "$1" 8) + ($2 - 1) * $(u16 "$1" 10)))
  printf '*' | dd of="$1" bs=1 seek="$at" conv=notrunc status=none
}
for r in 1 2 100 303; do mark_deleted "$work/dados/agenda.DBF" "$r"; done
# "records deleted" of a table listed in the order of its index; fails when the index is wrong.
count() {
  local list
  list="$("$check" "$1" "$2")" || fail "$(basename "$2") is wrong: $list"
  printf '%s\n' "$list" | awk -F'\t' 'NF { n++; if ($2 == "*") d++ } END { print n + 0, d + 0 }'
}
c="$(count "$work/dados/agenda.DBF" "$work/dados/agenda1.NTX")" || exit 1
read -r contacts deleted <<<"$c"
[ "$deleted" -ge 4 ] || fail "only $deleted contacts marked deleted"
c="$(count "$work/dados/recado.DBF" "$work/dados/recado1.NTX")" || exit 1
read -r messages mdeleted <<<"$c"
appointments_before="$(cat "$work/dados"/agencli*)"

start_xvfb 1280x1024x24
export TMPDIR="$work/tmp"
start_program
give_focus "$window"
xdotool key alt+u
sleep 0.5
xdotool key g
reorg="$(focus_window 'Reorganização dos Arquivos')"
# The check box at row 30, column 10; the tool bar along the bottom, "Reorganiza" its second button.
xdotool mousemove --window "$reorg" 60 40 click 1
sleep 0.5
import -window root "$out/janelareorganiza.png"
eval "$(xdotool getwindowgeometry --shell "$reorg")"
xdotool mousemove --window "$reorg" 105 $((HEIGHT - 25)) click 1

focus_window 'Agenda' >/dev/null
xdotool key Return
expect_clean_exit
expect_no_error_log

c="$(count "$work/dados/agenda.DBF" "$work/dados/agenda1.NTX")" || exit 1
read -r after left <<<"$c"
[ "$left" = 0 ] || fail "$left deleted contacts left after packing"
[ "$after" = $((contacts - deleted)) ] || fail "$after contacts after packing, not $((contacts - deleted))"
c="$(count "$work/dados/recado.DBF" "$work/dados/recado1.NTX")" || exit 1
read -r mafter mleft <<<"$c"
[ "$mleft" = 0 ] || fail "$mleft deleted messages left after packing"
[ "$mafter" = $((messages - mdeleted)) ] || fail "$mafter messages after packing, not $((messages - mdeleted))"
c="$(count "$work/dados/recadoen.DBF" "$work/dados/recadoe1.NTX")" || exit 1
read -r _ eleft <<<"$c"
[ "$eleft" = 0 ] || fail "$eleft deleted delivered messages left after packing"
[ "$(cat "$work/dados"/agencli*)" = "$appointments_before" ] || fail "the appointments files changed"
leftover="$(find "$work/dados" "$work/tmp" -name '*.tmp' -o -name '*.TMP')"
[ -z "$leftover" ] || fail "files left behind: $leftover"
echo "ok: $contacts contacts packed to $after and $messages messages to $mafter, every index in order"
