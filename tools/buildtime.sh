#!/usr/bin/env bash
# Measures a clean configure, build and test run of the test tree on two
# cores (taskset -c 0,1), with ccache off, in a scratch build folder, and
# prints per phase the wall-clock seconds and the CPU seconds (user + sys of
# the phase's processes and all their children), with the lines of code and
# tests it built, the cost per 1,000 lines of code against the budget, and
# the clean build projected to three and four times today's size. CPU seconds
# are the steadier figure on a busy machine.
#   tools/buildtime.sh [cpu list]      (default 0,1)
#
# With --clones it measures instead what a second checkout gets from the
# compiler cache: two clean clones of HEAD in different folders run ./test.sh
# one after the other with one empty cache of their own, and it prints the
# second's cache hit rate and both build times.
#   tools/buildtime.sh --clones [cpu list]
set -euo pipefail
QO_ROOT=$(cd "$(dirname "$0")/.." && pwd)
source "$QO_ROOT/tools/setup.sh"

if [ "${1:-}" = "--clones" ]; then
    shift
    cpus=${1:-0,1}
    scratch=$(mktemp -d "${TMPDIR:-/tmp}/qo-clones.XXXXXX")
    trap 'rm -rf "$scratch"' EXIT
    export CCACHE_DIR="$scratch/ccache"
    for n in 1 2; do
        git clone -q --no-hardlinks "$QO_ROOT" "$scratch/clone$n/davade"
        git -C "$scratch/clone$n/davade" checkout -q "$(git -C "$QO_ROOT" rev-parse HEAD)"
    done
    for n in 1 2; do
        ccache -z >/dev/null
        log="$scratch/test$n.log"
        status=0
        (cd "$scratch/clone$n/davade" && taskset -c "$cpus" ./test.sh >"$log" 2>&1) || status=$?
        build=$(sed -n 's/^build: \([0-9]*\) s.*/\1/p' "$log")
        stats=$(ccache --print-stats)
        hits=$(echo "$stats" | awk -F'\t' '$1 == "direct_cache_hit" || $1 == "preprocessed_cache_hit" { h += $2 } END { print h + 0 }')
        misses=$(echo "$stats" | awk -F'\t' '$1 == "cache_miss" { print $2 + 0 }')
        printf 'clone %d: build %s s, tests %s, compiler calls %d hit / %d missed' \
            "$n" "${build:-?}" "$([ $status -eq 0 ] && echo passed || echo FAILED)" "$hits" "$misses"
        if [ $((hits + misses)) -gt 0 ]; then
            printf ' (%.1f%% hits)' "$(echo "$hits $misses" | awk '{ print 100 * $1 / ($1 + $2) }')"
        fi
        printf '\n'
        eval "build$n=${build:-0}"
    done
    if [ "${build1:-0}" -gt 0 ]; then
        awk -v a="$build1" -v b="$build2" 'BEGIN { printf "second build / first: %.2f\n", b / a }'
    fi
    exit 0
fi

cpus=${1:-0,1}
ncpu=$(echo "$cpus" | tr ',' '\n' | wc -l)
build=$(mktemp -d "${TMPDIR:-/tmp}/qo-buildtime.XXXXXX")
trap 'rm -rf "$build"' EXIT
export CCACHE_DISABLE=1

# phase <name> <command...>: runs the command, appends "name wall user sys"
# to $build/times. The time keyword counts every waited-for descendant.
phase() {
    local name=$1 rc=0
    shift
    local TIMEFORMAT="$name %R %U %S"
    { time "$@" 2>&3; } 3>&2 2>>"$build/times" || rc=$?
    return "$rc"
}

# mold links in a child process the build does not wait for, so its time
# would not be counted: --no-fork keeps the work in the process run.
link_flags=()
if command -v mold >/dev/null; then
    link_flags=("-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=mold -Wl,--no-fork")
fi
phase configure taskset -c "$cpus" cmake -S "$QO_ROOT" -B "$build/tree" -G Ninja -DQO_FLAVOUR=test \
    -DQO_BUILD_TESTS=ON -DQO_BUILD_BENCH=OFF -DCMAKE_CXX_COMPILER_LAUNCHER= \
    -DCMAKE_C_COMPILER_LAUNCHER= "${link_flags[@]}" >/dev/null
phase build taskset -c "$cpus" cmake --build "$build/tree" -j "$ncpu" >/dev/null
status=0
phase tests taskset -c "$cpus" ctest --test-dir "$build/tree" -j "$ncpu" >"$build/ctest.log" 2>&1 || status=$?
tail -n 3 "$build/ctest.log"

# Lines of code: C++ sources and headers outside tests/, fuzz/ and bench/;
# lines of tests: those in tests/ folders.
cd "$QO_ROOT"
files=$(git ls-files '*.cpp' '*.h')
code=$(echo "$files" | grep -vE '(^|/)(tests|fuzz|bench)/' | xargs cat | wc -l)
tests=$(echo "$files" | grep -E '(^|/)tests/' | xargs cat | wc -l)
awk -v c="$code" -v t="$tests" -v n="$ncpu" '
{ wall[$1] = $2; cpu[$1] = $3 + $4; order[NR] = $1 }
END {
    printf "cores: %d\n", n
    printf "%-10s %8s %8s\n", "phase", "wall s", "cpu s"
    for (i = 1; i <= NR; i++)
        printf "%-10s %8.0f %8.0f\n", order[i], wall[order[i]], cpu[order[i]]
    w = wall["configure"] + wall["build"] + wall["tests"]
    u = cpu["configure"] + cpu["build"] + cpu["tests"]
    printf "%-10s %8.0f %8.0f\n", "total", w, u
    printf "lines: %d code, %d tests\n", c, t
    printf "per 1000 lines of code (build + tests): %.1f s wall, %.1f s cpu (budget: 8 s cpu)\n",
        (wall["build"] + wall["tests"]) * 1000 / c, (cpu["build"] + cpu["tests"]) * 1000 / c
    # At the same cost per line, on these cores: the CPU seconds spread over
    # the cores (what a machine of its own gives), and the wall time measured.
    bw = wall["build"] + wall["tests"]
    bc = (cpu["build"] + cpu["tests"]) / n
    printf "clean build + tests on %d cores, min (cpu / cores, wall):", n
    printf " today %.0f, %.0f; at 3x the size %.0f, %.0f; at 4x %.0f, %.0f\n",
        bc / 60, bw / 60, 3 * bc / 60, 3 * bw / 60, 4 * bc / 60, 4 * bw / 60
}' "$build/times"
exit "$status"
