#!/usr/bin/env bash
# Installs what the build and tests need (Debian 12, as root), builds with
# AddressSanitizer and UndefinedBehaviorSanitizer, and runs every test.
set -euo pipefail
cd "$(dirname "$0")"

PKGS=(g++ cmake make pkg-config libwxgtk3.2-dev libgl1-mesa-dev libglu1-mesa-dev
      libgl1-mesa-dri libgtest-dev xvfb xauth gettext python3)

missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y "${missing[@]}"
fi

BUILD=${KV_TEST_BUILD:-build/test}
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Debug -DKV_SANITIZE=ON
cmake --build "$BUILD" -j"$(nproc)"

# Software GL, no accessibility bus, and any sanitizer report fails the test.
export LIBGL_ALWAYS_SOFTWARE=1 NO_AT_BRIDGE=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd "$BUILD"
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j"$(nproc)" --timeout 300
