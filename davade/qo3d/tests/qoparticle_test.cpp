// Particle drawing: the position law and its wrap, the vertex writers and
// their orders, the quad and trail writers' per-particle rules, and one
// emitter's walk of its chunk chain into one mesh and one draw.
#include "davade/qo3d/tests/mtl_fixture.h"

#include "davade/pc/qoinit.h"
#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qodrawcmd.h"
#include "davade/qo3d/qomesh.h"
#include "davade/qo3d/qoparticle.h"
#include "davade/qo3d/qorenderstate.h"
#include "davade/qo3d/qorndrswitch.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotextable.h"
#include "davade/qo3d/qotimebar.h"
#include "davade/qo3d/qovtxbuffer.h"
#include "davade/qomath/qomtx.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

struct QuadVertex {
    float x, y, z;
    uint32_t colour;
    float u, v, l;
};
static_assert(sizeof(QuadVertex) == kQoParticleQuadStride);

struct TrailVertex {
    float x, y, z;
    uint32_t colour;
    float u, v, w;
    float ox, oy, oz;
};
static_assert(sizeof(TrailVertex) == kQoParticleTrailStride);

// A description whose every key is the square {-1, -1}..{1, 1} (A, C, B as
// corners (-1, -1), (1, -1), (1, 1)) in opaque red, one key per clock unit.
std::unique_ptr<QoParticleDrawDesc> SquareDesc() {
    auto d = std::make_unique<QoParticleDrawDesc>();
    std::memset(d.get(), 0, sizeof *d);
    d->rect[0] = 0.0f, d->rect[1] = 1.0f, d->rect[2] = 0.0f, d->rect[3] = 1.0f;
    d->frameCount = 1.0f;
    for (QoParticleKey& k : d->keys) {
        k.a = {-1, -1, 0, 0};
        k.c = {1, -1, 0, 0};
        k.b = {1, 1, 0, 0};
        k.colour = {1, 0, 0, 1};
    }
    return d;
}

// A chunk whose particles are all dead (born far in the future).
std::unique_ptr<QoParticleChunk> DeadChunk(uint8_t tag) {
    auto c = std::make_unique<QoParticleChunk>();
    std::memset(c.get(), 0, sizeof *c);
    c->tag = tag;
    for (QoParticle& p : c->particles) {
        p.birth = 1e9f;
        p.keyRate = 1.0f;
    }
    return c;
}

class Particles : public mtl_test::MtlTest {
protected:
    QoMtx identity{};
    QoMaterial* material = nullptr;
    int32_t savedLevel = 0;

    void SetUp() override {
        MtlTest::SetUp();
        QoBuffersResetForTests();
        QoRndrSharedVertices.maximum = kQoSharedVertexMax;
        QoParticleResetForTests();
        QoCameraResetForTests();
        QoTexTableResetForTests();
        QoMtxSetIdentity(&QoCameraMain.mtx);
        QoCameraUpdateMatrices(&QoCameraMain);
        QoMtxSetIdentity(&identity);
        QoParticleRender.emitter = identity;
        GiveBuffer(1 << 16);
        ASSERT_EQ(QoMtlInitEx(4), 1);
        material = QoMtlCreate(0, 0);
        ASSERT_NE(material, nullptr);
        savedLevel = QoShaderLevel;
        QoShaderLevel = 6;
    }
    void TearDown() override {
        QoShaderLevel = savedLevel;
        QoRndrSwitchResetForTests();
        QoTimeBarResetForTests();
        QoMtlShutdown();
        QoTexTableResetForTests();
        QoCameraResetForTests();
        QoParticleResetForTests();
        QoBuffersResetForTests();
        QoRndrSharedVertices.maximum = kQoSharedVertexMax;
        MtlTest::TearDown();
    }
    // The identity camera's billboard: offsets (x, y) land at (-x, y).
    static void CameraBillboard() {
        const QoMtx& v = QoCameraCurrent->view;
        QoParticleRender.billboard = QoMtx{{{-v.m[0][0], -v.m[1][0], -v.m[2][0], 0},
                                            {v.m[0][1], v.m[1][1], v.m[2][1], 0},
                                            {-v.m[0][2], -v.m[1][2], -v.m[2][2], 0},
                                            {0, 0, 0, 1}}};
        QoParticleRender.depthPlane = {0, 0, 1, 0};
    }
    static QoVtxBuffer SharedRecord(int32_t stride) {
        QoVtxBuffer b{};
        EXPECT_TRUE(QoVtxBufferInit(&b, 0, stride, kQoVtxBufferShared | kQoVtxBufferNoGrow));
        return b;
    }
    template <typename V>
    static const V* Vertices(const QoVtxBuffer& b) {
        return reinterpret_cast<const V*>(QoRndrSharedVertices.shadow + b.offset);
    }
    // The commands of a material's list (one block).
    static std::vector<QoDrawCmd> Commands(const QoMaterial* m) {
        const QoDrawList& l = m->renderList->list;
        if (!l.first)
            return {};
        return std::vector<QoDrawCmd>(l.first, l.first + l.count);
    }
};

