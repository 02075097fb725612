/*
 * Brings a loaded level from its restored or fresh state to play, and separately kills characters
 * that touch hazard regions. Level_StartPlay copies the raised restart flags once and runs
 * numbered steps: progress is restored first, then players are placed, then the per-level systems
 * are reset, and only then do the characters, the level's own start callback and the lighting
 * follow. Later steps overwrite some of what earlier ones set, so their order matters. The shared
 * state is LevelStart_Words, the hook inputs and the flags, which the finish step clears for the
 * next start.
 */
#include "game/flow/LevelStart.h"
#include "game/hud/SmallHelpers.h"

#include "game/flow/GameRules.h"
#include "game/framework/ZuboGameFramework.h"

#include "davade/pc/qogamepads.h"
#include "dovidaz/Effects/GlobalEffects.h"
#include "dovidaz/Effects/LevelStartEffectSeams.h"
#include "dovidaz/Framework/LevelController.h"
#include "game/ai/AIScriptSeams.h"
#include "game/ai/AIStartSeams.h"
#include "game/ai/AttackTurns.h"
#include "game/ai/PurchaseSys.h"
#include "game/builder/BuilderStartSeams.h"
#include "game/characters/Boomerang.h"
#include "game/characters/CharActivate.h"
#include "game/characters/CharDeaths.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharPick.h"
#include "game/characters/CharPlacement.h"
#include "game/characters/CharRecords.h"
#include "game/characters/CharReset.h"
#include "game/characters/CharStartSeams.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/IceShells.h"
#include "game/characters/Phobia.h"
#include "game/characters/WandLight.h"
#include "game/characters/gameobject.h"
#include "game/cutscenes/CutsceneList.h"
#include "game/cutscenes/CutsceneStartSeams.h"
#include "game/flow/CameraFocus.h"
#include "game/flow/GameCamera.h"
#include "game/flow/GameFlags.h"
#include "game/flow/GameFlowHelpers.h"
#include "game/flow/GameHooks.h"
#include "game/flow/LevelCompletion.h"
#include "game/flow/Scream.h"
#include "game/flow/gameflow.h"
#include "game/flow/levelstate.h"
#include "game/flow/savegamedata.h"
#include "game/framework/ZuboGameThing.h"
#include "game/gameplay/Bolts.h"
#include "game/gameplay/CharMods.h"
#include "game/gameplay/CharPlatforms.h"
#include "game/gizmokinds/doors/DoorSystem.h"
#include "game/gizmokinds/magic/ForceZones.h"
#include "game/gizmokinds/pickups/GizmoPickup.h"
#include "game/gizmokinds/pickups/PickupTypes.h"
#include "game/gizmos/GizKeep.h"
#include "game/gizmos/GizmoStartSeams.h"
#include "game/gizmos/KindSet.h"
#include "game/gizmos/WareStash.h"
#include "game/gizmos/WareTote.h"
#include "game/hud/GameMessages.h"
#include "game/hud/HintSystem.h"
#include "game/hud/HudSeams.h"
#include "game/hud/HudStartSeams.h"
#include "game/interactions/GameMusic.h"
#include "game/interactions/MotionTrails.h"
#include "game/interactions/TakeOver.h"
#include "game/levels/LevelList.h"
#include "game/levels/LevelProgress.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/LevelStartSeams.h"
#include "game/levels/SuperCounter.h"
#include "game/levels/TrackRide.h"
#include "game/levels/leveldata.h"
#include "game/levels/surfacetypes.h"
#include "game/maths/gamemaths.h"
#include "game/progress/AreaProgress.h"
#include "game/progress/Collection.h"
#include "game/progress/ProgressSeams.h"
#include "game/progress/ProgressStartSeams.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

// Callers add bits through Level_RaiseRestartFlags until a start uses them up; Level_startFinish
// sets the byte back to 0.
constinit uint8_t g_restartFlags = 0;

constexpr int32_t kRearmedPlayers = 4;
constexpr float kLevelStartPlayerGap = 0.1f;  // between players placed side by side
constexpr int32_t kRearmedStateWord = 4;
constexpr int32_t kSpecialSlots = 32;
constexpr int32_t kCounterLimitMax = 10;
constexpr float kHubHoldValue = 3.0f;
constexpr float kLevelStartValue = 0.1f;
constexpr uint32_t kLevelFlagDimLight = 0x40;
// The option bytes copied into the running options.
constexpr size_t kRunningOptionsFrom = offsetof(SaveOptions, sfxVolume);

