#!/usr/bin/env bash
# Installs what is missing, builds Pellor and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --parallel "$(nproc)" --target pellor
exec ./build/src/pellor "$@"
