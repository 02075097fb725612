/*
 * Keeps a fixed table of rows that emit parts of a definition in burst windows on the part clock.
 * A row is taken for a definition, scheduled, and then advanced by the per-frame update, which
 * opens and closes its windows and turns due times into descriptors for Parts_Spawn. Code without
 * a row uses the same emit step with a null row. The table, its live count and the set flags are
 * shared state; Parts_ClearSpawners has to run before the first row is taken, since a zeroed row
 * has def 0 and counts as live.
 */
#include "dovidaz/Effects/PartSpawners.h"

#include "davade/qo3d/qonamedinst.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qofile/qobinfile.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qoxform.h"
#include "dovidaz/Effects/PartDefs.h"
#include "dovidaz/Effects/ParticleRuntime.h"
#include "dovidaz/Effects/PtlLibrary.h"
#include "dovidaz/Sound/SoundInterface.h"

#include <cmath>
#include <cstring>

constinit PartSpawner PartSpawnerRows[kPartSpawnerRows] = {};
// Once the table is cleared this equals the number of rows whose def is not -1; Parts_ReadSpawners
// works out the free rows from it.
constinit int32_t PartSpawnerCount = 0;
constinit uint32_t PartSetActive[8] = {};

namespace {

bool PartSpawners_live(int32_t row) {
    return row >= 0 && row < kPartSpawnerRows && PartSpawnerRows[row].def != -1;
}

void PartSpawners_free(PartSpawner& r) {
    // Freeing a row twice would count it down twice, so a row already at -1 is left alone. The
    // other fields keep their old values until the row is taken again.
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
    // A row number is good only while its spawner lives: freed rows are handed out again, lowest
    // first.
    for (int32_t row = 0; row < kPartSpawnerRows; ++row) {
        PartSpawner& r = PartSpawnerRows[row];
        if (r.def != -1)
            continue;
        // Wipes what the last owner left, such as callbacks, tint override and burst count. It
        // also sets def to 0, so the real definition has to be stored after it. A null position
        // leaves the row at the origin.
        r = PartSpawner{};
        QoMtxSetIdentity(&r.orientation);
        if (position)
            std::memcpy(r.position, position, sizeof r.position);
        r.def = def;
        std::memcpy(r.defName, d->name, sizeof r.defName);
        r.set = d->set;
        // Counts as outside a smaller trigger distance, so a first update with the camera inside
        // it is seen as a crossing.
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
    // The window set here is not counted; the update counts down as each later one opens and frees
    // the row at 0. With 2 bursts the second window takes it to 1, and the row goes when the third
    // would open, after the gap.
    r.remainingBursts = bursts;
    r.windowStart = t;
    r.windowEnd = t + d->burstBase + Parts_RandomUnit() * d->burstRandom;
    // One step back, so that the first part falls due at t itself: at rate 4 this is t - 0.25.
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
    // The angles stay as they were, and a later Parts_SetSpawnerAngles replaces this matrix whole.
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
    PartSpawnerRows[row].callbacks = callbacks->callbacks;
}

void Parts_ClearSpawnerCallbacks(int32_t row) {
    if (row < 0 || row >= kPartSpawnerRows)
        return;
    PartSpawnerRows[row].preSpawn = nullptr;
    PartSpawnerRows[row].callbacks = FlyingPartCallbacks{};
}

int32_t Parts_CountSpawners() { return PartSpawnerCount; }

void Parts_ActivateSet(int32_t set) {
    if (set < 0 || set >= 8)
        return;
    PartSetActive[set] = 1;
    // The set's rows count as far from the camera again, so a distance trigger can fire at the
    // next update even if the camera already stands inside.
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
    // With a random share in the burst or gap there is no fixed period to line up with, so the
    // window starts now and x is not used.
    if (d.burstRandom != 0.0f || d.gapRandom != 0.0f) {
        start = t;
        end = t + b + Parts_RandomUnit() * d.burstRandom;
    } else {
        // Windows repeat with period g + b, so spawners of one definition
        // burst in step with each other.
        const float period = g + b;
        // With burstBase 1, gapBase 3, x 0 and t 10 the period is 4 and the window 8 to 9, already
        // past. The loop below moves start to 12 and stops with end still 9. A start after the end
        // is how a row shows that it is in its gap, waiting for start.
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
    // When the window is past, the next part falls due one step after this, at start itself.
    // Otherwise the last emission is put on a multiple of step, so rows with the same rate emit at
    // the same times: at rate 2 and t 8.7 it becomes 8.5.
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
        // The record is read whole before it is judged: if that went past the end, its fields
        // cannot be relied on and reading stops. A record whose name gives no usable definition is
        // only skipped, as the stream already stands after it.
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
        // Earlier versions carry no switch fields; mode 0 then leaves the row on, following no
        // switch.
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
        // The set asked for replaces the one copied from the definition; activating and killing by
        // set go by this value.
        r.set = uint8_t(set);
        r.switchMode = switchMode;
        r.switchIndex = switchIndex;
        Parts_ScheduleSpawner(row, 0.0f);
        ++made;
    }
    return made;
}

namespace {

constexpr int32_t kPartSpawnerRounds = 100;
constexpr int32_t kPartEmitMaxParts = 99;
constexpr int32_t kPartSwitchQueue = 32;
constexpr uint32_t kPartDefDistanceTrigger = 0x400000;

struct PartSwitchWrite {
    int32_t index;
    uint8_t value;
};

// Sound modes of a definition's four sounds.
enum : uint8_t {
    kPartSoundWindowOpens = 1,
    kPartSoundWindowCloses = 2,
    kPartSoundEachPart = 3,
    kPartSoundEveryFrame = 4,
};

// Plays the definition's sounds of the mode at the point.
void PartSpawners_sounds(const PartDef& d, uint8_t mode, const QoVec& at) {
    for (int32_t k = 0; k < 4; ++k)
        if (d.soundIds[k] != -1 && d.soundModes[k] == mode)
            SoundObj_PlayAt(d.soundIds[k], &at.x);
}

// Maps a draw between 0 and 1 onto -spread to spread: 0.25 with a spread of 2 gives -1.
float PartSpawners_spread(float spread) { return (Parts_RandomUnit() * 2.0f - 1.0f) * spread; }

// v turned by the rows of the orientation (row vectors).
QoVec PartSpawners_turn(const QoMtx& m, const QoVec& v) {
    QoVec turned;
    QoVecMtxRotate(&turned, &v, &m);
    return turned;
}

// The instance of a definition a new part takes: the mode's choice among its
// resolved instances.
int32_t PartSpawners_chooseInstance(const PartDef& d, PartSpawner* row) {
    int32_t n = 0;
    while (n < kPartDefInstances && d.instances[n] != kPartInstanceNone)
        ++n;
    if (n == 0)
        return 0;
    if (!row) {
        // Without a spawner: at random for modes 0 and 1, else the first.
        return d.choiceMode <= 1 ? int32_t(Parts_Random16() % uint32_t(n)) : 0;
    }
    if (d.choiceMode == 1) {
        // Steps first, then returns: a fresh row with three instances gives 1, 2, 0, 1.
        row->lastInstance = uint8_t((row->lastInstance + 1) % n);
        return row->lastInstance;
    }
    if (d.choiceMode != 0)
        return 0;
    int32_t counted = 0;
    for (int32_t k = 0; k < n; ++k)
        counted += row->instanceCounts[k] > 0 ? 1 : 0;
    if (counted == 0)
        return int32_t(Parts_Random16() % uint32_t(n));
    const float pick = Parts_RandomUnit();
    float sum = 0.0f;
    for (int32_t k = 0; k < n; ++k) {
        float w = 1.0f;
        // Instances with a count left share 0.75 and the rest 0.25. With four instances and a
        // count on the first alone the weights are 0.75 and three of about 0.083, so a pick of 0.8
        // takes the second. The test of n against counted keeps the second share from dividing by
        // zero.
        if (n >= 2)
            w = row->instanceCounts[k] > 0 ? 0.75f / float(counted)
                                           : (n > counted ? 0.25f / float(n - counted) : 0.0f);
        sum += w;
        if (sum >= pick)
            return k;
    }
    return n - 1;
}

// Resolves a part name of the definition on first use.
int32_t PartSpawners_resolve(int32_t* index, const char* name, int32_t set) {
    // The index is kept in the definition, so later parts skip the search; while it is -1, a named
    // part is looked up at each emission.
    if (*index == -1 && name && name[0])
        *index = Parts_FindByNameInSet(name, set);
    return *index;
}

// One part of the definition at the position, turned by the orientation;
// `row` is the spawner (null for a plain emission).
FlyingPart* PartSpawners_emit(PartDef& d, const QoVec& at, const QoMtx& orientation,
                              PartSpawner* row, int32_t set) {
    PartSpawnDescriptor q = Parts_DefaultDescriptor;
    const QoVec offset = {PartSpawners_spread(d.positionSpread[0]),
                          PartSpawners_spread(d.positionSpread[1]),
                          PartSpawners_spread(d.positionSpread[2])};
    // The offset and the launch, which runs along the orientation's own Y axis, turn with the
    // spawner. The velocity spread is added after the turn and so works along world axes.
    const QoVec turned = PartSpawners_turn(orientation, offset);
    const QoVec position = {at.x + turned.x, at.y + turned.y, at.z + turned.z};
    const QoVec launch = PartSpawners_turn(orientation, {0.0f, d.launchSpeed, 0.0f});
    const QoVec velocity = {launch.x + PartSpawners_spread(d.velocitySpread[0]),
                            launch.y + PartSpawners_spread(d.velocitySpread[1]),
                            launch.z + PartSpawners_spread(d.velocitySpread[2])};
    int32_t angle[3];
    for (int32_t a = 0; a < 3; ++a)
        angle[a] = d.rotationBase[a] +
                   int32_t((Parts_RandomUnit() * 2.0f - 1.0f) * float(d.rotationRange[a]));
    QoMtx matrix;
    QoMtxSetIdentity(&matrix);
    QoMtxRotateX(&matrix, angle[0]);
    QoMtxRotateY(&matrix, angle[1]);
    QoMtxRotateZ(&matrix, angle[2]);
    matrix.m[3][0] = position.x;
    matrix.m[3][1] = position.y;
    matrix.m[3][2] = position.z;
    // These pointers, and the model below, refer to locals of this call, so nothing may keep them
    // after it returns.
    q.matrix = &matrix;
    q.velocity = &velocity;
    std::memcpy(q.spinBase, d.rotationBase, sizeof q.spinBase);
    std::memcpy(q.spinRange, d.rotationRange, sizeof q.spinRange);
    q.radius = q.radius2 = d.radius;
    q.drawScale = d.drawScale;
    q.gravity = d.gravity;
    q.bounce = d.bounce;
    q.life = d.lifeBase + Parts_RandomUnit() * d.lifeRandom;
    q.alphaFadeIn = d.alphaFadeIn;
    q.alphaFadeOut = d.alphaFadeOut;
    q.scaleGrowIn = d.scaleGrowIn;
    q.scaleShrinkOut = d.scaleShrinkOut;

    const int32_t k = PartSpawners_chooseInstance(d, row);
    const int32_t instance = d.instances[k];
    QoHSpecial model{};
    q.instance = -1;
    if (instance != kPartInstanceNotFound && instance != kPartInstanceNull &&
        instance != kPartInstanceNone) {
        const PartSceneSlot& slot = g_partSystem.sceneSlots[d.sceneSlots[k] % kPartSceneSlots];
        // The index counts only when the scene is there, holds that many specials and the lookup
        // fills the model; otherwise the part goes on without a model.
        QoScene* scene = slot.scene;
        if (scene && scene->specials && instance < scene->specialCount &&
            QoSpecialFind(scene, &model, scene->specials[instance].name)) {
            q.model = &model;
            q.instance = instance;
        }
    }
    if (!q.model)
        q.instance = instance == kPartInstanceNull ? kPartInstanceNull : -1;

    // These two bits are set again below only if the definition has a trail or attached type, so
    // flag and type agree.
    q.flags = d.flags & ~(kPartAttachedEmitter | kPartTrails);
    if (g_partSystem.countingSwitch)
        q.flags |= kPartPhysical;
    q.collision = d.collision;
    // The counts are a budget: with 3 for this instance, the spawner's first three physical parts
    // of it are marked kPartNeverReclaimed and later ones get no mark from here. The test above
    // zero keeps the byte from wrapping.
    if ((q.flags & kPartPhysical) && row && row->instanceCounts[k] > 0) {
        --row->instanceCounts[k];
        q.collision |= kPartNeverReclaimed;
    }
    if (d.trailTypeA != -1 || d.trailTypeB != -1) {
        q.flags |= kPartTrails;
        q.trailTypeA = d.trailTypeA;
        q.trailTypeB = d.trailTypeB;
        q.trailRateA = d.trailRateA;
        q.trailRateB = d.trailRateB;
    }
    if (d.attachedType != -1) {
        q.flags |= kPartAttachedEmitter;
        q.attachedType = d.attachedType;
    }
    q.bounceType = d.bounceType;
    q.bouncePart = PartSpawners_resolve(&d.bouncePart, d.bouncePartName, d.set);
    q.deathType = d.deathType;
    q.endEffectScale = d.endEffectScale;
    q.surfaceType = d.surfaceType;
    q.surfacePart = PartSpawners_resolve(&d.surfacePart, d.surfacePartName, d.set);
    // Mode 2 measures from the emission point before the random offset: a height of -2 at y 10
    // gives 8. Mode 1 takes the height as it stands.
    q.surfaceHeight = d.surfaceMode == 2   ? d.surfaceHeight + at.y
                      : d.surfaceMode == 1 ? d.surfaceHeight
                                           : kFlyingPartNoHeight;
    const float* tint = row && row->tintOverride ? row->tint : d.tint;
    std::memcpy(q.tint, tint, sizeof q.tint);
    if (row) {
        q.callbacks = row->callbacks;
        // Runs last, so the callback sees the finished descriptor and its changes reach
        // Parts_Spawn.
        if (row->preSpawn)
            row->preSpawn(&q);
    }
    return Parts_Spawn(&q, set);
}

}  // namespace

void Parts_UpdateSpawners(float dt) {
    const float t = g_partSystem.clock;
    PartSwitchWrite queued[kPartSwitchQueue];
    int32_t queuedCount = 0;
    // Writes wait until the rows have run, so rows that follow the same switch see the same value
    // in one update. Written at once, a 2 would turn to 4 before the next row read it.
    auto queueWrite = [&](int32_t index, uint8_t value) {
        queued[queuedCount % kPartSwitchQueue] = {index, value};
        ++queuedCount;
    };
    for (int32_t i = 0; i < kPartSpawnerRows; ++i) {
        PartSpawner& r = PartSpawnerRows[i];
        if (r.def < 0 || r.def >= kPartDefCapacity || r.set >= kPartDefSets ||
            !PartSetActive[r.set])
            continue;
        PartDef& d = PartDefTable[r.def];
        if (d.instances[0] == kPartInstanceNone || !(d.emissionRate > 0.0f))
            continue;
        const float step = 1.0f / d.emissionRate;
        // 1. The emitter switch the row follows.
        if (r.switchMode == 1 && r.state != kPartSpawnerOneWindow && r.switchIndex >= 0 &&
            r.switchIndex < kParticleSwitches) {
            // For a lone row, a 2 gives one window and leaves 4 behind; the row ignores the switch
            // while that window lasts, then reads the 4, clears it to 0 and stays off. A 3 also
            // gives one window but is cleared at once.
            const uint8_t s = g_particleSwitches[r.switchIndex];
            if (s == 0)
                r.state = kPartSpawnerOff;
            else if (s == 1)
                r.state = kPartSpawnerOn;
            else if (s == 2 || s == 3)
                r.state = kPartSpawnerOneWindow;
            if (s == 2)
                queueWrite(r.switchIndex, 4);
            else if (s == 3 || s == 4)
                queueWrite(r.switchIndex, 0);
            if (r.state == kPartSpawnerOneWindow) {
                Parts_ScheduleSpawner(i, 0.0f);
                // Moves the window to start at t with its length kept: 8 to 9 at t 8.5 becomes 8.5
                // to 9.5. The last emission one step back makes a part due at once.
                const float shift = r.windowStart - t;
                r.windowStart -= shift;
                r.windowEnd -= shift;
                r.lastEmission = t - step;
            }
        }
        // 2. The camera's distance.
        const float previous = r.cameraDistance;
        const QoVec at = {r.position[0], r.position[1], r.position[2]};
        r.cameraDistance = Particles_NearestCameraDistance(&at);
        // 3. Sounds: marked used; those of every frame play.
        if (r.hasSounds) {
            for (int32_t k = 0; k < 4; ++k)
                if (d.soundIds[k] != -1 && g_soundInterface)
                    g_soundInterface->MarkSampleUsed(g_soundInterface->GetSample(d.soundIds[k]));
            PartSpawners_sounds(d, kPartSoundEveryFrame, at);
        }
        // 4. The distance trigger.
        if (d.flags & kPartDefDistanceTrigger) {
            // Fires only on the update in which the camera comes inside: with a trigger of 20, 25
            // then 18 fires, 18 then 15 does not. The end is put before the start to mark a closed
            // window, and the due time 0.001 after the start lets the loop below open it.
            if (d.triggerDistance > r.cameraDistance && !(d.triggerDistance > previous)) {
                r.lastEmission = t - step + 0.001f;
                r.windowStart = t;
                r.windowEnd = t - 1.0f;
            } else if (r.windowEnd < r.windowStart) {
                // In a gap the three times move on with dt, so the gap does not run down and the
                // next burst waits for the next crossing.
                r.lastEmission += dt;
                r.windowStart += dt;
                r.windowEnd += dt;
            }
        }
        // 5. Emission.
        float next = r.lastEmission + step;
        bool freed = false;
        // At the round limit the due times left over are not dropped: lastEmission holds the last
        // one reached, and the next update goes on from there.
        for (int32_t round = 0; next < t + dt && round < kPartSpawnerRounds && !freed; ++round) {
            // Runs the window changes that come before the next part. A start at or after the end
            // means the gap is over and a window opens; otherwise the window closes. Closing at 1
            // with a gap of 2 puts start at 3 and next at 3.001, and if that lies beyond this
            // update the row rests.
            while (next >= r.windowEnd && next > r.windowStart && next < t + dt) {
                if (r.windowStart >= r.windowEnd) {
                    r.windowEnd = r.windowStart + d.burstBase + Parts_RandomUnit() * d.burstRandom;
                    if (r.state != kPartSpawnerOff)
                        PartSpawners_sounds(d, kPartSoundWindowOpens, at);
                    if (r.remainingBursts != 0 && --r.remainingBursts == 0) {
                        PartSpawners_free(r);
                        freed = true;
                        next = t + 99999.9f;
                    }
                } else {
                    r.windowStart = r.windowEnd + d.gapBase + Parts_RandomUnit() * d.gapRandom;
                    // The 0.001 keeps next above the new start, which the loop demands before it
                    // opens a window.
                    next = r.windowStart + 0.001f;
                    r.lastEmission = next - step + 0.001f;
                    if (r.state == kPartSpawnerOneWindow)
                        r.state = kPartSpawnerOff;
                    if (r.state != kPartSpawnerOff)
                        PartSpawners_sounds(d, kPartSoundWindowCloses, at);
                }
                if (freed)
                    break;
            }
            if (freed)
                break;
            // Only the emission depends on state and distance. The due time advances either way,
            // so a row switched on or approached later does not pour out the parts it held back.
            if (next < t + dt && r.state != kPartSpawnerOff &&
                (d.triggerDistance == 0.0f || d.triggerDistance > r.cameraDistance)) {
                PartSpawners_emit(d, at, r.orientation, &r, r.set);
                PartSpawners_sounds(d, kPartSoundEachPart, at);
                d.lastUse = next;
            }
            r.lastEmission = next;
            next += step;
        }
    }
    // 6. The queued switch writes, the last 32 of them.
    const int32_t first = queuedCount > kPartSwitchQueue ? queuedCount - kPartSwitchQueue : 0;
    for (int32_t k = first; k < queuedCount; ++k) {
        const PartSwitchWrite& w = queued[k % kPartSwitchQueue];
        g_particleSwitches[w.index] = w.value;
    }
}

void Parts_EmitFromDef(int32_t def, const QoVec* position, float rate, float span,
                       const QoMtx* matrix) {
    PartDef* d = Parts_GetDef(def);
    if (!d || !d->name[0] || d->instances[0] == kPartInstanceNone || !position)
        return;
    if (rate <= 0.0f)
        rate = d->emissionRate;
    if (!(rate > 0.0f))
        return;
    QoMtx orientation;
    if (matrix) {
        orientation = *matrix;
        orientation.m[3][0] = orientation.m[3][1] = orientation.m[3][2] = 0.0f;
    } else {
        QoMtxSetIdentity(&orientation);
    }
    const float t = g_partSystem.clock;
    const float step = 1.0f / rate;
    // Due times are multiples of step on the part clock, so no schedule is kept between calls.
    // With rate 10, t 2.34 and span 0.1 only 2.4 is due, since 2.5 is past 2.44. A caller that
    // passes its frame time each frame thus gets about the same rate at different frame lengths.
    const float first = std::trunc(t / step) * step + step;
    for (int32_t k = 0; k < kPartEmitMaxParts; ++k) {
        const float at = first + float(k) * step;
        if (at > t + span)
            break;
        // The null row means the definition's own tint, no callbacks and no counted instances.
        PartSpawners_emit(*d, *position, orientation, nullptr, -1);
        PartSpawners_sounds(*d, kPartSoundEachPart, *position);
        d->lastUse = t;
    }
}

void Parts_EmitFromDefScaled(int32_t def, const QoVec* position, float rate, float span,
                             const QoMtx* matrix, float scale) {
    Parts_EmitFromDef(Parts_GetScaledVariant(def, scale), position, rate, span, matrix);
}
