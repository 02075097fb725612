/*
 * Runs the game as a state machine, from boot through the front end, level loading, play and level
 * end. Update's phase 0 calls RunState, whose steps move on either by writing state directly or by
 * leaving nextState, which UpdateStep takes up after the step; Render then draws by state. A level
 * passes through PrepareLevelChange, LoadLevel, PlayStart, LevelFrame and LevelDone, which
 * normally ends in ChooseNextLevel and so returns to the level start. The steps share nextLevel,
 * nextAreaIndex, currentAreaIndex, playMode and levelExitRequested, so the order in which these
 * are read and cleared matters.
 */
#include "game/framework/ZuboGameThing.h"
#include "game/gizmos/gizmomanager.h"

#include "dovidaz/ai/ConvexGraph.h"
#include "dovidaz/ai/NavKeeper.h"
#include "dovidaz/ai/RouteLookups.h"

#include "davade/pc/qogamepads.h"
#include "davade/pc/qopad.h"
#include "davade/pc/qorenderthread.h"
#include "davade/pc/qoreport.h"
#include "davade/qo3d/qoscenelights.h"
#include "davade/qo3d/qotimebar.h"
#include "davade/qocore/qoseams.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qopath.h"
#include "davade/qosound/qomusicplayer.h"
#include "davade/qosound/qosoundrumble.h"
#include "dovidaz/Effects/EffectSeams.h"
#include "dovidaz/Effects/EmitterAnims.h"
#include "dovidaz/Effects/EmitterCalls.h"
#include "dovidaz/Effects/PtlLibrary.h"
#include "dovidaz/Framework/FrameworkThings.h"
#include "dovidaz/Framework/GameFramework.h"
#include "dovidaz/Framework/ThingManager.h"
#include "dovidaz/GUI/ApiMenu.h"
#include "dovidaz/GUI/GUIClip.h"
#include "dovidaz/GUI/GUIEventData.h"
#include "dovidaz/GUI/GameGUIThing.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "dovidaz/Physics/PhysicsPause.h"
#include "dovidaz/Serialise/LevelStateKeeper.h"
#include "dovidaz/Sound/LevelMusic.h"
#include "dovidaz/Sound/SoundInterface.h"
#include "dovidaz/Sound/SoundSeams.h"
#include "game/ai/AIScriptSeams.h"
#include "game/ai/HubCreatures.h"
#include "game/ai/WanderSplines.h"
#include "game/builder/BuilderSeams.h"
#include "game/characters/CharModels.h"
#include "game/characters/CharOrient.h"
#include "game/characters/CharTypes.h"
#include "game/characters/CharacterSeams.h"
#include "game/characters/Movie.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/cutscenes/CutsceneSeams.h"
#include "game/flow/AreaLoad.h"
#include "game/flow/CameraFocus.h"
#include "game/flow/GameCamState.h"
#include "game/flow/GameFlags.h"
#include "game/flow/GameFlowSeams.h"
#include "game/flow/GameHooks.h"
#include "game/flow/GameRender.h"
#include "game/flow/GameSplitView.h"
#include "game/flow/GameViews.h"
#include "game/flow/LevelCompletion.h"
#include "game/flow/LevelLogic.h"
#include "game/flow/LevelStart.h"
#include "game/flow/LevelUpdate.h"
#include "game/flow/LoadPerm.h"
#include "game/flow/MenuProbe.h"
#include "game/flow/VehicleManager.h"
#include "game/flow/gameflow.h"
#include "game/flow/savegamedata.h"
#include "game/framework/GameCamViews.h"
#include "game/framework/InputScript.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/frontend/FrontEndSeams.h"
#include "game/frontend/GWizMenu.h"
#include "game/frontend/PartySourceSeams.h"
#include "game/gizmokinds/GizmoLocomote.h"
#include "game/gizmokinds/climbing/Ladders.h"
#include "game/gizmokinds/pickups/GizmoPickup.h"
#include "game/gizmos/FlowBoxes.h"
#include "game/gizmos/GizmoFlowSeams.h"
#include "game/gizmos/GizmoKindsSeams.h"
#include "game/gizmos/MessageBoard.h"
#include "game/gizmos/WareStash.h"
#include "game/hud/GameMessages.h"
#include "game/hud/HintSystem.h"
#include "game/hud/HudSeams.h"
#include "game/interactions/FightGroups.h"
#include "game/interactions/GameClocks.h"
#include "game/interactions/GameMusic.h"
#include "game/interactions/PlayerPads.h"
#include "game/levels/GamePause.h"
#include "game/levels/LevelProgress.h"
#include "game/levels/LevelPtl.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/LevelStartRelease.h"
#include "game/levels/LevelStreaming.h"
#include "game/levels/SuperCounter.h"
#include "game/levels/leveldata.h"
#include "game/maths/gamemaths.h"
#include "game/progress/AreaProgress.h"
#include "game/progress/ProgressSeams.h"
#include "physics/dynamics/entity.h"
#include "physics/dynamics/pholmworld.h"

#include <cstdio>
#include <iterator>

// Index -1 means no entry has been picked yet (AttractStep turns it into 0), and area 255 means no
// area. ZuboGameThingResetForTests repeats these values and those of the movie queue, so they must
// be changed together.
constinit AttractWords g_attract = {nullptr, 0, -1, 255, nullptr, nullptr, 0, 0, 0, {}, {}, 0, 0};
constinit MovieQueue g_movieQueue = {-1, 0, 0, -1, -1, nullptr, 0, nullptr};

namespace {

// The music stream the level end stops when a level sequence runs.
constexpr int32_t kZuboGameThingSequenceStream = 16;
// The value the level change hands the super counters.
constexpr int32_t kZuboGameThingSuperCounterValue = 9;

// A volume of the options record (tenths) as 0 to 1; 1 without a record.
float ZuboGameThing_volume(const uint8_t* tenths) { return tenths ? float(*tenths) / 10.0f : 1.0f; }

// Sets a level message: set, value type 2, the second byte cleared.
void ZuboGameThing_setMessage(const char* name, float value) {
    // Adds the message when it is missing. A null result means there is nowhere to put it; the
    // value is then dropped and the caller is not told.
    ZUBOMessage* message = ZUBOMessageSys::FindOrAdd(Game_MessageSys, {name, 0, nullptr});
    if (!message)
        return;
    message->set = 1;
    message->type = 2;
    message->second = 0;
    message->value = value;
}

// Clears a level message's set flag and value; nothing when it is missing.
void ZuboGameThing_clearMessage(const char* name) {
    // Uses Find rather than FindOrAdd, so clearing does not create a message. The type is left as
    // it was.
    if (ZUBOMessage* message = ZUBOMessageSys::Find(Game_MessageSys, name, 0)) {
        message->set = 0;
        message->value = 0.0f;
    }
}

// The world is the front-end level's world.
bool ZuboGameThing_onFrontEnd(const WorldInfo* world) {
    // The middle test keeps two nulls from matching: a world without a level, while no front-end
    // level is set, must not count as the front end.
    return world && world->level && world->level == frontEndLevel;
}

// The loop condition tests the area as well, so a null area gives false. The second bound means at
// most kAreaLevelsMax entries are read, whatever levelCount says.
bool ZuboGameThing_areaHasLevel(const AreaData* area, int32_t levelIndex) {
    for (int32_t i = 0; area && i < area->levelCount && i < kAreaLevelsMax; ++i)
        if (area->levels[i] == levelIndex)
            return true;
    return false;
}

// Gives -1 for a null level and for a level without an area, the same value the area indices use
// for none.
int32_t ZuboGameThing_areaIndex(const LevelData* level) {
    return level && level->area ? level->area->index : -1;
}

// Play mode 0, the area not changed and the requested area none or the
// current one.
bool ZuboGameThing_plainContinue() {
    // With current area 4, a requested area of -1 or 4 passes and 5 does not. PrepareLevelChange
    // and LoadLevel both ask this to choose between keeping and resetting what carries over from
    // the last level.
    return playMode == 0 && areaChanged == 0 &&
           (nextAreaIndex == -1 || nextAreaIndex == currentAreaIndex);
}

// Without a framework or a sound interface nothing is set, so callers need no test of their own.
void ZuboGameThing_setSfxVolume(float volume) {
    if (g_gameFramework && g_gameFramework->soundInterface)
        g_gameFramework->soundInterface->sfxVolume = volume;
}

}  // namespace

