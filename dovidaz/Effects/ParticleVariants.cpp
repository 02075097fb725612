// Particle-type variants: copies of a type in free table entries, scaled
// (found again through a small cache) or tinted, and the scaled forms of the
// emission and emitter calls.
#include "dovidaz/Effects/EmitterCalls.h"
#include "dovidaz/Effects/ParticleEmitter.h"
#include "dovidaz/Effects/ParticleRuntime.h"
#include "dovidaz/Effects/ParticleTypes.h"
#include "dovidaz/Effects/Particles.h"
#include "dovidaz/Maths/vumtx.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Finds or builds copies of a particle type at another size or colour, and emits with them. A
// scaled request is first reduced to the unscaled base, then answered from a small cache, from the
// type table or with a new copy, in that order. The cache only remembers table indexes, and a
// variant can leave the table at any time, so a hit is checked against the table before use. When
// the table is full the callers get the closest type there is instead of a failure.
struct ParticleVariantCacheEntry {
    int32_t base;
    int32_t variant;
    float scale;  // 0: free
};

constinit ParticleVariantCacheEntry g_particleVariantCache[kParticleVariantCacheSize] = {};

// Gives null for index 0, for anything outside the table and for an empty entry, so callers can
// pass indexes unchecked.
ParticleType* ParticleVariants_entry(int32_t index) {
    const ParticleTypeTable& table = g_particleTypeTable;
    if (index <= 0 || index >= table.size || !table.entries)
        return nullptr;
    return table.entries[index];
}

// Returns -1 when the table is full. The search starts at 1 because index 0 stands for no type.
int32_t ParticleVariants_firstEmpty() {
    const ParticleTypeTable& table = g_particleTypeTable;
    if (!table.entries || !table.store)
        return -1;
    for (int32_t i = 1; i < table.size; ++i)
        if (!table.entries[i])
            return i;
    return -1;
}

// Steps common to scaled and tinted variants: the base copied into the
// empty entry `at`, without a baked table or emitters of its own, named
// after the base and counted in the table.
ParticleType* ParticleVariants_copy(int32_t base, int32_t at) {
    ParticleTypeTable& table = g_particleTypeTable;
    const ParticleType* from = table.entries[base];
    ParticleType* v = &table.store[at];
    std::memcpy(v, from, sizeof *v);
    // The baked table still belongs to the base. Sharing the pointer would put one buffer on the
    // free stack twice.
    v->bakedTable = nullptr;
    v->busy = 0;
    // The base's emitters must not be found through the copy, which would otherwise seem to own
    // them too.
    for (int16_t& h : v->ownedEmitters)
        h = -1;
    // A time copied from the base might already count as stale.
    v->lastUsed = ParticlesClockOfLayer(v->drawLayer);
    v->variantBase = base;
    char stem[13] = {};
    // Twelve characters leave room for a three-digit index within the 15 copied below: base SMOKE
    // at entry 57 becomes SMOKE057.
    std::memcpy(stem, from->name, 12);
    char name[kParticleTypeNameSize + 8];
    std::snprintf(name, sizeof name, "%s%03d", stem, int(at));
    std::memset(v->name, 0, sizeof v->name);
    std::memcpy(v->name, name, std::strlen(name) < 15 ? std::strlen(name) : 15);
    table.entries[at] = v;
    ++table.count;
    return v;
}

// Treats 255 as unchanged: 200 tinted by 128 gives 100. Results are held to 0 to 255, so a factor
// of 510 turns 200 into 255.
uint8_t ParticleVariants_tint(uint8_t c, int32_t by) {
    const int32_t v = int32_t(float(c) * float(by) / 255.0f);
    return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

}  // namespace

// Multiplies the fields in place, so it must run once on a fresh copy; two runs with 2 would give
// 4. Velocity and gravity grow together, so paths become larger while their timing stays the same.
void Particles_ApplyVariantScale(ParticleType* t, float s) {
    if (!t)
        return;
    for (int32_t i = 0; i < kParticleEnvelopeSize; ++i) {
        t->width[i].value *= s;
        t->height[i].value *= s;
    }
    t->minSize *= s;
    t->maxSize *= s;
    t->emitterVelocity *= s;
    t->gravity *= s;
    t->jitter[1] *= s;
    t->jitter[3] *= s;
    // How many components of the start and variation vectors are lengths depends on the shape: all
    // three, only the first, or none.
    int32_t axes = 0;
    switch (t->shape) {
        case 0:
        case 8:
        case 9:
        case 10:
            axes = 3;
            break;
        case 6:
        case 7:
        case 11:
        case 12:
            axes = 1;
            break;
        default:
            break;
    }
    for (int32_t k = 0; k < axes; ++k) {
        t->randomStart[k] *= s;
        t->emitterVariation[k] *= s;
    }
}

