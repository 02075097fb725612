#!/usr/bin/env bash
# Measures a clean configure, build and test run of the test tree on two
# cores (taskset -c 0,1), with ccache off, in a scratch build folder, and
# prints seconds per phase with the lines of code and tests it built.
#   tools/buildtime.sh [cpu list]      (default 0,1)
set -euo pipefail
QO_ROOT=$(cd "$(dirname "$0")/.." && pwd)
source "$QO_ROOT/tools/setup.sh"
cpus=${1:-0,1}
ncpu=$(echo "$cpus" | tr ',' '\n' | wc -l)
build=$(mktemp -d "${TMPDIR:-/tmp}/qo-buildtime.XXXXXX")
trap 'rm -rf "$build"' EXIT
export CCACHE_DISABLE=1

t0=$(date +%s.%N)
taskset -c "$cpus" cmake -S "$QO_ROOT" -B "$build" -G Ninja -DQO_FLAVOUR=test \
    -DQO_BUILD_TESTS=ON -DQO_BUILD_BENCH=OFF -DCMAKE_CXX_COMPILER_LAUNCHER= \
    -DCMAKE_C_COMPILER_LAUNCHER= >/dev/null
t1=$(date +%s.%N)
taskset -c "$cpus" cmake --build "$build" -j "$ncpu" >/dev/null
t2=$(date +%s.%N)
status=0
(cd "$build" && taskset -c "$cpus" ctest -j "$ncpu" >"$build/ctest.log" 2>&1) || status=$?
t3=$(date +%s.%N)
tail -n 3 "$build/ctest.log"

# Lines of code: C++ sources and headers outside tests/, fuzz/ and bench/;
# lines of tests: those in tests/ folders.
cd "$QO_ROOT"
files=$(git ls-files '*.cpp' '*.h')
code=$(echo "$files" | grep -vE '(^|/)(tests|fuzz|bench)/' | xargs cat | wc -l)
tests=$(echo "$files" | grep -E '(^|/)tests/' | xargs cat | wc -l)
awk -v c="$code" -v t="$tests" -v a="$t0" -v b="$t1" -v d="$t2" -v e="$t3" -v n="$ncpu" 'BEGIN {
    printf "cores: %d\nconfigure: %.0f s\nbuild: %.0f s\ntests: %.0f s\ntotal: %.0f s\n", n, b - a, d - b, e - d, e - a
    printf "lines: %d code, %d tests\n", c, t
    printf "per 1000 lines of code: %.1f s (build + tests)\n", (e - b) * 1000 / c
}'
exit "$status"
