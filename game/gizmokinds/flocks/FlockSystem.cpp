/*
 * Keeps the level's flocks in fixed tables taken from the level arena and offers them to the gizmo
 * manager as one kind. Flock_CreateSystem sizes the tables from the level data plus the start-up
 * extras. Flock_LoadExtras then loads the scenes in which Flock_LoadSection looks up flock models,
 * so the extras have to come first. Loading the section reads flocks and antinodes, hands out
 * creatures, groups the shared antinodes and ends with a reset to the start state. Progress
 * travels as four 32-bit masks. Run-time additions go into separate dynamic tables, and
 * Flock_FreeExtras releases scenes and character instances while the tables stay in the arena.
 */
#include "davade/pc/qoreport.h"
#include "davade/qo3d/qosceneload.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qobinfile.h"
#include "davade/qofile/qofpar.h"
#include "dovidaz/charsys/CharInst.h"
#include "game/characters/CharAnimPlayer.h"
#include "game/characters/CharModels.h"
#include "game/characters/CharTypes.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/flocks/Flocks.h"
#include "game/gizmos/GizDisk.h"
#include "game/gizmos/GizStream.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/KindSet.h"
#include "game/gizmos/gizmomanager.h"
#include "game/hud/LevelPaths.h"
#include "game/levels/CharLists.h"
#include "game/levels/LevelText.h"
#include "game/levels/leveldata.h"
#include "game/maths/gameprobe.h"

#include <strings.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

// Room added to the level's own dynamic limits. Flock_CreateSystem reads these once, so a change
// made later does not resize a system that already exists.
constinit int32_t g_flockExtraFlocks = 0;
constinit int32_t g_flockExtraCreatures = 0;
constinit int32_t g_flockExtraAntinodes = 0;

// The entry "anim_speed" writes while the extras section is read.
constinit FlockExtra* g_flockOpenExtra = nullptr;

// A zeroed array from the level arena. Null stands both for a count of zero or less and for an
// arena without room, so the caller has to compare it with the count it asked for.
template <typename T>
T* FlockSystem_take(WorldInfo* world, int32_t count) {
    if (count <= 0)
        return nullptr;
    // Multiplied in 64 bits so that a large count cannot wrap to a small size before the test; the
    // arena call takes a 32-bit size.
    const uint64_t bytes = uint64_t(count) * sizeof(T);
    if (bytes >= UINT32_MAX)
        return nullptr;
    void* block = ArenaAlloc16(&world->arenaCursor, &world->arenaEnd, uint32_t(bytes));
    if (!block)
        return nullptr;
    // No constructor runs on the arrays, so the zero bytes are their starting contents.
    std::memset(block, 0, size_t(bytes));
    return static_cast<T*>(block);
}

// The points of the level scene's paths.
int32_t FlockSystem_pointCount(const WorldInfo* world) {
    // Filters paths the way FlockPath_ComputeLengths does, so for a level with a scene the total
    // equals the number of lengths that function writes into the table.
    int32_t n = 0;
    for (int32_t i = 0; i < LevelPaths_Count && i < kLevelPathsMax; ++i)
        if (LevelPaths_Table[i].scene == world->levelScene && LevelPaths_Table[i].points)
            n += std::max<int32_t>(LevelPaths_Table[i].pointCount, 0);
    return n;
}

// The kind callbacks are handed the system as an untyped pointer; null passes through, and the
// callers test for it.
FlockSystem* FlockSystem_of(void* context) { return static_cast<FlockSystem*>(context); }

// A word naming an extras scene: a plain file name, nothing that climbs
// folders or names one.
bool FlockSystem_safeSceneWord(const char* word) {
    // The length limit keeps the path inside FlockSystem_loadScene's buffer: 13 characters of
    // folder, 64 of name and 4 of extension make 81, plus the terminator 82 of 96.
    if (!word || !word[0] || std::strlen(word) > 64)
        return false;
    // Two dots in a row are refused anywhere in the word, so "a..b" fails as well as "..".
    return !std::strchr(word, '\\') && !std::strchr(word, '/') && !std::strstr(word, "..");
}

// The character type of that exact name, -1 for none.
int32_t FlockSystem_charTypeOf(const char* name) {
    // Ids are walked upward from 0 until CharList_Get gives null, so a gap in the list would end
    // the search. The comparison respects case.
    for (int32_t id = 0; const CharTypeInfo* type = CharList_Get(id); ++id)
        if (type->fileName && !std::strcmp(type->fileName, name))
            return id;
    return -1;
}

// The reverse of FlockSystem_charTypeOf. A null result is written by FlockSystem_writeString as an
// empty string.
const char* FlockSystem_charTypeName(int32_t id) {
    const CharTypeInfo* type = id >= 0 ? CharList_Get(id) : nullptr;
    return type ? type->fileName : nullptr;
}

// The five instances of a flock drawn as a character model, from the level
// arena: none when its type has no model loaded, fewer when the arena ends.
void FlockSystem_makePlayers(WorldInfo* world, FlockRecord* f) {
    if (!(f->flags & kFlockModelCharacter) || f->charType < 0)
        return;
    const CharModel* model = CharModels_GetLevelFirst(world->charModels, f->charType);
    if (!model || !model->definition)
        return;
    // The instances are built in blocks from ArenaAlloc16, so a CharInst that needs a stricter
    // alignment has to stop the build.
    static_assert(alignof(CharInst) <= 16);
    for (CharAnimPlayer& player : f->charPlayers) {
        void* block =
            ArenaAlloc16(&world->arenaCursor, &world->arenaEnd, uint32_t(sizeof(CharInst)));
        if (!block) {
            QoWarning("GizFlock: the level arena has no room for flock \"%s\"'s characters",
                      f->name);
            // Instances made before this point stay in use; the remaining players keep a null
            // instance, which FlockSystem_freePlayers skips.
            return;
        }
        // Without an owner: the creatures are no characters.
        player.instance = static_cast<CharInst*>(block)->Init(model->definition, nullptr);
    }
}

