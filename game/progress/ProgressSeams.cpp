/*
 * Holds the mission, arcade and collection state the top level reads, with most steps reduced to a
 * seam log entry. Updating the specials does real work: it advances the world's own list, then the
 * lists of its borrowed sets. Character availability is delegated to a hook that others install.
 */
#include "game/progress/ProgressSeams.h"

#include "davade/qocore/qoseams.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/LevelProp.h"
#include "game/levels/LevelBorrow.h"
#include "game/progress/BoltAssist.h"

constinit MissionState Mission_Global = {};

MissionState* Mission_GetActive() { return Mission_Global.active ? &Mission_Global : nullptr; }
constinit uint8_t Arcade_On = 0;
constinit int32_t Arcade_Scores[2] = {};

// Null selects the global state, so Mission_GetActive answers null after such a call. Any other
// state is cleared without touching the global one.
void Mission_Clear(MissionState* mission) {
    MissionState* state = mission ? mission : &Mission_Global;
    *state = MissionState{};
}

// The step's name is both the function defined and, through #name, the text logged, so the two
// cannot drift apart. Parameters are given as types only because the bodies ignore them.
#define PROGRESSSEAMS_STEP(name, ...) \
    void name(__VA_ARGS__) { QoSeamCall(#name); }
PROGRESSSEAMS_STEP(ArcadeManager_Reset)
PROGRESSSEAMS_STEP(Collection_ResetCounters)
PROGRESSSEAMS_STEP(Collection_ResetCounterWord)
PROGRESSSEAMS_STEP(Collection_Steps)
PROGRESSSEAMS_STEP(AreaProgress_Save, int32_t)
PROGRESSSEAMS_STEP(CurioPlatforms_Refresh, int32_t, int32_t, int32_t)
PROGRESSSEAMS_STEP(CurioPlatforms_Update, WorldInfo*)
PROGRESSSEAMS_STEP(CurioCounters_Update, WorldInfo*)
PROGRESSSEAMS_STEP(Grabbers_Update)
PROGRESSSEAMS_STEP(Detonators_Update)
#undef PROGRESSSEAMS_STEP

void SpecialsList_Update(WorldInfo* world, float dt) {
    // A null world gives a null list here and null sets below, so both updates are skipped without
    // an early return.
    if (auto* list = world ? static_cast<ZuboSpecialList*>(world->specialList) : nullptr)
        list->Update(dt);
    // The borrowed level sets keep lists of their own.
    auto* sets = world ? static_cast<ZuboSetCollection*>(world->zuboSets) : nullptr;
    // A node may lack a set, and a set may lack specials; such nodes are passed over and the walk
    // goes on.
    for (ZuboSetNode* node = sets ? sets->sets.Head() : nullptr; node; node = node->Next())
        if (node->set && node->set->specials)
            node->set->specials->Update(dt);
}

constinit CollectionAvailableFn Collection_AvailableHook = nullptr;

// The hook is tested first, so without one every character reads as unavailable.
bool Collection_IsCharacterAvailable(int32_t character) {
    return Collection_AvailableHook && Collection_AvailableHook(character);
}

void ProgressSeamsResetForTests() {
    Collection_AvailableHook = nullptr;
    Mission_Global = MissionState{};
    Arcade_On = 0;
    Arcade_Scores[0] = Arcade_Scores[1] = 0;
}

void Hub_LoadAndFixUpCurios(WorldInfo*) { QoSeamCall("Hub_LoadAndFixUpCurios"); }
void Curio_Load(WorldInfo*, int32_t) { QoSeamCall("Curio_Load"); }
void CharacterCurios_Load(WorldInfo*) { QoSeamCall("CharacterCurios_Load"); }

void Mission_Update(MissionState*) { QoSeamCall("Mission_Update"); }
