#!/usr/bin/env bash
# Installs what is missing, builds the test tree (sanitizers on) and runs every test.
set -euo pipefail
QO_ROOT=$(cd "$(dirname "$0")" && pwd)
source "$QO_ROOT/tools/setup.sh"

qo_install_packages

# CC and CXX pick the compilers (CC=clang CXX=clang++ ./test.sh builds
# build/test-clang); QO_CLANG_CHECK=1 also builds the platform library with
# clang when it is installed.
build=$(qo_tree test)
t0=$(date +%s)
qo_configure "$build" test -DQO_BUILD_TESTS=ON -DQO_BUILD_BENCH=OFF
cmake --build "$build" -j "$(qo_jobs)"
qo_clang_check
t1=$(date +%s)

status=0
(cd "$build" && ctest --output-on-failure -j "$(qo_jobs)") || status=$?
t2=$(date +%s)

echo "build: $((t1 - t0)) s, tests: $((t2 - t1)) s"
exit "$status"
