#!/usr/bin/env bash
# Builds and runs the libFuzzer targets with clang (address and
# undefined-behaviour checks): the keyword reader, the LZ2K and block codecs, the pak
# archives, the shader compiler's front end and its program blobs, the texture
# loaders, the sound-file loaders, the animation decoders, the push blocks' block
# records of older gizmo files (shove_fuzz), the packed integers of front-end texts
# (packedint_fuzz), and every other `fuzz/*_fuzz.cpp` in the tree. Needs clang; not part
# of CI.
#   tools/fuzz.sh [seconds per target] [target ...]   (default 60, all targets)
set -euo pipefail
QO_ROOT=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    while IFS= read -r f; do
        targets+=("$(basename "$f" .cpp)")
    done < <(cd "$QO_ROOT" && git ls-files -- '*/fuzz/*_fuzz.cpp' | sort)
fi
build="$QO_ROOT/build/fuzz"
san="-fsanitize=address,undefined -fno-sanitize-recover=undefined"

if ! command -v clang++ >/dev/null; then
    echo "clang++ is not installed; nothing to fuzz." >&2
    exit 1
fi

cmake -S "$QO_ROOT" -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DQO_FLAVOUR=release -DQO_BUILD_TESTS=OFF -DQO_BUILD_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link $san" >/dev/null
# Every area library: a target may use any of them.
areas=()
for area in platform davade dovidaz physics game; do
    [ -d "$QO_ROOT/$area" ] && areas+=("$area")
done
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target "${areas[@]}"

libs=()
for area in "${areas[@]}"; do
    [ -f "$build/lib$area.a" ] && libs+=("$build/lib$area.a")
done

# The target's own source: <area>/.../fuzz/<target>.cpp.
target_source() {
    (cd "$QO_ROOT" && git ls-files -- "*/fuzz/$1.cpp" | head -n 1 | sed "s|^|$QO_ROOT/|")
}

# Extra sources a target is built with.
extra_sources() {
    case "$1" in
        qopak_fuzz) echo "$QO_ROOT/davade/qofile/tests/qopak_support.cpp" ;;
        qolz2k_fuzz) echo "$QO_ROOT/davade/qofile/tests/qolz2k_support.cpp" ;;
        gizdisk_fuzz | compound_fuzz) echo "$QO_ROOT/game/gizmos/tests/gizfixture_support.cpp" ;;
        wares_fuzz | chardefkeywords_fuzz) echo "$QO_ROOT/game/gizmos/tests/warekit_support.cpp" ;;
        scriptcompile_fuzz) echo "$QO_ROOT/dovidaz/ai/tests/scriptkit.cpp" ;;
    esac
}

# Longest input a target is given.
max_len() {
    case "$1" in
        qolz2k_fuzz) echo 16384 ;;
        charconfig_fuzz) echo 1114112 ;;  # past the 1 MB archive room and the 32 KB and 64 KB text cuts
        charsys_objfile_fuzz) echo 65536 ;;  # the character system's object files whole
        # The content tool's files whole (content_seeds): scenes, archives,
        # textures, collision meshes and level texts reach 100 KB.
        qosceneload_fuzz | qopak_fuzz | qotexload_fuzz | phm_fuzz | leveltext_fuzz) echo 131072 ;;
        pairmoves_fuzz) echo 8192 ;;  # past the cap of 64 short blocks
        gizkinds_fuzz | guifile_fuzz) echo 16384 ;;  # the content tool's gizmo and GUI files whole
        levelblocks_fuzz) echo 131072 ;;  # the content tool's level texts whole
        *) echo 4096 ;;
    esac
}

# The body of a scene file of the version with every array empty.
empty_scene_body() {
    printf 'QO20\0\0\0\'"$1"'\0\0\0\0NTBL\0\0\0\0BNDS'
    head -c 32 /dev/zero
    for t in PART MTLD MTLL MESH VTXD IDXD MBON MPRT MPMT MPMS MTXS INST PSEL ANIM ANMD TRAK FSEQ \
        FKTM FKVL CPUS LMAP DDSC NODE LOCS MRKS LNKS SPCL NARR NARD SCMD SLVL SMTI SCMI \
        SDST SDDS SBND SFLG SFAD ZONE ZPLN ZPRT PRTL PPTS LTSA LTSB LTSC; do
        printf '%s\0\0\0\0' "$t"
    done
    printf 'TANB'
    head -c 16 /dev/zero
    printf 'TSET\0\0\0\0RMAP\0\0\0\0LREC\0\0\0\0EXTB'
    head -c 12 /dev/zero
}

# A 32-bit word, low byte first.
le32() {
    printf "\\$(printf %o $(($1 & 255)))\\$(printf %o $(($1 >> 8 & 255)))\\$(printf %o $(($1 >> 16 & 255)))\\$(printf %o $(($1 >> 24 & 255)))"
}

