#!/usr/bin/env bash
# Builds the DSP and plug-in tests with ThreadSanitizer in build-tsan/ (no
# editor, no plug-in formats) and runs the tests labelled "concurrency": every
# test in which threads meet (snapshot readers against the publishing writer,
# the matched-design worker against the audio thread, the message thread's
# changes against a processing thread). Any race report fails.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${VELA_TSAN_BUILD_DIR:-$root/build-tsan}"
source "$root/scripts/ccache.sh"

cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVELA_TSAN=ON -DVELA_BUILD_BENCH=OFF "${vela_compiler_launcher[@]}" > /dev/null
cmake --build "$build_dir" --parallel "$(nproc 2>/dev/null || echo 2)" --target vela_tests

cd "$build_dir"
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
    ctest -L concurrency --output-on-failure --timeout 900
