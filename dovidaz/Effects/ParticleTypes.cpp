/*
 * Looks up, removes, measures and refreshes particle types through the shared pointer table. Index
 * lookups go through Particles_GetType, so a bad index and an empty entry both come back as null
 * and the callers simply do nothing or return a default. Searches by name, removal and refresh
 * begin at entry 1, which keeps the template out of reach. A change to a type's timing, rate or
 * ghosts has to be followed by Particles_FixUpType, which derives maxLive again and passes it on
 * to the placed emitters.
 */
#include "dovidaz/Effects/ParticleTypes.h"
#include "dovidaz/Effects/ParticleVariants.h"

#include "davade/qocore/qostr.h"
#include "dovidaz/Effects/EmitterCalls.h"
#include "dovidaz/Effects/ParticleEmitter.h"
#include "dovidaz/Effects/ParticleSystem.h"
#include "dovidaz/Effects/Particles.h"
#include "dovidaz/Effects/PtlLibrary.h"

#include <climits>
#include <cstddef>
#include <cstring>

// The offset adds up as 16 name bytes, 4 single bytes, two 16-bit values and five floats (44),
// then shape, special and kind, giving 47. A field inserted before state breaks the build here.
static_assert(offsetof(ParticleType, state) == kParticleTypeStateOffset);

namespace {

// The name field as a terminated text (a full field has no zero of its own).
void ParticleTypes_name(const ParticleType& type, char (&out)[kParticleTypeNameSize + 1]) {
    std::memcpy(out, type.name, kParticleTypeNameSize);
    out[kParticleTypeNameSize] = '\0';
}

}  // namespace

ParticleType* Particles_GetType(int32_t index) {
    const ParticleTypeTable& table = g_particleTypeTable;
    if (!table.entries || index < 0 || index >= table.size)
        return nullptr;
    return table.entries[index];
}

// With duplicate names the lowest index wins. The template's name "null" is not found, as the
// search starts at 1.
int32_t Particles_FindType(const char* name) {
    if (!name || !name[0])
        return -1;
    const ParticleTypeTable& table = g_particleTypeTable;
    for (int32_t i = 1; table.entries && i < table.size; ++i) {
        if (!table.entries[i])
            continue;
        char text[kParticleTypeNameSize + 1];
        ParticleTypes_name(*table.entries[i], text);
        if (QoStrICmp(text, name) == 0)
            return i;
    }
    return -1;
}

void Particles_RemoveType(int32_t index) {
    ParticleType* type = index >= 1 ? Particles_GetType(index) : nullptr;
    if (!type)
        return;
    ParticleSystemState& s = g_particleSystem;
    // The type's flag is taken before any emitter is touched, following the order type, emitter,
    // expiry lists.
    Particles_LockType(index);
    if (s.editorSelection == index)
        s.editorSelection = -1;
    Particles_DetachType(type);
    if (type->variantBase != 0)
        Particles_StopPlacedOfBase(type->variantBase);
    else
        Particles_FreePlacedOfType(index);
    bool followsSwitch = false;
    for (int32_t i = 0; s.emitters && i < s.emitterTotal; ++i) {
        ParticleEmitter& e = s.emitters[i];
        // A record counts as a running emitter only while its ownIndex equals its position in the
        // pool.
        if (e.type != index || e.ownIndex != i)
            continue;
        if (e.switchIndex != -1) {
            followsSwitch = true;
            continue;
        }
        int32_t handle = i;
        Particles_StopEmitter(&handle);
    }
    // An emitter left running still refers to this index, so the entry must stay. The steps above
    // have already taken effect by then: batches detached, other emitters stopped.
    if (followsSwitch) {
        Particles_UnlockType(index);
        return;
    }
    if (type->group == kParticleLevelGroup && s.levelTypeCount > 0)
        --s.levelTypeCount;
    g_particleTypeTable.entries[index] = nullptr;
    if (g_particleTypeTable.count > 0)
        --g_particleTypeTable.count;
    // The flag is cleared through the pointer because Particles_UnlockType would now find an empty
    // entry and do nothing.
    type->busy = 0;
}

int32_t Particles_GetTypePriority(int32_t index) {
    const ParticleType* type = Particles_GetType(index);
    if (!type)
        return 0;
    switch (type->kind) {
        case 2:
            return 40000;
        case 3:
            return 30000;
        case 0:
            return 20000;
        case 7:
            return 10000;
        default:
            return 0;
    }
}