// Their memory stays with the level arena.
void FlockSystem_freePlayers(FlockRecord* flocks, int32_t count) {
    // A null table ends the loop at once, so a system without flocks or without dynamic flocks
    // needs no test in the caller.
    for (int32_t i = 0; flocks && i < count; ++i)
        for (CharAnimPlayer& player : flocks[i].charPlayers)
            if (player.instance) {
                player.instance->Free();
                // Cleared so that a second call does not free the same instance again.
                player.instance = nullptr;
            }
}

// Loads an extras scene straight into the level arena and advances its cursor. The word goes into
// the path unchanged, so one that comes from level text must have passed
// FlockSystem_safeSceneWord. The cursor is rounded up to a multiple of 4 first: 0x1001 becomes
// 0x1004.
QoScene* FlockSystem_loadScene(WorldInfo* world, const char* word) {
    char path[96];
    std::snprintf(path, sizeof path, "stuff\\extras\\%s.gsc", word);
    // 4-byte aligned in the level arena.
    world->arenaCursor = (world->arenaCursor + 3) & ~uintptr_t(3);
    return QoSceneLoadToArena(&world->arenaCursor, world->arenaEnd, path);
}

// ".giz" strings of this kind: a length byte and that many characters, no
// terminator; kept up to capacity - 1 characters, the rest skipped.
bool FlockSystem_readString(char* out, int32_t capacity) {
    const int32_t length = BinFileReadByte();
    // Tested before any character is read: 127 is the most that fits the local buffer with room to
    // spare, and a string longer than the bytes left is not started. On failure the caller gets an
    // empty string and false.
    if (BinFileBytesPastEnd() > 0 || length > 127 || GizLoad_BytesLeft() < length) {
        out[0] = 0;
        return false;
    }
    char text[128];
    BinFileRead(text, length);
    // The whole string has been read by now, so cutting it does not disturb the next field. With a
    // capacity of 16 and a length of 20, 15 characters are kept while the stream moves on by all
    // 20.
    const int32_t kept = std::min(length, capacity - 1);
    std::memcpy(out, text, size_t(kept));
    out[kept] = 0;
    return true;
}

void FlockSystem_writeString(const char* text) {
    // Cut at 127, the longest string FlockSystem_readString accepts. Null becomes a lone zero
    // length byte, which reads back as an empty string.
    const int32_t length = text ? int32_t(std::min<size_t>(std::strlen(text), 127)) : 0;
    GizWrite_UChar(uint8_t(length));
    if (length > 0)
        GizWrite_Bytes(text, length);
}

// The components are stored as x, y, z, and each read advances the stream, so the order of these
// statements is part of the format.
void FlockSystem_readVec(QoVec* v) {
    v->x = BinFileReadFloat();
    v->y = BinFileReadFloat();
    v->z = BinFileReadFloat();
}

// The name of the special in its scene, or null.
const char* FlockSystem_specialName(const QoHSpecial& special) {
    // A handle without a scene or entry is what a failed lookup leaves behind, so it is answered
    // here without asking the scene library.
    if (!special.scene || !special.entry)
        return nullptr;
    return QoSpecialGetName(&special);
}

// The first match in table order wins, so of two flocks with the same name the later one is not
// reachable by name. A null table gives null.
FlockRecord* FlockSystem_findIn(FlockRecord* flocks, int32_t count, const char* name, bool exact) {
    for (int32_t i = 0; flocks && i < count; ++i)
        if (exact ? std::strcmp(flocks[i].name, name) == 0 : strcasecmp(flocks[i].name, name) == 0)
            return &flocks[i];
    return nullptr;
}

// ---- Kind callbacks ----

int32_t FlockSystem_capacity(WorldInfo* world) {
    // Reports the static limit alone, in step with FlockSystem_registerRecords, which walks just
    // the static table.
    return world && world->level ? world->level->maxFlocks : 0;
}

void FlockSystem_registerRecords(GizmoSet* set, int32_t kind, WorldInfo*, void* context) {
    FlockSystem* system = FlockSystem_of(context);
    if (!system)
        return;
    // Each gizmo record is given the address of its table entry, and Flock_GetRecordData turns the
    // handle back into it, so entries must not move once registered. Flocks without a name get no
    // record, and dynamic flocks are not registered here.
    for (int32_t i = 0; i < system->flockCount; ++i)
        if (system->flocks[i].name[0])
            Gizmos_AddLightRecord(set, kind, nullptr, &system->flocks[i]);
}

const char* FlockSystem_recordName(GIZMO* record) {
    FlockRecord* f = Flock_GetRecordData(record);
    return f ? f->name : nullptr;
}

// An inactive flock answers 0 on both outputs unless forced. A flock that was triggered and then
// switched off gives 0 on output 0 normally, but 1 with force set, because its triggered bit is
// still there.
int32_t FlockSystem_output(GIZMO* record, int32_t output, int32_t force) {
    const FlockRecord* f = Flock_GetRecordData(record);
    if (!f || (!(f->state & kFlockActive) && !force))
        return 0;
    if (output == 0)
        return (f->state & kFlockTriggered) ? 1 : 0;
    if (output == 1)
        return (f->state & kFlockFinished) ? 1 : 0;
    return 0;
}

const char* FlockSystem_outputName(GIZMO*, int32_t output) {
    return output == 0 ? "Triggered" : output == 1 ? "Finished" : nullptr;
}

// Has to agree with the output numbers, 0 and 1, that FlockSystem_output and
// FlockSystem_outputName handle.
int32_t FlockSystem_outputCount(GIZMO*) { return 2; }

QoVec* FlockSystem_position(GIZMO* record) {
    FlockRecord* f = Flock_GetRecordData(record);
    // Points at the flock's own field rather than a copy, so a write through it changes the flock.
    return f ? &f->position : nullptr;
}

void* FlockSystem_progressBlock(uintptr_t* cursor, uintptr_t* end) {
    // 16 bytes hold the four 32-bit masks that Flock_StoreProgress writes and
    // Flock_RestoreProgress reads.
    return ArenaAlloc16(cursor, end, 16);
}

void FlockSystem_progressDefaults(WorldInfo*, void* record) {
    if (!record)
        return;
    // Visible, active, triggered and finished, in that order: every flock starts visible and
    // active and neither triggered nor finished. Flock_StoreProgress begins from the same words,
    // so the two have to be changed together.
    const uint32_t words[4] = {~0u, ~0u, 0u, 0u};
    std::memcpy(record, words, sizeof words);
}

