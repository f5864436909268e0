#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test headless; then builds the tests
# again with AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/) and runs them
# there too, where any report fails its test.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
export QT_QPA_PLATFORM=offscreen
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  XDG_RUNTIME_DIR="$(mktemp -d)"
  export XDG_RUNTIME_DIR
fi
ctest --test-dir "$root/build" --output-on-failure -j"$(nproc)" --timeout 300

cmake -S "$root" -B "$root/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DLUVA_SANITIZE=ON -DLUVA_BUILD_BENCH=OFF
cmake --build "$root/build-asan" -j"$(nproc)" --target luva_tests
export ASAN_OPTIONS="detect_leaks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
ctest --test-dir "$root/build-asan" --output-on-failure -j"$(nproc)" --timeout 600
