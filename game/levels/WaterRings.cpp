/*
 * Animates ripples from a fixed pool and loads the ripple types a level describes in its text.
 * Nodes move between a free ring and an active ring: Ripples_Add fills one, Ripples_Update ages it
 * and returns it when its life is over, and Ripples_Draw draws the active ones as flat quads. The
 * types are separate from the pool and have their own order: RippleEffects_Load reads them and
 * loads textures, RippleEffects_Link makes materials from those textures, and RippleEffects_Free
 * gives both back.
 */
#include "game/levels/WaterRings.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qoprimmtl.h"
#include "davade/qo3d/qoprimshape.h"
#include "davade/qocore/qomem.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qofpar.h"
#include "game/flow/StuffMaterial.h"
#include "game/flow/gameflow.h"
#include "game/levels/LevelText.h"
#include "game/maths/gamedraw.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

// The functions below work on the pool they are given and do not read this pointer.
constinit RipplePool* Ripples_Pool = nullptr;

namespace {

constexpr uint32_t kRingsFirstDrawFrame = 3;
// A block starts from these values and its keywords overwrite what they name. The texture name
// starts empty, which is how a block that names no texture is recognised.
constexpr RippleEffectType kRingsDefaultType = {
    {64, 64, 64, 255}, {0, 0, 0, 0}, 2.0f, 0.0f, 1.0f, {}, nullptr, {}, 0};

// Ring helpers: a ring is a circular doubly linked list named by one node.
void WaterRings_unlink(RippleNode** head, RippleNode* node) {
    if (node->next == node) {
        *head = nullptr;
    } else {
        node->prev->next = node->next;
        node->next->prev = node->prev;
        if (*head == node)
            *head = node->prev;
    }
    node->next = node->prev = nullptr;
}

// Puts the node after the head and makes it the head.
void WaterRings_pushHead(RippleNode** head, RippleNode* node) {
    // The head is the newest node and head->next the oldest. Pushing A, B and C leaves C as head,
    // with C.next = A and C.prev = B.
    if (!*head) {
        node->next = node->prev = node;
    } else {
        RippleNode* h = *head;
        node->prev = h;
        node->next = h->next;
        // The oldest node's prev must be set while h->next still points at it.
        h->next->prev = node;
        h->next = node;
    }
    *head = node;
}

// Fractions are cut off: from 255 to 0 at 0.25 gives 191. The limits come before the cast because
// converting an out-of-range float to a byte is undefined, and the negated test turns NaN into 0.
uint8_t WaterRings_lerpByte(uint8_t a, uint8_t b, float f) {
    const float v = float(a) + f * (float(b) - float(a));
    if (!(v > 0.0f))
        return 0;
    return v >= 255.0f ? uint8_t(255) : uint8_t(v);
}

// Byte 0 goes lowest and alpha highest: {64, 64, 64, 255} becomes 0xFF404040.
uint32_t WaterRings_colourWord(const uint8_t* c) {
    return uint32_t(c[0]) | uint32_t(c[1]) << 8 | uint32_t(c[2]) << 16 | uint32_t(c[3]) << 24;
}

// ---- The section's keywords ----

struct RingsReader {
    WorldInfo* world;
    // Null between blocks. The keyword functions use it without a check, so they may run only
    // while a block is open.
    RippleEffectType* type;  // the block being read
    // Both the count of finished types and the array index of the block being read.
    int32_t accepted;
};

RingsReader* WaterRings_ctx(void* argument) { return static_cast<RingsReader*>(argument); }

void WaterRings_colour(QoFPar* r, uint8_t* out) {
    // Out-of-range numbers are clamped rather than wrapped: 300 becomes 255 and -5 becomes 0.
    for (int32_t i = 0; i < 4; ++i)
        out[i] = uint8_t(std::clamp(QoFParGetInt(r), 0, 255));
}

void WaterRings_texture(QoFPar* r, void* a) {
    char word[256];
    // A name that does not fit with its terminator is ignored, not cut short, so the type keeps
    // the name it had.
    if (QoFParCopyWord(r, word, sizeof word) && std::strlen(word) < size_t(kRippleTextureChars))
        std::memcpy(WaterRings_ctx(a)->type->textureName, word, std::strlen(word) + 1);
}
void WaterRings_effectType(QoFPar* r, void* a) {
    char word[256];
    if (!QoFParCopyWord(r, word, sizeof word))
        return;
    RingsReader* c = WaterRings_ctx(a);
    // Stores the index this block will have if it is accepted. When several blocks name the same
    // role, the last one wins.
    if (!QoStrICmp(word, "watereffect"))
        c->world->rippleWaterIndex = c->accepted;
    else if (!QoStrICmp(word, "forcefield"))
        c->world->rippleForceFieldIndex = c->accepted;
}
void WaterRings_startColour(QoFPar* r, void* a) {
    WaterRings_colour(r, WaterRings_ctx(a)->type->startColour);
}
void WaterRings_endColour(QoFPar* r, void* a) {
    WaterRings_colour(r, WaterRings_ctx(a)->type->endColour);
}
void WaterRings_life(QoFPar* r, void* a) { WaterRings_ctx(a)->type->life = QoFParGetFloat(r); }
void WaterRings_startRadius(QoFPar* r, void* a) {
    WaterRings_ctx(a)->type->startRadius = QoFParGetFloat(r);
}
void WaterRings_endRadius(QoFPar* r, void* a) {
    WaterRings_ctx(a)->type->endRadius = QoFParGetFloat(r);
}

// The null pair ends the table.
constexpr QoFParCommandArg kWaterRingsKeywords[] = {{"texture_name", WaterRings_texture},
                                                    {"effect_type", WaterRings_effectType},
                                                    {"start_colour", WaterRings_startColour},
                                                    {"end_colour", WaterRings_endColour},
                                                    {"life", WaterRings_life},
                                                    {"start_radius", WaterRings_startRadius},
                                                    {"end_radius", WaterRings_endRadius},
                                                    {nullptr, nullptr}};

}  // namespace

