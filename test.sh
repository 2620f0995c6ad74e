#!/usr/bin/env bash
# Sets up the machine, checks the formatting, builds with AddressSanitizer (leaks included) and UBSan,
# and runs every test. KORVINE_TIDY=1 also runs clang-tidy's checks (.clang-tidy) over src/.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/tools/setup.sh" test

# Every C++ source matches .clang-format.
cd "$here"
if [ -d .git ] || [ -f .git ]; then
  mapfile -t sources < <(git ls-files -co --exclude-standard -- '*.cpp' '*.h')
else
  mapfile -t sources < <(find src tests bench -name '*.cpp' -o -name '*.h')
fi
unformatted="$({ clang-format --dry-run --Werror "${sources[@]}" 2>&1 || true; } |
  sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error:.*/\1/p' | sort -u)"
if [ -n "$unformatted" ]; then
  echo "Not formatted by .clang-format (run clang-format -i on them):" >&2
  echo "$unformatted" >&2
  exit 1
fi

build="$here/build/test"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DKORVINE_SANITIZE=ON -DKORVINE_WERROR=ON -DKORVINE_TESTS=ON -DKORVINE_BENCH=ON >/dev/null
jobs="${KORVINE_JOBS:-$(nproc)}"
cmake --build "$build" -j "$jobs"

if [ "${KORVINE_TIDY:-0}" = 1 ]; then
  mapfile -t own < <(printf '%s\n' "${sources[@]}" | grep '^src/.*\.cpp$')
  printf '%s\n' "${own[@]}" | xargs -P "$jobs" -n 4 clang-tidy -p "$build" --quiet 2>/dev/null
fi

export ASAN_OPTIONS=detect_leaks=1
export LSAN_OPTIONS="suppressions=$here/tests/lsan.supp:print_suppressions=0"
export QT_QPA_PLATFORM=offscreen
cd "$build"

# Cases are named: no parameter dump, address or bare index in a test's name.
if ctest -N 2>/dev/null | grep -E 'byte object|0x[0-9a-fA-F]{4,}|GetParam|/[0-9]+$'; then
  echo "Tests above are not named by their suite (add a name to each case)." >&2
  exit 1
fi

# Each test makes its own temporary, home and runtime folders. These stand in for the user's own while
# the suite runs, and must stay empty; so must the real temporary folder of anything of ours.
outside="$build/outside"
rm -rf "$outside" "$build/tmp"
mkdir -p -m 700 "$outside/tmp" "$outside/home" "$outside/run" "$build/tmp"
real_tmp="${TMPDIR:-/tmp}"
ours() { find "$real_tmp" -maxdepth 1 \( -name 'korvine*' -o -name 'runtime-*' \) 2>/dev/null | sort; }
before="$(ours)"

suite() {
  TMPDIR="$outside/tmp" HOME="$outside/home" XDG_RUNTIME_DIR="$outside/run" ctest "$@"
}
status=0
suite --output-on-failure -j "$jobs" --timeout 300 "$@" || status=$?
if [ "$status" != 0 ]; then
  # A test that fails only under the full parallel load is run once more on its own: one that then
  # passes is named as flaky, one that fails again fails the run.
  failed_log="$build/Testing/Temporary/LastTestsFailed.log"
  first="$(sed 's/^[0-9]*://' "$failed_log" 2>/dev/null | sort -u)"
  cp "$failed_log" "$build/Testing/Temporary/FirstTestsFailed.log" 2>/dev/null || true
  echo "Running the failed tests once more, one at a time:"
  status=0
  suite --rerun-failed --output-on-failure --timeout 300 || status=$?
  again=""
  if [ "$status" != 0 ]; then
    again="$(sed 's/^[0-9]*://' "$failed_log" 2>/dev/null | sort -u)"
  fi
  while IFS= read -r name; do
    [ -n "$name" ] && echo "FLAKY: $name"
  done < <(comm -23 <(echo "$first") <(echo "$again"))
  while IFS= read -r name; do
    [ -n "$name" ] && echo "FAILED TWICE: $name"
  done < <(echo "$again")
  [ "$status" = 0 ] || exit "$status"
fi

left="$(find "$outside" -mindepth 2 2>/dev/null; comm -13 <(echo "$before") <(ours))"
if [ -n "$left" ]; then
  echo "The tests left files outside their own folders:" >&2
  echo "$left" >&2
  exit 1
fi
