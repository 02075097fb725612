// The sprite queue and the ground shadow draws: culling at queue time, the
// queue's limit, the squares' corners, colours and texture coordinates, and
// a blot drawn through the view loop into a 160 x 120 target.
#include "davade/qo3d/tests/mtl_fixture.h"
#include "davade/qo3d/tests/screen_replay.h"

#include "davade/pc/qorenderthread.h"
#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qod3dapi.h"
#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qoprim.h"
#include "davade/qo3d/qorndrpass.h"
#include "davade/qo3d/qorndrviews.h"
#include "davade/qo3d/qosprite.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotextable.h"
#include "davade/qo3d/qovtxbuffer.h"
#include "davade/qomath/qomtx.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// The main camera at the origin looking along +z: 90 degrees, square.
void SpriteCamera() {
    QoMtxSetIdentity(&QoCameraMain.mtx);
    QoCameraMain.fov = 1.5707964f;
    QoCameraMain.aspect = 1.0f;
    QoCameraMain.nearclip = 0.5f;
    QoCameraMain.farclip = 100.0f;
    QoCameraUpdateMatrices(&QoCameraMain);
    QoCameraUpdatePlanes(&QoCameraMain);
    QoCameraCurrent = &QoCameraMain;
}

// Vertex i of the last sprite batch: position, colour word, u and v.
struct SpriteVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(SpriteVertex) == 24);

class SpriteQueue : public mtl_test::MtlTest {
protected:
    void SetUp() override {
        MtlTest::SetUp();
        QoSpriteResetForTests();
        QoCameraResetForTests();
        QoPrimSlotsResetForTests();
        QoViewResetForTests();
        GiveBuffer(1 << 16);
        QoPrimInit();
        SpriteCamera();
    }
    void TearDown() override {
        QoSpriteResetForTests();
        QoCameraResetForTests();
        QoPrimSlotsResetForTests();
        QoViewResetForTests();
        MtlTest::TearDown();
    }
    static SpriteVertex Vertex(int i) {
        SpriteVertex out;
        std::memcpy(&out, QoPrimSlots[0].start + size_t(i) * QoPrimVtxDescs[0x25].stride,
                    sizeof out);
        return out;
    }
};

TEST_F(SpriteQueue, TheCentreIsTestedAgainstTheCurrentCameraAsOnePoint) {
    const struct {
        QoVec p;
        bool queued;
    } cases[] = {
        {{0.0f, 0.0f, 10.0f}, true},
        {{9.0f, 0.0f, 10.0f}, true},    // inside the 45-degree side plane
        {{11.0f, 0.0f, 10.0f}, false},  // outside it
        {{0.0f, 0.0f, -3.0f}, false},   // behind the eye
        {{0.0f, 0.0f, 0.5f}, true},     // at the near distance
        {{0.0f, 0.0f, 0.49f}, false},   // nearer than it
        {{0.0f, 0.0f, 100.0f}, true},   // at the far distance
        {{0.0f, 0.0f, 100.5f}, false},  // beyond it
    };
    for (const auto& c : cases) {
        QoSpriteResetForTests();
        QoRndrAddSprite(&c.p, 1.0f, 10, 0, 0, 0);
        EXPECT_EQ(QoSprites.count, c.queued ? 1 : 0) << c.p.x << ", " << c.p.z;
    }
    // Another camera made current culls with its own view.
    static QoCamera other;
    other = QoCameraMain;
    QoMtxSetIdentity(&other.mtx);
    other.mtx.m[3][2] = 20.0f;
    QoCameraUpdateMatrices(&other);
    QoCameraUpdatePlanes(&other);
    QoCameraCurrent = &other;
    QoSpriteResetForTests();
    const QoVec p{0.0f, 0.0f, 10.0f};
    QoRndrAddSprite(&p, 1.0f, 10, 0, 0, 0);
    EXPECT_EQ(QoSprites.count, 0);
    QoCameraCurrent = &QoCameraMain;
}

