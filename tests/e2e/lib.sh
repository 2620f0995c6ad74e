# shellcheck shell=bash
# Shared steps of the end-to-end scripts; sourced after `set -euo pipefail`.
# The caller sets title (the main window's); $work holds the run and is removed on exit.
: "${title:?}"

mkdir -p "${TMPDIR:-/tmp}"
work="$(mktemp -d)"
# Temporary, home and runtime folders of the run's own: nothing lands in the user's.
mkdir -p -m 700 "$work/tmp" "$work/home" "$work/run"
export TMPDIR="$work/tmp" HOME="$work/home" XDG_RUNTIME_DIR="$work/run"
unset XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME XDG_STATE_HOME
xvfb=""
wm=""
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  [ -n "$wm" ] && kill "$wm" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Xvfb on a free display number, chosen by Xvfb itself, with openbox managing its windows as a
# desktop would; $1 is the screen size.
start_xvfb() {
  # -noreset: once its last client left, the display would start afresh and drop what was set on it,
  # such as keys mapped before the program connects. -r: no key repeats, which a script stalled
  # between pressing and releasing a key on a busy machine would otherwise type.
  Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp -noreset -r 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb=$!
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  [ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  DISPLAY=":$(awk 'NR == 1' "$work/display")"
  export DISPLAY
  export QT_QPA_PLATFORM=xcb
  # The window manager is up once it owns the root window's _NET_SUPPORTING_WM_CHECK; one that
  # could not reach a display still busy starting is started again.
  wm_up() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
  for _ in 1 2 3 4 5; do
    openbox --sm-disable --config-file /dev/null >"$work/openbox.log" 2>&1 &
    wm=$!
    for _ in $(seq 100); do
      wm_up && break
      kill -0 "$wm" 2>/dev/null || break
      sleep 0.1
    done
    wm_up && break
    sleep 0.5
  done
  wm_up || fail "openbox did not start: $(cat "$work/openbox.log")"
}

# True while window $1 is mapped and viewable: the server refuses the focus to any other (BadMatch).
viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }

# Waits up to a minute for a mapped, viewable window titled exactly $1 and prints its id: a window
# has its title before it is mapped, and a hidden one keeps it.
wait_window() {
  local id end=$((SECONDS + 60))
  while [ "$SECONDS" -lt "$end" ]; do
    for id in $(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null); do
      viewable "$id" && echo "$id" && return 0
    done
    sleep 0.1
  done
  return 1
}

# Waits up to a minute until no window titled exactly $1 is shown.
wait_closed() {
  local end=$((SECONDS + 60))
  while xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.1
  done
}

# Runs the command "$@" until it succeeds, for up to a minute.
wait_for() {
  local end=$((SECONDS + 60))
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.1
  done
}

has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }

# Gives window $1 the keyboard. The request is made only while the window is viewable and made
# again while the server refuses it (the window unmapped meanwhile) or the focus does not stay on
# the window (the window manager or the program moved it); keys go out only after the window has
# held the focus for a moment.
give_focus() {
  local id="$1" end=$((SECONDS + 60))
  : >"$work/focus.log"
  while [ "$SECONDS" -lt "$end" ]; do
    if viewable "$id" && xdotool windowfocus "$id" 2>>"$work/focus.log"; then
      for _ in $(seq 20); do
        if has_focus "$id"; then
          sleep 0.5
          has_focus "$id" && return 0
        fi
        sleep 0.1
      done
    fi
    sleep 0.2
  done
  fail "window $id ($(xdotool getwindowname "$id" 2>/dev/null)) did not take the focus: $(tail -n 3 "$work/focus.log")"
}

# Waits for a window titled exactly $1, gives it the keyboard and prints its id.
focus_window() {
  local id
  id="$(wait_window "$1")" || fail "no window titled $1"
  give_focus "$id"
  echo "$id"
}

# True when the header of dBASE table $1 counts $2 records.
holds_records() { [ -f "$1" ] && [ "$(od -An -tu4 -j4 -N4 "$1" | tr -d ' ')" = "$2" ]; }

# The copied program, started in $work/start; sets window to its main window once it is shown.
start_program() {
  (cd "$work/start" && exec "$work/bin/korvine") >"$work/out.log" 2>&1 &
  pid=$!
  window="$(wait_window "$title")" || fail "no window titled $title: $(cat "$work/out.log")"
}

# Esc on the main window and Yes with Enter on the exit question.
answer_exit_question() {
  give_focus "$window"
  xdotool key Escape
  focus_window 'Agenda' >/dev/null
  xdotool key Return
}

program_ended() { ! kill -0 "$pid" 2>/dev/null; }

# Waits for the program to end and checks its exit code.
expect_clean_exit() {
  wait_for program_ended || fail "the program did not end"
  local code=0
  wait "$pid" || code=$?
  pid=""
  [ "$code" = 0 ] || fail "exit code $code: $(cat "$work/out.log")"
}

expect_no_error_log() {
  [ ! -e "$work/bin/ErrorLog.htm" ] || fail "error log written: $(cat "$work/bin/ErrorLog.htm")"
}
