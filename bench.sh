#!/usr/bin/env bash
# Builds the release tree and runs every benchmark program; arguments go to
# Google Benchmark (for example --benchmark_filter=Alloc).
set -euo pipefail
QO_ROOT=$(cd "$(dirname "$0")" && pwd)
source "$QO_ROOT/tools/setup.sh"

qo_install_packages "${QO_BENCH_PACKAGES[@]}"

# CC and CXX pick the compilers (CC=clang CXX=clang++ builds build/release-clang).
build=$(qo_tree release)
qo_configure "$build" release -DQO_BUILD_TESTS=OFF -DQO_BUILD_BENCH=ON
cmake --build "$build" -j "$(qo_jobs)"

shopt -s nullglob
progs=("$build"/bench/bench_*)
if [ ${#progs[@]} -eq 0 ]; then
    echo "No benchmark programs yet."
    exit 0
fi
for prog in "${progs[@]}"; do
    echo "== $(basename "$prog")"
    "$prog" "$@"
done
