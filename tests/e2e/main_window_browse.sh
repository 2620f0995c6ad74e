#!/usr/bin/env bash
# Starts the real program under a private Xvfb display on a data folder that holds contacts written
# by another program, checks that the contacts browse shows them in name order, keeps a screenshot
# in the output folder, leaves through the exit question and checks that the temporary table is gone.
set -euo pipefail
exe="$1"
fixtures="$2"
out="$3"
title="Korvine v8.1.1_2023 - ACME"

# shellcheck source-path=SCRIPTDIR source=lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

mkdir -p "$work/bin" "$work/start" "$work/dados" "$work/tmp" "$out"
rm -f "$out/browseagenda.txt" "$out/janelaagenda.png"
cp "$exe" "$work/bin/korvine"
cp "$fixtures/agenda.DBF" "$fixtures/agenda1.NTX" "$work/dados/"
printf '[Config]\nNomeempresa=ACME\nBancodedados=%s\n' "$work/dados" >"$work/start/CONFIGDX.INI"

start_xvfb 1024x768x24
export KORVINE_SNAPSHOT="$out"

start_program
snapshot_written() { [ -s "$out/browseagenda.txt" ] && [ -s "$out/janelaagenda.png" ]; }
wait_for snapshot_written || true
[ -s "$out/browseagenda.txt" ] || fail "the browse rows were not written"
[ -s "$out/janelaagenda.png" ] || fail "no screenshot"

# The rows shown are the first contacts of the name index, as the other program listed them.
shown="$(cut -f1 "$out/browseagenda.txt")"
rows="$(wc -l <"$out/browseagenda.txt")"
[ "$rows" -ge 10 ] || fail "only $rows rows shown"
expected="$(grep -v '^#' "$fixtures/agenda1.listing.txt" | awk -v n="$rows" 'NR <= n' | cut -f1)"
[ "$shown" = "$expected" ] || fail "rows out of name order: $(paste -d' ' <(echo "$shown") <(echo "$expected") | awk 'NR <= 30')"
ls "$work"/tmp/korvine-*/DORIX*/ag*.TMP >/dev/null 2>&1 || fail "no temporary table while running"

answer_exit_question
expect_clean_exit
leftover="$(find "$work/tmp" -name '*.TMP')"
[ -z "$leftover" ] || fail "temporary table left: $leftover"
expect_no_error_log
echo "ok: $rows contacts in name order; screenshot in $out/janelaagenda.png"
