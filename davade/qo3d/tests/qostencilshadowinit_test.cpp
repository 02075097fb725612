// The stencil shadows' start-up objects, and a box caster's volume drawn
// into the stencil buffer of a small target with its programs.
#include "davade/qo3d/qostencilshadowinit.h"

#include "davade/qo3d/qosceneinit.h"
#include "davade/qo3d/qoshadowextrude.h"
#include "davade/qo3d/tests/devlayer_fixture.h"
#include "davade/qomath/qomtx.h"

#include <cstring>

namespace {

using devlayer_test::DevLayerTest;
namespace gfx = plat::gfx;

// Creates the stencil shadows' programs, vertex declaration and volume buffer on a software
// device, then uses them for one real draw. The drawing test follows the data by hand: a box is
// extruded on the CPU into QoShadowVolumeVerts, copied into the locked buffer, and drawn with
// stencil states the test sets itself. The stencil bytes are then read back and compared as a
// picture. The device has to exist before QoStencilShadowsInit, and the buffer must be filled
// before the draw.
class StencilShadowInit : public DevLayerTest {
protected:
    // The shadow objects were made on the fixture's device, so they are released before the base
    // class takes down its own set-up.
    void TearDown() override {
        QoStencilShadowsRelease();
        QoShadowExtrudeResetForTests();
        DevLayerTest::TearDown();
    }
};

TEST_F(StencilShadowInit, MakesBothProgramsTheDeclarationAndOneVolumeBuffer) {
    MakeDevice(64, 64, 0);
    QoStencilShadowsInit(nullptr, nullptr);
    QoStencilShadowsInit(nullptr, nullptr);  // again: nothing made twice
    ASSERT_NE(QoStencilShadowVolumeProgram.vertex, nullptr);
    ASSERT_NE(QoStencilShadowFullScreenProgram.vertex, nullptr);
    ASSERT_NE(QoStencilShadowVolumeProgram.pixel, nullptr);
    // The volume and the full-screen quad share one pixel program and differ in the vertex
    // program.
    EXPECT_EQ(QoStencilShadowFullScreenProgram.pixel, QoStencilShadowVolumeProgram.pixel);
    EXPECT_NE(QoStencilShadowFullScreenProgram.vertex, QoStencilShadowVolumeProgram.vertex);
    EXPECT_EQ(Calls(gfx::Op::CreatePixelShader), 2u);
    EXPECT_EQ(Calls(gfx::Op::CreateVertexShader), 4u);

    ASSERT_NE(QoStencilShadowPositionDecl, nullptr);
    gfx::VertexElement els[4] = {};
    // On input this is the room in els, on return the number of elements including the end marker:
    // one position plus the marker makes 2.
    uint32_t count = 4;
    ASSERT_EQ(QoStencilShadowPositionDecl->getDeclaration(els, &count), plat::kOk);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(els[0].stream, 0);
    EXPECT_EQ(els[0].offset, 0);
    EXPECT_EQ(els[0].type, gfx::kDeclFloat3);
    EXPECT_EQ(els[0].usage, gfx::kUsagePosition);
    EXPECT_EQ(els[0].usageIndex, 0);
    // Stream 0xFF is Direct3D's end marker for a declaration.
    EXPECT_EQ(els[1].stream, 0xFF);

    // Shader level 0: the buffer is still made, for software processing.
    ASSERT_NE(QoShadowVolumeBuffer.device, nullptr);
    // The total equals one buffer's size after two initialisations; a second buffer counted in
    // would have raised it.
    EXPECT_EQ(QoRndrMemoryTotal.load(), kQoShadowVolumeBytes);
    gfx::VertexBufferDesc desc{};
    QoShadowVolumeBuffer.device->getDesc(&desc);
    EXPECT_EQ(desc.usage,
              gfx::kUsageDynamic | gfx::kUsageWriteOnly | gfx::kUsageSoftwareProcessing);
}

TEST_F(StencilShadowInit, BoxVolumeDrawnTwoSidedMarksOnlyTheShadowedPixels) {
    MakeDevice(16, 16, 6);
    QoStencilShadowsInit(nullptr, nullptr);
    ASSERT_NE(QoShadowVolumeBuffer.device, nullptr);

    // World and view-projection are the identity: x and y are the screen
    // (-1 to 1), z the depth. A box over x -0.5..0.5, z 0.25..0.75 at height
    // 0.5 casts its volume straight down to -0.5, so its front wall (z 0.25)
    // and back wall (z 0.75) cover pixels 4 to 11 of each axis.
    QoShadowExtrudeLength = 1.0f;
    const QoShadowShape box = {0, {0, 0.5f, 0.5f}, {0.5f, 0, 0}, {0, 0.1f, 0}, {0, 0, 0.25f}};
    QoMtx ident;
    QoMtxSetIdentity(&ident);
    const QoVec down{0, -1, 0};
    // The direction is used as given here, without the factor of four that a caster's light gets:
    // -1 times the length 1 takes the walls from 0.5 down to -0.5.
    QoShadowExtrudeShape(&box, &ident, &down);
    ASSERT_EQ(QoShadowVolumeVertexCount, 24);
    void* data = QoRndrBufferLock(&QoShadowVolumeBuffer);
    ASSERT_NE(data, nullptr);
    // A vertex is three floats, 12 bytes, which matches the Float3 position in the declaration.
    std::memcpy(data, QoShadowVolumeVerts, size_t(QoShadowVolumeVertexCount) * 12);
    QoRndrBufferUnlock(&QoShadowVolumeBuffer);

    // The receiver: depth 0.5 (between the walls) on the right half, 1 (behind
    // the whole volume) on the left.
    gfx::Device* dev = Dev();
    const gfx::Rect left{0, 0, 8, 16};
    const gfx::Rect right{8, 0, 16, 16};
    ASSERT_EQ(dev->clear(1, &left, gfx::kClearZBuffer | gfx::kClearStencil, 0, 1.0f, 0), plat::kOk);
    ASSERT_EQ(dev->clear(1, &right, gfx::kClearZBuffer | gfx::kClearStencil, 0, 0.5f, 0), plat::kOk);

    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float colour[4] = {0, 0, 0, 0.5f};
    ASSERT_EQ(dev->setVertexShaderConstantF(kQoStencilShadowViewProjReg, identity, 4), plat::kOk);
    ASSERT_EQ(dev->setVertexShaderConstantF(kQoStencilShadowWorldReg, identity, 4), plat::kOk);
    ASSERT_EQ(dev->setPixelShaderConstantF(kQoStencilShadowColourReg, colour, 1), plat::kOk);
    ASSERT_EQ(dev->setVertexShader(QoStencilShadowVolumeProgram.vertex), plat::kOk);
    ASSERT_EQ(dev->setPixelShader(QoStencilShadowVolumeProgram.pixel), plat::kOk);
    // One draw counts both facings, so culling is off: clockwise triangles add 1 where they pass
    // the depth test and counter-clockwise ones subtract 1. Incr and Decr wrap, so the order of
    // the walls does not matter; going 0, 255, 0 still ends at 0, where a saturating decrement
    // would leave 1. Depth writes stay off so that one wall cannot hide the other.
    const struct {
        uint32_t state, value;
    } states[] = {
        {gfx::rs::kCullMode, gfx::kCullNone},
        {gfx::rs::kZEnable, 1},
        {gfx::rs::kZWriteEnable, 0},
        {gfx::rs::kZFunc, gfx::kCmpLess},
        {gfx::rs::kColourWriteEnable, 0},
        {gfx::rs::kStencilEnable, 1},
        {gfx::rs::kTwoSidedStencilMode, 1},
        {gfx::rs::kStencilFunc, gfx::kCmpAlways},
        {gfx::rs::kStencilPass, gfx::kStencilOpIncr},
        {gfx::rs::kStencilZFail, gfx::kStencilOpKeep},
        {gfx::rs::kCcwStencilFunc, gfx::kCmpAlways},
        {gfx::rs::kCcwStencilPass, gfx::kStencilOpDecr},
        {gfx::rs::kCcwStencilZFail, gfx::kStencilOpKeep},
    };
    for (const auto& s : states)
        ASSERT_EQ(dev->setRenderState(s.state, s.value), plat::kOk);
    ASSERT_EQ(dev->beginScene(), plat::kOk);
    QoShadowVolumeDraw(QoShadowVolumeVertexCount, nullptr, 0);
    ASSERT_EQ(dev->endScene(), plat::kOk);

    gfx::Surface* depth = nullptr;
    ASSERT_EQ(dev->getDepthStencilSurface(&depth), plat::kOk);
    // The getter added a reference. Dropping it at once leaves the device's own reference, which
    // keeps the surface alive for the reads below.
    depth->release();
    auto stencilAt = [&](uint32_t x, uint32_t y) {
        uint32_t v;
        std::memcpy(&v, depth->bits() + y * depth->pitch() + x * 4, 4);
        // The stencil is the low byte of the 32-bit depth-stencil pixel.
        return uint8_t(v);
    };
    std::string marks;
    for (uint32_t y = 0; y < 16; ++y) {
        for (uint32_t x = 0; x < 16; ++x)
            marks += stencilAt(x, y) ? '#' : '.';
        marks += '\n';
    }
    std::string want;
    for (uint32_t y = 0; y < 16; ++y) {
        for (uint32_t x = 0; x < 16; ++x)
            want += (y >= 4 && y < 12 && x >= 8 && x < 12) ? '#' : '.';
        want += '\n';
    }
    EXPECT_EQ(marks, want);
}

}  // namespace
