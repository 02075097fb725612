/*
 * Hands out vehicle records from a fixed pool and loads, once, the data the vehicles share. The
 * level-loaded event reaches Vehicles_LoadData, which fills the free stack; until then
 * CreateVehicle returns null. A record moves from the free stack to the active list when a vehicle
 * is made and back when it is destroyed, so the two counts add up to kRecords after the load.
 * LevelEnd drops the vehicles and the set-ups of the current world but keeps the shared data,
 * which goes only with the manager itself.
 */
#include "game/flow/VehicleManager.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qosceneload.h"
#include "davade/qocore/qomem.h"
#include "davade/qocore/qostr.h"
#include "dovidaz/Effects/PartDefs.h"
#include "dovidaz/Effects/ParticleTypes.h"
#include "dovidaz/Framework/ThingManager.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "game/characters/CharTypes.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameFlowSeams.h"
#include "game/flow/gameflow.h"
#include "game/gameplay/ProjectileTypes.h"
#include "game/levels/LevelChange.h"
#include "game/levels/LevelPhysics.h"
#include "game/vehicles/DamageClasses.h"
#include "game/vehicles/VehicleBlocks.h"
#include "game/vehicles/VehicleController.h"
#include "game/vehicles/VehicleHitSeams.h"
#include "game/vehicles/VehicleIconSeams.h"
#include "game/vehicles/VehicleSetup.h"
#include "physics/data/pholmdata.h"
#include "physics/dynamics/pholmworld.h"

const char kVehicleSceneFile[] = "Stuff\\Vehicles\\Vehicles2.gsc";
const char kVehiclePhysicsFile[] = "Stuff\\Vehicles\\PholmVehicles";

// A name's position is its slot index, so an entry cannot be moved without changing the effect its
// slot gives. Repeated names are fine: ResolveParticleSlots looks up each slot on its own.
const char* const kVehicleParticleNames[kVehicleParticleSlots] = {
    "UNUSED",          "GREY_1",          "GREY_2",        "GREY_3",          "EXPLO_DIRT_1A",
    "EXPLO_ORAN_2B",   "BULLET_SPARK",    "BULLET_HIT",    "EXPLO_ORAN_2B",   "VEH_SAND_01",
    "VEH_MUD_01",      "VEH_GRASS_01",    "VEH_SMOKE_01",  "VEH_SNOW_01",     "VEH_WATER_SMALL",
    "VEH_LEAVES_01",   "J_L_SAND_01",     "J_L_MUD_01",    "J_L_GRASS_01",    "J_L_SMOKE_01",
    "J_L_SNOW_01",     "J_L_WATER_SMALL", "J_L_LEAVES_01", "VEH_SAND_NGT",    "VEH_MUD_NGT",
    "VEH_GRASS_NGT",   "VEH_SMOKE_NGT",   "VEH_SNOW_NGT",  "VEH_WATER_S_NGT", "VEH_LEAVES_NGT",
    "J_L_SAND_NGT",    "J_L_MUD_NGT",     "J_L_GRASS_NGT", "J_L_SMOKE_NGT",   "J_L_SNOW_NGT",
    "J_L_WATER_S_NGT", "J_L_LEAVES_NGT",  "CHROME_3",      "EXPLO_ORAN_2B",   "EXPLO_ORAN_3A",
    "EXPLO_ORAN_3B",   "EXPLO_ORAN_3C",   "VBOOST1",       "VBOOST2",         "VBOOST3",
    "RACE_SPLASH",     "MINI_03",         "MINI_03",       "MINI_03",         "VICONSPARKLEB",
    "VICONSPARKLEW",   "VICONSPARKLEJ",   "VEHICLE_DUST",  "MINI_03",         "spark6",
};

