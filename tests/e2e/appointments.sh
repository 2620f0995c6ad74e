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

wait_gone() {  # $1: title
  wait_closed "$1" || fail "window $1 did not close"
}
# Pixels of the notices' pure yellow on the screen, saved as $out/appointments-$1.png.
notice_pixels() {
  import -window root "$out/appointments-$1.png"
  convert "$out/appointments-$1.png" -fill black +opaque 'rgb(255,255,0)' -fill white -opaque 'rgb(255,255,0)' \
    -format '%[fx:int(mean*w*h+0.5)]' info:
}
# True when the count of notice pixels passes the test "$2 $3"; waited for, as a busy program
# paints late. The last screenshot stays as $out/appointments-$1.png.
notice_pixels_are() { test "$(notice_pixels "$1")" "$2" "$3"; }

list_title="Controle de Agendamento e Ligações"
start_program
give_focus "$window"
[ "$(notice_pixels start)" = 0 ] || fail "a notice is shown before any appointment"

xdotool key alt+g
list="$(focus_window "$list_title")"
xdotool key alt+n
focus_window 'Agendamento - Inclusão' >/dev/null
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
give_focus "$list"
xdotool key Escape
wait_gone "$list_title"
wait_for notice_pixels_are open -gt 500 || fail "no notice of today's open appointment"

# Concluded: Enter to the situation, Down to "Concluído", Tab fills the call's date and time.
give_focus "$window"
xdotool key alt+g
list="$(focus_window "$list_title")"
xdotool key alt+a
focus_window 'Agendamento - Alteração' >/dev/null
xdotool key Return Return Return Return
xdotool key Tab Return Down Tab
sleep 0.3
xdotool key alt+g
wait_gone 'Agendamento - Alteração'
give_focus "$list"
xdotool key Escape
wait_gone "$list_title"
wait_for notice_pixels_are concluded = 0 || fail "the notice stays after the conclusion"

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
