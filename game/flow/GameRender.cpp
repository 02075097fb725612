#include "game/flow/GameRender.h"
#include "game/characters/CharLighting.h"
#include "game/flow/LevelLighting.h"
#include "game/flow/LevelScatter.h"

#include "davade/pc/pcsettings.h"
#include "davade/pc/qoframetime.h"
#include "davade/pc/qorenderthread.h"
#include "davade/pc/qoreport.h"
#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qomtlstate.h"
#include "davade/qo3d/qorndrpass.h"
#include "davade/qo3d/qoscenedraw.h"
#include "davade/qo3d/qosprite.h"
#include "davade/qo3d/qoview.h"
#include "davade/qo3d/qozone.h"
#include "davade/qocore/qoseams.h"
#include "davade/qomath/qovec.h"
#include "dovidaz/Effects/BloomZones.h"
#include "dovidaz/Effects/EffectSeams.h"
#include "dovidaz/Effects/ParticleRuntime.h"
#include "dovidaz/Effects/PlankChains.h"
#include "dovidaz/Framework/FrameworkThings.h"
#include "dovidaz/Framework/ThingManager.h"
#include "dovidaz/GUI/GUICamera.h"
#include "game/characters/CharShadowLights.h"
#include "game/characters/Figures.h"
#include "game/characters/IceShells.h"
#include "game/cutscenes/CutsceneSeams.h"
#include "game/flow/GameCamera.h"
#include "game/flow/GameFlags.h"
#include "game/flow/GameFlowSeams.h"
#include "game/flow/GameTopLevel.h"
#include "game/flow/LoadPermSeams.h"
#include "game/flow/ScreenOverlays.h"
#include "game/flow/VehicleManager.h"
#include "game/flow/gameflow.h"
#include "game/gameplay/Bolts.h"
#include "game/gizmokinds/doors/DoorMarkers.h"
#include "game/gizmokinds/pickups/Curios.h"
#include "game/gizmokinds/pickups/GizmoPickup.h"
#include "game/gizmos/KindSet.h"
#include "game/hud/GameMessages.h"
#include "game/hud/HudSeams.h"
#include "game/interactions/MotionTrails.h"
#include "game/levels/CamPaths.h"
#include "game/levels/LevelProgress.h"
#include "game/levels/ScrollStrips.h"
#include "game/levels/SkyFlash.h"
#include "game/levels/TimedCourse.h"
#include "game/levels/Veils.h"
#include "game/levels/WaterRings.h"
#include "game/levels/leveldata.h"

#include <cstdio>

constinit GameVariantOverlay* Game_VariantOverlay = nullptr;
constinit LevelRenderState Level_RenderState = {};

void GameVariantOverlay_Update(GameVariantOverlay*, float, WorldInfo*) {
    QoSeamCall("GameVariantOverlay_Update");
}

// ---- The irradiance terms -------------------------------------------------------

void ZuboIrradiance_Update(ZuboIrradianceModifier* m) {
    if (!m)
        return;
    QoIrradianceModifierLoadDefaults(m);  // the lighting link back to the engine's record
    float ambient = 1.0f, level = 0.0f;
    if (WorldInfo_Current && WorldInfo_Current->level) {
        // No builder test record exists yet: the level's own values.
        ambient = WorldInfo_Current->level->ambientLight;
        level = WorldInfo_Current->level->secondLight;
    }
    m->ambientTerm = {ambient, ambient, ambient, ambient};
    m->levelTerm = {level, level, level, 0.0f};
    if (m->mode != 0)
        return;
    QoVec d = {QoCameraCurrent->mtx.m[2][0], QoCameraCurrent->mtx.m[2][1],
               QoCameraCurrent->mtx.m[2][2]};
    if (d.y < 0.0f)
        d.y = 0.0f;
    QoVecNorm(&d, &d);
    static constexpr QoVec kBasis[3] = {{0.8164966f, 0.57735026f, 0.0f},
                                        {-0.40824828f, 0.57735026f, -0.70710677f},
                                        {-0.40824828f, 0.57735026f, 0.70710677f}};
    m->directionalTerm = {level * QoVecDot(&d, &kBasis[0]), level * QoVecDot(&d, &kBasis[1]),
                          level * QoVecDot(&d, &kBasis[2]), 0.0f};
}

