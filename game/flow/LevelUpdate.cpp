/*
 * Advances a loaded level by one frame and decides how much of the game moves in it. Level_Update
 * does the work shared by both kinds of frame, then takes either the frozen path or the running
 * path, and ends with streaming, animation speed, the screen transition and a tail of boss,
 * movement and builder steps. The helpers pass little to each other: they work through globals
 * such as Game_Paused, g_gameFlow, QoSceneFreeze and the fade level. The order of the calls
 * therefore carries meaning, because later steps read what earlier ones have set or cleared in the
 * same frame.
 */
#include "game/flow/LevelUpdate.h"
#include "game/characters/CharLighting.h"

#include "davade/pc/qogamepads.h"
#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qoframeswitches.h"
#include "davade/qo3d/qorndrpass.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qosound/qosoundrumble.h"
#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Effects/EffectSeams.h"
#include "dovidaz/Effects/EmitterAnims.h"
#include "dovidaz/Effects/FlyingParts.h"
#include "dovidaz/Effects/ParticleRuntime.h"
#include "dovidaz/Effects/PlankChains.h"
#include "dovidaz/Framework/GameFramework.h"
#include "dovidaz/GUI/ApiMenu.h"
#include "dovidaz/Sound/SoundSeams.h"
#include "game/ai/AIGameLevel.h"
#include "game/ai/AIPathControl.h"
#include "game/ai/AIScriptSeams.h"
#include "game/ai/GameHints.h"
#include "game/bosses/AntGrenadeProbe.h"
#include "game/bosses/BossAntmanProbe.h"
#include "game/bosses/BossAttackProbe.h"
#include "game/bosses/BossMallick.h"
#include "game/bosses/BossSeams.h"
#include "game/bosses/QuennaStatueProbe.h"
#include "game/builder/BuilderSeams.h"
#include "game/characters/Boosts.h"
#include "game/characters/CharDeaths.h"
#include "game/characters/CharEffects.h"
#include "game/characters/CharOrient.h"
#include "game/characters/CharTick.h"
#include "game/characters/CharTickSeams.h"
#include "game/characters/CharacterSeams.h"
#include "game/characters/Cheats.h"
#include "game/characters/ClimbSparks.h"
#include "game/characters/CoopDrop.h"
#include "game/characters/Figures.h"
#include "game/characters/IceShells.h"
#include "game/characters/Phobia.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/PushOut.h"
#include "game/characters/gameobject.h"
#include "game/cutscenes/CutsceneSeams.h"
#include "game/effects/SceneColours.h"
#include "game/flow/ControlsProbe.h"
#include "game/flow/EffectsProbe.h"
#include "game/flow/GameCamState.h"
#include "game/flow/GameCamera.h"
#include "game/flow/GameFlags.h"
#include "game/flow/GameFlowSeams.h"
#include "game/flow/GameSplitView.h"
#include "game/flow/GameViews.h"
#include "game/flow/ItemHooks.h"
#include "game/flow/LevelScatter.h"
#include "game/flow/LevelStart.h"
#include "game/flow/MenuProbe.h"
#include "game/flow/VehicleManager.h"
#include "game/flow/gameflow.h"
#include "game/flow/savegamedata.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/frontend/FrontEndSeams.h"
#include "game/frontend/menus/GameMenuPages.h"
#include "game/gameplay/Bolts.h"
#include "game/gameplay/CharPlatforms.h"
#include "game/gizmokinds/GizmoLocomote.h"
#include "game/gizmokinds/climbing/Ladders.h"
#include "game/gizmokinds/doors/DoorSystem.h"
#include "game/gizmokinds/pickups/PickupTypes.h"
#include "game/gizmos/GizmoFlowSeams.h"
#include "game/gizmos/GizmoKindsSeams.h"
#include "game/gizmos/KindSet.h"
#include "game/gizmos/TargetingSwitch.h"
#include "game/hud/GameMessages.h"
#include "game/hud/GameStartupSettings.h"
#include "game/hud/HintSystem.h"
#include "game/hud/HudSeams.h"
#include "game/hud/LevelSplines.h"
#include "game/hud/SmallHelpers.h"
#include "game/interactions/GameClocks.h"
#include "game/interactions/GameMusic.h"
#include "game/interactions/GameSfx.h"
#include "game/interactions/MotionTrails.h"
#include "game/interactions/Tagging.h"
#include "game/interactions/TakeOver.h"
#include "game/levels/BlastRing.h"
#include "game/levels/GameCamExtras.h"
#include "game/levels/LevelChains.h"
#include "game/levels/LevelEmitterAnims.h"
#include "game/levels/LevelProgress.h"
#include "game/levels/LevelPtl.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/LevelStreaming.h"
#include "game/levels/ObjectSfx.h"
#include "game/levels/PulseHazards.h"
#include "game/levels/ScrollStrips.h"
#include "game/levels/SkyFlash.h"
#include "game/levels/TimedCourse.h"
#include "game/levels/TrackRide.h"
#include "game/levels/WaterRings.h"
#include "game/levels/leveldata.h"
#include "game/maths/gamemaths.h"
#include "game/progress/ProgressSeams.h"

