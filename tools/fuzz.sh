#!/usr/bin/env bash
# Builds and runs the keyword-reader fuzz target with clang's libFuzzer
# (address and undefined-behaviour checks). Needs clang; not part of CI.
#   tools/fuzz.sh [seconds]   (default 60)
set -euo pipefail
QO_ROOT=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build="$QO_ROOT/build/fuzz"
san="-fsanitize=address,undefined -fno-sanitize-recover=undefined"

if ! command -v clang++ >/dev/null; then
    echo "clang++ is not installed; nothing to fuzz." >&2
    exit 1
fi

cmake -S "$QO_ROOT" -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DQO_FLAVOUR=release -DQO_BUILD_TESTS=OFF -DQO_BUILD_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link $san" >/dev/null
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target davade platform

libs=()
for area in davade dovidaz platform; do
    [ -f "$build/lib$area.a" ] && libs+=("$build/lib$area.a")
done
clang++ -std=c++20 -O1 -g -fsanitize=fuzzer $san -I"$QO_ROOT" \
    "$QO_ROOT/davade/qofile/fuzz/qofpar_fuzz.cpp" \
    -Wl,--start-group "${libs[@]}" -Wl,--end-group -lpthread -o "$build/qofpar_fuzz"

corpus="$build/qofpar_corpus"
mkdir -p "$corpus"
printf '\0speed 1.5 ; c\nname "Big Door",2\nopen\nvalue $1F 2*(3+4)\nclose\n' >"$corpus/seed1"
printf '\1\377\376s\0p\0 \0"\0"\0"\0\n\0' >"$corpus/seed2"
"$build/qofpar_fuzz" -max_total_time="$seconds" -max_len=4096 "$corpus"
