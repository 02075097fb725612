/*
 * Reads versioned part files into one shared table of definitions, then finds, scales and drops
 * them. Parts_ReadPartFile picks a set and registers its scenes before Parts_ReadDef fills the
 * records, because each record resolves its instance names against those scenes. An empty name
 * marks a record as free, so purging and unloading clear little more than the name. The sets,
 * scene slots, clock and random seed are shared through g_partSystem. InitParts has to run before
 * the first read, since a zeroed scene slot would count as taken by set 0.
 */
#include "dovidaz/Effects/PartDefs.h"

#include "davade/qo3d/qoscene.h"
#include "davade/qofile/qobinfile.h"
#include "dovidaz/Effects/FlyingParts.h"
#include "dovidaz/Effects/PartSpawners.h"
#include "dovidaz/Effects/ParticleTypes.h"
#include "dovidaz/Serialise/BinFileSlots.h"
#include "dovidaz/Sound/SoundInterface.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

constinit PartDef PartDefTable[kPartDefCapacity] = {};
constinit PartSystemState g_partSystem = {};

namespace {

constexpr float kPartVariantKeep = 5.0f;   // seconds a variant outlives its last use
constexpr float kPartVariantReach = 1.1f;  // scale distance within which a candidate serves
constexpr int32_t kPartPurgeEvery = 6;
constexpr const char* kPartNullInstance = "NULL instance";

// The state a record has after InitParts.
void PartDefs_clearRecord(PartDef& d) {
    d = PartDef{};
    // Zero is a valid special index and also means kPartSourceOwnSet, so both arrays need their
    // own "none" values.
    for (int32_t k = 0; k < kPartDefInstances; ++k) {
        d.instances[k] = kPartInstanceNone;
        d.sources[k] = kPartSourceNone;
    }
}

bool PartDefs_inUse(const PartDef& d) { return d.name[0] != 0; }

// Stops after 16 characters, so a field that is full and has no terminator can be compared
// directly.
bool PartDefs_nameEq(const char* a, const char* b) {
    return std::strncmp(a, b, kPartDefNameSize) == 0;
}

// A 16-byte name of the file; the field may lack its terminator, so the
// lookups get a terminated copy.
void PartDefs_readName(char (&name)[kPartDefNameSize]) { BinFileRead(name, kPartDefNameSize); }

// Consumes the 16 bytes of the field whatever they hold; an empty name gives -1 without a lookup.
int32_t PartDefs_readParticle() {
    char name[kPartDefNameSize + 1] = {};
    BinFileRead(name, kPartDefNameSize);
    return name[0] ? Particles_FindType(name) : -1;
}

// Searches the table as it stands at this moment of the read, whatever the set, so the order of
// the definitions in a file matters.
int32_t PartDefs_resolvePart(const char (&field)[kPartDefNameSize]) {
    char name[kPartDefNameSize + 1] = {};
    std::memcpy(name, field, kPartDefNameSize);
    return Parts_FindByName(name);
}

// Needs the record's set, sources and instance names, and the set's scenes already in their slots.
// For each name the scene slots are searched in order and the first scene that has it wins.
void PartDefs_resolveInstances(PartDef& d) {
    d.resolvedCount = 0;
    for (int32_t k = 0; k < kPartDefInstances; ++k) {
        char name[kPartDefNameSize + 1] = {};
        std::memcpy(name, d.instanceNames[k], kPartDefNameSize);
        if (!name[0]) {
            d.instances[k] = kPartInstanceNone;
            continue;
        }
        // Stays -1 for any other source; the search is then skipped and the name counts as not
        // found.
        int32_t want = -1;
        if (d.sources[k] == kPartSourceOwnSet)
            want = d.set;
        else if (d.sources[k] == kPartSourcePermanent)
            want = 0;
        d.instances[k] = kPartInstanceNotFound;
        for (int32_t s = 0; s < kPartSceneSlots && want >= 0; ++s) {
            const PartSceneSlot& slot = g_partSystem.sceneSlots[s];
            if (slot.set != want || !slot.scene)
                continue;
            const int32_t found = Parts_FindInstance(name, slot.scene);
            if (found != -1) {
                d.instances[k] = int16_t(found);
                d.sceneSlots[k] = uint8_t(s);
                break;
            }
        }
        // Tested after the search, so the marker is set even when no scene could be searched.
        if (std::strcmp(name, kPartNullInstance) == 0)
            d.instances[k] = kPartInstanceNull;
        // Names that were not found count too: one found, one missing, one "NULL instance" and
        // five empty names give 2.
        if (d.instances[k] != kPartInstanceNone && d.instances[k] != kPartInstanceNull)
            ++d.resolvedCount;
    }
}

}  // namespace

