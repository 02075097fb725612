/*
 * Turns chains of particle chunks into triangle lists in the shared vertex shadow and queues one
 * mesh draw per emitter. QoParticleRenderChunks sets the emitter matrix and trims the flags, then
 * ParticleDrawEmitter fills the rest of QoParticleRender (billboard, depth plane, wrap box,
 * lighting) before the writers run, since their position, depth and billboard helpers read it as
 * shared state. The writers compute each particle from its age alone, so no per-particle state is
 * kept between draws. ParticleTake hands out the vertex space, and a failed take ends the writer
 * that asked for it.
 */
#include "davade/qo3d/qoparticle.h"

#include "davade/pc/qoinit.h"
#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qodrawcmd.h"
#include "davade/qo3d/qodrawlist.h"
#include "davade/qo3d/qoirradiance.h"
#include "davade/qo3d/qomesh.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qorenderbuffer.h"
#include "davade/qo3d/qorenderlist.h"
#include "davade/qo3d/qorenderstate.h"
#include "davade/qo3d/qorndrdecl.h"
#include "davade/qo3d/qorndrswitch.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotextable.h"
#include "davade/qo3d/qotimebar.h"
#include "davade/qo3d/qovtxbuffer.h"
#include "davade/qo3d/qovtxdecl.h"
#include "davade/qocore/qomem.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Maths/vuvec.h"
#include "platform/gfx/device.h"

#include <cmath>
#include <cstring>

constinit QoParticleRenderState QoParticleRender = {};

