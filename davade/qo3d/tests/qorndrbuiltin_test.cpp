// The built-in shader pairs, declarations and textures: which slots each
// shader level and depth-texture kind fills, the constants each program
// declares, and three pairs drawn into an 8 x 8 target.
#include "davade/qo3d/tests/devlayer_fixture.h"
#include "davade/qo3d/tests/shader_words.h"

#include "davade/qo3d/qomtlsetup.h"
#include "davade/qo3d/qorndrbuiltin.h"
#include "davade/qo3d/qoshaderpair.h"
#include "davade/qo3d/qotex.h"
#include "davade/shaderBuilder/qoshaderbuilder.h"
#include "platform/gfx/shader/compiler.h"
#include "shaders/rndrbuiltin.h"

#include <cstring>
#include <set>
#include <sstream>
#include <string>

namespace {

namespace gfx = plat::gfx;
using devlayer_test::DevLayerTest;

// The built-in pairs, declarations and textures sit in global tables, as do the settings that
// choose them, so each test is bracketed by Reset and starts from empty tables whatever ran before
// it.
class RndrBuiltin : public DevLayerTest {
protected:
    void SetUp() override {
        DevLayerTest::SetUp();
        Reset();
    }
    // The order mirrors SetUp: the built-in set goes first, while the base fixture still stands.
    void TearDown() override {
        Reset();
        DevLayerTest::TearDown();
    }
    // Gives back what the set made while its device is there, then the
    // device.
    static void Reset() {
        QoBuiltinShadersRelease();
        QoRndrBuiltinResetForTests();
        ResetAll();
        // Make writes the depth fields of this record, so it goes back to its defaults here;
        // otherwise one test's depth choice would pick the programs of the next.
        QoShaderSetup = QoShaderRenderSetup{};
    }
    // A device at the level with a readable depth texture (float depth or
    // not), then the built-in set.
    static void Make(int32_t level, bool depthTexture = true, bool floatDepth = false) {
        // The order matters: creation needs the device, and it picks the depth programs by the two
        // QoShaderSetup fields, so these are filled before QoRndrCreateBuiltinShaders runs.
        MakeDevice(8, 8, level);
        QoShaderSetup.separateDepthTexture = depthTexture;
        QoShaderSetup.depthFloat = floatDepth;
        QoRndrCreateBuiltinShaders();
    }
    // A pair counts as made only with both programs present. The slot is not range-checked; the
    // tests read from 0 up to 39, one place beyond the last pair.
    static bool Made(int32_t slot) {
        return QoBuiltinShaders[slot].vertex && QoBuiltinShaders[slot].pixel;
    }
};

// The constants of a program as "name:c0x4" words (registers and count), in
// name order.
std::string BuiltinConstants(const gfx::Shader* shader) {
    // The table is read out of the program's own code, so the tests see what the program really
    // declares. A failed read is an EXPECT, since ASSERT cannot be used in a function that returns
    // a value.
    gfx::shader::ConstantTable table;
    EXPECT_EQ(gfx::shader::getConstantTable(shader->code().data(), shader->code().size(), &table),
              plat::kOk);
    // The set sorts by the whole word, not by register, so an expected list must go through
    // shader_words::Sorted before it is compared.
    std::set<std::string> words;
    for (const gfx::shader::ConstantDesc& c : table.entries()) {
        std::ostringstream w;
        // Four registers from 0 under the name viewProj give "viewProj:c0x4", while one sampler at
        // 0 gives "layer0_sampler:s0", as a count of 1 adds no suffix. Every register set other
        // than samplers is written with c.
        w << c.name << ':' << (c.set == gfx::shader::RegisterSet::Sampler ? 's' : 'c') << c.index;
        if (c.count != 1)
            w << 'x' << c.count;
        words.insert(w.str());
    }
    return shader_words::Join(words);
}

// Which shader levels make each pair: 0 all, 2 from 2, 6 only 6.
int32_t BuiltinCondition(int32_t slot) {
    // The result is used as a lowest level: a pair is expected when level >= result, so 0 passes
    // for all six. Of the 38 pairs, 15 need level 6 and 7 need level 2, which makes 16 pairs at
    // level 1, 23 at levels 2 to 5 and 38 at level 6. Slots outside 1 to 38 also get 0, so they
    // must not be asked about here.
    if (slot == 1 || (slot >= 10 && slot <= 15) || slot == 22 || slot == 23 ||
        (slot >= 32 && slot <= 37))
        return 6;
    if ((slot >= 4 && slot <= 9) || slot == 16)
        return 2;
    return 0;
}

TEST_F(RndrBuiltin, EachLevelMakesThePairsItsConditionsAllow) {
    for (int32_t level = 1; level <= 6; ++level) {
        SCOPED_TRACE(level);
        // Pairs left from the level before would satisfy the checks without having been made at
        // this one.
        Reset();
        Make(level);
        // Comparing the two truth values catches both errors: a pair that is missing, and a pair
        // made at a level that should not have it.
        for (int32_t slot = 1; slot <= kQoBuiltinPairCount; ++slot)
            EXPECT_EQ(Made(slot), level >= BuiltinCondition(slot)) << "pair " << slot;
        // The slots on either side of the pairs, 0 and 39, must stay empty at every level.
        EXPECT_FALSE(Made(0));
        EXPECT_FALSE(Made(39));
        EXPECT_NE(QoBuiltinTextures[1], 0);
        EXPECT_NE(QoBuiltinTextures[2], 0);
        EXPECT_EQ(QoBuiltinTextures[3] != 0, level < 6) << "texture 3 only below level 6";
        for (int32_t d = 1; d <= kQoBuiltinDeclCount; ++d)
            EXPECT_NE(QoBuiltinVertexDecls[d], nullptr);
        // The low pixel programs of pairs 17, 18 and 38 below level 6.
        const bool high = level == 6;
        // Only the sizes are compared, which is enough as long as the high and low programs differ
        // in length.
        EXPECT_EQ(QoBuiltinShaders[17].pixel->code().size(),
                  high ? sizeof qo_builtin::builtinP17 : sizeof qo_builtin::builtinP17Low);
        // One pixel program serves both pairs, so this compares pointers, not code.
        EXPECT_EQ(QoBuiltinShaders[18].pixel, QoBuiltinShaders[17].pixel);
        // Below level 6 pair 38 shares the vertex program of pair 21. At level 6 both sides are
        // the same pointer, so the line asks nothing there.
        EXPECT_EQ(QoBuiltinShaders[38].vertex,
                  high ? QoBuiltinShaders[38].vertex : QoBuiltinShaders[21].vertex);
    }
}

// With a depth texture, float depth alone decides between variants 1 and 2 in these cases. Without
// one it is variant 3, except that float depth together with vendor extensions makes no depth
// pairs at all.
TEST_F(RndrBuiltin, TheDepthGroupFollowsTheDepthTexture) {
    struct Case {
        bool depthTexture, floatDepth, vendorExtensions;
        int32_t variant;  // 0: none made
    } cases[] = {
        {true, false, false, 1}, {true, true, false, 2},  {true, true, true, 2},
        {false, false, false, 3}, {false, true, false, 3}, {false, false, true, 3},
        {false, true, true, 0},
    };
    const unsigned char* variants[3] = {qo_builtin::builtinP10_D1, qo_builtin::builtinP10_D2,
                                        qo_builtin::builtinP10_D3};
    // The sizes are kept beside the pointers because sizeof on an entry of variants would give the
    // size of a pointer.
    const size_t sizes[3] = {sizeof qo_builtin::builtinP10_D1, sizeof qo_builtin::builtinP10_D2,
                             sizeof qo_builtin::builtinP10_D3};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.depthTexture << c.floatDepth << c.vendorExtensions);
        for (int32_t slot = 10; slot <= 15; ++slot)
            QoBuiltinShaders[slot] = QoBuiltinShaderPair{};
        Reset();
        // The setting takes part in the choice of variant, so it has to be in place before Make.
        g_pcSettings.AllowVendorExtensions = c.vendorExtensions;
        // What the slots held before stays when none is made.
        gfx::VertexShader* sentinel = reinterpret_cast<gfx::VertexShader*>(uintptr_t(16));
        // The address 16 is only there to be compared, never to be followed. As the pixel half is
        // null, Made is false for such a slot, so an untouched slot cannot pass for a made pair.
        for (int32_t slot = 10; slot <= 15; ++slot)
            QoBuiltinShaders[slot] = QoBuiltinShaderPair{sentinel, nullptr};
        Make(6, c.depthTexture, c.floatDepth);
        for (int32_t slot = 10; slot <= 15; ++slot) {
            if (c.variant == 0) {
                EXPECT_EQ(QoBuiltinShaders[slot].vertex, sentinel);
                // The sentinel is no real shader, so it leaves the table before the next release
                // goes over the slots.
                QoBuiltinShaders[slot] = QoBuiltinShaderPair{};
            } else {
                EXPECT_TRUE(Made(slot)) << slot;
            }
        }
        if (c.variant) {
            const std::vector<uint8_t>& code = QoBuiltinShaders[10].pixel->code();
            // The size is asserted first, so the memcmp below cannot run past the shorter program.
            // Pair 10 stands for the whole group here.
            ASSERT_EQ(code.size(), sizes[c.variant - 1]);
            EXPECT_EQ(std::memcmp(code.data(), variants[c.variant - 1], code.size()), 0);
        }
        EXPECT_TRUE(Made(32)) << "the other level-6 pairs are made all the same";
    }
}

