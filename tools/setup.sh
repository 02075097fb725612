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

# qo_configure <build dir> <flavour> [extra cmake arguments]
qo_configure() {
    local dir=$1 flavour=$2
    shift 2
    cmake -S "$QO_ROOT" -B "$dir" -G Ninja -DQO_FLAVOUR="$flavour" "$@" >/dev/null
}

qo_jobs() {
    nproc 2>/dev/null || echo 2
}
