#!/usr/bin/env bash
# Starts the real program under a private Xvfb display in an empty folder, finds its main window,
# presses Esc, answers Yes with Enter, and checks the exit code, the settings file and the error log.
set -euo pipefail
exe="$1"
title="Korvine v8.1.1_2023 - EMPRESA PADRÃO"

# shellcheck source-path=SCRIPTDIR source=lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

mkdir -p "$work/bin" "$work/start"
cp "$exe" "$work/bin/korvine"   # its error log would land beside it

start_xvfb 1280x1024x24

start_program
answer_exit_question
expect_clean_exit

expected="$(printf '[Config]\nNomeempresa=EMPRESA PADRÃO\nBancodedados=%s/ARQUIVO' "$(cd "$work/start" && pwd -P)")"
[ "$(cat "$work/start/CONFIGDX.INI")" = "$expected" ] || fail "settings file: $(cat "$work/start/CONFIGDX.INI")"
expect_no_error_log
echo "ok: $title, exit code 0"
