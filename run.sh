#!/usr/bin/env bash
# Builds Kelvaromesh in Release (build/release), installs the assembled data tree
# where the configuration's program path points (default /usr/share/Kelvaromesh)
# and starts the program. Needs a display.
set -euo pipefail
cd "$(dirname "$0")"

if [ -z "${DISPLAY:-}" ]; then
  echo "run.sh: no display (DISPLAY is not set). Kelvaromesh is a desktop program:" >&2
  echo "run it from a graphical session, or under a virtual one: xvfb-run -a ./run.sh" >&2
  exit 1
fi

. tools/install_packages.sh
kv_install_packages "${KV_BUILD_PACKAGES[@]}"

BUILD=build/release
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DKV_BUILD_TESTS=OFF
cmake --build "$BUILD" -j"$(nproc)"

# The program path as the program reads it: "ProgramPath" under [MainWindow] in
# the user's configuration file, or the default.
PROGRAM_PATH=/usr/share/Kelvaromesh
CONFIG="$HOME/.Kelvaromesh"
if [ -f "$CONFIG" ]; then
  found=$(awk -F= '/^\[/{section=$0} section=="[MainWindow]" && $1=="ProgramPath"{print substr($0, index($0, "=")+1)}' "$CONFIG")
  [ -n "$found" ] && PROGRAM_PATH=$found
fi

echo "installing the data tree into $PROGRAM_PATH"
if ! mkdir -p "$PROGRAM_PATH" 2>/dev/null || [ ! -w "$PROGRAM_PATH" ]; then
  echo "run.sh: cannot write $PROGRAM_PATH (run as root, or set ProgramPath in $CONFIG)" >&2
  exit 1
fi
(cd "$BUILD/data" && tar cf - --exclude=CMakeFiles --exclude=Makefile --exclude=cmake_install.cmake \
   --exclude=.stamp .) | (cd "$PROGRAM_PATH" && tar xf -)

exec "$BUILD/src/kelvaromesh" "$@"
