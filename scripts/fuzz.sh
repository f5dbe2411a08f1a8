#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz/ and runs each for a
# bounded time (VELA_FUZZ_SECONDS, default 30) on its seed corpus. A crash,
# leak or sanitizer report fails the run and leaves the reproducer in
# build-fuzz/artifacts/.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${VELA_FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${VELA_FUZZ_SECONDS:-30}"

CC=clang CXX=clang++ cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DVELA_BUILD_FUZZ=ON -DVELA_BUILD_TESTS=OFF -DVELA_BUILD_BENCH=OFF > /dev/null

fuzzers=()
for source in "$root"/tests/fuzz/*_fuzzer.cpp; do
    fuzzers+=("$(basename "$source" .cpp)")
done
cmake --build "$build_dir" --parallel "$(nproc 2>/dev/null || echo 2)" --target "${fuzzers[@]}"

mkdir -p "$build_dir/artifacts"
for fuzzer in "${fuzzers[@]}"; do
    corpus="$build_dir/corpus/$fuzzer"
    mkdir -p "$corpus"
    case "$fuzzer" in
        preset_fuzzer) seeds="$root/resources/presets" ;;
        *) seeds="" ;;
    esac
    echo "Fuzzing $fuzzer for ${seconds}s"
    "$build_dir/$fuzzer" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=4096 -print_final_stats=0 \
        -artifact_prefix="$build_dir/artifacts/$fuzzer-" "$corpus" ${seeds:+"$seeds"} 2> "$build_dir/$fuzzer.log" \
        || { tail -40 "$build_dir/$fuzzer.log" >&2; echo "$fuzzer failed" >&2; exit 1; }
done