TEST_F(SpriteQueue, TheQueueHoldsOneHundredAndTwentyEightUntilItIsDrawn) {
    ASSERT_EQ(QoMtlInitEx(4), 1);
    const QoVec p{0.0f, 0.0f, 10.0f};
    for (int i = 0; i < 129; ++i)
        QoRndrAddSprite(&p, 1.0f, uint16_t(i), 1, 2, 3);
    EXPECT_EQ(QoSprites.count, kQoSpriteMax);
    EXPECT_EQ(QoSprites.sprites[127].param0, 127);
    EXPECT_EQ(QoSprites.sprites[5].param1, 1);
    EXPECT_EQ(QoSprites.sprites[5].param2, 2);
    EXPECT_EQ(QoSprites.sprites[5].param3, 3);
    QoMaterial* material = QoMtlCreate(-1, 0);
    EXPECT_EQ(QoRndrDrawSprites(material), kQoSpriteMax);
    EXPECT_EQ(QoSprites.count, 0);
    EXPECT_EQ(QoRndrDrawSprites(material), 0) << "an empty queue draws nothing";
    QoRndrAddSprite(&p, 1.0f, 1, 0, 0, 0);
    EXPECT_EQ(QoSprites.count, 1);
}

TEST_F(SpriteQueue, ASquareOfNoAnglesLiesAlongXAndZInTwoTriangles) {
    ASSERT_EQ(QoMtlInitEx(4), 1);
    QoMaterial* material = QoMtlCreate(-1, 0);
    const QoVec p{1.0f, 2.0f, 10.0f};
    QoRndrAddSprite(&p, 0.5f, 200, 0, 0, 0);
    QoDrawListClear(&material->renderList->list);
    ASSERT_EQ(QoRndrDrawSprites(material), 1);
    // Corners (-s, -s), (s, -s), (s, s), (-s, s) in x and z; triangles 1 2 3
    // and 1 3 4.
    const float expected[6][5] = {{0.5f, 9.5f, 0, 0}, {1.5f, 9.5f, 1, 0},  {1.5f, 10.5f, 1, 1},
                                  {0.5f, 9.5f, 0, 0}, {1.5f, 10.5f, 1, 1}, {0.5f, 10.5f, 0, 1}};
    for (int i = 0; i < 6; ++i) {
        const SpriteVertex v = Vertex(i);
        EXPECT_FLOAT_EQ(v.x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(v.y, 2.0f) << i;
        EXPECT_FLOAT_EQ(v.z, expected[i][1]) << i;
        EXPECT_EQ(v.u, expected[i][2]) << i;
        EXPECT_EQ(v.v, expected[i][3]) << i;
        EXPECT_EQ(v.colour, 0xC8000000u) << "black with the alpha, never halved";
    }
    // One world batch of six vertices with the identity world.
    const QoDrawList& list = material->renderList->list;
    ASSERT_GE(list.count, 2);
    EXPECT_EQ(list.current[list.count - 2].code, kQoCmdWorldIdentity);
    EXPECT_EQ(list.current[list.count - 1].code, kQoCmdDrawMeshFaded);
    const auto* mesh = static_cast<const QoRenderMesh*>(list.current[list.count - 1].data);
    EXPECT_EQ(mesh->vertexCount, 6);
    EXPECT_EQ(mesh->primitiveType, 0);
}

TEST_F(SpriteQueue, YawTurnsAboutTheVerticalThenTheTiltsTurnTheSquare) {
    ASSERT_EQ(QoMtlInitEx(4), 1);
    QoMaterial* material = QoMtlCreate(-1, 0);
    const QoVec p{0.0f, 0.0f, 10.0f};
    // A quarter turn of yaw takes corner 1 from (-1, -1) to (-1, 1) in x, z.
    QoRndrAddSprite(&p, 1.0f, 0, 0, 0x4000, 0);
    QoRndrDrawSprites(material);
    SpriteVertex v = Vertex(0);
    EXPECT_NEAR(v.x, -1.0f, 1e-6f);
    EXPECT_NEAR(v.y, 0.0f, 1e-6f);
    EXPECT_NEAR(v.z, 11.0f, 1e-6f);
    // A quarter tilt about z stands the square up in the y-z plane; about x
    // in the x-y plane.
    for (int axis = 0; axis < 2; ++axis) {
        QoRndrAddSprite(&p, 1.0f, 0, axis ? 0x4000 : 0, 0, axis ? 0 : 0x4000);
        QoRndrDrawSprites(material);
        for (int i = 0; i < 6; ++i) {
            v = Vertex(i);
            EXPECT_NEAR(axis ? v.z - 10.0f : v.x, 0.0f, 1e-6f) << axis << " " << i;
            EXPECT_NEAR(std::fabs(v.y), 1.0f, 1e-6f) << axis << " " << i;
        }
    }
    // Alpha above 255 is held at 255.
    QoRndrAddSprite(&p, 1.0f, 300, 0, 0, 0);
    QoRndrDrawSprites(material);
    EXPECT_EQ(Vertex(0).colour, 0xFF000000u);
}

// ---------------------------------------------------------------------------
// A blot on the ground under a camera looking straight down, drawn through
// the view loop and replayed into a 160 x 120 target.

QoMaterial* g_spriteFrameMaterial = nullptr;

void SpriteFrameDraw(int32_t, void*) {
    const QoVec centre{0.0f, 0.0f, 0.0f};
    QoRndrAddSprite(&centre, 1.0f, 255, 0, 0, 0);
    QoRndrDrawSprites(g_spriteFrameMaterial);
}

class SpriteFrame : public mtl_test::MtlShaderTest {
protected:
    void TearDown() override {
        QoSpriteResetForTests();
        QoEngineViewResetForTests();
        QoRndrPassResetForTests();
        QoCameraResetForTests();
        QoRenderThreadResetForTests();
        QoPrimSlotsResetForTests();
        QoBuffersResetForTests();
        MtlShaderTest::TearDown();
    }
};

TEST_F(SpriteFrame, TheBlotCoversItsSquareOnTheScreenAndNothingElse) {
    StartShaders(160, 120, 6);
    QoSpriteResetForTests();
    QoEngineViewResetForTests();
    QoRndrPassResetForTests();
    QoCameraResetForTests();
    QoPrimSlotsResetForTests();
    QoPrimInit();

    // A white texture under a text material: the vertex colour shows.
    static QoTexture record;
    uintptr_t none = 0;
    g_spriteFrameMaterial =
        QoMtlCreateTextMaterial(nullptr, &none, 0, 0, mtl_test::WhiteTexture(&record), 0, -1);
    ASSERT_NE(g_spriteFrameMaterial, nullptr);

    // Five units above the ground looking down (right x, up z, forward -y),
    // 90 degrees vertically: the 2 x 2 blot spans 0.3 x 0.4 of clip space,
    // pixels 68 to 92 across and 48 to 72 down.
    QoMtx& m = QoCameraMain.mtx;
    QoMtxSetIdentity(&m);
    m.m[1][1] = 0.0f, m.m[1][2] = 1.0f;
    m.m[2][1] = -1.0f, m.m[2][2] = 0.0f;
    m.m[3][1] = 5.0f;
    QoCameraMain.fov = 1.5707964f;
    QoCameraMain.aspect = 0.75f;
    QoCameraMain.nearclip = 0.1f;
    QoCameraMain.farclip = 100.0f;
    QoEngineViewSetClear(0, 0xB00, 0xFF808080u, 1.0f);
    QoEngineViews[0].callbacks[0] = SpriteFrameDraw;

    EXPECT_EQ(QoRndrDrawViews(), 0);
    QoRndrSharedBuffersCreate();
    QoRndrSharedBuffersFlush();
    QoRenderBufferFlip();
    QoRenderFrame();

    const std::vector<uint32_t> px = screen_replay::Pixels(160, 120);
    int wrong = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x) {
            const uint32_t c = px[size_t(y) * 160 + x] & 0xFFFFFFu;
            const bool inside = x >= 69 && x < 91 && y >= 49 && y < 71;
            const bool outside = x < 67 || x >= 93 || y < 47 || y >= 73;
            if ((inside && c != 0) || (outside && c != 0x808080u)) {
                if (wrong++ < 8)
                    ADD_FAILURE() << x << ", " << y << ": " << std::hex << c;
            }
        }
    EXPECT_EQ(wrong, 0);
    QoD3DReleaseResource(record.d3dTexture);
}

}  // namespace