namespace {

// The group pairs that never collide while vehicles are about: 3 a chassis
// that is spawning, 2 a settled chassis, 7 a played-back one, 8 an
// aircraft.
constexpr int8_t kVehicleGroupPairs[][2] = {
    {1, 3}, {2, 3}, {6, 3}, {3, 3}, {1, 4}, {2, 4}, {6, 4}, {3, 4}, {4, 4}, {6, 5}, {8, 8}, {5, 5},
    {3, 7}, {6, 7}, {5, 7}, {4, 7}, {0, 7}, {7, 7}, {4, 8}, {6, 8}, {0, 8}, {3, 8}, {0, 8}, {7, 8},
};

// The projectile types whose rows take the vehicles' pick-up icon hooks.
constexpr int16_t kVehicleIconTypes[] = {204, 205, 206};

// The world-info record a level's set-ups are tagged with: 1 for the
// second record, else 0.
uint8_t ManagerWorldIndex() {
    // A null base or any current record other than the second gives 0, so the result always fits
    // the tags in setupWorlds.
    return WorldInfo_Base && WorldInfo_Current == WorldInfo_Base + 1 ? 1 : 0;
}

// The vehicle scene's blocks come from the framework pool; each carries its
// size in a 16-byte head so that it can go back.
void* ManagerSceneAlloc(uint32_t size, uint32_t alignment) {
    if (!g_frameworkPool || size > 0x7FFFFFF0u - 16u)
        return nullptr;
    // The lead-in is one whole alignment step of at least 16 bytes, which keeps the returned
    // pointer aligned and leaves room for the two words below it. For size 100 and alignment 4,
    // align is 16, 116 bytes are taken and the caller gets block + 16.
    const int32_t align = alignment > 16 ? int32_t(alignment) : 16;
    auto* block =
        static_cast<uint8_t*>(g_frameworkPool->AllocMem(int32_t(size + uint32_t(align)), align));
    if (!block)
        return nullptr;
    uint8_t* user = block + align;
    // ManagerSceneFree reads these two words back: the total just below the pointer, the lead-in
    // below that. Their places must match in both functions.
    reinterpret_cast<uint32_t*>(user)[-1] = size + uint32_t(align);
    reinterpret_cast<uint32_t*>(user)[-2] = uint32_t(align);
    return user;
}
void ManagerSceneFree(void* block) {
    if (!block || !g_frameworkPool)
        return;
    auto* user = static_cast<uint8_t*>(block);
    // Only a pointer made by ManagerSceneAlloc may come here, as the size and the true start of
    // the block are known from its head alone.
    const uint32_t total = reinterpret_cast<uint32_t*>(user)[-1];
    const uint32_t align = reinterpret_cast<uint32_t*>(user)[-2];
    g_frameworkPool->FreeMem(user - align, int32_t(total));
}
constexpr QoAllocDesc kManagerSceneHeap = QoAllocatorCallbacks(ManagerSceneAlloc, ManagerSceneFree);

}  // namespace

cZuboVehicleManager::cZuboVehicleManager() {
    // Cleared before Reset, which keeps the scene and buffer pointers when this bit is set.
    flags &= uint8_t(~kFlagDataLoaded);
    Reset();
}

cZuboVehicleManager::~cZuboVehicleManager() {
    DestroyAll();
    VehicleSetups_ClearCache(this);
    // The buffer is allocated with an alignment of 4, so physicsStart may lie off a 16-byte
    // boundary and is rounded up: an address ending in 0x04 becomes one ending in 0x10. The
    // release has to come before the buffer is freed below, since the scene lies inside it.
    if (physicsScene && physicsStart)  // the block sits at the 16-byte boundary of its start
        PholmData_Release(reinterpret_cast<const void*>(
            (reinterpret_cast<uintptr_t>(physicsStart) + 15) & ~uintptr_t(15)));
    QoSceneFree(vehicleScene);
    if (physicsBuffer && g_frameworkPool)
        g_frameworkPool->FreeMem(physicsBuffer, int32_t(kPhysicsBufferSize));
    // The global pointer is cleared only when it names this manager, so destroying another one
    // leaves the game's manager in place.
    if (Game_VehicleManager == this)
        Game_VehicleManager = nullptr;
}

int cZuboVehicleManager::OnEvent(int32_t eventId, FrameworkEventData*) {
    if (eventId == kFrameworkEventLevelLoaded)
        Vehicles_LoadData(this);
    return 1;
}