namespace {

// The frame time of one engine animation frame.
constexpr float kLevelUpdateAnimFrame = 1.0f / 60.0f;
// The tagging step's value.
constexpr int32_t kLevelUpdateTagValue = 180;
// The reach of the particle hit lists around their point.
constexpr float kLevelUpdateHitRadius = 30.0f;

bool LevelUpdate_cutscene() { return Cutscene_IsPlaying(0); }

// A null character counts as not controlled, so callers can pass an empty player slot straight in.
bool LevelUpdate_playerControlled(const GameObject* character) {
    return character && (character->charFlags & kCharFlagPlayerControlled);
}

// Timers are not clamped at zero. With a step of 0.016 a timer at 0.010 ends at -0.006 and is then
// left alone, so readers must test for greater than zero and not for equality with zero.
void LevelUpdate_countDown(float* timers, int32_t count, float timeStep) {
    for (int32_t i = 0; i < count; ++i)
        if (timers[i] > 0.0f)
            timers[i] -= timeStep;
}

// The result is never null, so callers read and write through it untested. Without a framework it
// points to a static word that starts at 0 and keeps its value between frames, which lets the
// comparison with Game_Paused in Level_Update work the same way.
int32_t* LevelUpdate_frameworkPause() {
    static int32_t levelUpdateNoFrameworkPause = 0;
    return g_gameFramework ? &g_gameFramework->frameState.pause : &levelUpdateNoFrameworkPause;
}

// Step 6: a pause request of both words opens the pause page or pauses the
// game for the first player-controlled slot, unless something refuses it.
void LevelUpdate_pause(LevelData* level) {
    const AreaData* area = level ? level->area : nullptr;
    if (GamePads_PauseRequests[0] && GamePads_PauseRequests[1]) {
        // The fade level must be exactly 0, so a pause cannot start in the middle of a transition.
        // A level without a mayPause hook does not refuse. A refused request leaves both request
        // words as they are, so it is tried again next frame if nothing else clears them.
        const bool refused = (area && (area->flags & kAreaFlagNoPause)) || levelExitRequested ||
                             nextLevel || Fade_GetLevel() != 0.0f || g_levelEditor.editMode ||
                             (level && level->mayPause && !level->mayPause(level)) ||
                             LevelUpdate_cutscene() || Builder_TestWord || Shop_Purchasing;
        if (!refused) {
            // A page on the menu stack goes first. An open menu, or a current page of kind 1 or 4,
            // swallows the request by clearing both words; with another page the pause page is
            // pushed on top and the words are left alone.
            if (ApiMenu_GetStackDepth() > 0) {
                const int32_t kind = ApiMenu_PageKind(ApiMenu_CurrentPageId());
                if (ApiMenu_IsOpen() || kind == 1 || kind == 4)
                    GamePads_PauseRequests[0] = GamePads_PauseRequests[1] = 0;
                else
                    ApiMenu_PushPage(kGamePauseMenuPage, 0);
            } else if (level && (level->flags & kLevelFlagStatus) && HubGuide_State == 11) {
                // Only state 11 opens the page directly. A status level in another state falls
                // through to the ordinary pause below.
                ApiMenu_PushPage(kGamePauseMenuPage, 0);
            } else if (!Game_Paused) {
                // The lowest controlled slot becomes the owner of the pause: with slots 1 and 3
                // controlled, slot 1 is passed to Game_Pause. If no slot is controlled, nothing is
                // paused.
                for (int32_t slot = 0; slot < kPlayerSlots; ++slot) {
                    if (LevelUpdate_playerControlled(PlayerCharacters[slot])) {
                        Game_Pause(slot, 1);
                        break;
                    }
                }
            }
        }
    }
    // Stands outside the request test because it must follow the flags on each paused frame. Only
    // bit 0 counts: flags of 3 give 1, flags of 2 give 0.
    if (Game_Paused && ApiMenu_CurrentPageId() == 4)
        Hud_ShowPause = uint8_t(Hud_PauseMenuFlags & 1u);
}

// Step 9: the frozen frame's work.
void LevelUpdate_frozen() {
    QoTimeScaleWord = 0.0f;
    QoPrimDrawMode = 2;
    QoSceneFreeze = 1;
    // The camera updates belong to the running frame, so here the engine camera is given the
    // stored main view again before it is set for rendering.
    if (Game_EngineCamera && Game_CoopCamState) {
        Game_EngineCamera->mtx = Game_CoopCamState->mainView;
        QoRndrSetCamera(nullptr, Game_EngineCamera, 0);
    }
    GUI_RefreshVisitors();
    // The menus and the letterbox are updated in the running frame too; they have to go on here or
    // a paused game could not work its own menu.
    GameMenus_Update(nullptr, 1);
    Letterbox_Update(GameFrameTime);
    for (int32_t slot = 0; slot < kPlayerSlots; ++slot)
        if (const GameObject* character = PlayerCharacters[slot])
            CurioPlatforms_Refresh(slot, LevelUpdate_playerControlled(character) ? 1 : 0, slot);
    g_gameFlow.firstFrame = 0;
}

// Step 10: the running frame.
// The particle hit lists of the frame, around the first player (the camera
// without one).
void LevelUpdate_particleHits() {
    const GameObject* player = Player_GetCharacter(0);
    const QoMtx& cam = QoCameraCurrent->mtx;
    // Row 3 of the camera matrix holds its position. QoCameraCurrent is read before the player is
    // tested, so a current camera must exist even when there is a player.
    const QoVec at = player ? player->pos : QoVec{cam.m[3][0], cam.m[3][1], cam.m[3][2]};
    Particles_BuildHitLists(&at, kLevelUpdateHitRadius);
}

// World and level may be null; the steps that need their fields test for it or pass null on. The
// instances array has one entry for each player slot, null where the slot is empty.
void LevelUpdate_running(WorldInfo* world, LevelData* level, CharInst* const* instances) {
    const float dt = GameFrameTime;
    // Taken once for the frame, so that Gizmos_Update and the later Gizmos_PostUpdate are either
    // both run or both skipped.
    const bool builderLevel = Builder_LevelAllowsBuilder(level);

    // a (the moving objects register their push-outs afresh every frame)
    PushOut_Reset();
    // So do the fear sources and safe zones.
    Phobia_ResetFrame();
    // Opens the stretch in which the scene is not frozen; step k sets the word back to 1. A step
    // that depends on an unfrozen scene has to stay between the two.
    QoSceneFreeze = 0;
    DynamicLights_Step();
    g_gameFlow.lockWord = 0;
    GameRandom_Step();
    QoPrimDrawMode = -1;
    LevelFx_SpecialStep();
    // This path can be reached while paused. A pause with Levels_StreamPause set passes 1 here,
    // but a pause with a screen grab pending passes 0.
    Cutscenes_Update(Game_Paused && !IsScreenGrabPending() ? 1 : 0);
    Game_PlayQueuedMovie();
    Assist_Update(dt);
    Levels_StreamStep(world);
    // b: the scene's slow-motion hook of level flag 8 is empty.

    // c
    AIPaths_Update(world);
    AIPathControlSys_Update(world);
    AIGame_UpdateFrame(world ? world->aiSys : nullptr);
    LevelUpdate_particleHits();
    if (Effects_On) {
        Decals_Update(instances);
        Effects_Update(instances);
    }
    EffectsProbe_Step(world);
    MenuProbe_Step();
    ControlsProbe_Step(dt);
    LightEffects_Update(world);
    SceneColours_Step(dt);
    // Hub levels animate their ball scene.
    if (level && (level->flags & kLevelFlagHub))
        BallScene_Animate(dt);
    // The level's RTL lights animate and the placed characters are relit.
    rtlTick(dt);
    Lighting_UpdateAllCharacters(world ? world->rtlTable : nullptr, dt);
    CurioPlatforms_Update(world);
    CharReactions_Update();
    FireFlicker_Update(dt);
    Ladders_Update(world);
    Climbing_Update();
    Grabbers_Update();
    LevelFx_Sections(world);
    Ripples_Update(Ripples_Pool);
    if (world) {
        Pulses_Update(world->pulses);
        Lightning_Update(world->lightning);
        // The first player's feet push the planks under them.
        const GameObject* walker = Player_GetCharacter(0);
        // Without a first player the chains still update, with a null position in place of the
        // feet.
        Chains_Update(walker ? &walker->pos : nullptr);
        PlankChains_Report();
        LevelScatter_Update(world);
        // The scene's animated instances drive their emitters.
        Anm_UpdateAll(dt);
        LevelEmitterAnims_Report();
        Backdrop_Update(world->backdrop);
    }
    Parts_RunTickCallbacks();
    LevelParts_Report();
    GateRaces_Update(world);
    GateRaces_ShowFinals(world);
    Blasts_Update(dt);
    Trail_Update(dt);

    // d (a boss's targeting switch lapses two frames after its last set)
    Gizmos_StepTargetingSwitch();
    if (!builderLevel)
        Gizmos_Update(world ? world->gizmos : nullptr, world, dt);

    // e (the world query layer's slow-motion hook of level flag 8 is empty)
    EffectPlacements_Update();
    BuilderEditor_Update();
    // Runs only in running frames, whereas the post-update callback in Level_Update is called in
    // frozen frames as well.
    if (level && level->callbacks[kLevelCallbackUpdate])
        level->callbacks[kLevelCallbackUpdate](world);
    CritterPit_Step(world);
    SpecialSfx_Update(world);

    // f
    LevelUpdate_countDown(g_gameFlow.countdowns, 2, dt);

    // g
    g_gameFlow.interactionWord = 0;
    // Read once, after Cutscenes_Update, and used for the rest of this function. Asking again
    // further down could give half a frame of cutscene and half a frame of play.
    const bool cutscene = LevelUpdate_cutscene();
    // In a cutscene only controlled players that have a control record are driven, through
    // Char_CutsceneControl. The life, frame, attack and effect updates of the characters are left
    // out altogether.
    if (cutscene) {
        for (GameObject* character : PlayerCharacters)
            if (LevelUpdate_playerControlled(character) && character->control)
                Char_CutsceneControl(character);
    } else {
        Chars_UpdateLife();
        Chars_FrameUpdate(world);
        Chars_CreatureAttackFollowUp();
        Chars_UpdateEffects();
    }

    // h
    CharBehaviour_CleanUp();

    // i
    if (!cutscene) {
        // Without the cheat the total is cleared on each frame outside cutscenes, so nothing
        // gathered earlier carries over when the cheat is switched on.
        if (!Cheats_IsActiveByName("CHEAT_ADAPTIVE_DIFFICULTY"))
            g_gameFlow.adaptiveTotal = 0;
        // The second step of this frame: a running frame steps the generator twice in play but
        // once in a cutscene. Moving or dropping either call shifts the random sequence for what
        // follows.
        GameRandom_Step();
        LevelFx_Sections2(world);
        Detonators_Update();
        CharPlatforms_Update(world ? world->charPlatforms : nullptr);
        Level_RunUpdateHook(world);
        LevelSfx_TimerStep();
        Bolt_UpdateAll(world);
        IceShells_Update(world ? world->iceShells : nullptr, dt);
        // These six stand still during a cutscene, while the two countdowns of step f run on
        // through it.
        LevelUpdate_countDown(g_gameFlow.levelCountdowns, 6, dt);
        PushStates_Update();
        Tagging_Step(kLevelUpdateTagValue);
        PlayerEffects_Update(-1, -1, 1.0f);
        if (!builderLevel)
            Gizmos_PostUpdate(world ? world->gizmos : nullptr, world, dt);
        BuilderEditor_PostUpdate();
        if (world) {
            Rails_UpdateAnims(world->rails);
            Level_UpdateAttachedSplines(world);
        }
        Hud_Panels(world);
        AbilityEffects_Update(world);
        Hints_Update(dt, !GameHints_Blocked());
        Party_RosterStep();
        // The shared power-up timer (in shared mode) runs down.
        PowerUp_UpdateShared();
        Party_UpdateDropInOut();
        GameMessages_Update();
        GizmoLocomote_LevelStep(world);
        TrackedPairs_Update();
        if (Game_VehicleManager)
            Game_VehicleManager->UpdateVehicles();
        g_gameFlow.mathsWord = 0;
    }

    // j
    if (world && world->levelEffectRecord)
        LevelFx_RecordStep(world);
    GameMenus_Update(nullptr, 1);
    Letterbox_Update(GameFrameTime);
    // Placed after the character and vehicle updates so that it tests where they have left the
    // characters, and before the camera updates of step m. Characters are not killed by hazards
    // during a cutscene.
    if (!cutscene)
        Level_KillInHazards();
    LevelFx_SectionStep();
    CurioCounters_Update(world);

    // k
    QoSceneFreeze = 1;
    QoTimeScaleWord = 0.0f;

    // l
    GameCam_UpdateSplit();
    // The pause step has already read this word earlier in the frame, where a set word refuses the
    // pause. A frozen frame does not reach this line and leaves the word set.
    Builder_TestWord = 0;

    // m
    GameCam_BlendState = 0;
    const GameCamState* cam = Game_CoopCamState;
    // A missing camera state counts as not split, so only the main camera is updated then.
    const bool split = cam && cam->viewMode == kGameViewModeSplit;
    // The order matters: the two split cameras come before the main camera and the transition
    // cameras after it. An empty player slot skips its split camera, but both transition cameras
    // are updated whenever the view is split.
    if (split) {
        for (int32_t player = 0; player < 2; ++player)
            if (PlayerCharacters[player])
                GameCam_UpdateSplitCamera(player);
    }
    GameCam_UpdateMain(0);
    if (split) {
        GameCam_UpdateTransitionCamera(0);
        GameCam_UpdateTransitionCamera(1);
    }
    // No specular override this frame; the sphere map follows the new view.
    Lighting_ClearSpecularOverride();

    // n
    GameCam_UpdatePlayerViews();
    // Only a camera state with splitOff set skips these three calls; without any camera state they
    // still run.
    if (!(cam && cam->splitOff)) {
        GameCam_CentreSplitViews();
        GameCam_SetListeners();
        GameCam_SetParticleCameras();
    }

    // o: the characters' boxes, then their matrices and poses for drawing.
    Chars_BoundingBoxes();
    Chars_BuildMatrices();
    Chars_PoseAll();
    LevelConfig_ViewStep();
    if (!cutscene)
        WallShuffle_Update();

    // p
    const AreaData* area = level ? level->area : nullptr;
    // The fade clock is advanced here only for hub areas, the front end, the titles, status levels
    // and the attract level. The area may be null, so it is tested before its flags.
    if (level && ((area && (area->flags & kAreaFlagHub)) || level == frontEndLevel ||
                  level == Levels_TitlesLevel || (level->flags & kLevelFlagStatus) ||
                  level == Levels_AttractLevel))
        Fade_Clock(dt);
}

// Step 15: the screen transition into a requested level.
void LevelUpdate_transition(LevelData* current) {
    // Acts only on a requested exit or level, and only while the fade level is exactly 0. Once a
    // fade has raised the level, later frames return here and do not begin it again.
    if (!(levelExitRequested || nextLevel) || Fade_GetLevel() != 0.0f)
        return;
    const AreaData* nextArea = nextLevel ? nextLevel->area : nullptr;
    // A wipe is skipped only when a status level leads to a level that is not a hub and whose area
    // lacks select flag 0x2. Then the fade jumps straight to 1.0; a missing next level or area
    // always gets the wipe.
    const bool wipe = !(current && (current->flags & kLevelFlagStatus)) ||
                      (nextLevel && (nextLevel->flags & kLevelFlagHub)) || !nextArea ||
                      (nextArea->selectFlags & 0x2);
    if (!wipe) {
        Fade_SetLevel(1.0f);
        SetScreenGrabPending(0);
        return;
    }
    // A kind of -1 means that none is selected yet. One already selected is kept, except on the
    // way to a different level that is a hub, where the choice is made afresh.
    if (Fade_CurrentKind() == -1 ||
        (nextLevel && nextLevel != current && (nextLevel->flags & kLevelFlagHub))) {
        // The attract level counts only as a destination. Leaving it for an ordinary level does
        // not make a front-end pair.
        const bool frontEndPair = current && nextLevel && current != nextLevel &&
                                  (current == frontEndLevel || nextLevel == frontEndLevel ||
                                   nextLevel == Levels_AttractLevel) &&
                                  !Fade_NoWipeMode;
        const bool hubPair = current && (current->flags & kLevelFlagHub) && Fade_HubWipe &&
                             nextArea && (nextArea->selectFlags & 0x2);
        if (frontEndPair || hubPair) {
            // Both pair conditions require a next level, so the chooser gets a real one here.
            Fade_Select(Fade_ChoosePair(nextLevel));
        } else {
            const AreaData* currentArea = current ? current->area : nullptr;
            // A move within one area is plain: two levels sharing an area record compare equal,
            // and so do two levels with no area. A missing next level is plain too, so
            // Fade_ChoosePlain can be handed null while Fade_ChoosePair cannot.
            const bool plain =
                !nextLevel || (current && nextLevel->area == current->area) ||
                (Fade_HubWipe && !(currentArea && (currentArea->selectFlags & 0x2))) ||
                Fade_NoWipeMode;
            Fade_Select(plain ? Fade_ChoosePlain(nextLevel) : Fade_ChoosePair(nextLevel));
        }
    }
    Fade_Begin(2);
}

}  // namespace