// Kind 0 shares the default here, so unknown kinds rank above kind 7, whereas
// Particles_GetTypePriority puts them below it.
uint16_t Particles_EmitterPriorityOfKind(int32_t kind) {
    switch (kind) {
        case 2:
            return 50000;
        case 3:
            return 40000;
        case 7:
            return 20000;
        default:
            return 30000;
    }
}

float Particles_GetCycleLength(int32_t index) {
    const ParticleType* type = Particles_GetType(index);
    if (!type)
        return 0.0f;
    return type->onTime + type->randomOnTime + type->offTime + type->randomOffTime;
}

void Particles_LockType(int32_t index) {
    if (ParticleType* type = Particles_GetType(index))
        Particles_LockFlag(&type->busy);
}

void Particles_UnlockType(int32_t index) {
    if (ParticleType* type = Particles_GetType(index))
        Particles_UnlockFlag(&type->busy);
}

namespace {
void ParticleTypes_setState(int32_t index, uint8_t state) {
    if (index == -1)
        return;
    if (ParticleType* type = Particles_GetType(index))
        type->state = state;
}
}  // namespace

void Particles_SetTypeStateOff(int32_t index) { ParticleTypes_setState(index, 0); }
void Particles_SetTypeStateOn(int32_t index) { ParticleTypes_setState(index, 2); }
void Particles_SetTypeStateNormal(int32_t index) { ParticleTypes_setState(index, 1); }

// Walks on and off spans until the life is covered; a is the emitting time within b. With on 1,
// off 1, life 3 and rate 60, a is 2 and b is 3, so 2/3 * 60 * 3 gives 120 slots, and one ghost
// doubles that to 240. The random on time is counted in full and the random off time is left out,
// which leans towards more slots.
int32_t Particles_MaxLiveOf(const ParticleType* type) {
    if (!type)
        return 1;
    const float c = type->onTime + type->randomOnTime;
    const float off = type->offTime;
    const float life = type->life;
    float a = 0.0f;
    float b = 0.0f;
    // A cycle without on or off time would never advance the cursor, and a
    // life of very many cycles is the ratio of one cycle.
    if ((c > 0.0f || off > 0.0f) && life / (c + off) > 65536.0f) {
        a = c;
        b = c + off;
    } else if (c > 0.0f || off > 0.0f) {
        while (b < life) {
            const float on = c < life - b ? c : life - b;
            a += on;
            b += on;
            const float rest = life - b;
            b += off < rest ? off : rest;
        }
    }
    double live = b > 0.0f ? double(a) / double(b) * double(type->rate) * double(life) : 0.0;
    // Written as a negated test so that a NaN is capped too, before the conversion to an integer.
    // The limit is the largest value the 16-bit maxLive can hold.
    if (!(live < 32767.0))
        live = 32767.0;
    int32_t n = int32_t(live);
    if (n < 1)
        n = 1;
    const int32_t ghosts = type->ghostCount > 0 ? type->ghostCount : 0;
    const int64_t total = int64_t(n) * (ghosts + 1);
    return total > 32767 ? 32767 : int32_t(total);
}

void Particles_FixUpType(ParticleType* type) {
    if (!type)
        return;
    type->maxLive = int16_t(Particles_MaxLiveOf(type));
    // A record outside the table gives index -1 here.
    Particles_ResizePlacedOfType(Particles_TypeIndexOf(type), type->maxLive);
}

void Particles_ReleaseBakedTables() {
    const ParticleTypeTable& table = g_particleTypeTable;
    ParticlesBufferStack& stack = g_particlesBuffers;
    for (int32_t i = 1; table.entries && i < table.size; ++i) {
        ParticleType* type = table.entries[i];
        if (!type || !type->bakedTable)
            continue;
        // count is the number of buffers taken, so giving one back lowers it first: from 3 taken,
        // the pointer goes into slot 2.
        if (stack.count > 0)
            stack.buffers[--stack.count] = type->bakedTable;
        type->bakedTable = nullptr;
    }
}

int32_t Particles_TypeIndexOf(const ParticleType* type) {
    const ParticleTypeTable& table = g_particleTypeTable;
    for (int32_t i = 0; type && table.entries && i < table.size; ++i)
        if (table.entries[i] == type)
            return i;
    return -1;
}

