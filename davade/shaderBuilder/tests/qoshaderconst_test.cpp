// The engine constant registry: register words by level, the records built
// for a level, the world and skin look-ups, and the constant literals.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "davade/pc/qoinit.h"
#include "davade/shaderBuilder/qoshaderconst.h"
#include "davade/shaderBuilder/qoshaderpp.h"

namespace {

// The constant registry and QoShaderLevel are global state that outlives a test. TearDown resets
// both, so a test that built level 2 records or raised the level can't influence the one that runs
// next.
class ShaderConstTest : public ::testing::Test {
protected:
    void TearDown() override {
        QoShaderConstResetForTests();
        QoShaderLevel = 0;
    }
};

TEST_F(ShaderConstTest, RegisterWordsByLevel) {
    struct Case {
        uint32_t word;
        // The expected values read as bytes of the word. The low byte is the default register, the
        // byte above it serves levels 3 to 5 and the third byte serves level 2. Those two upper
        // fields count only when their 0x80 bit is set, and the remaining bits are the register.
        // For 0x828A23, 0x23 is 35, 0x8A gives 10 and 0x82 gives 2. In 0x8B24 the level 2 field is
        // empty, so level 2 falls back to 0x24, which is 36.
        int32_t byLevel[7];  // levels 0 to 6
    } cases[] = {
        {0x8C001C, {28, 28, 12, 28, 28, 28, 28}},        // wind_params
        {0x9C000C, {12, 12, 28, 12, 12, 12, 12}},        // vs_sceneAmbientColor
        {0xBA00FA, {250, 250, 58, 250, 250, 250, 250}},  // vs_fresnel_params: no level 3-5 field
        {0x828A23, {35, 35, 2, 10, 10, 10, 35}},         // fog_color
        {0x8B24, {36, 36, 36, 11, 11, 11, 36}},          // fs_projection_params
        {kQoShaderConstCompilerPlaced, {-1, -1, -1, -1, -1, -1, -1}},
    };
    for (const Case& c : cases)
        for (int32_t level = 0; level <= 6; ++level)
            EXPECT_EQ(QoShaderConstDecodeRegister(c.word, level), c.byLevel[level])
                << std::hex << c.word << " level " << level;
}

TEST_F(ShaderConstTest, WorldAndSkinRegistersAtEveryLevel) {
    for (int32_t level = 0; level <= 6; ++level) {
        // The two look-ups take no level argument, so the loop sets the global one before each
        // pair of calls.
        QoShaderLevel = level;
        EXPECT_EQ(QoRndrWorldRegister(), 39) << level;
        EXPECT_EQ(QoRndrSkinMatrixRegister(), 72) << level;
    }
}

TEST_F(ShaderConstTest, RecordsForALevel) {
    QoShaderConstBuildRegistry(6);
    // A set, because a constant used by both programs stands in both tables but must produce a
    // single record.
    std::set<int32_t> ids;
    for (int32_t i = 0; i < kQoShaderConstVertexEntries; ++i)
        ids.insert(QoShaderConstVertexTable()[i].id);
    for (int32_t i = 0; i < kQoShaderConstPixelEntries; ++i)
        ids.insert(QoShaderConstPixelTable()[i].id);
    int32_t made = 0;
    for (int32_t id = 0; id < kQoShaderConstCount; ++id) {
        const QoShaderConstRecord* r = QoShaderConstGet(id);
        ASSERT_NE(r, nullptr);
        // An id that neither table lists still has a record, marked by an id of -1. Callers must
        // therefore test the record's id as well as the pointer.
        EXPECT_EQ(r->id, ids.count(id) ? id : -1) << id;
        made += r->id >= 0 ? 1 : 0;
    }
    EXPECT_EQ(made, int32_t(ids.size()));
    // Ids outside the registry give null instead of an unused record.
    EXPECT_EQ(QoShaderConstGet(149), nullptr);
    EXPECT_EQ(QoShaderConstGet(-1), nullptr);

    // A constant of both programs: one record, both names and registers.
    const QoShaderConstRecord* light = QoShaderConstGet(7);
    EXPECT_STREQ(light->vertexName, "vs_lightPosition0");
    EXPECT_STREQ(light->pixelName, "lightPosition0");
    EXPECT_STREQ(light->semanticName, "SEMANTIC_DIRLIGHT0");
    EXPECT_EQ(light->stages, kQoShaderConstVertex | kQoShaderConstPixel);
    EXPECT_EQ(light->vertexRegister, 32);
    EXPECT_EQ(light->pixelRegister, 5);

    // An arrayCount of -1 marks a constant that is no array. Otherwise registerCount is arrayCount
    // times perElement: skinMatrix has 24 matrices of 4 registers, 96 in all. A hook takes the 4
    // registers of a matrix, and a sampler takes no constant registers.
    struct Counts {
        int32_t id, type, arrayCount, registerCount, perElement, global;
    } counts[] = {
        {25, kQoTypeFloat4x4, 24, 96, 4, 0},  // skinMatrix
        {88, kQoTypeHook, -1, 4, 4, 1},       // worldViewInverseTranspose
        {89, kQoTypeHook, -1, 4, 4, 1},       // vs_viewInverseTranspose
        {85, kQoTypeFloat4x4, 3, 12, 4, 1},   // worldParams
        {3, kQoTypeFloat4, 7, 7, 1, 1},       // vs_lightParams
        {107, kQoTypeFloat3x3, -1, 3, 3, 0},  // envRotation
        {58, kQoTypeFloat3, -1, 1, 1, 0},     // specular_specular
        {108, kQoTypeFloat2, -1, 1, 1, 1},    // vs_fastBlendWeights
        {10, kQoTypeFloat, -1, 1, 1, 0},      // bitangentFlip
        {37, kQoTypeSampler2D, -1, 0, 0, 0},  // layer0_sampler
    };
    for (const Counts& c : counts) {
        const QoShaderConstRecord* r = QoShaderConstGet(c.id);
        EXPECT_EQ(r->type, c.type) << c.id;
        EXPECT_EQ(r->arrayCount, c.arrayCount) << c.id;
        EXPECT_EQ(r->registerCount, c.registerCount) << c.id;
        EXPECT_EQ(r->registersPerElement, c.perElement) << c.id;
        EXPECT_EQ(r->global, c.global) << c.id;
    }
    EXPECT_EQ(QoShaderConstGet(25)->vertexRegister, 72);
    EXPECT_EQ(QoShaderConstGet(37)->pixelRegister, -1);
}

// Pixel programs of levels 1 and 2 have eight constant registers.
TEST_F(ShaderConstTest, PixelStageOnLowLevels) {
    // With eight registers only c0 to c7 exist, so a constant keeps its pixel half on level 2 only
    // if its register there is below 8. One placed by the compiler has no fixed register that
    // could fall outside the range.
    struct Case {
        int32_t id;
        bool pixelOnLevel2;
    } cases[] = {
        {67, true},   // fog_color: c2 on level 2
        {73, false},  // fs_lightingAdjust: c33, no level-2 field
        {7, false},   // lightPosition0: c122 on level 2
        {0, false},   // ambientColor: c15
        {119, true},  // exposure: c0
        {52, true},   // layer0_diffuse: placed by the compiler
    };
    // Level 6 is built after level 2 in the same test, so the pixel halves dropped by the first
    // build have to come back with the second.
    for (int32_t level : {2, 6}) {
        QoShaderConstBuildRegistry(level);
        for (const Case& c : cases) {
            const bool pixel = (QoShaderConstGet(c.id)->stages & kQoShaderConstPixel) != 0;
            EXPECT_EQ(pixel, level == 6 || c.pixelOnLevel2) << c.id << " level " << level;
        }
        // The vertex half of a shared constant stays.
        EXPECT_NE(QoShaderConstGet(73)->stages & kQoShaderConstVertex, 0);
        // A constant without its pixel half can't be found by its pixel name, while its vertex
        // name still leads to the same record.
        EXPECT_EQ(QoShaderConstFindName("fs_lightingAdjust") != nullptr, level == 6);
        EXPECT_EQ(QoShaderConstFindName("vs_lightingAdjust"), QoShaderConstGet(73));
    }
    EXPECT_EQ(QoShaderConstFindName("not_a_constant"), nullptr);
}

TEST_F(ShaderConstTest, Literals) {
    QoShaderConstValues v{};
    // Packed colours hold red in the lowest byte and alpha in the highest. 0x80FF0000 has red 0,
    // green 0, blue 255 and alpha 128, and 128/255 prints as 0.501961.
    v.ambientColor = 0x80FF0000u;  // blue, half alpha
    // The alpha byte is not used here: the fourth component of the literal is
    // incandescentIntensity, 2.5.
    v.incandescentGlow = 0x00336699u;
    v.incandescentIntensity = 2.5f;
    v.binormalFlip = 1;
    v.surfaceP = 2;
    v.surfaceK = 10;
    v.surfaceS = 0.5f;
    v.surfaceG = 3;
    v.specularParams[0] = 0.5f;
    v.specularParams[1] = 8;
    v.envmapParams[0] = 1;
    v.brdfParams[1] = -1;
    v.vtfNormal = 0.125f;
    // Index 2 shows up under id 54, while id 55 reads an entry left at zero.
    v.diffuseColor[2] = 0xFF0000FFu;
    v.specularColor = 0xFFFFFFFFu;
    v.refractiveIndex = 1.5f;
    v.uvOffset01[0] = 0.5f;
    v.uvOffset01[1] = -0.25f;
    v.uvOffset23[3] = 4;
    // The literal for id 120 holds the factor, one minus the factor, then the second value: 0.25,
    // 0.75, 0.6.
    v.fresnelFactor = 0.25f;
    v.fresnelSecond = 0.6f;
    struct Case {
        int32_t id;
        const char* text;
    } cases[] = {
        {0, "float4(0.000000, 0.000000, 1.000000, 0.501961)"},
        {2, "float4(0.600000, 0.400000, 0.200000, 2.500000)"},
        {10, "1.000000"},
        {11, "float4(2.000000, 0.175000, 0.700000, 2.000000)"},
        {12, "float4(0.500000, 0.000000, 0.000000, 0.000000)"},
        {13, "float4(0.500000, 8.000000, 0.000000, 0.000000)"},
        {14, "float4(1.000000, 0.000000, 0.000000, 0.000000)"},
        {16, "0.125000"},
        {17, "float4(0.000000, -1.000000, 0.000000, 0.000000)"},
        {54, "float4(1.000000, 0.000000, 0.000000, 1.000000)"},
        {55, "float4(0.000000, 0.000000, 0.000000, 0.000000)"},
        {58, "float4(1.000000, 1.000000, 1.000000, 1.000000)"},
        {61, "0.050000"},
        {65, "float4(0.500000, -0.250000, 0.000000, 0.000000)"},
        {66, "float4(0.000000, 0.000000, 0.000000, 4.000000)"},
        {120, "float4(0.250000, 0.750000, 0.600000, 0.000000)"},
        {3, ""},
        {148, ""},
    };
    for (const Case& c : cases) {
        QoShaderText out{};
        // Ids 3 and 148 have no literal, yet the call succeeds and leaves the text empty. That is
        // why data may be null below.
        ASSERT_TRUE(QoShaderConstLiteral(&v, c.id, &out)) << c.id;
        EXPECT_EQ(std::string(out.data ? out.data : "", size_t(out.length)), c.text) << c.id;
        QoShaderTextFree(&out);
    }
    v.binormalFlip = 0;
    QoShaderText out{};
    ASSERT_TRUE(QoShaderConstLiteral(&v, 10, &out));
    EXPECT_EQ(std::string(out.data, size_t(out.length)), "0.000000");
    QoShaderTextFree(&out);
}

}  // namespace