void* FlockSystem_create(WorldInfo* world) { return Flock_CreateSystem(world); }

}  // namespace

// ---- Start-up ----

void Flock_SetExtraDynamicFlocks(int32_t n) { g_flockExtraFlocks = std::clamp(n, 0, 255); }
// Out-of-range values are clamped rather than refused: 5000 becomes 4096 and -1 becomes 0. Call it
// before Flock_CreateSystem for it to count.
void Flock_SetExtraDynamicCreatures(int32_t n) { g_flockExtraCreatures = std::clamp(n, 0, 4096); }
void Flock_SetExtraDynamicAntinodes(int32_t n) { g_flockExtraAntinodes = std::clamp(n, 0, 255); }

// ---- The level's system ----

FlockSystem* Flock_LevelSystem(const WorldInfo* world) {
    return world ? world->flockSystem : nullptr;
}

// Builds the empty system for a level. It either gets all the tables it needs or returns null with
// the arena cursor put back.
FlockSystem* Flock_CreateSystem(WorldInfo* world) {
    if (!world)
        return nullptr;
    // Cleared first so that a failure leaves the world without a system instead of with a pointer
    // into an earlier arena layout.
    world->flockSystem = nullptr;
    const LevelData* level = world->level;
    if (!level)
        return nullptr;
    // The point to return to if a later table does not fit; putting the cursor back gives up every
    // block taken in between.
    const uintptr_t before = world->arenaCursor;
    auto* system = FlockSystem_take<FlockSystem>(world, 1);
    if (!system)
        return nullptr;
    // The arena memory is only zeroed, so the constructor is run in place to give the members
    // their declared initial values.
    new (system) FlockSystem();
    const int32_t flocks = level->maxFlocks;
    // A negative limit counts as zero. Left negative, it would yield a null table with a nonzero
    // count, which the test below takes for a full arena.
    const int32_t creatures = std::max<int32_t>(level->maxFlockCreatures, 0);
    const int32_t antinodes = level->maxFlockAntinodes;
    const int32_t dynFlocks = level->maxDynamicFlocks + g_flockExtraFlocks;
    const int32_t dynCreatures =
        std::max<int32_t>(level->maxDynamicFlockCreatures, 0) + g_flockExtraCreatures;
    const int32_t dynAntinodes = level->maxDynamicFlockAntinodes + g_flockExtraAntinodes;
    system->flocks = FlockSystem_take<FlockRecord>(world, flocks);
    system->creatures = FlockSystem_take<FlockCreature>(world, creatures);
    system->dynamicFlocks = FlockSystem_take<FlockRecord>(world, dynFlocks);
    system->dynamicCreatures = FlockSystem_take<FlockCreature>(world, dynCreatures);
    // Static and dynamic antinodes share one block, static first. With 10 static and 4 dynamic
    // ones, the dynamic table starts at index 10 and ends at 13.
    system->antinodes = FlockSystem_take<FlockAntinode>(world, antinodes + dynAntinodes);
    // A null table is acceptable only where its count is zero, since FlockSystem_take returns null
    // in both cases.
    const bool complete = (flocks == 0 || system->flocks) &&
                          (creatures == 0 || system->creatures) &&
                          (dynFlocks == 0 || system->dynamicFlocks) &&
                          (dynCreatures == 0 || system->dynamicCreatures) &&
                          (antinodes + dynAntinodes == 0 || system->antinodes);
    if (!complete) {
        QoWarning("Flock_CreateSystem: the level arena has no room for the flocks");
        world->arenaCursor = before;
        return nullptr;
    }
    system->flockCapacity = uint16_t(flocks);
    system->creatureCapacity = uint16_t(creatures);
    system->antinodeCapacity = uint16_t(antinodes);
    system->dynamicFlockCapacity = uint16_t(dynFlocks);
    system->dynamicCreatureCapacity = uint16_t(dynCreatures);
    system->dynamicAntinodeCapacity = uint16_t(dynAntinodes);
    // Nothing is loaded yet, so the shared group is empty and starts at the front;
    // Flock_GroupSharedAntinodes moves this pointer behind the flocks' own antinodes.
    system->shared = system->antinodes;
    system->dynamicAntinodes = system->antinodes ? system->antinodes + antinodes : nullptr;
    // Published last, so Flock_LevelSystem does not hand out a system with incomplete tables.
    world->flockSystem = system;
    return system;
}

void FlockExtras_AnimSpeed(QoFPar* reader) {
    // Read even when no entry is open, so the number is consumed from the line either way.
    const float speed = QoFParGetFloat(reader);
    if (g_flockOpenExtra)
        g_flockOpenExtra->animSpeed = speed;
}