VehicleRecord* cZuboVehicleManager::CreateVehicle(GameObject* character, bool withoutPhysics) {
    if (!DataLoaded() || !character)
        return nullptr;
    VehicleRecord* r = AllocRecord();
    if (!r)
        return nullptr;
    // On failure the record goes straight back through FreeRecord; Vehicle_Destroy is not run on
    // it.
    if (!Vehicle_Init(r, this, character, withoutPhysics)) {
        FreeRecord(r);
        return nullptr;
    }
    if ((character->charFlags & kCharFlagPlayerControlled) && character->type &&
        (character->type->kindFlags & kCharTypeKindVehicle))
        r->state |= kVehicleStatePlayerMade;
    char line[96];
    QoSNPrintf(line, sizeof line, "vehicle %s: made\n", r->name);
    QoDebugPrint(line);
    return r;
}

bool cZuboVehicleManager::TryCreateVehicle(GameObject* character, bool withoutPhysics) {
    return CreateVehicle(character, withoutPhysics) != nullptr;
}

void cZuboVehicleManager::SetVehicleState(GameObject* character, bool withoutPhysics) {
    VehicleRecord* r = FindByCharacter(character);
    if (!r)
        return;
    // The frozen bit stands for "without physics" here. A frozen vehicle asked to be without
    // physics, or an unfrozen one asked to have it, already matches and is not remade.
    if (((r->state & kVehicleStateFrozen) != 0) == withoutPhysics)
        return;
    // After this call r is back on the free stack and must not be used. DestroyVehicle also clears
    // trackedCharacter when it is this character, and if the new vehicle cannot be made the
    // character is left with none.
    DestroyVehicle(r);
    CreateVehicle(character, withoutPhysics);
}

VehicleRecord* cZuboVehicleManager::FindByCharacter(const GameObject* character,
                                                    int32_t* index) const {
    for (uint32_t i = 0; i < activeCount; ++i)
        if (active[i] && active[i]->character == character) {
            if (index)
                *index = int32_t(i);
            return active[i];
        }
    if (index)
        *index = int32_t(activeCount);
    return nullptr;
}

void cZuboVehicleManager::DestroyVehicle(VehicleRecord* r) {
    if (!r)
        return;
    // Tracking is dropped while the record still names its character, before the teardown.
    if (trackedCharacter && trackedCharacter == r->character)
        trackedCharacter = nullptr;
    Vehicle_Destroy(r);
    FreeRecord(r);
}

void cZuboVehicleManager::DestroyAll() {
    // FreeRecord moves the last active record into the emptied place, so slot 0 holds the next one
    // to destroy: A B C becomes C B, then B, then nothing. The count taken at the start bounds the
    // loop even if a record were not removed.
    const uint32_t count = activeCount;
    for (uint32_t i = 0; i < count && activeCount > 0; ++i)
        DestroyVehicle(active[0]);
    trackedCharacter = nullptr;
}

void cZuboVehicleManager::LevelEnd() {
    // Vehicles go before the set-ups are freed, so no active record outlives the set-ups of its
    // level.
    DestroyAll();
    ReleaseLevelSetups();
    flags &= uint8_t(~kFlagNightEffects);
}

void cZuboVehicleManager::ReleaseLevelSetups() {
    // The level is taken from WorldInfo_Current, so this has to run while that still names the
    // level being left.
    const uint8_t level = ManagerWorldIndex();
    int32_t kept = 0;
    for (int32_t i = 0; i < setupCount && i < kSetupSlots; ++i) {
        if (setupWorlds[i] == level) {
            VehicleSetup_Free(setups[i]);
            continue;
        }
        // Survivors slide down in place; kept never passes i, so no unread slot is overwritten.
        // With world bytes 0, 1, 0 and level 0, slots 0 and 2 are freed, slot 1 moves to slot 0
        // and setupCount ends as 1.
        setups[kept] = setups[i];
        setupWorlds[kept] = setupWorlds[i];
        ++kept;
    }
    for (int32_t i = kept; i < kSetupSlots; ++i) {
        setups[i] = nullptr;
        setupWorlds[i] = 255;
    }
    setupCount = kept;
}

