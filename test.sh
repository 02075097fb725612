#!/usr/bin/env bash
# Installs what is missing, builds the test tree (sanitizers on) and runs every test.
set -euo pipefail
QO_ROOT=$(cd "$(dirname "$0")" && pwd)
source "$QO_ROOT/tools/setup.sh"

qo_install_packages

build="$QO_ROOT/build/test"
t0=$(date +%s)
qo_configure "$build" test -DQO_BUILD_TESTS=ON -DQO_BUILD_BENCH=OFF
cmake --build "$build" -j "$(qo_jobs)"
t1=$(date +%s)

status=0
(cd "$build" && ctest --output-on-failure -j "$(qo_jobs)") || status=$?
t2=$(date +%s)

echo "build: $((t1 - t0)) s, tests: $((t2 - t1)) s"
exit "$status"
