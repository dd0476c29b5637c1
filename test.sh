#!/usr/bin/env bash
# Installs what the build and tests need (Debian 12, as root), builds with
# AddressSanitizer and UndefinedBehaviorSanitizer, and runs every test.
set -euo pipefail
cd "$(dirname "$0")"

. tools/install_packages.sh
# openbox: the dialogs are checked under a real window manager (on a display of
# their own); xprop, of x11-utils, tells when it has started.
kv_install_packages "${KV_BUILD_PACKAGES[@]}" libgtest-dev xvfb xauth locales python3-ezdxf libtinyobjloader-dev \
  openbox x11-utils

# The Spanish interface runs under es_MX; es_ES (decimal comma) proves that
# numbers stay in the C locale whatever the user's locale.
need_gen=0
have_locales=$(locale -a 2>/dev/null || true)
for loc in es_MX es_ES; do
  if ! grep -qi "^${loc}\.utf-\?8$" <<<"$have_locales"; then
    sed -i "s/^# *\(${loc}.UTF-8 UTF-8\)/\1/" /etc/locale.gen
    grep -q "^${loc}.UTF-8 UTF-8" /etc/locale.gen || echo "${loc}.UTF-8 UTF-8" >> /etc/locale.gen
    need_gen=1
  fi
done
[ "$need_gen" = 0 ] || locale-gen

BUILD=${KV_TEST_BUILD:-build/test}
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Debug -DKV_SANITIZE=ON
cmake --build "$BUILD" -j"$(nproc)"

# Software GL, no accessibility bus, and any sanitizer report fails the test.
export LIBGL_ALWAYS_SOFTWARE=1 NO_AT_BRIDGE=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
root=$PWD
cd "$BUILD"
# Our own virtual display: Xvfb picks a free display number itself
# (-displayfd), so test runs started side by side never share or race for one.
dispfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dispfile" 2>/dev/null &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null; rm -f "$dispfile"' EXIT
for _ in $(seq 100); do [ -s "$dispfile" ] && break; sleep 0.1; done
[ -s "$dispfile" ] || { echo "test.sh: the virtual display did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$dispfile")"
if ! ctest --output-on-failure -j"$(nproc)" --timeout 300; then
  # LeakSanitizer's tracer has been seen to crash while stopping the threads of
  # a GUI test that had passed (app_whole_program: a few runs in thirty), and a
  # GUI test program, once in a few thousand starts, not to start the toolkit
  # on the display and so run nothing. Only when such runs are every failure
  # are those tests run again, up to three times; any other failure stands.
  for round in 1 2 3; do
    again=$(/usr/bin/python3 "$root/tools/runs_that_said_nothing.py" Testing/Temporary/LastTest.log) || exit 1
    echo "test.sh: running again the tests that said nothing either way" >&2
    if ctest --output-on-failure --timeout 300 -R "$again"; then exit 0; fi
  done
  exit 1
fi