void InitParts(int32_t, uintptr_t*, uintptr_t*, int32_t countingSwitch) {
    Parts_ResetPool();
    for (PartDef& d : PartDefTable)
        PartDefs_clearRecord(d);
    Parts_ClearSpawners();
    PartSystemState& s = g_partSystem;
    // The clock and the seed are carried over the wipe, so part time and the random sequence run
    // on across a load.
    const float clock = s.clock;
    const uint32_t seed = s.seed;
    s = PartSystemState{};
    for (PartSceneSlot& slot : s.sceneSlots)
        slot.set = -1;
    s.particleLibrary = -1;
    s.countingSwitch = countingSwitch;
    s.clock = clock;
    s.seed = seed;
}

void Parts_SetParticleLibrary(int32_t library) { g_partSystem.particleLibrary = library; }

// The reads follow the byte order of the file and must not be rearranged. Each version test either
// reads a field or leaves the default that older files get.
bool Parts_ReadDef(PartDef* record, int32_t v, int32_t set) {
    PartDef& d = *record;
    // The count of bytes read past the end is taken before and after; if it grew, this record was
    // cut.
    const int64_t pastBefore = BinFileBytesPastEnd();
    // Clearing first also gives the fields an older version lacks their zero, such as the four
    // fade and growth times before version 18.
    PartDefs_clearRecord(d);
    d.set = uint8_t(set);
    // 1-4: name, sources, instance names, choice mode.
    PartDefs_readName(d.name);
    // Versions 2 to 5 hold one source and one instance name, version 1 just the name. The other
    // seven entries then keep "none" and an empty name.
    if (v >= 6) {
        BinFileRead(d.sources, kPartDefInstances);
    } else if (v >= 2) {
        d.sources[0] = BinFileReadByte();
    } else {
        d.sources[0] = kPartSourceOwnSet;
    }
    const int32_t names = v >= 6 ? kPartDefInstances : 1;
    for (int32_t k = 0; k < names; ++k)
        PartDefs_readName(d.instanceNames[k]);
    if (v >= 6)
        d.choiceMode = BinFileReadByte();
    // 5-10: sizes, life, fades, motion, bounce, spreads and the burst times.
    d.drawScale = v >= 16 ? BinFileReadFloat() : 1.0f;
    d.endEffectScale = v >= 16 ? BinFileReadFloat() : 1.0f;
    d.lifeBase = BinFileReadFloat();
    if (v >= 14)
        d.lifeRandom = BinFileReadFloat();
    if (v >= 18) {
        d.alphaFadeIn = BinFileReadFloat();
        d.alphaFadeOut = BinFileReadFloat();
        d.scaleGrowIn = BinFileReadFloat();
        d.scaleShrinkOut = BinFileReadFloat();
    }
    d.launchSpeed = BinFileReadFloat();
    d.gravity = BinFileReadFloat();
    d.emissionRate = BinFileReadFloat();
    d.bounce = v >= 8 ? BinFileReadFloat() : 0.75f;
    for (float& f : d.positionSpread)
        f = BinFileReadFloat();
    for (float& f : d.velocitySpread)
        f = BinFileReadFloat();
    d.burstBase = BinFileReadFloat();
    d.burstRandom = BinFileReadFloat();
    d.gapBase = BinFileReadFloat();
    d.gapRandom = BinFileReadFloat();
    // 11-12: rotations (16-bit before version 13, sign-extended) and flags.
    for (int32_t* field : {d.rotationBase, d.rotationRange})
        for (int32_t a = 0; a < 3; ++a)
            field[a] = v >= 13 ? BinFileReadInt() : int32_t(BinFileReadShort());
    d.flags = BinFileReadUInt();
    // 13-14: particle types.
    d.trailTypeA = d.trailTypeB = d.attachedType = -1;
    d.trailRateA = d.trailRateB = 60.0f;
    // Three layouts: from version 9 two trails and an attached type, in 5 to 8 one trail and an
    // attached type, in 3 and 4 a single type with a byte that says which of the two it is. Where
    // no second rate is read, trailRateB keeps 60.
    if (v >= 9) {
        d.trailTypeA = PartDefs_readParticle();
        d.trailTypeB = PartDefs_readParticle();
        d.attachedType = PartDefs_readParticle();
        d.trailRateA = BinFileReadFloat();
        d.trailRateB = BinFileReadFloat();
    } else if (v >= 5) {
        d.trailTypeA = PartDefs_readParticle();
        d.attachedType = PartDefs_readParticle();
        d.trailRateA = BinFileReadFloat();
    } else if (v >= 3) {
        // For a selector above 1 the type is dropped, but its name and the rate are still read to
        // keep the stream in step.
        const uint8_t selector = BinFileReadByte();
        const int32_t type = PartDefs_readParticle();
        if (selector == 0)
            d.trailTypeA = type;
        else if (selector == 1)
            d.attachedType = type;
        d.trailRateA = BinFileReadFloat();
    }
    d.deathType = d.bounceType = -1;
    if (v >= 4) {
        d.deathType = PartDefs_readParticle();
        d.bounceType = PartDefs_readParticle();
    }
    // 15-18: bounce part, sounds, trigger distance, tint.
    d.bouncePart = -1;
    if (v >= 12) {
        PartDefs_readName(d.bouncePartName);
        d.bouncePart = PartDefs_resolvePart(d.bouncePartName);
    }
    for (int32_t& id : d.soundIds)
        id = -1;
    if (v >= 7) {
        for (int32_t& id : d.soundIds) {
            char name[kPartDefNameSize + 1] = {};
            BinFileRead(name, kPartDefNameSize);
            // Without a sound interface the names are still read past and the ids stay -1.
            if (name[0] && g_soundInterface)
                id = g_soundInterface->FindSample(name);
        }
        BinFileRead(d.soundModes, 4);
    }
    d.triggerDistance = v >= 10 ? BinFileReadFloat() : 25.0f;
    for (float& c : d.tint)
        c = v >= 15 ? BinFileReadFloat() : 1.0f;
    // 19-21: scale, surface, per-instance counts, collision word, radius.
    d.scale = 1.0f;
    d.baseIndex = 0;
    d.surfaceType = -1;
    d.surfacePart = -1;
    if (v >= 17) {
        d.surfaceMode = BinFileReadInt();
        d.surfaceHeight = BinFileReadFloat();
        d.surfaceType = PartDefs_readParticle();
        PartDefs_readName(d.surfacePartName);
        d.surfacePart = PartDefs_resolvePart(d.surfacePartName);
    }
    if (v >= 19) {
        BinFileRead(d.instanceCounts, kPartDefInstances);
        d.collision = BinFileReadUInt();
    }
    d.radius = v >= 20 ? BinFileReadFloat() : 0.1f;
    if (PartDefs_nameEq(d.instanceNames[0], kPartNullInstance))
        d.flags |= kPartDefNoModel;
    // Comes last because it works from the set, the sources and the names read above.
    PartDefs_resolveInstances(d);
    return BinFileBytesPastEnd() == pastBefore;
}

