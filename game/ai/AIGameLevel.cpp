#include "game/ai/AIGameLevel.h"

#include "dovidaz/ai/AIPaths.h"
#include "dovidaz/ai/AIScript.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/RouteLookups.h"
#include "game/ai/AICondPlaces.h"
#include "game/ai/AIGameHooks.h"
#include "game/ai/AIGameLevelSeams.h"
#include "game/ai/AIGameTables.h"
#include "game/ai/AIScriptSeams.h"
#include "game/ai/AISets.h"
#include "game/aiactions/GenericGoons.h"
#include "game/characters/CharActivate.h"
#include "game/characters/CharCreate.h"
#include "game/characters/CharSight.h"
#include "game/characters/GameObjects.h"
#include "game/characters/WhipStrike.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/LevelStartSeams.h"
#include "game/gizmos/MessageBoard.h"
#include "game/hud/LevelPaths.h"
#include "game/interactions/ActionListSeams.h"
#include "game/levels/LevelScriptParams.h"

#include <cstdio>
#include <cstring>

AIGameLevelScripts AIGame_LevelScripts = {};

namespace {

// The trigger-area masks hold one bit per area.
constexpr int32_t kLevelAreaMaskBits = 64;
constexpr uint8_t kLevelOccupancyBits =
    kAIGameAreaPlayerInside | kAIGameAreaGoodyInside | kAIGameAreaBaddyInside;

// Step 3 of the level start: the slots of the level's own "Level" scripts.
// The level slots' instances go: the AI no longer reports state changes of
// any of them.
void LevelForgetSlots() {
    AIGameLevelScripts& scripts = AIGame_LevelScripts;
    for (AIGameLevelSlot& slot : scripts.slots)
        if (AIScript_StateChangeInstance() == &slot.instance)
            AIScript_SetStateChangeInstance(nullptr);
    scripts.count = 0;
}

void LevelStartScripts(AISys* sys) {
    AIGameLevelScripts& scripts = AIGame_LevelScripts;
    LevelForgetSlots();
    for (int32_t i = 0; i < kAIGameLevelSlots; ++i) {
        char name[kAIGameLevelSlotName + 1];
        if (i == 0)
            std::snprintf(name, sizeof name, "Level");
        else
            std::snprintf(name, sizeof name, "Level%d", int(i));
        AIScript* script = AIScript_Find(sys, name, false, true, false);
        if (!script)
            continue;
        AIGameLevelSlot& slot = scripts.slots[scripts.count++];
        slot = AIGameLevelSlot{};
        AIScriptInst_Start(sys, nullptr, &slot.instance, nullptr, name, nullptr, false, script,
                           nullptr);
        std::memcpy(slot.name, name, sizeof slot.name);
        if (const LevelScriptParam* params = LevelScriptParams_Find(name))
            for (int32_t p = 0; p < 4; ++p)
                slot.instance.params[p] = params->values[p];
    }
}

// Step 1 of the frame: the per-frame marks of every route.
void LevelClearRouteMarks(AISys* sys) {
    for (int32_t r = 0; sys->paths.paths && r < sys->paths.count; ++r) {
        AIPath* route = sys->paths.paths[r];
        if (!route)
            continue;
        std::memset(route->nodeMarks, 0, sizeof route->nodeMarks);
        std::memcpy(route->occupiedBefore, route->occupied, sizeof route->occupied);
        std::memset(route->occupied, 0, sizeof route->occupied);
    }
}

// Step 2 of the frame: the obstacle nodes at the ends of every link.
void LevelUpdateObstacleNodes(AISys* sys) {
    for (int32_t r = 0; sys->paths.paths && r < sys->paths.count; ++r) {
        AIPath* route = sys->paths.paths[r];
        if (!route || !route->connections)
            continue;
        for (int32_t l = 0; l < route->connectionCount; ++l) {
            const AIPathConnection& link = route->connections[l];
            for (const int32_t end : {int32_t(link.nodeA), int32_t(link.nodeB)})
                if (AIPathNode* node = AIPath_Node(route, end); node && node->obstacle)
                    AIRoute_UpdateNodeObstacle(sys, route, node);
        }
    }
}

// Whether the character takes part in the occupancy: in play, and when
// dying only while it waits to respawn or is player-controlled.
bool LevelOccupant(const GameObject* c) {
    if (!GameObject_IsActive(c))
        return false;
    if (!c->deadKind)
        return true;
    return c->respawnTime > 0.0f || CharSight_PlayerControlled(c);
}

}  // namespace