// Reads the "flock_extras" section of the level text into the extras table and returns how many
// entries the system has. Entries are appended to those already there, and with wantDefault set
// the bat scene is added when no entry has loaded it.
int32_t Flock_LoadExtras(WorldInfo* world, const char* levelText, int32_t wantDefault) {
    FlockSystem* system = Flock_LevelSystem(world);
    if (!system)
        return 0;
    // Set once an entry has loaded "BatSwarm", so the default below does not load the same scene a
    // second time.
    bool namedDefault = false;
    if (levelText && world->levelTextLength > 0) {
        QoFPar* r = LevelText_OpenSection(
            "flock_extras", levelText, std::min(world->levelTextLength, kLevelTextSectionLength));
        if (r) {
            static const QoFParCommand kFlockExtrasKeywords[] = {
                {"anim_speed", FlockExtras_AnimSpeed}, {nullptr, nullptr}};
            // These keywords are reached through QoFParInterpretWord at the end of the loop; the
            // words compared by hand need the open entry or the world, which the callback does not
            // receive.
            QoFParPushCommands(r, kFlockExtrasKeywords);
            char word[128];
            // The table size is tested before each line, so the slot at extraCount is always a
            // valid one for a new entry.
            while (system->extraCount < kFlockExtrasMax && QoFParGetLine(r)) {
                if (!QoFParCopyWord(r, word, sizeof word))
                    continue;
                FlockExtra* open = g_flockOpenExtra;
                if (!QoStrICmp(word, "flock_extra_start")) {
                    // The entry is built in the first uncounted slot. Lookups stop at extraCount,
                    // so it cannot be found until its end word has been read.
                    g_flockOpenExtra = &system->extras[system->extraCount];
                    *g_flockOpenExtra = FlockExtra{};
                } else if (!open) {
                    continue;  // words outside an entry
                } else if (!QoStrICmp(word, "flock_extra_end")) {
                    // Only a closed entry is counted; an entry closed without a name still takes a
                    // slot, and lookups skip it because its scene is null.
                    ++system->extraCount;
                    g_flockOpenExtra = nullptr;
                } else if (!QoStrICmp(word, "name")) {
                    char name[128];
                    if (!QoFParCopyWord(r, name, sizeof name))
                        continue;
                    if (!FlockSystem_safeSceneWord(name)) {
                        QoWarning("flock_extras: the scene name \"%s\" is refused", name);
                        continue;
                    }
                    // A second name in the same entry replaces the first, whose scene has to be
                    // released before the pointer is overwritten.
                    if (open->scene)
                        QoSceneFree(open->scene);
                    open->scene = FlockSystem_loadScene(world, name);
                    if (!open->scene)
                        QoWarning("flock_extras: no scene stuff\\extras\\%s.gsc", name);
                    else if (!QoStrICmp(name, "BatSwarm"))
                        namedDefault = true;
                } else {
                    // The word was copied out for the comparisons above, so it is put back and
                    // fetched again to become the word that the keyword table is matched against.
                    QoFParUngetWord(r);
                    if (QoFParGetWord(r))
                        QoFParInterpretWord(r);
                }
            }
            // An entry left open at the end is dropped; its scene stays in
            // the slot for Flock_FreeExtras.
            g_flockOpenExtra = nullptr;
            QoFParClose(r);
        }
    }
    // The default takes a slot only if its scene loads. With an empty table it becomes entry 0 at
    // 24.0 and the function returns 1; if the scene fails to load, the count stays as it was.
    if (wantDefault && system->extraCount < kFlockExtrasMax && !namedDefault) {
        FlockExtra& e = system->extras[system->extraCount];
        e.scene = FlockSystem_loadScene(world, "BatSwarm");
        e.animSpeed = 24.0f;
        if (e.scene)
            ++system->extraCount;
    }
    return system->extraCount;
}

// Releases what the arena cannot: scenes and character instances. Flocks keep the modelSpecial
// handles they found in these scenes, so those must not be used afterwards.
void Flock_FreeExtras(WorldInfo* world) {
    FlockSystem* system = Flock_LevelSystem(world);
    if (!system)
        return;
    FlockSystem_freePlayers(system->flocks, system->flockCount);
    FlockSystem_freePlayers(system->dynamicFlocks, system->dynamicFlockCount);
    // Goes over every slot instead of stopping at extraCount, because an entry that was never
    // closed can hold a scene without being counted.
    for (FlockExtra& e : system->extras) {
        if (e.scene)
            QoSceneFree(e.scene);
        e = FlockExtra{};
    }
    system->extraCount = 0;
}

// Searches the extras scenes in load order, and the first one that has the special wins. The speed
// is written only on success, so the caller's value survives a failed lookup; the handle is
// emptied before the search begins.
int32_t Flock_FindExtraSpecialSpeed(WorldInfo* world, QoHSpecial* out, float* speed,
                                    const char* name) {
    FlockSystem* system = Flock_LevelSystem(world);
    if (out)
        *out = QoHSpecial{};
    if (!system || !out || !name)
        return 0;
    for (int32_t i = 0; i < system->extraCount && i < kFlockExtrasMax; ++i) {
        if (system->extras[i].scene && QoSpecialFind(system->extras[i].scene, out, name)) {
            if (speed)
                *speed = system->extras[i].animSpeed;
            return 1;
        }
    }
    return 0;
}

int32_t Flock_FindExtraSpecial(WorldInfo* world, QoHSpecial* out, const char* name) {
    return Flock_FindExtraSpecialSpeed(world, out, nullptr, name);
}

// ---- Paths ----

int32_t FlockPath_ComputeLengths(const WorldInfo* world, float* out, int32_t capacity) {
    // Writes one length per point, the distance from the point before it, with 0 for the first
    // point of a path. Points (0,0,0), (3,4,0) and (3,4,12) give 0, 5 and 12. The paths' lengths
    // lie end to end in path table order, which FlockPath_Link relies on.
    if (!world || !world->levelScene)
        return 0;
    int32_t n = 0;
    for (int32_t i = 0; i < LevelPaths_Count && i < kLevelPathsMax; ++i) {
        const LevelPath& p = LevelPaths_Table[i];
        if (p.scene != world->levelScene || !p.points || p.pointCount <= 0)
            continue;
        for (int32_t k = 0; k < p.pointCount; ++k) {
            // A full buffer ends the work early, and the result is the number of entries really
            // written, not the number of points.
            if (!out || n >= capacity)
                return n;
            float length = 0.0f;
            if (k > 0) {
                const float dx = p.points[k].x - p.points[k - 1].x;
                const float dy = p.points[k].y - p.points[k - 1].y;
                const float dz = p.points[k].z - p.points[k - 1].z;
                const float sq = dx * dx + dy * dy + dz * dz;
                // Points no more than about 0.000001 apart count as coincident and give exactly 0.
                length = sq <= 1.0e-12f ? 0.0f : std::sqrt(sq);
            }
            out[n++] = length;
        }
    }
    return n;
}

// Ties a flock to a path and to that path's stretch of the length table. The start of the stretch
// is the sum of the point counts of the accepted paths before it: behind paths of 4 and 6 points
// it is index 10.
void FlockPath_Link(FlockSystem* system, const WorldInfo* world, FlockRecord* flock,
                    const LevelPath* path) {
    if (!flock)
        return;
    // Cleared before the tests, so that each early return leaves the flock without a path instead
    // of with half a link.
    flock->path = nullptr;
    flock->pathLengths = nullptr;
    if (!system || !world || !path || !system->pathLengths)
        return;
    int32_t first = 0;
    for (int32_t i = 0; i < LevelPaths_Count && i < kLevelPathsMax; ++i) {
        const LevelPath& p = LevelPaths_Table[i];
        // Must skip the same paths as FlockPath_ComputeLengths; any difference would shift the
        // start of every later path.
        if (p.scene != world->levelScene || !p.points || p.pointCount <= 0)
            continue;
        // Compared by address, so the path has to be an entry of LevelPaths_Table itself; a copy
        // would not match and would leave the flock unlinked.
        if (&p == path) {
            // A length table that was cut short may not cover this path, and then the flock gets
            // no path at all.
            if (first + p.pointCount > system->pathLengthCount)
                return;
            flock->path = path;
            flock->pathLengths = system->pathLengths + first;
            return;
        }
        first += p.pointCount;
    }
}

