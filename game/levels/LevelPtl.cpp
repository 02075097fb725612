/*
 * Loads, reports on and releases a level's particle library, debris set and part file. The slot
 * that Particles_Load stores in the world goes first to the debris set-up and later, through
 * LoadPartFile, to the part reader, so the library has to be loaded before the part file is read.
 * The part file itself is read in two steps joined by the world's partFileWaits flag.
 * LoadPartFile, LevelParts_Report and LevelParts_Release share the frame count and the counter
 * snapshot below.
 */
#include "game/levels/LevelPtl.h"

#include "davade/pc/qoreport.h"
#include "davade/qofile/qofile.h"
#include "dovidaz/Effects/FlyingParts.h"
#include "dovidaz/Effects/PartDefs.h"
#include "dovidaz/Effects/PartSpawners.h"
#include "dovidaz/Effects/ParticleTypes.h"
#include "dovidaz/Effects/PtlLibrary.h"
#include "dovidaz/Effects/PtlLoadSeams.h"
#include "game/flow/gameflow.h"
#include "game/levels/LevelPhysics.h"

#include <cstdio>

namespace {

constexpr int32_t kLevelPartsReportFrame = 300;
// LoadPartFile restarts this at 0 after a successful read; while it is negative, LevelParts_Report
// returns without counting.
constinit int32_t g_levelPartsFrames = -1;           // frames since the part file, -1 none
constinit FlyingPartCounts g_levelPartsCounts = {};  // the pool's counts then

}  // namespace

void Particles_Load(WorldInfo* world) {
    if (!world)
        return;
    world->particleSlot = -1;
    char file[sizeof world->levelPath + 8];
    const int32_t n = std::snprintf(file, sizeof file, "%s.ptl", world->levelPath);
    // snprintf returns the length it wanted, without the terminator, so n equal to the buffer size
    // already means a cut-off name, which is not looked up.
    if (n > 0 && n < int32_t(sizeof file) && QoFileExists(file)) {
        world->particleSlot = Particles_LoadLibrary(file, 1, world->levelScene);
        char line[sizeof file + 96];
        std::snprintf(line, sizeof line,
                      "particle library %s: slot %d, %d types, %d placed emitters\n", file,
                      int(world->particleSlot), int(Particles_SlotTypeCount(world->particleSlot)),
                      int(Particles_SlotPlacedCount(world->particleSlot)));
        QoDebugPrint(line);
    }
    // This stands outside the block above because the debris set-up also runs for a level without
    // a library, then with slot -1.
    world->debrisSet = InitGameDebris(&world->arenaCursor, &world->arenaEnd, world->particleSlot);
}

void Particles_Unload(WorldInfo* world) {
    if (!world)
        return;
    if (world->particleSlot != -1) {
        // The slot's placed emitters are stopped while their library is still loaded.
        Particles_StopSlotPlaced(world->particleSlot);
        Particles_UnloadLibrary(world->particleSlot);
    }
    // With the slot at -1, a later Particles_Free skips the library and frees only the debris set.
    world->particleSlot = -1;
    GameDebris_ReleaseBuffer();
}

void Particles_Free(WorldInfo* world) {
    if (!world)
        return;
    GameDebris_Free(world->debrisSet);
    world->debrisSet = nullptr;
    if (world->particleSlot != -1)
        Particles_UnloadLibrary(world->particleSlot);
    world->particleSlot = -1;
    // The general and character libraries belong to the permanent data: they
    // stay for the next level.
}

void PartFile_Log(const char* file, int32_t set) {
    int32_t defs = 0, spawners = 0, missing = 0;
    for (const PartDef& d : PartDefTable) {
        // The definition table holds the rows of every set, so unnamed rows and those of other
        // sets are passed over.
        if (!d.name[0] || d.set != set)
            continue;
        ++defs;
        for (int16_t instance : d.instances)
            missing += instance == kPartInstanceNotFound ? 1 : 0;
    }
    for (const PartSpawner& r : PartSpawnerRows)
        spawners += r.def != -1 && r.set == set ? 1 : 0;
    char line[256];
    std::snprintf(line, sizeof line,
                  "part file %s: set %d, %d definitions, %d instances not found, %d spawners\n",
                  file, int(set), int(defs), int(missing), int(spawners));
    QoDebugPrint(line);
}

