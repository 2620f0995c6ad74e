#!/usr/bin/env bash
# Starts the real program under a private Xvfb display with openbox in an empty folder and keeps the
# diary by keyboard alone: "A&gendamento" opens the list, "&Novo" a new appointment for today that is
# typed and saved; the main window's notice of today's open appointments appears; the appointment is
# changed to concluded and the notice goes; then the program is left through the exit question and
# agencli.DBF and both its indexes are read back.
set -euo pipefail
exe="$1"
check="$2"
out="$3"
title="Korvine v8.1.1_2023 - EMPRESA PADRÃO"

# shellcheck source-path=SCRIPTDIR source=lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

mkdir -p "$work/bin" "$work/start" "$work/tmp" "$out"
rm -f "$out"/appointments-*.png
cp "$exe" "$work/bin/korvine"

start_xvfb 1024x768x24
export TMPDIR="$work/tmp"

wait_window() {  # $1: title; prints the window id
  timeout 30 xdotool search --sync --name "^$1\$" | awk 'NR == 1'
}
wait_gone() {  # $1: title
  for _ in $(seq 100); do
    xdotool search --name "^$1\$" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  fail "window $1 did not close"
}
# Pixels of the notices' pure yellow on the screen, saved as $out/appointments-$1.png.
notice_pixels() {
  import -window root "$out/appointments-$1.png"
  convert "$out/appointments-$1.png" -fill black +opaque 'rgb(255,255,0)' -fill white -opaque 'rgb(255,255,0)' \
    -format '%[fx:int(mean*w*h+0.5)]' info:
}

list_title="Controle de Agendamento e Ligações"
start_program
xdotool windowfocus --sync "$window"
sleep 0.5
[ "$(notice_pixels start)" = 0 ] || fail "a notice is shown before any appointment"

xdotool key alt+g
list="$(wait_window "$list_title")" || fail "no appointments list"
xdotool windowfocus --sync "$list"
sleep 0.5
xdotool key alt+n
editor="$(wait_window 'Agendamento - Inclusão')" || fail "no appointment editor"
xdotool windowfocus --sync "$editor"
sleep 0.5
# The date starts as today; Enter moves from box to box, Tab leaves the subject.
xdotool key Return
xdotool type --delay 20 "0930"
xdotool key Return
xdotool type --delay 20 "acme"
xdotool key Return Return
xdotool type --delay 20 "Reuniao de contrato"
xdotool key Tab
xdotool type --delay 20 "joao"
sleep 0.3
xdotool key alt+g
wait_gone 'Agendamento - Inclusão'

# The list goes away so that the main window's notice shows.
xdotool windowfocus --sync "$list"
sleep 0.5
xdotool key Escape
wait_gone "$list_title"
sleep 0.5
[ "$(notice_pixels open)" -gt 500 ] || fail "no notice of today's open appointment"

# Concluded: Enter to the situation, Down to "Concluído", Tab fills the call's date and time.
xdotool windowfocus --sync "$window"
sleep 0.5
xdotool key alt+g
list="$(wait_window "$list_title")" || fail "no appointments list the second time"
xdotool windowfocus --sync "$list"
sleep 0.5
xdotool key alt+a
editor="$(wait_window 'Agendamento - Alteração')" || fail "no editor for the change"
xdotool windowfocus --sync "$editor"
sleep 0.5
xdotool key Return Return Return Return
xdotool key Tab Return Down Tab
sleep 0.3
xdotool key alt+g
wait_gone 'Agendamento - Alteração'
xdotool windowfocus --sync "$list"
sleep 0.5
xdotool key Escape
wait_gone "$list_title"
sleep 0.5
[ "$(notice_pixels concluded)" = 0 ] || fail "the notice stays after the conclusion"

answer_exit_question
expect_clean_exit
expect_no_error_log

data="$work/start/ARQUIVO"
[ -f "$data/agencli.DBF" ] || fail "no agencli.DBF"
# Each index holds the one record once, in order (the check fails otherwise).
rows1="$("$check" "$data/agencli.DBF" "$data/agencli1.NTX")" || fail "agencli1.NTX: $rows1"
rows2="$("$check" "$data/agencli.DBF" "$data/agencli2.NTX")" || fail "agencli2.NTX: $rows2"
[ "$rows1" = "$rows2" ] || fail "the indexes differ: $rows1 / $rows2"
[ "$(echo "$rows1" | wc -l)" = 1 ] || fail "not one appointment: $rows1"
# record, mark, then data|hora|codigo|cliente|tipo|assunto|codifunc|nomefunc|situacao|dataliga|horaliga|...
IFS=$'\t' read -r recno mark fields <<<"$rows1"
IFS='|' read -r d hora codigo cliente tipo assunto codifunc nomefunc situacao dataliga horaliga _ <<<"$fields"
today="$(date +%Y%m%d)"
[ "$recno" = 1 ] && [ "$mark" = "-" ] || fail "record $recno, mark $mark"
[ "$d" = "$today" ] && [ "$hora" = "09:30" ] || fail "date and time: $d $hora"
[ "$(echo "$cliente" | sed 's/ *$//')" = "ACME" ] || fail "client: $cliente"
[ "$(echo "$assunto" | sed 's/ *$//')" = "Reuniao de contrato" ] || fail "subject: $assunto"
[ "$(echo "$nomefunc" | sed 's/ *$//')" = "JOAO" ] || fail "attendant: $nomefunc"
[ "$tipo" = 1 ] && [ "$situacao" = 2 ] || fail "kind $tipo, situation $situacao"
[ "$dataliga" = "$today" ] && [[ "$horaliga" =~ ^[0-2][0-9]:[0-5][0-9]$ ]] || fail "call: $dataliga $horaliga"
[ "$codigo" = "      " ] && [ "$codifunc" = "      " ] || fail "code fields written: '$codigo' '$codifunc'"
# The keys as written: date and time, the code (0) in six places, the kind.
grep -aqF "${today}09:30     01" "$data/agencli1.NTX" || fail "agencli1.NTX lacks the appointment's key"
grep -aqF "${dataliga}${horaliga}     01" "$data/agencli2.NTX" || fail "agencli2.NTX lacks the call's key"
echo "ok: appointment added, notice shown, concluded, notice gone; agencli.DBF and both indexes hold it"
