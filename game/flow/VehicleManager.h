// The vehicle manager: the framework thing of game variants 2 and 3 that
// owns the run-time records of up to 32 vehicles and loads the shared
// vehicle data on the first level load. The vehicles' behaviour, which fills
// and uses the records, is the vehicles' own (game/vehicles/).
#pragma once

#include "davade/qomath/qotypes.h"
#include "dovidaz/Framework/BaseThing.h"
#include "game/vehicles/VehicleRecord.h"

#include <cstdint>

struct GameObject;
struct PholmDataHeader;
struct QoScene;
struct VehicleSetup;

// A particle slot of the vehicle effects: a debris part definition or a
// particle type, -1 when the name is in neither.
struct VehicleParticleSlot {
    int16_t index = -1;
    uint8_t isPart = 0;  // bit 0: index names a debris part definition
};

// An emitter kept running while its owner refreshes it every frame.
struct LingeringEmitterSlot {
    int32_t emitter = -1;  // continuous emitter handle, -1 none
    uintptr_t key = 0;
    const VehicleParticleSlot* slotRef = nullptr;
    int16_t framesLeft = 0;
};
struct LingeringEmitterTable {
    static constexpr int32_t kSlots = 64;
    int32_t count = 0;
    LingeringEmitterSlot slots[kSlots];
};

constexpr int32_t kVehicleParticleSlots = 55;
// The names of the particle slots, by slot.
extern const char* const kVehicleParticleNames[kVehicleParticleSlots];

class alignas(16) cZuboVehicleManager : public BaseThing {
public:
    FRAMEWORK_CLASS_ALLOCATION(cZuboVehicleManager, g_frameworkPool)

    static constexpr int32_t kRecords = 32;
    static constexpr uint8_t kFlagDataLoaded = 0x01;
    static constexpr uint8_t kFlagParticlesResolved = 0x08;
    static constexpr uint8_t kFlagNightEffects = 0x10;
    static constexpr uint32_t kPhysicsBufferSize = 0x18000;

    // Every record constructed and cleared, the emitter table empty, not
    // loaded, then Reset.
    cZuboVehicleManager();
    // Frees the cached set-ups and the physics buffer.
    ~cZuboVehicleManager() override;

    const char* GetName() const override { return "cZuboVehicleManager"; }
    // The level-loaded event runs Vehicles_LoadData (which does nothing
    // once the data is loaded); every event is answered with 1.
    int OnEvent(int32_t eventId, FrameworkEventData* data) override;
    void Update(int32_t, ThingUpdateData*) override {}
    void Render(int32_t, FrameworkEventData*) override {}

    bool DataLoaded() const { return (flags & kFlagDataLoaded) != 0; }

    // ---- Records ---------------------------------------------------------------
    // A new record for the character, or null (not loaded, none free, or
    // Vehicle_Init failed: the record goes back to the free stack).
    VehicleRecord* CreateVehicle(GameObject* character, bool withoutPhysics);
    bool TryCreateVehicle(GameObject* character, bool withoutPhysics);
    // Remakes the character's vehicle with or without physics when that
    // differs from what it has; nothing when it has none.
    void SetVehicleState(GameObject* character, bool withoutPhysics);
    // The first active record of the character (its index in `active` in
    // *index), or null (index activeCount).
    VehicleRecord* FindByCharacter(const GameObject* character, int32_t* index = nullptr) const;
    void DestroyVehicle(VehicleRecord* record);
    void DestroyAll();
    // Leaving a level: every vehicle, the level's set-ups, the night bit.
    void LevelEnd();
    // Frees the cached set-ups of the current world-info record.
    void ReleaseLevelSetups();
    VehicleRecord* AllocRecord();
    // Returns the new activeCount; a record not active is left alone.
    int32_t FreeRecord(VehicleRecord* record);
    void Reset();
    // The special of that name in the vehicle scene, or of the name with
    // "1" appended.
    bool FindSpecial(QoHSpecial* handle, const char* name) const;
    void SetCollisionGroups();
    void ResolveParticleSlots();
    // The record's index in `active` (false when it is not active).
    bool FindActiveIndex(const VehicleRecord* record, int32_t* index) const;
    // The character side of destruction.
    void RestoreCharacter(VehicleRecord* record);
    // Breaks the armour of the character (its armour bit cleared, the
    // record's armour-break sparkle requested); nothing without armour.
    void BreakArmour(GameObject* character);

    // ---- The frame ---------------------------------------------------------------
    // Once a frame from the level update: the clock, the particle slots, the
    // lingering emitters and the vehicle sounds, every vehicle's frame, the
    // removal of the stale ones, the contacts cleared and the tracked
    // vehicle marked.
    void UpdateVehicles();
    // Keeps the vehicle sounds' samples loaded.
    void MarkVehicleSounds();
    void UpdateTrackedVehicle();