// Updates are asked for in phases 0 and 5, the two that UpdateStep answers, and drawing in phases
// 0, 6, 7, 8 and 10. A new phase handled in Update or Render has to be switched on here as well.
ZuboGameThing::ZuboGameThing() {
    SetOnlyUpdatePhase(0);
    SetUpdatePhase(5, true);
    SetOnlyRenderPhase(0);
    SetRenderPhase(10, true);
    SetRenderPhase(8, true);
    SetRenderPhase(6, true);
    SetRenderPhase(7, true);
}

// A later phase overwrites the result of an earlier one, so lastResult belongs to whichever phase
// ran last.
void ZuboGameThing::Update(int32_t phase, ThingUpdateData* data) {
    lastResult = UpdateStep(phase, data);
}

// Phase 5 returns the late step's result and phase 0 the result of the view set-up; other phases
// do nothing and return 0. In phase 0 the order is frame time, camera reset, state step, pending
// state, views.
int32_t ZuboGameThing::UpdateStep(int32_t phase, ThingUpdateData*) {
    if (phase == 5)
        return Game_LateStep();
    if (phase != 0)
        return 0;

    // Read once, ahead of everything that uses GameFrameTime in this phase. Without a framework
    // the previous value stays.
    if (g_gameFramework)
        GameFrameTime = g_gameFramework->frameState.scaledFrameTime;

    // LevelDone raises this request; it is served at the start of a later phase 0, before the
    // state step, so the next level does not inherit the old split views. Clearing resetRequest
    // makes it happen once per request.
    if (GameCamState* cam = Game_CoopCamState; cam && cam->resetRequest) {
        cam->viewCount = 0;
        cam->viewBase = 0;
        cam->splitTimers[0] = cam->splitTimers[1] = 0.0f;
        cam->splitState = 0;
        cam->resetRequest = 0;
        cam->splitFlag = 0;
        GameCam_ClearPlayerViews();
    }

    if (ZuboGameThing_onFrontEnd(WorldInfo_Current))
        FrontEnd_Update(GameFrameTime);

    RunState();
    // Read after RunState, because the step may have changed or cleared the player table. The
    // zeros used without a player 0 are not passed on: the script then gets null.
    const GameObject* scripted = PlayerCharacters[0];
    const float scriptedAt[3] = {scripted ? scripted->pos.x : 0.0f,
                                 scripted ? scripted->pos.y : 0.0f,
                                 scripted ? scripted->pos.z : 0.0f};
    // The state is the one RunState left, so the frame in which PlayStart ran already counts as a
    // level frame, while a pending nextState is not yet seen.
    InputScript_Frame(state == GS_LEVELINTRO || state == GS_LEVELPLAY,
                      scripted ? scriptedAt : nullptr);

    InteractiveDisplays_Update(GameFrameTime);
    if (Game_VariantOverlay)
        GameVariantOverlay_Update(Game_VariantOverlay, GameFrameTime, WorldInfo_Current);
    if (WorldInfo_Current && WorldInfo_Current->specialPickups)
        SpecialPickups_Update(WorldInfo_Current);

    // The pending state wins over a state the step wrote directly. Its own step first runs in the
    // next phase 0, but the view set-up below and this frame's Render already go by it.
    if (nextState != -1) {
        state = nextState;
        nextState = -1;
    }

    // The view code is given the state through this copy, so it must be written before
    // GameViews_Setup.
    GameViews_GameState = state;
    const int32_t result = GameViews_Setup();

    // The request is cleared even when there is no pool to report on, so it does not stay pending.
    if (g_gameFlow.memReportRequest) {
        if (g_frameworkPool)
            g_frameworkPool->WriteReport(true, 0, false, 0);
        g_gameFlow.memReportRequest = 0;
    }
    return result;
}

// One step of the current state. After a direct write to state the new step waits for the next
// frame, unless a fallthrough runs it at once; the cases that fall through write state first so
// that the code below sees the right one.
void ZuboGameThing::RunState() {
    switch (state) {
        case GS_BOOT: {
            const int32_t wanted = LegalScreen_Update();
            // Here and in the waits below, -1 means stay in this state.
            if (wanted != -1)
                nextState = wanted;
            break;
        }
        case GS_WORLDMAP: {
            const int32_t wanted = Game_UpdateWorldMap();
            if (wanted != -1)
                state = wanted;
            break;
        }
        case GS_LOADWAIT: {
            const int32_t wanted = Game_UpdateLoadWait(GS_LOADLEVEL);
            if (wanted != -1)
                state = wanted;
            break;
        }
        case GS_LEVELENDWAIT: {
            // The wait is handed the state that is to follow it. In play mode 2 the outro comes
            // between the level and its end, as the intro comes before play in LoadLevel.
            const int32_t wanted =
                Game_UpdateLoadWait(playMode == 2 ? GS_BOOKENDOUT : GS_LEVELDONE);
            if (wanted != -1)
                state = wanted;
            break;
        }
        case GS_ATTRACT:
            AttractStep();
            Hud_AttractHook();
            break;
        case GS_FRONTENDREQ:
            // Lasts one frame: it names the front-end level as the next one and lets the normal
            // level start load it. Without a front-end level the index is -1.
            nextLevel = frontEndLevel;
            nextLevelIndex = frontEndLevel ? frontEndLevel->index : -1;
            nextState = GS_LEVELSTART;
            PressStartScan();
            break;
        case GS_PRESSSTART:
            PressStartScan();
            break;
        case GS_LEVELSTART:
            PrepareLevelChange();
            break;
        case GS_LOADLEVEL:
            // False means LoadLevel has already chosen another way on, either nextState for a
            // failed load or the book-end intro, so PlayStart must not run. On true, the load, the
            // play start and the first level frame all happen within this one step.
            if (!LoadLevel())
                break;
            [[fallthrough]];
        case GS_PLAYSTART:
            PlayStart();
            state = GS_LEVELINTRO;
            [[fallthrough]];
        case GS_LEVELINTRO: {
            LevelFrame();
            const WorldInfo* world = WorldInfo_Current;
            const bool introRuns = world && world->intro && (world->intro->flags & 1u);
            // LevelFrame may just have moved state to GS_BOOKENDOUT; without the first test this
            // line would overwrite it with GS_LEVELPLAY. An end asked for through nextState is not
            // at risk, as that is taken up later.
            if (state == GS_LEVELINTRO && !introRuns && !Cutscene_IsPlaying(0))
                state = GS_LEVELPLAY;
            break;
        }
        case GS_LEVELPLAY:
            LevelFrame();
            break;
        case GS_BOOKENDIN:
            // The intro is started once here, then polled from the wait state. Without a manager
            // the poll passes at once, so play start follows on the next frame.
            if (Game_BookEndManager)
                Game_BookEndManager->StartIntro();
            state = GS_BOOKENDINWAIT;
            [[fallthrough]];
        case GS_BOOKENDINWAIT:
            if (!(Game_BookEndManager && Game_BookEndManager->IsPlaying()))
                state = GS_PLAYSTART;
            break;
        case GS_BOOKENDOUT:
            // Mirrors the intro: started once, then polled, with no manager counting as finished.
            if (Game_BookEndManager)
                Game_BookEndManager->StartOutro();
            state = GS_BOOKENDOUTWAIT;
            [[fallthrough]];
        case GS_BOOKENDOUTWAIT:
            if (!(Game_BookEndManager && Game_BookEndManager->IsPlaying()))
                state = GS_LEVELDONE;
            break;
        case GS_LEVELDONE:
            LevelDone();
            break;
        case GS_FADEIN:
            FadeIn();
            break;
        default:  // -1, 17 and values outside the table: nothing
            break;
    }
}

