#!/usr/bin/env bash
# Sets up the machine, builds with AddressSanitizer and UBSan, and runs every test.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/tools/setup.sh"

build="$here/build/test"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DKORVINE_SANITIZE=ON -DKORVINE_WERROR=ON -DKORVINE_TESTS=ON -DKORVINE_BENCH=ON >/dev/null
jobs="${KORVINE_JOBS:-$(nproc)}"
cmake --build "$build" -j "$jobs"

export ASAN_OPTIONS=detect_leaks=0
export QT_QPA_PLATFORM=offscreen
cd "$build"
if ! ctest --output-on-failure -j "$jobs" --timeout 300 "$@"; then
  # A test that fails only under the full parallel load is run once more on its own, and named,
  # so a rare timing failure is seen without hiding a real one (that fails again).
  echo "Running the failed tests once more, one at a time:"
  ctest --rerun-failed --output-on-failure --timeout 300
fi