// Vertex and pixel programs have separate constant registers, set by separate device calls, so
// fog_params at c4 in a vertex program and lightPosition0 at c4 in a pixel program do not collide.
TEST_F(RndrBuiltin, EveryProgramDeclaresTheInputsOfItsPair) {
    // Pieces that are appended to a list begin with a space, which keeps their first word apart
    // from the one before. Their order does not matter, since the joined list is sorted before the
    // compare.
    const std::string lights =
        " lightColor0:c1 lightColor1:c2 lightColor2:c3 lightPosition0:c4 lightPosition1:c5"
        " lightPosition2:c6 sceneAmbientColor:c7";
    const std::string fog = " fog_params:c4 vs_view:c5x3 worldCamPos:c9";
    const std::string depthV =
        "viewProj:c0x4 vs_view:c5x3 worldCamPos:c9 vs_projection_params:c10 vs_viewportScaleBias:c57";
    // 96 registers from c72 reach c167, so a skinned program leaves everything between those two
    // to the matrices.
    const std::string skin = " skinMatrix:c72x96";
    const std::string vw = "viewProj:c0x4 world:c39x4";
    struct Case {
        int32_t slot;
        std::string vertex, pixel;
    } cases[] = {
        {1, vw + " texSize:c200 LODParam:c201", "texSize:c200"},
        {2, "viewProj:c0x4", "layer0_sampler:s0"},
        {3, "viewProj:c0x4", "layer0_sampler:s0"},
        {4, "viewProj:c0x4" + fog, "layer0_sampler:s0"},
        {5, "viewProj:c0x4" + fog, "layer0_sampler:s0"},
        {6, "viewProj:c0x4 vs_view:c5x3 worldCamPos:c9", "layer0_sampler:s0" + lights},
        {7, "viewProj:c0x4 vs_view:c5x3 worldCamPos:c9", "layer0_sampler:s0 layer2_sampler:s2" + lights},
        {8, "viewProj:c0x4" + fog, "layer0_sampler:s0 fog_color:c10" + lights},
        {9, "viewProj:c0x4" + fog, "layer0_sampler:s0 layer2_sampler:s2 fog_color:c10" + lights},
        {10, depthV, "layer0_sampler:s0 layer1_sampler:s1"},
        {11, depthV, "layer0_sampler:s0 layer1_sampler:s1"},
        {12, depthV, "layer0_sampler:s0 layer1_sampler:s1" + lights},
        {13, depthV + " fog_params:c4", "layer0_sampler:s0 layer1_sampler:s1"},
        {14, depthV + " fog_params:c4", "layer0_sampler:s0 layer1_sampler:s1" + lights},
        {15, depthV + " fog_params:c4", "layer0_sampler:s0 layer1_sampler:s1 layer2_sampler:s2" + lights},
        {16, "viewProj:c0x4", "layer0_sampler:s0 layer1_sampler:s1"},
        {17, "uvOffset01:c18 kTint:c52", "layer0_sampler:s0 layer1_sampler:s1 layer2_sampler:s2"},
        {18, vw + " uvOffset01:c18 kTint:c52", "layer0_sampler:s0 layer1_sampler:s1 layer2_sampler:s2"},
        {19, "", "diffuse_tex:s0"},
        {20, "vs_viewportScaleBias:c57", ""},
        {21, vw, ""},
        {22, "vs_viewportScaleBias:c57", "layer0_sampler:s0"},
        {23, "vs_viewportScaleBias:c57", "uniformColor:c133"},
        {24, "vs_viewportScaleBias:c57", ""},
        {25, "uvOffset01:c18", "layer0_sampler:s0"},
        {26, vw, ""},
        {27, vw + skin, ""},
        {28, vw + skin, ""},
        {29, vw + " uvOffset01:c18", "layer0_sampler:s0"},
        {30, vw + " uvOffset01:c18" + skin, "layer0_sampler:s0"},
        {31, vw + " uvOffset01:c18" + skin, "layer0_sampler:s0"},
        {32, vw, ""},
        {33, vw + skin, ""},
        {34, vw + skin, ""},
        {35, vw + " uvOffset01:c18", "layer0_sampler:s0"},
        {36, vw + " uvOffset01:c18" + skin, "layer0_sampler:s0"},
        {37, vw + " uvOffset01:c18" + skin, "layer0_sampler:s0"},
        {38, vw, "uniformColor:c133"},
    };
    // Float depth exchanges the programs of the depth group, but both forms must declare the same
    // constants, so one table serves both rounds. Level 6 is used because only there do all 38
    // pairs exist.
    for (bool floatDepth : {false, true}) {
        Reset();
        Make(6, true, floatDepth);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.slot);
            // Asserted, because the next lines follow both pointers.
            ASSERT_TRUE(Made(c.slot));
            EXPECT_EQ(BuiltinConstants(QoBuiltinShaders[c.slot].vertex), shader_words::Sorted(c.vertex));
            EXPECT_EQ(BuiltinConstants(QoBuiltinShaders[c.slot].pixel), shader_words::Sorted(c.pixel));
        }
    }
    // The low variants.
    Reset();
    // Any level below 6 gives the low programs. The uniform colour of pair 38 then sits at c31
    // instead of c133, so code that sets it must know which form was made.
    Make(3);
    EXPECT_EQ(BuiltinConstants(QoBuiltinShaders[17].pixel), "layer0_sampler:s0");
    EXPECT_EQ(BuiltinConstants(QoBuiltinShaders[38].vertex), shader_words::Sorted(vw));
    EXPECT_EQ(BuiltinConstants(QoBuiltinShaders[38].pixel), "uniformColor:c31");
}