// Runs once per visit, since it writes state at its end. It plays the attract clip, picks the
// attract entry and its area, settles the two mode words and then goes to the front end or
// straight to a level.
void ZuboGameThing::AttractStep() {
    GizmoKindHooks_Reset();
    DoorWeb_Reset();
    Collection_ResetCounters();
    Players_ClearSlots();

    const SaveOptions* options = g_saveGameOptions;
    if (g_gameFlow.moviesEnabled) {
        WorldInfo* world = WorldInfo_Current;
        // The current world is hidden while the clip plays and put back afterwards. The arena
        // pointers therefore come from the saved local, not from WorldInfo_Current, and an early
        // return added in between would lose the world.
        WorldInfo_Current = nullptr;
        // The movie player takes its buffers in the free part of the level
        // arena; the attract clip ends on any button.
        Movie_CurrentClip = MovieClips_FindByName("attract");
        Movie_Play("attract", world ? &world->arenaCursor : nullptr,
                   world ? &world->arenaEnd : nullptr, GameFrameTime,
                   ZuboGameThing_volume(options ? &options->masterVolume : nullptr),
                   options ? options->widescreen : 0, 0);
        Movie_CurrentClip = -1;
        Fade_Select(Fade_ChoosePair(nextLevel));
        WorldInfo_Current = world;
    }
    if (g_attract.returnFromAttract)
        SaveGame_FillForAttract(0);

    AttractWords& a = g_attract;
    // The first visit starts at entry 0. An index outside the table leaves entry null and the area
    // at 255.
    if (a.index == -1)
        a.index = 0;
    const AttractEntry* entry =
        a.entries && a.index >= 0 && a.index < a.entryCount ? &a.entries[a.index] : nullptr;
    a.area = entry ? entry->area : 255;
    a.character = nullptr;
    a.record = nullptr;
    // Turns the stored 255 into the -1 used for no area: an entry with area 7 asks for area 7, no
    // entry asks for -1.
    const AreaData* area = Areas_Get(a.area == 255 ? -1 : a.area);

    // An attract area turns both modes on. Otherwise the counter decides: a counter of 5 becomes 2
    // with demoMode 1, a counter of 1 does the same only if demoMode was already set, and a
    // counter of 0 changes nothing.
    if (area && (area->flags & kAreaFlagAttract)) {
        a.attractMode = 1;
        a.demoMode = 1;
    } else if (a.counter > 1 || (a.counter != 0 && a.demoMode)) {
        a.demoMode = 1;
        a.counter = 2;
    }
    for (int32_t& word : a.overlay)
        word = 0;
    // Demo mode outlasts this step only for an area with the hub flag. An attract area without
    // that flag gets both modes set to 1 above and back to 0 here, while the counter keeps its
    // value.
    if (area && (area->flags & kAreaFlagHub)) {
        Shop_PrepareArea(const_cast<AreaData*>(area));
    } else if (a.demoMode) {
        a.attractMode = 0;
        a.demoMode = 0;
    }

    SaveGame_CalcCompletion();
    a.frontEndTimers[0] = 2;
    a.frontEndTimers[1] = 50;
    a.variant2 = GameVariant == kGameVariantTavi2 ? 1 : 0;
    // The level start is taken directly only when a player joined at boot and startScreenPassed is
    // still 0. In the other cases the front end is asked for first.
    state = (!Boot_JoinedPlayer || g_gameFlow.startScreenPassed) ? GS_FRONTENDREQ : GS_LEVELSTART;
    if (state == GS_LEVELSTART && !nextLevel) {
        // Past the front end: the selected level is the one asked for.
        nextLevel = Levels_Get(g_gameFlow.selectedLevel);
        nextLevelIndex = nextLevel ? nextLevel->index : -1;
    }
}

// Plays the queued movie and returns the player's result, or 0 when nothing played. Once past the
// first test the request is used up on each path, so a movie that cannot be played is not tried
// again.
int32_t Game_PlayQueuedMovie() {
    MovieQueue& q = g_movieQueue;
    if (q.queued == -1)
        return 0;
    const char* movie = nullptr;
    if (q.listLoaded) {
        // Table entries are numbered from 2, so current 2 reads table[0] and current 5 reads
        // table[3], which needs a tableCount of at least 4.
        movie = q.table && q.current >= 2 && q.current - 2 < q.tableCount ? q.table[q.current - 2]
                                                                          : nullptr;
    } else if (ZuboGameThing_onFrontEnd(WorldInfo_Current)) {
        // Off the list, only the front end supplies a movie. Note that movie merely decides
        // whether something plays; the clip handed to the player is the queued entry, node.
        movie = q.frontEndMovie;
    } else if (q.queued != q.lastStarted) {
        q.queued = -1;
        q.played = 1;
        return 0;
    }
    // The queued entry of the movie table (entries from index 2).
    const char* node =
        q.table && q.queued >= 2 && q.queued - 2 < q.tableCount ? q.table[q.queued - 2] : nullptr;
    int32_t result = 0;
    if (movie && node) {
        const SaveOptions* options = g_saveGameOptions;
        WorldInfo* world = WorldInfo_Current;
        result = Movie_Play(node, world ? &world->arenaCursor : nullptr,
                            world ? &world->arenaEnd : nullptr, GameFrameTime,
                            ZuboGameThing_volume(options ? &options->masterVolume : nullptr),
                            options ? options->widescreen : 0, uint8_t(q.played ? 1 : 0));
    }
    // Played is set whether or not a clip ran. The first movie that plays with it still 0 passes 0
    // as the player's last argument; later ones pass 1.
    q.queued = -1;
    q.played = 1;
    return result;
}

// Looks at each pad slot for two things: a start press, which joins a player, and the first sign
// of a button on a connected pad, which is remembered in GamePads_ButtonSeen.
void ZuboGameThing::PressStartScan() {
    for (int32_t slot = 0; slot < kGamePadSlots; ++slot) {
        // Refreshed on each pass, and so again after a join made for the slot before.
        GamePads_RefreshJoinMasks();
        const QoPad* pad = Game_Pads ? Game_Pads[slot] : nullptr;
        const uint32_t pressed = pad ? pad->state.pressed : 0;
        const uint32_t held = pad ? pad->state.buttons : 0;
        if (pressed & kGamePadStart)
            Players_Join(slot, 1);
        // The device slot is checked against both ends of the table before it is used as an index;
        // a pad without a device fails here.
        const bool connected = pad && pad->deviceSlot >= 0 &&
                               pad->deviceSlot < int32_t(std::size(QoPadSlotTable)) &&
                               QoPadSlotTable[pad->deviceSlot].active;
        if (connected && (pad->flags & kQoPadPresent)) {
            // A fresh press of a listed button counts, and so does a face button merely held, so a
            // face button that went down before the scan began is noticed too.
            bool seen = (pressed & kGamePadAllButtons) != 0;
            for (uint32_t face : kGamePadFaceButtons)
                seen = seen || (held & face);
            if (seen)
                GamePads_ButtonSeen[slot] = 1;
        } else {
            // The mark lasts only as long as the pad is there: a pad plugged in again has to show
            // a button again.
            GamePads_ButtonSeen[slot] = 0;
        }
    }
}