// ---- The ".giz" section ----

void Flock_AssignCreatures(FlockSystem* system) {
    if (!system)
        return;
    // Creatures are handed out back to back in flock order, so neighbouring flocks never overlap.
    int32_t next = 0;
    for (int32_t i = 0; i < system->flockCount; ++i) {
        FlockRecord& f = system->flocks[i];
        const int32_t left = system->creatureCapacity - next;
        // Whoever comes last goes short. With a capacity of 100 and flocks of 60, 50 and 10, the
        // counts become 60, 40 and 0. The lowered count replaces the loaded one, so
        // Flock_SaveSection writes the lowered value too.
        const int32_t count = std::min<int32_t>(f.creatureCount, std::max(left, 0));
        f.creatureCount = uint16_t(count);
        f.creatures = count > 0 ? system->creatures + next : nullptr;
        next += count;
    }
}

// Sorts the loaded antinodes into the flocks' own ones, followed by the shared ones, both in their
// loaded order. It relies on each flock's antinodes lying side by side. For A, S, B with S shared,
// one flock owning A and S and the next owning B, the result is A, B, S: the first flock's count
// drops to 1 and the second's pointer moves from index 2 to 1.
void Flock_GroupSharedAntinodes(FlockSystem* system) {
    if (!system || !system->antinodes)
        return;
    FlockAntinode* base = system->antinodes;
    int32_t own = system->antinodeCount;
    for (int32_t i = 0; i < own;) {
        if (!(base[i].flags & kFlockAntinodeShared)) {
            ++i;
            continue;
        }
        // Move it to the end of the static region, the others down a place.
        const FlockAntinode moved = base[i];
        // The last loaded place. As own falls by one whenever sharedCount rises by one, it is the
        // same index on every pass, and each shared antinode lands behind those moved earlier.
        const int32_t last = own + system->sharedCount - 1;
        // Source and destination overlap by all but one element, which memmove allows and memcpy
        // does not.
        std::memmove(&base[i], &base[i + 1], sizeof(FlockAntinode) * size_t(last - i));
        base[last] = moved;
        // The index is not advanced here, because the place at i now holds the next antinode,
        // which has yet to be looked at.
        --own;
        ++system->sharedCount;
        for (int32_t k = 0; k < system->flockCount; ++k) {
            FlockRecord& f = system->flocks[k];
            if (!f.antinodes)
                continue;
            // Still the flock's position from before the move, since the pointers have not been
            // adjusted yet. A flock that starts exactly at i keeps its pointer, which now names
            // its next antinode.
            const int32_t at = int32_t(f.antinodes - base);
            if (at > i)
                f.antinodes = base + at - 1;
            else if (at <= i && at + f.antinodeCount > i && f.antinodeCount > 0)
                // The flock owned the moved antinode: its count stays within
                // its own antinodes.
                --f.antinodeCount;
            // A flock left with no antinodes of its own loses the pointer too, and later passes
            // skip it.
            if (f.antinodeCount == 0)
                f.antinodes = nullptr;
        }
    }
    // From here on antinodeCount covers the flocks' own antinodes and leaves out the shared ones,
    // which are reached through shared and sharedCount.
    system->antinodeCount = uint16_t(own);
    system->shared = base + own;
}