int32_t Particles_GetScaledType(int32_t index, float scale) {
    // 1.
    ParticleType* t = ParticleVariants_entry(index);
    if (!t)
        return -1;
    int32_t base = index;
    // A scaled variant leads back to its base, so scales do not pile up. A tinted copy keeps the
    // base's scale of 1 and so serves as its own base, which preserves its colours.
    if (t->variantScale != 1.0f) {
        base = t->variantBase;
        if (!ParticleVariants_entry(base))
            return -1;
    }
    // 2.
    if (scale > 0.9f && scale < 1.1f)
        return base;
    // Written as a negated test so that a NaN also becomes 0.01. The scale is therefore never 0,
    // the mark of a free cache entry.
    if (!(scale >= 0.01f))
        scale = 0.01f;
    // 3.
    for (ParticleVariantCacheEntry& c : g_particleVariantCache) {
        if (c.scale == 0.0f || c.base != base || c.scale != scale)
            continue;
        const ParticleType* v = ParticleVariants_entry(c.variant);
        if (v && v->variantBase == base && c.variant != base)
            return c.variant;
        // The variant has been removed or its entry reused, so the cache entry is freed.
        c.scale = 0.0f;
    }
    // 4.
    const ParticleTypeTable& table = g_particleTypeTable;
    // Relative distance between the wanted and the existing scale: 2.0 against 1.9 gives about
    // 0.05 and is reused, 2.0 against 1.5 gives 0.33 and is not.
    const auto score = [scale](const ParticleType* v) {
        const float r = v->variantScale == 0.0f || scale == 0.0f ? 0.0f : scale / v->variantScale;
        return std::fabs(r - 1.0f);
    };
    int32_t best = base;
    float bestScore = score(table.entries[base]);
    for (int32_t i = 1; i < table.size; ++i) {
        const ParticleType* v = table.entries[i];
        if (!v || i == base || v->variantBase != base)
            continue;
        const float s = score(v);
        // The strict comparison lets the base win ties, so a tinted copy with the same scale is
        // not picked in its place.
        if (s < bestScore) {
            best = i;
            bestScore = s;
        }
    }
    if (bestScore < 0.1f)
        return best;
    // 5.
    const int32_t at = ParticleVariants_firstEmpty();
    if (at < 0)
        return best;
    // 6.
    ParticleType* v = ParticleVariants_copy(base, at);
    Particles_ApplyVariantScale(v, scale);
    v->variantScale = scale;
    // 7.
    for (ParticleVariantCacheEntry& c : g_particleVariantCache) {
        if (c.scale == 0.0f) {
            c = {base, at, scale};
            break;
        }
    }
    return at;
}

// Starts from the base, so an earlier scale or tint of the given type is not carried over. Each
// call makes a new copy, as nothing is looked up, and a full table gives back the untinted base.
int32_t Particles_MakeTintedType(int32_t index, int32_t r, int32_t g, int32_t b) {
    const ParticleType* t = ParticleVariants_entry(index);
    if (!t)
        return -1;
    const int32_t base = t->variantBase != 0 ? t->variantBase : index;
    if (!ParticleVariants_entry(base))
        return -1;
    const int32_t at = ParticleVariants_firstEmpty();
    if (at < 0)
        return base;
    ParticleType* v = ParticleVariants_copy(base, at);
    for (ParticleColourEntry& c : v->colours) {
        c.colour[0] = ParticleVariants_tint(c.colour[0], r);
        c.colour[1] = ParticleVariants_tint(c.colour[1], g);
        c.colour[2] = ParticleVariants_tint(c.colour[2], b);
    }
    return at;
}

// Empties only the cache; variants already in the type table stay there.
void ParticleVariantsResetForTests() {
    for (ParticleVariantCacheEntry& c : g_particleVariantCache)
        c = {};
}

// ---------------------------------------------------------------------------
// Scaled forms

int32_t Particles_EmitScaled(int32_t type, const VuVec* position, const VuVec* velocity,
                             const VuVec* positionVelocity, int32_t count, float duration,
                             const VuMtx* frame, const VuMtx* orientation, uint16_t priority,
                             uint8_t priorityFlag, float scale) {
    // The type used may be the base or a near match. On -1 nothing is emitted, and the caller gets
    // that value back.
    const int32_t used = Particles_GetScaledType(type, scale);
    if (used != -1)
        Particles_Emit(used, position, velocity, positionVelocity, count, duration, frame,
                       orientation, priority, priorityFlag);
    return used;
}

int32_t Particles_EmitScaled(int32_t type, const VuVec* position, const VuVec* velocity,
                             int32_t count, float duration, const VuMtx* frame,
                             const VuMtx* orientation, uint16_t priority, uint8_t priorityFlag,
                             float scale) {
    return Particles_EmitScaled(type, position, velocity, nullptr, count, duration, frame,
                                orientation, priority, priorityFlag, scale);
}

int32_t Particles_EmitAtScaled(int32_t type, const VuVec* position, const VuVec* velocity,
                               int32_t count, float duration, const VuMtx* frame,
                               const VuMtx* orientation, float scale) {
    const int32_t used = Particles_GetScaledType(type, scale);
    if (used != -1)
        Particles_EmitAt(used, position, velocity, count, duration, frame, orientation);
    return used;
}

int32_t Particles_EmitAtScaled(int32_t type, const VuVec* position, int32_t count, float duration,
                               const VuMtx* frame, const VuMtx* orientation, float scale) {
    // Stands for a velocity of zero, as this form takes none.
    const VuVec still{};
    return Particles_EmitAtScaled(type, position, &still, count, duration, frame, orientation,
                                  scale);
}

int32_t Particles_EmitRotatedScaled(int32_t type, const VuVec* position, int32_t count,
                                    float duration, uint16_t angleZ, uint16_t angleY,
                                    const VuMtx* orientation, float scale) {
    const int32_t used = Particles_GetScaledType(type, scale);
    if (used != -1)
        Particles_EmitRotated(used, position, count, duration, angleZ, angleY, orientation);
    return used;
}

int32_t Particles_EmitRotatedScaled(int32_t type, const VuVec* position, int32_t count,
                                    float duration, uint16_t angleZ, uint16_t angleY, float scale) {
    return Particles_EmitRotatedScaled(type, position, count, duration, angleZ, angleY, nullptr,
                                       scale);
}

void Particles_StartEmitterScaled(int32_t* handle, int32_t type, float x, float y, float z,
                                  float scale) {
    const int32_t used = Particles_GetScaledType(type, scale);
    // Without a usable type no emitter is started and the handle is not touched here.
    if (used != -1)
        Particles_StartEmitter(handle, used, x, y, z);
}