// The step of GS_LEVELSTART. It chooses the fade, keeps or resets what carries over between
// levels, publishes the modes as level messages, plays a queued movie and starts the area load.
void ZuboGameThing::PrepareLevelChange() {
    PholmManager_PauseWord = 1;
    Fade_Select(Fade_ChoosePair(nextLevel));
    CharHit_SetLevelFlag(g_gameFlow.forcedLevel ||
                         (nextLevel && (nextLevel->flags & kLevelFlagHitLayer)));

    g_gameFlow.levelSelect = 0;
    const AreaData* requested = Areas_Get(nextAreaIndex);
    const AreaData* current = Areas_Get(currentAreaIndex);
    // The flag is only ever cleared here. Both areas must exist, have a group and share it; two
    // areas without a group do not count as the same group.
    if (!requested || !current || !requested->group || !current->group ||
        requested->group != current->group)
        g_gameFlow.sameGroup = 0;

    if (nextAreaIndex != currentAreaIndex) {
        // A level streaming in the background finds and adds messages: it
        // is aborted and has ended before they go.
        Levels_WaitForLoads(-1);
        ZUBOMessageSys::DeleteAll(Game_MessageSys);
        // Runs right after the messages are deleted, so that the level logic does not go on
        // holding messages that are gone.
        LevelLogic_ForgetMessages();
    } else if (areaChanged)
        areaChanged = 0;

    // Asked after the block above, which clears areaChanged when the area stays the same; asked
    // earlier, a stale areaChanged would turn a plain continue into a full reset.
    if (ZuboGameThing_plainContinue()) {
        FightGroups_Keep();
        AIVocab_Keep();
    } else {
        Collection_ResetCounters();
        FightGroups_Reset();
        AIVocab_Reset();
        DoorNet_ResetArrows();
    }

    DoorWebPointer_Reset();
    Hud_Footprints_Reset();
    Hud_ResetCounters();
    AIVocab_ResetRecords();
    PartyHelpers_Reset();

    // Set after the deletion above, which would otherwise remove them again on an area change. The
    // flags become 1.0 or 0.0, whereas freePlay is passed on with its own value.
    ZuboGameThing_setMessage("FreePlay", float(freePlay));
    ZuboGameThing_setMessage("Player2Active", Player2_Active ? 1.0f : 0.0f);
    ZuboGameThing_setMessage("MissionMode", Mission_Global.active ? 1.0f : 0.0f);
    ZuboGameThing_setMessage("ChallengeMode", challengeMode ? 1.0f : 0.0f);
    if (GameVariant == kGameVariantTavi2) {
        ZuboGameThing_clearMessage("BrawlLevelComplete");
        ZuboGameThing_clearMessage("BrawlMinicut");
    }

    SuperCounter_UpdateFor(nextAreaIndex, nextLevelIndex, kZuboGameThingSuperCounterValue);

    // Challenge mode carries on only into an area that has a group and the challenge flag and
    // lacks the attract flag. With no requested area it ends as well.
    if (!(requested && requested->group && (requested->flags & kAreaFlagChallenge) &&
          !(requested->flags & kAreaFlagAttract))) {
        challengeMode = 0;
        Mission_Clear(nullptr);
    }

    Hints_Reset();
    Players_ClearSlots();
    // Played before the next area's load is started. The result is not used, so a movie that fails
    // does not hold up the level change.
    Game_PlayQueuedMovie();
    g_gameFlow.levelSelectHold = 0;
    // With -1 the state is left alone. While it stays GS_LEVELSTART this whole method runs again
    // each frame, so what it does has to bear repeating.
    const int32_t wanted = Game_StartAreaLoad();
    if (wanted != -1)
        state = wanted;
}

// Makes the wanted level the current world and sets up per-level state. Returns true when
// PlayStart may follow at once; false when the current world is not the level asked for, or when
// the book-end intro has to run first.
bool ZuboGameThing::LoadLevel() {
    // The level asked for; without one (the front end skipped), the level
    // the area change selected and loaded.
    const int32_t wanted = nextLevelIndex != -1 ? nextLevelIndex : g_gameFlow.selectedLevel;
    // The loads the level change handed to the background runner end first.
    // A level a load has ready is then taken (on this thread) as the current
    // world, so the test below sees the world the level change loaded.
    Levels_WaitForLoads(wanted);
    bool entered = Levels_EnterPreloaded(wanted);
    WorldInfo* world = WorldInfo_Current;
    if (nextLevel) {
        // With level 12 asked for, a current world of level 12 goes on, and so does a world whose
        // builderLevelIndex is 12. Anything else gives up the stream and sends the game to the
        // level end.
        const bool loaded = world && world->level && world->level->index == nextLevel->index;
        const bool builders = world && world->builderLevelIndex == nextLevel->index;
        if (!loaded && !builders) {
            Levels_StreamingIndex = -1;
            nextState = GS_LEVELDONE;
            return false;
        }
    }
    // Otherwise (none ready, another level, or its load was aborted) it
    // loads now.
    if (!entered) {
        // The load call takes no level argument, so the wanted index is left in Levels_LastAsked
        // first. The level is entered only if the load reports success.
        Levels_LastAsked = wanted;
        entered = Levels_LoadNextNow() != 0 && Levels_EnterPreloaded(wanted);
    }
    Levels_StreamingIndex = -1;
    // Only the record just entered or loaded for this level starts, once: a
    // failed load leaves the previous (released) record current, and it
    // must not start again.
    WorldInfo* current = WorldInfo_Current;
    if (entered && current && current->levelIndex == wanted && current->IsLoaded() &&
        !current->inUse)
        WorldInfo_StartLevel(current);

    Game_ResetLevelFlow();
    g_gameFlow.levelStarted = 1;
    g_gameFlow.levelReady = 0;
    Levels_LoaderFinish();
    Levels_ClearChangeFlags();

    for (int32_t i = 0; i < Party_Count && i < kPlayerSlots; ++i) {
        const GameObject* record = Party_Members[i];
        // Keeps just the two party bits 0x20 and 0x40, with -1 for neither: flags 0x61 give 0x60,
        // while flags 0x01 or an empty slot give -1. Slots at or past Party_Count are not written.
        const int32_t bits = record ? record->partyFlags & 0x60 : 0;
        Party_SlotWords[i] = bits ? bits : -1;
    }

    Level_ClearHold();
    // The level's part file, read on this thread (its load only marked it).
    LevelParts_Start(WorldInfo_Current);
    if (WorldInfo_Current && WorldInfo_Current->particleSlot != -1) {
        const int32_t slot = WorldInfo_Current->particleSlot;
        Particles_ActivateSlot(slot);
        char line[96];
        std::snprintf(line, sizeof line, "placed emitters: slot %d, %d running of %d\n", int(slot),
                      int(Particles_SlotRunningPlacedCount(slot)),
                      int(Particles_SlotPlacedCount(slot)));
        QoDebugPrint(line);
    }
    // The loaded level's emitter animations run from now on.
    Anm_ActivateSlots();
    QoMusicSetVolume(QoMusicPlayerGlobal, 1.0f, 0.0f);
    Game_LevelWon = 0;

    // The same test as in PrepareLevelChange. It reads areaChanged, which is therefore cleared
    // only further down.
    if (ZuboGameThing_plainContinue()) {
        if (nextAreaIndex == -1)
            Game_ClearGizmoPersistence(-1, 0);
    } else {
        Game_ResetForLevelStart();
    }

    world = WorldInfo_Current;
    {
        const AudioSettings audio = Options_AudioSettings(g_saveGameOptions);
        Music_Start(world ? world->level : nullptr, 0, &audio);
        Level_PlayStartSound(world, Game_Paused);
    }
    // With music off, or without an options record, the front end also has its sound effects
    // silenced. ChooseNextLevel sets the volume from the options again once the titles level has
    // been played.
    if (ZuboGameThing_onFrontEnd(world) && !(g_saveGameOptions && g_saveGameOptions->musicOn))
        ZuboGameThing_setSfxVolume(0.0f);

    areaChanged = 0;
    g_gameFlow.playStarted = 1;
    g_gameFlow.heldWord = 0;
    SpringValue_Init(&g_gameFlow.springValue, 0.0f);
    g_gameFlow.hintIndex = -1;
    g_gameFlow.clearedWords[0] = g_gameFlow.clearedWords[1] = 0;
    InputHelpers_Reset();
    AIVocab_Reset();

    // At this point currentAreaIndex still names the area played before, which is how the keeper
    // learns that the area has changed.
    if (nextAreaIndex != currentAreaIndex)
        LevelStateKeeper_AreaChange(world, g_saveGameOptions);

    // Play mode 2 shows its intro between load and play. State is written directly and false
    // returned, so that PlayStart waits until GS_BOOKENDINWAIT leads to it.
    if (playMode == 2) {
        state = GS_BOOKENDIN;
        return false;
    }
    return true;
}