// A handle of 0 would be released as a held slot, so the handles have to begin at -1 and not at
// zero like the other words.
constexpr LevelStartWords kLevelStartWordsStart = [] {
    LevelStartWords w{};
    for (int32_t& h : w.stateEffects.handles)
        h = -1;
    return w;
}();

bool Level_hasFlag2(const LevelData* level, uint32_t bits) {
    return level && (level->flags2 & bits) != 0;
}

uint32_t Level_areaFlags(const LevelData* level) {
    return level && level->area ? level->area->flags : 0;
}

// Every player-table character that is not flagged to stay is respawned at
// its start, on the ground. Where the level leaves that unsettled, each is
// placed so that it stands:
//  - players whose starts are one point (a level that gives no start of its
//    own to each) would be put inside one another, and their bodies would
//    push each other anywhere, through the floor too: each later one is
//    placed beside the earlier ones along x, clear of their bodies;
//  - a start under which no ground is found is taken as the ground the
//    player stands on: its feet go there, not its middle;
//  - a player the game steers stands where it was placed until its AI is
//    told to go somewhere.
void Level_placeEachPlayer() {
    bool placed = false;
    QoVec start = {};
    float along = 0.0f;
    float lastRadius = 0.0f;
    for (GameObject* c : PlayerCharacters) {
        if (!c || (c->charFlags & kCharFlagStay))
            continue;
        // The plain respawn comes first for everyone, because the comparison and the ground test
        // below read the position and ground it leaves.
        Char_Respawn(c, 1, nullptr, 1);
        if (!placed) {
            placed = true;
            start = c->pos;
            lastRadius = c->radius;
        } else if (c->pos.x == start.x && c->pos.y == start.y && c->pos.z == start.z) {
            // Spacing runs from middle to middle: with radii 0.5, 0.5 and 0.75 the second player
            // stands 0.5 + 0.5 + 0.1 = 1.1 from the start and the third 1.1 + 0.5 + 0.75 + 0.1 =
            // 2.45. A player with a start of its own changes neither the distance nor the last
            // radius.
            along += lastRadius + c->radius + kLevelStartPlayerGap;
            lastRadius = c->radius;
            const QoVec beside = {start.x + along, start.y, start.z};
            Char_Respawn(c, 1, &beside, 1);
        }
        // With scale 1.2 and bottomOffset -0.5 the lift is 0.6: a start at height 2 becomes 2.6,
        // which puts the lowest point back at 2.
        const float lift = -c->scale * c->bottomOffset;
        if (c->groundY == kGameObjectNoGround && lift != 0.0f) {
            const QoVec feetThere = {c->pos.x, c->pos.y + lift, c->pos.z};
            Char_Respawn(c, 1, &feetThere, 1);
        }
        // Taken last, after any moves above; an earlier copy would steer the player back toward a
        // place it no longer holds.
        c->ai.steerTarget = c->pos;
    }
}

void Level_giveColours() {
    for (int32_t slot = 0; slot < kPlayerSlots; ++slot) {
        GameObject* c = PlayerCharacters[slot];
        if (!c || !c->colour)
            continue;
        const LevelColourEntry& entry = Level_ColourTable[slot];
        int32_t colour = entry.colour;
        // The product is 64 bits wide so a large spread cannot overflow it. For a 16-bit draw the
        // addition runs from 0 to spread: with spread 3, a draw of 40000 gives 160000 >> 16 = 2
        // and 65535 gives 3. A spread of 0 or less draws no random number.
        if (entry.spread > 0)
            colour += static_cast<int32_t>((int64_t{Rand16()} * (int64_t{entry.spread} + 1)) >> 16);
        c->colour->colour = colour;
    }
}