TEST_F(Particles, PositionLawAndWeatherWrap) {
    auto desc = SquareDesc();
    desc->gravity = -2.0f;
    QoParticle p{{1, 2, 3}, 0.0f, {1, 0, -1}, 1.0f};
    QoMtxSetIdentity(&QoParticleRender.emitter);
    QoParticleRender.emitter.m[3][0] = 10.0f;  // the emitter's translation
    QoParticleRender.wrapOrigin = {0, 0, 0, 1};
    QoParticleRender.wrapSize = {4, 0, 5, 1};  // y: an empty axis is left alone
    const struct {
        int32_t space;
        float age;
        QoVec4 expect;
    } cases[] = {
        {0, 0.0f, {11, 2, 3, 1}},
        {0, 2.0f, {13, 2 - 0.945f * 2 * 4, 1, 1}},
        {4, 1.0f, {12, 2 - 0.945f * 2, 2, 1}},
        {6, 2.0f, {1, 2 - 0.945f * 2 * 4, 1, 1}},   // 13 mod 4
        {7, 5.0f, {0, 2 - 0.945f * 2 * 25, 3, 1}},  // 16 mod 4, -2 mod 5
    };
    for (const auto& k : cases) {
        QoVec4 out{};
        QoParticlePosition(&p, k.space, &out, desc.get(), k.age);
        EXPECT_NEAR(out.x, k.expect.x, 1e-4f) << k.space << " " << k.age;
        EXPECT_NEAR(out.y, k.expect.y, 1e-4f) << k.space << " " << k.age;
        EXPECT_NEAR(out.z, k.expect.z, 1e-4f) << k.space << " " << k.age;
        EXPECT_EQ(out.w, 1.0f);
    }
}