// Turns a loaded world into a running one: fade, entry into the world, music, clocks, party,
// cameras. It is reached after LoadLevel, after the book-end intro, and from LevelDone when an
// exit request replays the level without a new LoadLevel.
void ZuboGameThing::PlayStart() {
    WorldInfo* world = WorldInfo_Current;
    LevelData* level = world ? world->level : nullptr;

    Collection_ResetCounterWord();
    // On a normal start this arms the exit, so the streaming words are cleared further down. On a
    // replay LevelDone has set levelExitArmed to 0 and levelExitRequested still stands, so it
    // stays 0 and the streaming words are kept.
    if (!levelExitRequested)
        levelExitArmed = 1;

    Levels_UnloadEffectList();
    // The slot is given up with its library: left set, the level end and
    // the world's release would unload it again, and by then the slot may
    // hold another world's library.
    if (world && world->particleSlot != -1) {
        Particles_UnloadLibrary(world->particleSlot);
        world->particleSlot = -1;
    }
    Hud_Footprints_Refresh();
    // A pause left from before must not carry over, because LevelFrame skips the level's update
    // while the game is paused.
    Game_ClearPause();
    g_gameFlow.unpaused = 0;

    const int32_t kind = Fade_CurrentKind();
    // A plain fade is chosen when none is selected, or when kind 5 is selected but not in mode 1.
    // Any other selected kind is kept and simply begun in mode 1.
    if (kind == -1 || (kind == 5 && Fade_GetMode() != 1))
        Fade_Select(Fade_ChoosePlain(level));
    Fade_Begin(1);
    Builder_ColourFade[0] = Builder_ColourFade[1] = 1.0f;
    Builder_RefreshView();

    // The level is entered: its thing manager (its physics manager among
    // its things) is updated and drawn from now on, and everything that
    // keeps per-level state hears of it.
    Levels_EnterWorld(world);
    GizmoLocomote_ResetBodies(world);
    Level_StartPlay();
    QoMusicSetVolume(QoMusicPlayerGlobal, 1.0f, 0.0f);
    {
        const AudioSettings audio = Options_AudioSettings(g_saveGameOptions);
        Music_Start(level, 1, &audio);
    }
    Clock_Init(&GameClock_Level, 0.0f);
    levelTimer = 0;
    GameTime = 0.0f;

    // The first LevelFrame follows within this same update. It gets the nominal step, 1/60 (about
    // 0.0167) on a 60 Hz display, instead of the framework's measured time, which may include the
    // load.
    GameFrameTime = GameNominalFrameTime;
    g_gameFlow.levelTimerWords[0] = g_gameFlow.levelTimerWords[1] = 0;

    // Skipped on a replay, so that a level streaming in the background remains known.
    if (levelExitArmed) {
        Levels_StreamingIndex = -1;
        Levels_LastAsked = -1;
        Levels_StreamWords[0] = Levels_StreamWords[1] = 0;
    }
    levelExitArmed = 1;
    // The requests that led here have been served: left standing, the
    // in-level frame would end the level again on its first frame.
    levelExitRequested = 0;
    nextLevel = nullptr;

    if (ZuboGameThing_onFrontEnd(world))
        FrontEnd_Enter();
    else
        FrontEnd_HidePages();

    if (Arcade_On) {
        AIPathController_Reset();
        ArcadeManager_Reset();
        // Arcade_On alone is not enough: the co-op camera is switched on only in variant 3.
        if (GameVariant == kGameVariantArcade && Game_CoopCameraManager)
            Game_CoopCameraManager->active = 1;
    }

    CharStateHelpers_Reset();
    // A level starts without a bus-stop party (the hub's code makes one).
    BusStop_Reset();
    Collection_Steps();
    if (Game_VehicleManager)
        Game_VehicleManager->Reset();

    GameCam_StartLevelViews();
    LevelStateKeeper_Start(world);
    Levels_TestChangeLevelStarted();

    // One line in the log for whoever watches a level start (the end-to-end
    // test and the first-level benchmark read it): what of the level is in
    // place (its dynamic lights: those mirrored from its scenes) and the
    // number this frame has among those presented, the number of its frame
    // dump (exact at a fixed frame time, when no frame is left undrawn).
    if (world) {
        // Physics is on when the level has its physics world.
        const PholmWorld* physics = WorldInfo_PhysicsWorld(world);
        int32_t bodies = 0;
        // Without a physics world the walk starts at null and the count stays 0.
        for (const Entity* e = physics ? physics->entities : nullptr; e; e = e->next)
            ++bodies;
        // Character models: the types whose model the level has.
        int32_t models = 0;
        // The model table is tested in the loop condition, so a level without one counts 0 models.
        for (int32_t t = 0; world->charModels && t < PermCharTypeCount; ++t)
            if (CharModels_Get(world->charModels, PermCharTypes[t].typeId))
                ++models;
        // Party: the characters of the player table (those players steer
        // and those the AI keeps with them).
        int32_t party = 0;
        for (const GameObject* c : PlayerCharacters)
            party += c ? 1 : 0;
        // Flow boxes: those the level's flow-box file gave its graph.
        const int32_t flowBoxes = world->gizFlow ? world->gizFlow->boxes.Count() : 0;
        // AI areas: those the level's AI data gave its AI system.
        const int32_t aiAreas = AISys_TriggerAreaCount(world->aiSys);
        // AI graph nodes: those of the graphs the level's AI manager holds
        // (its "_ai_graph" layer file) once its level-entry set-up has
        // finalised them; 0 before.
        int32_t aiNodes = 0;
        auto* ai = world->thingManager
                       ? static_cast<AIManager*>(world->thingManager->GetAIManager())
                       : nullptr;
        // The graphs are read only once the manager is initialised; before that their nodes are
        // not finalised, and the count stays 0.
        if (ai && ai->initialised)
            for (ConvexGraph* g = ai->graphs.Head(); g; g = g->Next())
                aiNodes += g->NodeCount();
        // Pickups: those the level's gizmo file placed.
        const GizmoPickupManager* pickups = GizmoPickupManager_Of(world);
        const int32_t pickupCount = pickups ? pickups->gizmos.GetCount() : 0;
        // The level's progress record: "kept" when it holds what an earlier
        // visit stored, "new" for a fresh one.
        const LevelProgressBlock* progress = world->progressBlock;
        const char* progressState = !progress                                  ? "none"
                                    : (progress->flags & kLevelProgressStored) ? "kept"
                                                                               : "new";
        char line[512];
        // The frame number is the count already handed over plus one for this frame: after 120
        // frames the line says 121. Text that does not fit is cut at the buffer's size.
        std::snprintf(
            line, sizeof line,
            "level play starts: %s: scene %s, camera scene %s, key light %s, "
            "physics %s, bodies %d, character models %d, party %d, terrain rows %s, "
            "flow boxes %d, ai areas %d, ai graph nodes %d, coins %lld, pickups %d, "
            "progress %s, dynamic lights %d, cutscenes %d, frame %u\n",
            world->levelPath, world->levelScene ? "loaded" : "none",
            world->camScene ? "loaded" : "none", world->keyLight ? "found" : "none",
            physics ? "on" : "off", int(bodies), int(models), int(party),
            world->surfaceCopy || world->layerCopy ? "own" : "default", int(flowBoxes),
            int(aiAreas), int(aiNodes), static_cast<long long>(SaveGame_Coins()), int(pickupCount),
            progressState, int(QoDynamicLightSceneCount()),
            world->cutscenes ? static_cast<const CutsceneList*>(world->cutscenes)->count : 0,
            unsigned(QoRenderThreadFramesHanded() + 1));
        QoDebugPrint(line);
        // The kinds that have gizmos, in registry order, with their counts.
        int32_t used = std::snprintf(line, sizeof line, "gizmos:");
        int32_t listed = 0;
        const GizmoSet* set = world->gizmos;
        for (int32_t k = 0; set && set->kinds && k < set->kindCount; ++k) {
            const GizmoManager* m = set->kinds[k].manager;
            const int32_t n = m ? m->gizmos.GetCount() : 0;
            // Kinds without gizmos are left out. The limit keeps room for the newline and the
            // ending zero: with 512 bytes, nothing is added once 510 are used.
            if (n <= 0 || used < 0 || used >= int32_t(sizeof line) - 2)
                continue;
            used += std::snprintf(line + used, sizeof line - size_t(used), "%s %s %d",
                                  listed ? "," : "", m->GetTypeName(), int(n));
            ++listed;
        }
        // With 510 characters used the newline goes to byte 510 and the zero to 511. If an entry
        // was cut, used is past the limit, and the last two bytes are overwritten instead so the
        // line still ends properly.
        if (used >= 0 && used < int32_t(sizeof line) - 1)
            std::snprintf(line + used, sizeof line - size_t(used), "\n");
        else
            line[sizeof line - 2] = '\n', line[sizeof line - 1] = 0;
        QoDebugPrint(line);
    }
}

