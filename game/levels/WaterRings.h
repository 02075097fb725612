// Ripples: short-lived flat textured quads that grow, change colour and fade
// while they drift. A fixed pool of nodes is made once at start-up; game code
// spawns ripples into it with the values of one of the level's ripple effect
// types (at most two, read from the "rippleeffects" section of the level
// text: "rippleeffects_start", keyword lines, "rippleeffects_end"). The level
// update ages the pool and the level's draw pass draws it. Main thread only.
#pragma once

#include "davade/qo3d/qoprim.h"
#include "davade/qomath/qotypes.h"

#include <cstdint>

struct QoMaterial;
struct WorldInfo;

constexpr int32_t kRippleTypesMax = 2;
constexpr int32_t kRippleTextureChars = 16;  // with the terminator
constexpr int32_t kRipplePoolMax = 64;

struct RippleEffectType {
    uint8_t startColour[4];  // r, g, b, a
    uint8_t endColour[4];
    float life;  // seconds
    float startRadius;
    float endRadius;
    char textureName[kRippleTextureChars];
    QoMaterial* material;    // null until the section is finished, or when it did not load
    QoPrimMtlHandle holder;  // the prim material behind `material`
    int32_t texture;         // its texture handle, 0 none
};

// Ripple flags.
enum : uint32_t {
    kRippleRadius = 0x1,  // the radius moves from start to end over the life
    kRippleAlpha = 0x2,
    kRippleColour = 0x4,  // red, green and blue
    kRippleMove = 0x8,    // the translation moves by the velocity every frame
};

struct RippleNode {
    QoMtx matrix;
    QoVec velocity;
    QoMaterial* material;
    float radius, startRadius, endRadius;
    uint8_t colour[4], startColour[4], endColour[4];
    float age, life, delay;
    uint32_t flags;
    RippleNode* next;  // the active ring runs from older to newer
    RippleNode* prev;
};

struct RipplePool {
    uint16_t capacity;
    uint16_t activeCount;
    RippleNode* nodes;
    RippleNode* freeHead;
    RippleNode* activeHead;  // the newest ripple
    RippleNode* recycle;     // the oldest: reused when the pool is full
    RippleNode** scratch;    // capacity entries
};

// The program's pool (null until InitRipples).
extern RipplePool* Ripples_Pool;

// Carves a pool of min(capacity, 64) nodes from [*cursor, end): the header,
// the nodes 128-byte aligned, the scratch array; *out and the cursor are set
// only when it fits (else *out is null).
void InitRipples(RipplePool** out, uintptr_t* cursor, uintptr_t end, int32_t capacity);
// Every node cleared and back on the free ring.
void Ripples_ResetPool(RipplePool* pool);
// The newest ripple (the oldest one is reused when the pool is full); null
// when the pool or the material is null. Colours are r, g, b, a.
RippleNode* Ripples_Add(RipplePool* pool, const QoMtx* matrix, float startRadius, float endRadius,
                        float life, float delay, const uint8_t* startColour,
                        const uint8_t* endColour, uint32_t flags, QoMaterial* material,
                        const QoVec* velocity);
void Ripples_Update(RipplePool* pool);
// Each ripple as one four-vertex quad (nothing before the engine's frame 3).
void Ripples_Draw(RipplePool* pool);
// Returns one active node to the free ring.
void Ripples_Remove(RipplePool* pool, RippleNode* node);

// Reads the "rippleeffects" section into the level buffer
// (world->rippleTypes, rippleTypeCount and the two role indices) and loads
// each type's texture from "stuff\" + its texture name. The level load
// runs it, possibly off the main thread: the materials are made by
// RippleEffects_Link.
void RippleEffects_Load(WorldInfo* world, const char* levelText);
// Main thread, when the loaded record is linked: makes the material of each
// type whose texture loaded and that has none yet.
void RippleEffects_Link(WorldInfo* world);
// Releases each type's material and texture; pointer and count cleared.
void RippleEffects_Free(WorldInfo* world);

void WaterRingsResetForTests();