TEST_F(Particles, QuadWritersOrderTheirVerticesAndGrowTheShadow) {
    // Shadow capacity of one quad's worth: the second quad needs the overflow.
    ASSERT_TRUE(QoRndrSharedShadowReserve(&QoRndrSharedVertices, 6 * kQoParticleQuadStride));
    QoRndrSharedVertices.used = QoRndrSharedVertices.capacity - 6 * kQoParticleQuadStride;
    QoVtxBuffer b = SharedRecord(kQoParticleQuadStride);
    const QoVec4 c[4] = {{0, 0, 0, 1}, {2, 2, 0, 1}, {2, 0, 0, 1}, {0, 2, 0, 1}};
    const float rect[4] = {0.1f, 0.9f, 0.2f, 0.8f};
    const uint32_t lit[4] = {0x10, 0x20, 0x30, 0x40};
    const uint32_t capacity = QoRndrSharedVertices.capacity;
    ASSERT_EQ(QoParticleQuadTris(&b, c, rect, 0xFF00FF00u), 6);
    ASSERT_EQ(QoParticleQuadTrisLit(&b, c, rect, lit), 6);
    EXPECT_GT(QoRndrSharedVertices.capacity, capacity);
    EXPECT_EQ(QoRndrSharedVertices.resizeRequested, 1);
    EXPECT_EQ(b.size, 12 * kQoParticleQuadStride);
    EXPECT_EQ(QoRndrSharedVertices.used, uint32_t(b.offset + b.size));
    // (c2, uMax, vMin), (c0, uMax, vMax), (c1, uMin, vMin), (c0, uMax, vMax),
    // (c3, uMin, vMax), (c1, uMin, vMin); L = |c2 - c1|^2 = 4.
    const int corner[6] = {2, 0, 1, 0, 3, 1};
    const float u[6] = {0.9f, 0.9f, 0.1f, 0.9f, 0.1f, 0.1f};
    const float v[6] = {0.2f, 0.8f, 0.2f, 0.8f, 0.8f, 0.2f};
    const QuadVertex* q = Vertices<QuadVertex>(b);
    for (int i = 0; i < 12; ++i) {
        const int j = i % 6;
        const QoVec4& e = c[corner[j]];
        EXPECT_EQ(q[i].x, e.x) << i;
        EXPECT_EQ(q[i].y, e.y) << i;
        EXPECT_EQ(q[i].u, u[j]) << i;
        EXPECT_EQ(q[i].v, v[j]) << i;
        EXPECT_EQ(q[i].l, 4.0f) << i;
        EXPECT_EQ(q[i].colour, i < 6 ? 0xFF00FF00u : lit[corner[j]]) << i;
    }
    // The fan: four triangles about the centre (1, 1), the centre first.
    QoVtxBuffer f = SharedRecord(kQoParticleQuadStride);
    ASSERT_EQ(QoParticleQuadFanLit(&f, c, rect, lit), 12);
    const QuadVertex* fv = Vertices<QuadVertex>(f);
    for (int t = 0; t < 4; ++t) {
        EXPECT_EQ(fv[3 * t].x, 1.0f);
        EXPECT_EQ(fv[3 * t].y, 1.0f);
        EXPECT_EQ(fv[3 * t].colour, 0x28u);
        EXPECT_NEAR(fv[3 * t].u, 0.5f, 1e-6f);
    }
    EXPECT_EQ(QoParticleQuadFan(&f, c, rect, 7u), 12);
    EXPECT_EQ(f.size, 24 * kQoParticleQuadStride);
}

TEST_F(Particles, AFullSharedBufferWritesNothing) {
    QoRndrSharedVertices.maximum = 64;
    QoVtxBuffer b = SharedRecord(kQoParticleQuadStride);
    const QoVec4 c[4] = {};
    const float rect[4] = {};
    EXPECT_EQ(QoParticleQuadTris(&b, c, rect, 0), 0);
    EXPECT_EQ(b.size, 0);
    EXPECT_EQ(QoRndrSharedVertices.used, 0u);
}

TEST_F(Particles, TrailStripOrder) {
    QoVtxBuffer b = SharedRecord(kQoParticleTrailStride);
    QoParticleTrailSample s[3]{};
    for (int i = 0; i < 3; ++i) {
        s[i].centre = {float(i), 0, 0, 1};
        s[i].other = {float(i), 1, 0, 1};
        s[i].u = 0.5f * float(i);
        s[i].halfWidth = 1.0f + float(i);
        s[i].vMin = 0.25f * float(i), s[i].vMax = 1.0f - 0.25f * float(i);
        s[i].colour = 0x100u + uint32_t(i);
    }
    ASSERT_EQ(QoParticleTrailStrip(&b, s, 2), 12);
    ASSERT_EQ(b.size, 12 * kQoParticleTrailStride);
    const TrailVertex* t = Vertices<TrailVertex>(b);
    // Per segment i: (i, vMin, -w), (i, vMax, +w), (i+1, vMin, -w), (i, vMax, +w),
    // (i+1, vMax, +w), (i+1, vMin, -w); v from sample i.
    const int sample[6] = {0, 0, 1, 0, 1, 1};
    const bool top[6] = {false, true, false, true, true, false};
    for (int seg = 0; seg < 2; ++seg) {
        for (int j = 0; j < 6; ++j) {
            const TrailVertex& x = t[seg * 6 + j];
            const QoParticleTrailSample& own = s[seg + sample[j]];
            EXPECT_EQ(x.x, own.centre.x);
            EXPECT_EQ(x.oy, 1.0f);
            EXPECT_EQ(x.colour, own.colour);
            EXPECT_EQ(x.u, own.u);
            EXPECT_EQ(x.v, top[j] ? s[seg].vMax : s[seg].vMin) << seg << " " << j;
            EXPECT_EQ(x.w, top[j] ? own.halfWidth : -own.halfWidth) << seg << " " << j;
        }
    }
    EXPECT_EQ(QoParticleTrailStrip(&b, s, 0), 0);
}