// Ends the current level in a fixed order: those who listen are told while the world is still
// loaded, then per-level helpers and libraries go, then the party and progress are saved, then the
// world is released. An exit request leaves part way and replays the level.
void ZuboGameThing::LevelDone() {
    WorldInfo* world = WorldInfo_Current;
    LevelData* level = world ? world->level : nullptr;

    if (nextLevel)
        Levels_NextLevelHook(nextLevel);
    if (Game_CoopCamState)
        Game_CoopCamState->splitTimers[0] = Game_CoopCamState->splitTimers[1] = 0.0f;

    // The payload is the world's thing manager as an integer, 0 without a world. It is sent before
    // the unloading below, so listeners can still use the manager.
    FrameworkEventData event = {kGameEventLevelEnded, 0xFFFFFFFFu, -1,
                                reinterpret_cast<uintptr_t>(world ? world->thingManager : nullptr)};
    if (g_gameFramework)
        FrameworkBroadcastEvent(&g_gameFramework->listeners, kGameEventLevelEnded, &event);

    // Marks the time during which message callbacks run, and must be cleared again after the walk.
    // An early return from the loop would leave it set.
    GameMessages_RunningCallbacks = 1;
    // The owners' messages (owner key 0 or 1 with a user word set) hear of
    // the level's end; walked by index, as a callback may add messages.
    for (int32_t i = 0; GameMessages_Table && i < kGameMessageSlots; ++i)
        GameMessages_NotifyOwner(&GameMessages_Table[i]);
    GameMessages_RunningCallbacks = 0;

    Hint_Dismiss();
    // The level's own leave callback also runs before anything of the world is unloaded.
    if (level && level->callbacks[kLevelCallbackLeave])
        level->callbacks[kLevelCallbackLeave](world);

    Ladders_Reset(world);
    // The hub's creature stores, purchases and bus stops, and its wander
    // splines (they point at the level's splines).
    HubCreatures_Free();
    WanderSplines_Free();
    Builder_ResetView();
    QoFileResetLevelNames();
    Game_ClearPause();
    g_gameFlow.unpaused = 0;
    GameCam_SetFocus(0, nullptr);

    // A fade for the next level is picked only when the level is really left; with an exit request
    // or the restart switch the current choice stays.
    if (!levelExitRequested && !Game_RestartSwitch)
        Fade_Select(Fade_ChoosePair(nextLevel));

    if (Game_CoopCamState)
        Game_CoopCamState->resetRequest = 1;
    g_gameFlow.musicMayChange = 1;
    QoPadStopAllRumble();

    if (world && world->particleSlot != -1) {
        Particles_UnloadLibrary(world->particleSlot);
        world->particleSlot = -1;  // unloaded once (as at the play start)
    }
    Hud_Footprints_Unload();
    Levels_UnloadEffectList();
    Levels_UnloadIntro(world);
    Levels_UnloadWorld(world);
    if (Game_VehicleManager)
        Game_VehicleManager->LevelEnd();
    GizItem_Persistence.StoreHeld(world);
    Levels_LevelExitHooks();

    // An exit request without the restart switch replays the same level through PlayStart, and
    // nothing below runs: no party or progress is saved and the world is not released. Disarming
    // the exit tells PlayStart to keep the streaming words. With the switch set, the level is left
    // as usual.
    if (levelExitRequested && !Game_RestartSwitch) {
        levelExitArmed = 0;
        g_gameFlow.areaGroupChanged = 0;
        nextState = GS_PLAYSTART;
        return;
    }
    // The level is left for another: its party is kept for the next level's
    // set-up (and the save) before what its load made is freed.
    Players_SaveParty(kPartySourceEntries);
    Players_ClearCounters();
    // What the player did here is kept in the level's record for a return.
    if (world && world->inUse) {
        // Both stores read the world and write into its progress record, so they must come before
        // the release below.
        CutsceneList_SavePlayed(world, world->progressBlock);
        Progress_StoreLevel(world, 0);
    }
    // Comes before ChooseNextLevel, which still looks up the played level through
    // WorldInfo_Current.
    if (world && world->inUse)
        WorldInfo_Release(world, 0);
    ChooseNextLevel();
}