// Steps 1-3: sound words, builder, party; progress; specials, area, random.
void Level_startRestore(WorldInfo* world, uint8_t flags) {
    LevelStartWords& w = LevelStart_Words;
    GameHookInputs& in = GameHook_Inputs;
    // The sound's busy timer and flag, its hold flag and the second busy flag.
    in.sfxHoldTimer = 0.0f;
    in.sfxBusy[0] = 0;
    in.levelHoldFlag = 0;
    in.sfxBusy[1] = 0;
    Builder_LevelStart();
    PartyRoster_LevelRefresh();
    Locomote_Refresh();

    // The two sources exclude each other: a start from progress does not look at the save data,
    // and its pending messages are posted again only while restartHold is 0.
    if (flags & kRestartFromProgress) {
        Progress_RestoreLevel(world, 0);
        if (!w.restartHold)
            Messages_RepostPending(world);
    } else if (g_saveGameData) {
        // A level whose state is kept (flag 0x80000) finds it by its name.
        LevelState_LoadForLevel(world, g_saveGameData);
    }

    // A restarted level starts from the level's own start state.
    if (flags & kRestartReplace)
        Progress_ResetLevel(world, 0);
    // These two come after the restore and the replacing reset, so they work from the progress
    // that the level really starts with.
    SpecialsList_GiveProgress(world);
    CutsceneList_RestorePlayed(world);
    if (Level_AreaRecord)
        Level_AreaRecord->flags |= kLevelAreaVisited;
    GameRandom_Reset();
    Cutscenes_ResetLevel(world);
}

// Step 5: the reset run.
void Level_startResets(WorldInfo* world, uint8_t flags) {
    Rails_Reset(world ? world->rails : nullptr);
    TerrainStates_Reset(world);
    PushStates_Reset();
    Bolts_Reset();
    CharReactions_Reset();
    Boomerang_ClearAll();
    WandLight_Init();
    CharPick_LevelStart();
    if (flags & kRestartFullReset)
        Detonators_Reset();
    LightEditor_Reset();
    LevelFx_ResetSection(0);
    CharBehaviour_ResetHelper(0);
    CharBehaviour_ResetHelper(1);
    HudPanels_Reset();
    GameCam_Reset(nullptr);
    GameCam_ResetFocusTargets();  // the aimed-at targets are remembered per level
    GameMessages_ClearAll();
    TakeOver_Reset();
    Hint_Dismiss();
    for (int32_t section = 1; section <= 3; ++section)
        LevelFx_ResetSection(section);
    for (int32_t pad = 0; pad < kGamePadSlots; ++pad)
        Rumble_Pad(Player_RumblePad(pad), 0.0f);
    for (SpringValue& spring : LevelStart_Words.springs)
        SpringValue_Init(&spring, 0.0f);
    LevelFx_ResetSection(4);
    LevelFx_ResetSection(5);
    CritterPit_Reset(world);
    AttackTurns_LevelReset();
    // The force-back zones stand round the last level's characters.
    ForceZones_Clear();
    Level_ResetFurther(world);
    // The level-state reset: every story level's "...Complete" message at 0.
    if (GameVariant == kGameVariantTavi2)
        LevelComplete_ResetMessages();
}

// Step 6: hints, gizmo lists, grabbers and the start's game words.
void Level_startWords(const LevelData* level, uint8_t flags) {
    LevelStartWords& w = LevelStart_Words;
    if (flags & kRestartFromProgress)
        Relics_ResetTimer();
    Hints_Reset();
    SpellGizmos_ResetLists();
    LevelFx_ResetSection(6);
    LevelFx_ResetSection(7);
    Grabbers_Reset();
    w.gameWord = 3;
    for (int32_t& word : w.resetWords)
        word = -1;
    w.countdowns[0] = w.countdowns[1] = 1.0f;
    GameHook_Inputs.hintTimer = 0.0f;
    // A level built by the builder gets 0, and that test goes first. Otherwise a hub with its
    // switch on, or an unfinished replay with its own switch on, gets 3. In other cases the value
    // keeps what it had.
    if (Level_hasFlag2(level, kLevelFlag2BuiltByBuilder))
        GameHook_Inputs.levelHoldValue = 0.0f;
    else if ((level && (level->flags & kLevelFlagHub) && w.hubHoldSwitch) ||
             (w.replaySwitch && w.replayUnfinished))
        GameHook_Inputs.levelHoldValue = kHubHoldValue;
    std::memset(Game_LevelFlagTable, 0, sizeof(Game_LevelFlagTable));
    w.counters[0] = w.counters[1] = 0;
    // A graceFlag raised before the start is still set here; Level_startFinish clears it
    // afterwards.
    if (w.graceFlag)
        w.graceValues[0] = w.graceValues[1] = 0.0f;
    w.buildRecordFlags &= ~1u;
}

