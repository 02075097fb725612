#!/usr/bin/env bash
# Shared by test.sh, play.sh and bench.sh: installs the Debian packages the
# build needs (only those missing) and configures a build tree.
set -euo pipefail

QO_PACKAGES=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev
             ccache mold libsdl2-dev libjpeg62-turbo-dev libogg-dev libvorbis-dev
             libsquish-dev zlib1g-dev libpng-dev)
# Only bench.sh installs these: the peers the benchmarks run beside our code
# (Bullet for physics; libmcpp for the shader preprocessor; glm for the joint
# chains; Mesa's llvmpipe through EGL or OSMesa for rendering).
QO_BENCH_PACKAGES=(libbullet-dev libmcpp-dev libegl-dev libgles-dev libegl-mesa0 libglm-dev
                   libgl1-mesa-dri libosmesa6-dev)

# qo_install_packages [further packages]: the shared list and any given.
qo_install_packages() {
    local missing=()
    for p in "${QO_PACKAGES[@]}" "$@"; do
        if ! dpkg -s "$p" 2>/dev/null | grep -q '^Status: install ok installed'; then
            missing+=("$p")
        fi
    done
    if [ ${#missing[@]} -eq 0 ]; then
        return 0
    fi
    echo "Installing: ${missing[*]}"
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        sudo=(sudo)
    fi
    "${sudo[@]}" apt-get update
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
}

# qo_tree <flavour>: the build tree of the flavour, build/<flavour> with the
# default compilers; with CXX set (CXX=clang++ ./test.sh), a tree of that
# compiler's own, build/<flavour>-<compiler> (build/test-clang), so that
# switching compilers never reconfigures or rebuilds the other tree.
qo_tree() {
    local dir="$QO_ROOT/build/$1"
    if [ -n "${CXX:-}" ]; then
        local name
        name=$(basename "$CXX")
        dir+="-${name//+/}"
    fi
    echo "$dir"
}

# qo_configure <build dir> <flavour> [extra cmake arguments]: the compilers
# CC and CXX name, when set, else CMake's defaults (GCC on Debian). They are
# given by their full paths, as CMake keeps them: a bare name would differ
# from the kept path and make CMake start the tree afresh on every run.
qo_configure() {
    local dir=$1 flavour=$2
    shift 2
    local compilers=()
    if [ -n "${CC:-}" ]; then
        compilers+=(-DCMAKE_C_COMPILER="$(command -v "$CC" || echo "$CC")")
    fi
    if [ -n "${CXX:-}" ]; then
        compilers+=(-DCMAKE_CXX_COMPILER="$(command -v "$CXX" || echo "$CXX")")
    fi
    cmake -S "$QO_ROOT" -B "$dir" -G Ninja -DQO_FLAVOUR="$flavour" "${compilers[@]}" "$@" >/dev/null
}

# qo_clang_check: with QO_CLANG_CHECK=1 and clang installed, configures
# build/clang-check with clang and builds the platform library, the area whose
# instruction-set code the two compilers read differently; without clang it
# says so and passes.
qo_clang_check() {
    if [ "${QO_CLANG_CHECK:-0}" != 1 ]; then
        return 0
    fi
    if ! command -v clang >/dev/null || ! command -v clang++ >/dev/null; then
        echo "QO_CLANG_CHECK: clang is not installed; the clang build of platform is left out."
        return 0
    fi
    echo "QO_CLANG_CHECK: building platform with clang in build/clang-check"
    CC=clang CXX=clang++ qo_configure "$QO_ROOT/build/clang-check" release \
        -DQO_BUILD_TESTS=OFF -DQO_BUILD_BENCH=OFF
    cmake --build "$QO_ROOT/build/clang-check" -j "$(qo_jobs)" --target platform
}

qo_jobs() {
    nproc 2>/dev/null || echo 2
}
