#!/usr/bin/env bash
# Starts the real program under a private Xvfb display in an empty folder and adds a contact by
# keyboard alone: Alt+N, typing (Enter moving from box to box), Alt+G, Esc; then leaves through the
# exit question and finds the contact in agenda.DBF.
set -euo pipefail
exe="$1"
title="Korvine v8.1.1_2023 - EMPRESA PADRÃO"

# shellcheck source-path=SCRIPTDIR source=lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

mkdir -p "$work/bin" "$work/start" "$work/tmp"
cp "$exe" "$work/bin/korvine"

start_xvfb 1280x1024x24

table="$work/start/ARQUIVO/agenda.DBF"
start_program
give_focus "$window"
xdotool key alt+n

focus_window 'Contato - Inclusão' >/dev/null
# The focus starts in the name; ten Enters lead to the e-mail box.
xdotool type --delay 20 "maria teste"
for _ in $(seq 10); do xdotool key Return; done
xdotool type --delay 20 "Maria@Exemplo.COM"
sleep 0.3
xdotool key alt+g
wait_for holds_records "$table" 1 || fail "the contact was not saved"
sleep 0.5
xdotool key Escape
wait_closed 'Contato - Inclusão' || fail "the editor did not close"

answer_exit_question
expect_clean_exit
expect_no_error_log

[ -f "$table" ] || fail "no agenda.DBF"
# One record: the header (32 + 26 x 32 + 2 bytes), 598 bytes of record, the end-of-file mark.
size="$(stat -c %s "$table")"
[ "$size" = $((32 + 26 * 32 + 2 + 598 + 1)) ] || fail "agenda.DBF is $size bytes, not one record"
name="$(printf 'MARIA TESTE%39s' '')"
grep -aqF " $name" "$table" || fail "name not stored in capitals"
grep -aqF "maria@exemplo.com" "$table" || fail "e-mail not stored in lower case"
grep -aqF "BRASIL" "$table" || fail "country not stored"
echo "ok: contact added by keyboard and found in agenda.DBF"
