#!/usr/bin/env bash
# Starts the real program under a private Xvfb display in an empty folder and adds a contact by
# keyboard alone: Alt+N, typing (Enter moving from box to box), Alt+G, Esc; then leaves through the
# exit question and finds the contact in agenda.DBF.
set -euo pipefail
exe="$1"
title="Korvine v8.1.1_2023 - EMPRESA PADRÃO"

work="$(mktemp -d)"
xvfb=""
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$work/bin" "$work/start" "$work/tmp"
cp "$exe" "$work/bin/korvine"

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n1 "$work/display")"
export QT_QPA_PLATFORM=xcb
export TMPDIR="$work/tmp"

(cd "$work/start" && exec "$work/bin/korvine") >"$work/out.log" 2>&1 &
pid=$!

window="$(timeout 60 xdotool search --sync --name "^${title}\$" | awk 'NR == 1')" || fail "no window titled $title"
xdotool windowfocus --sync "$window"
sleep 0.5
xdotool key alt+n

editor="$(timeout 30 xdotool search --sync --name '^Contato - Inclusão$' | awk 'NR == 1')" || fail "no contact editor"
xdotool windowfocus --sync "$editor"
sleep 0.5
# The focus starts in the name; ten Enters lead to the e-mail box.
xdotool type --delay 20 "maria teste"
for _ in $(seq 10); do xdotool key Return; done
xdotool type --delay 20 "Maria@Exemplo.COM"
sleep 0.3
xdotool key alt+g
sleep 1
xdotool key Escape
for _ in $(seq 100); do
  xdotool search --name '^Contato - Inclusão$' >/dev/null 2>&1 || break
  sleep 0.1
done
xdotool search --name '^Contato - Inclusão$' >/dev/null 2>&1 && fail "the editor did not close"

xdotool windowfocus --sync "$window"
sleep 0.5
xdotool key Escape
box="$(timeout 30 xdotool search --sync --name '^Agenda$' | awk 'NR == 1')" || fail "no exit question"
xdotool windowfocus --sync "$box"
sleep 0.5
xdotool key Return

for _ in $(seq 300); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "the program did not end"
code=0
wait "$pid" || code=$?
pid=""
[ "$code" = 0 ] || fail "exit code $code: $(cat "$work/out.log")"
[ ! -e "$work/bin/ErrorLog.htm" ] || fail "error log written: $(cat "$work/bin/ErrorLog.htm")"

table="$work/start/ARQUIVO/agenda.DBF"
[ -f "$table" ] || fail "no agenda.DBF"
# One record: the header (32 + 26 x 32 + 2 bytes), 598 bytes of record, the end-of-file mark.
size="$(stat -c %s "$table")"
[ "$size" = $((32 + 26 * 32 + 2 + 598 + 1)) ] || fail "agenda.DBF is $size bytes, not one record"
name="$(printf 'MARIA TESTE%39s' '')"
grep -aqF " $name" "$table" || fail "name not stored in capitals"
grep -aqF "maria@exemplo.com" "$table" || fail "e-mail not stored in lower case"
grep -aqF "BRASIL" "$table" || fail "country not stored"
echo "ok: contact added by keyboard and found in agenda.DBF"
