// Particle drawing: the live particles of one emitter turned into
// camera-facing quads or trails in one vertex buffer record (a slice of the
// shared vertex buffer's memory shadow) and one draw in the material's render
// list.
//
// The particle system owns the chunks and the draw description; every
// particle is evaluated from its birth state and the description's key table
// at the particle clock, so nothing is kept between frames but the
// description's draw time and the material's particle flags and pass bits.
//
// Main thread only, while the frame's draw lists are built; the billboard
// matrix, depth plane, weather box copies and lighting constants are globals
// written per call, so calls for different emitters must not overlap.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstddef>
#include <cstdint>

struct QoMaterial;
struct QoVtxBuffer;

constexpr int32_t kQoParticlesPerChunk = 32;
constexpr int32_t kQoParticleKeys = 64;
constexpr int32_t kQoParticleChainSteps = 257;

// Chunk tags.
enum : uint8_t {
    kQoParticleChunkMore = 'N',  // the link leads on
    kQoParticleChunkLast = 'R',  // the last chunk of the chain
};

// Description flags.
enum : uint32_t {
    kQoParticleLit = 0x1,
    kQoParticleFlagLevel6A = 0x2,  // cleared below shader level 6
    kQoParticleFlagLevel6B = 0x4,  // cleared below shader level 6
    kQoParticleFlagLevel3 = 0x8,   // cleared below shader level 3
};

// Material kinds the renderer looks at.
enum : uint8_t {
    kQoParticleKindFullTexture = 0x97,  // never lit or animated; not drawn below level 2
    kQoParticleKindTrail = 0xB0,
};

struct alignas(16) QoParticle {
    float start[3];  // position at birth, emitter space
    float birth;     // particle-clock time of birth
    float velocity[3];
    float keyRate;  // keys per clock unit
};
static_assert(sizeof(QoParticle) == 32);

// A chunk: a 32-byte header (the tag, the number of particles the chunk
// holds, the link; the rest is the particle system's own) and its particles.
// A chunk may hold fewer than kQoParticlesPerChunk particles: `count` says
// how many follow the header (0 or more than kQoParticlesPerChunk: all of
// them), so that a shorter block is never read past its end.
struct alignas(16) QoParticleChunk {
    uint8_t tag;  // 'N' or 'R'
    uint8_t own[3];
    int32_t count;
    QoParticleChunk* next;  // the next chunk ('N')
    uint8_t own2[16];
    QoParticle particles[kQoParticlesPerChunk];
};
static_assert(sizeof(QoParticleChunk) == 32 + 32 * kQoParticlesPerChunk);
static_assert(offsetof(QoParticleChunk, count) == 4);
static_assert(offsetof(QoParticleChunk, next) == 8);
static_assert(offsetof(QoParticleChunk, particles) == 32);

// The particles a chunk holds.
inline int32_t QoParticleChunkCount(const QoParticleChunk* chunk) {
    return chunk->count > 0 && chunk->count <= kQoParticlesPerChunk ? chunk->count
                                                                    : kQoParticlesPerChunk;
}

// Three corner offsets in billboard space (A, C, B in that order: the quad's
// fourth corner is B - C + A) and the colour {r, g, b, a} in 0 to 1.
struct alignas(16) QoParticleKey {
    QoVec4 a;
    QoVec4 c;
    QoVec4 b;
    QoVec4 colour;
};

// The draw description is the particle system's baked table of a type as it
// stands (4272 bytes); the fields between those the drawing reads are the
// particle system's own.
struct alignas(16) QoParticleDrawDesc {
    float own0[4];
    float gravity;  // (gravity, 0, 0, 0)
    float gravityPad[3];
    float drawTime;  // written by the renderer: the clock of the last draw
    float own1[7];
    float rect[4];  // frame 0's texture rectangle {uMin, uMax, vMin, vMax}
    float own2[8];
    float frameCount;  // 1 or less: no frame animation
    float trailLength;
    float trailInterval;
    float own3;
    QoVec4 lightOffset;  // added to the emitter's translation: where lit particles are lit
    QoVec4 lightScale;
    uint32_t flags;  // kQoParticle*
    uint32_t own4[3];
    QoParticleKey keys[kQoParticleKeys];
};
static_assert(sizeof(QoParticleKey) == 64);
static_assert(offsetof(QoParticleDrawDesc, gravity) == 16);
static_assert(offsetof(QoParticleDrawDesc, drawTime) == 32);
static_assert(offsetof(QoParticleDrawDesc, rect) == 64);
static_assert(offsetof(QoParticleDrawDesc, frameCount) == 112);
static_assert(offsetof(QoParticleDrawDesc, lightOffset) == 128);
static_assert(offsetof(QoParticleDrawDesc, lightScale) == 144);
static_assert(offsetof(QoParticleDrawDesc, flags) == 160);
static_assert(offsetof(QoParticleDrawDesc, keys) == 176);
static_assert(sizeof(QoParticleDrawDesc) == 4272);

