#!/usr/bin/env bash
# Sets up the machine, builds an optimised program and starts it in FOLDER
# (default ~/korvine), where its settings file and by default its data folder live.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# A relative FOLDER is taken from the folder the person typed the command in.
folder="$(realpath -m -- "${1:-$HOME/korvine}")"
"$here/tools/setup.sh" run

build="$here/build/release"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DKORVINE_TESTS=OFF -DKORVINE_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target korvine

# The program places and raises its own windows, which X11 lets it do: on a Wayland desktop it runs
# through the desktop's X11 server (XWayland).
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-xcb}"

mkdir -p "$folder"
echo "Start-up folder: $folder"
cd "$folder"
exec "$build/korvine"