TEST_F(RndrBuiltin, DeclarationsAndTexturesHaveTheirForms) {
    // Level 3 serves because texture 3 is made only below level 6.
    Make(3);
    // The stream is left out because all four declarations read from stream 0 alone.
    struct Element {
        uint16_t offset;
        uint8_t type, usage, index;
    };
    // The offsets are packed: position takes 12 bytes and colour 4, so coordinates start at 16. A
    // second set follows at 24 after a two-float set, or at 28 after a three-float one.
    const std::vector<std::vector<Element>> decls = {
        {{0, gfx::kDeclFloat3, gfx::kUsagePosition, 0}, {12, gfx::kDeclColour, gfx::kUsageColour, 0},
         {16, gfx::kDeclFloat2, gfx::kUsageTexCoord, 0}, {24, gfx::kDeclFloat2, gfx::kUsageTexCoord, 1}},
        {{0, gfx::kDeclFloat3, gfx::kUsagePosition, 0}, {12, gfx::kDeclColour, gfx::kUsageColour, 0},
         {16, gfx::kDeclFloat3, gfx::kUsageTexCoord, 0}},
        {{0, gfx::kDeclFloat3, gfx::kUsagePosition, 0}, {12, gfx::kDeclColour, gfx::kUsageColour, 0},
         {16, gfx::kDeclFloat3, gfx::kUsageTexCoord, 0}, {28, gfx::kDeclFloat3, gfx::kUsageTexCoord, 1}},
        {{0, gfx::kDeclFloat3, gfx::kUsagePosition, 0}, {12, gfx::kDeclColour, gfx::kUsageColour, 0},
         {16, gfx::kDeclFloat2, gfx::kUsageTexCoord, 0}},
    };
    // The declaration table counts from 1, hence the d + 1.
    for (size_t d = 0; d < decls.size(); ++d) {
        SCOPED_TRACE(d + 1);
        const std::vector<gfx::VertexElement>& e = QoBuiltinVertexDecls[d + 1]->elements();
        ASSERT_EQ(e.size(), decls[d].size());
        for (size_t i = 0; i < e.size(); ++i) {
            EXPECT_EQ(e[i].stream, 0);
            EXPECT_EQ(e[i].offset, decls[d][i].offset);
            EXPECT_EQ(e[i].type, decls[d][i].type);
            EXPECT_EQ(e[i].usage, decls[d][i].usage);
            EXPECT_EQ(e[i].usageIndex, decls[d][i].index);
        }
    }
    EXPECT_EQ(QoD3DLastResult(), plat::kOk);
    // The level counts are full chains down to 1 x 1: a side of 32 halves through 16, 8, 4 and 2
    // to 1, which is 6 levels; 128 gives 8 and 256 gives 9.
    struct Form {
        int32_t side, levels;
        bool cube;
    } forms[3] = {{32, 6, false}, {128, 8, true}, {256, 9, true}};
    for (int32_t t = 1; t <= 3; ++t) {
        SCOPED_TRACE(t);
        const QoTexture* tex = QoTexTableEntryOf(QoBuiltinTextures[t])->texture;
        ASSERT_NE(tex, nullptr);
        EXPECT_EQ(tex->width, forms[t - 1].side);
        EXPECT_EQ(tex->height, forms[t - 1].side);
        EXPECT_EQ((tex->kindFlags & 0x8) != 0, forms[t - 1].cube);
        ASSERT_NE(tex->d3dTexture, nullptr);
        EXPECT_EQ(tex->d3dTexture->getLevelCount(), uint32_t(forms[t - 1].levels));
        QoTexDDSInfo info;
        const std::vector<uint8_t> image = QoRndrBuiltinTextureImage(t);
        ASSERT_TRUE(QoTexDDSCheck(image.data(), image.size(), &info));
        // A DDS file starts with a 4-byte mark and a 124-byte header, so 128 bytes come off before
        // the compare.
        EXPECT_EQ(info.dataBytes, image.size() - 128) << "nothing more than the levels";
    }
    // Numbers on either side of the three textures give an empty image.
    EXPECT_TRUE(QoRndrBuiltinTextureImage(0).empty());
    EXPECT_TRUE(QoRndrBuiltinTextureImage(4).empty());
}