// The particle drawing's section (column) of the time-bar profiler's frame
// bar: every QoParticleRenderChunks call past its early returns adds its time
// and one call there while the time bars and the frame bar are on.
constexpr int32_t kQoParticleTimeBarColumn = 8;

// Vertex strides.
constexpr int32_t kQoParticleQuadStride = 28;
constexpr int32_t kQoParticleTrailStride = 40;

// One trail sample as the strip writer reads it.
struct alignas(16) QoParticleTrailSample {
    QoVec4 centre;
    QoVec4 other;  // the sample's other point
    float u;
    float halfWidth;
    float vMin, vMax;
    uint32_t colour;
};

// The per-call state the writers share (globals: one emitter at a time).
struct alignas(16) QoParticleRenderState {
    QoMtx emitter;      // the emitter matrix of the call
    QoMtx billboard;    // rows 0-2 the orientation; row 3 each particle's position
    QoVec4 depthPlane;  // {f, -(f . e)}
    QoVec4 wrapOrigin;  // copies of the camera box (QoParticleCamBox) the wrap reads
    QoVec4 wrapSize;
    // Lighting constants of lit particles: three directional lights' view
    // directions and colours, the ambient colour and the view matrix.
    QoVec4 lightDirections[3];
    QoVec4 lightColours[3];
    QoVec4 ambient;
    QoMtx view;
};
extern QoParticleRenderState QoParticleRender;

// The billboard override matrix (null: built from the current camera).
void QoRndrSetBillboardMtx(const QoMtx* matrix);

// Draws one emitter (see the source for the steps). A material with a
// linked material draws as that one. The fade arguments are accepted and not
// used.
void QoParticleRenderChunks(const QoParticleChunk* chunks, QoParticleDrawDesc* desc,
                            QoMaterial* material, float time, const QoMtx* matrix, int32_t space,
                            float fadeA, float fadeB, float fadeC, float nearDistance);

// The quads or trails of one chunk, written into `buffer`; the vertices
// written are added to *vertexCount.
void QoParticleWriteQuads(QoVtxBuffer* buffer, const QoParticleDrawDesc* desc,
                          const QoParticleChunk* chunk, const QoVec4* timeVec, const QoMtx* matrix,
                          int32_t* vertexCount, const QoVec4* nearVec, const QoVec4* invFadeVec,
                          int32_t space, const QoMaterial* material, bool lit);
void QoParticleWriteTrails(QoVtxBuffer* buffer, const QoParticleDrawDesc* desc,
                           const QoParticleChunk* chunk, const QoVec4* timeVec, const QoMtx* matrix,
                           int32_t* vertexCount, const QoVec4* nearVec, const QoVec4* invFadeVec,
                           int32_t space, const QoMaterial* material);

// The particle's position at an age: the position law through the emitter
// matrix (QoParticleRender.emitter), wrapped into the weather box for space modes 6 and 7.
void QoParticlePosition(const QoParticle* particle, int32_t space, QoVec4* out,
                        const QoParticleDrawDesc* desc, float age);
// A point wrapped into the box (origin, size); axes of size 0 or less stay.
void QoParticleWrap(QoVec4* point, const QoVec4* origin, const QoVec4* size);

// Vertex writers: append at the shadow's used count (growing the shadow
// first when the vertices do not fit) and return the vertices written (0
// when the shadow cannot grow). Corners c0..c3, rect {uMin, uMax, vMin, vMax}.
int32_t QoParticleQuadTris(QoVtxBuffer* buffer, const QoVec4 corners[4], const float rect[4],
                           uint32_t colour);
int32_t QoParticleQuadTrisLit(QoVtxBuffer* buffer, const QoVec4 corners[4], const float rect[4],
                              const uint32_t colours[4]);
int32_t QoParticleQuadFan(QoVtxBuffer* buffer, const QoVec4 corners[4], const float rect[4],
                          uint32_t colour);
int32_t QoParticleQuadFanLit(QoVtxBuffer* buffer, const QoVec4 corners[4], const float rect[4],
                             const uint32_t colours[4]);
// n segments between samples 0..n (n + 1 samples): 6n vertices.
int32_t QoParticleTrailStrip(QoVtxBuffer* buffer, const QoParticleTrailSample* samples, int32_t n);

// Room for `bytes` more in the shared vertex buffer's shadow: it grows and
// a larger device buffer is asked for at the next flush. False when it
// cannot.
bool QoParticleShadowOverflow(uint32_t bytes);

// Globals back at their start values, the override cleared.
void QoParticleResetForTests();