// Fills the system from the level's section. It does so once: with flocks already present it
// returns 0 without reading. The order of the reads is the file format and has to match
// Flock_SaveSection.
int32_t Flock_LoadSection(WorldInfo* world, void* context) {
    FlockSystem* system = FlockSystem_of(context);
    if (!world || !system || system->flockCount > 0)
        return 0;
    // The path length table: every point of the level scene's paths.
    const int32_t points = FlockSystem_pointCount(world);
    // Built before the flocks are read, because FlockPath_Link needs the table to give a flock its
    // path.
    if (!system->pathLengths && points > 0 && world->levelScene) {
        system->pathLengths = FlockSystem_take<float>(world, points);
        if (system->pathLengths)
            system->pathLengthCount =
                uint16_t(FlockPath_ComputeLengths(world, system->pathLengths, points));
    }
    const int32_t version = BinFileReadInt();
    const int32_t count = BinFileReadInt();
    if (BinFileBytesPastEnd() > 0 || version < 1 || version > kFlockSectionVersion || count < 0) {
        QoWarning("GizFlock: section version %d with %d flocks refused", version, count);
        return 0;
    }
    int32_t stored = 0;
    for (int32_t i = 0; i < count; ++i) {
        // Past "max_flocks" the records are read and dropped.
        FlockRecord scratch{};
        // Records carry no size, so a flock without a place must still be parsed field by field to
        // reach the next one; the scratch record takes its values.
        const bool keep = stored < system->flockCapacity && system->flocks;
        FlockRecord& f = keep ? system->flocks[stored] : scratch;
        f = FlockRecord{};
        char model[128];
        if (!FlockSystem_readString(f.name, kFlockNameSize) ||
            !FlockSystem_readString(model, sizeof model))
            break;
        // A negative count becomes 0. The upper limit is applied later by Flock_AssignCreatures,
        // once the counts of all flocks are known.
        f.creatureCount = uint16_t(std::max<int16_t>(BinFileReadShort(), 0));
        // An empty name stands for "Bat_Special", so a flock saved without a model name comes back
        // with this one.
        const char* modelName = model[0] ? model : "Bat_Special";
        f.charType = -1;
        // The extras scenes are tried before the character list, so a special wins over a
        // character type of the same name, and it brings its entry's animation speed along.
        if (Flock_FindExtraSpecialSpeed(world, &f.modelSpecial, &f.animSpeed, modelName)) {
            f.flags = kFlockModelSpecial;
        } else if (const int32_t type = FlockSystem_charTypeOf(modelName); type != -1) {
            f.charType = int16_t(type);
            f.flags = kFlockModelCharacter;
        }
        f.flags = BinFileReadUInt();
        FlockSystem_readVec(&f.position);
        f.yawWanderRate = BinFileReadFloat();
        f.yawWanderLimit = BinFileReadFloat();
        f.pitchWanderRate = BinFileReadFloat();
        f.pitchWanderLimit = BinFileReadFloat();
        // Version 1 records do not have these four floats, nor the release interval further down.
        // Reading them anyway would shift every field that follows; skipped, they keep their
        // defaults.
        if (version >= 2) {
            f.flightTimeFloor = BinFileReadFloat();
            f.flightTime = BinFileReadFloat();
            f.reserved[0] = BinFileReadFloat();
            f.reserved[1] = BinFileReadFloat();
        }
        f.crowdLimit = uint16_t(BinFileReadShort());
        f.cohesionWeight = BinFileReadFloat();
        f.cohesionRadius = BinFileReadFloat();
        f.separationRadius = BinFileReadFloat();
        f.alignmentWeight = BinFileReadFloat();
        f.alignmentRadius = BinFileReadFloat();
        if (version >= 2)
            f.releaseInterval = BinFileReadFloat();
        f.speed = BinFileReadFloat();
        f.minSpeedFactor = BinFileReadFloat();
        f.maxSpeedFactor = BinFileReadFloat();
        f.lookAheadTime = BinFileReadFloat();
        f.creatureRadius = BinFileReadFloat();
        f.boundsRadius = BinFileReadFloat();
        FlockSystem_readVec(&f.boundsHalf);
        f.homePull = BinFileReadFloat();
        char pathName[128];
        if (!FlockSystem_readString(pathName, sizeof pathName))
            break;
        f.pathSpeedFactor = BinFileReadFloat();
        f.pathRadius = BinFileReadFloat();
        f.scareFactor = BinFileReadFloat();
        f.lureFactor = BinFileReadFloat();
        const int32_t antinodes = BinFileReadShort();
        // A bad antinode count makes the rest of the stream unusable, so reading ends here with
        // the flocks stored so far.
        if (BinFileBytesPastEnd() > 0 || antinodes < 0)
            break;
        for (int32_t a = 0; a < antinodes; ++a) {
            FlockAntinode node{};
            node.type = BinFileReadByte();
            // The active bit is a run-time state and is dropped from the file;
            // Flock_RestoreProgress derives it from the starts-active bit.
            node.flags =
                uint8_t(BinFileReadByte() & (kFlockAntinodeShared | kFlockAntinodeStartsActive));
            if (!FlockSystem_readString(node.name, kFlockAntinodeNameSize))
                break;
            FlockSystem_readVec(&node.position);
            // Type 0 stores a single radius, and every other type stores three half extents, so
            // the type decides how many bytes follow.
            if (node.type == 0)
                node.radius = BinFileReadFloat();
            else
                FlockSystem_readVec(&node.halfExtents);
            // Past "max_flock_antinodes" they are read and dropped.
            if (!keep || system->antinodeCount >= system->antinodeCapacity)
                continue;
            // Appended in reading order, so the first slot and a count are enough to describe a
            // flock's antinodes, and Flock_GroupSharedAntinodes can depend on the run being
            // unbroken.
            FlockAntinode* slot = &system->antinodes[system->antinodeCount++];
            *slot = node;
            if (!f.antinodes)
                f.antinodes = slot;
            ++f.antinodeCount;
        }
        f.triggerKind = BinFileReadByte();
        f.triggerFilter = BinFileReadByte();
        FlockSystem_readVec(&f.triggerOffset);
        // Kinds 2 and 3 are followed by one float, kinds 4 and 5 by three, and any other kind by
        // nothing.
        if (f.triggerKind == 2 || f.triggerKind == 3)
            f.triggerRadius = BinFileReadFloat();
        else if (f.triggerKind == 4 || f.triggerKind == 5)
            FlockSystem_readVec(&f.triggerHalf);
        // One test here covers the reads since the antinode count. A flock cut off by the end of
        // the section is emptied and not counted, while the flocks before it stay.
        if (BinFileBytesPastEnd() > 0) {
            QoWarning("GizFlock: the section ends inside flock %d", i);
            f = FlockRecord{};
            break;
        }
        if (pathName[0])
            FlockPath_Link(system, world, &f, Level_FindSplineByName(world->levelScene, pathName));
        // Only a kept flock gets instances, since the scratch record is gone at the end of this
        // pass and could not be used to free them.
        if (keep) {
            FlockSystem_makePlayers(world, &f);
            ++stored;
        } else
            QoWarning("GizFlock: flock \"%s\" is past the level's max_flocks", f.name);
    }
    // The count is set before the calls below because each of them walks the flocks up to
    // flockCount. Creatures are assigned before the reset so that Flock_Reset finds them in place.
    system->flockCount = uint16_t(stored);
    Flock_AssignCreatures(system);
    Flock_GroupSharedAntinodes(system);
    // The start state, as the level start's restore gives it: a level
    // without progress records (no block to restore from) starts its flocks
    // too.
    Flock_RestoreProgress(0, system, nullptr);
    return 1;
}

