/*
 * Builds a small world for running the character tick and takes it down again. The constructor
 * resets the shared globals, then points them at the kit's own records, type and area. A test
 * shapes a record with Fresh followed by Creature or Party, and steps the world with Frame. Since
 * the state lives in globals, only one kit can be in use at a time: a second would repoint
 * GameObjects, and the end of either clears it.
 */
#include "game/characters/tests/tickkit.h"

#include "davade/qocore/qoseams.h"
#include "dovidaz/Effects/BeamEffectSeams.h"
#include "game/builder/BuilderCameraSeams.h"
#include "game/builder/BuilderSeams.h"
#include "game/characters/BlastApplySeams.h"
#include "game/characters/CharAbilityStandIns.h"
#include "game/characters/CharActionHandlers.h"
#include "game/characters/CharChangeSeams.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharControlShared.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharMotion.h"
#include "game/characters/CharPlacement.h"
#include "game/characters/CharResetSeams.h"
#include "game/characters/CharTick.h"
#include "game/characters/CharTickSeams.h"
#include "game/characters/Cheats.h"
#include "game/characters/GameObjects.h"
#include "game/characters/PlayerSlots.h"
#include "game/flow/CharFrameCamSeams.h"
#include "game/flow/GameCamera.h"
#include "game/flow/GameFlags.h"
#include "game/framework/CharViewSeams.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/gizmokinds/pickups/PickupCollect.h"
#include "game/interactions/CharActionInteractSeams.h"
#include "game/interactions/InteractionSeams.h"
#include "game/interactions/TakeOverSeams.h"
#include "game/levels/CharWorldHookSeams.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/ZoneVisibilitySeams.h"
#include "game/levels/leveldata.h"
#include "game/progress/ProgressSeams.h"

namespace {

CheatRecord TickKitAdaptiveRecord = {"CHEAT_ADAPTIVE_DIFFICULTY", nullptr, 0, 0};
// One real entry and a closing one whose record is null.
CheatEntry TickKitExtras[2];

// Looks only at the sign of z and ignores the second argument: z = -2 gives 1, while z = 0 or 10
// gives 0. Tests choose the answer by where they place a character.
int32_t TickKitCull(const QoVec* centre, float) { return centre->z < 0.0f ? 1 : 0; }

// Used by both constructor and destructor, so a kit starts clean even after a test that left
// globals changed.
void TickKitResetAll() {
    QoSeamsResetForTests();
    CharTickResetForTests();
    CharTickSeamsResetForTests();
    InteractionSeamsResetForTests();
    PickupCollectResetForTests();
    CharFrameCamSeamsResetForTests();
    CharViewSeamsResetForTests();
    CharChangeSeamsResetForTests();
    CharResetSeamsResetForTests();
    TakeOverSeamsResetForTests();
    BlastApplySeamsResetForTests();
    CharMotionResetForTests();
    CharContextIdsResetForTests();
    PlayerSlotsResetForTests();
    GameObjectsResetForTests();
    LevelSeamsResetForTests();
    GameFlagsResetForTests();
    ProgressSeamsResetForTests();
    BuilderCameraSeamsResetForTests();
    CheatsResetForTests();
    BuilderSeamsResetForTests();
    CharAbilityStandInsResetForTests();
    CharActionHandlersResetForTests();
    CharActionInteractSeamsResetForTests();
    CharWorldHookSeamsResetForTests();
    CharControlSharedResetForTests();
    CharInteractionsResetForTests();
    BeamEffectSeamsResetForTests();
    Mission_Clear(nullptr);
    Cheats_VehicleArea = 0;
    Level_ZoneVisibility = nullptr;
    Level_ZoneCount = 0;
    GameCam_Main = GameCamera{};
    GameFrameTime = 0.0f;
    Game_Pads = nullptr;  // the control step reads the players' pads
}

}  // namespace