TEST_F(Particles, QuadParticlesByKeyPositionAndDepth) {
    CameraBillboard();
    auto desc = SquareDesc();
    desc->keys[1].colour = {0, 1, 0, 1};
    const struct {
        float birth, keyRate, z;
        bool drawn;
        uint32_t colour;
    } cases[] = {
        {5.0f, 1.0f, 10.0f, true, 0xFFFF0000u},  // age 0: key 0
        {3.5f, 1.0f, 10.0f, true, 0xFF00FF00u},  // key position 1.5: key 1, not interpolated
        {5.0f - 63.0f, 1.0f, 10.0f, false, 0},   // key position 63: gone
        {5.0f - 62.9f, 1.0f, 10.0f, true, 0xFFFF0000u},
        {5.5f, 1.0f, 10.0f, false, 0},          // not yet born
        {5.0f, 1.0f, 2.5f, true, 0x7FFF0000u},  // half a unit past the near distance
        {5.0f, 1.0f, 1.9f, false, 0},           // nearer than it
    };
    const QoVec4 timeVec{5.0f, 0, 0, 0}, nearVec{2.0f, 0, 0, 0}, invFade{1.0f, 0, 0, 0};
    for (const auto& k : cases) {
        QoRndrSharedVertices.used = 0;
        auto chunk = DeadChunk(kQoParticleChunkLast);
        chunk->particles[7] = QoParticle{{0, 0, k.z}, k.birth, {0, 0, 0}, k.keyRate};
        QoVtxBuffer b = SharedRecord(kQoParticleQuadStride);
        int32_t count = 0;
        QoParticleWriteQuads(&b, desc.get(), chunk.get(), &timeVec, &identity, &count, &nearVec,
                             &invFade, 0, material, false);
        ASSERT_EQ(count, k.drawn ? 6 : 0) << k.birth << " " << k.z;
        if (!k.drawn)
            continue;
        const QuadVertex* q = Vertices<QuadVertex>(b);
        EXPECT_EQ(q[0].colour, k.colour) << k.birth << " " << k.z;
        // c2 from C (1, -1) through the billboard: (-1, -1).
        EXPECT_EQ(q[0].x, -1.0f);
        EXPECT_EQ(q[0].y, -1.0f);
        EXPECT_EQ(q[0].z, k.z);
        // c3 = c1 - c2 + c0 = (-1, 1) - (-1, -1) + (1, -1).
        EXPECT_EQ(q[4].x, 1.0f);
        EXPECT_EQ(q[4].y, 1.0f);
    }
}

