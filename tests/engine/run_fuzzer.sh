#!/bin/sh
# Fuzzes the engine's `.x` reader with libFuzzer: configures a clang build of
# the tree with KELTO_FUZZ=ON in BUILD (default build-fuzz in the tree),
# writes seed files, and runs for SECONDS (default 300). Crashes land in
# BUILD/fuzz-crashes.
#   tests/engine/run_fuzzer.sh [SECONDS] [BUILD]
set -eu
seconds=${1:-300}
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
build=${2:-$source_dir/build-fuzz}
cmake -S "$source_dir" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DKELTO_FUZZ=ON >/dev/null
cmake --build "$build" --target xfile_fuzz engine_fuzz_seeds
mkdir -p "$build/fuzz-corpus" "$build/fuzz-crashes"
"$build/tests/engine/engine_fuzz_seeds" "$build/fuzz-corpus"
"$build/tests/engine/xfile_fuzz" -max_total_time="$seconds" -max_len=4096 -timeout=5 \
  -rss_limit_mb=1024 -artifact_prefix="$build/fuzz-crashes/" "$build/fuzz-corpus"