// freezeWord freezes the level whatever the other words say. A pause alone freezes it too, but not
// while Levels_StreamPause is set or a screen grab is pending; in those cases a paused game still
// takes the running path.
bool Level_IsFrozen() {
    return g_gameFlow.freezeWord || (Game_Paused && !Levels_StreamPause && !IsScreenGrabPending());
}

// Called with a world that may be null and a timer that may be null; a timer that is given is set
// to 0. Steps 17 and 18 can return early, so work needed on every frame has to come before them.
void Level_Update(WorldInfo* world, int32_t* levelTimer) {
    LevelData* level = world ? world->level : nullptr;
    const float dt = GameFrameTime;
    int32_t* frameworkPause = LevelUpdate_frameworkPause();

    // 1-5 (the players' pads are read by the in-level frame, paused or not,
    // game/framework/ZuboGameThing.cpp)
    LevelConfig_Step(world);
    Game_ResetCollisionMasks();
    // The framework's word still holds the pause state from the last copy, so this must come
    // before the word is written below. If the two differ, pauseChanged survives for this frame;
    // once they agree it is cleared.
    if (*frameworkPause == Game_Paused)
        g_gameFlow.pauseChanged = 0;
    Game_HandEngineThreads();
    if (!Game_Paused)
        TakeOver_Step(world);
    g_gameFlow.gameFloats[0] = g_gameFlow.gameFloats[1] = 0.0f;
    // Reset to -1 before Doors_LevelStep runs, so that an index from the last frame does not
    // linger.
    g_gameFlow.doorIndex = -1;
    // The pickups: the types enabled for this frame, and the coins of the
    // frame leave for the counter from no delay again.
    Pickups_UpdateTypeEnables(world);
    Pickups_Level.flyDelay[0] = Pickups_Level.flyDelay[1] = 0.0f;
    Doors_LevelStep(world);
    *frameworkPause = Game_Paused;
    g_gameFlow.fading = Game_FadeWord ? 1 : 0;

    // 6
    LevelUpdate_pause(level);

    // 7
    const GameObject* player1 = PlayerCharacters[0];
    if (g_saveGameOptions && g_saveGameOptions->motionBlur && LevelUpdate_playerControlled(player1))
        Rumble_SetSource(player1->charInst);
    QoPadUpdateRumble(dt);
    SoundPlayers_Step(dt);
    AudioConfig_FrameStep();
    FramePhases_Update();
    {
        const AudioSettings audio = Options_AudioSettings(g_saveGameOptions);
        Music_Update(level, &audio);
    }
    GameClocks_Update(world, nullptr);
    Sfx_UpdateTimers(dt);
    LevelSfx_UpdateScheduled(dt);

    // 8
    CharInst* instances[kPlayerSlots] = {};
    // Empty slots keep the null from the initialiser. The array lives only for this call, so what
    // receives it must not hold on to its address.
    for (int32_t slot = 0; slot < kPlayerSlots; ++slot)
        if (const GameObject* character = PlayerCharacters[slot])
            instances[slot] = character->charInst;

    // 9-10
    if (Level_IsFrozen())
        LevelUpdate_frozen();
    else
        LevelUpdate_running(world, level, instances);

    // 11: both kinds of frame (streaming goes on while paused)
    *frameworkPause = Game_Paused;
    // The pause word has just been copied again because the pause step or the running frame may
    // have changed Game_Paused since the first copy.
    if (level && level->callbacks[kLevelCallbackPostUpdate])
        level->callbacks[kLevelCallbackPostUpdate](world);
    Fade_InstallChooser();
    Levels_UpdateStreaming(world);
    // The level's frames: every reader this frame has seen the count of the
    // frames before it (0 on the first).
    if (world && world->frameCounter < INT32_MAX)
        ++world->frameCounter;

    // 12
    if (Hud_OverlayScene)
        QoSceneUpdateAnims(Hud_OverlayScene, dt);
    Fade_OverlayStep();

    // 13
    QoAnimSpeed = (!Game_Paused || g_levelEditor.editMode) ? dt / kLevelUpdateAnimFrame : 0.0f;
    // The speed set above is the frame time in sixtieths of a second: a frame of 1/30 gives 2.0
    // and one of 1/60 gives 1.0. It is 0 while paused, unless the level editor is in edit mode.
    QoTimeStep();

    // 14
    if (levelTimer)
        *levelTimer = 0;
    FadeColour_Step(world);

    // 15
    LevelUpdate_transition(level);

    // 16
    if (!LevelUpdate_cutscene())
        Chars_ModeStep();

    // 17
    if (level &&
        ((level->flags & kLevelFlagNoUpdateTail) || (level->flags2 & kLevelFlag2NoUpdateTail)))
        return;
    // Both words are compared with 1 exactly, so another non-zero value does not stop the tail.
    if (Cutscene_Running == 1 || g_levelEditor.editMode == 1)
        return;

    // 18
    const bool frozen = Level_IsFrozen();
    // The frozen state is asked for again because the frame's work may have paused or released the
    // game since step 9. This one value then governs the whole tail.
    BossAttackProbe_Step(world, frozen);
    AntGrenadeProbe_Step(world, frozen);
    QuennaStatueProbe_Step(world);
    BossAntmanProbe_Step(world);
    BossMallickProbe_Step(world);
    // The manager gets its two calls in frozen frames as well and is told which kind it is. The
    // movement modes run between them in a live frame, so LateUpdate comes after those modes.
    if (Game_BossManager)
        Game_BossManager->PostUpdate(frozen);
    if (!frozen)
        Chars_MovementModes();
    if (Game_BossManager)
        Game_BossManager->LateUpdate(frozen);
    if (frozen)
        return;
    // Reached only in a live frame; the builder step comes before the control routine.
    Builder_Step(world);
    Chars_ControlRoutine();
}