// Step 9: the characters' reset, in full with kRestartFullReset.
void Level_startCharacters(uint8_t flags) {
    // Without the full reset this step leaves the characters' items, scripts and AI state alone;
    // only the tagging is reset, with 0 in place of 1.
    if (!(flags & kRestartFullReset)) {
        PlayerTagging_Reset(0);
        return;
    }
    HudPanelList_Reset();
    MagicGizmos_Reset();
    CharModes_Reset();
    CharHits_Reset(ControlScript_LevelSet);
    PlayerTagging_Reset(1);
    AIScripts_ResetLevel();
    for (GameObject* c : PlayerCharacters) {
        if (!c)
            continue;
        Char_ResetFromType(c);
        Char_GetDefaultItem(c, 1, 1);
        Char_StartControlScript(c, 0);
        // The AI state is set only when all the earlier tests fail, as || stops at the first true
        // one. A character is therefore made inactive only outside free play, missions and
        // adventures, without a partner, and when "InActive" could be set.
        const bool restart = freePlay || Mission_GetActive() || Adventure_Current.running ||
                             c->partner || !Char_SetAIState(c, "InActive");
        Char_SetActive(c, restart ? 1 : 0);
    }
}

// Step 10: carried items, take-over, and restart flags 0x02 and 0x04.
void Level_startPlayers(WorldInfo* world, uint8_t flags) {
    GizItem_Persistence.Restore(world);
    if (TakeOver_IsPending())
        TakeOver_End();
    if (flags & kRestartRearmPlayers)
        for (int32_t p = 0; p < kRearmedPlayers; ++p)
            if (GameObject* c = Player_GetCharacter(p))
                c->firstStateWord = kRearmedStateWord;
    // Reads active, so it has to follow the character step that settles it; the inactive get 0, so
    // no grace is left over from before.
    if (flags & kRestartGrace)
        for (GameObject* c : PlayerCharacters)
            if (c)
                c->graceTime = c->active ? kLevelStartGraceTime : 0.0f;
}

// Step 13: the level's own start, the refreshes and the end of the flags.
void Level_startFinish(WorldInfo* world, LevelData* level) {
    LevelStartWords& w = LevelStart_Words;
    // The level's own surface and layer rows hold from its start on.
    Surfaces_ApplyLevel(world);
    // The callback runs after the resets and the character steps, so what it sets up is not wiped
    // by them. The refreshes below then see its changes.
    if (level && level->callbacks[kLevelCallbackStart])
        level->callbacks[kLevelCallbackStart](world);
    // Every started level: the free entries are owned, the timed changes
    // find their players again, and the buyable marks follow the collection.
    Collection_UnlockFree();
    Characters_UpdateBuyable();
    CharMods_LinkToPlayers();
    CharPlatforms_Link(world ? world->charPlatforms : nullptr);
    ScreamBats_LevelStart(world);
    Curios_RefreshModels();
    LevelSoundBank_Refresh();
    {
        const AudioSettings audio = Options_AudioSettings(g_saveGameOptions);
        Options_ApplyAudioVolumes(&audio);
        Options_ApplyMusicVolume(&audio);
    }
    // Copies a plain run of bytes beginning at sfxVolume, so the field order of SaveOptions and
    // the size of runningOptions have to agree.
    if (g_saveGameOptions)
        std::memcpy(w.runningOptions,
                    reinterpret_cast<const uint8_t*>(g_saveGameOptions) + kRunningOptionsFrom,
                    sizeof(w.runningOptions));
    if (Level_AreaRecord && !(Level_AreaRecord->flags & kLevelAreaReplay) && !w.doorHold &&
        !w.progressHold)
        Doors_StartAreaEntry(world);
    Cutscene_PlayPending();
    if (LevelMusic_ClearsParty())
        Party_Count = 0;
    Pickups_ClearDrawnFlags(GizmoPickupManager_Of(world));
    // Bits raised during the start itself, by the level's callback for example, are dropped here
    // too.
    g_restartFlags = 0;
    w.graceFlag = 0;
    w.worldMapWords[0] = 0;
    w.levelValue = kLevelStartValue;
    w.started = 1;
    GameCam_IncludeInactive = 0;
    CharHits_Refresh();
    HubProgress_Refresh();
    // A hub level sells characters and crates from its start.
    PurchaseSys_Free();
    if (level && (level->flags & kLevelFlagHub))
        PurchaseSys_Create(world);
    BallScene_LevelStart(level && (level->flags & kLevelFlagHub) ? 1 : 0);
    World_ReleaseStateEffects(&w.stateEffects);
    World_ApplyEffectSwitches(world);
    // A level with "camera_rain" rains around the camera.
    Rain_SetIntensity(level && LevelData_HasFlag(level, kLevelBitCameraRain) ? 0.5f : 0.0f);
    SuperCounters_RefreshFromSave();
}

}  // namespace

