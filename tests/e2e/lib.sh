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

# The copied program, started in $work/start; sets window to its main window.
start_program() {
  (cd "$work/start" && exec "$work/bin/korvine") >"$work/out.log" 2>&1 &
  pid=$!
  window="$(timeout 60 xdotool search --sync --name "^${title}\$" | awk 'NR == 1')" ||
    fail "no window titled $title"
}

# Esc on the main window and Yes with Enter on the exit question.
answer_exit_question() {
  xdotool windowfocus --sync "$window"
  sleep 0.5
  xdotool key Escape
  local box
  box="$(timeout 30 xdotool search --sync --name '^Agenda$' | awk 'NR == 1')" || fail "no exit question"
  xdotool windowfocus --sync "$box"
  sleep 0.5
  xdotool key Return
}

# Waits for the program to end and checks its exit code.
expect_clean_exit() {
  for _ in $(seq 300); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && fail "the program did not end"
  local code=0
  wait "$pid" || code=$?
  pid=""
  [ "$code" = 0 ] || fail "exit code $code: $(cat "$work/out.log")"
}

expect_no_error_log() {
  [ ! -e "$work/bin/ErrorLog.htm" ] || fail "error log written: $(cat "$work/bin/ErrorLog.htm")"
}
