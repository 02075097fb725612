// The shader key: the CRC-16, the 107-byte record, the key's halves, key 0
// for motion blur, the named key, and a summary that separates descriptions
// whose define sets differ.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "davade/pc/pcsettings.h"
#include "davade/pc/qoinit.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qoshaderkey.h"
#include "davade/shaderBuilder/qoshaderbuilder.h"
#include "davade/shaderBuilder/qoshaderconst.h"
#include "davade/shaderBuilder/qoshadertexts.h"

namespace {

class ShaderKeyTest : public ::testing::Test {
protected:
    void SetUp() override { ResetAll(); }
    void TearDown() override { ResetAll(); }
    static void ResetAll() {
        QoShaderBuilderResetForTests();
        QoShaderConstResetForTests();
        g_pcSettings.UseHires = 0;
        g_pcSettings.AllowVendorExtensions = 0;
        QoDeviceRecord.vendorId = 0;
        QoShaderLevel = 6;
    }
};

QoMaterial KeyMaterial() {
    QoMaterial m{};
    QoMtlReset(&m);
    m.opacityBits = 1;
    return m;
}

std::vector<uint8_t> KeyRecordOf(const QoMaterial& m, int32_t passFlags, bool stampFree = false) {
    ShaderBuildDesc d;
    QoShaderBuildDescMake(&d, &m.shaderAttr, &m, passFlags, 0);
    std::vector<uint8_t> r(kQoShaderKeyBytes);
    QoShaderKeyRecord(&d, stampFree, r.data());
    return r;
}

uint32_t KeyOf(const QoMaterial& m, int32_t passFlags, bool stampFree = false) {
    ShaderBuildDesc d;
    QoShaderBuildDescMake(&d, &m.shaderAttr, &m, passFlags, 0);
    return QoShaderBuildKey(&d, stampFree);
}

TEST_F(ShaderKeyTest, CrcAndTheKeysHalves) {
    const uint8_t check[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(QoShaderCrc16(check, 9), 0x29B1);
    EXPECT_EQ(QoShaderCrc16(check, 0), 0xFFFF);
    const uint8_t reversed[] = {'9', '8', '7', '6', '5', '4', '3', '2', '1'};
    EXPECT_EQ(QoShaderCrc16(reversed, 9, true), 0x29B1);

    QoMaterial m = KeyMaterial();
    const std::vector<uint8_t> r = KeyRecordOf(m, 0);
    EXPECT_EQ(QoShaderKeyHash(r.data()), uint32_t(QoShaderCrc16(r.data(), kQoShaderKeyBytes, true))
                                                 << 16 |
                                             QoShaderCrc16(r.data(), kQoShaderKeyBytes));
    EXPECT_EQ(KeyOf(m, 0), QoShaderKeyHash(r.data()));
    EXPECT_EQ(KeyOf(m, SHADER_PASS_MOTION_BLUR), 0u);
    EXPECT_EQ(KeyOf(m, SHADER_PASS_MOTION_BLUR | SHADER_PASS_SHADOW), 0u);

    // The named key: a and b, the stamp and 1, nothing else.
    uint8_t named[kQoShaderKeyBytes] = {};
    named[4] = 0x44;
    named[8] = 0x88;
    std::memcpy(named + 12, QoShaderBuildStamp(), 8);
    named[20] = 1;
    EXPECT_EQ(QoShaderBuildNamedKey(0x44, 0x88), QoShaderKeyHash(named));
}

TEST_F(ShaderKeyTest, RecordBytes) {
    QoMaterial m = KeyMaterial();
    QoShaderAttr& a = m.shaderAttr;
    a.featureBytes[0] = 0xFF;  // bits 6 and 7 (layers 1 and 2) are left out
    a.featureBytes[1] = 0x03;  // bit 8 (layer 3) too
    a.featureBytes[4] = 0x12;
    a.surfaceUvSet = 3;
    a.layerTexture[0] = 5;
    a.layerTexture[1] = 6;
    a.layer1UvSet = 4;
    a.layerCombine[0] = 2;
    a.surfaceTexture = 9;
    QoShaderAttrSetVertex(&a, kQoVtxSkinned0, true);
    QoShaderAttrSetFeature(&a, kQoFeatSkinWeights2, true);  // already among the 0x03
    m.blendByte = 1;
    m.use2dW = 1;
    std::vector<uint8_t> r = KeyRecordOf(m, SHADER_PASS_LOW_COST);
    EXPECT_EQ(r[4], 0x3F);
    EXPECT_EQ(r[5], 0x02);
    EXPECT_EQ(r[8], 0x12);
    EXPECT_EQ(std::memcmp(r.data() + 12, QoShaderBuildStamp(), 8), 0);
    EXPECT_EQ(r[20], 1);
    EXPECT_EQ(r[21], 3);
    EXPECT_EQ(r[23], 1);
    EXPECT_EQ(r[24], 4);
    EXPECT_EQ(r[28], 2);
    EXPECT_EQ(r[31], 1);
    EXPECT_EQ(r[32], 1);
    EXPECT_EQ(r[36], 2);  // a normal map with its texture
    EXPECT_EQ(r[44], 1);
    EXPECT_EQ(r[51], 2);
    EXPECT_EQ(r[53], 1);
    EXPECT_EQ(r[56], 1);  // skinned, weight code 1
    EXPECT_EQ(r[57], 6);
    EXPECT_EQ(r[58], 1);
    EXPECT_EQ(r[59], 1);
    EXPECT_EQ(r[60], 1);
    for (int32_t i = 62; i < kQoShaderKeyBytes; ++i)
        EXPECT_EQ(r[i], 0) << i;

    // A shadow pass: the fixed words, the shadow bytes; stamp-free: zeros.
    m.alphaTested = 1;
    r = KeyRecordOf(m, SHADER_PASS_SHADOW | SHADER_PASS_CUBE, true);
    EXPECT_EQ(r[4], 0x00);
    EXPECT_EQ(r[5], 0x10);
    EXPECT_EQ(r[8], 0x00);
    for (int32_t i = 12; i < 20; ++i)
        EXPECT_EQ(r[i], 0) << i;
    EXPECT_EQ(r[21], 0);
    EXPECT_EQ(r[23], 1);  // alpha-tested: layer 0 still counts
    EXPECT_EQ(r[28], 0);
    EXPECT_EQ(r[42], 1);
    EXPECT_EQ(r[49], 1);
    EXPECT_EQ(r[50], 1);
    // Unskinned: byte 56 is 0; four weights are code 4.
    QoShaderAttrSetVertex(&a, kQoVtxSkinned0, false);
    EXPECT_EQ(KeyRecordOf(m, 0)[56], 0);
    QoShaderAttrSetVertex(&a, kQoVtxSkinned1, true);
    a.featureBytes[7] = 0;
    EXPECT_EQ(KeyRecordOf(m, 0)[56], 4);
}

// The defines of one request, as text.
std::string KeyDefineText(HLSLShaderBuilder* b, const QoMaterial& m, int32_t passFlags) {
    ShaderBuildDesc d;
    QoShaderBuildDescMake(&d, &m.shaderAttr, &m, passFlags, 0);
    QoShaderPPClearDefines(&b->ctx);
    EXPECT_TRUE(b->GenerateSource(&d, &b->ctx));
    std::map<std::string, std::string> sorted;
    for (int32_t i = 0; i < b->ctx.defineCount; ++i) {
        const QoShaderPPDefine& def = b->ctx.defines[i];
        sorted[def.name] = std::string(def.value ? def.value : "") + (def.exported ? "+" : "");
    }
    std::string text;
    for (const auto& [name, value] : sorted)
        text += name + "=" + value + ";";
    return text;
}

// Requests that differ in what the key record itself leaves out (vertex bits,
// exact blend modes, opacity, uv sets, depth set-up) get keys as different as
// their define sets; requests whose defines agree (texture ids that are all
// present) get one key.
TEST_F(ShaderKeyTest, TheSummarySeparatesDescriptionsWithDifferentDefines) {
    auto b = std::make_unique<HLSLShaderBuilder>();
    b->SetTarget(6, 8, 2);
    using Tweak = std::function<void(QoMaterial*)>;
    auto vertexBit = [](int32_t bit) {
        return Tweak([bit](QoMaterial* m) { QoShaderAttrSetVertex(&m->shaderAttr, bit, true); });
    };
    struct Case {
        const char* name;
        Tweak tweak;
        int32_t passFlags;
    } cases[] = {
        {"plain", nullptr, 0},
        {"vertex colour", vertexBit(kQoVtxLayer0Colour), 0},
        {"raw", vertexBit(kQoVtxRaw), 0},
        {"vertex groups", vertexBit(kQoVtxGroups), 0},
        {"water amplitude", vertexBit(kQoVtxWaterAmplitude), 0},
        {"normal data", vertexBit(kQoVtxNormalData1), SHADER_PASS_DEFERRED},
        {"deferred", nullptr, SHADER_PASS_DEFERRED},
        {"blend 8", [](QoMaterial* m) { m->blendByte = 8; }, 0},
        {"blend 2", [](QoMaterial* m) { m->blendByte = 2; }, 0},
        {"translucent", [](QoMaterial* m) { m->opacityBits = 2; }, 0},
        {"lightmap uv 2",
         [](QoMaterial* m) {
             QoShaderAttrSetFeature(&m->shaderAttr, kQoFeatLightmapped, true);
             m->shaderAttr.lightmapUvSet = 2;
         },
         0},
        {"lightmap uv 3",
         [](QoMaterial* m) {
             QoShaderAttrSetFeature(&m->shaderAttr, kQoFeatLightmapped, true);
             m->shaderAttr.lightmapUvSet = 3;
         },
         0},
        {"layer alpha",
         [](QoMaterial* m) {
             QoShaderAttrSetFeature(&m->shaderAttr, kQoFeatLayer1, true);
             QoShaderAttrSetVertex(&m->shaderAttr, kQoVtxLayer1Alpha, true);
         },
         0},
        {"layer 1",
         [](QoMaterial* m) { QoShaderAttrSetFeature(&m->shaderAttr, kQoFeatLayer1, true); }, 0},
        {"Fresnel below 1",
         [](QoMaterial* m) {
             QoShaderAttrSetFeature(&m->shaderAttr, kQoFeatFresnel, true);
             m->shaderAttr.fresnelFactor = 0.5f;
         },
         0},
        {"Fresnel at 1",
         [](QoMaterial* m) {
             QoShaderAttrSetFeature(&m->shaderAttr, kQoFeatFresnel, true);
             m->shaderAttr.fresnelFactor = 1.0f;
         },
         0},
        {"depth texture", [](QoMaterial*) { QoShaderSetup.separateDepthTexture = 1; },
         SHADER_PASS_DEFERRED},
        {"perspective divide", [](QoMaterial* m) { m->perspectiveDivide = 1; }, 0},
        {"shadow", nullptr, SHADER_PASS_SHADOW},
        {"shadow alpha tested", [](QoMaterial* m) { m->alphaTested = 1; }, SHADER_PASS_SHADOW},
        {"particle pass", [](QoMaterial* m) { m->particlePass = 0x6; }, 0},
    };
    // Different define sets, different keys (equal sets may differ in key:
    // the record keeps feature bits that change no define).
    std::map<uint32_t, std::string> definesOfKey;
    std::set<std::string> defineSets;
    for (const Case& c : cases) {
        QoShaderBuilderResetForTests();
        QoMaterial m = KeyMaterial();
        if (c.tweak)
            c.tweak(&m);
        const std::string defines = KeyDefineText(b.get(), m, c.passFlags);
        const uint32_t key = KeyOf(m, c.passFlags);
        defineSets.insert(defines);
        auto [it, fresh] = definesOfKey.emplace(key, defines);
        EXPECT_TRUE(fresh || it->second == defines) << c.name << " shares a key";
    }
    EXPECT_GE(defineSets.size(), std::size(cases) - 1);
    // The particle variant: layer 0 times the vertex colour as it stands,
    // unlit; pass bits that do not read particle change nothing.
    QoShaderBuilderResetForTests();
    QoMaterial particle = KeyMaterial();
    particle.particlePass = 0x6;
    const std::string particleDefines = KeyDefineText(b.get(), particle, 0);
    for (const char* want : {"LAYER0_COLORSET=0;", "LIGHTING_MODEL=DISABLE;", "COLOR_FACTOR=1.0+;"})
        EXPECT_NE(particleDefines.find(want), std::string::npos) << want;
    particle.particlePass = 0x5;
    EXPECT_EQ(KeyDefineText(b.get(), particle, 0), KeyDefineText(b.get(), KeyMaterial(), 0));
    EXPECT_EQ(KeyOf(particle, 0), KeyOf(KeyMaterial(), 0));
    // Texture ids count by presence only; the same description twice gives
    // the same key on every run.
    QoShaderBuilderResetForTests();
    QoMaterial one = KeyMaterial();
    QoMaterial two = KeyMaterial();
    one.shaderAttr.layerTexture[0] = 5;
    two.shaderAttr.layerTexture[0] = 900;
    EXPECT_EQ(KeyDefineText(b.get(), one, 0), KeyDefineText(b.get(), two, 0));
    EXPECT_EQ(KeyOf(one, 0), KeyOf(two, 0));
    EXPECT_NE(KeyOf(one, 0), KeyOf(KeyMaterial(), 0));
    EXPECT_NE(KeyOf(one, 0), KeyOf(one, 0, true));
}

}  // namespace
