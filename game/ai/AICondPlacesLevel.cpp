// Level progress, messages, script parameters, hints, game modes and the
// level clocks.
#include "davade/qocore/qostr.h"
#include "dovidaz/GUI/ApiMenu.h"
#include "dovidaz/ai/AICritter.h"
#include "game/ai/AICondPlaces.h"
#include "game/ai/AICondPlacesKit.h"
#include "game/characters/CharModels.h"
#include "game/cutscenes/MiniCutQuerySeams.h"
#include "game/flow/GameFlags.h"
#include "game/flow/PlaceFlowSeams.h"
#include "game/flow/gameflow.h"
#include "game/flow/savegamedata.h"
#include "game/gizmos/MessageBoard.h"
#include "game/gizmos/MessageNames.h"
#include "game/hud/PlaceQuerySeams.h"
#include "game/interactions/PlaceCounterSeams.h"
#include "game/levels/AreaList.h"
#include "game/levels/CharLists.h"
#include "game/levels/LevelList.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/ScreenFade.h"
#include "game/levels/leveldata.h"
#include "game/progress/PlaceProgressSeams.h"
#include "game/progress/ProgressSeams.h"

using namespace aicondplaces;

namespace {

constexpr int32_t kLevelShopPage = 18;
constexpr int32_t kLevelScriptParams = 4;
constexpr int32_t kLevelAbilityBits = 64;
constexpr int32_t kLevelMissionWon = 2;

// The area whose level list the level names are looked up in: the current
// one.
const AreaData* LevelArea() { return Areas_Get(currentAreaIndex); }

// The message the word names, found or added; null without one.
ZUBOMessage* LevelMessage(const char* text, const WorldInfo* level, AIScriptInst* instance,
                          AICreature* creature) {
    CountLookup();
    uintptr_t id = 0;
    const char* name =
        ZUBOMessage_ResolveName(Game_MessageSys, text, &id, level, instance, creature);
    return name ? ZUBOMessageSys::FindOrAdd(Game_MessageSys, {name, id, nullptr}) : nullptr;
}

}  // namespace

// ---- Parse functions ------------------------------------------------------------

AIScriptArg AICondPlaces_ParseAreaLevel(AISys*, const char* argument, AIScript*) {
    const AreaData* area = LevelArea();
    int32_t level = -1;
    if (!area || !argument)
        return Index(-1);
    CountLookup();
    if (!Levels_FindByName(argument, &level))
        return Index(-1);
    for (int32_t i = 0; i < area->levelCount && i < kAreaLevelsMax; ++i)
        if (area->levels[i] == level)
            return Index(i);
    return Index(-1);
}

AIScriptArg AICondPlaces_ParseLevel(AISys*, const char* argument, AIScript*) {
    int32_t level = -1;
    if (argument) {
        CountLookup();
        if (!Levels_FindByName(argument, &level))
            level = -1;
    }
    return Index(level);
}

AIScriptArg AICondPlaces_ParseArea(AISys*, const char* argument, AIScript*) {
    int32_t index = -1;
    if (argument) {
        CountLookup();
        if (!Areas_FindByName(argument, &index))
            index = -1;
    }
    return Index(index);
}

AIScriptArg AICondPlaces_ParseCharType(AISys*, const char* argument, AIScript*) {
    if (!argument)
        return Index(-1);
    CountLookup();
    return Index(CharList_FindByName(argument));
}

AIScriptArg AICondPlaces_ParseMessage(AISys*, const char* argument, AIScript*) {
    AIScriptArg out{};
    out.pointer = LevelMessage(argument, WorldInfo_Current, nullptr, nullptr);
    return out;
}

AIScriptArg AICondPlaces_ParseScriptParam(AISys*, const char* argument, AIScript* script) {
    if (!argument)
        return Index(0);
    CountLookup();
    const int32_t slot = AIScript_ParamByName(script, argument);
    return Index(slot >= 0 ? slot : QoAToI(argument));
}