void AIGame_StartLevel(AISys* sys) {
    if (sys) {
        AISys_SelectRoute(sys, nullptr);
        WorldInfo* world = WorldInfo_Current;
        MessageSys_LevelStart(Game_MessageSys, world ? world->level : nullptr);
        LevelStartScripts(sys);
        AIGame_LevelSetUpStep(sys);
        AIPathController_Reset();
        CharacterActionList_Clear();
        if (AIGame_LevelStartRouteHook)
            AIGame_LevelStartRouteHook(sys);
        // The level's character types (its resident list) are the ones the
        // scripts name.
        AIGame_LevelTypes =
            world && world->level
                ? static_cast<const AIGameTypeListEntry*>(world->level->residentList)
                : nullptr;
        // The spawn locators' characters (none while a mission runs or
        // spawning is off), then their start on their scripts.
        AISets_SpawnCharacters(sys);
        AISet_Start(sys);
        // The scripts were linked when the level loaded, before these
        // characters existed: linking again lets lines that name a
        // character find it.
        AIScript_LinkAll(sys);
        if (AIGame_LevelScripts.count > 0)
            GizmoKinds_LevelStart(world);
        GenericGoon_GunType = GenericGoon_PlainType = -1;
        LevelPaths_Selected = nullptr;
        Whip_LevelTieTime = kWhipTieTimeDefault;
    } else {
        // The last level's slots end with it: their scripts went with its
        // AI system.
        LevelForgetSlots();
    }
    Chars_CountBySet();
}

void AIGame_UpdateFrame(AISys* sys) {
    if (!sys)
        return;
    LevelClearRouteMarks(sys);
    LevelUpdateObstacleNodes(sys);

    const int32_t areas = AISys_TriggerAreaCount(sys);
    if (sys->areaCursor < areas) {
        AIGame_UpdateAreaOccupancy(AISys_GetTriggerAreaByIndex(sys, sys->areaCursor));
        ++sys->areaCursor;
        if (sys->areaCursor >= areas)
            sys->areaCursor = 0;
    }

    AIGameLevelScripts& scripts = AIGame_LevelScripts;
    for (int32_t i = 0; i < scripts.count && i < kAIGameLevelSlots; ++i) {
        AIGameLevelSlot& slot = scripts.slots[i];
        if (!(slot.flags & kAIGameLevelSlotStopped))
            AIScriptInst_Update(sys, nullptr, nullptr, &slot.instance, GameFrameTime, 1);
    }
}

void AIGame_UpdateAreaOccupancy(AIAREA* area) {
    if (!area)
        return;
    const int32_t index = AISys_GetTriggerAreaIndex(area->sys, area);
    const uint64_t bit =
        index >= 0 && index < kLevelAreaMaskBits ? uint64_t(1) << index : uint64_t(0);
    area->typeFlags &= uint8_t(~kLevelOccupancyBits);
    for (int32_t i = 0; GameObjects && i < NumGameObjects; ++i) {
        GameObject* c = &GameObjects[i];
        if (!LevelOccupant(c))
            continue;
        if (!AIArea_ContainsPoint(area, c->pos)) {
            c->ai.triggerAreaMask &= ~bit;
            continue;
        }
        c->ai.triggerAreaMask |= bit;
        if (CharSight_PlayerControlled(c))
            area->typeFlags |= kAIGameAreaPlayerInside;
        if (c->modeFlags & kModeFlagBaddie)
            area->typeFlags |= kAIGameAreaBaddyInside;
        else if (!(c->modeFlags & kModeFlagNeutral))
            area->typeFlags |= kAIGameAreaGoodyInside;
    }
}

void AIGameLevelResetForTests() {
    for (AIGameLevelSlot& slot : AIGame_LevelScripts.slots)
        slot = AIGameLevelSlot{};
    AIGame_LevelScripts.count = 0;
}
