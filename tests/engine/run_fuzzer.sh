#!/bin/sh
# Fuzzes the engine with libFuzzer, from the `.x` reader to the screen:
# configures a clang build of the tree with KELTO_FUZZ=ON in BUILD (default
# build-fuzz in the tree), writes seed files, and runs for SECONDS (default
# 300) with one job. Further arguments go to libFuzzer (e.g. -runs=10000000).
# Crashes, leaks, undefined behaviour and inputs that take too long or too
# much memory land in BUILD/fuzz-crashes.
#   tests/engine/run_fuzzer.sh [SECONDS] [BUILD] [LIBFUZZER OPTIONS...]
set -eu
seconds=${1:-300}
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
build=${2:-$source_dir/build-fuzz}
[ $# -gt 2 ] && shift 2 || set --
cmake -S "$source_dir" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DKELTO_FUZZ=ON >/dev/null
cmake --build "$build" --target engine_fuzz engine_fuzz_seeds
mkdir -p "$build/fuzz-corpus" "$build/fuzz-crashes"
"$build/tests/engine/engine_fuzz_seeds" "$build/fuzz-corpus"
# The emblem mesh is about 15 KB; the longest input admits it with room.
"$build/tests/engine/engine_fuzz" -max_total_time="$seconds" -max_len=20000 -timeout=5 \
  -rss_limit_mb=1024 -print_final_stats=1 -artifact_prefix="$build/fuzz-crashes/" "$@" \
  "$build/fuzz-corpus"