int32_t Parts_ReadPartFile(const char* file, int32_t levelFlag, QoScene* const* scenes,
                           int32_t sceneCount) {
    PartSystemState& s = g_partSystem;
    if (!file)
        return -1;
    // 1. The set.
    int32_t set = levelFlag ? -1 : 0;
    // The set == -1 condition ends the search at the first free set and skips it for the permanent
    // file, which goes to set 0 even when that is in use.
    for (int32_t i = 1; i < kPartDefSets && set == -1; ++i)
        if (!s.setInUse[i])
            set = i;
    if (set == -1)
        return -1;
    // 3. The file and its version; the scenes are entered only for a file
    // that reads, so a refused one changes nothing.
    BinFileSetPakDir(nullptr);
    BinFileSetNextSource(kBinFileSourceFile);
    if (!BinFileOpen(file, kBinFileRead))
        return -1;
    const int32_t version = BinFileReadInt();
    // A read past the end refuses the file even if the value happens to lie in the version range.
    if (BinFileBytesPastEnd() != 0 || version < kPartFileVersionMin ||
        version > kPartFileVersionMax) {
        BinFileClose();
        return -1;
    }
    // 2. The scenes.
    for (int32_t i = 0; scenes && i < sceneCount; ++i) {
        if (!scenes[i])
            continue;
        // When every slot is taken the scene is left out, and names that only it holds resolve to
        // kPartInstanceNotFound.
        for (PartSceneSlot& slot : s.sceneSlots) {
            if (slot.set == -1) {
                slot.scene = scenes[i];
                slot.set = set;
                break;
            }
        }
    }
    // The definitions: those that do not fit are read into a scratch record
    // and dropped; a record cut by the file's end ends the read.
    int32_t count = BinFileReadInt();
    if (count < 0)
        count = 0;
    bool cut = false;
    for (int32_t i = 0; i < count && !cut; ++i) {
        PartDef* record = nullptr;
        // Searched from the start each time: a record just filled has a name and is passed over,
        // while one that was cleared is offered again.
        for (PartDef& d : PartDefTable) {
            if (!PartDefs_inUse(d)) {
                record = &d;
                break;
            }
        }
        if (!record) {
            // The file gives no record lengths, so a definition without room must still be parsed
            // to reach what follows it.
            PartDef scratch;
            cut = !Parts_ReadDef(&scratch, version, set);
            continue;
        }
        cut = !Parts_ReadDef(record, version, set);
        // A record read with an empty name may still hold an instance index, and
        // Parts_GetScaledVariant would then not take it as free. Clearing it makes it wholly free
        // again.
        if (cut || !PartDefs_inUse(*record)) {
            PartDefs_clearRecord(*record);
            continue;
        }
        record->loadFlag = uint8_t(levelFlag);
        record->lastUse = s.clock;
        ++s.recordCount;
    }
    // The spawners follow the definitions in the stream, so after a cut there is nothing left to
    // read them from.
    if (!cut)
        Parts_ReadSpawners(version, set);
    BinFileClose();
    // 4. The set is in use.
    s.setInUse[set] = 1;
    if (set == 0)
        s.permanentFileRead = 1;
    return set;
}