void ZuboIrradianceModifier::Modify(const QoVec4*, QoLightingRecord* record) {
    if (!record || mode < 0 || mode > 2)
        return;
    if (mode != 0) {
        QoVec4 s = {1.0f, 1.0f, 1.0f, 1.0f};
        if (mode == 2 && record->found)
            s = scaleByAmbient ? record->colours[3] : QoIrradianceWeightedSum(record);
        for (int i = 0; i < 3; ++i)
            record->directions[i] = lightDirections[i];
        for (int i = 0; i < 4; ++i)
            record->colours[i] = {lightColours[i].x * s.x, lightColours[i].y * s.y,
                                  lightColours[i].z * s.z, lightColours[i].w * s.w};
    }
    record->found = 1;
}

// ---- Bloom ----------------------------------------------------------------------

int32_t RenderView_Current() { return QoViewCurrentIndex; }

void RenderView_SetBloom(const LevelBloomRecord* record, int32_t view) {
    if (view < 0 || view >= kQoEngineViews)
        return;
    QoPostBloomBlock& block = QoEngineViews[view].postEffectSettings.bloom;
    if (record) {
        block.request = record->enabled;
        for (int32_t i = 0; i < 3; ++i)
            block.word[i] = record->values[i];
    } else {
        block.request = 0;
    }
    const bool allowed = g_pcSettings.BloomEnabled && g_pcSettings.bloomAvailable;
    block.request = allowed ? static_cast<uint8_t>(block.request & 1u) : 0;
}

void Level_UpdateViewBloom() {
    LevelBloomRecord record = {};
    // No builder test record exists yet, so its flag 0x80 never holds the
    // evaluation back.
    // The record form of the sampled bloom group: its flag, then threshold,
    // factor (the strength) and the third value.
    WorldInfo* world = WorldInfo_Current;
    if (world && world->bloomZones) {
        const QoVec eye = {QoCameraCurrent->mtx.m[3][0], QoCameraCurrent->mtx.m[3][1],
                           QoCameraCurrent->mtx.m[3][2]};
        PostEffectBloomGroup group;
        BloomZones_Apply(world->bloomZones, &group, &eye, GameFrameTime);
        record.enabled = uint8_t(group.flag);
        record.values[0] = group.threshold;
        record.values[1] = group.factor;
        record.values[2] = group.third;
    }
    if (record.values[1] > 0.0f)
        RenderView_SetBloom(&record, RenderView_Current());
    // On the 5th evaluation of a level with bloom zones and every 30 after
    // it, the log gets the view's bloom record and the camera it was sampled
    // at.
    static int32_t evaluations = 0;
    const int32_t view = RenderView_Current();
    if (world && world->bloomZones && view >= 0 && view < kQoEngineViews &&
        ++evaluations % 30 == 5) {
        const QoPostBloomBlock& b = QoEngineViews[view].postEffectSettings.bloom;
        char line[160];
        std::snprintf(line, sizeof line, "view bloom %d: %.3f %.3f %.3f at %.2f %.2f %.2f\n",
                      int(view), double(b.word[0]), double(b.word[1]), double(b.word[2]),
                      double(QoCameraCurrent->mtx.m[3][0]), double(QoCameraCurrent->mtx.m[3][1]),
                      double(QoCameraCurrent->mtx.m[3][2]));
        QoDebugPrint(line);
    }
}

// ---- The level's drawing by phase ---------------------------------------------

namespace {

void GameRender_phaseStep(int32_t phase, WorldInfo* world) {
    LevelRenderState& r = Level_RenderState;
    const int32_t pause = r.pauseCountdown ? r.savedPause : Game_Paused;
    if (phase == 0)
        Level_DrawPass(world, pause);
}

}  // namespace