// Decides what follows the level just ended, in lettered steps whose order matters. Step d makes
// the area just played the current one, then f2 works out the next area, and the later steps
// compare the two. Leaving area 3 for a level of area 5 gives current 3 and next 5, so the area
// counts as changed.
void ZuboGameThing::ChooseNextLevel() {
    WorldInfo* world = WorldInfo_Current;
    LevelData* const oldNext = nextLevel;

    // a
    levelExitArmed = 1;
    // Uses the area of the level just played; without one the index passed is -1.
    if (Game_LevelWon || playMode)
        Game_ClearGizmoPersistence(ZuboGameThing_areaIndex(world ? world->level : nullptr), 0);
    if (Game_BuilderArea)
        Party_Refresh();

    // b
    playedLevel = world ? world->level : nullptr;
    // The next level is started from the front end when the front end ends.
    g_gameFlow.levelFromFrontEnd = frontEndLevel && playedLevel == frontEndLevel ? 1 : 0;

    // c
    if (playMode) {
        if (Builder_Adventure)
            Game_PlayModeComplete = 1;
        if (Game_PlayModeComplete)
            Party_Refresh();
        // In play mode no area counts as current, so any requested area other than -1 looks like a
        // change below. If play mode ends in this step, step d puts nextAreaIndex here instead.
        currentAreaIndex = -1;
        const HubLink* link = nullptr;
        // The loop does not stop at a match, so if several links name the played level, the last
        // one is used.
        for (const HubLink& entry : Levels_HubLinks)
            if (playedLevel && entry.hub == playedLevel)
                link = &entry;
        // The order sets the priority: a move from or to the front end is kept, then the hub
        // link's follow-on applies, then the adventure's rule, and otherwise the front end follows
        // unless stayOption is 2.
        if (frontEndLevel && (playedLevel == frontEndLevel || nextLevel == frontEndLevel)) {
            // stays
        } else if (link && link->followOn) {
            nextLevel = link->followOn;
        } else if (Builder_Adventure) {
            // In an adventure the next level is kept if it has the adventure flag or is the
            // adventure's current level; otherwise the front end is next.
            if (!(nextLevel && (nextLevel->flags & kLevelFlagAdventure)) &&
                nextLevel != Builder_Adventure->currentLevel)
                nextLevel = frontEndLevel;
        } else if (g_gameFlow.stayOption != 2) {
            nextLevel = frontEndLevel;
        }
        // Reaching the front end ends play mode here, before step d, and the steps after it then
        // go by playMode 0.
        if (nextLevel && nextLevel == frontEndLevel)
            playMode = 0;
        QoMusicStop(QoMusicPlayerGlobal, kZuboGameThingSequenceStream, 0);
    }
    // The index is rewritten only when this method changed the level, so an index the caller had
    // set alongside nextLevel is left as it was.
    if (nextLevel != oldNext)
        nextLevelIndex = nextLevel ? nextLevel->index : -1;

    // d
    if (!playMode)
        currentAreaIndex = nextAreaIndex;

    // e
    Game_PlayModeComplete = 0;
    // The options hold tenths, so a stored 7 gives 0.7; without an options record the volume is
    // 1.0.
    if (playedLevel && playedLevel == Levels_TitlesLevel)
        ZuboGameThing_setSfxVolume(
            ZuboGameThing_volume(g_saveGameOptions ? &g_saveGameOptions->sfxVolume : nullptr));

    // f
    const LevelData* worldLevel = world ? world->level : nullptr;
    const AreaData* worldArea = worldLevel ? worldLevel->area : nullptr;
    if ((worldArea && (worldArea->flags & (kAreaFlagHub | kAreaFlagCoins))) ||
        (worldLevel && (worldLevel->flags & kLevelFlagStatus))) {
        // Coins are paid in only on leaving a hub or coins area or a status level. Each member's
        // count is zeroed after it is added, so 250 carried coins go into the save once and not
        // again at the next exit.
        for (int32_t i = 0; i < Party_Count && i < kPlayerSlots; ++i) {
            if (GameObject* member = Party_Members[i]) {
                SaveGame_AddCoins(member->carriedCoins);
                member->carriedCoins = 0;
            }
        }
    }

    // f2
    if (nextLevel) {
        if (nextLevel->statusWord == 0)
            FrontEnd_StatusWord = 0;
        const AreaData* area = nextLevel->area;
        // A hub-entry area is always taken over. Otherwise the requested area stays as long as it
        // lists the next level, even if that level names another area as its own; only a mismatch
        // switches to the level's area, or to -1.
        if (area && (area->flags & kAreaFlagHubEntry)) {
            nextAreaIndex = area->index;
            Game_HubAreaEntry = 1;
        } else if (!ZuboGameThing_areaHasLevel(Areas_Get(nextAreaIndex), nextLevel->index)) {
            nextAreaIndex = area ? area->index : -1;
        }
        g_gameFlow.selectedLevel = nextLevel->index;
        Area_SelectHubLevel();
    }
    // Two indices of -1 are equal but name no area, so they reset the count instead of raising it.
    if (nextAreaIndex == currentAreaIndex && nextAreaIndex != -1) {
        ++g_gameFlow.sameAreaCount;
    } else {
        g_gameFlow.sameAreaCount = 0;
        DoorNet_ResetRoute();
    }

    // g
    g_gameFlow.sameLevelWord =
        (nextLevel ? nextLevel->index : -1) != (playedLevel ? playedLevel->index : -1);
    if (playMode || nextAreaIndex != currentAreaIndex || Game_LevelWon) {
        LevelMusic_StopAll();
        // Written after step f, so the coins paid in there are already part of the save data.
        if (g_saveGameData)
            SaveGame_LevelExitWrite();
        LevelStateKeeper_Refresh(nextAreaIndex);
        const AreaData* area = Areas_Get(nextAreaIndex);
        if (area && (area->flags & kAreaFlagHub))
            LevelMusic_AreaGroup(nextAreaIndex);
    }

    // h
    if (nextLevel && (nextLevel == Levels_TitlesLevel || (nextLevel->flags & kLevelFlagStatus)))
        Hud_EndHooks();

    // i
    if (Party_ResetSwitch && !freePlay)
        Party_RefreshStates();

    // j
    if (Party_StartMode != 3) {
        Chars_ResetSlots();
        const bool optionBit = playedLevel && (playedLevel->optionBits & 0x2);
        // A change of area or play mode gives start mode 2, but only if there is a party; with
        // none the mode is left as it was. Staying in the area gives 2 after a win or for a level
        // flagged for it, and 1 otherwise.
        if (playMode || optionBit || (nextLevel && (nextLevel->flags & 0x80)) ||
            nextAreaIndex == -1 || nextAreaIndex != currentAreaIndex) {
            if (Party_Count >= 1)
                Party_StartMode = 2;
            DoorNet_ClearRoute();
        } else {
            const bool won = Game_LevelWon && !optionBit;
            Party_StartMode =
                won || (nextLevel && (nextLevel->flags & kLevelFlagStartMode2)) ? 2 : 1;
        }
        if (Party_CopyValid) {
            // With a party of two, the first two words take the pending slots and the rest become
            // -1, so no slot number from an earlier party survives.
            for (int32_t i = 0; i < kPlayerSlots; ++i)
                g_gameFlow.playerSlotWords[i] = i < Party_Count ? Party_PendingSlots[i] : -1;
        }
    }

    // k
    AreaData* requested = Areas_Get(nextAreaIndex);
    // Applies on entering a hub area from another area. The stored party is put back only when the
    // level just played was the hub level itself.
    if (requested && (requested->flags & kAreaFlagHub) && nextAreaIndex != currentAreaIndex) {
        if (Party_CopyValid && playedLevel && playedLevel == Levels_HubLevel)
            Party_Restore();
        Shop_PrepareArea(requested);
    }

    // l
    QoPadStopAllRumble();
    FrontEnd_LevelExit();
    const bool areaMoved = nextAreaIndex != currentAreaIndex;
    if (playMode || areaMoved) {
        const AreaData* current = Areas_Get(currentAreaIndex);
        // A move to another area always saves the progress. In play mode with the area unchanged,
        // an area flagged to keep its progress is skipped. The save has to come before
        // Area_Release lets the data go.
        if (!(current && (current->flags & kAreaFlagKeepProgress) && !areaMoved))
            AreaProgress_Save(currentAreaIndex);
        // The area is left: its data go and the area arena starts afresh.
        Area_Release();
    }

    // m
    for (int32_t i = 0; i < Party_Count && i < kPlayerSlots; ++i)
        if (GameObject* member = Party_Members[i]; member && (member->partyFlags & 1))
            Party_ReleaseRecord(member);

    // n
    if (Game_BookEndManager)
        Game_BookEndManager->Reset();
    Levels_ResetLoadState();
    ApiMenu_Reset();
    Levels_ClearLoadFlags();
    Levels_ClearLoadFlags();

    // o
    if (Levels_AreaEntryCheck() == 0)
        nextState = GS_LEVELSTART;
}

// Works over several frames: the first starts a mode 2 fade from level 0, later ones wait until it
// is full and then count down the hold, and the last starts the mode 1 fade and goes to play.
// Without a transition table play begins at once.
void ZuboGameThing::FadeIn() {
    if (!ScreenTransitions_Table) {
        Game_FadeWord = 0;
        state = GS_LEVELPLAY;
        return;
    }
    // Mode 2 doubles as the mark that the fade has been started, so this block runs only on the
    // first frame.
    if (Fade_GetMode() != 2) {
        Fade_Select(6);
        Fade_Begin(2);
        Fade_SetLevel(0.0f);
        Game_FadeWord = 1;
        fadeHold = kGameFadeHoldFrames;
        return;
    }
    if (Fade_GetLevel() < 1.0f)
        return;
    // The hold counts whole frames after the fade is full: a hold of 3 would use three frames to
    // reach 0, and the fourth would go on.
    if (fadeHold > 0) {
        --fadeHold;
        return;
    }
    Fade_Select(6);
    Fade_Begin(1);
    Fade_SetLevel(1.0f);
    Fade_SetRate(kGameFadeInRate);
    Game_FadeWord = 0;
    state = GS_LEVELPLAY;
}