namespace {

// Key positions run from 0 up to but not including 63, so key k is at most 62 and its successor,
// read for blending, at most 63.
constexpr float kParticleKeyLimit = 63.0f;
constexpr float kParticleHalf = 0.5f;
constexpr float kParticleGravityScale = 0.945f;
constexpr float kParticleWrapOffset = 65536.0f;

// Held by pointer and read at each draw, so the matrix must outlive the draws it is meant for;
// null goes back to the camera's view.
constinit const QoMtx* g_particleBillboardOverride = nullptr;

// The quad and trail layouts, made once a device can make them.
constinit QoMeshLayout g_particleLayouts[2] = {};

// Alignments below 16 are raised to 16. The matching free does nothing, so memory taken through
// this allocator is not given back piece by piece.
void* ParticleFrameAlloc(uint32_t size, uint32_t alignment) {
    return QoRenderBufferAlloc(size, alignment < 16 ? 16 : alignment);
}
void ParticleFrameFree(void*) {}
constinit QoAllocator g_particleFrameAllocator =
    QoAllocatorCallbacks(ParticleFrameAlloc, ParticleFrameFree);

inline QoVec4 ParticleAdd(const QoVec4& a, const QoVec4& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
inline QoVec4 ParticleSub(const QoVec4& a, const QoVec4& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}
inline QoVec4 ParticleScale(const QoVec4& a, float s) {
    return {a.x * s, a.y * s, a.z * s, a.w * s};
}
inline QoVec4 ParticleLerp(const QoVec4& a, const QoVec4& b, float f) {
    return ParticleAdd(a, ParticleScale(ParticleSub(b, a), f));
}
// Signed depth along the third row of the camera matrix, zero at the camera's own position;
// meaningful only after ParticleDrawEmitter has set depthPlane.
inline float ParticleDepth(const QoVec4& p) {
    const QoVec4& d = QoParticleRender.depthPlane;
    return p.x * d.x + p.y * d.y + p.z * d.z + d.w;
}
// An offset in billboard space placed at p.
inline QoVec4 ParticleBillboard(const QoVec4& o, const QoVec4& p) {
    // Row vector times the 3x3 part only, so a translation in an override matrix has no effect.
    const QoMtx& m = QoParticleRender.billboard;
    return {o.x * m.m[0][0] + o.y * m.m[1][0] + o.z * m.m[2][0] + p.x,
            o.x * m.m[0][1] + o.y * m.m[1][1] + o.z * m.m[2][1] + p.y,
            o.x * m.m[0][2] + o.y * m.m[1][2] + o.z * m.m[2][2] + p.z, 1.0f};
}
inline float ParticleClamp01(float v) { return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v; }

uint32_t ParticlePack(const QoVec4& c) {
    VuVec v;
    v.Set(c.x, c.y, c.z, c.w);
    uint32_t word = 0;
    return QoColourPack(v, &word);
}

// The place of n more vertices of the record: the shadow grown first when
// they do not fit; the record's byte count and the shadow's used count
// advance. Null when the shadow cannot grow.
uint8_t* ParticleTake(QoVtxBuffer* buffer, int32_t n) {
    QoRndrSharedBuffer& s = QoRndrSharedVertices;
    const uint32_t bytes = uint32_t(n) * buffer->stride;
    // Summed in 64 bits so that a large request cannot wrap past the capacity test.
    if (uint64_t(s.used) + bytes > s.capacity && !QoParticleShadowOverflow(bytes))
        return nullptr;
    // Worked out after the reserve, because growing the shadow may change its address. For the
    // same reason the pointer must not be held across another take.
    uint8_t* at = s.shadow + s.used;
    s.used += bytes;
    buffer->size += int32_t(bytes);
    return at;
}

inline void ParticleQuadVertex(uint8_t*& out, const QoVec4& p, uint32_t colour, float u, float v,
                               float w) {
    // Fills 28 bytes: position at 0, colour at 12, texture coordinates and the extra value at 16,
    // the offsets ParticleLayout declares. Going through memcpy puts no alignment demand on the
    // output.
    const float f[3] = {p.x, p.y, p.z};
    const float t[3] = {u, v, w};
    std::memcpy(out, f, 12);
    std::memcpy(out + 12, &colour, 4);
    std::memcpy(out + 16, t, 12);
    out += kQoParticleQuadStride;
}

// Squared length of the edge between corners 1 and 2, the one along vMin; all vertices of a quad
// carry it as their third texture value.
inline float ParticleEdgeLength2(const QoVec4 c[4]) {
    const QoVec4 e = ParticleSub(c[2], c[1]);
    return e.x * e.x + e.y * e.y + e.z * e.z;
}

int32_t ParticleTris(QoVtxBuffer* buffer, const QoVec4 c[4], const float r[4],
                     const uint32_t col[4]) {
    uint8_t* out = ParticleTake(buffer, 6);
    if (!out)
        return 0;
    // Corners 0 and 1 are the ends of the diagonal that both triangles share. The rectangle is
    // ordered uMin, uMax, vMin, vMax, so corner 2, with r[1] and r[2], gets uMax and vMin.
    const float l = ParticleEdgeLength2(c);
    ParticleQuadVertex(out, c[2], col[2], r[1], r[2], l);
    ParticleQuadVertex(out, c[0], col[0], r[1], r[3], l);
    ParticleQuadVertex(out, c[1], col[1], r[0], r[2], l);
    ParticleQuadVertex(out, c[0], col[0], r[1], r[3], l);
    ParticleQuadVertex(out, c[3], col[3], r[0], r[3], l);
    ParticleQuadVertex(out, c[1], col[1], r[0], r[2], l);
    return 6;
}

// Four triangles around a centre point, 12 vertices against the 6 of ParticleTris. Differing
// corner colours then blend towards their mean instead of along one diagonal.
int32_t ParticleFan(QoVtxBuffer* buffer, const QoVec4 c[4], const float r[4],
                    const uint32_t col[4]) {
    uint8_t* out = ParticleTake(buffer, 12);
    if (!out)
        return 0;
    const float l = ParticleEdgeLength2(c);
    const QoVec4 centre =
        ParticleScale(ParticleAdd(ParticleScale(ParticleAdd(c[0], c[1]), kParticleHalf),
                                  ParticleScale(ParticleAdd(c[2], c[3]), kParticleHalf)),
                      kParticleHalf);
    // The centre's colour: the mean of the corners', channel by channel.
    uint32_t mid = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        uint32_t sum = 0;
        for (int i = 0; i < 4; ++i)
            sum += (col[i] >> shift) & 0xFF;
        // Adding 2 rounds to the nearest value: 10, 10, 11 and 11 sum to 42 and give 11. Four
        // times 255 gives 255 again, so no channel spills into the next.
        mid |= ((sum + 2) / 4) << shift;
    }
    const float cu = (r[0] + r[1]) * kParticleHalf, cv = (r[2] + r[3]) * kParticleHalf;
    // The corners around the quad with their texture coordinates.
    const int ring[4] = {0, 2, 1, 3};
    // corner 0 (uMax, vMax), corner 1 (uMin, vMin), corner 2 (uMax, vMin),
    // corner 3 (uMin, vMax), as the two-triangle writers place them.
    const float cornerU[4] = {r[1], r[0], r[1], r[0]};
    const float cornerV[4] = {r[3], r[2], r[2], r[3]};
    for (int i = 0; i < 4; ++i) {
        // The ring follows the outline, since plain index order would jump across the diagonal
        // from 0 to 1; the mask closes the last triangle back to corner 0.
        const int a = ring[i], b = ring[(i + 1) & 3];
        ParticleQuadVertex(out, centre, mid, cu, cv, l);
        ParticleQuadVertex(out, c[a], col[a], cornerU[a], cornerV[a], l);
        ParticleQuadVertex(out, c[b], col[b], cornerU[b], cornerV[b], l);
    }
    return 12;
}

inline void ParticleTrailVertex(uint8_t*& out, const QoParticleTrailSample& s, float u, float v,
                                float w) {
    // Fills 40 bytes: the fields of a quad vertex, then the sample's other point at 28, which
    // ParticleLayout declares for trails only.
    const float p[3] = {s.centre.x, s.centre.y, s.centre.z};
    const float t[3] = {u, v, w};
    const float o[3] = {s.other.x, s.other.y, s.other.z};
    std::memcpy(out, p, 12);
    std::memcpy(out + 12, &s.colour, 4);
    std::memcpy(out + 16, t, 12);
    std::memcpy(out + 28, o, 12);
    out += kQoParticleTrailStride;
}

// The texture rectangle of a material and description, and whether frame
// animation is on (with its column count and keys per frame).
struct ParticleFrames {
    // In the order uMin, uMax, vMin, vMax.
    float rect[4];
    bool animated;
    int32_t columns;
    float keysPerFrame;
    float frameCount;
};

// Worked out once per chunk by each writer and shared by its particles. A full-texture material
// ignores both the description's rectangle and its frame animation.
ParticleFrames ParticleFramesOf(const QoParticleDrawDesc* desc, const QoMaterial* material) {
    ParticleFrames f{};
    if (material->kind == kQoParticleKindFullTexture) {
        f.rect[0] = 0.0f, f.rect[1] = 1.0f, f.rect[2] = 0.0f, f.rect[3] = 1.0f;
        return f;
    }
    std::memcpy(f.rect, desc->rect, sizeof f.rect);
    if (!(desc->frameCount > 1.0f))
        return f;
    f.animated = true;
    f.frameCount = desc->frameCount;
    // Rounding down and adding 1 keeps the divisor at least 1 and the frame below frameCount: 16
    // frames give floor(3.9375) + 1 = 4 keys each, so the last positions before 63 fall in frame
    // 15.
    f.keysPerFrame = std::floor(kParticleKeyLimit / desc->frameCount) + 1.0f;
    const QoTexTableEntry* e = QoTexTableEntryOf(material->textureHandle);
    const float w = e && e->texture ? float(e->texture->width) : 0.0f;
    // The width of one frame in texels: a texture 256 wide and a rectangle 0.25 wide give 64,
    // hence 4 columns. The column count must not be 0, because ParticleFrameRect divides by it.
    const float span = w * (desc->rect[1] - desc->rect[0]);
    // A rectangle wider than the texture (or no texture) gives one column.
    const float columns = span > 0.0f ? std::floor(w / span) : 0.0f;
    f.columns = columns >= 1.0f && columns < 65536.0f ? int32_t(columns) : 1;
    return f;
}

// The rectangle of the frame at key position q.
void ParticleFrameRect(const ParticleFrames& f, float q, float out[4]) {
    std::memcpy(out, f.rect, sizeof f.rect);
    if (!f.animated)
        return;
    float frame = std::floor(q / f.keysPerFrame);
    if (frame > f.frameCount)
        frame = f.frameCount;
    // Frames run along a row first, then down. With 4 columns and 4 keys per frame, position 21.5
    // is frame 5, that is row 1, column 1, so the rectangle moves by one du and one dv.
    const int32_t fr = int32_t(frame);
    const int32_t row = fr / f.columns;
    const int32_t column = fr - row * f.columns;
    const float du = f.rect[1] - f.rect[0], dv = f.rect[3] - f.rect[2];
    out[0] += float(column) * du;
    out[1] += float(column) * du;
    out[2] += float(row) * dv;
    out[3] += float(row) * dv;
}

// Key position and key of a particle at time t; false when it is dead or
// not yet born.
inline bool ParticleKeyAt(const QoParticle& p, float time, float* age, float* q, int32_t* k) {
    *age = time - p.birth;
    *q = *age * p.keyRate;
    const float kf = std::floor(*q);
    // Negated so that NaN is refused too, and done before the cast, which is defined only for
    // values an int can hold. A keyRate of 21 gives a life of 3 time units.
    if (!(kf >= 0.0f && kf < kParticleKeyLimit))
        return false;
    *k = int32_t(kf);
    return true;
}

// Rises from 0 at nearDistance to 1 at the end of the fade span; anything nearer is clamped to 0.
float ParticleFade(float depth, float nearDistance, float invFade) {
    return ParticleClamp01((depth - nearDistance) * invFade);
}

// The quad and trail layouts (slots 0, 2, 5 and, for trails, 7).
const QoMeshLayout* ParticleLayout(bool trails) {
    QoMeshLayout& l = g_particleLayouts[trails ? 1 : 0];
    // Made at first use and tried again on later calls while there is no device or no declaration
    // came back; until then the result is null.
    if (!l.decls[0] && QoDevice) {
        QoVtxDecl slots{};
        // The first number of each element is a byte offset and must match where
        // ParticleQuadVertex and ParticleTrailVertex put that field.
        slots.elements[0] = {0, 3};
        slots.elements[2] = {12, 9};
        slots.elements[5] = {16, 3};
        if (trails)
            slots.elements[7] = {28, 3};
        l.decls[0] = l.decls[1] = QoRndrVertexDeclFromSlots(&slots, 1, 0xFFFFu);
    }
    return l.decls[0] ? &l : nullptr;
}

}  // namespace

