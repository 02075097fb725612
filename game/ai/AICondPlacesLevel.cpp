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
#include "game/interactions/GameClocks.h"
#include "game/interactions/PlaceCounterSeams.h"
#include "game/levels/AreaList.h"
#include "game/levels/CharLists.h"
#include "game/levels/LevelList.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/ScreenFade.h"
#include "game/levels/leveldata.h"
#include "game/progress/PlaceProgressSeams.h"
#include "game/progress/ProgressSeams.h"

namespace acp = aicondplaces;

namespace {

constexpr int32_t kLevelShopPage = 18;
// Slots 0 to 3 of an instance's params can be read. Where no parameter has the name, the word 7
// parses to slot 7, and AICondPlaces_ScriptParam answers 0 for it.
constexpr int32_t kLevelScriptParams = 4;
constexpr int32_t kLevelAbilityBits = 64;
constexpr int32_t kLevelMissionWon = 2;

// The area whose level list the level names are looked up in: the current
// one.
const AreaData* PlacesLevelArea() { return Areas_Get(currentAreaIndex); }

// The message the word names, found or added; null without one.
ZUBOMessage* PlacesLevelMessage(const char* text, const WorldInfo* level, AIScriptInst* instance,
                                AICreature* creature) {
    // Counted even when text is null, so that each call made from a running test shows up in the
    // lookup count.
    acp::CountLookup();
    return ZUBOMessage_FindOrAddNamed(Game_MessageSys, text, level, instance, creature);
}

}  // namespace

// ---- Parse functions ------------------------------------------------------------

AIScriptArg AICondPlaces_ParseAreaLevel(AISys*, const char* argument, AIScript*) {
    // The word goes through two numberings: Levels_FindByName gives the index in the global list,
    // and the loop turns that into the position in the current area's list. With area levels 12,
    // 15 and 20, a name whose global index is 15 gives position 1, which travels as 2. The
    // position belongs to the area that is current at this moment.
    const AreaData* area = PlacesLevelArea();
    int32_t level = -1;
    if (!area || !argument)
        return acp::Index(-1);
    acp::CountLookup();
    if (!Levels_FindByName(argument, &level))
        return acp::Index(-1);
    for (int32_t i = 0; i < area->levelCount && i < kAreaLevelsMax; ++i)
        if (area->levels[i] == level)
            return acp::Index(i);
    return acp::Index(-1);
}

// Keeps the global index, the numbering in which AICondPlaces_LastLevel compares, and not the
// position in an area that AICondPlaces_ParseAreaLevel gives.
AIScriptArg AICondPlaces_ParseLevel(AISys*, const char* argument, AIScript*) {
    int32_t level = -1;
    if (argument) {
        acp::CountLookup();
        // A failed find sets level back to -1 whatever it may have written there, so an unknown
        // word travels as 0, none.
        if (!Levels_FindByName(argument, &level))
            level = -1;
    }
    return acp::Index(level);
}

AIScriptArg AICondPlaces_ParseArea(AISys*, const char* argument, AIScript*) {
    int32_t index = -1;
    if (argument) {
        acp::CountLookup();
        if (!Areas_FindByName(argument, &index))
            index = -1;
    }
    return acp::Index(index);
}

AIScriptArg AICondPlaces_ParseCharType(AISys*, const char* argument, AIScript*) {
    if (!argument)
        return acp::Index(-1);
    acp::CountLookup();
    return acp::Index(CharList_FindByName(argument));
}

AIScriptArg AICondPlaces_ParseMessage(AISys*, const char* argument, AIScript*) {
    AIScriptArg out{};
    // The level is passed here, while instance and creature are null because the result belongs to
    // the script line and not to one run of it. The fallback in AICondPlaces_Message does the
    // reverse.
    out.pointer = PlacesLevelMessage(argument, WorldInfo_Current, nullptr, nullptr);
    return out;
}

AIScriptArg AICondPlaces_ParseScriptParam(AISys*, const char* argument, AIScript* script) {
    if (!argument)
        return acp::Index(0);
    acp::CountLookup();
    // A declared parameter goes before a number: the word is read as an integer only when no slot
    // has that name. The word 2 then gives slot 2, which travels as 3, and a word that is neither
    // gives slot 0, as a missing argument does.
    const int32_t slot = AIScript_ParamByName(script, argument);
    return acp::Index(slot >= 0 ? slot : QoAToI(argument));
}

AIScriptArg AICondPlaces_ParseHintName(AISys*, const char* argument, AIScript*) {
    if (!argument)
        return acp::Index(-1);
    acp::CountLookup();
    return acp::Index(Hint_FindIdByName(argument));
}

