#!/bin/bash
# Builds the M3U pipeline fuzzer with clang and runs it for the given number of seconds
# (default 600) on a copy of the seed corpus; further arguments go to libFuzzer (for example
# -len_control=0 -max_len=8192 for long inputs from the start). Findings land in
# fuzz/build/findings.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
seconds="${1:-600}"
shift || true
build="$here/build"
CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C "$build" m3u_pipeline_fuzzer
mkdir -p "$build/corpus" "$build/findings"
cp -n "$here"/corpus/* "$build/corpus/" 2>/dev/null || true
cd "$build/findings"
"$build/m3u_pipeline_fuzzer" -max_total_time="$seconds" -timeout=10 \
    -print_final_stats=1 "$@" "$build/corpus"