void Particles_FillNullType(ParticleType* t) {
    // Fields not set below stay zero, including the baked table pointer and variantBase, which
    // marks the type as no variant.
    std::memset(t, 0, sizeof *t);
    std::memcpy(t->name, "null", 5);
    t->rate = 60;
    t->onTime = 1.0f;
    t->life = 1.0f;
    t->cutOffRadius = 25.0f;
    t->cameraCutOffRadius = 0.5f;
    t->emitterVelocity = 1.0f;
    t->maxSize = 500.0f;
    t->hitMask = 3;
    t->state = 1;
    // Agrees with Particles_MaxLiveOf for these values: one second on, a life of 1 and rate 60.
    t->maxLive = 60;
    t->valueC = 1;
    t->valueD = 1.0f;
    t->valueE = 0.1f;
    t->valueG = 0.125f;
    t->valueH = 0.125f;
    t->rateDivisor = 4.0f;
    t->valueK = t->valueL = t->valueM = 1.0f;
    t->pulseOffsetScale = 1.0f;
    t->pulseRadiusScale = 0.1f;
    t->starPoints = 5;
    t->starInnerRatio = 0.5f;
    t->variantScale = 1.0f;
    // Grey fading to black.
    t->colours[0] = {0.0f, {128, 128, 128, 0}};
    t->colours[1] = {1.0f, {0, 0, 0, 0}};
    for (int32_t i = 2; i < kParticleEnvelopeSize; ++i)
        t->colours[i] = {1.0f, {0, 0, 0, 0}};
    t->alpha[0] = {0.0f, 1.0f};
    t->alpha[1] = {1.0f, 0.0f};
    t->width[0] = {0.0f, 1.0f};
    t->width[1] = {1.0f, 1.0f};
    t->height[0] = {0.0f, 1.0f};
    t->height[1] = {1.0f, 1.0f};
    t->textureRect[1] = 1.0f;
    t->textureRect[3] = 1.0f;
    for (auto& envelope : t->pulse) {
        envelope[0] = {0.0f, 0.0f};
        envelope[1] = {1.0f, 1.0f};
    }
    // Emitter indices start at 0, so a zeroed handle would name a real emitter; -1 means none.
    for (int16_t& h : t->ownedEmitters)
        h = -1;
    for (ParticleTypeSound& sound : t->sounds)
        sound = {-1, 0, 0};
}

void Particles_RefreshType(int32_t index) {
    const ParticleType* source = index >= 1 ? Particles_GetType(index) : nullptr;
    if (!source)
        return;
    const ParticleTypeTable& table = g_particleTypeTable;
    for (int32_t i = 1; i < table.size; ++i) {
        ParticleType* derived = table.entries[i];
        // Only direct variants match; a variant of a variant carries another base index and is
        // passed over.
        if (!derived || derived == source || derived->variantBase != index)
            continue;
        // The whole record is saved first, since the copy from the base overwrites the fields put
        // back below.
        ParticleType kept;
        std::memcpy(&kept, derived, sizeof kept);
        std::memcpy(derived, source, sizeof *derived);
        std::memcpy(derived->name, kept.name, sizeof kept.name);
        derived->busy = kept.busy;
        // Without this the variant would share the base's table, and Particles_ReleaseBakedTables
        // would give the same buffer back twice.
        derived->bakedTable = kept.bakedTable;
        derived->lastUsed = kept.lastUsed;
        derived->variantScale = kept.variantScale;
        derived->variantBase = kept.variantBase;
        std::memcpy(derived->ownedEmitters, kept.ownedEmitters, sizeof kept.ownedEmitters);
        // A variant made by a scale has one of at least 0.01; others keep the
        // base's sizes.
        if (derived->variantScale > 0.0f && derived->variantScale != 1.0f)
            Particles_ApplyVariantScale(derived, derived->variantScale);
        // This runs after the scaling and before the bake, so maxLive comes from the variant's
        // final values rather than the base's copied count.
        Particles_FixUpType(derived);
        if (derived->bakedTable)
            Particles_BakeTable(derived);
    }
}

void ParticleTypesResetForTests() {
    // The entries are forgotten, not freed; store and count fall back to their default values. The
    // level count describes types in this table, so it is cleared along with it.
    g_particleTypeTable = ParticleTypeTable{nullptr, 0};
    g_particleSystem.levelTypeCount = 0;
}