// Writes the same fields in the same order as Flock_LoadSection reads them. No system gives a
// single zero, and a system without flocks writes nothing.
void Flock_SaveSection(int32_t, void* context) {
    const FlockSystem* system = FlockSystem_of(context);
    if (!system) {
        GizWrite_Int(0);
        return;
    }
    if (system->flockCount == 0)
        return;
    GizWrite_Int(kFlockSectionVersion);
    GizWrite_Int(system->flockCount);
    for (int32_t i = 0; i < system->flockCount; ++i) {
        const FlockRecord& f = system->flocks[i];
        FlockSystem_writeString(f.name);
        // The file holds names, not handles, so the name is looked up again from the special or
        // the character type. If neither gives one, an empty string is written.
        const char* model =
            (f.flags & kFlockModelSpecial) ? FlockSystem_specialName(f.modelSpecial) : nullptr;
        if (!model && (f.flags & kFlockModelCharacter))
            model = FlockSystem_charTypeName(f.charType);
        FlockSystem_writeString(model);
        GizWrite_Short(int16_t(f.creatureCount));
        GizWrite_UInt(f.flags);
        GizWrite_Vec3(&f.position);
        // The order in this list is the file order. Its last four values exist from version 2 on,
        // which matches the version written above.
        for (float v : {f.yawWanderRate, f.yawWanderLimit, f.pitchWanderRate, f.pitchWanderLimit,
                        f.flightTimeFloor, f.flightTime, f.reserved[0], f.reserved[1]})
            GizWrite_Float(v);
        GizWrite_Short(int16_t(f.crowdLimit));
        for (float v : {f.cohesionWeight, f.cohesionRadius, f.separationRadius, f.alignmentWeight,
                        f.alignmentRadius, f.releaseInterval, f.speed, f.minSpeedFactor,
                        f.maxSpeedFactor, f.lookAheadTime, f.creatureRadius, f.boundsRadius})
            GizWrite_Float(v);
        GizWrite_Vec3(&f.boundsHalf);
        GizWrite_Float(f.homePull);
        // Stored by name; loading searches for the name and links the path again, so the length
        // pointer needs no place in the file.
        FlockSystem_writeString(f.path ? f.path->name : nullptr);
        for (float v : {f.pathSpeedFactor, f.pathRadius, f.scareFactor, f.lureFactor})
            GizWrite_Float(v);
        // Zero when the pointer is null, so the count agrees with the number of antinodes written
        // after it.
        GizWrite_Short(int16_t(f.antinodes ? f.antinodeCount : 0));
        for (int32_t a = 0; f.antinodes && a < f.antinodeCount; ++a) {
            const FlockAntinode& n = f.antinodes[a];
            GizWrite_UChar(n.type);
            // Masked as in loading, which keeps run-time bits such as active and dynamic out of
            // the file.
            GizWrite_UChar(uint8_t(n.flags & (kFlockAntinodeShared | kFlockAntinodeStartsActive)));
            FlockSystem_writeString(n.name);
            GizWrite_Vec3(&n.position);
            if (n.type == 0)
                GizWrite_Float(n.radius);
            else
                GizWrite_Vec3(&n.halfExtents);
        }
        GizWrite_UChar(f.triggerKind);
        GizWrite_UChar(f.triggerFilter);
        GizWrite_Vec3(&f.triggerOffset);
        if (f.triggerKind == 2 || f.triggerKind == 3)
            GizWrite_Float(f.triggerRadius);
        else if (f.triggerKind == 4 || f.triggerKind == 5)
            GizWrite_Vec3(&f.triggerHalf);
    }
}

// ---- The kind ----

FlockRecord* Flock_GetRecordData(GIZMO* record) {
    // The handle is cast without looking at the record's kind, so the record has to be one
    // registered for flocks.
    return record ? static_cast<FlockRecord*>(record->handle) : nullptr;
}

// Switching on an inactive flock starts it afresh through Flock_Reset, while one already active is
// left undisturbed. Switching off clears just the active bit, so the triggered and finished bits
// remain. The result is 1 whenever the record has a flock.
int32_t Flock_Activate(GIZMO* record, int32_t on) {
    FlockRecord* f = Flock_GetRecordData(record);
    if (!f)
        return 0;
    if (!on)
        f->state &= uint16_t(~kFlockActive);
    else if (!(f->state & kFlockActive))
        Flock_Reset(f);
    return 1;
}

int32_t Flock_StoreProgress(int32_t store, void* context, void* record) {
    const FlockSystem* system = FlockSystem_of(context);
    if (!record)
        return 0;
    // Without a store request or a system, these defaults are what gets written.
    uint32_t words[4] = {~0u, ~0u, 0u, 0u};
    if (store && system) {
        // Bit i belongs to flock i in table order, so the record depends on the order of flocks in
        // the section. Flocks from index 32 on have no bit. If flock 3 alone is hidden, the first
        // word becomes 0xFFFFFFF7; if flock 0 alone is finished, the last word is 1.
        for (int32_t i = 0; i < system->flockCount && i < 32; ++i) {
            const uint16_t s = system->flocks[i].state;
            const uint32_t bit = 1u << i;
            if (!(s & kFlockVisible))
                words[0] &= ~bit;
            if (!(s & kFlockActive))
                words[1] &= ~bit;
            if (s & kFlockTriggered)
                words[2] |= bit;
            if (s & kFlockFinished)
                words[3] |= bit;
        }
    }
    std::memcpy(record, words, sizeof words);
    return 1;
}

// Every static flock is reset first and the saved bits laid over the reset
// state after it, for all 32 flocks the record covers: a saved finished or
// hidden flock stays so.
int32_t Flock_RestoreProgress(int32_t restore, void* context, void* record) {
    FlockSystem* system = FlockSystem_of(context);
    if (!system)
        return 0;
    for (int32_t i = 0; i < system->flockCount; ++i)
        Flock_Reset(&system->flocks[i]);
    // Dropping the count is enough to remove the dynamic flocks; Flock_AddDynamic clears an entry
    // when it reuses it.
    system->dynamicFlockCount = 0;
    for (int32_t i = 0; i < system->antinodeCount; ++i) {
        FlockAntinode& n = system->antinodes[i];
        // Puts the active bit back to its starting value, undoing FlockAntinode_SetActive, and
        // leaves the other flags alone.
        n.flags = uint8_t((n.flags & ~kFlockAntinodeActive) |
                          ((n.flags & kFlockAntinodeStartsActive) ? kFlockAntinodeActive : 0));
    }
    if (restore && record) {
        uint32_t words[4];
        std::memcpy(words, record, sizeof words);
        for (int32_t i = 0; i < system->flockCount && i < 32; ++i) {
            FlockRecord& f = system->flocks[i];
            const uint32_t bit = 1u << i;
            // The four saved bits are cleared first so that a saved 0 overrules a 1 from the
            // reset; the rest of the state stays as Flock_Reset left it.
            uint16_t s = uint16_t(
                f.state & ~(kFlockVisible | kFlockActive | kFlockTriggered | kFlockFinished));
            s |= (words[0] & bit) ? kFlockVisible : 0;
            s |= (words[1] & bit) ? kFlockActive : 0;
            s |= (words[2] & bit) ? kFlockTriggered : 0;
            s |= (words[3] & bit) ? kFlockFinished : 0;
            f.state = s;
        }
    }
    return 1;
}

