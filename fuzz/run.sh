#!/usr/bin/env bash
# Builds the fuzz harnesses (native files, stroke fonts, DXF drawings, OBJ with MTL, 3DS, MD2) with clang (libFuzzer, ASan, UBSan) and
# runs each for N seconds (default 60) from its seed corpus in fuzz/corpus/.
# Usage: fuzz/run.sh [seconds] [harness...]   e.g. fuzz/run.sh 300 native_binary
# A crashing input is written to build/fuzz/crashes-<harness>/; replay it (or any
# file) with: build/fuzz/<harness> <file>
set -euo pipefail
cd "$(dirname "$0")/.."

SECONDS_EACH=${1:-60}
shift || true
HARNESSES=("$@")
[ ${#HARNESSES[@]} -gt 0 ] || HARNESSES=(native_text native_binary stroke_font dxf obj_mtl file_3ds md2)

CXX=${CXX_FUZZ:-clang++}
OUT=build/fuzz
mkdir -p "$OUT"
FLAGS=(-std=c++17 -O1 -g -fno-omit-frame-pointer -fsanitize=fuzzer,address,undefined
       -fno-sanitize-recover=all -Isrc -Ifuzz)

# An object is stale when its source or any header it included (as the
# compiler listed them in its .d file) is newer than it.
stale() {
  local obj=$1
  [ -f "$obj" ] && [ -f "$obj.d" ] || return 0
  local dep
  for dep in $(sed -e 's/^[^:]*://' -e 's/\\$//' "$obj.d"); do
    [ "$dep" -nt "$obj" ] && return 0
  done
  return 1
}

# The model and format layers are built once as objects shared by all harnesses.
mkdir -p "$OUT/obj"
objs=()
for src in src/model/*.cpp src/formats/*.cpp src/formats/*/*.cpp; do
  obj="$OUT/obj/$(echo "$src" | tr / _).o"
  if stale "$obj"; then
    "$CXX" "${FLAGS[@]/-fsanitize=fuzzer,address,undefined/-fsanitize=fuzzer-no-link,address,undefined}" \
      -MMD -MF "$obj.d" -c "$src" -o "$obj"
  fi
  objs+=("$obj")
done

status=0
for h in "${HARNESSES[@]}"; do
  echo "== $h: building"
  "$CXX" "${FLAGS[@]}" "fuzz/${h}_fuzz.cpp" "${objs[@]}" -o "$OUT/$h"
  work="fuzz/corpus-work/$h"
  mkdir -p "$work" "$OUT/crashes-$h"
  echo "== $h: running ${SECONDS_EACH}s"
  if ! "$OUT/$h" -max_total_time="$SECONDS_EACH" -max_len=65536 -rss_limit_mb=2048 -timeout=10 \
       -artifact_prefix="$OUT/crashes-$h/" -print_final_stats=1 "$work" "fuzz/corpus/$h"; then
    echo "== $h: FINDING (see $OUT/crashes-$h/)"
    status=1
  fi
done
exit $status