// ---- The pool ----

void InitRipples(RipplePool** out, uintptr_t* cursor, uintptr_t end, int32_t capacity) {
    if (out)
        *out = nullptr;
    if (!out || !cursor)
        return;
    // A negative capacity counts as 0, and Ripples_Add refuses a pool of that size.
    const uint32_t n = uint32_t(std::clamp(capacity, 0, kRipplePoolMax));
    // All three parts or none: the cursor moves only once they all fit.
    uintptr_t after = *cursor;
    // The reservations advance a copy of the cursor, and a failed one makes those after it null.
    // Testing scratch therefore covers all three.
    void* header = QoArenaReserve(&after, end, sizeof(RipplePool),
                                  4 > alignof(RipplePool) ? 4 : alignof(RipplePool));
    void* nodes = header ? QoArenaReserve(&after, end, n * sizeof(RippleNode), 128) : nullptr;
    void* scratch = nodes
                        ? QoArenaReserve(&after, end, n * sizeof(RippleNode*), alignof(RippleNode*))
                        : nullptr;
    if (!scratch) {
        QO_WARNING("InitRipples: no room for %u ripples", n);
        return;
    }
    auto* pool = new (header) RipplePool{};
    pool->capacity = uint16_t(n);
    pool->nodes = reinterpret_cast<RippleNode*>(nodes);
    pool->scratch = reinterpret_cast<RippleNode**>(scratch);
    // Capacity, nodes and scratch must be set before this, as the reset builds the nodes in the
    // raw memory.
    Ripples_ResetPool(pool);
    *cursor = after;
    *out = pool;
}

// Drops active ripples without any further step. Nodes are pushed in index order, so the highest
// index becomes the free head: a pool of 3 hands out nodes 2, 1 and 0.
void Ripples_ResetPool(RipplePool* pool) {
    if (!pool)
        return;
    pool->activeCount = 0;
    pool->freeHead = pool->activeHead = pool->recycle = nullptr;
    for (uint32_t i = 0; i < pool->capacity; ++i) {
        RippleNode* node = new (&pool->nodes[i]) RippleNode{};
        WaterRings_pushHead(&pool->freeHead, node);
        pool->scratch[i] = nullptr;
    }
}