constinit LevelColourEntry Level_ColourTable[kPlayerSlots] = {};
constinit LevelAreaRecord* Level_AreaRecord = nullptr;
constinit LevelStartWords LevelStart_Words = kLevelStartWordsStart;
constinit int32_t Hazard_ProtectionOverride = 0;

void Level_RaiseRestartFlags(uint8_t bits) { g_restartFlags |= bits; }
uint8_t Level_GetRestartFlags() { return g_restartFlags; }

void World_ReleaseStateEffects(LevelStateEffects* record) {
    if (!record)
        return;
    // Each handle goes back to -1 once released, so a second call releases nothing twice.
    for (int32_t& handle : record->handles) {
        if (handle == -1)
            continue;
        Effects_ReleaseSlot(handle);
        handle = -1;
    }
}

LevelLighting Level_ChooseLighting(const LevelData* level, bool drift) {
    // The first match wins: a hub keeps its own light even with drift on, and drift hides the
    // dim-light flag.
    if (Level_areaFlags(level) & kAreaFlagHub)
        return {3, 1.75f, 30.0f};
    if (drift)
        return {2, 0.0f, 12.0f};
    if (level && (level->flags & kLevelFlagDimLight))
        return {2, 1.0f, 14.0f};
    return {2, 7.5f, 14.0f};
}

// Skipped on a restart that keeps the players. Without a current world only the builder's rule
// drops out; the players are still placed.
void Level_PlacePlayers() {
    WorldInfo* world = WorldInfo_Current;
    const LevelData* level = world ? world->level : nullptr;
    LevelStartWords& w = LevelStart_Words;
    if (Level_hasFlag2(level, kLevelFlag2BuiltByBuilder))
        Builder_StartRule(world);
    Level_placeEachPlayer();
    BuilderManager_AdjustPlayers();
    // The clock only moves forward here: 12 with an ability clock of 20 becomes 20, while 30 stays
    // 30. A replacing restart sets it to 0 later, in step 11.
    Levels_GameWords.levelTime = std::max(Levels_GameWords.levelTime, w.abilityClock);
    GameCam_CutRequest = GameCamCut{};
    Hud_Reset();
    Hints_Reset();
    w.counterLimit = w.levelCounterLimit;
    if (Level_AreaRecord)
        w.counterCount = Level_AreaRecord->counterCount;
    w.worldMapWords[1] = 0;
    Level_giveColours();
    for (int32_t i = 0; GameObjects && i < NumGameObjects; ++i) {
        GameObject& c = GameObjects[i];
        if ((c.charFlags & kCharFlagVisible) && (c.charFlags & kCharFlagMarkVisible))
            c.renderFlags |= kRenderFlagVisible;
    }
    Chars_RefreshStates();
}

