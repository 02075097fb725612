// The particle layers drawn through the engine's particle draw, one call per
// draw node, and the per-type baked tables the draw reads: every per-age
// value (size, rotation, jitter, colour) worked out once into 64 entries.
#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qoparticle.h"
#include "davade/qo3d/qorndrswitch.h"
#include "davade/qo3d/qotimebar.h"
#include "davade/qo3d/qoview.h"
#include "davade/qo3d/qozone.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Effects/ParticleEmitter.h"
#include "dovidaz/Effects/ParticleRuntime.h"
#include "dovidaz/Effects/ParticleSystem.h"
#include "dovidaz/Effects/ParticleTypes.h"
#include "dovidaz/Effects/Particles.h"

#include <cmath>
#include <cstring>

// Draws the node lists and prepares the tables they need. Particles_DrawView brings priorities and
// order up to date and draws layers 0 to 3; layers 4 and 5, which run on the screen clock, need
// their own calls to Particles_RenderLayer. That method walks a list from its head, sees to it
// that each type has a baked table and hands the node to ParticleDraw_node, which tests
// visibility, builds the matrix and submits the blocks. A table is baked only when the type has
// none, so later changes to a type show only after another Particles_BakeTable.
constinit int32_t g_particlesDrawCalls = 0;

namespace {

constexpr float kParticleDrawColourScale = 1.0f / 255.0f;
constexpr float kParticleDrawCorner = 1.0f / 2048.0f;
constexpr int32_t kParticleDrawTimeBar = 0;
constexpr int32_t kParticleDrawSection = 12;

// The value of an envelope of 8 {time, value} entries at t: the first
// segment that holds t; 0 when none does. A segment of no length gives its
// later value.
template <typename Entry, typename Get>
float ParticleDraw_envelope(const Entry* e, float t, Get value) {
    // Eight entries make seven segments. Between {0, 10} and {0.5, 20}, t = 0.25 gives 10 + 0.5 *
    // 10 = 15. At a time shared by two segments the earlier one answers, so a jump placed at 0.5
    // shows only after 0.5.
    for (int32_t k = 0; k + 1 < kParticleEnvelopeSize; ++k) {
        const float a = e[k].time, b = e[k + 1].time;
        if (!(a <= t && t <= b))
            continue;
        // Also keeps the division below from dividing by zero.
        if (b == a)
            return value(e[k + 1]);
        if (t == a)
            return value(e[k]);
        return value(e[k]) + (t - a) / (b - a) * (value(e[k + 1]) - value(e[k]));
    }
    return 0.0f;
}

float ParticleDraw_timeValue(const ParticleTimeValue* e, float t) {
    return ParticleDraw_envelope(e, t, [](const ParticleTimeValue& v) { return v.value; });
}

bool ParticleDraw_ownedBurst(const ParticleType* type, const ParticleEmitter* e) {
    const ParticleSystemState& s = g_particleSystem;
    // Unused entries hold -1, so the handle is checked before it is used as an index.
    for (int16_t h : type->ownedEmitters)
        if (h >= 0 && h < s.emitterTotal && &s.emitters[h] == e)
            return true;
    return false;
}

bool ParticleDraw_screenLayer(int32_t layer) { return layer == 4 || layer == 5; }

// Steps 4 to 10 for one node; false when it is not drawn.
bool ParticleDraw_node(ParticleDrawNode& node, int32_t layer) {
    ParticleType* type = node.type;
    ParticleEmitter* e = node.emitter;
    VuMtx m;
    const QoVec* position;
    const QoMtx& cam = QoCameraCurrent->mtx;
    if (!e) {
        // A limit of 0 or less, or ignoreRange, turns the distance test off. Squared lengths are
        // compared, which saves the root.
        if (type->drawCutOffRadius > 0.0f && type->ignoreRange == 0) {
            const float dx = node.position.x - cam.m[3][0], dy = node.position.y - cam.m[3][1],
                        dz = node.position.z - cam.m[3][2];
            if (dx * dx + dy * dy + dz * dz > type->drawCutOffRadius * type->drawCutOffRadius)
                return false;
        }
        m = node.matrix;
        position = &node.position;
    } else {
        // Bursts the type owns are spared the cut-off and the visibility tests, but drawFlag hides
        // them like the others.
        const bool owned = ParticleDraw_ownedBurst(type, e);
        if ((!owned && type->drawCutOffRadius > 0.0f && type->ignoreRange == 0 &&
             type->drawCutOffRadius < e->cameraDistance) ||
            e->drawFlag == 0)
            return false;
        if (!ParticleDraw_screenLayer(layer) && type->shape == 0 && type->ignoreRange == 0 &&
            !owned) {
            const ParticleSystemState& s = g_particleSystem;
            // Emission and Particles_TransformAll set the radius to 0 to mark the bounds as out of
            // date. They must be renewed before the two tests below use them.
            if (e->boundsRadius == 0.0f || s.boundsEveryDraw)
                Particles_ComputeBounds(type, e);
            if (e->zoneScene && e->zoneIndex != kQoNoZone && !s.zoneTestOff &&
                !QoSceneSphereVisible(e->zoneScene, &e->position, e->boundsRadius, e->zoneIndex))
                return false;
            if (!QoViewIsBoxVisible(&e->boundsMin, &e->boundsMax, &e->worldMatrix, 0.0f))
                return false;
        }
        // A copy, because the position is added to it below and must not pile up in the emitter
        // from draw to draw.
        m = e->placementMatrix;
        position = &e->position;
    }
    // 6. 7.
    m.m[3][0] += position->x;
    m.m[3][1] += position->y;
    m.m[3][2] += position->z;
    // Layer 4 is placed relative to the camera, so the camera's matrix is applied after the node's
    // own.
    if (layer == 4) {
        VuMtx moved;
        QoMtxMulD3DX(&moved, &m, &cam);
        m = moved;
    }
    const bool screen = ParticleDraw_screenLayer(layer);
    // Stamped only for nodes that passed the tests above, so a type that is always hidden keeps
    // its old time.
    type->lastUsed = screen ? g_particlesClocks.screen : g_particlesClocks.world;
    const float drawClock = screen ? g_particleDrawClocks.screen : g_particleDrawClocks.world;
    // 8.
    const QoMtx* orient = nullptr;
    // The emitter's own orientation goes before the type's fixed one. A node without an emitter
    // can only have the latter.
    if (e && e->hasOrient)
        orient = &e->orientMatrix;
    else if (type->orientFlag)
        orient = &g_particleSystem.fixedOrient;
    QoRndrSetBillboardMtx(orient);
    // 9.
    QoMaterial* material;
    int32_t mode;
    if (type->kind == kParticleLargeKind) {
        material = g_particleSystem.sets[0].materials[kParticleLargeKind];
        mode = 4;
    } else {
        material = Particles_TypeMaterial(type);
        mode = type->ignoreRange ? 6 : 0;
    }
    if (mode == 6) {
        const float size[3] = {type->valueK, type->valueL, type->valueM};
        QoParticleCamBoxFit(size);
    }
    // 10.
    QoParticleRenderChunks(static_cast<const QoParticleChunk*>(node.block),
                           static_cast<QoParticleDrawDesc*>(type->bakedTable), material, drawClock,
                           &m, mode, type->valueG, type->valueH, type->cutOffRadius,
                           type->cameraCutOffRadius);
    // The matrix is engine state and would otherwise carry over into later draws.
    QoRndrSetBillboardMtx(nullptr);
    ++g_particlesDrawCalls;
    return true;
}

}  // namespace

