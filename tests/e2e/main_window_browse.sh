#!/usr/bin/env bash
# Starts the real program under a private Xvfb display on a data folder that holds contacts written
# by another program, checks that the contacts browse shows them in name order, keeps a screenshot
# in the output folder, leaves through the exit question and checks that the temporary table is gone.
set -euo pipefail
exe="$1"
fixtures="$2"
out="$3"
title="Korvine v8.1.1_2023 - ACME"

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

mkdir -p "$work/bin" "$work/start" "$work/dados" "$work/tmp" "$out"
rm -f "$out/browseagenda.txt" "$out/janelaagenda.png"
cp "$exe" "$work/bin/korvine"
cp "$fixtures/agenda.DBF" "$fixtures/agenda1.NTX" "$work/dados/"
printf '[Config]\nNomeempresa=ACME\nBancodedados=%s\n' "$work/dados" >"$work/start/CONFIGDX.INI"

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n1 "$work/display")"
export QT_QPA_PLATFORM=xcb
export TMPDIR="$work/tmp"
export KORVINE_SNAPSHOT="$out"

(cd "$work/start" && exec "$work/bin/korvine") >"$work/out.log" 2>&1 &
pid=$!

window="$(timeout 60 xdotool search --sync --name "^${title}\$" | awk 'NR == 1')" || fail "no window titled $title"
for _ in $(seq 300); do
  [ -s "$out/browseagenda.txt" ] && [ -s "$out/janelaagenda.png" ] && break
  sleep 0.1
done
[ -s "$out/browseagenda.txt" ] || fail "the browse rows were not written"
[ -s "$out/janelaagenda.png" ] || fail "no screenshot"

# The rows shown are the first contacts of the name index, as the other program listed them.
shown="$(cut -f1 "$out/browseagenda.txt")"
rows="$(wc -l <"$out/browseagenda.txt")"
[ "$rows" -ge 10 ] || fail "only $rows rows shown"
expected="$(grep -v '^#' "$fixtures/agenda1.listing.txt" | awk -v n="$rows" 'NR <= n' | cut -f1)"
[ "$shown" = "$expected" ] || fail "rows out of name order: $(paste -d' ' <(echo "$shown") <(echo "$expected") | head -n 30)"
ls "$work"/tmp/korvine-*/DORIX*/ag*.TMP >/dev/null 2>&1 || fail "no temporary table while running"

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
leftover="$(find "$work/tmp" -name '*.TMP')"
[ -z "$leftover" ] || fail "temporary table left: $leftover"
[ ! -e "$work/bin/ErrorLog.htm" ] || fail "error log written: $(cat "$work/bin/ErrorLog.htm")"
echo "ok: $rows contacts in name order; screenshot in $out/janelaagenda.png"
