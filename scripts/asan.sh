#!/usr/bin/env bash
# One clang build in build-asan/ with AddressSanitizer and UndefinedBehaviorSanitizer
# serves two checks:
#   fuzz   the libFuzzer targets, each run for a bounded time (VELA_FUZZ_SECONDS,
#          default 30) on its seed corpus; a crash, leak or sanitizer report fails
#          the run and leaves the reproducer in build-asan/artifacts/;
#   tests  the GoogleTest suite without the windowed, host and install checks;
#          any memory error or undefined behaviour fails the run.
# Both run by default; `scripts/asan.sh fuzz` or `scripts/asan.sh tests` runs one.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${VELA_ASAN_BUILD_DIR:-$root/build-asan}"
seconds="${VELA_FUZZ_SECONDS:-30}"
jobs="$(nproc 2>/dev/null || echo 2)"
stages=("$@")
[ ${#stages[@]} -gt 0 ] || stages=(fuzz tests)
source "$root/scripts/ccache.sh"

# Leak checking is off for the build and the test suite: JUCE keeps a few
# process-lifetime singletons, and timers still pending when a program ends
# without a message loop (the LV2 bundle's manifest step, run during the build,
# opens an editor) never free. The fuzzers run with their own defaults.
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

CC=clang CXX=clang++ cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVELA_ASAN=ON -DVELA_BUILD_FUZZ=ON -DVELA_BUILD_BENCH=OFF "${vela_compiler_launcher[@]}" > /dev/null

fuzzers=()
for source in "$root"/tests/fuzz/*_fuzzer.cpp; do
    fuzzers+=("$(basename "$source" .cpp)")
done

run_fuzzers() {
    cmake --build "$build_dir" --parallel "$jobs" --target "${fuzzers[@]}"
    mkdir -p "$build_dir/artifacts"
    for fuzzer in "${fuzzers[@]}"; do
        corpus="$build_dir/corpus/$fuzzer"
        mkdir -p "$corpus"
        case "$fuzzer" in
            preset_fuzzer) seeds="$root/resources/presets" ;;
            *) seeds="" ;;
        esac
        echo "Fuzzing $fuzzer for ${seconds}s"
        env -u ASAN_OPTIONS -u UBSAN_OPTIONS "$build_dir/$fuzzer" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=4096 -print_final_stats=0 \
            -artifact_prefix="$build_dir/artifacts/$fuzzer-" "$corpus" ${seeds:+"$seeds"} 2> "$build_dir/$fuzzer.log" \
            || { tail -40 "$build_dir/$fuzzer.log" >&2; echo "$fuzzer failed" >&2; exit 1; }
    done
}

run_tests() {
    cmake --build "$build_dir" --parallel "$jobs" --target vela_tests
    (cd "$build_dir" && ctest -L sanitized --output-on-failure --timeout 1800 -j "$jobs")
}

for stage in "${stages[@]}"; do
    case "$stage" in
        fuzz) run_fuzzers ;;
        tests) run_tests ;;
        *) echo "usage: scripts/asan.sh [fuzz] [tests]" >&2; exit 2 ;;
    esac
done