void Particles_BakeTable(ParticleType* type) {
    if (!type)
        return;
    ParticlesBufferStack& stack = g_particlesBuffers;
    // A type that has a table gets it refilled in place. With no buffer left the type stays
    // without one, which Particles_RenderLayer checks for after the call.
    if (!type->bakedTable) {
        if (stack.count < 0 || stack.count >= kParticlesBufferCount || !stack.buffers[stack.count])
            return;
        type->bakedTable = stack.buffers[stack.count++];
    }
    auto* d = static_cast<QoParticleDrawDesc*>(type->bakedTable);
    static_assert(sizeof(QoParticleDrawDesc) == kParticleBakedTableBytes);
    // 2. The header.
    d->gravity = type->gravity;
    d->gravityPad[0] = d->gravityPad[1] = d->gravityPad[2] = 0.0f;
    const float* tr = type->textureRect;
    d->rect[0] = (tr[0] - kParticleTextureBias) * kParticleDrawColourScale;
    // The two middle values change places: entry 2 of textureRect goes to 1 and entry 1 to 2.
    d->rect[1] = (tr[2] - kParticleTextureBias) * kParticleDrawColourScale;
    d->rect[2] = (tr[1] - kParticleTextureBias) * kParticleDrawColourScale;
    d->rect[3] = (tr[3] - kParticleTextureBias) * kParticleDrawColourScale;
    d->frameCount = float(type->valueC);
    d->trailLength = type->valueD;
    d->trailInterval = type->valueE;
    d->own3 = 0.0f;
    d->flags = type->valueF;
    // 3. The particle box of one cycle.
    const float on = type->onTime + type->randomOnTime, life = type->life;
    const float* sv = type->startVelocity;
    const float* v = type->emitterVariation;
    const float* rs = type->randomStart;
    // The reach along each axis: start speed over the emission time, variation over the life, and
    // the random start offset. A speed of 2 for 1, variation 0.5 over a life of 2 and an offset of
    // 1 give 2 + 1 + 1 = 4.
    float ext[3] = {
        std::fabs(sv[0]) * on + v[0] * life + rs[0],
        std::fabs(sv[1]) * on + (v[1] + std::fabs(type->emitterVelocity)) * life + rs[1],
        v[2] * life + std::fabs(sv[2]) * on + rs[2],
    };
    float mx[3], mn[3];
    for (int i = 0; i < 3; ++i) {
        ext[i] = std::fmax(ext[i], 0.0f) + type->maxSize / 10000.0f;
        mx[i] = ext[i];
        mn[i] = -ext[i];
    }
    // Gravity stretches the box only on the side it pulls towards; a negative value lowers the
    // minimum.
    const float fall = type->gravity * life * life;
    if (type->gravity > 0.0f)
        mx[1] += fall;
    else if (type->gravity < 0.0f)
        mn[1] += fall;
    d->lightOffset = QoVec4{(mn[0] + mx[0]) / 2, (mn[1] + mx[1]) / 2, (mn[2] + mx[2]) / 2, 1.0f};
    const float span = std::fmin(std::fmin(mx[0] - mn[0], mx[1] - mn[1]), mx[2] - mn[2]);
    // A tenth of the shortest side: with a side of 4 this is 0.4 and the scale 2.5. A box with no
    // extent gets a scale of zero instead of a division by zero.
    const float mm = 0.1f * span;
    d->lightScale = mm != 0.0f ? QoVec4{1.0f / mm, 1.0f / mm, 1.0f / mm, 1.0f} : QoVec4{};
    // 4. The age entries.
    for (int32_t i = 0; i < kQoParticleKeys; ++i) {
        // The ages run from 0 to 63/64, so the value at exactly 1 is never sampled.
        const float t = float(i) / 64.0f;
        const float w = ParticleDraw_timeValue(type->width, t);
        const float h = ParticleDraw_timeValue(type->height, t);
        // Angles are 16-bit, 65536 to the full turn, and the mask wraps larger or negative values.
        const int angle = QoFtoI(ParticleDraw_timeValue(type->rotation, t)) & 0xFFFF;
        // jitter[0] is the number of swings over a life and jitter[1] their size; the next pair
        // does the same for y.
        const float jx = QoSinAng(QoFtoI(t * type->jitter[0] * 65536.0f)) * type->jitter[1];
        const float jy = QoSinAng(QoFtoI(t * type->jitter[2] * 65536.0f)) * type->jitter[3];
        // Half a turn on and negated is the sine of the angle, and a quarter turn on is its
        // cosine.
        const float s = -QoSinAng(angle + 0x8000);
        const float c = QoSinAng(angle + 0x4000);
        const float local[3][2] = {{-w / 4, -h / 4}, {-w / 4, h / 4}, {w / 4, h / 4}};
        QoVec4 corner[3];
        for (int k = 0; k < 3; ++k) {
            const float x = local[k][0], y = local[k][1];
            corner[k] = QoVec4{(x * c + y * s + jx) * kParticleDrawCorner,
                               (-x * s + y * c + jy) * kParticleDrawCorner, 0.0f, 1.0f};
        }
        QoParticleKey& key = d->keys[i];
        key.a = corner[0];
        // Corner 1 goes to c and corner 2 to b: a and b are opposite corners and c lies between
        // them, so the fourth follows as a + b - c.
        key.c = corner[1];
        key.b = corner[2];
        float rgb[3];
        for (int k = 0; k < 3; ++k)
            rgb[k] = ParticleDraw_envelope(
                type->colours, t, [k](const ParticleColourEntry& e) { return float(e.colour[k]); });
        // Alpha is doubled and then limited, so 100 becomes 200 while 128 and above are fully
        // opaque.
        const float alpha = std::fmin(2.0f * ParticleDraw_timeValue(type->alpha, t), 255.0f);
        key.colour = QoVec4{rgb[0] * kParticleDrawColourScale, rgb[1] * kParticleDrawColourScale,
                            rgb[2] * kParticleDrawColourScale, alpha * kParticleDrawColourScale};
    }
}