int32_t Parts_ReadPartFileWithScene(const char* file, int32_t levelFlag, QoScene* scene) {
    return Parts_ReadPartFile(file, levelFlag, &scene, 1);
}

// Ignores sets, so the lowest index wins when two sets share a name. Scaled variants are found
// under their own names.
int32_t Parts_FindByName(const char* name) {
    if (!name || !name[0])
        return -1;
    for (int32_t i = 0; i < kPartDefCapacity; ++i) {
        const char* own = PartDefTable[i].name;
        if (own[0] && PartDefs_nameEq(own, name))
            return i;
    }
    return -1;
}

int32_t Parts_FindByNameInSet(const char* name, int32_t set) {
    if (!name || !name[0])
        return -1;
    // Pass 0 looks in the given set and pass 1 in set 0: set 3 tries 3, then 0. A set outside 1 to
    // 7 starts at pass 1.
    for (int32_t pass = set >= 1 && set < kPartDefSets ? 0 : 1; pass < 2; ++pass) {
        const int32_t want = pass == 0 ? set : 0;
        for (int32_t i = 0; i < kPartDefCapacity; ++i) {
            const PartDef& d = PartDefTable[i];
            if (PartDefs_inUse(d) && d.set == want && PartDefs_nameEq(d.name, name))
                return i;
        }
    }
    return -1;
}

int32_t Parts_FindInstance(const char* name, const QoScene* scene) {
    if (!name || !name[0])
        return -1;
    // Answered before the scene is looked at, so a null scene gives the marker too.
    if (std::strncmp(name, kPartNullInstance, kPartDefNameSize) == 0)
        return kPartInstanceNull;
    if (!scene || !scene->specials)
        return -1;
    for (int32_t i = 0; i < scene->specialCount; ++i) {
        const char* own = scene->specials[i].name;
        if (own && PartDefs_nameEq(own, name))
            return i;
    }
    return -1;
}

// Stops at the first level scene; later ones are not tried when the name is missing there.
int32_t Parts_FindInstanceInLevelScene(const char* name) {
    for (const PartSceneSlot& slot : g_partSystem.sceneSlots)
        if (slot.set >= 1 && slot.scene)
            return Parts_FindInstance(name, slot.scene);
    return -1;
}

