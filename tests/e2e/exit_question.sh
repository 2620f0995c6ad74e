#!/usr/bin/env bash
# Starts the real program under a private Xvfb display in an empty folder, finds its main window,
# presses Esc, answers Yes with Enter, and checks the exit code, the settings file and the error log.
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

mkdir -p "$work/bin" "$work/start"
cp "$exe" "$work/bin/korvine"   # its error log would land beside it

# A free display number, chosen by Xvfb itself.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n1 "$work/display")"
export QT_QPA_PLATFORM=xcb

(cd "$work/start" && exec "$work/bin/korvine") >"$work/out.log" 2>&1 &
pid=$!

window="$(timeout 60 xdotool search --sync --name "^${title}\$" | awk 'NR == 1')" || fail "no window titled $title"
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

expected="$(printf '[Config]\nNomeempresa=EMPRESA PADRÃO\nBancodedados=%s/ARQUIVO' "$(cd "$work/start" && pwd -P)")"
[ "$(cat "$work/start/CONFIGDX.INI")" = "$expected" ] || fail "settings file: $(cat "$work/start/CONFIGDX.INI")"
[ ! -e "$work/bin/ErrorLog.htm" ] || fail "error log written: $(cat "$work/bin/ErrorLog.htm")"
echo "ok: $title, exit code 0"
