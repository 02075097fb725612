// One emitter of four unlit quad particles drawn in the view loop's phase 0
// and replayed by the render frame into a 32 x 32 target: each particle
// covers an 8 x 8 square in the middle of its quarter and nothing else, in
// the colour of the key it has reached (the material's particle shader draws
// the white texture times the vertex colour).
#include "davade/qo3d/tests/mtl_fixture.h"
#include "davade/qo3d/tests/screen_replay.h"

#include "davade/pc/qorenderthread.h"
#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qoparticle.h"
#include "davade/qo3d/qorenderstate.h"
#include "davade/qo3d/qorndrpass.h"
#include "davade/qo3d/qorndrviews.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotextable.h"
#include "davade/qo3d/qovtxbuffer.h"
#include "davade/qomath/qomtx.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {


// Key i's colour: the particle of quarter i has reached key i.
constexpr uint32_t kPtlFrameColours[4] = {0xFFC04020u, 0xFF20C040u, 0xFF4020C0u, 0xFFC0C020u};

struct PtlFrameEmitter {
    std::unique_ptr<QoParticleDrawDesc> desc = std::make_unique<QoParticleDrawDesc>();
    std::unique_ptr<QoParticleChunk> chunk = std::make_unique<QoParticleChunk>();
    QoMaterial* material = nullptr;
    QoMtx identity{};
    QoLightSetRecord lights{};
};
PtlFrameEmitter* g_ptlFrame = nullptr;

void PtlFrameDraw(int32_t, void*) {
    PtlFrameEmitter& e = *g_ptlFrame;
    QoLightingSetCurrent(&e.lights, nullptr);
    QoParticleRenderChunks(e.chunk.get(), e.desc.get(), e.material, 0.5f, &e.identity, 0, 0, 0, 0,
                           0.5f);
}

class ParticleFrame : public mtl_test::MtlShaderTest {
protected:
    void TearDown() override {
        QoBuiltinShadersRelease();  // before the texture table forgets them
        QoEngineViewResetForTests();
        QoRndrPassResetForTests();
        QoCameraResetForTests();
        QoRenderThreadResetForTests();
        QoParticleResetForTests();
        QoBuffersResetForTests();
        MtlShaderTest::TearDown();
    }
};

TEST_F(ParticleFrame, FourQuadParticlesFillTheirQuartersWithTheirKeyColours) {
    StartShaders(32, 32, 6);
    QoEngineViewResetForTests();
    QoRndrPassResetForTests();
    QoCameraResetForTests();
    static PtlFrameEmitter e;
    g_ptlFrame = &e;
    QoMtxSetIdentity(&e.identity);
    e.lights.ambient[0] = e.lights.ambient[1] = e.lights.ambient[2] = 1.0f;

    // A white texture, so that the vertex colour shows.
    static QoTexture record;
    e.material = mtl_test::LitTexturedMaterial(mtl_test::WhiteTexture(&record));
    ASSERT_NE(e.material, nullptr);

    // Keys: a square of half-size 0.5 (8 pixels across two units ahead);
    // key i has particle i's colour.
    QoParticleDrawDesc& d = *e.desc;
    std::memset(&d, 0, sizeof d);
    d.rect[1] = d.rect[3] = 1.0f;
    d.frameCount = 1.0f;
    for (int i = 0; i < kQoParticleKeys; ++i) {
        QoParticleKey& k = d.keys[i];
        k.a = {-0.5f, -0.5f, 0, 0};
        k.c = {0.5f, -0.5f, 0, 0};
        k.b = {0.5f, 0.5f, 0, 0};
        const uint32_t c = kPtlFrameColours[i & 3];
        k.colour = {float((c >> 16) & 0xFF) / 255.0f, float((c >> 8) & 0xFF) / 255.0f,
                    float(c & 0xFF) / 255.0f, 1.0f};
    }
    // Particle i at the centre of its quarter, two units ahead, born i
    // clock units earlier: at time 0.5 it shows key i.
    QoParticleChunk& ch = *e.chunk;
    std::memset(&ch, 0, sizeof ch);
    ch.tag = kQoParticleChunkLast;
    for (QoParticle& p : ch.particles)
        p = QoParticle{{0, 0, 2}, 1e9f, {0, 0, 0}, 1.0f};
    const float centres[4][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
    for (int i = 0; i < 4; ++i)
        ch.particles[i] = QoParticle{{centres[i][0], centres[i][1], 2}, -float(i), {0, 0, 0}, 1.0f};

    // The camera at the origin looking along +z, 90 degrees, square.
    QoMtxSetIdentity(&QoCameraMain.mtx);
    QoCameraMain.fov = 1.5707964f;
    QoCameraMain.aspect = 1.0f;
    QoCameraMain.nearclip = 0.1f;
    QoCameraMain.farclip = 100.0f;
    QoEngineViewSetClear(0, 0xB00, 0xFF000000u, 1.0f);
    QoEngineViews[0].callbacks[0] = PtlFrameDraw;

    EXPECT_EQ(QoRndrDrawViews(), 0);
    // Six vertices a particle, in particle order, each with its key colour.
    ASSERT_EQ(QoRndrSharedVertices.used, uint32_t(4 * 6 * kQoParticleQuadStride));
    for (int i = 0; i < 24; ++i) {
        uint32_t colour = 0;
        std::memcpy(&colour, QoRndrSharedVertices.shadow + i * kQoParticleQuadStride + 12, 4);
        EXPECT_EQ(colour, kPtlFrameColours[i / 6]) << i;
    }
    QoRndrSharedBuffersCreate();
    QoRndrSharedBuffersFlush();
    QoRenderBufferFlip();
    QoRenderFrame();

    // The material's particle shader shows the white texture times each
    // particle's key colour where it covers the target; the clear colour
    // stays everywhere else.
    const std::vector<uint32_t> px = screen_replay::Pixels(32, 32);
    auto near = [](uint32_t a, uint32_t b) {
        for (int shift = 0; shift < 24; shift += 8) {
            const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
            if (d < -2 || d > 2)
                return false;
        }
        return true;
    };
    // Quarter centres on the target, in particle order.
    const int quarters[4][2] = {{8, 8}, {24, 8}, {8, 24}, {24, 24}};
    for (int i = 0; i < 4; ++i)
        for (int d : {-3, 0, 3}) {
            const int x = quarters[i][0] + d, y = quarters[i][1] - d;
            EXPECT_TRUE(near(px[size_t(y) * 32 + x], kPtlFrameColours[i]))
                << "particle " << i << " at " << x << ", " << y << ": " << std::hex
                << px[size_t(y) * 32 + x];
        }
    auto covered = [&](int x, int y) { return (px[size_t(y) * 32 + x] & 0xFFFFFFu) != 0; };
    for (int cy : {8, 24})
        for (int cx : {8, 24}) {
            for (int d : {-3, 0, 3}) {
                EXPECT_TRUE(covered(cx + d, cy + d)) << cx + d << ", " << cy + d;
                EXPECT_TRUE(covered(cx - d, cy + d)) << cx - d << ", " << cy + d;
            }
            for (int d : {-6, 6}) {
                EXPECT_FALSE(covered(cx + d, cy)) << cx + d << ", " << cy;
                EXPECT_FALSE(covered(cx, cy + d)) << cx << ", " << cy + d;
            }
        }
    for (int edge : {0, 15, 16, 31})
        EXPECT_FALSE(covered(edge, edge)) << edge;
    QoD3DReleaseResource(record.d3dTexture);
}

}  // namespace
