#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang and runs each one.
# Usage: scripts/fuzz.sh [seconds per harness, default 60] [build folder]
#   An open search: random seeds, the corpus grows in <build>/fuzz/corpus-*
#   from one run to the next.
# With FUZZ_RUNS=N set, each harness instead replays its committed corpus and
# then tries N mutations from a fixed seed in a fresh corpus: the same inputs
# on every machine, so a pass or a failure can be reproduced (make check).
# A crash leaves its input in <build>/fuzz/crashes/ and fails the run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
secs=${1:-60}
build=${2:-$root/build-fuzz}
runs=${FUZZ_RUNS:-}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DTHERMO_SANITIZE=ON -DTHERMO_FUZZ=ON -DTHERMO_GUI=OFF -DTHERMO_TESTS=OFF -DTHERMO_BENCH=OFF \
      -DTHERMO_MPI=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target fuzzers >/dev/null
mkdir -p "$build/fuzz/crashes"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0
for src in "$root"/tests/fuzz/*/*.cpp; do
    reader=$(basename "$src" .cpp)
    corpus_seed="${src%.cpp}.corpus"
    if [ -n "$runs" ]; then
        work="$scratch/corpus-$reader"
        limit=(-runs="$runs" -seed=1)
        echo "== fuzz_$reader: $runs runs from seed 1"
    else
        work="$build/fuzz/corpus-$reader"
        limit=(-max_total_time="$secs")
        echo "== fuzz_$reader for ${secs}s"
    fi
    mkdir -p "$work"
    if ! "$build/fuzz/fuzz_$reader" "${limit[@]}" -max_len=65536 -timeout=10 \
            -rss_limit_mb=2048 -artifact_prefix="$build/fuzz/crashes/$reader-" \
            -print_final_stats=0 "$work" "$corpus_seed" 2>"$build/fuzz/$reader.log"; then
        echo "fuzz_$reader FAILED: see $build/fuzz/$reader.log and $build/fuzz/crashes/"
        tail -n 30 "$build/fuzz/$reader.log"
        status=1
    else
        grep -E '^#[0-9]+.*DONE' "$build/fuzz/$reader.log" | tail -n 1 || true
    fi
done
exit $status
