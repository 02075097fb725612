#!/usr/bin/env bash
# The layer check: no file of an area includes a header of a higher layer.
#
#   tools/layercheck.sh [source root]    (default: the checkout this script is in)
#
# Layers, lowest first: platform, davade (the engine), physics, dovidaz (the
# framework), game. A lower layer reaches a higher one only through a hook
# (a function pointer with a safe default) that the higher one installs at
# start-up. The exceptions below are the few headers of the framework that
# engine code is built on; each is header-only where the engine uses it, so
# the engine's library still links without the framework. CTest runs this
# (test "layering"); it first checks that it does catch an upward include.
set -euo pipefail

# Including files (a pattern) | included header | why.
QO_LAYER_EXCEPTIONS=(
    "davade/*|dovidaz/Maths/vuvec.h|the framework's vector type, which engine drawing and probe code takes; what the engine calls of it is inline"
    "davade/*|dovidaz/Maths/vumtx.h|the framework's matrix type, which the engine's rotation between two vectors builds; what the engine calls of it is inline"
    "davade/*|dovidaz/Maths/vuscalar.h|the framework's scalar helpers over the engine's angles, header only"
    "davade/qocore/qolisttemplate.h|dovidaz/Memory/MemoryManager.h|the engine's pooled list template takes its nodes from framework memory pools; a template the framework instantiates"
    "davade/qocore/qolistgrid.h|dovidaz/Memory/MemoryManager.h|the list grid keeps its cells in framework memory pools; a template the framework instantiates"
)

# Prints every upward include below the root; returns 1 when there is one.
qo_layer_check() {
    local root=$1 areas=() area
    for area in platform davade physics dovidaz game; do
        [ -d "$root/$area" ] && areas+=("$root/$area")
    done
    [ ${#areas[@]} -gt 0 ] || return 0
    grep -rnE --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.inl' \
        '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](platform|davade|physics|dovidaz|game)/' \
        "${areas[@]}" |
        sed -E "s|^$root/||; s/^([^:]*):([0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]([^>\"]*)[>\"].*/\\1:\\2:\\3/" |
        awk -F: -v exceptions="$(printf '%s\n' "${QO_LAYER_EXCEPTIONS[@]}")" '
            BEGIN {
                rank["platform"] = 0; rank["davade"] = 1; rank["physics"] = 2
                rank["dovidaz"] = 3; rank["game"] = 4
                n = split(exceptions, lines, "\n")
                for (i = 1; i <= n; ++i) {
                    if (split(lines[i], part, "|") < 2) continue
                    pattern[++count] = part[1]; header[count] = part[2]
                }
            }
            # A pattern: "*" matches any run of characters.
            function matches(text, glob,    re) {
                re = glob
                gsub(/[.+?()^$\[\]{}]/, "\\\\&", re)
                gsub(/\*/, ".*", re)
                return text ~ ("^" re "$")
            }
            {
                split($1, path, "/"); split($3, target, "/")
                if (rank[target[1]] <= rank[path[1]]) next
                for (i = 1; i <= count; ++i)
                    if ($3 == header[i] && matches($1, pattern[i])) next
                printf "%s:%s: includes %s, a layer above %s\n", $1, $2, $3, path[1] > "/dev/stderr"
                found = 1
            }
            END { exit found }'
}

# The check must see an upward include, and pass an excepted one.
qo_layer_self_test() {
    local scratch
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' RETURN
    mkdir -p "$scratch/davade/qocore" "$scratch/dovidaz" "$scratch/game"
    printf '#include "dovidaz/Memory/MemoryManager.h"\n' >"$scratch/davade/qocore/qolisttemplate.h"
    printf '#include "davade/qocore/qolisttemplate.h"\n' >"$scratch/dovidaz/ok.cpp"
    if ! qo_layer_check "$scratch" 2>/dev/null; then
        echo "layer check: an excepted include was refused" >&2
        return 1
    fi
    printf '#include "game/levels/GamePause.h"\n' >"$scratch/dovidaz/up.cpp"
    if qo_layer_check "$scratch" 2>/dev/null; then
        echo "layer check: an include of the game from the framework went unseen" >&2
        return 1
    fi
}

root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
qo_layer_self_test
if ! qo_layer_check "$root"; then
    echo "layer check: includes point up a layer (see tools/layercheck.sh)" >&2
    exit 1
fi
echo "layer check: every include points down"