void Level_StartPlay() {
    WorldInfo* world = WorldInfo_Current;
    LevelData* level = world ? world->level : nullptr;
    LevelStartWords& w = LevelStart_Words;
    // Read once: the start's own steps do not change what it was asked.
    const uint8_t flags = g_restartFlags;

    Level_startRestore(world, flags);  // 1-3
    if (!(flags & kRestartKeepPlayers))
        Level_PlacePlayers();         // 4
    Level_startResets(world, flags);  // 5
    Level_startWords(level, flags);   // 6

    // 7
    LevelAnimSets_Reset(world);
    Progress_RestoreSockFlags(world);
    Gizmos_RestoreProgress(world ? world->gizmos : nullptr, world);
    LevelResources_Reset(world);
    Gizmos_SetCollisionGroup(world ? world->gizmos : nullptr);
    AbilityEffects_Reset();
    Trail_ResetAll();
    DoorWeb_Reset();
    IceShells_Clear(world ? world->iceShells : nullptr);
    Phobia_ResetFrame();

    // 8
    w.redSlab = Specials_FindItem(kLevelRedSlabName);

    Level_startCharacters(flags);      // 9
    Level_startPlayers(world, flags);  // 10

    // 11
    Pickups_UpdateTypeEnables(world);
    SuperCounters_Resolve(world);
    SuperCounter_Refresh(world);
    CharLinks_Refresh();
    // A replacing restart places everyone again now that the character steps have run, and clears
    // the time that step 4 may have raised.
    if (flags & kRestartReplace) {
        Level_placeEachPlayer();
        Levels_GameWords.levelTime = 0.0f;
    }

    // 12
    w.specialBits = 0;
    // One bit per slot: specials in slots 0 and 5 give 0x21. Slot 31 is the last that a 32-bit
    // shift allows, so the slot count cannot grow as it is.
    for (int32_t slot = 0; slot < kSpecialSlots; ++slot)
        if (WorldInfo_GetSpecial(world, slot))
            w.specialBits |= 1u << slot;

    Level_startFinish(world, level);  // 13

    // 14
    const LevelLighting light = Level_ChooseLighting(level, GameHook_Inputs.driftSwitch != 0);
    Lighting_SetMode(light.mode, light.strength, light.value);

    // 15
    w.lateCounters[0] = w.lateCounters[1] = 0;
    // The area's count can only raise the limit: with limit 5, a count of 14 gives 10, a count of
    // 8 gives 8 and a count of 3 leaves 5.
    if (Level_areaFlags(level) & kAreaFlagChallenge)
        w.counterLimit = std::max(w.counterLimit, std::min(w.counterCount, kCounterLimitMax));
    SuperCounter_Refresh(world);
    Builder_LevelStart2();
    TerrainGrid_Start(world);
    CharLinks_Start();
    // restartHold is lifted only when a controller exists; without one it stays as it is, and
    // while set it keeps a start from progress from posting pending messages again.
    if (Level_ControllerObject) {
        LevelController_Start(world);
        w.restartHold = 0;
    }
}

bool Char_IsHazardProtected(const GameObject* c) {
    // Null counts as protected, so nothing tries to kill a missing character.
    if (!c)
        return true;
    if (c->invulnerableTime > 0.0f || c->graceTime > 0.0f)
        return true;
    // The override lifts this flag's protection alone; timers, shields and the type's immunity
    // still hold.
    if ((c->charFlags & kCharFlagHazardProtected) && !Hazard_ProtectionOverride)
        return true;
    // A character already dying is left alone, which keeps it from being killed a second time; a
    // shield counts only while its owner is active.
    if (c->dying || (c->active && c->shielded))
        return true;
    const CharTypeData* type = CharType_Data(c->type);
    return type && (type->flagWords[0] & kCharTypeHazardImmune) != 0;
}

void Level_KillInHazards() {
    // Comes before the tests, so they run against regions brought up to date around the camera.
    HazardRegions_Update(&GameCam_Main.eye, kHazardUpdateRange);
    for (int32_t i = 0; GameObjects && i < NumGameObjects; ++i) {
        GameObject* c = &GameObjects[i];
        // Cleared for every object before anything is skipped, so the mark means killed in this
        // pass.
        c->hazardKilled = 0;
        if (!(c->charFlags & kCharFlagVisible) || c->vehicle)
            continue;
        if (c->playerIndex < 0 && !(c->charFlags3 & kCharFlag3HazardCheck))
            continue;
        if (Char_IsHazardProtected(c))
            continue;
        for (int32_t kind = 0; kind < kHazardRegionKinds; ++kind) {
            if (HazardRegion_Test(kind, &c->pos, c->radius, c->collisionHeight) == -1)
                continue;
            Char_Kill(c, kCharDeathHazard, nullptr, 0, 0, 0, 0.0f);
            c->hazardKilled = 1;
            // One hit is enough: going on could kill the same character again for another kind.
            break;
        }
    }
}

// Puts back the globals defined here; the hook inputs and other systems the start writes to are
// not touched.
void LevelStartResetForTests() {
    g_restartFlags = 0;
    for (LevelColourEntry& entry : Level_ColourTable)
        entry = {};
    Level_AreaRecord = nullptr;
    LevelStart_Words = kLevelStartWordsStart;
    Hazard_ProtectionOverride = 0;
}
