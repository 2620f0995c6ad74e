#!/usr/bin/env bash
# Prints the phone list of the contacts written by another program into a PDF file, as a person
# would: Alt+I on the main window, the PDF entry of the printer-choice box with a file name typed,
# Ctrl+P in the print preview. Checks the file's pages, its first and last names and the count.
set -euo pipefail
exe="$1"
fixtures="$2"
title="Korvine v8.1.1_2023 - ACME"

# shellcheck source-path=SCRIPTDIR source=lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

mkdir -p "$work/bin" "$work/start" "$work/dados" "$work/tmp"
cp "$exe" "$work/bin/korvine"
cp "$fixtures/agenda.DBF" "$fixtures/agenda1.NTX" "$work/dados/"
printf '[Config]\nNomeempresa=ACME\nBancodedados=%s\n' "$work/dados" >"$work/start/CONFIGDX.INI"
pdf="$work/telefones.pdf"

start_xvfb 1024x768x24
export TMPDIR="$work/tmp"

# The names the list must show first and last: the fixture's name index, as the other program read it.
name_of() { printf "$(echo "$1" | sed "s/../\\\\x&/g")" | iconv -f WINDOWS-1252 -t UTF-8 | sed 's/ *$//'; }
keys="$(grep -E '^[0-9]+'$'\t' "$fixtures/agenda1.listing.txt" | cut -f2)"
count="$(echo "$keys" | wc -l)"
first="$(name_of "$(echo "$keys" | awk 'NR == 1')")"
last="$(name_of "$(echo "$keys" | awk 'END { print }')")"
pages=$(((count + 44) / 45))

start_program
give_focus "$window"
xdotool key alt+i

focus_window 'Selecione a Impressora' >/dev/null
xdotool key End Tab ctrl+a
xdotool type --delay 20 "$pdf"
xdotool key Return

focus_window 'Visualizar impressão.*' >/dev/null
sleep 0.5
xdotool key ctrl+p
wait_for test -s "$pdf" || fail "no PDF file written"
wait_closed 'Visualizar impressão.*' || fail "the print preview did not close"

got="$(pdfinfo "$pdf" | awk '/^Pages:/ { print $2 }')"
[ "$got" = "$pages" ] || fail "$got pages, $pages expected for $count contacts"
pdftotext -layout -f 1 -l 1 "$pdf" "$work/first.txt"
pdftotext -layout -f "$pages" -l "$pages" "$pdf" "$work/last.txt"
grep -q "ACME" "$work/first.txt" || fail "no company name on the first page"
grep -qF "$first" "$work/first.txt" || fail "first name $first not on the first page"
grep -qF "$last" "$work/last.txt" || fail "last name $last not on the last page"
grep -qE "Quantidade de Contatos +$count" "$work/last.txt" || fail "no count $count on the last page"
[ "$(grep -c "ACME" <(pdftotext -layout "$pdf" -))" = "$pages" ] || fail "the header is not on every page"

answer_exit_question
expect_clean_exit
expect_no_error_log
echo "ok: $count contacts on $pages pages, from $first to $last"