TEST_F(Particles, LitCornersAreLitFromTheLightPoint) {
    CameraBillboard();
    // Three lights along +x adding 0.25 red each, ambient 0.5.
    QoLightSetRecord set = {};
    set.ambient[0] = set.ambient[1] = set.ambient[2] = 0.5f;
    for (int k = 0; k < 3; ++k) {
        set.directions[k][0] = 1.0f;
        set.colours[k][0] = 0.25f;
    }
    QoLightingSetCurrent(&set, nullptr);
    auto desc = SquareDesc();
    desc->flags = kQoParticleLit;
    for (QoParticleKey& k : desc->keys)
        k.colour = {1, 1, 1, 1};
    // The emitter sits at (3, 0, 10) and the light point one unit to its
    // left: corners c0 and c3 (x 4) are 2 units right of it, c1 and c2 (x 2)
    // level with it. The light scale takes the offset to 0.5 and 0.
    desc->lightOffset = {-1, 0, 0, 0};
    desc->lightScale = {0.25f, 1, 1, 1};
    QoMtx emitter = identity;
    emitter.m[3][0] = 3.0f, emitter.m[3][2] = 10.0f;
    QoParticleRender.emitter = emitter;
    auto chunk = DeadChunk(kQoParticleChunkLast);
    chunk->particles[0] = QoParticle{{0, 0, 0}, 0.0f, {0, 0, 0}, 1.0f};
    const QoVec4 timeVec{0.5f, 0, 0, 0}, nearVec{1.0f, 0, 0, 0}, invFade{1.0f, 0, 0, 0};
    QoVtxBuffer b = SharedRecord(kQoParticleQuadStride);
    int32_t count = 0;
    QoParticleWriteQuads(&b, desc.get(), chunk.get(), &timeVec, &emitter, &count, &nearVec,
                         &invFade, 0, material, true);
    ASSERT_EQ(count, 6);
    // Facing the lights: red 3 x 0.25 x 0.5 = 0.375, lit 0.375 + 0.625 x 0.5;
    // level with the point: the ambient alone.
    constexpr uint32_t kFacing = 0xFFAF7F7Fu, kLevel = 0xFF7F7F7Fu;
    const uint32_t want[6] = {kLevel,  kFacing, kLevel,
                              kFacing, kFacing, kLevel};  // c2 c0 c1 c0 c3 c1
    const QuadVertex* q = Vertices<QuadVertex>(b);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(q[i].colour, want[i]) << "vertex " << i << " at x " << q[i].x;
    // Unlit, the same particle keeps its key colour on every corner.
    QoVtxBuffer u = SharedRecord(kQoParticleQuadStride);
    count = 0;
    QoParticleWriteQuads(&u, desc.get(), chunk.get(), &timeVec, &emitter, &count, &nearVec,
                         &invFade, 0, material, false);
    ASSERT_EQ(count, 6);
    EXPECT_EQ(Vertices<QuadVertex>(u)[1].colour, 0xFFFFFFFFu);
    QoLightingSetCurrent(nullptr, nullptr);
}

TEST_F(Particles, FrameAnimationPicksTheFramesRectangle) {
    CameraBillboard();
    QoTexture tex{};
    tex.width = 256;
    material->textureHandle = QoTexTableAdd(&tex, nullptr, 0);
    ASSERT_GT(material->textureHandle, 0);
    auto desc = SquareDesc();
    desc->frameCount = 4.0f;
    const QoVec4 nearVec{0, 0, 0, 0}, invFade{1, 0, 0, 0};
    const struct {
        float uMax, vMax, keyPos;
        uint8_t kind;
        float expect[4];
    } cases[] = {
        // 4 columns, 16 keys a frame: key position 40 is frame 2.
        {0.25f, 0.5f, 40.0f, 0, {0.5f, 0.75f, 0.0f, 0.5f}},
        {0.25f, 0.5f, 15.9f, 0, {0.0f, 0.25f, 0.0f, 0.5f}},
        // 2 columns: frame 2 is row 1, column 0.
        {0.5f, 0.5f, 40.0f, 0, {0.0f, 0.5f, 0.5f, 1.0f}},
        // Wider than the texture: one column, frames go down the rows.
        {2.0f, 0.25f, 40.0f, 0, {0.0f, 2.0f, 0.5f, 0.75f}},
        // The full-texture kind is never animated.
        {0.25f, 0.5f, 40.0f, kQoParticleKindFullTexture, {0.0f, 1.0f, 0.0f, 1.0f}},
    };
    for (const auto& k : cases) {
        QoRndrSharedVertices.used = 0;
        material->kind = k.kind;
        desc->rect[1] = k.uMax, desc->rect[3] = k.vMax;
        auto chunk = DeadChunk(kQoParticleChunkLast);
        chunk->particles[0] = QoParticle{{0, 0, 5}, 0.0f, {0, 0, 0}, 1.0f};
        const QoVec4 timeVec{k.keyPos, 0, 0, 0};
        QoVtxBuffer b = SharedRecord(kQoParticleQuadStride);
        int32_t count = 0;
        QoParticleWriteQuads(&b, desc.get(), chunk.get(), &timeVec, &identity, &count, &nearVec,
                             &invFade, 0, material, false);
        ASSERT_EQ(count, 6);
        const QuadVertex* q = Vertices<QuadVertex>(b);
        // Vertex 2 is (uMin, vMin), vertex 4 (uMin, vMax), vertex 0 (uMax, vMin).
        EXPECT_FLOAT_EQ(q[2].u, k.expect[0]) << k.uMax << " " << k.keyPos;
        EXPECT_FLOAT_EQ(q[0].u, k.expect[1]) << k.uMax << " " << k.keyPos;
        EXPECT_FLOAT_EQ(q[2].v, k.expect[2]) << k.uMax << " " << k.keyPos;
        EXPECT_FLOAT_EQ(q[4].v, k.expect[3]) << k.uMax << " " << k.keyPos;
    }
}