// Draws a quad over the 8 x 8 target with a slot's pair (declaration 4:
// position, colour, uv) and reads the pixel at (x, y).
class RndrBuiltinDraw : public RndrBuiltin {
protected:
    static uint32_t Pixel(int x, int y) { return BackBufferPixel(x, y); }
    // An ASSERT that fails in here ends only DrawQuad, not the test that called it, so the pixel
    // checks after it still run.
    static void DrawQuad(int32_t slot, uint32_t colour) {
        // The layout must match declaration 4: position at 0, colour at 12, uv at 16, and 24 bytes
        // from vertex to vertex.
        struct Vertex {
            float x, y, z;
            uint32_t colour;
            float u, v;
        } quad[4] = {
            {-1, 1, 0.5f, colour, 0, 0},
            {1, 1, 0.5f, colour, 1, 0},
            {-1, -1, 0.5f, colour, 0, 1},
            {1, -1, 0.5f, colour, 1, 1},
        };
        gfx::Device* dev = QoDeviceRecord.device;
        ASSERT_TRUE(QoBuiltinShaderBind(slot));
        ASSERT_EQ(dev->setVertexDeclaration(QoBuiltinVertexDecls[4]), plat::kOk);
        // Depth test and culling are off so that neither old depth nor the winding can hide the
        // quad.
        ASSERT_EQ(dev->setRenderState(gfx::rs::kZEnable, 0), plat::kOk);
        ASSERT_EQ(dev->setRenderState(gfx::rs::kCullMode, gfx::kCullNone), plat::kOk);
        // Clearing to opaque black before each draw keeps the colours of an earlier pair from
        // passing for this one.
        ASSERT_EQ(dev->clear(0, nullptr, gfx::kClearTarget, 0xFF000000u, 1.0f, 0), plat::kOk);
        ASSERT_EQ(dev->beginScene(), plat::kOk);
        // The 2 counts triangles: a strip makes them from the four corners.
        ASSERT_EQ(dev->drawPrimitiveUP(gfx::kPrimitiveTriangleStrip, 2, quad, sizeof quad[0]),
                  plat::kOk);
        ASSERT_EQ(dev->endScene(), plat::kOk);
    }
    // Fills four registers from reg. An identity matrix equals its transpose, so it does not
    // matter whether the program reads rows or columns.
    static void SetIdentity(uint32_t reg) {
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        QoDeviceRecord.device->setVertexShaderConstantF(reg, identity, 4);
    }
};