void Level_Render(int32_t phase, int32_t* levelTimer) {
    LevelRenderState& r = Level_RenderState;
    switch (phase) {
        case 0:
        case 6:
        case 8:
        case 10:
            if (Game_FadeWord)
                return;
            if (r.visibility[0] > 0.0f)
                GameRender_phaseStep(phase, WorldInfo_Current);
            else
                QoSeamCall("Level_DrawBlankScreen");
            return;
        case 7: {
            if (r.visibility[0] != 1.0f)
                r.levelShown = 0;
            if (r.visibilityRequest) {
                r.visibility[0] = r.visibility[1] = 1.0f;
                r.visibilityRequest = 0;
            }
            QoSeamCall("Cutscenes_LayerDraw");
            const int32_t counter = QoRenderFrameCounter;
            int32_t skipped = r.counterSeen ? counter - r.lastFrameCounter - 1 : 0;
            r.skippedFrames = skipped < 0 ? 0 : (skipped > 2 ? 2 : skipped);
            r.lastFrameCounter = counter;
            r.counterSeen = 1;
            if (levelTimer)
                *levelTimer = 0;
            if (r.pauseCountdown) {
                if (r.pauseCountdown == 1)
                    Game_Paused = r.savedPause;
                --r.pauseCountdown;
            }
            return;
        }
        default:
            return;
    }
}

namespace {

// The level's two clear colours (0 top, 1 bottom) as packed colours; the
// record keeps the bytes top red, bottom red, top green, bottom green, top
// blue, bottom blue.
uint32_t GameRender_clearColour(const LevelData* level, int32_t which) {
    if (!level)
        return 0xFF000000u;
    const uint8_t* c = level->backgroundColours;
    return 0xFF000000u | uint32_t(c[which]) << 16 | uint32_t(c[2 + which]) << 8 |
           uint32_t(c[4 + which]);
}

// Levels drawn under a full-screen colour overlay: the front end and the
// status levels.
bool GameRender_overlaidLevel(const LevelData* level) {
    return level && (level == frontEndLevel || (level->flags & kLevelFlagStatus));
}

}  // namespace