TEST_F(Particles, TrailSamplesFollowThePositionLaw) {
    CameraBillboard();
    auto desc = SquareDesc();
    desc->trailLength = 1.0f;
    desc->trailInterval = 0.25f;
    const QoVec4 nearVec{0, 0, 0, 0}, invFade{1, 0, 0, 0};
    const struct {
        float age;
        int32_t vertices;
    } cases[] = {{0.6f, 12}, {0.2f, 0}, {5.0f, 24}, {0.25f, 6}};
    for (const auto& k : cases) {
        QoRndrSharedVertices.used = 0;
        auto chunk = DeadChunk(kQoParticleChunkLast);
        // Moving along +y at 4 units per clock unit, 10 in front of the camera.
        chunk->particles[3] = QoParticle{{0, 0, 10}, 0.0f, {0, 4, 0}, 1.0f};
        const QoVec4 timeVec{k.age, 0, 0, 0};
        QoVtxBuffer b = SharedRecord(kQoParticleTrailStride);
        int32_t count = 0;
        QoParticleWriteTrails(&b, desc.get(), chunk.get(), &timeVec, &identity, &count, &nearVec,
                              &invFade, 0, material);
        ASSERT_EQ(count, k.vertices) << k.age;
        if (!count)
            continue;
        const TrailVertex* t = Vertices<TrailVertex>(b);
        // Sample 0 is the head: A' (1, -1), B' (-1, 1) about (0, 4 age):
        // centre at the particle, half-width sqrt(2), other point B'.
        EXPECT_NEAR(t[0].x, 0.0f, 1e-5f);
        EXPECT_NEAR(t[0].y, 4.0f * k.age, 1e-4f);
        EXPECT_NEAR(t[0].w, -std::sqrt(2.0f), 1e-5f);
        EXPECT_NEAR(t[0].ox, -1.0f, 1e-5f);
        EXPECT_NEAR(t[0].oy, 4.0f * k.age + 1.0f, 1e-4f);
        EXPECT_EQ(t[0].u, 0.0f);
        EXPECT_EQ(t[0].colour, 0xFFFF0000u);
        // The next sample is one interval older: one unit lower.
        EXPECT_NEAR(t[2].y, 4.0f * k.age - 1.0f, 1e-4f);
        const int32_t n = count / 6;
        EXPECT_FLOAT_EQ(t[2].u, 1.0f / float(n));
        // The last segment ends one more step down, at u = uMax.
        EXPECT_NEAR(t[count - 1].y, 4.0f * k.age - float(n), 1e-4f);
        EXPECT_FLOAT_EQ(t[count - 1].u, 1.0f);
    }
}