    // ---- Drawing and effects ------------------------------------------------------
    // Once a frame from the level draw: every active vehicle's parts and
    // effects, in order; nothing before the data is loaded.
    void DrawVehicles();
    // The particle slot of that index (null outside the table).
    const VehicleParticleSlot* ParticleSlot(int32_t index) const;
    void StartEffect(int32_t index, const QoVec* position, float scale);
    void EmitEffectWithVelocity(int32_t index, const QoVec* position, const QoVec* velocity,
                                float rate, float frameTime, float scale);
    // A debris-part slot spawns its part once; a particle type emits
    // `amount` per second for dt.
    void SpawnEffect(int32_t index, const QoVec* position, float amount, float dt, float scale);
    // The river-current strength and the character's vehicle's spline (the
    // current level's spline of that name; null clears it).
    void SetSpline(GameObject* character, const char* splineName, float strength);

    // ---- Services by character (nothing, 0 or false without a vehicle) --------
    int32_t GetActivePowerUp(const GameObject* character) const;
    bool IsReversing(const GameObject* character) const;
    bool IsCrashed(const GameObject* character) const;
    bool IsSubmerged(const GameObject* character);
    // The world spheres: their centres, radii and flags; returns their count.
    int32_t GetShapes(const GameObject* character, const QoVec4** centres, float* radii,
                      uint32_t* shapeFlags);
    void MarkForRemoval(const GameObject* character);
    // The vehicle character's death: the respawn cost of a character that is
    // no player's, then the vehicle marked for removal.
    void PayRespawnCost(GameObject* character);
    void SetJumpLocked(const GameObject* character, bool locked);
    void RestoreRespawnable(GameObject* character);
    // A speed of 0 leaves the base top speed as it is.
    void SetBaseMaxSpeed(const GameObject* character, float speed);
    void DrawRecordedParts(const GameObject* character, const struct VehiclePoseRecord* block);
    // The record's index in `active`, 0 when it is not there.
    int32_t IndexOf(const VehicleRecord* record) const;
    void TickEmitters();
    void ClearContacts();
    // Every ground, splash and landing effect in its night form, or not.
    void SetNightEffects(bool on);

    // ---- Fields ------------------------------------------------------------------
    uint8_t flags = 0;
    QoScene* vehicleScene = nullptr;
    int32_t physicsVehiclesLoaded = 0;
    uint8_t* physicsBuffer = nullptr;
    uint8_t* physicsBufferEnd = nullptr;
    uint8_t* physicsCursor = nullptr;
    uint8_t* physicsStart = nullptr;
    float clock = 0.0f;
    VehicleRecord records[kRecords];
    VehicleParticleSlot particleSlots[kVehicleParticleSlots];
    uint32_t activeCount = 0;
    int32_t freeCount = 0;
    VehicleRecord* active[kRecords] = {};
    VehicleRecord* freeStack[kRecords] = {};

    // The vehicle set-up cache (game/vehicles/VehicleSetup.h): the set-ups in
    // use fill the first setupCount slots; each slot's byte is the index of
    // the world-info record that was loading, or current, when the set-up
    // was read (255 a free slot).
    static constexpr int32_t kSetupSlots = 32;
    int32_t setupCount = 0;
    VehicleSetup* setups[kSetupSlots] = {};
    uint8_t setupWorlds[kSetupSlots] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                                        255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                                        255, 255, 255, 255, 255, 255, 255, 255, 255, 255};

    LingeringEmitterTable lingeringEmitters;
    GameObject* trackedCharacter = nullptr;
    // The prepared physics vehicle scene (in physicsBuffer), null none.
    const PholmDataHeader* physicsScene = nullptr;
};

// Makes the vehicle manager from the framework pool and adds it to the
// Global thing manager (when there is one); null, with nothing added, when
// the pool cannot supply it. Main thread only: the main thread walks the
// Global manager's list every frame.
cZuboVehicleManager* cZuboVehicleManager_Create();

// Loads the data every vehicle shares, once: the physics buffer, the vehicle
// scene, the physics vehicle scene, the damage classes, the free stack of
// records, the suspension curves, the projectile icon hooks and an empty
// set-up cache. Nothing for null or a manager already loaded; without the
// physics buffer the data stays unloaded.
void Vehicles_LoadData(cZuboVehicleManager* manager);
// cZuboVehicleManager::SetVehicleState through the game's manager.
void Vehicles_SetVehicleState(GameObject* character, bool withoutPhysics);

// The files the vehicle data is read from.
extern const char kVehicleSceneFile[];    // "Stuff\Vehicles\Vehicles2.gsc"
extern const char kVehiclePhysicsFile[];  // "Stuff\Vehicles\PholmVehicles"
