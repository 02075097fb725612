// Texture reads: what a sampler receives from each texture function, and the
// video player's YUV programs on known planes.
#include <gtest/gtest.h>

#include <vector>

#include "platform/gfx/vm/tests/vm_test_util.h"

namespace {

using vmtest::Float4;
namespace vm = plat::gfx::vm;

// Keeps every request and answers (unit, lane, 0.5, 1).
class RecordingSampler : public vm::Sampler {
public:
    // Holds copies, in call order, so the requests can be looked at after the run has ended.
    std::vector<vm::SampleRequest> requests;
    void sample(const vm::SampleRequest& r, float out[4][vm::kLanes]) override {
        requests.push_back(r);
        // Fills every lane of the batch, also lanes that request.mask leaves out. The branch test
        // rests on this: the zeros it expects in lane 1 show that an unasked result never reaches
        // the program's register.
        for (uint32_t l = 0; l < r.lanes; ++l) {
            out[0][l] = float(r.unit);
            out[1][l] = float(l);
            out[2][l] = 0.5f;
            out[3][l] = 1.0f;
        }
    }
};

// Lane l of the quad is pixel (x, y) = (l & 1, l >> 1); the coordinate is
// (0.25 + 0.125 x, 0.5 + 0.0625 y, 2 + x + 2 y, 2 + y).
std::array<std::vector<Float4>, 4> kQuad = vmtest::quadInputs([](uint32_t l) {
    // Lane 3 is x = 1, y = 1 and gives (0.375, 0.5625, 5, 3). All these values and their
    // differences are exact in binary, which is why the tests can compare derivatives with
    // EXPECT_EQ.
    const float x = float(l & 1), y = float(l >> 1);
    return std::vector<Float4>{{0.25f + 0.125f * x, 0.5f + 0.0625f * y, 2 + x + 2 * y, 2 + y}};
});

// Each case compiles a program with a single texture call, runs one quad and compares the one
// request the sampler got with the quad's own coordinates. The branches below pick the expected
// values by the call's name.
TEST(VmTexture, WhatTheSamplerReceives) {
    struct Case {
        const char* call;
        vm::TextureKind kind;
        vm::LodSource lod;
        uint32_t unit;
    };
    // The last case hands a sampler declared without a dimension to a sampler2D parameter: the
    // read must come out as Tex2D and still carry the register of the argument, 5.
    const Case cases[] = {
        {"tex2D(s2, t.xy)", vm::TextureKind::Tex2D, vm::LodSource::Gradients, 2},
        {"tex2Dlod(s2, float4(t.xy, 0, 2.5))", vm::TextureKind::Tex2D, vm::LodSource::Level, 2},
        {"tex2Dbias(s2, float4(t.xy, 0, -1.5))", vm::TextureKind::Tex2D, vm::LodSource::Bias, 2},
        {"tex2Dproj(s2, t.xyww)", vm::TextureKind::Tex2D, vm::LodSource::Gradients, 2},
        {"tex2Dgrad(s2, t.xy, float2(0.5, 1), float2(-2, 3))", vm::TextureKind::Tex2D,
         vm::LodSource::Gradients, 2},
        {"texCUBE(c7, t.xyz)", vm::TextureKind::Cube, vm::LodSource::Gradients, 7},
        {"tex1D(s1d, t.y)", vm::TextureKind::Tex1D, vm::LodSource::Gradients, 0},
        {"through(any, t.xy)", vm::TextureKind::Tex2D, vm::LodSource::Gradients, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        const std::vector<uint8_t> blob = vmtest::compile(
            std::string("sampler2D s2 : register(s2); samplerCUBE c7 : register(s7);\n"
                        "sampler1D s1d : register(s0); sampler any : register(s5);\n"
                        "float4 through(sampler2D t, float2 uv) { return tex2D(t, uv); }\n"
                        "float4 main(float4 t : TEXCOORD0) : COLOR { return ") +
                c.call + "; }",
            "ps_3_0");
        RecordingSampler sampler;
        const vm::PixelRun run = vm::runPixel(blob, {}, kQuad, &sampler);
        ASSERT_TRUE(run.ok);
        // Must be an ASSERT, as requests[0] is read next.
        ASSERT_EQ(sampler.requests.size(), 1u);
        const vm::SampleRequest& r = sampler.requests[0];
        EXPECT_EQ(r.unit, c.unit);
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(r.lod, c.lod);
        EXPECT_EQ(r.lanes, 4u);
        // No branch surrounds the call, so all four lanes want their result: bits 0 to 3.
        EXPECT_EQ(r.mask, 0xFu);
        for (uint32_t l = 0; l < 4; ++l) {
            const Float4& t = kQuad[l][0];
            SCOPED_TRACE(l);
            EXPECT_EQ(run.outputs[l][0], (Float4{float(c.unit), float(l), 0.5f, 1.0f}));
            const std::string call = c.call;
            // rfind with position 0 can match only at index 0, so this asks whether the text
            // starts with "tex1D".
            if (call.rfind("tex1D", 0) == 0) {
                // The call passes t.y, so the second input component arrives as the first
                // coordinate, and the components a 1D read does not use stay 0.
                EXPECT_EQ(r.coord[0][l], t[1]);
                EXPECT_EQ(r.coord[1][l], 0.0f);
                EXPECT_EQ(r.ddx[0][l], 0.0f);  // y does not change along a row
                EXPECT_EQ(r.ddy[0][l], 0.0625f);
                continue;
            }
            if (call.rfind("tex2Dproj", 0) == 0) {
                // Divided by w, and the derivatives of the divided values.
                EXPECT_EQ(r.coord[0][l], t[0] / t[3]);
                EXPECT_EQ(r.coord[1][l], t[1] / t[3]);
                // Bit 0 of a lane is its column and bit 1 its row. For lane 3 the row's ends are
                // lanes 2 and 3, and the column's ends are lanes 1 and 3.
                const Float4& left = kQuad[l & 2][0];
                const Float4& right = kQuad[(l & 2) | 1][0];
                const Float4& top = kQuad[l & 1][0];
                const Float4& bottom = kQuad[(l & 1) | 2][0];
                // Dividing first matters because w is 2 in the top row and 3 in the bottom one. In
                // the right or left column alike, y goes from 0.5 / 2 = 0.25 to 0.5625 / 3 =
                // 0.1875, a ddy of -0.0625, where the undivided coordinate would give +0.0625.
                EXPECT_EQ(r.ddx[0][l], right[0] / right[3] - left[0] / left[3]);
                EXPECT_EQ(r.ddy[1][l], bottom[1] / bottom[3] - top[1] / top[3]);
                continue;
            }
            EXPECT_EQ(r.coord[0][l], t[0]);
            EXPECT_EQ(r.coord[1][l], t[1]);
            EXPECT_EQ(r.coord[2][l], c.kind == vm::TextureKind::Cube ? t[2] : 0.0f);
            // The level is the fourth component of the call's coordinate, and no gradients are
            // worked out for such a read.
            if (c.lod == vm::LodSource::Level) {
                EXPECT_EQ(r.level[l], 2.5f);
                EXPECT_EQ(r.ddx[0][l], 0.0f);
            } else if (call.rfind("tex2Dgrad", 0) == 0) {
                // The program's own gradients replace those of the quad, which would be 0.125 and
                // 0 along x.
                EXPECT_EQ(r.ddx[0][l], 0.5f);
                EXPECT_EQ(r.ddx[1][l], 1.0f);
                EXPECT_EQ(r.ddy[0][l], -2.0f);
                EXPECT_EQ(r.ddy[1][l], 3.0f);
            } else {
                // A bias travels beside the quad's gradients instead of replacing them; a plain
                // read leaves level at 0.
                EXPECT_EQ(r.level[l], c.lod == vm::LodSource::Bias ? -1.5f : 0.0f);
                EXPECT_EQ(r.ddx[0][l], 0.125f);
                EXPECT_EQ(r.ddy[0][l], 0.0f);
                EXPECT_EQ(r.ddx[1][l], 0.0f);
                EXPECT_EQ(r.ddy[1][l], 0.0625f);
                if (c.kind == vm::TextureKind::Cube) {
                    // z is 2 + x + 2 y, so it grows by 1 along a row and by 2 down a column.
                    EXPECT_EQ(r.ddx[2][l], 1.0f);
                    EXPECT_EQ(r.ddy[2][l], 2.0f);
                }
            }
        }
    }
}

TEST(VmTexture, OnlyTheLanesOfABranchAreAskedFor) {
    // The threshold splits the quad by rows: z is above 3.5 only in lanes 2 and 3, which makes the
    // mask 0xC.
    const std::vector<uint8_t> blob = vmtest::compile(
        "sampler2D s;\n"
        "float4 main(float4 t : TEXCOORD0) : COLOR {\n"
        "  float4 r = 0; if (t.z > 3.5) r = tex2D(s, t.xy); return r; }",
        "ps_3_0");
    RecordingSampler sampler;
    const vm::PixelRun run = vm::runPixel(blob, {}, kQuad, &sampler);
    ASSERT_TRUE(run.ok);
    // One request serves the whole batch, however many lanes took the branch.
    ASSERT_EQ(sampler.requests.size(), 1u);
    EXPECT_EQ(sampler.requests[0].mask, 0xCu);  // z: 2, 3, 4, 5
    // Derivatives still come from the whole quad.
    EXPECT_EQ(sampler.requests[0].ddy[1][3], 0.0625f);
    // Lane 1 keeps r = 0 although the sampler wrote (0, 1, 0.5, 1) for it.
    EXPECT_EQ(run.outputs[1][0], (Float4{0, 0, 0, 0}));
    EXPECT_EQ(run.outputs[3][0], (Float4{0, 3, 0.5f, 1}));
    // Without a sampler texture reads give (0, 0, 0, 1).
    const vm::PixelRun none = vm::runPixel(blob, {}, kQuad, nullptr);
    // Lane 3 takes the branch, so the alpha of 1 comes from the read and can be told from the
    // initial r = 0.
    EXPECT_EQ(none.outputs[3][0], (Float4{0, 0, 0, 1}));
}

// The video player's planes: L8 textures read as (L, L, L, 1).
class PlaneSampler : public vm::Sampler {
public:
    float planes[4][4] = {};  // [unit][lane]
    void sample(const vm::SampleRequest& r, float out[4][vm::kLanes]) override {
        for (uint32_t l = 0; l < r.lanes; ++l) {
            // A unit past the four planes reads as 0 instead of indexing outside the array.
            const float v = r.unit < 4 ? planes[r.unit][l] : 0.0f;
            out[0][l] = out[1][l] = out[2][l] = v;
            out[3][l] = 1.0f;
        }
    }
};

TEST(VmTexture, YuvProgramsOfTheVideoPlayer) {
    // Y, cR and cB from samplers 0, 1 and 2 into c = (Y, cR, cB, c3.x); red,
    // green and blue are the dot products with c0, c1 and c2; alpha is c3.w,
    // or the A plane (sampler 3) times c3.w.
    const std::string common =
        "sampler2D yTex : register(s0); sampler2D crTex : register(s1);\n"
        "sampler2D cbTex : register(s2); sampler2D aTex : register(s3);\n"
        "float4 rowR : register(c0); float4 rowG : register(c1); float4 rowB : register(c2);\n"
        "float4 extra : register(c3);\n"
        "float4 yuv(float2 uv) {\n"
        "  return float4(tex2D(yTex, uv).x, tex2D(crTex, uv).x, tex2D(cbTex, uv).x, extra.x); }\n";
    const std::vector<uint8_t> opaque =
        vmtest::compile(common +
                            "float4 main(float2 uv : TEXCOORD0) : COLOR {\n"
                            "  float4 c = yuv(uv);\n"
                            "  return float4(dot(rowR, c), dot(rowG, c), dot(rowB, c), extra.w); }",
                        "ps_2_0");
    const std::vector<uint8_t> alpha =
        vmtest::compile(common +
                            "float4 main(float2 uv : TEXCOORD0) : COLOR {\n"
                            "  float4 c = yuv(uv);\n"
                            "  return float4(dot(rowR, c), dot(rowG, c), dot(rowB, c),\n"
                            "                tex2D(aTex, uv).x * extra.w); }",
                        "ps_2_0");
    // BT.601 studio range, offsets in the fourth column (c3.x = 1).
    vmtest::FloatRegs regs;
    // Each row's offset cancels studio black: for red, 16/255 x 1.164383 + 128/255 x 1.596027 is
    // about 0.8742, so Y = 16 with neutral chroma gives 0.
    regs.set(0, 1.164383f, 1.596027f, 0.0f, -0.874202f);
    regs.set(1, 1.164383f, -0.812968f, -0.391762f, 0.531668f);
    regs.set(2, 1.164383f, 0.0f, 2.017232f, -1.085631f);
    regs.set(3, 1.0f, 0.0f, 0.0f, 0.75f);
    PlaneSampler planes;
    // One colour a lane: studio black, studio white, an arbitrary mix, and a strong red whose red
    // channel comes to about 0.998 while green and blue fall slightly below 0. The exact
    // comparison below therefore also shows that outputs are not clamped.
    const float y[4] = {16 / 255.0f, 235 / 255.0f, 0.5f, 81 / 255.0f};
    const float cr[4] = {128 / 255.0f, 128 / 255.0f, 0.25f, 240 / 255.0f};
    const float cb[4] = {128 / 255.0f, 128 / 255.0f, 0.75f, 90 / 255.0f};
    const float a[4] = {1.0f, 0.0f, 0.5f, 0.25f};
    for (int l = 0; l < 4; ++l) {
        planes.planes[0][l] = y[l];
        planes.planes[1][l] = cr[l];
        planes.planes[2][l] = cb[l];
        planes.planes[3][l] = a[l];
    }
    const std::array<std::vector<Float4>, 4> uv = vmtest::quadInputs([](uint32_t l) {
        // PlaneSampler ignores coordinates, so these values do not affect the result.
        return std::vector<Float4>{{0.1f * float(l), 0.2f, 0, 0}};
    });
    const vm::PixelRun o = vm::runPixel(opaque, regs.constants(), uv, &planes);
    const vm::PixelRun t = vm::runPixel(alpha, regs.constants(), uv, &planes);
    ASSERT_TRUE(o.ok && t.ok);
    for (int l = 0; l < 4; ++l) {
        SCOPED_TRACE(l);
        const float c[4] = {y[l], cr[l], cb[l], 1.0f};
        float rgb[3];
        for (int k = 0; k < 3; ++k) {
            const float* row = regs.regs[k];
            // The comparison is exact and float addition is not associative, so the terms are
            // added in the order x, y, z, w. Regrouping them could change the last bit and fail
            // the test.
            rgb[k] = ((row[0] * c[0] + row[1] * c[1]) + row[2] * c[2]) + row[3] * c[3];
        }
        EXPECT_EQ(o.outputs[size_t(l)][0], (Float4{rgb[0], rgb[1], rgb[2], 0.75f}));
        EXPECT_EQ(t.outputs[size_t(l)][0], (Float4{rgb[0], rgb[1], rgb[2], a[l] * 0.75f}));
    }
    // Black and white of the studio range come out as 0 and 1 (to float
    // precision).
    EXPECT_NEAR(o.outputs[0][0][0], 0.0f, 1e-5f);
    // The indices are lane, output register and component: this is the green of lane 1. The loop
    // above only shows agreement with the same formula, while these two checks tie the
    // coefficients to known colours.
    EXPECT_NEAR(o.outputs[1][0][1], 1.0f, 1e-5f);
}

}  // namespace
