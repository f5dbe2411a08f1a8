#!/usr/bin/env bash
# Builds the GoogleTest suite with AddressSanitizer and UndefinedBehaviorSanitizer
# in build-asan/ and runs it (the windowed checks are not part of this build).
# Any memory error or undefined behaviour fails the run.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${VELA_ASAN_BUILD_DIR:-$root/build-asan}"

launcher=()
if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVELA_ASAN=ON -DVELA_BUILD_BENCH=OFF "${launcher[@]}" > /dev/null
# Leak checking is off: JUCE keeps a few process-lifetime singletons, and
# timers still pending when a program ends without a message loop (the LV2
# bundle's manifest step, run during the build, opens an editor) never free.
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
cmake --build "$build_dir" --parallel "$(nproc 2>/dev/null || echo 2)" --target vela_tests

cd "$build_dir"
ctest -L sanitized --output-on-failure --timeout 1800 -j "$(nproc 2>/dev/null || echo 2)"