// The pointer leads into the table. After a purge or an unload the same record may hold another
// definition, so don't keep it across either.
PartDef* Parts_GetDef(int32_t index) {
    if (index < 0 || index >= kPartDefCapacity || !PartDefs_inUse(PartDefTable[index]))
        return nullptr;
    return &PartDefTable[index];
}

int32_t Parts_DefCapacity() { return kPartDefCapacity; }

float Parts_MaxBurstTime(int32_t index) {
    const PartDef* d = index < 0 || index >= kPartDefCapacity ? nullptr : &PartDefTable[index];
    return d ? d->burstBase + d->burstRandom : 0.0f;
}

float Parts_MaxGapTime(int32_t index) {
    const PartDef* d = index < 0 || index >= kPartDefCapacity ? nullptr : &PartDefTable[index];
    return d ? d->gapBase + d->gapRandom : 0.0f;
}

// Works in place, so repeated calls multiply. Times are left alone and a path keeps its shape:
// launch speed 10 with gravity -20 peaks at 2.5 after half a second, and with factor 2, speed 20
// and gravity -40 peak at 5 after the same time.
void Parts_ScaleDef(int32_t index, float factor) {
    if (index < 0 || index >= kPartDefCapacity)
        return;
    PartDef& d = PartDefTable[index];
    for (float* f :
         {&d.drawScale, &d.endEffectScale, &d.launchSpeed, &d.gravity, &d.positionSpread[0],
          &d.positionSpread[1], &d.positionSpread[2], &d.velocitySpread[0], &d.velocitySpread[1],
          &d.velocitySpread[2], &d.triggerDistance})
        *f *= factor;
}