TEST_F(Particles, OneEmitterOneMeshOneDraw) {
    auto desc = SquareDesc();
    desc->flags = 0xF;
    // Three chunks, one live particle each, at depth 5.
    auto a = DeadChunk(kQoParticleChunkMore), b = DeadChunk(kQoParticleChunkMore),
         c = DeadChunk(kQoParticleChunkLast);
    a->next = b.get(), b->next = c.get();
    for (QoParticleChunk* ch : {a.get(), b.get(), c.get()})
        ch->particles[5] = QoParticle{{0, 0, 5}, 0.0f, {0, 0, 0}, 1.0f};
    QoShaderLevel = 2;
    QoParticleRenderChunks(a.get(), desc.get(), material, 1.0f, &identity, 0, 0, 0, 0, 1.0f);
    EXPECT_EQ(desc->drawTime, 1.0f);
    EXPECT_EQ(desc->flags, 0x1u) << "flags the level cannot use are cleared";
    EXPECT_EQ(material->particleFlags, 0x1);
    EXPECT_EQ(material->particlePass & 0x7, 0x6);
    const std::vector<QoDrawCmd> cmds = Commands(material);
    int world = 0, draws = 0;
    const QoRenderMesh* mesh = nullptr;
    for (const QoDrawCmd& cmd : cmds) {
        world += cmd.code == kQoCmdWorldIdentity;
        if (cmd.code == kQoCmdDrawMeshFaded) {
            ++draws;
            mesh = static_cast<const QoRenderMesh*>(cmd.data);
        }
    }
    EXPECT_EQ(world, 1);
    ASSERT_EQ(draws, 1);
    EXPECT_EQ(mesh->vertexCount, 18);
    ASSERT_EQ(mesh->streams.Count(), 1u);
    EXPECT_EQ(mesh->streams[0].stride, kQoParticleQuadStride);
    EXPECT_TRUE(QoMtlGroups[0].flags & kQoMtlGroupPrimitiveDraws);

    // Trails: a 0xB0 material takes 40-byte vertices.
    QoMaterial* trails = QoMtlCreate(0, 0);
    ASSERT_NE(trails, nullptr);
    trails->kind = kQoParticleKindTrail;
    desc->trailLength = 1.0f, desc->trailInterval = 0.25f;
    QoParticleRenderChunks(c.get(), desc.get(), trails, 0.6f, &identity, 0, 0, 0, 0, 1.0f);
    const std::vector<QoDrawCmd> tc = Commands(trails);
    ASSERT_FALSE(tc.empty());
    const auto* tm = static_cast<const QoRenderMesh*>(tc.back().data);
    EXPECT_EQ(tc.back().code, kQoCmdDrawMeshFaded);
    EXPECT_EQ(tm->vertexCount, 12);
    EXPECT_EQ(tm->streams[0].stride, kQoParticleTrailStride);
}

TEST_F(Particles, WeatherParticlesWrapIntoTheFittedCameraBox) {
    // The identity camera's box of size 10: origin (-5, -5, -1.25).
    const float size[3] = {10, 10, 10};
    QoParticleCamBoxFit(size);
    auto desc = SquareDesc();
    auto chunk = DeadChunk(kQoParticleChunkLast);
    chunk->particles[0] = QoParticle{{12, 0, 5}, 0.0f, {0, 0, 0}, 1.0f};
    const struct {
        int32_t space;
        float x;  // the particle's x: corner c0 (A through the billboard) is x + 1
    } cases[] = {{6, 2.0f}, {7, 2.0f}, {0, 12.0f}, {4, 12.0f}};
    for (const auto& k : cases) {
        QoMtlFrameReset();
        QoRndrSharedVertices.used = 0;
        QoParticleRenderChunks(chunk.get(), desc.get(), material, 0.5f, &identity, k.space, 0, 0, 0,
                               1.0f);
        EXPECT_EQ(QoParticleRender.wrapOrigin.z, -1.25f);
        EXPECT_EQ(QoParticleRender.wrapSize.x, 10.0f);
        ASSERT_EQ(QoRndrSharedVertices.used, uint32_t(6 * kQoParticleQuadStride));
        QuadVertex v{};
        std::memcpy(&v, QoRndrSharedVertices.shadow + kQoParticleQuadStride, sizeof v);  // c0
        EXPECT_NEAR(v.x, k.x + 1.0f, 1e-5f) << "space " << k.space;
    }
}

TEST_F(Particles, EachDrawCountsInTheFrameBarWhileProfiling) {
    auto desc = SquareDesc();
    auto chunk = DeadChunk(kQoParticleChunkLast);
    chunk->particles[0] = QoParticle{{0, 0, 5}, 0.0f, {0, 0, 0}, 1.0f};
    auto dead = DeadChunk(kQoParticleChunkLast);
    QoTimeBarInit();
    const QoTimeBarSection& s = QoTimeBarTable[0]->sections[kQoParticleTimeBarColumn];
    const int w = 1 - s.selector;
    // The frame bar off: nothing is counted.
    QoParticleRenderChunks(chunk.get(), desc.get(), material, 0.5f, &identity, 0, 0, 0, 0, 1.0f);
    EXPECT_EQ(s.pairs[w], 0);
    // On: a draw and one that writes nothing count; a null material does not.
    QoTimeBarFrameBarOn = true;
    QoParticleRenderChunks(chunk.get(), desc.get(), material, 0.5f, &identity, 0, 0, 0, 0, 1.0f);
    QoParticleRenderChunks(dead.get(), desc.get(), material, 0.5f, &identity, 0, 0, 0, 0, 1.0f);
    QoParticleRenderChunks(chunk.get(), desc.get(), nullptr, 0.5f, &identity, 0, 0, 0, 0, 1.0f);
    EXPECT_EQ(s.pairs[w], 2);
    EXPECT_GE(s.totalUs[w], 0);
}

