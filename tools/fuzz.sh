#!/usr/bin/env bash
# Builds and runs the libFuzzer targets with clang (address and
# undefined-behaviour checks): the keyword reader, the LZ2K codec, the pak
# archives, the shader compiler's front end and its program blobs, and the
# engine's shader source preprocessor. Needs clang; not part of CI.
#   tools/fuzz.sh [seconds per target] [target ...]   (default 60, all targets)
# Targets: qofpar_fuzz qolz2k_fuzz qopak_fuzz shaderfe_fuzz shaderblob_fuzz shaderpp_fuzz
set -euo pipefail
QO_ROOT=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(qofpar_fuzz qolz2k_fuzz qopak_fuzz shaderfe_fuzz shaderblob_fuzz shaderpp_fuzz)
build="$QO_ROOT/build/fuzz"
san="-fsanitize=address,undefined -fno-sanitize-recover=undefined"

if ! command -v clang++ >/dev/null; then
    echo "clang++ is not installed; nothing to fuzz." >&2
    exit 1
fi

cmake -S "$QO_ROOT" -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DQO_FLAVOUR=release -DQO_BUILD_TESTS=OFF -DQO_BUILD_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link $san" >/dev/null
# Every area library: the engine's libraries call each other and the game's.
areas=()
for area in platform davade dovidaz physics game; do
    [ -d "$QO_ROOT/$area" ] && areas+=("$area")
done
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target "${areas[@]}"

libs=()
for area in "${areas[@]}"; do
    [ -f "$build/lib$area.a" ] && libs+=("$build/lib$area.a")
done

# The target's own source.
target_source() {
    case "$1" in
        shaderfe_fuzz | shaderblob_fuzz) echo "$QO_ROOT/platform/gfx/shader/fuzz/$1.cpp" ;;
        shaderpp_fuzz) echo "$QO_ROOT/davade/shaderBuilder/fuzz/$1.cpp" ;;
        *) echo "$QO_ROOT/davade/qofile/fuzz/$1.cpp" ;;
    esac
}

# Extra sources a target is built with.
extra_sources() {
    case "$1" in
        qopak_fuzz) echo "$QO_ROOT/davade/qofile/tests/qopak_support.cpp" ;;
        qolz2k_fuzz) echo "$QO_ROOT/davade/qofile/tests/qolz2k_support.cpp" ;;
    esac
}

# Longest input a target is given.
max_len() {
    case "$1" in
        qolz2k_fuzz) echo 16384 ;;
        *) echo 4096 ;;
    esac
}

# Starting inputs a target's corpus gets.
seed() {
    local corpus=$1
    case "$2" in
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
        qopak_fuzz)
            printf '\1\1\2\3\4\5\6\7\10\11\12\13\14\15\16\17\20\21\22\23\24\25\26\27\30' >"$corpus/seed1"
            printf '\2\11\2\3\4\15\6\7\10\11\12\13\14\25\16\17\20\21\22\23\24\25\26\27\30' >"$corpus/seed2"
            printf '\5\3\2\3\4\5\6\7\10\11\12\13\14\15\16\17\20\21\22\23\24\25\26\27\30\1\2\3' >"$corpus/seed3"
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
    esac
}

for target in "${targets[@]}"; do
    src=$(target_source "$target")
    [ -f "$src" ] || { echo "no fuzz target $target" >&2; exit 1; }
    # shellcheck disable=SC2046
    clang++ -std=c++20 -O1 -g -fsanitize=fuzzer $san -I"$QO_ROOT" "$src" $(extra_sources "$target") \
        -Wl,--start-group "${libs[@]}" -Wl,--end-group -lpthread -o "$build/$target"
    corpus="$build/${target%_fuzz}_corpus"
    mkdir -p "$corpus"
    seed "$corpus" "$target"
    # Crash, leak and timeout inputs go to the build tree, never the sources.
    artifacts="$build/artifacts/$target"
    mkdir -p "$artifacts"
    echo "== $target ($seconds s)"
    "$build/$target" -max_total_time="$seconds" -max_len="$(max_len "$target")" -timeout=10 \
        -artifact_prefix="$artifacts/" "$corpus"
done