void QoRndrSetBillboardMtx(const QoMtx* matrix) { g_particleBillboardOverride = matrix; }

bool QoParticleShadowOverflow(uint32_t bytes) {
    return QoRndrSharedShadowReserve(&QoRndrSharedVertices, bytes);
}

// Shifts the point by whole box sizes on each axis, so a particle leaving on one side comes back
// on the other. A point at -0.25 of the box has floor -1 and lands at 0.75; one at 2.25 lands at
// 0.25.
void QoParticleWrap(QoVec4* point, const QoVec4* origin, const QoVec4* size) {
    float* p = &point->x;
    const float* o = &origin->x;
    const float* s = &size->x;
    for (int i = 0; i < 3; ++i) {
        if (!(s[i] > 0.0f))
            continue;  // an empty box axis leaves the point alone
        const float u = (p[i] - o[i]) / s[i];
        p[i] = o[i] + s[i] * (u - (std::floor(u + kParticleWrapOffset) - kParticleWrapOffset));
    }
}

// A closed form in age, with nothing stepped from frame to frame, so any age can be asked for in
// any order. The trail writer relies on this to find where a particle was earlier.
void QoParticlePosition(const QoParticle* particle, int32_t space, QoVec4* out,
                        const QoParticleDrawDesc* desc, float age) {
    const QoParticle& p = *particle;
    const float x = p.start[0] + p.velocity[0] * age;
    const float y =
        p.start[1] + p.velocity[1] * age + kParticleGravityScale * desc->gravity * age * age;
    const float z = p.start[2] + p.velocity[2] * age;
    // Row vector times matrix, with the translation in row 3. Gravity was added to local y before
    // this, so a rotated emitter turns its direction as well.
    const QoMtx& m = QoParticleRender.emitter;
    *out = {x * m.m[0][0] + y * m.m[1][0] + z * m.m[2][0] + m.m[3][0],
            x * m.m[0][1] + y * m.m[1][1] + z * m.m[2][1] + m.m[3][1],
            x * m.m[0][2] + y * m.m[1][2] + z * m.m[2][2] + m.m[3][2], 1.0f};
    // Wrapping comes after the emitter transform, so that the point and the camera's box are in
    // the same coordinates.
    if (space == 6 || space == 7)
        QoParticleWrap(out, &QoParticleRender.wrapOrigin, &QoParticleRender.wrapSize);
}