void LoadPartFile(WorldInfo* world, const char* file) {
    if (!world || !file)
        return;
    // Both early returns below rely on this: a missing file leaves the world with no set, and
    // LevelParts_Release then has none to unload.
    world->partSet = -1;
    // The flying parts of every set collide with the level's world and
    // copy their lights from its light table.
    Parts_SetCollisionWorld(WorldInfo_PhysicsWorld(world), 0, 0);
    Parts_SetLightTable(world->rtlTable);
    if (!QoFileExists(file))
        return;
    // The library is named before the read, so that the particle names in the file can be found in
    // it.
    Parts_SetParticleLibrary(world->particleSlot);
    world->partSet = Parts_ReadPartFileWithScene(file, 1, world->levelScene);
    if (world->partSet == -1) {
        QoWarning("Part file \"%s\" refused", file);
        return;
    }
    Parts_ActivateSet(world->partSet);
    Parts_SetBodyScene(world->partSet, world->levelScene);
    PartFile_Log(file, world->partSet);
    g_levelPartsFrames = 0;
    // The counters are copied, not cleared; the report subtracts this copy, so 120 parts made now
    // against 50 here gives 70.
    g_levelPartsCounts = Parts_Counts;
}

void LevelParts_MarkForStart(WorldInfo* world) {
    if (!world)
        return;
    world->partSet = -1;
    world->partFileWaits = 1;
}

void LevelParts_Start(WorldInfo* world) {
    if (!world || !world->partFileWaits)
        return;
    // Cleared before the read, so a second start does nothing until the level is marked again.
    world->partFileWaits = 0;
    char file[160];
    std::snprintf(file, sizeof(file), "%s.par", world->levelPath);
    LoadPartFile(world, file);
}

void LevelParts_Report() {
    // The count rises before the comparison: from 0, the 300th call reaches 300 and logs, and
    // later calls go past it and stay silent.
    if (g_levelPartsFrames < 0 || ++g_levelPartsFrames != kLevelPartsReportFrame)
        return;
    const FlyingPartCounts& now = Parts_Counts;
    const FlyingPartCounts& then = g_levelPartsCounts;
    char line[200];
    std::snprintf(line, sizeof line,
                  "flying parts after %d frames: %d made, %d bounces, %d came to rest, %d "
                  "live, %d spawners\n",
                  int(kLevelPartsReportFrame), int(now.made - then.made),
                  int(now.bounces - then.bounces), int(now.rests - then.rests),
                  int(Parts_CountLive()), int(Parts_CountSpawners()));
    QoDebugPrint(line);
}

void LevelParts_Release(WorldInfo* world) {
    // Done ahead of the null check, so the pending report is dropped even without a world.
    g_levelPartsFrames = -1;
    if (!world)
        return;
    world->partFileWaits = 0;
    // These three run even when no level set was read, since LoadPartFile hands over the collision
    // world and light table before it looks for the file.
    Parts_ReleaseBodies();
    Parts_SetLightTable(nullptr);
    Parts_SetCollisionWorld(nullptr, 0, 0);
    if (world->partSet == -1)
        return;
    Parts_DeactivateSet(world->partSet);
    Parts_UnloadSet(world->partSet);
    world->partSet = -1;
}

void Particles_SetTypeEnabled(const char* name, int32_t on) {
    const int32_t index = Particles_FindType(name);
    if (on)
        Particles_SetTypeStateOn(index);
    else
        Particles_SetTypeStateOff(index);
}

void LevelPtlResetForTests() {
    PtlLoadSeamsResetForTests();
    // The snapshot can keep its old values, as it is not read while the count is -1.
    g_levelPartsFrames = -1;
}