// One frame inside a level, during the intro as well as play. It first checks whether the level
// should end and then returns without updating it; otherwise it runs the menus, the pads and,
// unless paused, the level itself.
void ZuboGameThing::LevelFrame() {
    WorldInfo* world = WorldInfo_Current;
    LevelData* level = world ? world->level : nullptr;

    LevelStateKeeper_Step(world);
    FrameBlend_Update(GameFrameTime);

    // A test run's level change (QO_CHANGE_LEVEL) asks as the level exit
    // does: the next level, taken up below.
    if (!levelExitRequested && !nextLevel) {
        const int32_t change = Levels_TestChangeDue();
        if (LevelData* to = change != -1 ? Levels_Get(change) : nullptr) {
            nextLevel = to;
            nextLevelIndex = change;
        }
    }

    const bool requested = levelExitRequested || nextLevel;
    // False only while a mode 2 fade is still on its way: at level 0.6 in mode 2 the end waits, at
    // 1.0 or in another mode it goes ahead.
    const bool transitionDone = Fade_GetLevel() >= 1.0f || Fade_GetMode() != 2;
    // While a quit to the hub is under way, a next level alone does not end the level; only an
    // exit request does.
    const bool counts = Levels_QuitToHubIndex == -1 || levelExitRequested;
    // The unload step comes last in the test so that it runs only when the other conditions hold.
    // As long as it returns false the level goes on as usual, and it is called again on the next
    // frame.
    if (requested && transitionDone && counts && CustomiserCharacters_UnloadStep()) {
        Levels_UnloadEffectList();
        if (world && world->animSetIndex != -1)
            Anm_StopSlot(world->animSetIndex);
        Particles_StopAutoEmitters();
        if (Levels_StreamingIndex != -1 && nextLevel) {
            Levels_ReleaseStreamedWorld();
            // With level 12 streaming and level 12 next, the stream is kept and waited for. If
            // another level was streaming it is aborted, and the wait state still follows.
            if (Levels_StreamingIndex != nextLevel->index)
                Levels_AbortStream();
            nextState = GS_LEVELENDWAIT;
        } else if (playMode == 2 && !levelExitRequested) {
            // Written to state directly, which is why RunState checks the state again after this
            // call. An exit request skips the outro.
            state = GS_BOOKENDOUT;
        } else {
            nextState = GS_LEVELDONE;
        }
        return;
    }

    QoTimeBarMarkers();
    QoTimeBarStart(0, 15, "frmtmr");
    Hud_QuickMenuStep(GameFrameTime);
    const uint8_t widescreen =
        ApiMenu_CurrentPageId() == 4
            ? uint8_t(g_gameFlow.optionsWidescreenPending)
            : (g_saveGameOptions ? g_saveGameOptions->widescreen : uint8_t(0));
    Hud_SetLayout(widescreen);

    // The players' pads every frame, paused or not: the start button and the
    // pause keys end a pause as well as start one. A controller plugged in
    // since joins the boot's player first.
    PlayerPads_JoinNewPads();
    Players_UpdatePads(world);
    PlayerPads_WriteRecord();

    // Kept so that the level's update cannot alter the frame time for what follows: GameTime
    // advances by this copy, and GameFrameTime is set back from it near the end.
    const float frameTime = GameFrameTime;
    const bool streamPaused = Levels_StreamingIndex != -1 && Levels_StreamPause;
    if (!streamPaused && !Game_Paused) {
        const AreaData* area = Areas_Get(currentAreaIndex);
        // The challenge state is set only in an area with at least 10 challenges, outside the hub,
        // with no cutscene playing and the screen fully clear of a fade.
        if (challengeMode && area && area->challengeCount >= 10 &&
            !(level && (level->flags & kLevelFlagHub)) && !Builder_TestWord &&
            !Cutscene_IsPlaying(0) && Fade_GetLevel() == 0.0f)
            Challenge_SetState(2, 1);
        if (Game_EngineCamera)
            Framework_CameraStep();
        // Set ahead of Level_Update, so the level's last frames before a change already run with
        // the pause word on.
        if (Levels_ChangePending || levelExitRequested || nextLevel)
            PholmManager_PauseWord = 1;
        Chars_BodiesMarkAll();
        if (BusStop_GetCount() > 0)
            BusStop_Fill();
        Level_Update(world, &levelTimer);
        GameTime += frameTime;
    }

    MenuProbe_Trace();
    // These two timers stop only for a game pause. Unlike GameTime they also run while the level
    // is held for streaming.
    if (Levels_StreamingIndex != -1 && !Game_Paused)
        Levels_StreamTimer += GameFrameTime;
    if (Levels_QuitToHubIndex != -1 && !Game_Paused)
        Levels_HubReturnTimer += GameFrameTime;

    GameFrameTime = frameTime;
    ScreenOverlay_SetLayout(widescreen);
    Game_LateFrameHook();
}

// While set, Render leaves out the legal screen in GS_LEVELSTART.
constinit uint8_t Game_WorldMapPromptUp = 0;

// Has to match the start values at the definitions; a field added there needs its value here too.
void ZuboGameThingResetForTests() {
    g_attract = AttractWords{nullptr, 0, -1, 255, nullptr, nullptr, 0, 0, 0, {}, {}, 0, 0};
    g_movieQueue = MovieQueue{-1, 0, 0, -1, -1, nullptr, 0, nullptr};
    Game_WorldMapPromptUp = 0;
}

// Runs once per enabled render phase and draws for the state UpdateStep left. States not listed
// draw nothing of their own but still reach the calls after the switch.
void ZuboGameThing::Render(int32_t phase, FrameworkEventData*) {
    switch (state) {
        case GS_WORLDMAP:
            Game_DrawWorldMapState(phase);
            break;
        case GS_LOADWAIT:
        case GS_LEVELENDWAIT:
            Game_DrawLoadWait(phase);
            break;
        case GS_LEVELSTART:
            // Leaves the switch before the fallthrough, so the legal screen is not drawn while the
            // world map prompt is up.
            if (Game_WorldMapPromptUp)
                break;
            [[fallthrough]];
        case GS_BOOT:
        case GS_ATTRACT:
        case GS_FRONTENDREQ:
            // Drawn in one phase only; otherwise it would be repeated for each render phase the
            // constructor enables.
            if (phase == 0)
                LegalScreen_Draw();
            break;
        case GS_LEVELINTRO:
        case GS_LEVELPLAY:
            Level_Render(phase, &levelTimer);
            break;
        case GS_IDLE:
        case GS_FADEIN:
            Game_DrawFadeScreen(phase);
            break;
        default:
            break;
    }
    // Placed after the switch so that displays and overlay come after the state's own drawing,
    // whatever the state.
    QoSeamCall("InteractiveDisplays_Draw");
    if (Game_VariantOverlay)
        QoSeamCall("GameVariantOverlay_Draw");
}

// Returns 1 for handled and unhandled events alike, so the result does not tell whether anything
// was done.
int ZuboGameThing::OnEvent(int32_t eventId, FrameworkEventData* data) {
    switch (eventId) {
        case kGameEventOptionsA:
        case kGameEventOptionsB:
            if (g_gameGUIThing)
                g_gameGUIThing->engine.ShowPage("OptionsMenu", 0, 0, kGUIResetNone, 0);
            break;
        case kGameEventObjectCreated:
            QoSeamCall("Specials_AddCreated");
            break;
        case kGameEventObjectDeleted:
            QoSeamCall("Specials_ReleaseDeleted");
            break;
        case kGameEventClipFinished: {
            // The payload carries a pointer as an integer. Missing data, a null payload or a null
            // clip each end in the break below.
            const auto* finished =
                data ? reinterpret_cast<const EventDataFinished*>(data->payload) : nullptr;
            const GUIClip* clip = finished ? finished->clip : nullptr;
            if (!clip)
                break;
            static constexpr const char* kNames[2] = {"Legal", "Nunchuk"};
            for (const char* name : kNames)
                if (QoStrICmp(clip->name.CStr(), name) == 0) {
                    char line[96];
                    std::snprintf(line, sizeof line, "game thing: the GUI clip %s finished\n",
                                  name);
                    QoDebugPrint(line);
                    // This is how the boot state moves on: the legal screen is told its clip is
                    // over, and RunState learns the next state from LegalScreen_Update.
                    LegalScreen_ClipDone();
                    QoSeamCall("Framework_BootStep");
                }
            break;
        }
        case kGameEventMenuRefreshA:
        case kGameEventMenuRefreshB:
            QoSeamCall("FrontEnd_MenuRefresh");
            break;
        case kGameEventCreatureAttack:
            QoSeamCall("Chars_CreatureAttackStep");
            break;
        default:
            break;
    }
    return 1;
}
