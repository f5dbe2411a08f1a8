#!/usr/bin/env bash
# Builds the test suite with ThreadSanitizer in build-tsan/ and runs the tests
# labelled "concurrency" (snapshot readers against the publishing writer, the
# matched-design worker against the audio thread). Any race report fails.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${VELA_TSAN_BUILD_DIR:-$root/build-tsan}"

cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVELA_TSAN=ON -DVELA_BUILD_BENCH=OFF > /dev/null
cmake --build "$build_dir" --parallel "$(nproc 2>/dev/null || echo 2)" --target vela_tests

cd "$build_dir"
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
    ctest -L concurrency --output-on-failure --timeout 900
