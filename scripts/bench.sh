#!/usr/bin/env bash
# Builds and runs every benchmark (not part of CI). Extra arguments go to each
# benchmark, e.g. --benchmark_filter=Sync.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --parallel "$(nproc)"
for bench in build/bench/*Bench; do
    echo "== $(basename "$bench")"
    QT_QPA_PLATFORM=offscreen "$bench" "$@"
done
