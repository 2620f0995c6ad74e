#!/usr/bin/env bash
# Under openbox on a 1024 x 768 screen: minimises the contact editor (which takes the whole program
# down with it), restores the program as a desktop would by activating its main window, and checks
# that the editor comes back on top, active, with the focus in the box where it was: the typing goes
# on where it stopped and the contact is stored whole.
set -euo pipefail
exe="$1"
title="Korvine v8.1.1_2023 - EMPRESA PADRÃO"

# shellcheck source-path=SCRIPTDIR source=lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

mkdir -p "$work/bin" "$work/start" "$work/tmp"
cp "$exe" "$work/bin/korvine"

start_xvfb 1024x768x24

iconic() { xprop -id "$1" WM_STATE 2>/dev/null | grep -q 'window state: Iconic'; }
editor_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$editor" ]; }
editor_shown() { ! iconic "$editor"; }

table="$work/start/ARQUIVO/agenda.DBF"
start_program
give_focus "$window"
xdotool key alt+n
editor="$(wait_window 'Contato - Inclusão')" || fail "no contact editor"
wait_for editor_active || fail "the editor is not active"
wait_for has_focus "$editor" || fail "the editor does not have the keyboard"
sleep 0.5
xdotool type --delay 20 "maria"
xdotool key Return
xdotool type --delay 20 "1111"

xdotool windowminimize "$editor"
wait_for iconic "$editor" || fail "the editor was not minimised"
wait_for iconic "$window" || fail "the main window stayed up under a minimised modal editor"

# The desktop brings the program back through its main window.
xdotool windowactivate "$window" 2>/dev/null || true
wait_for editor_shown || fail "the editor stayed minimised"
wait_for editor_active || fail "the editor is not the active window after the restore"
wait_for has_focus "$editor" || fail "the editor does not have the keyboard after the restore"
iconic "$window" && fail "the main window stayed minimised"
sleep 0.5
xdotool type --delay 20 "2222"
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
grep -aqF "MARIA " "$table" || fail "name not stored"
grep -aqF "11112222" "$table" || fail "the typing after the restore did not go on in the office phone box"
echo "ok: the editor came back on top with its focus after a minimise and restore"