int32_t QoParticleQuadTris(QoVtxBuffer* buffer, const QoVec4 corners[4], const float rect[4],
                           uint32_t colour) {
    const uint32_t col[4] = {colour, colour, colour, colour};
    return ParticleTris(buffer, corners, rect, col);
}

int32_t QoParticleQuadTrisLit(QoVtxBuffer* buffer, const QoVec4 corners[4], const float rect[4],
                              const uint32_t colours[4]) {
    return ParticleTris(buffer, corners, rect, colours);
}

int32_t QoParticleQuadFan(QoVtxBuffer* buffer, const QoVec4 corners[4], const float rect[4],
                          uint32_t colour) {
    const uint32_t col[4] = {colour, colour, colour, colour};
    return ParticleFan(buffer, corners, rect, col);
}

int32_t QoParticleQuadFanLit(QoVtxBuffer* buffer, const QoVec4 corners[4], const float rect[4],
                             const uint32_t colours[4]) {
    return ParticleFan(buffer, corners, rect, colours);
}

// Draws n segments, each from sample i to sample i + 1, so the array must hold n + 1 entries.
int32_t QoParticleTrailStrip(QoVtxBuffer* buffer, const QoParticleTrailSample* samples, int32_t n) {
    if (n <= 0)
        return 0;
    uint8_t* out = ParticleTake(buffer, 6 * n);
    if (!out)
        return 0;
    for (int32_t i = 0; i < n; ++i) {
        const QoParticleTrailSample& a = samples[i];
        const QoParticleTrailSample& b = samples[i + 1];
        // Both sides of the trail share one position; the sign of the half-width and the v value
        // tell them apart. Both ends take v from sample a, while u, colour and width come from
        // each end's own sample.
        ParticleTrailVertex(out, a, a.u, a.vMin, -a.halfWidth);
        ParticleTrailVertex(out, a, a.u, a.vMax, a.halfWidth);
        ParticleTrailVertex(out, b, b.u, a.vMin, -b.halfWidth);
        ParticleTrailVertex(out, a, a.u, a.vMax, a.halfWidth);
        ParticleTrailVertex(out, b, b.u, a.vMax, b.halfWidth);
        ParticleTrailVertex(out, b, b.u, a.vMin, -b.halfWidth);
    }
    return 6 * n;
}

