#!/usr/bin/env bash
# Installs what is missing, builds Pellor and runs every test in a normal
# build, then the tests of the core (records, store, service client, board
# engine) and of the text parsing again under AddressSanitizer and
# UndefinedBehaviorSanitizer. Widget tests stay out of the second pass: they
# exercise layout rather than memory handling, and building every view twice
# would not fit CI's time on a two-core machine.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc)
# Paths relative to the checkout let ccache reuse objects built in another
# clone; with debug info on, that also needs the build folder left out of the
# hash (the objects then name the folder they were first built in).
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --parallel "$jobs"
dbus-run-session -- bash scripts/with-keyring.sh \
    ctest --test-dir build --output-on-failure --parallel "$jobs"

cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DPELLOR_SANITIZE=ON -DPELLOR_BUILD_BENCHMARKS=OFF
sanitized_folders=(model persistence api boards text)
sanitized_tests=()
for folder in "${sanitized_folders[@]}"; do
    for source in tests/"$folder"/*Test.cpp; do
        [ -e "$source" ] && sanitized_tests+=("$(basename "$source" .cpp)")
    done
done
cmake --build build-sanitize --parallel "$jobs" --target "${sanitized_tests[@]}"
# Qt keeps some allocations for the life of the process; leak reports from it are noise.
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    dbus-run-session -- bash scripts/with-keyring.sh \
    ctest --test-dir build-sanitize --output-on-failure --parallel "$jobs" \
    --tests-regex "^($(IFS='|'; echo "${sanitized_folders[*]}"))\\."