AIScriptArg AICondPlaces_ParseInteger(AISys*, const char* argument, AIScript*) {
    AIScriptArg out{};
    // Stored without the step up of acp::Index, so a test has to read prepared.number itself;
    // IndexOf would turn 5 into 4.
    out.number = argument ? float(QoAToI(argument)) : 0.0f;
    return out;
}

AIScriptArg AICondPlaces_ParseSeconds(AISys*, const char* argument, AIScript*) {
    AIScriptArg out{};
    out.number = argument ? QoAToF(argument) : 0.0f;
    return out;
}

AIScriptArg AICondPlaces_ParseAbility(AISys*, const char*, AIScript*) { return acp::Index(-1); }

// ---- Level progress, messages and parameters ---------------------------------------

float AICondPlaces_BeenToLevel(AISys*, AIScriptInst*, AICreature*, const char*,
                               AIScriptArg prepared) {
    const AreaData* area = PlacesLevelArea();
    const int32_t i = acp::IndexOf(prepared);
    // The area is fetched again on each run, so the position is checked against the list of the
    // area that is current now, which may be shorter than the one it was parsed with.
    if (!area || i < 0 || i >= area->levelCount || i >= kAreaLevelsMax)
        return 0.0f;
    return AICond_Flag((LevelProgress_Flags(area->levels[i]) & kLevelProgressVisited) != 0);
}

float AICondPlaces_LastLevel(AISys*, AIScriptInst*, AICreature*, const char*,
                             AIScriptArg prepared) {
    const int32_t level = acp::IndexOf(prepared);
    // Without the test for a negative index, an unknown level name, -1, would match a lastLevel of
    // -1.
    return AICond_Flag(level >= 0 && PlaceFlow.lastLevel == level);
}

float AICondPlaces_AreaComplete(AISys*, AIScriptInst*, AICreature*, const char*,
                                AIScriptArg prepared) {
    const int32_t area = acp::IndexOf(prepared);
    // The area index is used as the save game's character group number too, so the two numberings
    // have to stay in step.
    return AICond_Flag(area >= 0 && SaveGame_IsCharGroupComplete(area));
}

float AICondPlaces_CharacterLoaded(AISys*, AIScriptInst*, AICreature*, const char*,
                                   AIScriptArg prepared) {
    const int32_t type = acp::IndexOf(prepared);
    const WorldInfo* world = WorldInfo_Current;
    // Loaded means that the current world's model table has an entry for the type. The world and
    // its table are tested first because a script may ask while there is none.
    return AICond_Flag(type >= 0 && world && world->charModels &&
                       CharModels_Get(world->charModels, type) != nullptr);
}

float AICondPlaces_Message(AISys*, AIScriptInst* instance, AICreature* creature,
                           const char* argument, AIScriptArg prepared) {
    const ZUBOMessage* message = static_cast<const ZUBOMessage*>(prepared.pointer);
    // With a null parse result the name is looked up on each run, this time with the running
    // instance and its creature, and without a level.
    if (!message)
        message = PlacesLevelMessage(argument, nullptr, instance, creature);
    return message ? message->value : 0.0f;
}

float AICondPlaces_ScriptParam(AISys*, AIScriptInst* instance, AICreature*, const char*,
                               AIScriptArg prepared) {
    const int32_t slot = acp::IndexOf(prepared);
    if (!instance || slot < 0 || slot >= kLevelScriptParams)
        return 0.0f;
    return instance->params[slot];
}

// ---- Hints, modes and timers ----------------------------------------------------------

float AICondPlaces_CurrentHintId(AISys*, AIScriptInst*, AICreature*, const char*, AIScriptArg) {
    // The id goes out as it is, without the step up that parse results carry.
    return float(Hint_CurrentId());
}

float AICondPlaces_HintAvailable(AISys*, AIScriptInst*, AICreature*, const char*,
                                 AIScriptArg prepared) {
    const int32_t id = acp::IndexOf(prepared);
    return AICond_Flag(id >= 0 && Hint_IsAvailable(id));
}

float AICondPlaces_HintComplete(AISys*, AIScriptInst*, AICreature*, const char*,
                                AIScriptArg prepared) {
    // Read as it stands, without IndexOf's minus one: this fits a result that carries the plain
    // integer, as AICondPlaces_ParseInteger makes it. Here 0 means no hint.
    const int32_t hint = int32_t(prepared.number);
    return AICond_Flag(hint != 0 && Hint_IsComplete(hint) != 0);
}

float AICondPlaces_Freeplay(AISys*, AIScriptInst*, AICreature*, const char*, AIScriptArg) {
    return AICond_Flag(freePlay != 0);
}

float AICondPlaces_MissionMode(AISys*, AIScriptInst*, AICreature*, const char*, AIScriptArg) {
    return AICond_Flag(Mission_GetActive() != nullptr);
}

