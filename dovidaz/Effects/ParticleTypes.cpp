#include "dovidaz/Effects/ParticleTypes.h"

#include "davade/qocore/qostr.h"

#include <climits>
#include <cstddef>
#include <cstring>

static_assert(offsetof(ParticleType, state) == kParticleTypeStateOffset);

constinit ParticlesEmitRecord g_particlesEmitRecords[kParticlesEmitRecords] = {};
constinit int32_t g_particlesEmitCount = 0;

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
    if (index < 1 || !Particles_GetType(index))
        return;
    g_particleTypeTable.entries[index] = nullptr;
    if (g_particleTypeTable.count > 0)
        --g_particleTypeTable.count;
}

void Particles_RefreshType(int32_t index) {
    const ParticleType* source = index >= 1 ? Particles_GetType(index) : nullptr;
    if (!source)
        return;
    const ParticleTypeTable& table = g_particleTypeTable;
    for (int32_t i = 1; i < table.size; ++i) {
        ParticleType* derived = table.entries[i];
        if (!derived || derived == source || derived->variantBase != index)
            continue;
        ParticleType kept;
        std::memcpy(&kept, derived, sizeof kept);
        std::memcpy(derived, source, sizeof *derived);
        std::memcpy(derived->name, kept.name, sizeof kept.name);
        derived->busy = kept.busy;
        derived->bakedTable = kept.bakedTable;
        derived->lastUsed = kept.lastUsed;
        derived->variantScale = kept.variantScale;
        derived->variantBase = kept.variantBase;
        std::memcpy(derived->ownedEmitters, kept.ownedEmitters, sizeof kept.ownedEmitters);
    }
}

void Particles_EmitAt(int32_t type, const VuVec* position, const VuVec* velocity, int32_t count,
                      float duration, const VuMtx* frame, const VuMtx* orientation) {
    if (type < 1 || !Particles_GetType(type))
        return;
    if (g_particlesEmitCount >= kParticlesEmitRecords) {
        for (int32_t i = 1; i < kParticlesEmitRecords; ++i)
            g_particlesEmitRecords[i - 1] = g_particlesEmitRecords[i];
    }
    const int32_t at = g_particlesEmitCount < kParticlesEmitRecords ? g_particlesEmitCount
                                                                    : kParticlesEmitRecords - 1;
    ParticlesEmitRecord& r = g_particlesEmitRecords[at];
    r = ParticlesEmitRecord{};
    r.type = type;
    if (position)
        r.position = *position;
    r.hasVelocity = velocity ? 1 : 0;
    r.count = count;
    r.duration = duration;
    r.hasFrame = frame ? 1 : 0;
    if (frame)
        r.frame = *frame;
    r.hasOrientation = orientation ? 1 : 0;
    if (g_particlesEmitCount < INT_MAX)
        ++g_particlesEmitCount;
}

void ParticleTypesResetForTests() {
    g_particleTypeTable = ParticleTypeTable{nullptr, 0};
    for (ParticlesEmitRecord& r : g_particlesEmitRecords)
        r = ParticlesEmitRecord{};
    g_particlesEmitCount = 0;
}
