#include "dovidaz/Effects/PartSpawners.h"

#include "davade/qofile/qobinfile.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Effects/PartDefs.h"

#include <cmath>
#include <cstring>

constinit PartSpawner PartSpawnerRows[kPartSpawnerRows] = {};
constinit int32_t PartSpawnerCount = 0;
constinit uint32_t PartSetActive[8] = {};

namespace {

bool PartSpawners_live(int32_t row) {
    return row >= 0 && row < kPartSpawnerRows && PartSpawnerRows[row].def != -1;
}

void PartSpawners_free(PartSpawner& r) {
    if (r.def == -1)
        return;
    r.def = -1;
    --PartSpawnerCount;
}

// Identity rotated about Z by the first angle, then Y, then X.
void PartSpawners_orient(PartSpawner& r) {
    QoMtx z, y, x, zy;
    QoMtxSetRotZ(&z, r.angles[0]);
    QoMtxSetRotY(&y, r.angles[1]);
    QoMtxSetRotX(&x, r.angles[2]);
    QoMtxMul(&zy, &z, &y);
    QoMtxMul(&r.orientation, &zy, &x);
    r.orientation.m[3][0] = r.orientation.m[3][1] = r.orientation.m[3][2] = 0.0f;
}

// A free row for the definition: identity orientation, the set, counts and
// sounds of the definition, state on, not yet scheduled. -1 for none.
int32_t PartSpawners_take(int32_t def, const float* position) {
    const PartDef* d = Parts_GetDef(def);
    if (!d || d->instances[0] == kPartInstanceNone)
        return -1;
    for (int32_t row = 0; row < kPartSpawnerRows; ++row) {
        PartSpawner& r = PartSpawnerRows[row];
        if (r.def != -1)
            continue;
        r = PartSpawner{};
        QoMtxSetIdentity(&r.orientation);
        if (position)
            std::memcpy(r.position, position, sizeof r.position);
        r.def = def;
        std::memcpy(r.defName, d->name, sizeof r.defName);
        r.set = d->set;
        r.cameraDistance = kPartSpawnerFarAway;
        r.tint[0] = r.tint[1] = r.tint[2] = 1.0f;
        r.state = kPartSpawnerOn;
        std::memcpy(r.instanceCounts, d->instanceCounts, sizeof r.instanceCounts);
        for (int32_t k = 0; k < 4; ++k)
            if (d->soundIds[k] != -1 && d->soundModes[k] != 0)
                r.hasSounds = 1;
        ++PartSpawnerCount;
        return row;
    }
    return -1;
}

}  // namespace

void Parts_ClearSpawners() {
    for (PartSpawner& r : PartSpawnerRows) {
        r = PartSpawner{};
        r.def = -1;
    }
    PartSpawnerCount = 0;
    for (uint32_t& flag : PartSetActive)
        flag = 0;
}

int32_t Parts_CreateSpawner(int32_t def, const float* position) {
    const int32_t row = PartSpawners_take(def, position);
    if (row != -1)
        Parts_ScheduleSpawner(row, 0.0f);
    return row;
}

void Parts_KillSpawner(int32_t row) {
    if (PartSpawners_live(row))
        PartSpawners_free(PartSpawnerRows[row]);
}

void Parts_SetSpawnerAngles(int32_t row, int16_t z, int16_t y, int16_t x) {
    if (!PartSpawners_live(row))
        return;
    PartSpawner& r = PartSpawnerRows[row];
    r.angles[0] = z;
    r.angles[1] = y;
    r.angles[2] = x;
    PartSpawners_orient(r);
}

void Parts_SetSpawnerPos(int32_t row, float x, float y, float z) {
    if (!PartSpawners_live(row))
        return;
    PartSpawnerRows[row].position[0] = x;
    PartSpawnerRows[row].position[1] = y;
    PartSpawnerRows[row].position[2] = z;
}

int32_t Parts_SpawnDebris(int32_t def, const QoVec* position, int32_t bursts) {
    const PartDef* d = Parts_GetDef(def);
    if (!d || d->instances[0] == kPartInstanceNone)
        return -1;
    float at[3] = {};
    if (position) {
        at[0] = position->x;
        at[1] = position->y;
        at[2] = position->z;
    }
    const int32_t row = Parts_CreateSpawner(def, at);
    if (row == -1)
        return -1;
    PartSpawner& r = PartSpawnerRows[row];
    const float t = g_partSystem.clock;
    r.remainingBursts = bursts;
    r.windowStart = t;
    r.windowEnd = t + d->burstBase + Parts_RandomUnit() * d->burstRandom;
    r.lastEmission = d->emissionRate > 0.0f ? t - 1.0f / d->emissionRate : t;
    return row;
}

int32_t Parts_SpawnDebrisScaled(int32_t def, const QoVec* position, int32_t bursts, float scale) {
    return Parts_SpawnDebris(Parts_GetScaledVariant(def, scale), position, bursts);
}

