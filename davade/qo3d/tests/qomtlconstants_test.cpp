// The per-material constants of a generated shader: the values computed from
// the material (zero where it carries nothing), the wind, the engine switch,
// the environment rotation and the textures bound from the material's slots
// or the global textures.
#include "davade/qo3d/tests/devlayer_fixture.h"

#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qomtlsetup.h"
#include "davade/qo3d/qomtlstate.h"
#include "davade/qo3d/qoshadermgr.h"
#include "davade/qo3d/qowindmap.h"
#include "davade/qomath/qomtx.h"

#include <vector>

namespace {

using devlayer_test::DevLayerTest;
namespace gfx = plat::gfx;

// Checks constant upload without compiling a shader: each test enters slots by hand in a bare
// shader object, runs QoShaderUploadMaterialConstants over it and a material, then reads the
// results back from the device. Add has to come before the upload, and the registers given to it
// are the ones Vertex and Sampler must query afterwards. The view, the wind pointer and the set-up
// state are globals, so the fixture puts them in a known state around each test.
class MtlConstants : public DevLayerTest {
protected:
    QoShaderObjectPC object;
    QoMaterial material{};
    // QoWindMapActive is pointed at this member, so it has to live as long as any upload that may
    // read the wind.
    QoWindMap wind{};
    void SetUp() override {
        DevLayerTest::SetUp();
        MakeDevice(8, 8, 6);
        QoMtlSetupResetForTests();
        QoWindMapResetForTests();
        QoMtlReset(&material);
        QoMtxSetIdentity(&QoRndrView.view);
    }
    void TearDown() override {
        QoMtlSetupResetForTests();
        QoWindMapResetForTests();
        DevLayerTest::TearDown();
    }
    // One constant of the object at a register: vector, matrix or sampler.
    void Add(int32_t id, int32_t cls, int32_t reg, int32_t registers = 1) {
        // The slot is picked by id and pushed on the front of the list. Add an id only once per
        // test: a second push would link the slot back into a list that already holds it and make
        // a loop.
        QoShaderConstSlot& s = object.constants[id];
        s.reg = int16_t(reg);
        s.descriptor = QoShaderDescriptor(registers, 1, id, cls, kQoConstStageVertex);
        s.next = object.constantList;
        object.constantList = &s;
    }
    static std::vector<float> Vertex(uint32_t reg, uint32_t registers = 1) {
        // Each register holds four floats, so component c of the k-th register read is at k * 4 +
        // c.
        std::vector<float> out(registers * 4);
        Dev()->getVertexShaderConstantF(reg, out.data(), registers);
        return out;
    }
    static uint32_t Sampler(uint32_t stage, uint32_t type) {
        // Starts as a value no test expects, so a query that writes nothing cannot pass for a real
        // state.
        uint32_t v = 0xDEADBEEF;
        Dev()->getSamplerState(stage, type, &v);
        return v;
    }
};

TEST_F(MtlConstants, MaterialValuesFeedTheirKindsAndAbsentOnesAreZero) {
    QoShaderConstValues& v = material.constValues;
    v.vtfHeight = 0.7f;
    v.vtfOffset = -0.25f;
    v.fxAttributes[0] = 1.0f, v.fxAttributes[1] = 2.0f, v.fxAttributes[2] = 3.0f;
    v.fractalParams[0] = 5.0f, v.fractalParams[1] = 1.0f;
    v.carPaintParams[3] = 4.0f;
    v.carPaintTints[1] = 0xFF0000FFu;  // red, opaque
    // Not every value arrives as set: the fractal pair 5, 1 is expected as 0.5, 1, and kind 79
    // ends in 1.2 though only its first three attributes are set here.
    struct Case {
        int32_t id;
        std::vector<float> want;
    } cases[] = {
        {15, {0.7f, 0, 0, 0}}, {109, {-0.25f, 0, 0, 0}}, {81, {0, 0, 0, 0}},
        {79, {1, 2, 3, 1.2f}}, {92, {0.5f, 1, 0, 0}},    {83, {0, 0, 0, 4}},
        {91, {0, 0, 0, 0}},    {71, {0, 0.5f, 0.3f, 1}}, {87, {0, 0, 0, 0}},
    };
    // The nine cases take registers 10 to 18, clear of the four from 40 that kind 84 fills.
    uint32_t reg = 10;
    for (const Case& c : cases)
        Add(c.id, kQoConstClassVector, int32_t(reg++));
    Add(84, kQoConstClassVector, 40, 4);
    EXPECT_EQ(QoShaderUploadMaterialConstants(&object, &material), plat::kOk);
    reg = 10;
    for (const Case& c : cases) {
        const std::vector<float> got = Vertex(reg++);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(got[i], c.want[i], 1e-6f) << "kind " << c.id << " [" << i << "]";
    }
    // One register per tint: tint 1 is floats 4 to 7, where a byte of FF reads as 1.0 and 00 as
    // 0.0. Tint 0 was not set, so its colour stays zero.
    const std::vector<float> tints = Vertex(40, 4);
    EXPECT_EQ(tints[4], 1.0f);
    EXPECT_EQ(tints[5], 0.0f);
    EXPECT_EQ(tints[7], 1.0f);
    EXPECT_EQ(tints[0] + tints[1] + tints[2], 0.0f);
}

TEST_F(MtlConstants, TheWindTheSwitchAndTheEnvironmentRotation) {
    Add(87, kQoConstClassVector, 28);
    Add(71, kQoConstClassVector, 29);
    Add(107, kQoConstClassMatrix, 30, 3);
    wind.textures[0] = 5;
    // Only image 0 has a texture handle, and current selects it below.
    for (int i = 1; i < kQoWindMapTextures; ++i)
        wind.textures[i] = -1;
    wind.current = 0;
    wind.phase = 0.25f;
    wind.size = 64.0f;
    wind.strength = 0.5f;
    wind.speed = 2.0f;
    QoWindMapActive = &wind;
    QoRndrZuboParamsOn = 1;
    material.inputs.envRotation[1] = 90.0f;  // a quarter turn about y
    EXPECT_EQ(QoShaderUploadMaterialConstants(&object, &material), plat::kOk);
    EXPECT_EQ(Vertex(28), (std::vector<float>{0.25f, 64.0f, 0.5f, 2.0f}));
    EXPECT_EQ(Vertex(29), (std::vector<float>{1000.0f, 1000.0f, 0.0f, 0.0f}));
    // A quarter turn about y leaves cos 90 = 0 in rows[0], sin 90 = 1 in size in rows[2], and the
    // y axis itself unchanged in rows[5].
    const std::vector<float> rows = Vertex(30, 3);
    EXPECT_NEAR(rows[0], 0.0f, 1e-3f);
    EXPECT_NEAR(std::fabs(rows[2]), 1.0f, 1e-3f);
    EXPECT_NEAR(rows[5], 1.0f, 1e-3f);
    // The same rows as the render state's own upload takes.
    float own[16];
    QoMtlEnvRotationRows(&material, own);
    // Three registers make twelve floats. They are compared exactly, so a change to the arithmetic
    // of one path has to be made in the other too.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(rows[size_t(i)], own[i]) << i;
    // Without an image in use there is no wind.
    wind.current = -1;
    // The register still holds the wind of the first upload, so zeros must really be written for
    // the next check to pass.
    QoShaderUploadMaterialConstants(&object, &material);
    EXPECT_EQ(Vertex(28), (std::vector<float>{0, 0, 0, 0}));
}

// Texture kinds the material has nothing for, and global textures not set,
// bind nothing and are counted; each gets its address modes.
TEST_F(MtlConstants, TextureKindsBindTheirSlotsWithTheirAddressModes) {
    struct Case {
        int32_t id;
        uint32_t addressU, addressV;
    } cases[] = {
        {46, gfx::kAddressWrap, gfx::kAddressWrap},
        {97, gfx::kAddressWrap, gfx::kAddressWrap},
        {98, gfx::kAddressClamp, gfx::kAddressClamp},
        {47, gfx::kAddressClamp, gfx::kAddressClamp},
        {49, gfx::kAddressClamp, gfx::kAddressClamp},
        {50, gfx::kAddressWrap, gfx::kAddressWrap},
        {82, gfx::kAddressClamp, gfx::kAddressClamp},
        {93, gfx::kAddressWrap, gfx::kAddressWrap},
        {94, gfx::kAddressWrap, gfx::kAddressClamp},
        {62, gfx::kAddressClamp, gfx::kAddressClamp},
        {140, gfx::kAddressClamp, gfx::kAddressClamp},
        {141, gfx::kAddressClamp, gfx::kAddressClamp},
    };
    uint32_t stage = 0;
    for (const Case& c : cases)
        Add(c.id, kQoConstClassSampler, int32_t(stage++));
    QoShaderUploadMaterialConstants(&object, &material);
    stage = 0;
    for (const Case& c : cases) {
        // Exactly one miss is expected, so an id may appear only once in the table and its count
        // must start from zero.
        EXPECT_EQ(QoShaderMissingTextures[c.id], 1u) << c.id;
        EXPECT_EQ(Sampler(stage, gfx::ss::kAddressU), c.addressU) << c.id;
        EXPECT_EQ(Sampler(stage, gfx::ss::kAddressV), c.addressV) << c.id;
        ++stage;
    }
    // Stages follow the table's order, so 3 is kind 47 and 9 is kind 62. A row inserted before
    // them shifts these numbers.
    EXPECT_EQ(Sampler(3, gfx::ss::kAddressW), gfx::kAddressClamp) << "the cube map";
    EXPECT_EQ(Sampler(9, gfx::ss::kMipFilter), gfx::kFilterNone) << "the back-buffer copy";
    EXPECT_EQ(Sampler(9, gfx::ss::kMinFilter), gfx::kFilterLinear);
}

}  // namespace