RippleNode* Ripples_Add(RipplePool* pool, const QoMtx* matrix, float startRadius, float endRadius,
                        float life, float delay, const uint8_t* startColour,
                        const uint8_t* endColour, uint32_t flags, QoMaterial* material,
                        const QoVec* velocity) {
    // The material is required because Ripples_Remove tells an active node from a free one by it.
    if (!pool || !material || pool->capacity == 0)
        return nullptr;
    RippleNode* node = nullptr;
    if (pool->freeHead) {
        node = pool->freeHead;
        WaterRings_unlink(&pool->freeHead, node);
        WaterRings_pushHead(&pool->activeHead, node);
        ++pool->activeCount;
        // The first node added to an empty active ring is also its oldest. Later additions leave
        // recycle alone until the pool is full.
        if (!pool->recycle)
            pool->recycle = node;
    } else {
        // Full: the oldest becomes the newest (it already follows the newest
        // in the ring), and the next oldest is reused next time.
        node = pool->recycle ? pool->recycle : pool->activeHead->next;
        // Turning the head is enough, with no relinking. With A, B and C active, oldest first, A
        // is reused: the order becomes B, C, A, recycle moves to B and activeCount stays 3.
        pool->activeHead = node;
        pool->recycle = node->next;
    }
    static constexpr uint8_t kNoColour[4] = {};
    const uint8_t* s = startColour ? startColour : kNoColour;
    const uint8_t* e = endColour ? endColour : kNoColour;
    node->matrix =
        matrix ? *matrix : QoMtx{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    node->velocity = velocity ? *velocity : QoVec{};
    node->material = material;
    // The current radius and colour begin at the start values, so the ripple can be drawn before
    // its first update. Without the matching flag they stay there.
    node->radius = node->startRadius = startRadius;
    node->endRadius = endRadius;
    std::memcpy(node->colour, s, 4);
    std::memcpy(node->startColour, s, 4);
    std::memcpy(node->endColour, e, 4);
    node->age = 0.0f;
    node->life = life;
    node->delay = delay;
    node->flags = flags;
    return node;
}

void Ripples_Remove(RipplePool* pool, RippleNode* node) {
    // Checks that the pointer lies within this pool's nodes before reading through it. Clearing
    // the node further down makes a second removal of it do nothing.
    if (!pool || !node || !pool->activeHead || node < pool->nodes ||
        node >= pool->nodes + pool->capacity || !node->next || !node->material)
        return;  // a free node is linked too, but carries no material
    // Must come before the unlink, which nulls node->next. The next oldest takes over, or null
    // when this was the last active ripple.
    if (pool->recycle == node)
        pool->recycle = node->next != node ? node->next : nullptr;
    WaterRings_unlink(&pool->activeHead, node);
    *node = RippleNode{};
    WaterRings_pushHead(&pool->freeHead, node);
    if (pool->activeCount > 0)
        --pool->activeCount;
}

void Ripples_Update(RipplePool* pool) {
    if (!pool || !pool->activeHead)
        return;
    const float dt = GameFrameTime;
    // Expired nodes are collected first, because removing one inside the loop would cut the next
    // link the walk depends on. There are at most activeCount of them, so they fit in scratch.
    int32_t expired = 0;
    RippleNode* node = pool->activeHead->next;  // the oldest
    for (uint32_t i = 0; i < pool->activeCount; ++i, node = node->next) {
        // The test is strict, so a ripple whose age equals its life still gets an update with its
        // end values.
        if (node->age > node->life) {
            pool->scratch[expired++] = node;
            continue;
        }
        if (node->delay > 0.0f) {
            node->delay -= dt;
        } else {
            // A life of 0 goes straight to the end values instead of dividing by zero.
            const float f = node->life > 0.0f ? node->age / node->life : 1.0f;
            if (node->flags & kRippleRadius)
                node->radius = node->startRadius + f * (node->endRadius - node->startRadius);
            if (node->flags & kRippleAlpha)
                node->colour[3] = WaterRings_lerpByte(node->startColour[3], node->endColour[3], f);
            if (node->flags & kRippleColour)
                for (int32_t c = 0; c < 3; ++c)
                    node->colour[c] =
                        WaterRings_lerpByte(node->startColour[c], node->endColour[c], f);
            // Velocity is added once for each update and not scaled by the frame time, so it is a
            // distance per update.
            if (node->flags & kRippleMove) {
                node->matrix.m[3][0] += node->velocity.x;
                node->matrix.m[3][1] += node->velocity.y;
                node->matrix.m[3][2] += node->velocity.z;
            }
        }
        // Age also runs during the delay, so life counts from Ripples_Add. With a life of 2 and a
        // delay of 0.5 the changes begin about a quarter of the way through.
        node->age += dt;
    }
    for (int32_t i = 0; i < expired; ++i)
        Ripples_Remove(pool, pool->scratch[i]);
}

void Ripples_Draw(RipplePool* pool) {
    if (!pool || !pool->activeHead || QoFrameNumber() < kRingsFirstDrawFrame)
        return;
    // Drawing goes from the oldest to the newest, so newer ripples come later.
    RippleNode* node = pool->activeHead->next;
    for (uint32_t i = 0; i < pool->activeCount; ++i, node = node->next) {
        const float r = node->radius;
        const uint32_t c = WaterRings_colourWord(node->colour);
        // A diamond in the matrix's x-y plane with its corners at distance r from the centre: a
        // radius of 2 makes it 4 wide and 4 high.
        const QoPrimVertex verts[4] = {{0, r, 0, 0, 0, 0, c, 1, 0},
                                       {-r, 0, 0, 0, 0, 0, c, 0, 0},
                                       {r, 0, 0, 0, 0, 0, c, 1, 1},
                                       {0, -r, 0, 0, 0, 0, c, 1, 0}};
        GameDraw.verts(verts, 4, &node->matrix, node->material);
    }
}

// ---- The level's effect types ----

void RippleEffects_Load(WorldInfo* world, const char* levelText) {
    if (!world)
        return;
    // Cleared before the first early return, so a level without the section ends up with no types
    // and both roles at -1.
    world->rippleTypes = nullptr;
    world->rippleTypeCount = 0;
    world->rippleWaterIndex = world->rippleForceFieldIndex = -1;
    if (!levelText)
        return;
    const int32_t length = world->levelTextLength > 0
                               ? std::min(world->levelTextLength, kLevelTextSectionLength)
                               : kLevelTextSectionLength;
    // Room for the most types is checked first; only the accepted ones are kept.
    uintptr_t probe = world->arenaCursor;
    void* first =
        QoArenaReserve(&probe, world->arenaEnd, kRippleTypesMax * sizeof(RippleEffectType),
                       alignof(RippleEffectType));
    if (!first)
        return;
    QoFPar* r = LevelText_OpenSection("rippleeffects", levelText, length);
    if (!r)
        return;
    auto* types = static_cast<RippleEffectType*>(first);
    RingsReader ctx = {world, nullptr, 0};
    QoFParPushCommands(r, kWaterRingsKeywords);
    char word[256];
    while (QoFParGetLine(r)) {
        if (!QoFParCopyWord(r, word, sizeof word))
            continue;
        if (!ctx.type) {
            // Once kRippleTypesMax types are accepted, type stays null and the lines of further
            // blocks are skipped.
            if (!QoStrICmp(word, "rippleeffects_start") && ctx.accepted < kRippleTypesMax)
                ctx.type = new (&types[ctx.accepted]) RippleEffectType(kRingsDefaultType);
            continue;
        }
        if (!QoStrICmp(word, "rippleeffects_end")) {
            // A block without a texture name is discarded by not counting it, and the next block
            // is built in the same slot. A block still open when the section ends is not counted
            // either.
            if (ctx.type->textureName[0])
                ++ctx.accepted;
            ctx.type = nullptr;
            continue;
        }
        QoFParInterpretWordArg(r, &ctx);
    }
    QoFParClose(r);
    // A role named in a block that was then discarded points past the types.
    if (world->rippleWaterIndex >= ctx.accepted)
        world->rippleWaterIndex = -1;
    if (world->rippleForceFieldIndex >= ctx.accepted)
        world->rippleForceFieldIndex = -1;
    if (ctx.accepted == 0)
        return;
    world->rippleTypes = types;
    world->rippleTypeCount = ctx.accepted;
    // Claims just the accepted types. The room checked beyond them stays free for later
    // allocations.
    world->arenaCursor = reinterpret_cast<uintptr_t>(types + ctx.accepted);
    QoArenaAlign(&world->arenaCursor, world->arenaEnd, 16);
    for (int32_t i = 0; i < ctx.accepted; ++i) {
        RippleEffectType& t = types[i];
        t.texture = Level_LoadStuffTexture(t.textureName);
        t.holder = QoPrimMtlHandle{};
        // Stays null until RippleEffects_Link makes the material.
        t.material = nullptr;
    }
}

void RippleEffects_Link(WorldInfo* world) {
    for (int32_t i = 0; world && world->rippleTypes && i < world->rippleTypeCount; ++i) {
        RippleEffectType& t = world->rippleTypes[i];
        // Types that already have a material are skipped, so the function can be run again. A type
        // whose texture did not load stays without one.
        if (t.material || !t.texture)
            continue;
        Level_MakeStuffMaterial(t.texture, &t.holder);
        // A copy of the holder's pointer. The holder is what RippleEffects_Free hands back, so
        // this copy has to be nulled along with it.
        t.material = t.holder.material;
    }
}

void RippleEffects_Free(WorldInfo* world) {
    if (!world)
        return;
    for (int32_t i = 0; world->rippleTypes && i < world->rippleTypeCount; ++i) {
        RippleEffectType& t = world->rippleTypes[i];
        Level_FreeStuffMaterial(&t.holder, &t.texture);
        t.material = nullptr;
    }
    // The array's memory stays in the arena. Nulling the pointer makes a second call do nothing.
    world->rippleTypes = nullptr;
    world->rippleTypeCount = 0;
}

void WaterRingsResetForTests() { Ripples_Pool = nullptr; }