// Appends six vertices for each particle that is alive and not nearer than nearDistance, adding to
// vertexCount so that a chain of chunks builds up one total. Positions use
// QoParticleRender.emitter; the matrix argument moves only the light point.
void QoParticleWriteQuads(QoVtxBuffer* buffer, const QoParticleDrawDesc* desc,
                          const QoParticleChunk* chunk, const QoVec4* timeVec, const QoMtx* matrix,
                          int32_t* vertexCount, const QoVec4* nearVec, const QoVec4* invFadeVec,
                          int32_t space, const QoMaterial* material, bool lit) {
    const ParticleFrames frames = ParticleFramesOf(desc, material);
    const float time = timeVec->x, nearDistance = nearVec->x, invFade = invFadeVec->x;
    // Lit particles are lit at the description's light offset from the
    // emitter's translation.
    const QoMtx& m = matrix ? *matrix : QoParticleRender.emitter;
    const float lightPoint[4] = {desc->lightOffset.x + m.m[3][0], desc->lightOffset.y + m.m[3][1],
                                 desc->lightOffset.z + m.m[3][2], 1.0f};
    const float scale[4] = {desc->lightScale.x, desc->lightScale.y, desc->lightScale.z,
                            desc->lightScale.w};
    const int32_t count = QoParticleChunkCount(chunk);
    for (int32_t i = 0; i < count; ++i) {
        const QoParticle& p = chunk->particles[i];
        float age, q;
        int32_t k;
        if (!ParticleKeyAt(p, time, &age, &q, &k))
            continue;
        QoVec4 pos;
        QoParticlePosition(&p, space, &pos, desc, age);
        const float depth = ParticleDepth(pos);
        // Tested before any vertex space is taken, so a dropped particle uses none.
        if (depth < nearDistance)
            continue;
        float rect[4];
        ParticleFrameRect(frames, q, rect);
        // The fraction between two keys: position 10.25 blends the corners of keys 10 and 11 by a
        // quarter.
        const float f = q - float(k);
        const QoParticleKey& k0 = desc->keys[k];
        const QoParticleKey& k1 = desc->keys[k + 1];
        QoVec4 c[4];
        c[0] = ParticleBillboard(ParticleLerp(k0.a, k1.a, f), pos);
        c[1] = ParticleBillboard(ParticleLerp(k0.b, k1.b, f), pos);
        c[2] = ParticleBillboard(ParticleLerp(k0.c, k1.c, f), pos);
        // A key holds three corners; the fourth completes the parallelogram, opposite corner 2.
        c[3] = ParticleAdd(ParticleSub(c[1], c[2]), c[0]);
        c[3].w = 1.0f;
        // The colour is key k's own, not blended with the next key's; only its alpha is scaled by
        // the fade.
        QoVec4 colour = k0.colour;
        colour.w *= ParticleFade(depth, nearDistance, invFade);
        int32_t written;
        if (!lit) {
            written = QoParticleQuadTris(buffer, c, rect, ParticlePack(colour));
        } else {
            uint32_t colours[4];
            const float rgba[4] = {colour.x, colour.y, colour.z, colour.w};
            for (int i = 0; i < 4; ++i) {
                const float corner[4] = {c[i].x, c[i].y, c[i].z, c[i].w};
                colours[i] = QoParticleLightColour(lightPoint, corner, scale, rgba);
            }
            written = QoParticleQuadTrisLit(buffer, c, rect, colours);
        }
        if (!written)
            return;  // the shadow is full: nothing more fits this frame
        *vertexCount += written;
    }
}