AIScriptArg AICondPlaces_ParseHintName(AISys*, const char* argument, AIScript*) {
    if (!argument)
        return Index(-1);
    CountLookup();
    return Index(Hint_FindIdByName(argument));
}

AIScriptArg AICondPlaces_ParseInteger(AISys*, const char* argument, AIScript*) {
    AIScriptArg out{};
    out.number = argument ? float(QoAToI(argument)) : 0.0f;
    return out;
}

AIScriptArg AICondPlaces_ParseSeconds(AISys*, const char* argument, AIScript*) {
    AIScriptArg out{};
    out.number = argument ? QoAToF(argument) : 0.0f;
    return out;
}

AIScriptArg AICondPlaces_ParseAbility(AISys*, const char*, AIScript*) { return Index(-1); }

// ---- Level progress, messages and parameters ---------------------------------------

float AICondPlaces_BeenToLevel(AISys*, AIScriptInst*, AICreature*, const char*,
                               AIScriptArg prepared) {
    const AreaData* area = LevelArea();
    const int32_t i = IndexOf(prepared);
    if (!area || i < 0 || i >= area->levelCount || i >= kAreaLevelsMax)
        return 0.0f;
    return Yes((LevelProgress_Flags(area->levels[i]) & kLevelProgressVisited) != 0);
}

float AICondPlaces_LastLevel(AISys*, AIScriptInst*, AICreature*, const char*,
                             AIScriptArg prepared) {
    const int32_t level = IndexOf(prepared);
    return Yes(level >= 0 && PlaceFlow.lastLevel == level);
}

float AICondPlaces_AreaComplete(AISys*, AIScriptInst*, AICreature*, const char*,
                                AIScriptArg prepared) {
    const int32_t area = IndexOf(prepared);
    return Yes(area >= 0 && SaveGame_IsCharGroupComplete(area));
}

float AICondPlaces_CharacterLoaded(AISys*, AIScriptInst*, AICreature*, const char*,
                                   AIScriptArg prepared) {
    const int32_t type = IndexOf(prepared);
    const WorldInfo* world = WorldInfo_Current;
    return Yes(type >= 0 && world && world->charModels &&
               CharModels_Get(world->charModels, type) != nullptr);
}

float AICondPlaces_Message(AISys*, AIScriptInst* instance, AICreature* creature,
                           const char* argument, AIScriptArg prepared) {
    const ZUBOMessage* message = static_cast<const ZUBOMessage*>(prepared.pointer);
    if (!message)
        message = LevelMessage(argument, nullptr, instance, creature);
    return message ? message->value : 0.0f;
}

float AICondPlaces_ScriptParam(AISys*, AIScriptInst* instance, AICreature*, const char*,
                               AIScriptArg prepared) {
    const int32_t slot = IndexOf(prepared);
    if (!instance || slot < 0 || slot >= kLevelScriptParams)
        return 0.0f;
    return instance->params[slot];
}

// ---- Hints, modes and timers ----------------------------------------------------------

float AICondPlaces_CurrentHintId(AISys*, AIScriptInst*, AICreature*, const char*, AIScriptArg) {
    return float(Hint_CurrentId());
}

float AICondPlaces_HintAvailable(AISys*, AIScriptInst*, AICreature*, const char*,
                                 AIScriptArg prepared) {
    const int32_t id = IndexOf(prepared);
    return Yes(id >= 0 && Hint_IsAvailable(id));
}

float AICondPlaces_HintComplete(AISys*, AIScriptInst*, AICreature*, const char*,
                                AIScriptArg prepared) {
    const int32_t hint = int32_t(prepared.number);
    return Yes(hint != 0 && Hint_IsComplete(hint) != 0);
}

float AICondPlaces_Freeplay(AISys*, AIScriptInst*, AICreature*, const char*, AIScriptArg) {
    return Yes(freePlay != 0);
}