void Level_DrawPass(WorldInfo* world, int32_t pauseValue) {
    if (!world || (world->thingManager && world->thingManager->renderSuspended))
        return;
    const bool cutscene = Cutscene_IsPlaying(0);
    const LevelData* level = world->level;
    // 1. Light and fog.
    // The aspect, the clip distances and the fog colours.
    Camera_SetAspect(Game_WidescreenSetting());
    uint32_t fog[2] = {};
    Level_SetClipAndFog(level, nullptr, QoCameraCurrent, fog);
    Lighting_UpdateFromCamera();
    Lighting_PlaceShadowLights();
    QoSeamCall("LightRig_Step");
    // The fog colour belongs to the render thread's state; the level's
    // colours wait for a frame record that carries them there.
    QoSeamCall("Fog_Step");
    GameCam_KeepPrevMatrix();
    // 2. The clear: one colour, or a gradient between the level's two.
    const uint32_t top = GameRender_clearColour(level, 0);
    const uint32_t bottom = GameRender_clearColour(level, 1);
    if (top == bottom)
        QoRndrSetViewClear(0x300, top, 1.0f);  // colour, depth and stencil
    else
        QoRndrClearGradient(top, bottom);
    // 3. The render camera (an imposed popup draws itself instead), then the
    // level scene: the zone volumes are built afresh and the portals walked
    // before the scene draws.
    if (g_frameworkImpose && g_frameworkImpose->IsImposed()) {
        QoSeamCall("GUI_DrawImposedPopup");
    } else {
        static QoCamera renderCamera;
        renderCamera = *QoCameraCurrent;
        QoRndrSetCamera(nullptr, &renderCamera, 0);
        // A GUI page's camera handed to the game draws this frame's level.
        GUI_ApplyPendingGameCamera();
    }
    if (world->levelScene) {
        QoVolumeArenaReset();
        QoScenePortalVisibility(world->levelScene);
        // The level's scene in the level's own lights.
        const bool lit = LevelLighting_Begin();
        QoSceneDraw(world->levelScene);
        LevelLighting_End(lit);
    }
    // 4. Menu entries and the characters (under the character draw
    // distance).
    if (!cutscene) {
        QoSeamCall("Menu_EntryDraw");
        Chars_DrawWithCamera();
    }
    // 5. Grabbers and the level's effects.
    QoSeamCall("Grabbers_Draw");
    QoSeamCall("LevelFx_Draw");
    Lighting_UpdateFromCamera();
    // A level with its own lights draws its contents in them.
    if (LevelLighting_HasOwn())
        LevelLighting_Apply();
    // 6. Markers.
    if (!cutscene) {
        if (!pauseValue || pauseValue != Game_Paused)  // not paused, or just changed
            QoSeamCall("Markers_InteractionTargets");
        QoSeamCall("Markers_Missions");
    }
    // 7. The colour overlay.
    const bool grab = IsScreenGrabPending();
    if (!cutscene)
        QoSeamCall("World_ColourOverlayDraw");
    // 8. The level's contents.
    if (cutscene) {
        QoSeamCall("Cutscene_Draw");
    } else {
        QoSeamCall("LevelConfig_Draw");
        Level_RunDrawHook(world);  // the level's draw callback, then its boss overlay
        if (level && level->callbacks[kLevelCallbackDraw])
            QoSeamCall("CreaturePit_Draw");
        QoSeamCall("LevelFx_SectionsDraw");
        Faders_Draw(world);
        Ripples_Draw(Ripples_Pool);
        Backdrop_Draw(world->backdrop);
        Lightning_Draw(world->lightning);
        Chains_Draw();
        Trail_DrawAll();
        LevelScatter_Draw();
        QoSeamCall("PushStates_Draw");
        Bolt_DrawAll(world);
        QoSeamCall("InteractiveDisplays_LevelDraw");
        QoSeamCall("Detonators_Draw");
        QoSeamCall("CharReactions_Draw");
        QoSeamCall("LevelFx_SectionsDrawII");
        Pickups_ClearDrawnFlags(GizmoPickupManager_Of(world));
        Gizmos_Draw(world->gizmos, world, QoFrameTime);
        IceShells_Draw(world->iceShells);
        QoSeamCall("AbilityFx_Draw");
        SpecialCurios_Draw(world);
        QoSeamCall("FrontEnd_BoxSceneDraw");
        QoSeamCall("Builder_Draw");
        QoSeamCall("Hud_FootprintsDraw");
        DoorMarkers_Draw();
        if (Game_VehicleManager)
            Game_VehicleManager->DrawVehicles();
        QoSeamCall("Level_SuperCountersDraw");
        GateRaces_Draw(world, 0);
        // The game messages after the scene; the per-view pass too until
        // the HUD's panel draw takes it.
        GameMessages_Draw();
        GameMessages_DrawViews();
    }
    // The sprites queued so far (the characters' blob shadows among them),
    // before the view's lightning bolts; the shadow material is asked for
    // only when there are some.
    QoRndrDrawSprites(QoSprites.count > 0 ? CharShadows_GetMaterial() : nullptr);
    // 9. The level effect record, the overlay and its decals (with the camera
    // script's subtitles), the cutscene layer's late draw.
    if (world->levelEffectRecord)
        QoSeamCall("LevelFx_RecordDraw");
    QoSeamCall("World_OverlayDraw");
    CamScript_DrawSubtitles();
    QoSeamCall("Cutscenes_LayerLateDraw");
    // 10. The primitive flush and the 2-D end.
    QoSeamCall("Prim_Flush");
    QoSeamCall(grab || !pauseValue ? "Prim2d_End" : "Prim2d_EndPaused");
    // 11. The full-screen colour overlays.
    if (GameRender_overlaidLevel(level))
        QoSeamCall("Hud_ColourOverlayFull");
    if (Level_RenderState.visibility[0] < 1.0f)
        QoSeamCall("Hud_ColourOverlayFade");
    // 12. Particles, the screen overlays and the view's bloom.
    Particles_RenderLayer(4);
    Particles_RenderLayer2();
    QoSeamCall("LevelFx_SectionsFinish");
    Game_RenderViewScreens();
    Overlay_DrawLetterbox(false);
    Overlay_DebugBarsAndGrab();
    Level_UpdateViewBloom();
}

void GameRenderResetForTests() {
    Game_VariantOverlay = nullptr;
    Level_RenderState = LevelRenderState{};
}