// Takes points along each particle's past path, newest first, and joins them with
// QoParticleTrailStrip. Unlike quads, trails are not dropped for being near: samples nearer than
// nearDistance just get alpha 0.
void QoParticleWriteTrails(QoVtxBuffer* buffer, const QoParticleDrawDesc* desc,
                           const QoParticleChunk* chunk, const QoVec4* timeVec, const QoMtx* matrix,
                           int32_t* vertexCount, const QoVec4* nearVec, const QoVec4* invFadeVec,
                           int32_t space, const QoMaterial* material) {
    const ParticleFrames frames = ParticleFramesOf(desc, material);
    const float time = timeVec->x, nearDistance = nearVec->x, invFade = invFadeVec->x;
    const float interval = desc->trailInterval;
    (void)matrix;
    if (!(interval > 0.0f))
        return;  // no samples can be taken
    const float maxSamples = std::floor(desc->trailLength / interval);
    // Samples 0..n - 1 and the continuation point after them.
    QoParticleTrailSample samples[kQoParticleKeys + 2];
    constexpr int32_t kCap = kQoParticleKeys;
    const int32_t count = QoParticleChunkCount(chunk);
    for (int32_t i = 0; i < count; ++i) {
        const QoParticle& p = chunk->particles[i];
        float age, q;
        int32_t k;
        if (!ParticleKeyAt(p, time, &age, &q, &k))
            continue;
        // No sample may predate the birth, hence the smaller of two limits. Length 1 at interval
        // 0.25 allows 4 samples, but at age 0.6 there are only 2, at ages 0.6 and 0.35. A particle
        // younger than one interval draws nothing.
        const float nf = std::fmin(maxSamples, std::floor(age / interval));
        if (!(nf > 0.0f))
            continue;
        // A sample list is bounded; longer trails keep their newest samples.
        const int32_t n = nf > float(kCap) ? kCap : int32_t(nf);
        float rect[4];
        ParticleFrameRect(frames, q, rect);
        const QoVec4& head = desc->keys[k].colour;
        // The n steps cover the rectangle from uMin to uMax, because the point after the last
        // sample takes u at n * du.
        const float du = (rect[1] - rect[0]) / float(n);
        // A single sample has no step to continue by: the trail ends at the
        // next older sample of the position law instead.
        const int32_t taken = n == 1 ? 2 : n;
        for (int32_t i = 0; i < taken; ++i) {
            const float sampleAge = age - float(i) * interval;
            float sq = sampleAge * p.keyRate;
            float sk = std::floor(sq);
            // Clamped to keys 0 to 62 so that ki + 1 stays within 63 whatever the rounding in
            // sampleAge; setting sq as well makes the blend fraction 0.
            if (sk < 0.0f)
                sk = 0.0f, sq = 0.0f;
            if (sk > kParticleKeyLimit - 1.0f)
                sk = kParticleKeyLimit - 1.0f, sq = sk;
            const int32_t ki = int32_t(sk);
            const float f = sq - sk;
            QoVec4 s;
            QoParticlePosition(&p, space, &s, desc, sampleAge);
            const QoParticleKey& k0 = desc->keys[ki];
            const QoParticleKey& k1 = desc->keys[ki + 1];
            const QoVec4 a = ParticleBillboard(ParticleLerp(k0.a, k1.a, f), s);
            const QoVec4 b = ParticleBillboard(ParticleLerp(k0.b, k1.b, f), s);
            const QoVec4 ab = ParticleSub(b, a);
            QoParticleTrailSample& out = samples[i];
            // Corners a and b span the trail's width here: the centre is their midpoint and the
            // half-width half their distance. Corner c plays no part in trails.
            out.centre = ParticleAdd(a, ParticleScale(ab, kParticleHalf));
            out.centre.w = 1.0f;
            out.other = b;
            out.halfWidth = kParticleHalf * std::sqrt(ab.x * ab.x + ab.y * ab.y + ab.z * ab.z);
            out.u = rect[0] + float(i) * du;
            out.vMin = rect[2];
            out.vMax = rect[3];
            // The whole trail has the colour of the particle's current key; only the fade differs
            // from sample to sample.
            QoVec4 colour = head;
            colour.w *= ParticleFade(ParticleDepth(out.centre), nearDistance, invFade);
            out.colour = ParticlePack(colour);
        }
        // The point after the last sample continues the trail by the last step.
        if (n > 1) {
            const QoParticleTrailSample& last = samples[n - 1];
            const QoParticleTrailSample& prev = samples[n - 2];
            QoParticleTrailSample& end = samples[n];
            // Width, colour and v stay those of the last sample; only the two points and u are
            // carried on.
            end = last;
            end.centre = ParticleAdd(last.centre, ParticleSub(last.centre, prev.centre));
            end.other = ParticleAdd(last.other, ParticleSub(last.other, prev.other));
            end.u = rect[0] + float(n) * du;
        }
        const int32_t written = QoParticleTrailStrip(buffer, samples, n);
        if (!written)
            return;
        *vertexCount += written;
    }
}