int32_t Parts_GetScaledVariant(int32_t index, float scale) {
    if (index < 0 || index >= kPartDefCapacity || !PartDefs_inUse(PartDefTable[index]))
        return -1;
    int32_t base = index;
    // A variant is traced back to its base, so the scale asked for is relative to the base and not
    // to the variant.
    if (PartDefTable[index].scale != 1.0f) {
        base = PartDefTable[index].baseIndex;
        if (base < 0 || base >= kPartDefCapacity || !PartDefs_inUse(PartDefTable[base]))
            return index;
    }
    if (scale == 1.0f)
        return base;
    // Zero and negative scales become 0.01 as well.
    const float s = scale > 0.01f ? scale : 0.01f;
    int32_t best = base;
    // The base is the first candidate, with scale 1. For s = 3 its distance is 2, and a variant of
    // scale 2 beats it with |3 / 2 - 1| = 0.5.
    float bestDistance = std::fabs(s - 1.0f);
    for (int32_t i = 0; i < kPartDefCapacity; ++i) {
        const PartDef& d = PartDefTable[i];
        // Definitions read from files have baseIndex 0, so for base 0 the scale test is what keeps
        // them from passing as its variants.
        if (i == base || !PartDefs_inUse(d) || d.baseIndex != base || d.scale == 1.0f ||
            !(d.scale > 0.0f))
            continue;
        const float distance = std::fabs(s / d.scale - 1.0f);
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    // The base itself serves up to a scale of about 2.1: s = 2 gives 1.0 and is within reach, s =
    // 3 gives 2.0 and needs a variant.
    if (bestDistance < kPartVariantReach)
        return best;
    // A new variant takes the first record that is wholly free: one in use
    // without an instance is still a definition and is not overwritten.
    for (int32_t i = 0; i < kPartDefCapacity; ++i) {
        PartDef& d = PartDefTable[i];
        if (PartDefs_inUse(d) || d.instances[0] != kPartInstanceNone)
            continue;
        const PartDef& from = PartDefTable[base];
        // The copy brings the base's set along, which is how Parts_UnloadSet finds the variant. It
        // must come before the scaling and the fields set below, or it would overwrite them.
        d = from;
        Parts_ScaleDef(i, s);
        d.lastUse = g_partSystem.clock;
        d.scale = s;
        d.baseIndex = base;
        // The stem is cut to 12 characters so that the three digits of the index end at 15 and the
        // last byte stays zero: "splinter" in record 37 becomes "splinter037".
        char stem[13] = {};
        std::memcpy(stem, from.name, 12);
        char name[32];
        std::snprintf(name, sizeof name, "%s%03d", stem, int(i));
        std::memset(d.name, 0, sizeof d.name);
        std::memcpy(d.name, name, 15);
        ++g_partSystem.recordCount;
        return i;
    }
    // With no wholly free record the nearest candidate serves, however far off it is.
    return best;
}

// A full round over the 128 records takes 768 calls, so a variant can stay well past its 5
// seconds.
void Parts_PurgeVariants() {
    PartSystemState& s = g_partSystem;
    if (++s.purgeCounter < kPartPurgeEvery)
        return;
    s.purgeCounter = 0;
    const int32_t i = s.purgeCursor;
    s.purgeCursor = (s.purgeCursor + 1) % kPartDefCapacity;
    PartDef& d = PartDefTable[i];
    // Definitions from files have scale 1 and are passed over here. A variant last used at 12 s
    // can go once the clock is past 17 s.
    if (!PartDefs_inUse(d) || d.scale == 1.0f || d.lastUse + kPartVariantKeep >= s.clock)
        return;
    // The spawners refer to the definition by index, and the record may be filled with another one
    // once it is free.
    Parts_KillSpawnersOfDef(i);
    --s.recordCount;
    // The empty name frees the record for file reads; Parts_GetScaledVariant also wants the first
    // instance index at "none".
    d.name[0] = 0;
    d.instances[0] = kPartInstanceNone;
}

void Parts_UnloadSet(int32_t set) {
    if (set < 0 || set >= kPartDefSets)
        return;
    PartSystemState& s = g_partSystem;
    Parts_DeactivateSet(set);
    for (PartDef& d : PartDefTable) {
        if (d.set != set || !PartDefs_inUse(d))
            continue;
        d.name[0] = 0;
        d.instances[0] = kPartInstanceNone;
        --s.recordCount;
    }
    Parts_KillSpawnersOfSet(set);
    for (PartSceneSlot& slot : s.sceneSlots) {
        if (slot.set != set)
            continue;
        // Needs the scene pointer, so it runs before the slot is cleared.
        Parts_DropSceneModels(slot.scene);
        slot.scene = nullptr;
        slot.set = -1;
    }
    // Given up last, when none of the set's records or scene slots remain, as the next level file
    // may take the number.
    s.setInUse[set] = 0;
}

void Parts_UnloadAllSets() {
    for (int32_t set = 0; set < kPartDefSets; ++set)
        if (g_partSystem.setInUse[set])
            Parts_UnloadSet(set);
}

// The product wraps modulo 2^32. The upper half is used because the low bits of such a generator
// repeat after short periods. Seed 1 becomes 1103527590 and gives 16838.
uint32_t Parts_Random16() {
    g_partSystem.seed = g_partSystem.seed * 1103515245u + 12345u;
    return (g_partSystem.seed >> 16) & 0xFFFFu;
}

// The largest result is 65535 / 65536, which a float holds exactly, so 1 is never reached.
float Parts_RandomUnit() { return float(Parts_Random16()) / 65536.0f; }

void Parts_SetSeed(uint32_t seed) { g_partSystem.seed = seed; }
uint32_t Parts_GetSeed() { return g_partSystem.seed; }

int32_t Parts_FindForLevel(const void*, const char* name) { return Parts_FindByName(name); }

// The name is returned in one static buffer that the next call overwrites; copy the first name
// before asking for a second.
const char* Parts_NameOf(int32_t index) {
    if (index < 0 || index >= kPartDefCapacity)
        return "";
    // The record's name may fill its field: hand out a terminated copy.
    static char name[kPartDefNameSize + 1];
    std::memcpy(name, PartDefTable[index].name, kPartDefNameSize);
    name[kPartDefNameSize] = 0;
    return name;
}

// Unlike InitParts this also zeroes the clock and the seed, and it does not call Parts_ResetPool.
void PartDefsResetForTests() {
    for (PartDef& d : PartDefTable)
        PartDefs_clearRecord(d);
    g_partSystem = PartSystemState{};
    for (PartSceneSlot& slot : g_partSystem.sceneSlots)
        slot.set = -1;
    Parts_ClearSpawners();
}