VehicleRecord* cZuboVehicleManager::AllocRecord() {
    if (freeCount < 1 || activeCount >= uint32_t(kRecords))
        return nullptr;
    // The free stack is last in, first out: the record freed most recently is the next one handed
    // out.
    VehicleRecord* r = freeStack[--freeCount];
    freeStack[freeCount] = nullptr;
    active[activeCount++] = r;
    return r;
}

int32_t cZuboVehicleManager::FreeRecord(VehicleRecord* r) {
    int32_t index = 0;
    // A record that is not active is refused here, so freeing one twice cannot put it on the free
    // stack twice.
    if (!r || !FindActiveIndex(r, &index))
        return int32_t(activeCount);
    r->state &= uint8_t(~kVehicleStateInUse);
    if (freeCount < kRecords)
        freeStack[freeCount++] = r;
    // The last record fills the gap, which keeps the list dense but changes its order. A loop that
    // destroys records while walking upwards must look at the same index again. When the record is
    // itself the last, it is copied onto itself and then cleared.
    active[index] = active[activeCount - 1];
    active[--activeCount] = nullptr;
    return int32_t(activeCount);
}

bool cZuboVehicleManager::FindActiveIndex(const VehicleRecord* r, int32_t* index) const {
    // *index is written only on success, unlike in FindByCharacter, which also sets it on a miss.
    for (uint32_t i = 0; i < activeCount; ++i)
        if (active[i] == r) {
            *index = int32_t(i);
            return true;
        }
    return false;
}

void cZuboVehicleManager::Reset() {
    flags &= uint8_t(~kFlagNightEffects);
    clock = 0.0f;
    trackedCharacter = nullptr;
    // A level start keeps the data loaded once (the scene the wheels are
    // drawn with and the physics buffer); dropping them would lose both while
    // the manager still counts them as loaded.
    if (flags & kFlagDataLoaded)
        return;
    vehicleScene = nullptr;
    physicsVehiclesLoaded = 0;
    physicsBuffer = physicsBufferEnd = physicsCursor = physicsStart = nullptr;
}

bool cZuboVehicleManager::FindSpecial(QoHSpecial* handle, const char* name) const {
    if (!handle || !name || !vehicleScene)
        return false;
    if (QoSpecialFind(vehicleScene, handle, name))
        return true;
    // The exact name is tried first, so it wins when both exist. The buffer holds 79 characters,
    // and a longer name is looked up cut short.
    char alt[80];
    QoSNPrintf(alt, sizeof alt, "%s1", name);
    return QoSpecialFind(vehicleScene, handle, alt) != 0;
}

void cZuboVehicleManager::SetCollisionGroups() {
    // The pairs are switched off in the current level's physics world only, so another world needs
    // its own call.
    PholmWorld* world = WorldInfo_PhysicsWorld(WorldInfo_Current);
    if (!world)
        return;
    for (const auto& pair : kVehicleGroupPairs)
        world->DisableGroupPair(pair[0], pair[1]);
}

void cZuboVehicleManager::ResolveParticleSlots() {
    if (flags & kFlagParticlesResolved)
        return;
    for (int32_t i = 0; i < kVehicleParticleSlots; ++i) {
        VehicleParticleSlot& s = particleSlots[i];
        // Debris parts are searched first, so a name found in both tables becomes a part.
        const int32_t part = Parts_FindByName(kVehicleParticleNames[i]);
        if (part >= 0) {
            s.index = int16_t(part);
            s.isPart = 1;
            continue;
        }
        s.index = int16_t(Particles_FindType(kVehicleParticleNames[i]));
        s.isPart = 0;
    }
    // Set even when some names were not found; those slots are not looked up again while the bit
    // stays set.
    flags |= kFlagParticlesResolved;
}

void cZuboVehicleManager::BreakArmour(GameObject* character) {
    if (!character || !(character->status & kCharStatusArmour))
        return;
    // The bit is cleared even when the character has no vehicle. A second call then stops at the
    // test above, so one armour asks for one sparkle.
    character->status &= uint8_t(~kCharStatusArmour);
    if (VehicleRecord* r = FindByCharacter(character))
        r->flags3 |= kVehicleFlags3ArmourSparkle;
}