namespace {

// Steps 4 to 12 of one emitter's draw.
void ParticleDrawEmitter(const QoParticleChunk* chunks, QoParticleDrawDesc* desc,
                         QoMaterial* material, float time, int32_t space, float nearDistance) {
    QoParticleRenderState& r = QoParticleRender;
    // 4. Trails or quads; lit or not.
    const bool trails = material->kind == kQoParticleKindTrail;
    const bool lit = material->kind != kQoParticleKindFullTexture && (desc->flags & kQoParticleLit);
    // 5. The material's particle flags and pass bits.
    material->particleFlags = uint8_t(desc->flags);
    // The low three bits must read 110. A value of 1 becomes (1 | 2 | 4) & ~1 = 6, and the next
    // draw finds 6 and skips the material update.
    if ((material->particlePass & 0x3) != 2 || !(material->particlePass & 0x4)) {
        material->particlePass = uint8_t((material->particlePass | 0x2 | 0x4) & ~0x1);
        QoMtlUpdate(material);
    }
    // 6. Lighting constants.
    if (lit) {
        const QoRndrStateRecord& state = QoRndrStateRec;
        for (int i = 0; i < 3; ++i) {
            const float* d = state.lightDirections[i];
            const float* c = state.lightColours[i];
            r.lightDirections[i] = QoVec4{d[0], d[1], d[2], 1.0f};
            r.lightColours[i] = QoVec4{c[0], c[1], c[2], 1.0f};
        }
        r.ambient = QoVec4{state.ambient[0], state.ambient[1], state.ambient[2], 1.0f};
        r.view = QoCameraCurrent->view;
    }
    // 7. Billboard matrix, depth plane, weather box.
    if (g_particleBillboardOverride) {
        r.billboard = *g_particleBillboardOverride;
    } else {
        const QoMtx& v = QoCameraCurrent->view;
        // The rows are the columns of the view's 3x3 part. That transpose undoes the view's
        // rotation, so offsets stay parallel to the screen. Two axes are negated, which leaves the
        // handedness as it was.
        r.billboard = QoMtx{{{-v.m[0][0], -v.m[1][0], -v.m[2][0], 0.0f},
                             {v.m[0][1], v.m[1][1], v.m[2][1], 0.0f},
                             {-v.m[0][2], -v.m[1][2], -v.m[2][2], 0.0f},
                             {0.0f, 0.0f, 0.0f, 1.0f}}};
    }
    {
        const QoMtx& c = QoCameraCurrent->mtx;
        // The plane passes through the camera position with the matrix's third row as normal. With
        // that row (0, 0, 1) and the camera at z 10 it is (0, 0, 1, -10), so a point at z 14 has
        // depth 4.
        const float fx = c.m[2][0], fy = c.m[2][1], fz = c.m[2][2];
        r.depthPlane = {fx, fy, fz, -(fx * c.m[3][0] + fy * c.m[3][1] + fz * c.m[3][2])};
    }
    // The weather box is the camera box the spawner fitted.
    const QoParticleCamBoxState& box = QoParticleCamBox;
    r.wrapOrigin = {box.origin.x, box.origin.y, box.origin.z, 1.0f};
    r.wrapSize = {box.size.x, box.size.y, box.size.z, 1.0f};
    // 8. The vertex buffer record: a slice of the shared shadow.
    auto* record = static_cast<QoVtxBuffer*>(QoRenderBufferAlloc(sizeof(QoVtxBuffer), 16));
    if (!record)
        return;
    const int32_t stride = trails ? kQoParticleTrailStride : kQoParticleQuadStride;
    // ParticleTake appends at the end of the shared shadow, so nothing else may take from it
    // between here and the end of the chain, or the record's vertices would not be contiguous.
    if (!QoVtxBufferInit(record, 0, stride, kQoVtxBufferShared | kQoVtxBufferNoGrow))
        return;
    const bool locked = record->device && QoRndrBufferLock(record);
    // 9. Draw time, time, near and fade vectors.
    desc->drawTime = time;
    const QoVec4 timeVec{time, 0.0f, 0.0f, 0.0f};
    const QoVec4 nearVec{nearDistance, 0.0f, 0.0f, 0.0f};
    // The fade is one unit deep: with nearDistance 10, a point at depth 10.25 gets a quarter of
    // its alpha. For a very large nearDistance the added 1 is lost to rounding, span becomes 0 and
    // the fixed factor avoids the division.
    const float span = (nearDistance + 1.0f) - nearDistance;
    const QoVec4 invFadeVec{span > 0.0f ? 1.0f / span : 1000.0f, 0.0f, 0.0f, 0.0f};
    // 10. The chain, at most 257 steps.
    int32_t vertexCount = 0;
    const QoParticleChunk* chunk = chunks;
    for (int32_t step = 0; chunk && step < kQoParticleChainSteps; ++step) {
        // A chunk marked last is drawn and ends the walk; one marked as having more is drawn only
        // if next is set, and a different tag stops before its particles are read. The step limit
        // ends a chain that loops back on itself.
        const bool last = chunk->tag == kQoParticleChunkLast;
        if (!last && !(chunk->tag == kQoParticleChunkMore && chunk->next))
            break;
        if (trails)
            QoParticleWriteTrails(record, desc, chunk, &timeVec, &r.emitter, &vertexCount, &nearVec,
                                  &invFadeVec, space, material);
        else
            QoParticleWriteQuads(record, desc, chunk, &timeVec, &r.emitter, &vertexCount, &nearVec,
                                 &invFadeVec, space, material, lit);
        if (last)
            break;
        chunk = chunk->next;
    }
    // 11.
    if (locked)
        QoRndrBufferUnlock(record);
    if (vertexCount <= 0)
        return;
    // 12. One mesh and one draw in the material's render list.
    QoRndrFrameBufBeginBlock(4);
    QoRndrFrameBufBeginBlock(0);
    QoWorldPrevRecord* world = QoWorldRecordBuild(nullptr, material, nullptr, 0, 0);
    QoRndrFrameBufEndBlock();
    QoMeshArgs args{};
    args.layout = ParticleLayout(trails);
    args.primitiveType = kQoPrimTriangleList;
    args.vertexCount = vertexCount;
    QoRenderMesh* mesh = QoMeshCreate(&g_particleFrameAllocator, &args);
    // A mesh without its stream counts as no mesh. It is not freed, as its memory came from the
    // frame allocator.
    if (mesh && !QoMeshAddStream(mesh, record, 0, 0xFFFFFFFFu, 0))
        mesh = nullptr;
    // Asked for only when both records exist, so a failure above leaves the material's list
    // untouched.
    QoDrawList* list = world && mesh ? QoMtlUseList(material, true) : nullptr;
    if (list) {
        QoRndrListSyncLighting(material->renderList, &material->renderList->lighting,
                               &QoRndrStateRec, list);
        // The world command has to come before the mesh it applies to. It is the identity because
        // QoParticlePosition has already applied the emitter matrix to the vertices.
        QoDrawListPush(list, kQoCmdWorldIdentity, kQoCmdKindCall, world);
        QoDrawListPush(list, kQoCmdDrawMeshFaded, kQoCmdKindCall, mesh);
    }
    QoRndrFrameBufEndBlock();
}

}  // namespace

