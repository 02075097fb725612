// Volume lights: slice counts, cone radii and slice colours, and the slices
// drawn by the software device over a scene depth, with and without
// two-sided stencil.
#include "davade/qo3d/qovolumelight.h"

#include "davade/pc/pcsettings.h"
#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qopostdraw.h"
#include "davade/qo3d/qoshaderpair.h"
#include "davade/qo3d/tests/devlayer_fixture.h"

#include <cmath>

namespace {

using devlayer_test::DevLayerTest;
namespace gfx = plat::gfx;

// Computes how a volume light is cut into slices and then draws those slices over a cleared scene.
// VolumeBox supplies the starting light for the tests: red, intensity 1, identity view and
// placement, with the distances given. The slice tests call the count, radius, matrix and colour
// functions on plain values and need no device. The drawing test hands a light to
// QoViewVolumeLightPass and reads back buffer pixels, once with two-sided stencil and once
// without, expecting the same picture.
QoVolumeLight VolumeBox(float nearDistance, float farDistance) {
    QoVolumeLight l{};
    l.kind = kQoVolumeLightBox;
    l.nearDistance = nearDistance;
    l.farDistance = farDistance;
    l.colour[0] = 1.0f;
    l.intensity = 1.0f;
    for (int32_t i = 0; i < 4; ++i)
        l.view.m[i][i] = l.projection.m[i][i] = l.placement.m[i][i] = 1.0f;
    // Depth 0.5 z + 0.5: the unit box lies inside the clip range.
    l.projection.m[2][2] = 0.5f;
    l.projection.m[3][2] = 0.5f;
    return l;
}

TEST(VolumeLightSlices, CountsByKindDepthAndQuality) {
    QoVolumeLight cone = VolumeBox(0.0f, 10.0f);
    cone.kind = kQoVolumeLightCone;
    QoVolumeLight none = VolumeBox(0.0f, 1.0f);
    none.kind = 0;
    // A range that is empty (0.3 to 0.3) or reversed (0.5 to 0.2) gives no slices, and so does
    // kind 0 despite its valid range. Quality 0 reduces both box and cone to one slice. For the
    // box the count grows with the depth: 4 at 0.2, 7 at 1.0.
    const struct {
        QoVolumeLight light;
        int32_t quality;
        int32_t slices;
    } cases[] = {
        {VolumeBox(0.0f, 0.2f), 1, 4},
        {VolumeBox(0.0f, 1.0f), 1, 7},
        {VolumeBox(0.3f, 0.3f), 1, 0},
        {VolumeBox(0.5f, 0.2f), 1, 0},
        {VolumeBox(0.0f, 1.0f), 0, 1},
        {cone, 0, 1},
        {cone, 2, 5},
        {none, 1, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QoVolumeLightSliceCount(&c.light, c.quality), c.slices)
            << c.light.kind << " " << c.light.farDistance << " q" << c.quality;
}

TEST(VolumeLightSlices, ConeRadiiMatricesAndColours) {
    QoVolumeLight cone = VolumeBox(0.0f, 10.0f);
    cone.kind = kQoVolumeLightCone;
    // The full opening angle in degrees: the outer radius is 10 x tan(30) = 5.774, taken at the
    // far distance.
    cone.coneAngle = 60.0f;
    float outer = 0.0f, inner = 0.0f;
    QoVolumeConeRadii(&cone, &outer, &inner);
    EXPECT_NEAR(outer, 5.77f, 0.01f);
    EXPECT_NEAR(inner, 3.25f, 0.01f);
    QoMtx m;
    QoVolumeSliceMatrix(&cone, 0, 5, &m);  // the first slice: the inner radius
    EXPECT_FLOAT_EQ(m.m[0][0], inner);
    EXPECT_FLOAT_EQ(m.m[2][2], 10.0f);
    // The index is 0 as above, but with a single slice the radius switches from inner to outer, so
    // the result depends on the slice count as well as the index.
    QoVolumeSliceMatrix(&cone, 0, 1, &m);  // one slice: the outer one
    EXPECT_FLOAT_EQ(m.m[1][1], outer);

    QoVolumeLight box = VolumeBox(0.0f, 1.0f);
    box.boxColumn[0] = 2.0f;
    box.boxColumn[2] = -1.0f;
    // Slice 3 is the middle of 0 to 6 and has half the scale. The values of boxColumn land in the
    // fourth column, beside the scale, not in the translation row.
    QoVolumeSliceMatrix(&box, 3, 7, &m);
    EXPECT_FLOAT_EQ(m.m[0][0], 0.5f);
    EXPECT_FLOAT_EQ(m.m[0][3], 2.0f);
    EXPECT_FLOAT_EQ(m.m[2][3], -1.0f);
    EXPECT_FLOAT_EQ(m.m[3][3], 1.0f);

    box.colour[1] = 0.5f;
    box.intensity = 2.0f;
    // Intensity 2 does not show in the unfaded rows, where doubling would give 2.0 for red. At
    // index 2 of 4 the colour is halved: 1.0 to 0.5 and 0.5 to 0.25. Once faded, the three
    // channels are equal, so the light's hue is gone and intensity counts.
    const struct {
        int32_t i, n, quality;
        float fade;
        float rgb[3];
    } cases[] = {
        {0, 4, 1, 1.0f, {1.0f, 0.5f, 0.0f}},     // the light's colour
        {2, 4, 1, 1.0f, {0.5f, 0.25f, 0.0f}},    // fainter further in
        {0, 4, 1, 0.5f, {0.5f, 0.5f, 0.5f}},     // faded: grey 0.25 x intensity
        {2, 4, 0, 0.5f, {0.75f, 0.75f, 0.75f}},  // quality 0 keeps the fade
    };
    for (const auto& c : cases) {
        float out[4];
        QoVolumeSliceColour(&box, c.i, c.n, c.quality, c.fade, out);
        for (int32_t k = 0; k < 3; ++k)
            EXPECT_FLOAT_EQ(out[k], c.rgb[k]) << c.i << " " << c.fade << " " << k;
        EXPECT_EQ(out[3], 1.0f);
    }
}

class VolumeLightDraw : public DevLayerTest {
protected:
    void SetUp() override {
        DevLayerTest::SetUp();
        Reset();
    }
    void TearDown() override {
        Reset();
        DevLayerTest::TearDown();
    }
    // Also called at the start of each round of the drawing test, so that nothing the modules kept
    // from the first device reaches the second.
    static void Reset() {
        QoVolumeLightResetForTests();
        QoPostDrawResetForTests();
        QoShaderPairResetForTests();
        QoEngineViewResetForTests();
    }
};

TEST_F(VolumeLightDraw, TheSlicesLightOnlyWhereTheSceneIsInsideTheVolume) {
    for (bool twoSided : {true, false}) {
        Reset();
        ResetAll();
        if (!twoSided) {
            // Starts from the adapter's real capabilities and removes one bit, so the second round
            // differs from the first in the stencil path alone. It has to happen before
            // MakeDevice, which copies the capabilities into the device record.
            gfx::Object* o = gfx::createObject(gfx::kSdkVersion);
            gfx::Caps caps{};
            o->getDeviceCaps(0, gfx::kDeviceTypeHardware, &caps);
            o->release();
            caps.stencilCaps &= ~gfx::kStencilCapsTwoSided;
            gfx::test::setCaps(&caps);
        }
        MakeDevice(64, 64, 6);
        // Confirms that the round really runs the intended path; otherwise both rounds could pass
        // on the same one.
        ASSERT_EQ((QoDeviceRecord.caps.stencilCaps & gfx::kStencilCapsTwoSided) != 0, twoSided);
        ASSERT_TRUE(QoRndrPostBuffersInit(nullptr, nullptr, 64, 64));
        Dev()->beginScene();
        g_pcSettings.dynamicLightQuality = 1;
        // The scene's surface at depth 0.5, in the box of half the screen.
        ASSERT_EQ(
            Dev()->clear(0, nullptr, gfx::kClearTarget | gfx::kClearZBuffer | gfx::kClearStencil,
                         0xFF000000u, 0.5f, 0),
            plat::kOk);
        QoEngineView view{};
        QoVolumeLight box = VolumeBox(0.45f, 0.5f);
        view.volumeLights[0] = &box;
        view.volumeLightCount = 1;
        QoViewVolumeLightPass(&view);
        // The probe at the screen's centre lies in the box, the one near the corner outside it.
        const uint32_t inside = BackBufferPixel(32, 32), outside = BackBufferPixel(4, 4);
        // Red is expected at about half of 255, with 1.5 steps of tolerance for rounding. The
        // light has no green or blue, so the low 16 bits stay 0.
        EXPECT_NEAR(float((inside >> 16) & 0xFF), 127.5f, 1.5f) << twoSided;
        EXPECT_EQ(inside & 0xFFFF, 0u) << twoSided;
        EXPECT_EQ(outside & 0xFFFFFF, 0u) << twoSided;
        // The scene in front of the whole volume is not lit.
        ASSERT_EQ(
            Dev()->clear(0, nullptr, gfx::kClearTarget | gfx::kClearZBuffer | gfx::kClearStencil,
                         0xFF000000u, 0.1f, 0),
            plat::kOk);
        // Depth 0.1 maps back to z = (0.1 - 0.5) / 0.5 = -0.8, nearer than the volume. The clear
        // also wiped colour and stencil, so light left from the first pass cannot be mistaken for
        // this one's.
        QoViewVolumeLightPass(&view);
        EXPECT_EQ(BackBufferPixel(32, 32) & 0xFFFFFF, 0u) << twoSided;
        // The pass has to put these states back even when no pixel was lit, since later draws
        // inherit them.
        EXPECT_EQ(RenderState(gfx::rs::kStencilEnable), 0u);
        EXPECT_EQ(RenderState(gfx::rs::kAlphaBlendEnable), 0u);
        EXPECT_EQ(RenderState(gfx::rs::kColourWriteEnable), 15u);
    }
}

}  // namespace