float AICondPlaces_MissionWon(AISys*, AIScriptInst*, AICreature*, const char*, AIScriptArg) {
    return AICond_Flag(PlaceProgress.missionResult == kLevelMissionWon);
}

float AICondPlaces_ChallengeMode(AISys*, AIScriptInst*, AICreature*, const char*, AIScriptArg) {
    return AICond_Flag(challengeMode != 0);
}

float AICondPlaces_ArcadeState(AISys*, AIScriptInst*, AICreature*, const char*, AIScriptArg) {
    // The raw state number, not a 0/1 answer, so a script can compare it with a particular state.
    return float(PlaceProgress.arcadeState);
}

float AICondPlaces_QFRGLevel(AISys*, AIScriptInst*, AICreature*, const char*, AIScriptArg) {
    return AICond_Flag(PlaceFlow.userLevel != 0);
}

float AICondPlaces_LevelPlay(AISys*, AIScriptInst*, AICreature*, const char*, AIScriptArg) {
    return AICond_Flag(playMode == 1);
}

float AICondPlaces_ShopActive(AISys*, AIScriptInst*, AICreature*, const char*, AIScriptArg) {
    return AICond_Flag(ApiMenu_CurrentPageId() == kLevelShopPage);
}

float AICondPlaces_ScreenWipe(AISys*, AIScriptInst*, AICreature*, const char*, AIScriptArg) {
    // A fade level above 0 is enough, so a partly faded screen counts just as a fully covered one
    // does.
    return AICond_Flag(Fade_GetLevel() > 0.0f);
}

float AICondPlaces_MusicOn(AISys*, AIScriptInst*, AICreature*, const char*, AIScriptArg) {
    return float(PlaceFlow.musicOn);
}

float AICondPlaces_InMiniCut(AISys*, AIScriptInst*, AICreature*, const char* argument,
                             AIScriptArg) {
    // Only the presence of an argument matters, its text is not read: with one, the hold flag
    // counts as well as the running flag.
    return AICond_Flag(MiniCut_Flags.running || (argument && MiniCut_Flags.hold));
}

float AICondPlaces_DropBackInTimer(AISys*, AIScriptInst*, AICreature*, const char*, AIScriptArg) {
    return CharCounters_DropBackInTimer;
}

float AICondPlaces_HelpWithTriggers(AISys*, AIScriptInst*, AICreature* creature, const char*,
                                    AIScriptArg) {
    const GameObject* own = AICond_Own(creature);
    if (!own)
        return 0.0f;
    int32_t slot = Players_SlotOf(own);
    // When own has no party slot, the slot of the character linked through rider decides, so a
    // creature paired with a player uses that player's entry.
    if (slot < 0 && own->rider)
        slot = Players_SlotOf(own->rider);
    const LevelHelpEntry* entry = LevelHelp_ForSlot(slot);
    return AICond_Flag(entry && entry->triggerHelpCount != 0);
}

float AICondPlaces_TamskOnQuenna(AISys*, AIScriptInst* instance, AICreature* creature, const char*,
                                 AIScriptArg) {
    // The instance and own only have to be there; the answer itself comes from the flow's boss
    // stage.
    return AICond_Flag(instance && AICond_Own(creature) && PlaceFlow.bossStage == 1);
}

float AICondPlaces_LevelTimePast(AISys*, AIScriptInst*, AICreature*, const char*,
                                 AIScriptArg prepared) {
    const float time = prepared.number;
    // Answers 1 only for the clock step that crosses the time: for 30, previous 29.98 and time
    // 30.01 give 1, and once previous is 30.01 the answer is 0 again. With one strict and one
    // loose comparison, a clock that lands exactly on 30 counts once and not twice.
    return AICond_Flag(GameClock_Level.previous < time && GameClock_Level.time >= time);
}

float AICondPlaces_LevelTime(AISys*, AIScriptInst*, AICreature*, const char*, AIScriptArg) {
    return GameClock_Level.time;
}

float AICondPlaces_LevelTimeNoAPI(AISys*, AIScriptInst*, AICreature*, const char*, AIScriptArg) {
    return GameClock_Real.time;
}

float AICondPlaces_AbilityUnlocked(AISys*, AIScriptInst*, AICreature*, const char*,
                                   AIScriptArg prepared) {
    const int32_t bit = acp::IndexOf(prepared);
    // A shift by a negative count or by the full width is undefined, so such indices answer 0
    // first. The -1 from AICondPlaces_ParseAbility ends here.
    if (bit < 0 || bit >= kLevelAbilityBits)
        return 0.0f;
    return AICond_Flag(((PlaceProgress.unlockedAbilities >> bit) & 1u) != 0);
}