void Particles_RenderLayer(int32_t layer) {
    ParticleSystemState& s = g_particleSystem;
    if (!s.initialised || s.suspended || layer < 0 || layer >= kParticleDrawLayers)
        return;
    QoTimeBarStart(kParticleDrawTimeBar, kParticleDrawSection, "deb");
    // Kind-7 particles draw from the screen copy while it is made.
    if (QoMaterial* large = s.sets[0].materials[kParticleLargeKind])
        large->linkedMaterial = s.screenMaterial;
    ++g_particlesDraw.renderLayers;
    g_particlesDraw.lastLayer = layer;
    for (ParticleDrawNode* node = s.layers[layer]; node; node = node->next) {
        ParticleType* type = node->type;
        if (!node->block || !type || (s.byteASwitch && type->byteA))
            continue;
        if (!type->bakedTable) {
            // Done before baking, which can take a buffer only while count is below the limit.
            if (g_particlesBuffers.count >= kParticlesBufferCount)
                Particles_StealOldestTable();
            Particles_BakeTable(type);
            // Without a table the node is left out for this draw, since the engine call reads it.
            if (!type->bakedTable)
                continue;
        }
        ParticleDraw_node(*node, layer);
    }
    QoTimeBarStop(kParticleDrawTimeBar, kParticleDrawSection);
}

// Large types sit in layer 2. Ordinary types with drawLayer 2 share its list, so they are drawn by
// this call too.
void Particles_RenderLayer2() {
    if (g_particleSystem.screenMaterial && Particles_AnyLargeBlockInUse())
        Particles_RenderLayer(2);
}

void Particles_DrawView(uint8_t) {
    ++g_particlesDraw.drawViews;
    // Both calls count down and do their work on every sixth call, so several views in one frame
    // bring the work round sooner.
    Particles_RefreshPriorities();
    Particles_ResortStep();
    for (int32_t layer = 0; layer <= 3; ++layer)
        Particles_RenderLayer(layer);
}
