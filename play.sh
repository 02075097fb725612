#!/usr/bin/env bash
# Installs what is missing, builds the release tree and runs the game from the
# build tree's data folder.
set -euo pipefail
QO_ROOT=$(cd "$(dirname "$0")" && pwd)
source "$QO_ROOT/tools/setup.sh"

qo_install_packages

# CC and CXX pick the compilers (CC=clang CXX=clang++ builds build/release-clang).
build=$(qo_tree release)
qo_configure "$build" release -DQO_BUILD_TESTS=OFF -DQO_BUILD_BENCH=ON
cmake --build "$build" -j "$(qo_jobs)"

game="$build/zubo"
if [ ! -x "$game" ]; then
    echo "There is no game executable yet: the program entry has not been built."
    exit 0
fi
# The game runs from the build tree's data folder: a copy of data/ with the
# files the content tool writes. "skipfrontend" goes straight into the level
# levels.txt marks start_level; "noskipfrontend" among the arguments keeps the
# front end.
cd "$build/data"
exec "$game" skipfrontend "$@"