TEST_F(ShaderConstTest, RegistersOfAConstantAndUniformStorage) {
    // The counts fit packing into 16-byte registers, rounded up, with four bytes per float or half
    // component and one per bool. Five float3 are 60 bytes, so 4 registers; 20 bools need 2. A
    // count of -1 is a single value, and -2 takes the size from the source constant: 25 brings 24
    // matrices, so 96.
    const struct {
        int32_t type, count, source, registers;
    } cases[] = {
        {kQoTypeFloat4x4, 3, 0, 12},   {kQoTypeFloat3, 5, 0, 4},    {kQoTypeFloat, -1, 0, 1},
        {kQoTypeBool, 20, 0, 2},       {kQoTypeFloat3x3, 1, 0, 3},  {kQoTypeHalf2, 3, 0, 2},
        {kQoTypeFloat4x4, -2, 25, 96}, {kQoTypeFloat, -2, 7, 0},    {kQoTypeFloat4x4, -2, 7, 0},
        {kQoTypeSampler2D, 4, 0, 0},   {kQoTypeUndefined, 4, 0, 0}, {kQoTypeFloat4, 0, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QoShaderConstRegisters(c.type, c.count, c.source), c.registers)
            << c.type << " " << c.count << " " << c.source;
    // Each argument adds one bit to the common 0x20: the first 0x4000, the second 0x2000, the
    // third 0x1000. All three together give 0x7020.
    EXPECT_EQ(QoShaderUniformFlags(false, true, false), 0x2020);
    EXPECT_EQ(QoShaderUniformFlags(true, true, true), 0x7020);
    EXPECT_EQ(QoShaderUniformFlags(false, false, true), 0x1020);
    EXPECT_EQ(QoShaderUniformFlags(false, true, true), int32_t(kQoStorageUniform));
}