TEST_F(RndrBuiltinDraw, TexturedScreenAndUniformColourPairsDraw) {
    // At level 6 the uniform colour of pair 38 is read from c133, the register set below.
    Make(6);
    gfx::Device* dev = QoDeviceRecord.device;
    // viewProj starts at c0 and world at c39, so the quad's corners are already clip coordinates.
    SetIdentity(0);
    SetIdentity(39);

    // #2: the vertex colour times the texture (2 x 1: red left, blue right).
    gfx::Texture* t = nullptr;
    ASSERT_EQ(dev->createTexture(2, 1, 1, 0, gfx::kFormatA8R8G8B8, gfx::kPoolManaged, &t), plat::kOk);
    gfx::LockedRect locked{};
    ASSERT_EQ(t->lockRect(0, &locked, nullptr, 0), plat::kOk);
    static_cast<uint32_t*>(locked.bits)[0] = 0xFFFF0000u;
    static_cast<uint32_t*>(locked.bits)[1] = 0xFF0000FFu;
    t->unlockRect(0);
    dev->setTexture(0, t);
    // Point sampling keeps the two texels from blending: pixel 1 has its centre at u = 1.5 / 8 =
    // 0.19 and takes the red one, pixel 6 at 6.5 / 8 = 0.81 takes the blue one.
    dev->setSamplerState(0, gfx::ss::kMagFilter, gfx::kFilterPoint);
    dev->setSamplerState(0, gfx::ss::kMinFilter, gfx::kFilterPoint);
    dev->setSamplerState(0, gfx::ss::kMipFilter, gfx::kFilterNone);
    DrawQuad(2, 0xFF808080u);
    // Red FF times 80 gives 80, and the other channels are multiplied by 0. The mask leaves alpha
    // out of the compare.
    EXPECT_EQ(Pixel(1, 4) & 0x00FFFFFFu, 0x800000u);
    EXPECT_EQ(Pixel(6, 4) & 0x00FFFFFFu, 0x000080u);

    // #20: the screen quad writes the vertex colour.
    DrawQuad(20, 0xFF20C040u);
    // The four corner pixels show that the quad reaches every edge of the target.
    for (int y : {0, 7})
        for (int x : {0, 7})
            EXPECT_EQ(Pixel(x, y), 0xFF20C040u);

    // #38: the uniform colour, whatever the vertex colour.
    const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    dev->setPixelShaderConstantF(133, green, 1);
    // Magenta shares no colour channel with green, so any trace of the vertex colour would show.
    DrawQuad(38, 0xFFFF00FFu);
    EXPECT_EQ(Pixel(3, 3), 0xFF00FF00u);
    // The texture is taken off its stage before the test gives up its own reference.
    dev->setTexture(0, nullptr);
    t->release();
}

}  // namespace