void Parts_SetSpawnerMatrix(int32_t row, const QoMtx* matrix) {
    if (!PartSpawners_live(row) || !matrix)
        return;
    PartSpawner& r = PartSpawnerRows[row];
    r.orientation = *matrix;
    r.orientation.m[3][0] = r.orientation.m[3][1] = r.orientation.m[3][2] = 0.0f;
}

void Parts_SetSpawnerTint(int32_t row, float red, float green, float blue) {
    if (row < 0 || row >= kPartSpawnerRows)
        return;
    PartSpawner& r = PartSpawnerRows[row];
    r.tint[0] = red;
    r.tint[1] = green;
    r.tint[2] = blue;
    r.tintOverride = 1;
}

void Parts_SetSpawnerCallbacks(int32_t row, const PartSpawnerCallbacks* callbacks) {
    if (row < 0 || row >= kPartSpawnerRows || !callbacks)
        return;
    PartSpawnerRows[row].preSpawn = callbacks->preSpawn;
    std::memcpy(PartSpawnerRows[row].words, callbacks->words, sizeof callbacks->words);
}

void Parts_ClearSpawnerCallbacks(int32_t row) {
    if (row < 0 || row >= kPartSpawnerRows)
        return;
    PartSpawnerRows[row].preSpawn = nullptr;
    std::memset(PartSpawnerRows[row].words, 0, sizeof PartSpawnerRows[row].words);
}

int32_t Parts_CountSpawners() { return PartSpawnerCount; }

void Parts_ActivateSet(int32_t set) {
    if (set < 0 || set >= 8)
        return;
    PartSetActive[set] = 1;
    for (PartSpawner& r : PartSpawnerRows)
        if (r.def != -1 && r.set == set)
            r.cameraDistance = kPartSpawnerFarAway;
}

void Parts_DeactivateSet(int32_t set) {
    if (set >= 0 && set < 8)
        PartSetActive[set] = 0;
}

void Parts_ScheduleSpawner(int32_t row, float x) {
    if (!PartSpawners_live(row))
        return;
    PartSpawner& r = PartSpawnerRows[row];
    const PartDef& d = PartDefTable[r.def];
    const float t = g_partSystem.clock;
    const float b = d.burstBase, g = d.gapBase;
    float start, end;
    if (d.burstRandom != 0.0f || d.gapRandom != 0.0f) {
        start = t;
        end = t + b + Parts_RandomUnit() * d.burstRandom;
    } else {
        // Windows repeat with period g + b, so spawners of one definition
        // burst in step with each other.
        const float period = g + b;
        start = (period > 0.0f ? period * std::trunc(t / period) : t) + x;
        end = start + b;
        // A period of 0 would never move the window on: one step then.
        for (int32_t guard = 0; t > start && !(start >= t || end >= t) && guard < 1000; ++guard) {
            if (end > start)
                start = end + g;
            else
                end = start + b;
        }
    }
    r.windowStart = start;
    r.windowEnd = end;
    const float rate = d.emissionRate;
    const float step = rate > 0.0f ? 1.0f / rate : 0.0f;
    if (end < t || step <= 0.0f)
        r.lastEmission = start - step;
    else
        r.lastEmission = step * std::trunc(t / step);
    r.lastSchedule = t;
}

void Parts_KillSpawnersOfDef(int32_t def) {
    for (PartSpawner& r : PartSpawnerRows)
        if (r.def == def)
            PartSpawners_free(r);
}

void Parts_KillSpawnersOfSet(int32_t set) {
    for (PartSpawner& r : PartSpawnerRows)
        if (r.def != -1 && r.set == set)
            PartSpawners_free(r);
}

int32_t Parts_ReadSpawners(int32_t version, int32_t set) {
    int32_t count = BinFileReadInt();
    if (count < 0)
        count = 0;
    const int32_t free = kPartSpawnerRows - PartSpawnerCount;
    if (count > free)
        count = free;
    int32_t made = 0;
    for (int32_t i = 0; i < count; ++i) {
        const int64_t pastBefore = BinFileBytesPastEnd();
        float position[3];
        for (float& f : position)
            f = BinFileReadFloat();
        char name[17] = {};
        BinFileRead(name, 16);
        int16_t angles[3];
        for (int32_t a = 2; a >= 0; --a)  // X, Y, Z into the third, second and first
            angles[a] = BinFileReadShort();
        int16_t switchMode = 0, switchIndex = 0;
        if (version >= 11) {
            switchMode = BinFileReadShort();
            switchIndex = BinFileReadShort();
        }
        if (BinFileBytesPastEnd() != pastBefore)
            break;  // cut by the file's end
        const int32_t row = PartSpawners_take(Parts_FindByNameInSet(name, set), position);
        if (row == -1)
            continue;
        PartSpawner& r = PartSpawnerRows[row];
        std::memcpy(r.angles, angles, sizeof r.angles);
        PartSpawners_orient(r);
        r.set = uint8_t(set);
        r.switchMode = switchMode;
        r.switchIndex = switchIndex;
        Parts_ScheduleSpawner(row, 0.0f);
        ++made;
    }
    return made;
}
