// The vehicle manager: the framework thing of game variants 2 and 3 that
// owns the run-time records of up to 32 vehicles and loads the shared
// vehicle data on the first level load. The vehicles' behaviour, which fills
// and uses the records, is the vehicles' own (game/vehicles/).
#pragma once

#include "davade/qomath/qotypes.h"
#include "dovidaz/Framework/BaseThing.h"
#include "game/vehicles/VehicleSeams.h"

#include <cstdint>

struct VehicleSetup;
struct WorldInfo;

// The settings of a vehicle slot.
struct VehicleSettings {
    QoVec4 position = {0.0f, 0.0f, 0.0f, 1.0f};
    QoVec4 secondVector = {0.0f, 0.0f, 0.0f, 1.0f};
    float angle = 89.38889f;
    int32_t words[2] = {};
    float valueA = 5.0f;
    float valueB = 1.0f;
    uint8_t flags = 0;  // six flag bits
    int32_t word = 0;
    uint8_t moreFlags = 0;  // seven flag bits
};

// The transform of one part of a vehicle.
struct VehiclePartTransform {
    QoMtx matrix = {{{1.0f, 0.0f, 0.0f, 0.0f},
                     {0.0f, 1.0f, 0.0f, 0.0f},
                     {0.0f, 0.0f, 1.0f, 0.0f},
                     {0.0f, 0.0f, 0.0f, 1.0f}}};
    uint8_t flags = 0;  // two flag bits
    int32_t word = 0;
    float scale = 1.0f;
};

// The run-time record of one vehicle. Construction sets the defaults below,
// then has the vehicles set up the four sub-records and reset the slot.
struct VehicleSlot {
    static constexpr int32_t kParts = 24;
    static constexpr int32_t kSubRecords = 4;

    VehicleSlot();
    VehicleSlot(const VehicleSlot&) = delete;
    VehicleSlot& operator=(const VehicleSlot&) = delete;

    int32_t stateWords[2] = {};
    uint8_t flags = 0;  // low five bits: the slot's state bits
    VehicleSettings settings;
    int16_t shortWords[2] = {};
    uint8_t block[60] = {};
    VehiclePartTransform parts[kParts];
    VehicleSubRecord subRecords[kSubRecords];
    uint8_t lastFlags = 0;  // bit 0 cleared at construction
};

// An entry of the vehicle table.
struct VehicleTableEntry {
    int32_t kind = 55;
    int32_t index = -1;
    int32_t words[2] = {};
    int16_t shortWord = 0;
};

class alignas(16) cZuboVehicleManager : public BaseThing {
public:
    FRAMEWORK_CLASS_ALLOCATION(cZuboVehicleManager, g_frameworkPool)

    static constexpr int32_t kSlots = 32;
    static constexpr int32_t kTableEntries = 64;
    static constexpr uint8_t kFlagDataLoaded = 0x01;

    // Every slot and table entry to its defaults, then the vehicles' own
    // set-up of the table.
    cZuboVehicleManager();
    // Frees the cached set-ups.
    ~cZuboVehicleManager() override;

    const char* GetName() const override { return "cZuboVehicleManager"; }
    // The level-loaded event loads the vehicle data once, for the world of
    // the level's thing manager; every event is answered with 1.
    int OnEvent(int32_t eventId, FrameworkEventData* data) override;
    void Update(int32_t, ThingUpdateData*) override {}
    void Render(int32_t, FrameworkEventData*) override {}

    // Loads the vehicle data unless it is loaded already.
    void LoadVehicleData(WorldInfo* world);
    bool DataLoaded() const { return (flags & kFlagDataLoaded) != 0; }

    uint8_t flags = 0;  // kFlagDataLoaded and further state bits
    int32_t state[6] = {};
    int32_t stateWord = 0;
    VehicleSlot slots[kSlots];
    VehicleTableEntry table[kTableEntries];
    int32_t lastWord = 0;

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
};

// Makes the vehicle manager from the framework pool and adds it to the
// Global thing manager (when there is one); null, with nothing added, when
// the pool cannot supply it. Main thread only: the main thread walks the
// Global manager's list every frame.
cZuboVehicleManager* cZuboVehicleManager_Create();