// Registers the kind by filling in the descriptor. It starts from the defaults, so a callback not
// set below keeps its default, and the kind number is stored for the rest of the game to use.
void GizFlock_Describe(int32_t kind, GizmoTypeDesc* desc) {
    *desc = GizmoType_Defaults;
    desc->typeName = "GizFlock";
    desc->prefix = "";
    desc->word = 0;
    GizKind_Flock = kind;
    GizmoTypeCallbacks& c = desc->callbacks;
    c.createManager = nullptr;
    c.flags = 0;
    c.recordCapacity = FlockSystem_capacity;
    c.registerRecords = FlockSystem_registerRecords;
    c.update = Flock_Update;
    c.draw = Flock_Draw;
    c.getName = FlockSystem_recordName;
    c.getOutput = FlockSystem_output;
    c.getOutputName = FlockSystem_outputName;
    c.getOutputCount = FlockSystem_outputCount;
    c.activate = Flock_Activate;
    c.getPosition = FlockSystem_position;
    c.progressBlock = FlockSystem_progressBlock;
    c.progressDefaults = FlockSystem_progressDefaults;
    c.storeProgress = Flock_StoreProgress;
    c.restoreProgress = Flock_RestoreProgress;
    c.createContext = FlockSystem_create;
    c.loadSection = Flock_LoadSection;
    c.saveSection = Flock_SaveSection;
}

// ---- Look-ups and run-time additions ----

FlockRecord* Flock_AddDynamic(WorldInfo* world, int32_t n) {
    FlockSystem* system = Flock_LevelSystem(world);
    if (!system || !system->dynamicFlocks || !system->dynamicCreatures || n < 1 ||
        system->dynamicFlockCount >= system->dynamicFlockCapacity)
        return nullptr;
    // Dynamic creatures are handed out back to back, so the sum of the counts is the first free
    // index. Changing the creature count of an earlier dynamic flock would make the next one
    // overlap it or leave a gap.
    int32_t used = 0;
    for (int32_t i = 0; i < system->dynamicFlockCount; ++i)
        used += system->dynamicFlocks[i].creatureCount;
    const int32_t left = system->dynamicCreatureCapacity - used;
    if (left <= 0)
        return nullptr;
    // A request is cut to what is left instead of being refused: with 50 creatures in all and 45
    // in use, asking for 10 gives 5. The caller has to read creatureCount to learn how many it
    // got.
    const int32_t count = std::min(n, left);
    FlockRecord* f = &system->dynamicFlocks[system->dynamicFlockCount++];
    *f = FlockRecord{};
    f->charType = -1;
    f->creatures = system->dynamicCreatures + used;
    f->creatureCount = uint16_t(count);
    // The slots may hold creatures of dynamic flocks dropped by Flock_RestoreProgress, so they are
    // wiped before use.
    std::memset(static_cast<void*>(f->creatures), 0, sizeof(FlockCreature) * size_t(count));
    return f;
}

// Adds an antinode with a radius that is active at once. It is refused on a level that has no
// static flocks, and when the dynamic part of the antinode table is full.
FlockAntinode* FlockAntinode_AddDynamic(WorldInfo* world, const QoVec* position, float radius) {
    FlockSystem* system = Flock_LevelSystem(world);
    if (!system || !position || system->flockCount == 0 || !system->dynamicAntinodes ||
        system->dynamicAntinodeCount >= system->dynamicAntinodeCapacity)
        return nullptr;
    FlockAntinode* n = &system->dynamicAntinodes[system->dynamicAntinodeCount++];
    *n = FlockAntinode{};
    n->position = *position;
    n->radius = radius;
    n->type = 0;
    n->flags = kFlockAntinodeActive | kFlockAntinodeDynamic;
    return n;
}

// Ignores case and looks through the static flocks first, so a static flock hides a dynamic one of
// the same name.
FlockRecord* Flock_FindByName(const char* name, WorldInfo* world) {
    FlockSystem* system = Flock_LevelSystem(world);
    if (!system || !name)
        return nullptr;
    if (FlockRecord* f = FlockSystem_findIn(system->flocks, system->flockCount, name, false))
        return f;
    return FlockSystem_findIn(system->dynamicFlocks, system->dynamicFlockCount, name, false);
}

// Unlike Flock_FindByName, this one respects case and works on the current world.
FlockRecord* Flock_FindByNameExact(const char* name) {
    FlockSystem* system = Flock_LevelSystem(WorldInfo_Current);
    if (!system || !name)
        return nullptr;
    if (FlockRecord* f = FlockSystem_findIn(system->flocks, system->flockCount, name, true))
        return f;
    return FlockSystem_findIn(system->dynamicFlocks, system->dynamicFlockCount, name, true);
}

FlockAntinode* FlockAntinode_FindByName(const char* name) {
    FlockSystem* system = Flock_LevelSystem(WorldInfo_Current);
    if (!system || !name || !system->antinodes)
        return nullptr;
    // Searches the flocks' own antinodes before the dynamic ones, respecting case.
    for (int32_t i = 0; i < system->antinodeCount; ++i)
        if (!std::strcmp(system->antinodes[i].name, name))
            return &system->antinodes[i];
    for (int32_t i = 0; system->dynamicAntinodes && i < system->dynamicAntinodeCount; ++i)
        if (!std::strcmp(system->dynamicAntinodes[i].name, name))
            return &system->dynamicAntinodes[i];
    return nullptr;
}

// Changes the active bit alone. The starts-active bit is untouched, so the next
// Flock_RestoreProgress can return one of the flocks' own antinodes to its starting state.
void FlockAntinode_SetActive(FlockAntinode* antinode, int32_t on) {
    if (!antinode)
        return;
    if (on)
        antinode->flags |= kFlockAntinodeActive;
    else
        antinode->flags &= uint8_t(~kFlockAntinodeActive);
}

// Clears the file-wide variables; a system already created keeps its tables and sizes.
void FlocksResetForTests() {
    g_flockExtraFlocks = 0;
    g_flockExtraCreatures = 0;
    g_flockExtraAntinodes = 0;
    g_flockOpenExtra = nullptr;
}