# A loaded pak image (entries at byte 12) of the name and text pairs given:
# the names after the entry table, each text on 16 bytes.
pak_image() {
    local -a names=() texts=() nameAt=() dataAt=()
    while [ $# -ge 2 ]; do
        names+=("$1")
        texts+=("$2")
        shift 2
    done
    local n=${#names[@]} at i pos
    at=$((12 + 28 * n))
    for ((i = 0; i < n; i++)); do
        nameAt+=("$at")
        at=$((at + ${#names[i]} + 1))
    done
    pos=$at
    for ((i = 0; i < n; i++)); do
        at=$(((at + 15) & ~15))
        dataAt+=("$at")
        at=$((at + ${#texts[i]}))
    done
    le32 $((0x12345678))
    le32 "$n"
    le32 "$at"
    for ((i = 0; i < n; i++)); do
        le32 "${nameAt[i]}"
        le32 "${dataAt[i]}"
        le32 "${#texts[i]}"
        head -c 16 /dev/zero
    done
    for ((i = 0; i < n; i++)); do
        printf '%s\0' "${names[i]}"
    done
    for ((i = 0; i < n; i++)); do
        head -c $((dataAt[i] - pos)) /dev/zero
        printf '%s' "${texts[i]}"
        pos=$((dataAt[i] + ${#texts[i]}))
    done
}

# Starting inputs a target's corpus gets.
seed() {
    local corpus=$1
    case "$2" in
        gizdisk_fuzz)  # a current file: two gizmos, a light-weight section, an instance
            printf '\000\013\000\000\000\007\000\000\000TestGizU\000\000\000\003\000\000\000\002\000\000\000M\000\000\000\005\000\000\000\000\000\300?\005door\000\000\000\200?\000\000\000@\000\000@@\001\002\007\000\000\000\003\004Bob\000\002\006\000\000\000\000\000\300?\006lever\000\000\000\200?\000\000\000@\000\000@@\000\002\007\000\000\000\000\007\000\000\000LiteGiz\014\000\000\000\002\000\000\000\011\000\000\000\010\000\000\000\000\000\000\000\007door_b\000\010TestGiz\000\005door\000\000\000\340@\000\000\000A\000\000\020Ad\000\310\000,\001\001\014\000\017\000\000\000\003\000\000\000c\000\000\000\003\004Ann\000\001\000' >"$corpus/seed1"
            ;;
        ailayer_fuzz)  # the target's own sample scene of each layer, patched at offset 0
            printf '\004\000\000' >"$corpus/seed1"
            printf '\005\000\000' >"$corpus/seed2"
            ;;
        routes_fuzz)  # a route section of version 23: two nodes, a link, a layer, an extra entry, a group
            printf '\27\10\1\1\0\0\127\141\154\153\0\0\0\0\0\0\0\0\0\0\0\0\2\0\1\0\0\1\0\0\0\0\200\0\0\0\0\100\1\0\0\0\200\77\0\0\40\101\1\0\0\0\116\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\100\0\0\200\277\0\0\0\100\1\0\0\0\0\0\0\0\0\0\377\377\1\0\1\0\1\0\0\0\116\0\0\40\101\0\0\0\0\0\0\0\0\0\0\0\100\0\0\200\277\0\0\0\100\1\0\0\0\0\0\0\0\0\0\377\377\1\0\1\0\377\0\0\377\1\1\114\2\1\0\0\0\1\0\1\377\0\0\377\1\1\1\112\1\1\0\0\1\0\1\0' >"$corpus/seed1"
            ;;
        ai2read_fuzz)  # whole files of versions 23 and 7, and 15 with a small AI heap
            printf '\0\27\0\0\0\1\1\0\0\107\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\2\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\200\77\315\314\114\276\315\314\114\76\0\0\0\0\0\0\377\0\0\0\0\0\0\0\0\0\0\0\200\100\0\0\0\0\0\0\0\0\0\0\200\77\315\314\114\276\315\314\114\76\0\0\0\0\0\0\377\0\0\0\0\0\377\377\377\377\0\0\0\0\1\0\0\0\132\157\156\145\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\200\77\0\0\200\77\0\0\200\77\1\0\2\0\1\0\0\0\114\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\200\77\0\0\0\0\0\0\200\77\0\0\0\0\1\0\0\0\0\0\0\0\0\0\5\0\0\0\1\0\0\0\123\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\1\0\0\0\0\1\0\0\0\103\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\107\162\165\156\164\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\4\103\154\165\142\0\0\200\77\0\0\0\0\0\0\200\77\0\0\0\1\1\0\0\0\0\315\314\314\76\315\314\314\76\0\0\0\0\0\0\1\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\1\0\0\0\172\157\156\145\0\0\0\0\0\0\0\0\0\0\0\0\1\0\0\0\114\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\1\0\0\0\123\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\1\0\0\1\0\0\0\0\0\0\0\0\0\0\0\0\132\157\156\145\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\2\0\0\0\101\0\2\0\0\0\101\0\2\0\0\0\101\0\2\0\0\0\101\0\2\0\0\0\101\0\2\0\0\0\101\0\2\0\0\0\101\0\2\0\0\0\101\0\2\0\0\0\101\0\2\0\0\0\101\0\2\0\0\0\101\0\2\0\0\0\101\0\2\0\0\0\101\0\2\0\0\0\101\0\2\0\0\0\101\0\2\0\0\0\101\0\2\0\0\0\101\0\2\0\0\0\101\0\2\0\0\0\101\0\2\0\0\0\101\0\2\0\0\0\101\0\2\0\0\0\101\0\2\0\0\0\101\0\2\0\0\0\101\0\2\0\0\0\101\0\2\0\0\0\101\0\2\0\0\0\101\0\2\0\0\0\101\0\2\0\0\0\101\0\2\0\0\0\101\0\2\0\0\0\101\0\2\0\0\0\101\0\1\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\200\77\0\0\0\100\0\0\0\0\0\0\0\0\0\0\200\77\0\0\200\77\0\0\0\0\3\102\157\170\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\2\0\0\0\7\0\0\0\10\0\0\0' >"$corpus/seed1"
            printf '\0\7\0\0\0\1\1\0\0\107\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\2\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\200\77\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\200\100\0\0\0\0\0\0\0\0\0\0\200\77\0\0\0\0\0\0\0\0\0\0\0\0\377\377\377\377\0\1\0\0\0\132\157\156\145\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\200\77\0\0\200\77\0\0\200\77\1\0\2\0\1\0\0\0\114\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\200\77\0\0\0\0\0\0\200\77\0\0\0\0\1\0\0\0\0\0\0\0\0\0\1\0\0\0\103\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\107\162\165\156\164\0\0\0\0\0\0\0\0\0\0\0\0\0\200\77\0\0\0\0\0\0\200\77\0\0\1\1\0\0\0\0\315\314\314\76\315\314\314\76\0\0\0\0\0\0\1\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\1\0\0\0\172\157\156\145\0\0\0\0\0\0\0\0\0\0\0\0\1\0\0\0\114\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\2\0\0\0\7\0\0\0\10\0\0\0' >"$corpus/seed2"
            printf '\1\17\0\0\0\1\1\0\0\107\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\2\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\200\77\315\314\114\276\315\314\114\76\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\200\100\0\0\0\0\0\0\0\0\0\0\200\77\315\314\114\276\315\314\114\76\0\0\0\0\0\0\0\0\0\0\0\0\377\377\377\377\0\1\0\0\0\132\157\156\145\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\200\77\0\0\200\77\0\0\200\77\1\0\2\0\1\0\0\0\114\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\200\77\0\0\0\0\0\0\200\77\0\0\0\0\1\0\0\0\0\0\0\0\0\0\5\0\0\0\1\0\0\0\103\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\107\162\165\156\164\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\200\77\0\0\0\0\0\0\200\77\0\0\1\1\0\0\0\0\315\314\314\76\315\314\314\76\0\0\0\0\0\0\1\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\1\0\0\0\172\157\156\145\0\0\0\0\0\0\0\0\0\0\0\0\1\0\0\0\114\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\1\0\0\1\0\0\0\0\0\0\0\0\0\0\0\0\132\157\156\145\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\1\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\200\77\0\0\0\100\0\0\0\0\0\0\0\0\0\0\200\77\0\0\200\77\0\0\0\0\3\102\157\170\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\2\0\0\0\7\0\0\0\10\0\0\0' >"$corpus/seed3"
            ;;
        compound_fuzz)  # a template of lever and door and one complex gizmo of it
            printf '\000\004\000\000\000\001\000\000\000\005\107\141\164\145\000\000\000\200\077\000\000\000\000\000\000\000\000\001\000\000\000\002\000\000\000\006\154\145\166\145\162\000\001\000\000\000\005\144\157\157\162\000\000\000\000\000\001\000\000\000\000\100\005\107\141\164\145\000\000\000\000\000\006\143\162\141\156\145\000\000\000\240\100\000\000\000\000\000\000\240\100\000\002\011\000\000\000\000' >"$corpus/seed1"
            ;;
        flowload_fuzz)  # a box of each kind with links, a group, an action line and pruning
            printf '\3Collapse {\nParent 1 0\nChild -1\n}\nFlowBox {\nName "Start"\nx 10\nChild 1\nGizmo {\nType "FuzzGiz"\nName "door"\nStartInvisible\nOutputOnly\n}\nGizmo {\nType "GizTimer"\nName "t"\nTimer 2 1\nRandomTime\n}\n}\nFlowBox {\nParent -1 0\nChild 2\nCondition {\nType Sum 1\nMonitorInputs\n}\n}\nFlowBox {\nParent 1 1\nAction {\nPlaySfx "name=x" \\\n FALSE\n}\n}\n' >"$corpus/seed1"
            printf '\2FlowBox {\nGizmo {\nType "GizRandom"\nName "r"\nNumRandomOutputs 2\nRandomOutputChance 1 50\n}\nGizmo {\nType "QoSpecial"\nName "crate"\n}\n}\n' >"$corpus/seed2"
            ;;
        qofpar_fuzz)
            printf '\0speed 1.5 ; c\nname "Big Door",2\nopen\nvalue $1F 2*(3+4)\nclose\n' >"$corpus/seed1"
            printf '\1\377\376s\0p\0 \0"\0"\0"\0\n\0' >"$corpus/seed2"
            printf '\60\200speed 1.5\nopen\nvalue 2\nclose\nname x\n' >"$corpus/seed3"  # fails halfway
            ;;
        qolz2k_fuzz)
            printf '\0\40the door opens and the door closes and the door opens' >"$corpus/seed1"
            printf '\1\0\0\7LZ2K\0\1\0\0\0\0\0\0' >"$corpus/seed2"
            printf '\336\1\0\0' >"$corpus/seed3"  # codes longer than 16 bits
            ;;
        qoblockcodec_fuzz)
            printf '\20\10the door opens and the door closes and the door opens' >"$corpus/seed1"
            printf '\0\5\2\0Hi' >"$corpus/seed2"  # a stored block
            ;;
        qopak_fuzz)
            printf '\1\1\2\3\4\5\6\7\10\11\12\13\14\15\16\17\20\21\22\23\24\25\26\27\30' >"$corpus/seed1"
            printf '\2\11\2\3\4\15\6\7\10\11\12\13\14\25\16\17\20\21\22\23\24\25\26\27\30' >"$corpus/seed2"
            printf '\5\3\2\3\4\5\6\7\10\11\12\13\14\15\16\17\20\21\22\23\24\25\26\27\30\1\2\3' >"$corpus/seed3"
            ;;
        qoscene_fuzz)
            # An empty scene, then one with a material, a matrix and a short
            # draw list (material, world, jump, end).
            empty_scene_body 7 >"$corpus/seed1"
            {
                printf 'QO20\0\0\0\7\0\0\0\0NTBL\0\0\0\3\0a\0BNDS'
                head -c 32 /dev/zero
                printf 'PART\0\0\0\1'; head -c 28 /dev/zero
                printf 'MTLD\0\0\0\1\0\0\0\1\0\0\0\0\1\0\1\0\1'; head -c 32 /dev/zero
                printf 'MTLL\0\0\0\1\0\0\0\0\377\377\377\377'
                for t in MESH VTXD IDXD MBON MPRT MPMT MPMS; do printf '%s\0\0\0\0' "$t"; done
                printf 'MTXS\0\0\0\1'; head -c 64 /dev/zero
                for t in INST PSEL ANIM ANMD TRAK FSEQ FKTM FKVL; do printf '%s\0\0\0\0' "$t"; done
                printf 'CPUS\0\0\0\4\200\3\0\0\0\0\0\0\203\3\0\0\0\0\0\0\205\1\0\0\0\0\0\1\204\4\0\0\0\0\0\0'
                for t in LMAP DDSC NODE LOCS MRKS LNKS SPCL NARR NARD SCMD SLVL SMTI SCMI SDST SDDS \
                    SBND SFLG SFAD ZONE ZPLN ZPRT PRTL PPTS LTSA LTSB LTSC; do
                    printf '%s\0\0\0\0' "$t"
                done
                printf 'TANB'
                head -c 16 /dev/zero
                printf 'TSET\0\0\0\0RMAP\0\0\0\0LREC\0\0\0\0EXTB'
                head -c 12 /dev/zero
            } >"$corpus/seed2"
            # The empty scene with a character model of one joint.
            {
                empty_scene_body 7
                printf 'CHRMCHDR\0\0\0\1'; head -c 29 /dev/zero
                printf 'CJNT\0\0\0\1'; head -c 128 /dev/zero; printf '\377\0\0'
                printf 'CJMX\0\0\0\1\0'
                for t in CRMP CLOC CLYR CSUB CVTB; do printf '%s\0\0\0\0' "$t"; done
            } >"$corpus/seed3"
            # The scene of the second seed with a character model of one
            # joint named "a" (the name table's) and its one material in
            # slot 3 of the flagged variant: the section's optional chunks.
            {
                cat "$corpus/seed2"
                printf 'CHRMCHDR\0\0\0\1'; head -c 29 /dev/zero
                printf 'CJNT\0\0\0\1'; head -c 128 /dev/zero; printf '\377\0\0'
                printf 'CJMX\0\0\0\1\0'
                for t in CRMP CLOC CLYR CSUB CVTB; do printf '%s\0\0\0\0' "$t"; done
                printf 'CJNM\0\0\0\1\0\0\0\1CMSL\0\0\0\1\3\2'
            } >"$corpus/seed4"
            ;;
        qosceneload_fuzz)
            # The empty scene body of qoscene_fuzz's first seed behind its
            # length, with the trailing word of a version-6 file.
            empty_scene_body 6 >"$corpus/body"
            len=$(stat -c %s "$corpus/body")
            printf "\\$(printf %o $((len >> 24 & 255)))\\$(printf %o $((len >> 16 & 255)))\\$(printf %o $((len >> 8 & 255)))\\$(printf %o $((len & 255)))" >"$corpus/seed1"
            cat "$corpus/body" >>"$corpus/seed1"
            printf '\0\0\0\0' >>"$corpus/seed1"
            rm -f "$corpus/body"
            ;;
        qotexanim_fuzz)  # the first byte: bit 0 compiles into a window
            printf '\0scriptname a\nrate 15 2\nlabel top\ntex 1\ntexr 3\nwait 30 4\nbtex <= 3 top\nend\n' >"$corpus/seed1"
            printf '\1repeat 0 2\ntexadj 1 0 7\ngosub s\nrepend\non 4\ntexadjr 0 2 1 6\nuntiltex = 2\nxref x\nend\nlabel s\nret\n' >"$corpus/seed2"
            ;;
        qotexload_fuzz)  # the first byte picks the loader: a DDS from memory; a set of one entry; a BMP
            dds='DDS |\0\0\0\17\20\0\0\1\0\0\0\1\0\0\0\4\0\0\0\0\0\0\0\1\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0 \0\0\0A\0\0\0\0\0\0\0 \0\0\0\0\0\377\0\0\377\0\0\377\0\0\0\0\0\0\377\0\20\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0@\200\300\377'
            printf "\0$dds" >"$corpus/seed1"
            printf "\2\0\1\0\0\0\1\0\0\0\7\0\0\0\1\0\0\0\0\0\0\0\204\0\0\0\1$dds" >"$corpus/seed2"
            printf '\3BM\106\0\0\0\0\0\0\0\66\0\0\0\50\0\0\0\2\0\0\0\2\0\0\0\1\0\30\0\0\0\0\0\20\0\0\0' >"$corpus/seed3"
            head -c 32 /dev/zero >>"$corpus/seed3"
            ;;
        qobufreader_fuzz)
            # A vertex buffer record: length, flags, count 2, layout {1, 2}, vertices.
            printf '\5\0\0\0\100\0\0\0\100\0\0\0\2\1\0\2\0' >"$corpus/seed1"
            head -c 52 /dev/zero >>"$corpus/seed1"
            printf '\4\0\0\0\20\200\0\0\5\100\0\0\7\0\0\0\11\0\0\0\0' >"$corpus/seed2"  # references
            ;;
        qochunk_fuzz)
            # A chunk of 32 bytes holding one of 16; then a relocatable image.
            printf '\0\1\0\0\0\40\0\0\0\2\0\0\0\20\0\0\0' >"$corpus/seed1"
            head -c 20 /dev/zero >>"$corpus/seed1"
            printf '\0\20\0\0\0\4\0\0\0\0\0\0\0\0\0\0\0\1\0\0\0\360\377\377\377' >"$corpus/seed2"
            ;;
        qoframerecord_fuzz)  # flags byte, then frame times: a good recording, one with a NaN
            printf '\1\211\210\10=\0\0\0?\0\0\200?' >"$corpus/seed1"
            printf '\0\211\210\10=\0\0\300\177' >"$corpus/seed2"
            ;;
        qoformattime_fuzz)  # float and flag byte: 3725.5 s, +inf, NaN
            printf '\0\324hE\5\0\0\200\177\7\0\0\300\177\3' >"$corpus/seed1"
            ;;
        qotext_fuzz)  # flags byte, then a column table, a list and id texts
            printf '\4LABEL,ENGLISH,PLATFORM,TYPE\n1 GEN_YES "Yes [JUMP]",pc,menu\n2 GEN_NO,No,All,menu\n12 ps3 "Caf\351"\n' >"$corpus/seed1"
            printf '\1\377\376L\0A\0B\0E\0L\0 \0E\0N\0G\0L\0I\0S\0H\0 \0P\0L\0A\0T\0F\0O\0R\0M\0 \0T\0Y\0P\0E\0\n\0003\0 \0X\0 \0"\0\254 \0"\0 \0p\0c\0 \0t\0\n\0' >"$corpus/seed2"
            printf '\2\357\273\2772 "[[TAG]] [x" pc\n3 "" \n$7 wii hex\n' >"$corpus/seed3"
            ;;
        shaderfe_fuzz)
            printf '\26sampler2D s : register(s0); float4 k[2] : c1;\nfloat4 main(float2 uv : TEXCOORD0) : COLOR0 {\n  float4 c = tex2D(s, uv) * k[1]; for (int i = 0; i < 2; i++) c.rg += k[i].xy;\n  return c.a > 0.5 ? c : float4(c.rgb, dot(c, 1)); }\n' >"$corpus/seed1"
            printf '\143#define M(a, b) ((a) * (b))\r\n#if defined(A) && A == 1\r\n#include "a.h"\r\n#endif\r\nstruct VertexOutput { \r\n\t#define vpos vout.texcoord0.xy\r\n\tfloat4 p : POSITION;\r\n\tfloat4 texcoord0 : TEXCOORD0_centroid;\r\n};\r\nuniform float4x4 viewProj : register(c0);\r\nVertexOutput vertexProgram(float3 p : POSITION) {\r\n  VertexOutput vout = (VertexOutput)0; vout.p = mul(float4(p, M(1, 2)), viewProj);\r\n  vpos = p.xy; return vout; }\r\n' >"$corpus/seed2"
            printf '\60#include "self.h"\nstatic const float w[3] = {1, 2, 3};\nfloat f(out float x, inout float y) { x = y++; return w[1]; }\n' >"$corpus/seed3"
            printf '\206float4x4 m; row_major float4x3 r[2]; bool b; int i; float4 u : c2;\nfloat4 main(float4 p : POSITION) : POSITION { if (b) p += i; return mul(p, m) + float4(mul(p, r[1]), 1); }\n' >"$corpus/seed4"
            ;;
        shaderpp_fuzz)
            printf '\106#define STATIC static\r\n#pragma qor_declare(attribute, float3, vs_position, semantic_position)\n#pragma qor_declare(varying, float4, varying_position, semantic_position)\n#pragma qor_declare(varying, float2, varying_uv, semantic_default)\n#pragma qor_declare(varying, half3, varying_c, semantic_colorx)\n#pragma qor_declare(uniform vreg4 freg2, float4[], skinMatrix, x)\n#pragma qor_declare(vs_local, float4, vs_p, semantic_default)\n#pragma qor_anchorPoint(uniform)\n#pragma qor_anchorPoint(attribute)\n#pragma qor_anchorPoint(varying)\n#pragma qor_anchorPoint(vs_local)\n#if defined(BUILD_VERTEX_SHADER) && (A || 3 >= 2)\n#pragma qor_use(attribute, vs_position)\n#pragma qor_use(varying, *LAYER0_UVSET)\n#pragma qor_use(uniform, viewProj)\n#pragma qor_use(uniform, skinMatrix)\n#pragma qor_use(vs_local, vs_p)\nx\n#elif !defined(Q)\ny\n#else\nz\n#endif\n#include "common.hlsl"\n' >"$corpus/seed1"
            printf '\1a\n#include "self.hlsl"\n#if ((1 || X) == 1 && !0)\n#pragma qor_showDefine(false)\n#define X "q\n#undef X\n#endif\n' >"$corpus/seed2"
            ;;
        shaderblob_fuzz)
            printf '\0\0' >"$corpus/seed1"                     # the sound blob as it is
            printf '\374\377\0\0\0\0\0\0\0\0\4' >"$corpus/seed2"  # 4 bytes short, size word too
            ;;
        gfxtex_fuzz)  # the first byte picks the call, levels and format
            printf '\0BMF\0\0\0\0\0\0\0006\0\0\0(\0\0\0\2\0\0\0\2\0\0\0\1\0\30\0\0\0\0\0\20\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\377\0\377\0\0\0\377\0\0\377\377\377\0\0' >"$corpus/seed1"  # BMP, 24 bits
            printf '\1\0\0\12\0\0\0\0\0\0\0\0\0\2\0\2\0 (\202\1\2\3\377\0\11\10\7\200' >"$corpus/seed2"  # TGA, run-length
            printf '\5DDS |\0\0\0\7\20\2\0\4\0\0\0\4\0\0\0\0\0\0\0\0\0\0\0\3\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0 \0\0\0\4\0\0\0DXT1\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\10\20@\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\370\37\0U\252U\252\0\370\37\0U\252U\252\0\370\37\0U\252U\252' >"$corpus/seed3"  # DDS, DXT1 with mipmaps
            printf '@DDS |\0\0\0\7\20\2\0\1\0\0\0\1\0\0\0\0\0\0\0\0\0\0\0\1\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0 \0\0\0A\0\0\0\0\0\0\0 \0\0\0\0\0\377\0\0\377\0\0\377\0\0\0\0\0\0\377\10\20@\0\0\376\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\1\2\3\4\5\6\7\10\11\12\13\14\15\16\17\20\21\22\23\24\25\26\27' >"$corpus/seed4"  # DDS cube
            printf '\10\211PNG\15\12\32\12\0\0\0\15IHDR\0\0\0\2\0\0\0\2\10\6\0\0\0r\266\15$\0\0\0\27IDATx\332c\370\317\300\360\37\10\33\30\200\264\303\377\377\377\31\0@\30\7\272^B\221#\0\0\0\0IEND\256B`\202' >"$corpus/seed5"  # PNG
            printf '\20\377\330\377\340\0\20JFIF\0\1\1\0\0\1\0\1\0\0\377\333\0C\0\20\13\14\16\14\12\20\16\15\16\22\21\20\23\30(\32\30\26\26\0301#\45\35(:3=<9387@H\134N@DWE78PmQW_bghg>Mqypdx\134egc\377\333\0C\1\21\22\22\30\25\30/\32\32/cB8Bcccccccccccccccccccccccccccccccccccccccccccccccccc\377\300\0\21\10\0\10\0\10\3\1"\0\2\21\1\3\21\1\377\304\0\25\0\1\1\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\4\377\304\0\30\20\1\0\3\1\0\0\0\0\0\0\0\0\0\0\0\0\0\4\5"1\377\304\0\25\1\1\1\0\0\0\0\0\0\0\0\0\0\0\0\0\0\2\3\377\304\0\33\21\0\2\1\5\0\0\0\0\0\0\0\0\0\0\0\0\3\4\0\1\22\23!1\377\332\0\14\3\1\0\2\21\3\21\0?\0\226\5\0472\2\45`\227v4Z.\32n\177\377\331' >"$corpus/seed6"  # JPEG
            ;;
        edstream_fuzz)
            printf '\0\27\0\0\0\13\0\0\0StreamInfo\0\22\0\0\0\22\0\0\0\6\0\0\0Level\0\5\0\0\0hero\0' >"$corpus/seed1"
            printf '\1\27\0\0\0\13\0\0\0StreamInfo\0\22\0\0\0\250\10\50\200' >"$corpus/seed2"
            ;;
        edobjectfile_fuzz)  # the first byte picks version 18; a lamp with a bulb, then a described class
            printf '\15\1\0\0\0\300\0\0\0\5\0\0\0OLST\0\2\0\1\0\257\0\0\0\5\0\0\0MOBJ\0\7\0\0\0\1\20\0\0\0\4\0\0\0PRM\0\11\0\0\0\7\0\0\0\5\0\0\0Hall\0\220\3\0\1\0\2\0\3\0\1\0\0\20 \1\0\0\200?\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\200?\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\200?\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\200?\11\0\0\0-\0\0\0\5\0\0\0OLST\0\0\0\1\0\34\0\0\0\5\0\0\0MOBJ\0\0\0\0\0\0\5\0\0\0Left\0\200' >"$corpus/seed1"
            printf '\15_\0\0\0\6\0\0\0Class\0\10\0\0\0OldLamp\0E\0\0\0\6\0\0\0Types\0\2\0\0\0\5\0\0\0\5\0\0\0Name\0\0\0\0\0 \0\0\0\2\0\0\0\4\0\0\0\6\0\0\0Power\0\0\0\0\0\0\0\0\0\0\0\0\0\1\0\0\0002\0\0\0\5\0\0\0OLST\0\0\0\1\0!\0\0\0\5\0\0\0MOBJ\0\0\0\0\0\0\7\0\0\0Cellar\0\0\0\0@' >"$corpus/seed2"
            ;;
        leveleditor_fuzz)  # version 17: a lamp under its old name and an unknown class, stubs on; version 11 with an animation
            printf '\001\027\000\000\000\013\000\000\000StreamInfo\000\021\000\000\000\025\000\000\000\011\000\000\000FileInfo\000\005\000\000\000\023\000\000\000\011\000\000\000Settings\000xx\214\002\000\000\010\000\000\000Editors\000\002\000\000\000f\002\000\000\015\000\000\000Class Editor\000\265\000\000\000\011\000\000\000TypeList\000\006\000\000\000\032\000\000\000\005\000\000\000Type\000\005\000\000\000Char\000\001\000\000\000\033\000\000\000\005\000\000\000Type\000\006\000\000\000Short\000\002\000\000\000\031\000\000\000\005\000\000\000Type\000\004\000\000\000Int\000\004\000\000\000\033\000\000\000\005\000\000\000Type\000\006\000\000\000Int64\000\010\000\000\000\033\000\000\000\005\000\000\000Type\000\006\000\000\000Float\000\004\000\000\000\034\000\000\000\005\000\000\000Type\000\007\000\000\000String\000\377\377\377\377,\001\000\000\012\000\000\000ClassList\000\002\000\000\000~\000\000\000\006\000\000\000Class\000\010\000\000\000OldLamp\000d\000\000\000\006\000\000\000Types\000\003\000\000\000\002\000\000\000\013\000\000\000Attributes\000\000\000\000\000\000\000\000\000\001\000\000\000\005\000\000\000\005\000\000\000Name\000\004\000\000\000 \000\000\000\002\000\000\000\004\000\000\000\006\000\000\000Power\000$\000\000\000\000\000\000\000\000\000\000\000\230\000\000\000\006\000\000\000Class\000\006\000\000\000Ghost\000\200\000\000\000\006\000\000\000Types\000\004\000\000\000\002\000\000\000\013\000\000\000Attributes\000\000\000\000\000\000\000\000\000\001\000\000\000\005\000\000\000\005\000\000\000Name\000\004\000\000\000 \000\000\000\002\000\000\000\004\000\000\000\006\000\000\000Power\000$\000\000\000\000\000\000\000\000\000\000\000\002\000\000\000\010\000\000\000Mystery\000(\000\000\000\000\000\000\000\000\000\000\000\002\000\000\0004\000\000\000\005\000\000\000OLST\000\000\000\001\000#\000\000\000\005\000\000\000MOBJ\000\000\000\000\000\000\000\000\000\000\005\000\000\000Hall\000\000\000\000?8\000\000\000\005\000\000\000OLST\000\001\000\001\000\047\000\000\000\005\000\000\000MOBJ\000\000\000\000\000\000\000\000\000\000\005\000\000\000Hall\000\000\000\000?\007\000\000\000\022\000\000\000\006\000\000\000Other\000\001\000\000\000' >"$corpus/seed1"
            printf '\000\027\000\000\000\013\000\000\000StreamInfo\000\013\000\000\000\011\001\000\000\010\000\000\000Editors\000\001\000\000\000\365\000\000\000\015\000\000\000Class Editor\000\224\000\000\000\012\000\000\000ClassList\000\001\000\000\000~\000\000\000\006\000\000\000Class\000\010\000\000\000OldLamp\000d\000\000\000\006\000\000\000Types\000\003\000\000\000\002\000\000\000\013\000\000\000Attributes\000\000\000\000\000\000\000\000\000\001\000\000\000\005\000\000\000\005\000\000\000Name\000\004\000\000\000 \000\000\000\002\000\000\000\004\000\000\000\006\000\000\000Power\000$\000\000\000\000\000\000\000\000\000\000\000\001\000\000\000H\000\000\000\013\000\000\000ObjectList\000\010\000\000\000OldLamp\000\001\000\000\000\045\000\000\000\007\000\000\000Object\000\000\000\000\000\000\000\000\000\000\005\000\000\000Hall\000\000\000\000?P\000\000\000\013\000\000\000Animations\000\001\000\000\0005\000\000\000\012\000\000\000Animation\000\000\000\200?\000\000\200?\000\000\000\000\006\000\000\000Swing\000\005\000\000\000Lamp\000\000\000\000\000\000\000\000\000' >"$corpus/seed2"
            printf '\001\027\000\000\000\013\000\000\000StreamInfo\000\022\000\000\000H\001\000\000\010\000\000\000Editors\000\001\000\000\0004\001\000\000\015\000\000\000Class Editor\000b\000\000\000\011\000\000\000TypeList\000\003\000\000\000\032\000\000\000\005\000\000\000Type\000\005\000\000\000Char\000\001\000\000\000\032\000\000\000\005\000\000\000Type\000\005\000\000\000Int*\000\004\000\000\000\031\000\000\000\005\000\000\000Type\000\004\000\000\000Int\000\004\000\000\000\212\000\000\000\012\000\000\000ClassList\000\001\000\000\000t\000\000\000\006\000\000\000Class\000\005\000\000\000Knot\000]\000\000\000\006\000\000\000Types\000\003\000\000\000\002\000\000\000\006\000\000\000Count\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\005\000\000\000Self\000\010\000\000\000\000\000\000\000\000\000\000\200\001\000\000\000\004\000\000\000Odd\000\020\000\000\000\000\000\000\000\000\000\000\000\001\000\000\000/\000\000\000\005\000\000\000OLST\000\000\000\001\000\036\000\000\000\005\000\000\000MOBJ\000\000\000\000\000\000\007\000\000\000\011\000\000\000\003\000\000\000' >"$corpus/seed3"  # a class holding itself; a type named "Int*"
            printf '\000\027\000\000\000\013\000\000\000StreamInfo\000\022\000\000\000\025\000\000\000\011\000\000\000FileInfo\000\005\000\000\000r\000\000\000\012\000\000\000Resources\000\010\000\000\000TAVITWO\000\003\000\000\000.\000\000\000\011\000\000\000Resource\000\006\000\000\000Level\000\015\000\000\000levels\134a.gsc\000\001\001"\000\000\000\011\000\000\000Resource\000\001\000\000\000\000\006\000\000\000x.gsc\000\000\000\024\000\000\000\010\000\000\000Editors\000\000\000\000\000' >"$corpus/seed4"  # "Resources": a scene record, one with an empty name, a count past the records
            ;;
        qosoundfile_fuzz)  # a mono 16-bit wave file; an xWMA file with a packet table
            printf 'RIFF\60\0\0\0WAVEfmt \22\0\0\0\1\0\1\0\42\126\0\0\104\254\0\0\2\0\20\0\0\0data\4\0\0\0\1\0\376\377' >"$corpus/seed1"
            printf 'RIFF\100\0\0\0XWMAfmt \50\0\0\0\141\1\2\0\104\254\0\0\240\17\0\0\266\10\20\0\26\0' >"$corpus/seed2"
            head -c 22 /dev/zero >>"$corpus/seed2"
            printf 'dpds\10\0\0\0\0\20\0\0\0\40\0\0data\4\0\0\0abcd' >>"$corpus/seed2"
            ;;
        anim_fuzz)  # a checked sampled animation (codes 6, 7, 11, constants), a keyed one; chained,
                    # table and keyed blocks in both byte orders
            printf '\60\111\116\101\2\0\6\0\54\0\6\0\11\0\0\0\0\0\0\0\0\0\0\0\14\1\0\0\0\0\0\0\0\0\200\77\164\0\0\0\110\0\0\0\120\0\0\0\210\0\0\0\204\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\3\0\11\0\0\0\0\0\7\0\13\0\20\0\6\0\21\0\16\0\17\0\17\0\17\0\16\0\16\0\16\0\16\0\16\0\16\0\13\0\17\0\20\0\12\327\43\74\0\0\0\0\0\0\200\77\0\0\0\0\3\10\0\0\1\0\1\320\320\107\377\17\0\0\0\0\0\0\200\77\0\0\0\100\0\0\100\100\12\1\365\37\0\0\200\77\0\0\200\77\0\0\0\100\0\0\0\100\204\3\5\200\6\0\7\0\0\0\200\100\0\0\240\100\0\0\300\100\0\0\340\100\310\205\161\40\0\0\100\100\0\0\100\100\0\0\200\100\0\0\200\100\50\0\0\0\0\0\0\0\0\0\0\101\0\0\20\101\0\0\40\101\0\0\60\101\36\0\0\0\0\0\240\100\0\0\240\100\0\0\300\100\0\0\300\100' >"$corpus/seed1"
            printf '\0\0\40\102\2\0\3\0\2\0\20\1\30\0\0\0\60\0\0\0\66\0\0\0\70\0\0\0\204\0\0\0\250\0\0\0\0\0\40\100\0\0\200\77\324\0\0\0\1\3\4\0\0\1\1\10\110\0\0\0\120\0\0\0\124\0\0\0\3\0\0\0\1\4\0\0\4\0\0\0\0\0\2\0\0\0\200\77\315\314\314\75\0\0\0\0\0\0\0\0\0\0\60\101\253\252\52\75\0\0\40\101\0\0\200\77\0\0\14\102\0\0\0\0\0\0\200\100\0\0\0\0\224\0\0\0\234\0\0\0\240\0\0\0\1\0\0\0\20\0\0\0\0\0\0\0\0\0\1\0\0\0\0\100\0\0\0\0\270\0\0\0\300\0\0\0\304\0\0\0\1\0\0\0\4\0\0\0\0\0\0\0\0\0\1\0\0\0\100\100\0\0\0\0\0\0\0\0\0\0\0\0\344\0\0\0\354\0\0\0\360\0\0\0\2\0\0\0\2\0\0\0\100\0\0\0\0\0\1\0\0\0\0\100\311\147\335\74\0\0\200\77\0\0\0\0\0\0\34\102\0\0\0\0\0\0\100\100\0\0\0\0' >"$corpus/seed2"
            printf '\66\111\116\101\1\0\4\0\34\0\4\0\4\0\0\0\0\0\0\0\0\0\0\0\250\0\0\0\0\0\0\0\0\0\200\77\134\0\0\0\110\0\0\0\120\0\0\0\154\0\0\0\244\0\0\0\0\0\0\0\250\0\0\0\0\0\0\0\0\0\0\0\144\0\0\100\200\77\0\0\7\0\10\0\13\0\20\0\0\0\0\0\12\327\43\74\0\0\0\0\0\0\0\0\0\0\0\0\12\0\0\360\144\360\310\360\0\1\2\0\0\0\0\0\0\0\200\77\0\0\0\100\0\0\100\100\240\17\0\0\0\0\0\0\0\0\0\0\0\0\200\100\0\0\240\100\0\0\300\100\0\0\340\100\0\0\0\0\66\111\116\101\1\0\4\0\34\0\4\0\4\0\0\0\0\0\0\40\0\0\0\0\244\0\0\0\0\0\0\0\0\0\200\77\130\0\0\0\110\0\0\0\120\0\0\0\150\0\0\0\240\0\0\0\0\0\0\0\244\0\0\0\0\0\0\0\0\0\0\0\144\0\0\100\200\77\0\0\7\0\10\0\13\0\20\0\12\327\43\74\0\0\0\0\0\0\0\0\0\0\0\0\12\0\0\360\144\360\310\360\0\1\2\0\0\0\40\101\0\0\60\101\0\0\100\101\0\0\120\101\240\17\0\0\0\0\0\0\0\0\0\0\0\0\140\101\0\0\160\101\0\0\200\101\0\0\210\101\0\0\0\0\66\111\116\101\1\0\4\0\34\0\4\0\4\0\0\0\0\3\0\20\0\0\0\0\254\0\0\0\0\0\0\0\0\0\200\77\140\0\0\0\110\0\0\0\124\0\0\0\160\0\0\0\250\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\144\0\0\100\200\77\0\0\0\0\300\77\7\0\10\0\13\0\20\0\0\0\0\0\12\327\43\74\0\0\0\0\0\0\0\0\0\0\0\0\12\0\0\360\144\360\310\360\0\1\2\0\0\0\240\101\0\0\250\101\0\0\260\101\0\0\270\101\240\17\0\0\0\0\0\0\0\0\0\0\0\0\300\101\0\0\310\101\0\0\320\101\0\0\330\101\0\0\0\0' >"$corpus/seed3"  # a chain of three
            printf '\101\116\111\66\0\1\0\4\0\34\0\4\0\4\0\0\0\0\0\0\0\0\0\0\0\0\0\250\0\0\0\0\77\200\0\0\0\0\0\134\0\0\0\110\0\0\0\120\0\0\0\154\0\0\0\244\0\0\0\0\0\0\0\250\0\0\0\0\0\0\0\0\0\144\100\0\77\200\0\0\0\7\0\10\0\13\0\20\0\0\0\0\74\43\327\12\0\0\0\0\0\0\0\0\0\0\0\0\360\0\0\12\360\310\360\144\0\2\1\0\0\0\0\0\77\200\0\0\100\0\0\0\100\100\0\0\0\0\17\240\0\0\0\0\0\0\0\0\100\200\0\0\100\240\0\0\100\300\0\0\100\340\0\0\0\0\0\0\101\116\111\66\0\1\0\4\0\34\0\4\0\4\0\0\0\0\0\40\0\0\0\0\0\0\0\244\0\0\0\0\77\200\0\0\0\0\0\130\0\0\0\110\0\0\0\120\0\0\0\150\0\0\0\240\0\0\0\0\0\0\0\244\0\0\0\0\0\0\0\0\0\144\100\0\77\200\0\0\0\7\0\10\0\13\0\20\74\43\327\12\0\0\0\0\0\0\0\0\0\0\0\0\360\0\0\12\360\310\360\144\0\2\1\0\101\40\0\0\101\60\0\0\101\100\0\0\101\120\0\0\0\0\17\240\0\0\0\0\0\0\0\0\101\140\0\0\101\160\0\0\101\200\0\0\101\210\0\0\0\0\0\0\101\116\111\66\0\1\0\4\0\34\0\4\0\4\0\0\0\3\0\20\0\0\0\0\0\0\0\254\0\0\0\0\77\200\0\0\0\0\0\140\0\0\0\110\0\0\0\124\0\0\0\160\0\0\0\250\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\144\100\0\77\200\0\0\77\300\0\0\0\7\0\10\0\13\0\20\0\0\0\0\74\43\327\12\0\0\0\0\0\0\0\0\0\0\0\0\360\0\0\12\360\310\360\144\0\2\1\0\101\240\0\0\101\250\0\0\101\260\0\0\101\270\0\0\0\0\17\240\0\0\0\0\0\0\0\0\101\300\0\0\101\310\0\0\101\320\0\0\101\330\0\0\0\0\0\0' >"$corpus/seed4"  # the chain in the other byte order
            printf '\70\111\116\101\1\0\4\0\34\0\4\0\4\0\0\0\0\0\0\0\0\0\0\0\250\0\0\0\0\0\0\0\0\0\200\77\134\0\0\0\110\0\0\0\120\0\0\0\154\0\0\0\244\0\0\0\0\0\0\0\114\1\0\0\134\1\0\0\0\0\0\0\144\0\0\100\200\77\0\0\7\0\10\0\13\0\20\0\0\0\0\0\12\327\43\74\0\0\0\0\0\0\0\0\0\0\0\0\12\0\0\360\144\360\310\360\0\1\2\0\0\0\0\0\0\0\200\77\0\0\0\100\0\0\100\100\240\17\0\0\0\0\0\0\0\0\0\0\0\0\200\100\0\0\240\100\0\0\300\100\0\0\340\100\0\0\0\0\70\111\116\101\1\0\4\0\34\0\4\0\4\0\0\0\0\0\0\40\0\0\0\0\244\0\0\0\0\0\0\0\0\0\200\77\130\0\0\0\110\0\0\0\120\0\0\0\150\0\0\0\240\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\144\0\0\100\200\77\0\0\7\0\10\0\13\0\20\0\12\327\43\74\0\0\0\0\0\0\0\0\0\0\0\0\12\0\0\360\144\360\310\360\0\1\2\0\0\0\40\101\0\0\60\101\0\0\100\101\0\0\120\101\240\17\0\0\0\0\0\0\0\0\0\0\0\0\140\101\0\0\160\101\0\0\200\101\0\0\210\101\0\0\0\0\2\0\0\0\124\1\0\0\0\0\0\0\250\0\0\0\3\0\1\0\10\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\1\0\0\0\64\0\0\0\74\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\1\2\3\4\5\6\7\10\60\111\116\101\1\0\4\0\34\0\4\0\4\0\0\0\0\0\0\0\0\0\0\0\250\0\0\0\0\0\0\0\0\0\200\77\134\0\0\0\110\0\0\0\120\0\0\0\154\0\0\0\244\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\144\0\0\100\200\77\0\0\7\0\10\0\13\0\20\0\0\0\0\0\12\327\43\74\0\0\0\0\0\0\0\0\0\0\0\0\12\0\0\360\144\360\310\360\0\1\2\0\0\0\360\101\0\0\370\101\0\0\0\102\0\0\4\102\240\17\0\0\0\0\0\0\0\0\0\0\0\0\10\102\0\0\14\102\0\0\20\102\0\0\24\102\0\0\0\0' >"$corpus/seed5"  # a table block with a nested animation
            printf '\101\116\111\70\0\1\0\4\0\34\0\4\0\4\0\0\0\0\0\0\0\0\0\0\0\0\0\250\0\0\0\0\77\200\0\0\0\0\0\134\0\0\0\110\0\0\0\120\0\0\0\154\0\0\0\244\0\0\0\0\0\0\1\114\0\0\1\134\0\0\0\0\0\144\100\0\77\200\0\0\0\7\0\10\0\13\0\20\0\0\0\0\74\43\327\12\0\0\0\0\0\0\0\0\0\0\0\0\360\0\0\12\360\310\360\144\0\2\1\0\0\0\0\0\77\200\0\0\100\0\0\0\100\100\0\0\0\0\17\240\0\0\0\0\0\0\0\0\100\200\0\0\100\240\0\0\100\300\0\0\100\340\0\0\0\0\0\0\101\116\111\70\0\1\0\4\0\34\0\4\0\4\0\0\0\0\0\40\0\0\0\0\0\0\0\244\0\0\0\0\77\200\0\0\0\0\0\130\0\0\0\110\0\0\0\120\0\0\0\150\0\0\0\240\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\144\100\0\77\200\0\0\0\7\0\10\0\13\0\20\74\43\327\12\0\0\0\0\0\0\0\0\0\0\0\0\360\0\0\12\360\310\360\144\0\2\1\0\101\40\0\0\101\60\0\0\101\100\0\0\101\120\0\0\0\0\17\240\0\0\0\0\0\0\0\0\101\140\0\0\101\160\0\0\101\200\0\0\101\210\0\0\0\0\0\0\0\2\0\0\0\0\1\124\0\0\0\0\0\0\0\250\0\3\0\1\0\0\0\10\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\1\0\0\0\0\0\64\0\0\0\74\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\4\3\2\1\10\7\6\5\101\116\111\60\0\1\0\4\0\34\0\4\0\4\0\0\0\0\0\0\0\0\0\0\0\0\0\250\0\0\0\0\77\200\0\0\0\0\0\134\0\0\0\110\0\0\0\120\0\0\0\154\0\0\0\244\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\144\100\0\77\200\0\0\0\7\0\10\0\13\0\20\0\0\0\0\74\43\327\12\0\0\0\0\0\0\0\0\0\0\0\0\360\0\0\12\360\310\360\144\0\2\1\0\101\360\0\0\101\370\0\0\102\0\0\0\102\4\0\0\0\0\17\240\0\0\0\0\0\0\0\0\102\10\0\0\102\14\0\0\102\20\0\0\102\24\0\0\0\0\0\0' >"$corpus/seed6"  # the table block in the other byte order
            printf '\0\0\0\4\102\40\0\0\0\2\0\3\0\2\1\120\0\0\0\30\0\0\0\60\0\0\0\66\0\0\0\70\0\0\0\164\0\0\0\240\0\0\0\304\0\0\0\340\0\0\1\34\1\2\3\4\5\6\0\0\0\0\0\110\0\0\0\120\0\0\0\124\0\0\0\2\0\0\4\1\0\0\0\0\0\0\0\2\77\200\0\0\75\314\314\315\0\0\0\0\0\0\0\0\101\60\0\0\0\0\0\0\101\40\0\0\77\200\0\0\0\0\0\204\0\0\0\214\0\0\0\220\0\0\0\2\0\20\0\1\0\0\0\0\0\0\0\2\77\0\0\0\77\0\0\0\0\4\0\0\0\24\0\24\0\0\0\260\0\0\0\270\0\0\0\274\0\0\0\1\0\0\0\20\0\0\0\0\0\0\0\1\100\0\0\0\0\0\0\0\0\0\0\324\0\0\0\334\0\0\0\340\0\0\0\2\0\0\0\4\0\0\0\4\0\0\0\1\0\0\0\360\0\0\0\370\0\0\0\374\0\0\0\2\0\0\0\1\0\0\0\1\0\0\0\1\77\200\0\0\76\200\0\0\102\310\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\100\0\0\0\40\0\0\0\0\1\54\0\0\1\64\0\0\1\70\0\0\0\2\0\0\1\1\0\0\0\0\0\0\0\2\77\200\0\0\77\200\0\0\0\0\0\0\101\0\0\0\0\1\0\0\0\3\0\1' >"$corpus/seed7"  # keyed kinds 1 to 6 of the other byte order at offset 4
            ;;
        qofont_fuzz)  # an "ft2" font with one glyph, one map entry and one kerning pair; a ".qfn" record
            printf 'FT2\0\0\0\0\0\0\0\0\0\101\200\0\0\101\100\0\0\100\200\0\0\77\200\0\0\0\0\0\1\0\0\0\1\0\0\0\1\0\0\0\0\0\0\0\0\100\240\0\0\0\101\0\0\0\0\0\0\277\200\0\0\0\0\0\0' >"$corpus/seed1"
            printf '\0\0\0\0\2\0\0\0\0\0\0\0\1\0\0\0\1\0\0\0\0\0\200\101\0\0\100\101\0\0\200\100\0\0\0\0\0\0\200\77\0\0\0\0\0\0\0\0\0\0\0\0\114\0\0\0\130\0\0\0' >"$corpus/seed2"
            head -c 24 /dev/zero >>"$corpus/seed2"
            printf '\0\0\240\100\101\0\0\0' >>"$corpus/seed2"
            printf 'DDS |\0\0\0\17\20\0\0\1\0\0\0\1\0\0\0\4\0\0\0\0\0\0\0\1\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0 \0\0\0A\0\0\0\0\0\0\0 \0\0\0\0\0\377\0\0\377\0\0\377\0\0\0\0\0\0\377\0\20\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0@\200\300\377' >"$corpus/seed3"  # a 1 x 1 DDS glyph texture
            ;;
        charsys_objfile_fuzz)  # a valid project file and valid definition and set files as they are
            printf '\5' >"$corpus/seed1"
            printf '\4' >"$corpus/seed2"
            ;;
        gameanimdata_fuzz)  # a valid set file with game anim data as it is
            printf '\1' >"$corpus/seed1"
            ;;
        charconfig_fuzz)  # an archive of a definition and a redirect to it; a text of its own
            {
                printf '\1'
                pak_image 'chars\hero\Hero.txt' $'walk_speed 3\nsuper_hat_obj cap\n' \
                    'chars\hero\Side.txt' $'txt_file Hero\nwalk_speed 2\n'
            } >"$corpus/seed1"
            printf '\0txt_file Side\nwalk_speed 3\n' >"$corpus/seed2"
            ;;
        pairmoves_fuzz)  # room for more than the cap; 66 blocks, then a cut region of 2
            {
                printf '\377'
                for ((i = 0; i < 66; i++)); do
                    printf 'specialmove_start\nname a\nattacker all action a\nvictim all action b\nspecialmove_end\n'
                done
            } >"$corpus/seed1"
            printf '\2specialmove_start\nattacker all action a\nvictim all except all action b\nspecialmove_end\n' >"$corpus/seed2"
            ;;
        wares_fuzz)  # every block and keyword kind, a copy of a loaded type and a reference
            printf 'item_type Sword\n{\nobj s\nsword\nplug_id 16\nhold_locator\n{\nlocator right_hand\nmaya_rot 90 45 -10\nalso_occupies belt\n}\n}\nitem_type Lamp\n{\ngun\nputaway_locator\n{\nlocator back\n}\nputaway_locator\n{\nlocator hip\n}\nputaway_locator\n{\nlocator root\n}\n}\nitem_type Copy\n{\nobj c\nreference Sword\nreference Club\nexplode_proximity 2.5\nstreak_offset 1 2 3\nfight1_action a\nsfx_pickup b\n}\n' >"$corpus/seed1"
            ;;
        gizkinds_fuzz)  # each variant's sample file as it is
            printf '\4\0\0' >"$corpus/seed1"
            printf '\5\0\0' >"$corpus/seed2"
            printf '\6\0\0' >"$corpus/seed3"
            ;;
        vehicledata_fuzz)  # a set-up of a wheel, an emitter and a shape; a damage class
            printf '\0VEHICLETYPE BIKE\nWHEELBASE 2.4\nWHEELSTART a\n LOCALPOS -1 0 1\n STEERING 0.5\n WHEELSPECIAL tyre\nWHEELEND\nEMITTERSTART dust\n LOCALPOS 0.5 -0.25 1.9\n EMITRATE_MINMAX 5 40\nEMITTEREND\nADDSHAPE 1 2 3 4 1\n' >"$corpus/seed1"
            printf '\1DAMAGECLASS 4\n RESPAWNCOST 2\n DAMAGECLASSMASK 7\n SUPERVEHICLE true\n IMPACTKNOCKOUTCLASSMASK_INC 3\nDAMAGECLASSEND\n' >"$corpus/seed2"
            ;;
        levelblocks_fuzz)  # a magic sound block and a plank chain line
            printf '<magicsfx>\nmagicsfx_start\nmagicname rock\nprocesssfx hum\ncompletesfx clunk\nmagicsfx_end\nforcesfx_start\nforcename crate\nreturnsfx hum\nforcesfx_end\n</magicsfx>\n<plankchains>\nplank post 3 0.3 4 9 0.3 4 1.2 10 0.2 0.1 -0.004 2 0.55 0.8 3\n</plankchains>\n' >"$corpus/seed1"
            ;;
        scriptcompile_fuzz)  # a level script deriving from the other, a reference to the global one
            printf 'PARAM 0 Speed 2\nCONST Far 20\nDERIVEFROMSCRIPT\n{\nScript=Helper\nSource=Level\n}\nCONDITIONMACRO Near\n{\nIF KitValue 0 < Far goto Run\n}\nSTATE Base\n{\nCONDITIONS\n{\nNear\nIF KitParse far > 3 goto Run\n}\n}\nSTATE Run\n{\nACTIONS\n{\nKitAct one two\nKitWait\n}\n}\n\377REFERENCESCRIPT\n{\nScript=default\nReturnState=Idle\nSource=Global\nCONDITIONS\n{\nIF KitValue 1 > 0 goto Idle\n}\n}\nSTATE Idle\n{\n}\n\377STATE Idle\n{\n}\n' >"$corpus/seed1"
            for f in "$QO_ROOT"/data/scripts/*.scp; do cp "$f" "$corpus/data-$(basename "$f")"; done
            ;;
        cutscenefile_fuzz)  # subtitles, a map overlay, hidden gizmos and specials, a level to go to; the two tables
            printf '\0fpsec 30\nsubtitle 10 40 hello\nsubtitle 50 90 again\nmap_overlay 1 2 3\ndont_draw_gizmo door\ndont_draw_special rock\ncutsceneplayerobj 0 hat\ngoto_level Yard\nskip_to_level_destdoor Yard gate\ntex_anim 1 water\nnext_cut_scene Outro\n' >"$corpus/seed1"
            printf '\1cutscene\nfolder cut\nname Intro\nlevel 2\ndoor gate\nseen_bit 3\nalways_load\ncutscene_end\ncutscene\nname Lost\n\377cutscene\nfolder cut\\Sub\nname Bell\nlevel Yard\ngoto_level 1\nmusic_track 4\nnot_in_level\ncutscene_end\n' >"$corpus/seed2"
            ;;
        vfxdata_fuzz)  # an effect of every command and a beam, editable; placements of it
            printf '\1Begin glow\n  Move 1 2 3\n  Flags 4\n  Special "lightBlob" 2 0.5 0.5 0 1 2 0 0 0 90 0 0 0 0 5 5 0 0 0 0 0 0 0 0 2 3 1\n  Wait 0.5\n  SFX thud 0.8\n  VFX later 1\n  Callback boom 2\nEnd\nBegin later\n  WaitUntil 1.25\n  Special other 0 0 0 0\nEnd\nBEAM_BEGIN arc\n  BEAM_STARTWIDTH 0.4\nBEAM_END\n' >"$corpus/seed1"
            printf '\2Begin glow\n  Move 1 2 3\nEnd\n\377Begin_inst a\nVFX glow\nMatrix 1 0 0 0 0 1 0 0 0 0 1 0 5 0 5 1\nEnd_inst\nBegin_inst b\nVFX none\n' >"$corpus/seed2"  # placements, the last left open
            ;;
        potiontable_fuzz)  # two potions, one of five ingredients, a time of none
            printf '; potions\nNAME Frog\nIngredient Puffball 2\nIngredient Reed 300\ntime 12.5\nname Glow\ningredient a 1\ningredient b 0\ningredient c -4\ningredient d 9\ningredient e 1\ntime -1\n' >"$corpus/seed1"
            ;;
        charpivots_fuzz)  # entries of the list's characters, a locator out of range, an unknown name
            printf 'character Ava action idle locator 3 start_frame 2 end_frame 9.5\ncharacter Bo action walk locator 50\ncharacter Nobody action idle\ncharacter Cid action run start_frame inf\n' >"$corpus/seed1"
            ;;
        emitteranims_fuzz)  # version 6: the animated instance with two entries (one unknown) and an event, the other with a burst
            printf '\6\0\0\0\2\0\0\0\167\150\145\145\154\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\2\0\0\0\1\0\0\0\0\0\0\0\3\0\0\0\0\0\200\100\0\0\0\77\164\145\163\164\60\61\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\200\77\0\0\0\0\132\0\0\0\156\157\163\165\143\150\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\200\77\0\0\0\0\132\0\0\0\145\166\0\0\0\0\0\0\0\0\0\0\0\0\0\0\1\0\0\0\0\0\110\102\0\0\0\0\0\0\0\0\0\0\0\0\0\0\200\77\0\0\0\100\0\0\100\100\144\157\157\162\137\157\146\137\164\150\145\137\142\151\147\137\163\150\145\144\1\0\0\0\0\0\0\0\1\0\0\0\2\0\0\0\0\0\0\101\0\0\0\77\164\145\163\164\60\62\0\0\0\0\0\0\0\0\0\0\5\0\0\0\1\0\0\0\0\0\200\77\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0' >"$corpus/seed1"
            ;;
        treeparser_fuzz)
            printf 'FileVersion 1.5\nbegin Page\nName "Main menu"\nCount 3\nTint 255 10 20 30\n#include inc.txt\nbegin Item\nMode Auto\nFrame 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16\nend\nend\n\377begin Item\nLabel a,b;c\nNote "x y"\n#include inc.txt\nend\n' >"$corpus/seed1"
            ;;
    esac
}

# The content tool's sample data set, written once into the fuzz tree: every
# file it writes seeds the target that reads its kind (content_seeds).
content_data="$build/content-data"
rm -rf "$content_data"
if ! { cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target qo_content &&
    "$build/tools/content/qo_content" "$content_data" "$QO_ROOT"/tools/content/data/*.txt; }; then
    echo "the content tool did not run: no seeds from the data set" >&2
fi

# content_seeds <corpus> <target>: the data set's files of the target's kind,
# each behind the byte that makes the target read it as it is.
content_seeds() {
    local corpus=$1 n=0 f
    [ -d "$content_data" ] || return 0
    local pattern prefix
    case "$2" in
        qosceneload_fuzz) pattern='*.g[sh][cg]' prefix='' ;;  # scenes (.gsc) and models (.ghg)
        qopak_fuzz) pattern='*.pak' prefix='\3' ;;  # an archive image as it is
        charsys_objfile_fuzz) pattern='chars/*.[ac][sdp]*' prefix='\0' ;;  # .as, .cd, .apj
        qotexload_fuzz) pattern='*.dds' prefix='\0' ;;
        phm_fuzz) pattern='*.phm' prefix='\200' ;;
        leveltext_fuzz) pattern='levels/*.txt' prefix='' ;;
        sfx_fuzz) pattern='levels/*.sfx' prefix='\0' ;;  # a sound list read as it is
        gizkinds_fuzz) pattern='levels/*.giz' prefix='\1' ;;  # the default variant's kinds
        guifile_fuzz) pattern='*.gix' prefix='' ;;
        levelblocks_fuzz) pattern='levels/*.txt' prefix='' ;;
        cutscenefile_fuzz) pattern='cut/*.txt' prefix='\0' ;;
        vfxdata_fuzz) pattern='stuff/vfx/*.cfg' prefix='\0' ;;
        *) return 0 ;;
    esac
    while IFS= read -r f; do
        n=$((n + 1))
        { printf "$prefix"; cat "$f"; } >"$corpus/content$n"
    done < <(cd "$content_data" && find . -type f -path "./$pattern" | sort | sed "s|^\\.|$content_data|")
}

for target in "${targets[@]}"; do
    src=$(target_source "$target")
    [ -f "$src" ] || { echo "no fuzz target $target" >&2; exit 1; }
    # shellcheck disable=SC2046
    clang++ -std=c++20 -O1 -g -fsanitize=fuzzer $san -I"$QO_ROOT" "$src" $(extra_sources "$target") \
        -Wl,--start-group "${libs[@]}" -Wl,--end-group -lpthread $(pkg-config --libs sdl2) \
        -lsquish -lpng -ljpeg $(pkg-config --libs vorbisfile) -o "$build/$target"
    corpus="$build/${target%_fuzz}_corpus"
    mkdir -p "$corpus"
    seed "$corpus" "$target"
    content_seeds "$corpus" "$target"
    # Crash, leak and timeout inputs go to the build tree, never the sources.
    artifacts="$build/artifacts/$target"
    mkdir -p "$artifacts"
    echo "== $target ($seconds s)"
    "$build/$target" -max_total_time="$seconds" -max_len="$(max_len "$target")" -timeout=10 \
        -artifact_prefix="$artifacts/" "$corpus"
done