TEST_F(Particles, ChainWalkAndWhatDrawsNothing) {
    auto desc = SquareDesc();
    auto live = [](QoParticleChunk* ch) {
        ch->particles[0] = QoParticle{{0, 0, 5}, 0.0f, {0, 0, 0}, 1.0f};
    };
    auto single = DeadChunk(kQoParticleChunkLast);
    live(single.get());
    auto broken = DeadChunk(kQoParticleChunkMore);  // 'N' with a null link
    live(broken.get());
    auto odd = DeadChunk('X');
    live(odd.get());
    auto loop = DeadChunk(kQoParticleChunkMore);  // links to itself
    live(loop.get());
    loop->next = loop.get();
    auto lead = DeadChunk(kQoParticleChunkMore);  // leads to a broken chunk
    live(lead.get());
    lead->next = odd.get();
    QoMaterial* full = QoMtlCreate(0, 0);
    ASSERT_NE(full, nullptr);
    full->kind = kQoParticleKindFullTexture;
    const struct {
        const QoParticleChunk* chain;
        QoMaterial* mtl;
        int32_t level;
        int32_t vertices;  // 0: no draw
    } cases[] = {
        {single.get(), material, 6, 6},
        {broken.get(), material, 6, 0},
        {odd.get(), material, 6, 0},
        {lead.get(), material, 6, 6},
        {loop.get(), material, 6, 6 * kQoParticleChainSteps},
        {single.get(), nullptr, 6, 0},
        {single.get(), full, 1, 0},
        {single.get(), full, 2, 6},
    };
    for (const auto& k : cases) {
        QoMtlFrameReset();
        QoRndrSharedVertices.used = 0;
        QoShaderLevel = k.level;
        QoParticleRenderChunks(k.chain, desc.get(), k.mtl, 0.5f, &identity, 0, 0, 0, 0, 1.0f);
        int32_t drawn = 0, draws = 0;
        for (QoMaterial* m : {material, full})
            for (const QoDrawCmd& cmd : Commands(m))
                if (cmd.code == kQoCmdDrawMeshFaded) {
                    ++draws;
                    drawn += static_cast<const QoRenderMesh*>(cmd.data)->vertexCount;
                }
        EXPECT_EQ(drawn, k.vertices) << (k.chain == loop.get()) << " level " << k.level;
        EXPECT_EQ(draws, k.vertices ? 1 : 0);
    }
}

TEST_F(Particles, AMaterialWithALinkedMaterialDrawsAsIt) {
    auto desc = SquareDesc();
    auto chunk = DeadChunk(kQoParticleChunkLast);
    chunk->particles[0] = QoParticle{{0, 0, 5}, 0.0f, {0, 0, 0}, 1.0f};
    QoMaterial* screen = QoMtlCreate(0, 0);
    ASSERT_NE(screen, nullptr);
    screen->kind = kQoParticleKindFullTexture;
    material->linkedMaterial = screen;
    auto draws = [](const QoMaterial* m) {
        int32_t n = 0;
        for (const QoDrawCmd& cmd : Commands(m))
            n += cmd.code == kQoCmdDrawMeshFaded;
        return n;
    };
    // The linked material's kind decides: a screen copy draws nothing at
    // level 1.
    for (int32_t level : {1, 2}) {
        QoMtlFrameReset();
        QoRndrSharedVertices.used = 0;
        QoShaderLevel = level;
        QoParticleRenderChunks(chunk.get(), desc.get(), material, 0.5f, &identity, 0, 0, 0, 0,
                               1.0f);
        EXPECT_EQ(draws(material), 0) << level;
        EXPECT_EQ(draws(screen), level == 2 ? 1 : 0) << level;
    }
}

}  // namespace