void QoParticleRenderChunks(const QoParticleChunk* chunks, QoParticleDrawDesc* desc,
                            QoMaterial* material, float time, const QoMtx* matrix, int32_t space,
                            float fadeA, float fadeB, float fadeC, float nearDistance) {
    (void)fadeA, (void)fadeB, (void)fadeC;
    QoParticleRenderState& r = QoParticleRender;
    // 1. The emitter matrix; nothing to draw with.
    if (matrix)
        r.emitter = *matrix;
    else
        QoMtxSetIdentity(&r.emitter);
    // Followed one step only; the tests and writes below all concern the linked material.
    if (material && material->linkedMaterial)
        material = material->linkedMaterial;
    if (!material || !desc)
        return;
    if (material->kind == kQoParticleKindFullTexture && QoShaderLevel < 2)
        return;
    // 2. Flags the shader level cannot use.
    if (QoShaderLevel < 3)
        desc->flags &= ~kQoParticleFlagLevel3;
    // Flags are cleared in the caller's description itself and stay cleared after this draw. At
    // level 4 only these two go; below 3 the level 3 flag goes as well.
    if (QoShaderLevel < 6)
        desc->flags &= ~(kQoParticleFlagLevel6A | kQoParticleFlagLevel6B);
    // 3. The particle drawing's section of the frame bar (timed only while
    //    both the time bars and the frame bar are on).
    QoTimeBarStart(-1, kQoParticleTimeBarColumn, nullptr);
    // Its early returns all come back here, so the time bar started above is stopped on each path.
    ParticleDrawEmitter(chunks, desc, material, time, space, nearDistance);
    // 13.
    QoTimeBarStop(-1, kQoParticleTimeBarColumn);
}

void QoParticleResetForTests() {
    QoParticleRender = QoParticleRenderState{};
    g_particleBillboardOverride = nullptr;
    // The layouts own their declarations (one shared by both slots).
    for (QoMeshLayout& l : g_particleLayouts) {
        // Released through slot 0 only, since slot 1 holds the same pointer. Clearing the layout
        // afterwards makes ParticleLayout build it again at its next use.
        if (l.decls[0])
            l.decls[0]->release();
        l = QoMeshLayout{};
    }
}
