#!/usr/bin/env bash
# Prints the phone list of a large table of contacts written by another program into a PDF file while
# the window manager resizes the main window, again and again, as the pages are recorded (a
# double-click on its title bar, which maximises and restores it, and resizes of the restored
# window). The list must hold every live contact once, in name order, with the right count.
set -euo pipefail
exe="$1"
make_contacts="$2"
title="Korvine v8.1.1_2023 - ACME"

# shellcheck source-path=SCRIPTDIR source=lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

mkdir -p "$work/bin" "$work/start" "$work/dados" "$work/tmp"
cp "$exe" "$work/bin/korvine"
live="$("$make_contacts" "$work/dados" "${CONTACTS:-20000}")"
printf '[Config]\nNomeempresa=ACME\nBancodedados=%s\n' "$work/dados" >"$work/start/CONFIGDX.INI"
pdf="$work/telefones.pdf"
pages=$(((live + 44) / 45))

start_xvfb 1024x768x24
export TMPDIR="$work/tmp"

start_program
give_focus "$window"
xdotool key alt+i
focus_window 'Selecione a Impressora' >/dev/null
xdotool key End Tab ctrl+a
xdotool type --delay 20 "$pdf"
xdotool key Return

# Until the preview shows: the title bar double-clicked (maximised, restored) and the restored window
# resized by the window manager.
resizes=0
preview=""
while [ -z "$preview" ]; do
  xdotool mousemove 512 8 click --repeat 2 --delay 60 1
  xdotool windowsize "$window" $((700 + resizes % 3 * 100)) $((500 + resizes % 2 * 150)) 2>/dev/null || true
  resizes=$((resizes + 1))
  [ "$resizes" -lt 600 ] || fail "no preview after $resizes resizes"
  preview="$(xdotool search --onlyvisible --name '^Visualizar impressão' 2>/dev/null | head -1)" || true
done
[ "$resizes" -ge 3 ] || fail "only $resizes resizes before the preview: the recording was too short to tell"

focus_window 'Visualizar impressão.*' >/dev/null
sleep 0.5
xdotool key ctrl+p
wait_for test -s "$pdf" || fail "no PDF file written"
wait_closed 'Visualizar impressão.*' || fail "the print preview did not close"

got="$(pdfinfo "$pdf" | awk '/^Pages:/ { print $2 }')"
pdftotext -layout "$pdf" "$work/list.txt"
names="$(grep -oE 'CONTATO [0-9]{6}' "$work/list.txt")"
[ "$(echo "$names" | wc -l)" = "$live" ] || fail "$(echo "$names" | wc -l) contact lines for $live contacts"
[ "$(echo "$names" | sort -u | wc -l)" = "$live" ] || fail "contacts printed more than once"
[ "$names" = "$(echo "$names" | sort)" ] || fail "the contacts are not in name order"
grep -qE "Quantidade de Contatos +$live\$" "$work/list.txt" || fail "no count $live"
[ "$got" = "$pages" ] || fail "$got pages, $pages expected for $live contacts"

answer_exit_question
expect_clean_exit
expect_no_error_log
echo "ok: $live contacts once each on $pages pages, with $resizes resizes during the recording"