float AICondPlaces_MissionMode(AISys*, AIScriptInst*, AICreature*, const char*, AIScriptArg) {
    return Yes(Mission_GetActive() != nullptr);
}

float AICondPlaces_MissionWon(AISys*, AIScriptInst*, AICreature*, const char*, AIScriptArg) {
    return Yes(PlaceProgress.missionResult == kLevelMissionWon);
}

float AICondPlaces_ChallengeMode(AISys*, AIScriptInst*, AICreature*, const char*, AIScriptArg) {
    return Yes(challengeMode != 0);
}

float AICondPlaces_ArcadeState(AISys*, AIScriptInst*, AICreature*, const char*, AIScriptArg) {
    return float(PlaceProgress.arcadeState);
}

float AICondPlaces_QFRGLevel(AISys*, AIScriptInst*, AICreature*, const char*, AIScriptArg) {
    return Yes(PlaceFlow.userLevel != 0);
}

float AICondPlaces_LevelPlay(AISys*, AIScriptInst*, AICreature*, const char*, AIScriptArg) {
    return Yes(playMode == 1);
}

float AICondPlaces_ShopActive(AISys*, AIScriptInst*, AICreature*, const char*, AIScriptArg) {
    return Yes(ApiMenu_CurrentPageId() == kLevelShopPage);
}

float AICondPlaces_ScreenWipe(AISys*, AIScriptInst*, AICreature*, const char*, AIScriptArg) {
    return Yes(Fade_GetLevel() > 0.0f);
}

float AICondPlaces_MusicOn(AISys*, AIScriptInst*, AICreature*, const char*, AIScriptArg) {
    return float(PlaceFlow.musicOn);
}

float AICondPlaces_InMiniCut(AISys*, AIScriptInst*, AICreature*, const char* argument,
                             AIScriptArg) {
    return Yes(MiniCut_Flags.running || (argument && MiniCut_Flags.hold));
}

float AICondPlaces_DropBackInTimer(AISys*, AIScriptInst*, AICreature*, const char*, AIScriptArg) {
    return CharCounters_DropBackInTimer;
}

float AICondPlaces_HelpWithTriggers(AISys*, AIScriptInst*, AICreature* creature, const char*,
                                    AIScriptArg) {
    const GameObject* own = Own(creature);
    if (!own)
        return 0.0f;
    int32_t slot = Players_SlotOf(own);
    if (slot < 0 && own->rider)
        slot = Players_SlotOf(own->rider);
    const LevelHelpEntry* entry = LevelHelp_ForSlot(slot);
    return Yes(entry && entry->triggerHelpCount != 0);
}

float AICondPlaces_TamskOnQuenna(AISys*, AIScriptInst* instance, AICreature* creature, const char*,
                                 AIScriptArg) {
    return Yes(instance && Own(creature) && PlaceFlow.bossStage == 1);
}

float AICondPlaces_LevelTimePast(AISys*, AIScriptInst*, AICreature*, const char*,
                                 AIScriptArg prepared) {
    const float time = prepared.number;
    return Yes(LevelClock.previous < time && LevelClock.current >= time);
}

float AICondPlaces_LevelTime(AISys*, AIScriptInst*, AICreature*, const char*, AIScriptArg) {
    return LevelClock.current;
}

float AICondPlaces_LevelTimeNoAPI(AISys*, AIScriptInst*, AICreature*, const char*, AIScriptArg) {
    return LevelClock.noPause;
}

float AICondPlaces_AbilityUnlocked(AISys*, AIScriptInst*, AICreature*, const char*,
                                   AIScriptArg prepared) {
    const int32_t bit = IndexOf(prepared);
    if (bit < 0 || bit >= kLevelAbilityBits)
        return 0.0f;
    return Yes(((PlaceProgress.unlockedAbilities >> bit) & 1u) != 0);
}