void Vehicles_SetVehicleState(GameObject* character, bool withoutPhysics) {
    if (Game_VehicleManager)
        Game_VehicleManager->SetVehicleState(character, withoutPhysics);
}

void Vehicles_LoadData(cZuboVehicleManager* m) {
    if (!m || m->DataLoaded())
        return;
    // The physics buffer: without it nothing of the data loads.
    if (!m->physicsBuffer) {
        void* block = g_frameworkPool ? g_frameworkPool->AllocMem(
                                            int32_t(cZuboVehicleManager::kPhysicsBufferSize), 4)
                                      : nullptr;
        if (!block) {
            // The loaded bit is still clear on this path, so the next level-loaded event tries
            // again.
            QoWarning("vehicle data: no memory for the physics buffer; vehicles stay unmade");
            return;
        }
        m->physicsBuffer = m->physicsCursor = static_cast<uint8_t*>(block);
        m->physicsBufferEnd = m->physicsBuffer + cZuboVehicleManager::kPhysicsBufferSize;
    }
    // The vehicle scene, in the framework pool.
    if (!m->vehicleScene) {
        // A missing scene only warns: the load goes on and the data counts as loaded, so it is not
        // tried again. FindSpecial then fails for every name.
        m->vehicleScene = QoSceneLoadNamed(kVehicleSceneFile, &kManagerSceneHeap);
        if (!m->vehicleScene)
            QoWarning("vehicle data: %s did not load", kVehicleSceneFile);
    }
    // The physics vehicle scene.
    if (m->physicsStart)
        m->physicsCursor = m->physicsStart;
    // Remembers where the physics data begins, both for rewinding the cursor above and for the
    // release in the destructor.
    m->physicsStart = m->physicsCursor;
    if (!m->physicsVehiclesLoaded) {
        // The loader is called until it returns a scene, at most 17 times, and each call gets the
        // cursor as the one before left it. Failure warns and does not stop the load.
        for (int32_t call = 0; call < 17 && !m->physicsVehiclesLoaded; ++call) {
            m->physicsScene = PholmData_LoadBesideScene(kVehiclePhysicsFile, &m->physicsCursor,
                                                        m->physicsBufferEnd);
            m->physicsVehiclesLoaded = m->physicsScene ? 1 : 0;
        }
        if (!m->physicsVehiclesLoaded)
            QoWarning("vehicle data: %s.phm did not load", kVehiclePhysicsFile);
    }
    DamageClasses_Load();
    // The pool is rebuilt from nothing, without destroying active vehicles; that holds because
    // CreateVehicle makes none before the loaded bit is set. records[31] ends on top of the stack
    // and is handed out first.
    m->activeCount = 0;
    m->freeCount = cZuboVehicleManager::kRecords;
    for (int32_t i = 0; i < cZuboVehicleManager::kRecords; ++i) {
        m->active[i] = nullptr;
        m->freeStack[i] = &m->records[i];
    }
    SuspensionCurves_Update();
    // Clearing the resolved bit makes the next ResolveParticleSlots look the names up again.
    m->flags = uint8_t((m->flags | cZuboVehicleManager::kFlagDataLoaded) &
                       ~cZuboVehicleManager::kFlagParticlesResolved);
    for (int16_t type : kVehicleIconTypes)
        ProjectileTypes_SetCallbacks(type, VehicleIcon_OnHit, VehicleIcon_Update);
    VehicleSetups_ClearCache(m);
    char line[96];
    QoSNPrintf(line, sizeof line, "vehicle data: loaded (scene %s, physics %s)\n",
               m->vehicleScene ? "yes" : "no", m->physicsVehiclesLoaded ? "yes" : "no");
    QoDebugPrint(line);
}

cZuboVehicleManager* cZuboVehicleManager_Create() {
    auto* manager = new cZuboVehicleManager;
    // Game_VehicleManager is not set here; Vehicles_SetVehicleState does nothing while it is null.
    if (manager && g_thingMetaManager && g_thingMetaManager->globalManager)
        g_thingMetaManager->globalManager->AddThing(manager);
    return manager;
}
