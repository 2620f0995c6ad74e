#!/usr/bin/env bash
# Starts the real program under a private Xvfb display with a window manager, in an empty folder,
# and by keyboard alone: Alt+R, a new message typed and saved, delivered, the received window closed,
# the delivered window opened on it and its detail shown, exit. Then the received table holds the
# message marked deleted and the delivered table holds it with its delivery stamp, both as typed in
# Windows-1252, and both indexes list every record in key order. Screenshots go to the output folder.
set -euo pipefail
exe="$1"
check="$2"
map_keys="$3"
out="$4"
size="${5:-1280x1024}"
title="Korvine v8.1.1_2023 - EMPRESA PADRÃO"

# shellcheck source-path=SCRIPTDIR source=lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

mkdir -p "$work/bin" "$work/start" "$work/tmp" "$out"
cp "$exe" "$work/bin/korvine"

start_xvfb "${size}x24"
export TMPDIR="$work/tmp"
# The accented letters get keys of their own before the program reads the keyboard map, and are
# pressed by their names: xdotool's type would remap a key on the fly, which a busy program reads too
# late and so loses the letter.
"$map_keys" 200:agrave 201:atilde || fail "the accented letters could not be mapped"

wait_gone() {
  wait_closed "$1" || fail "window $1 did not close"
}
data="$work/start/ARQUIVO"
shot() { import -window root "$out/$1"; }
before="$(date +%Y%m%d)"
start_program
# Still on their keys now that the program reads the keyboard; else xdotool would remap a key on the fly.
"$map_keys" --check 200:agrave 201:atilde || fail "the accented letters lost their keys"
focus_window "$title" >/dev/null
xdotool key alt+r

focus_window 'Controle de Recados' >/dev/null
xdotool key alt+n
sleep 0.5
# The date and the time are filled in; Enter moves from box to box, from the last one to "Grava",
# and there presses it.
xdotool key Return Return
xdotool type --delay 20 "jo"
xdotool key atilde
xdotool type --delay 20 "o silva"
xdotool key Return
xdotool type --delay 20 "maria"
xdotool key Return
xdotool type --delay 20 "ligar "
xdotool key agrave
xdotool type --delay 20 "s 18h"
xdotool key Return
xdotool type --delay 20 "ana"
xdotool key Return
sleep 0.3
shot recados-edit.png
xdotool key Return
wait_for holds_records "$data/recado.DBF" 1 || fail "the message was not saved"
sleep 0.5
shot recados-saved.png

xdotool key alt+t
focus_window 'Agenda' >/dev/null
xdotool key Return
wait_gone 'Agenda'
wait_for holds_records "$data/recadoen.DBF" 1 || fail "the message was not delivered"
focus_window 'Controle de Recados' >/dev/null
xdotool key Escape
wait_gone 'Controle de Recados'

focus_window "$title" >/dev/null
xdotool key alt+t
focus_window 'Controle de Recados Entregues' >/dev/null
shot entregues.png
xdotool key alt+a
sleep 1
shot entregues-detail.png
xdotool key Escape
wait_gone 'Controle de Recados Entregues'

answer_exit_question
expect_clean_exit
expect_no_error_log
after="$(date +%Y%m%d)"

received="$("$check" "$data/recado.DBF" "$data/recado1.NTX")" || fail "recado1.NTX: $received"
delivered="$("$check" "$data/recadoen.DBF" "$data/recadoe1.NTX")" || fail "recadoe1.NTX: $delivered"

# The six fields as stored: the date, "hh:mm", and the texts in capitals, padded to their widths.
pad() { printf "%-$2s" "$1"; }
texts="$(pad "$(printf 'JO\xc3O SILVA')" 50)|$(pad MARIA 50)|$(pad "$(printf 'LIGAR \xc0S 18H')" 150)|$(pad ANA 40)"
taken='(19|20)[0-9]{6}\|[0-2][0-9]:[0-5][0-9]'
[ "$(printf '%s\n' "$received" | wc -l)" = 1 ] || fail "recado.DBF holds: $received"
printf '%s\n' "$received" | LC_ALL=C grep -qE "^1	\*	${taken}\|" || fail "received message not marked: $received"
printf '%s\n' "$received" | LC_ALL=C grep -qF "|$texts|        |     " || fail "received message not as typed: $received"
[ "$(printf '%s\n' "$delivered" | wc -l)" = 1 ] || fail "recadoen.DBF holds: $delivered"
printf '%s\n' "$delivered" | LC_ALL=C grep -qE "^1	-	${taken}\|" || fail "delivered message: $delivered"
printf '%s\n' "$delivered" | LC_ALL=C grep -qF "|$texts|" || fail "delivered message not as typed: $delivered"
stamp="$(printf '%s\n' "$delivered" | awk -F'|' '{print $(NF-1) "|" $NF}')"
case "$stamp" in
  "$before|"[0-2][0-9]:[0-5][0-9] | "$after|"[0-2][0-9]:[0-5][0-9]) ;;
  *) fail "delivery stamp $stamp" ;;
esac
# The same date and time in both tables.
[ "$(printf '%s\n' "$received" | cut -f3 | cut -c1-14)" = "$(printf '%s\n' "$delivered" | cut -f3 | cut -c1-14)" ] ||
  fail "the delivered copy was taken at another time"
echo "ok: message taken, delivered and listed; screenshots in $out"