TickKit::TickKit() {
    TickKitResetAll();
    // Has to follow the reset above, which also resets the context ids.
    CharContextIds_SetAll();
    chars = std::make_unique<GameObject[]>(kChars);
    GameObjects = chars.get();
    NumGameObjects = kChars;
    // The two tables pair up by index: 60 with 6, 40 with 4, 20 with 3 and 10 with 2.
    static constexpr float kBands[4] = {60.0f, 40.0f, 20.0f, 10.0f};
    static constexpr uint8_t kSteps[4] = {6, 4, 3, 2};
    for (int32_t i = 0; i < 4; ++i) {
        data.timeBaseTimes[i] = kBands[i];
        data.timeBaseSteps[i] = kSteps[i];
    }
    type.gameData = &data;
    type.defaults[4] = 1.0f;
    for (int32_t i = 0; i < kChars; ++i)
        Fresh(i);
    Areas_List = &area;
    Areas_Count = 1;
    currentAreaIndex = 0;
    GameCam_CullHook = TickKitCull;
}

// The global pointers are cleared here because the record array is freed with the members, right
// after this body ends.
TickKit::~TickKit() {
    GameObjects = nullptr;
    NumGameObjects = 0;
    Areas_List = nullptr;
    Areas_Count = 0;
    TickKitResetAll();
}

// Blanks the record but not PlayerCharacters, so a slot filled earlier by Party still points at
// it. The index must be below kChars.
GameObject* TickKit::Fresh(int32_t index) {
    GameObject* c = &chars[index];
    *c = GameObject{};
    c->index = index;
    c->ctx.contextId = -1;
    c->loopSfx = -1;
    c->fadeOverride = kCharNoFadeOverride;
    c->type = &type;
    c->playerIndex = -1;
    c->zoneIndex = -1;
    return c;
}

// Writes only the fields below and keeps the rest, so call Fresh first when reusing a record.
GameObject* TickKit::Creature(int32_t index, float x, float z) {
    GameObject* c = &chars[index];
    c->charFlags = kCharFlagInUse | kCharFlagActive;
    c->modeFlags = kModeFlagAiSetMember;
    c->onGround = 1;
    c->groundBody = c->standBody = -1;
    c->framesAlive = 255;
    c->radius = 0.5f;
    // Starts out marked as stepped, so TickKit_Stepped is true before the first frame has run.
    c->scheduleFlags = kCharScheduleStepped;
    c->pos = c->centre = c->simPosition = {x, 0.0f, z};
    return c;
}

// Leaves the position alone; the caller places the character.
GameObject* TickKit::Party(int32_t index, int32_t slot, bool controlled) {
    GameObject* c = &chars[index];
    c->charFlags = kCharFlagInUse | kCharFlagActive | (controlled ? kCharFlagPlayerControlled : 0u);
    c->onGround = 1;
    c->groundBody = c->standBody = -1;
    c->framesAlive = 255;
    c->radius = 0.5f;
    // Slots 0 and 1 become the player number. Slot 2, for example, gives -1, yet the character
    // still goes into PlayerCharacters[2].
    c->playerIndex = int8_t(slot <= 1 ? slot : -1);
    PlayerCharacters[slot] = c;
    return c;
}

void TickKit::Frame() {
    // Set again on each call, so a frame time changed by a test does not carry into this step.
    GameFrameTime = kDt;
    Chars_FrameUpdate(&world);
    // Counts up after the update, so the first frame runs with the counter's starting value.
    ++world.frameCounter;
}

void TickKit::AdaptiveExtraOn() {
    TickKitExtras[0] = {&TickKitAdaptiveRecord, 0, "", -1, nullptr, nullptr, 1, -1};
    TickKitExtras[1] = {nullptr, 0, "", -1, nullptr, nullptr, 0, -1};
    Cheats_SetList(TickKitExtras);
    // Switched on after the list is installed, so the value stands whatever Cheats_SetList does to
    // the entries.
    TickKitExtras[0].active = 1;
}

bool TickKit_Stepped(const GameObject* c) { return (c->scheduleFlags & kCharScheduleStepped) != 0; }
