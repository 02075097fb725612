/*
 * Fades the in-game HUD's read-outs and decides which of them are drawn in a frame. Update first
 * moves the fades toward targets taken from the screen fade, cutscene, pause and flow state, then
 * clears the purchase request and steps the peg flights and counters. RenderOverlay draws through
 * DrawHud, which chooses between loading captions, results levels and normal play. Update and
 * DrawHud share the members together with Hud_Fades, Hud_Flow and WorldInfo_Current. Many of the
 * drawing steps are only named to QoSeamCall here. The free functions at the end reach the panel
 * through Game_Panel and tolerate its being null.
 */
#include "game/hud/Panel.h"

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qonamedinst.h"
#include "davade/qocore/qoseams.h"
#include "dovidaz/GUI/ApiMenu.h"
#include "game/builder/BuilderHudSeams.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/cutscenes/CutsceneHudSeams.h"
#include "game/cutscenes/CutsceneList.h"
#include "game/flow/CamShots.h"
#include "game/flow/gameflow.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/hud/GameMessages.h"
#include "game/hud/HudSeams.h"
#include "game/interactions/GameSfx.h"
#include "game/levels/GamePause.h"
#include "game/levels/ScreenFade.h"
#include "game/levels/leveldata.h"
#include "game/maths/gamegeom.h"
#include "game/maths/gamemaths.h"
#include "game/progress/ProgressHudSeams.h"
#include "game/progress/ProgressSeams.h"
#include "game/vehicles/VehicleHudSeams.h"

#include <cmath>
#include <cstdio>
#include <cstring>

constinit HudFlowWords Hud_Flow{};
constinit HudFadeState Hud_Fades = {};
constinit GamePanel* Game_Panel = nullptr;
constinit GamePanelIconRow GamePanel_IconRow = {};
constinit HudAreaPolygons Hud_AreaPolygons = {};

namespace {

constexpr int32_t kPanelAppearSound = 276;
// Tested in the area's flags. Either peg counter bit shows the counter and steps the flights, but
// only this one also drives the area percentage and hides the status rows in camera mode 4.
constexpr uint32_t kPanelAreaPegCounter = 0x40;
constexpr uint32_t kPanelAreaPegCounter2 = 0x2000000;
// Belongs to the level's flags2 word. kPanelLevelResults has the same value but is tested in the
// level's flags word, so the two must not be swapped.
constexpr uint32_t kPanelLevel2PegCounter = 0x400;
constexpr uint32_t kPanelLevelNoArea = 0x800;
constexpr uint32_t kPanelLevelResults = 0x400;
constexpr uint32_t kPanelLevelCounterHold = 0x2000;
constexpr uint32_t kPanelAreaBuilder = 0x1000000;
// The level list's "start_level" bit of a level's flag word.
constexpr uint64_t kPanelStartLevelBit = 1ull << 29;

// A seam of a later piece or another subsystem that the draw pass calls.
void PanelStep(const char* name) { QoSeamCall(name); }

// The common gate of the timed read-outs: the screen fade must be exactly 0, no cutscene may run
// and no pause may be pending. While it is false their targets are 0, so they fade out instead of
// vanishing.
bool PanelQuiet() {
    return Fade_GetLevel() == 0.0f && !Cutscene_IsPlaying(nullptr) && !Hud_Flow.pausePending;
}

bool PanelPaused() { return Game_Paused != 0 || g_gamePause.pauseWord != 0; }

// The rate is in units per second, so the step follows the frame time: rate 5 with a 0.02 s frame
// gives a step of 0.1.
float PanelSeek(float value, float target, float rate, float frameTime) {
    return SeekValue(value, target, rate * frameTime);
}

// The timer may end slightly below zero (0.01 less a 0.02 frame leaves -0.01) and then stays
// there, so callers must test for greater than zero, not for equality.
void PanelCountDown(float* timer, float frameTime) {
    if (*timer > 0.0f)
        *timer -= frameTime;
}

const AreaData* PanelArea(const WorldInfo* world) {
    if (!world)
        return nullptr;
    // The world's own area wins over the level's; the result is null when neither is set, and
    // callers must check for that.
    return world->area ? world->area : world->level ? world->level->area : nullptr;
}

}  // namespace

// ---- Panel -------------------------------------------------------------------

Panel::Panel() : BaseThing(0x1, 0x40) {}
Panel::~Panel() = default;

// Fades and timers go to 0 and pulses to their resting value of 1. The collection, hook, purchase
// and flights fades are not touched and keep their values.
void Panel::ResetFades() {
    hudFade = 0.0f;
    Hud_Fades.collectionTimer = 0.0f;
    Hud_Fades.collectionPulse = 1.0f;
    Hud_Fades.awardPulse = 1.0f;
    Hud_Fades.awardTimer = 0.0f;
    Hud_Fades.awardFade = 0.0f;
    hubCounterFade = 0.0f;
    Hud_Fades.hubTimer = 0.0f;
    areaPulse = 1.0f;
    counterPulse = 1.0f;
    counterHold = 0.0f;
    counterFade = 0.0f;
    percentageFade = 0.0f;
    PanelStep("GameFlow_ResetHudState");
}

// The first slot decides whether DrawHud shows the boss hit points, so a lone boss must be passed
// as first.
void Panel::SetBossCharacters(GameObject* first, GameObject* second) {
    bossCharacters[0] = first;
    bossCharacters[1] = second;
}

// The request lasts only until the next Update clears it, so a caller that wants the price to stay
// up must repeat it every frame.
void Panel::ShowPurchase(int32_t characterType) {
    purchaseRequest = 1.0f;
    purchaseCharacter = characterType;
}

void Panel::HidePurchase(int32_t characterType) {
    // Only the character that asked last can withdraw the request, so one character's hide does
    // not cancel another's price.
    if (characterType == purchaseCharacter)
        purchaseRequest = 0.0f;
}

void Panel::SetLayout(int32_t flag) {
    float width = 640.0f, height = 448.0f;
    if (flag) {
        const bool variant2 = GameVariant == kGameVariantTavi2 ||
                              (GameVariant == kGameVariantArcade && Hud_Flow.secondaryVariant == 2);
        width = variant2 ? 700.0f : 740.0f;
        height = variant2 ? 407.0f : 387.5f;
    }
    // The scales turn a 1222 by 1145 layout into the chosen size: 640 by 448 gives about 0.524 and
    // 0.391, and 740 by 387.5 gives about 0.606 and 0.338.
    scaleX = width / 1222.0f;
    scaleY = height / 1145.0f;
}

void Panel::RenderOverlay(WorldInfo* world) {
    PanelStep("GameText_SelectHudFont");
    PanelStep("Lighting_ApplyDefaultRig");
    DrawHud(world);
    // The title cover comes after DrawHud so that it follows the rest of the HUD. With a null
    // world DrawHud returns at once and no cover is requested.
    const LevelData* level = world ? world->level : nullptr;
    if (level && (LevelData_Flags(level) & kPanelStartLevelBit))
        PanelStep("Hud_TitleCover");
}

// ---- GamePanel -----------------------------------------------------------------

GamePanel::GamePanel() {
    PanelStep("CharQueues_Init");
    PanelStep("SuperCounter_Init");
}

GamePanel::~GamePanel() {
    // Clears the shared pointer only if it still refers to this panel, so destroying an old panel
    // leaves a newer one registered.
    if (Game_Panel == this)
        Game_Panel = nullptr;
}

void GamePanel::Update(int32_t, ThingUpdateData* data) {
    // Without update data the frame time is 0 and the game counts as unpaused, so the timers and
    // fades get a step of 0.
    const float frameTime = data ? data->frameTime : 0.0f;
    const int32_t paused = data ? data->pause : 0;
    if (Game_Panel)
        Game_Panel->UpdateFades(frameTime, paused);
    // Must follow UpdateFades, which reads the request to choose the purchase fade's target;
    // cleared earlier, the price would never fade in.
    purchaseRequest = 0.0f;
    const WorldInfo* world = WorldInfo_Current;
    const AreaData* area = PanelArea(world);
    if (world && area && world->level &&
        ((area->flags & (kPanelAreaPegCounter | kPanelAreaPegCounter2)) ||
         (world->level->flags2 & kPanelLevel2PegCounter)) &&
        !paused) {
        PanelStep("PegFlights_Step");
        // Renewed on each unpaused update, so the counter stays up in these areas and for about a
        // second after the condition ends. UpdateFades has already run, so it takes effect in the
        // next update.
        if (GameVariant != kGameVariantFenn)
            counterHold = 1.0f;
    }
    if (GameVariant == kGameVariantFenn)
        PanelStep("GameFlow_IntroStep");
    PanelStep("CharQueues_Update");
    PanelStep("SuperCounter_Wobble");
}

void GamePanel::ResetCounters() { PanelStep("PegFlights_Restart"); }
void GamePanel::DrawCounter(int32_t, int32_t, int32_t) { PanelStep("Panel::DrawCounter"); }
void GamePanel::PlayAppearSound() { Sfx_Play(kPanelAppearSound, nullptr, 0); }
void GamePanel::DrawPlayerStatus(int32_t, const float*) { PanelStep("Panel::DrawPlayerStatus"); }

void GamePanel::DrawBottomMessage(float) { PanelStep("Panel::DrawBottomMessage"); }

int32_t GamePanel::IsHidden(const GameObject* character) {
    const WorldInfo* world = WorldInfo_Current;
    // This level flag hides the panel for everyone, even for a null character, so it is tested
    // before the character.
    if (world && world->level && (world->level->flags & kPanelLevelNoArea))
        return 1;
    if (!character)
        return 0;
    // Empty polygon slots are skipped, and one polygon containing the character is enough. The
    // test is made on the x and z axes.
    for (const PointPath* polygon : Hud_AreaPolygons.slots)
        if (polygon && PolygonContainsXZ(&character->pos, polygon, nullptr, nullptr, 0))
            return 1;
    return 0;
}

// Runs only in levels with kLevelFlagPlay; elsewhere every fade and timer holds its value. The
// pause state is taken from PanelPaused, not from the second argument.
void GamePanel::UpdateFades(float frameTime, int32_t) {
    const WorldInfo* world = WorldInfo_Current;
    if (!world || !world->level || !(world->level->flags & kLevelFlagPlay))
        return;
    const LevelData* level = world->level;
    const AreaData* area = PanelArea(world);
    const uint32_t areaFlags = area ? area->flags : 0;
    const bool quiet = PanelQuiet();
    const bool paused = PanelPaused();
    HudFadeState& f = Hud_Fades;

    // 1. The status rows.
    float hudTarget = 1.0f;
    if (Fade_GetLevel() != 0.0f || Cutscene_IsPlaying(nullptr)) {
        hudTarget = 0.0f;
        // With a camera mode other than 0 the rows stay up during a fade or cutscene as long as
        // GameMessages_Find reports a message.
        if (GameCam_Mode() != 0)
            hudTarget =
                GameMessages_Find(0, -1, 0, -1, nullptr, nullptr, nullptr) > 0 ? 1.0f : 0.0f;
    } else if (Hud_Flow.hudSuppress ||
               ((areaFlags & kPanelAreaPegCounter) && GameCam_Mode() == 4)) {
        hudTarget = 0.0f;
    }
    hudFade = PanelSeek(hudFade, hudTarget, 1.0f, frameTime);
    // 2. The seat displays of riding players.
    for (int32_t player = 0; player < 2; ++player) {
        const GameObject* rider = PlayerCharacters[player];
        if (SeatDisplay* display = SeatDisplay_For(rider)) {
            // The two calls are different overloads: the cast picks the integer one for the type
            // index, and the second passes the frame time. The rider is read only once a display
            // has been found.
            SeatDisplay_Update(display, int32_t(rider->typeIndex));
            SeatDisplay_Update(display, frameTime);
        }
    }
    if (Hud_Flow.specialPlay) {
        // 3.
        f.collectionTimer = 0.0f;
        f.collectionPulse = 1.0f;
        f.awardPulse = 1.0f;
        f.awardTimer = 0.0f;
        f.awardFade = 0.0f;
        hubCounterFade = 0.0f;
        f.hubTimer = 0.0f;
        areaPulse = 1.0f;
    } else {
        // 4. The collection read-out.
        if (Hud_Flow.challenge)
            f.collectionTimer = 2.0f - frameTime;
        else
            PanelCountDown(&f.collectionTimer, frameTime);
        // The read-out shows while its timer runs, or while the game is paused on menu page 2. A
        // challenge sets the timer to just under 2 seconds each frame, so the read-out lingers for
        // about that long after the challenge.
        const bool collection =
            quiet && (f.collectionTimer > 0.0f || (paused && ApiMenu_CurrentPageId() == 2));
        f.collectionFade = PanelSeek(f.collectionFade, collection ? 1.0f : 0.0f, 1.0f, frameTime);
        f.hookFade = PanelSeek(f.hookFade, collection ? 1.0f : 0.0f, 1.0f, frameTime);
        f.collectionPulse = PanelSeek(f.collectionPulse, 1.0f, 5.0f, frameTime);
        if (Hud_Flow.challenge) {
            // 5.
            f.awardTimer = 0.0f;
            f.awardFade = 0.0f;
            f.awardPulse = 1.0f;
            hubCounterFade = 0.0f;
            f.hubTimer = 0.0f;
            areaPulse = 1.0f;
        } else {
            // 6. The hub counter and the award.
            PanelCountDown(&f.hubTimer, frameTime);
            const bool hub = quiet && ((paused && Hud_Flow.secretCount) || f.hubTimer > 0.0f);
            hubCounterFade = PanelSeek(hubCounterFade, hub ? 1.0f : 0.0f, 1.0f, frameTime);
            areaPulse = PanelSeek(areaPulse, 1.0f, 5.0f, frameTime);
            PanelCountDown(&f.awardTimer, frameTime);
            // Once the award is reached it stays up whenever the screen is quiet, without needing
            // the timer or a pause.
            const bool award = quiet && (paused || f.awardTimer > 0.0f || f.awardReached);
            f.awardFade = PanelSeek(f.awardFade, award ? 1.0f : 0.0f, 1.0f, frameTime);
            // 7. The award check (the target and the peg records are the
            // game flow's).
            if ((areaFlags & 0x10) && !f.awardReached)
                PanelStep("GameFlow_AwardCheck");
            f.awardPulse = PanelSeek(f.awardPulse, 1.0f, 3.0f, frameTime);
        }
    }
    // 8. Purchase, 9. flights, 10. the counter.
    purchaseFade =
        PanelSeek(purchaseFade, quiet && purchaseRequest > 0.0f ? 1.0f : 0.0f, 1.5f, frameTime);
    flightsFade =
        PanelSeek(flightsFade, quiet && flightsActive > 0.0f ? 1.0f : 0.0f, 1.0f, frameTime);
    if (Hud_Flow.levelStartHold ||
        (Hud_Flow.specialPlay && (level->flags & kPanelLevelCounterHold)))
        counterHold = 1.0f;
    // Counting down after the hold is renewed still leaves it positive in an ordinary frame: 1.0
    // less 0.02 is 0.98, so the counter shows at once.
    PanelCountDown(&counterHold, frameTime);
    const bool counter = quiet && ((Hud_Flow.playType != 1 && paused) || counterHold > 0.0f);
    counterFade = PanelSeek(counterFade, counter ? 1.0f : 0.0f, 1.0f, frameTime);
    counterPulse = PanelSeek(counterPulse, 1.0f, 3.0f, frameTime);
    // 11. The area percentage.
    if (areaFlags & kPanelAreaPegCounter)
        percentageFade =
            PanelSeek(percentageFade, paused && !ApiMenu_IsOpen() ? 1.0f : 0.0f, 1.0f, frameTime);
    else
        percentageFade = 0.0f;
    // 12, 13.
    CurioDisplay_SetPaused(paused ? 1 : 0);
    PanelStep("CharDisplay_SetPaused");
    if (areaFlags & kPanelAreaBuilder)
        Builder_HudStep(WorldInfo_Current);
}

// A null world returns before anything is drawn, so a pending save icon request is kept for the
// next call.
void GamePanel::DrawHud(WorldInfo* world) {
    // 1. Set up.
    if (!world)
        return;
    const int32_t page = ApiMenu_CurrentPageId();
    PanelStep("GameText_SelectHudFont");
    if (GameVariant == kGameVariantFenn)
        VehicleOverlayModel_Draw();
    // While a pause change is pending, its coming value is used instead of the current one, so the
    // status display already matches the new state.
    const int32_t statusHidden = Hud_Flow.pausePending ? Hud_Flow.pauseToApply : Game_Paused;
    const LevelData* level = world->level;
    const uint32_t levelFlags = level ? level->flags : 0;
    const uint32_t levelFlags2 = level ? level->flags2 : 0;
    const AreaData* area = PanelArea(world);
    const uint32_t areaFlags = area ? area->flags : 0;
    const bool cutscene = Cutscene_IsPlaying(nullptr);
    bool toMenu = false;
    // 2. Loading captions.
    if (Hud_Flow.backgroundLoad) {
        PanelStep(Hud_Flow.backgroundLoad == 2 ? "Hud_AbortingCaption" : "Hud_LoadingCaption");
        // During a background load a door transition skips all HUD content and goes straight to
        // the menu layer, the save icon and the camera copy.
        toMenu = Hud_Flow.doorTransition != 0;
    } else if (Hud_Flow.captionWord == 0) {
        PanelStep("Hud_SectionCaption");
    }
    if (!toMenu) {
        // 3. The players' shown objects.
        PanelStep("Hud_ShownObjects");
        // A level counts as a results level by its file name "status" or by its flag. This branch
        // comes before the flow state test, so these levels draw in any flow state.
        const bool results =
            (level && std::strcmp(level->file, "status") == 0) || (levelFlags & kPanelLevelResults);
        if (results) {
            // 4. The results levels.
            PanelStep("Level_DrawCallback");
            if (Hud_Flow.overlayWord)
                PanelStep("Level_OverlayScene");
            PanelStep("GameMessages_Draw");
        } else if (Hud_Flow.flowState == -1) {
            // 6. The status block.
            if (!cutscene) {
                static constexpr int32_t kQuietPages[] = {13, 18, 19, 20, 21, 23,
                                                          27, 28, 29, 30, 31};
                bool quietPage = false;
                for (int32_t id : kQuietPages)
                    quietPage = quietPage || id == page;
                // On the listed menu pages the super counter timers, the player status and the
                // arcade panel are left out; the overlays below are still drawn.
                if (!quietPage) {
                    PanelStep("SuperCounters_DrawTimers");
                    DrawPlayerStatus(statusHidden, nullptr);
                    if (Arcade_On)
                        ArcadeManager_DrawPanel();
                }
                PanelStep("Level_LoadHookOverlay");
                const int32_t bossShown = bossCharacters[0] ? 1 : 0;
                if (bossShown)
                    PanelStep("Panel::DrawBossHitPoints");
                if (GameVariant != kGameVariantTavi2)
                    PanelStep("Hud_DrawPurchasePanel");
                PanelStep("FightGroups_DrawOverlay");
                // The first matching case wins and the rest are skipped: play type 1, then the peg
                // counter flags, special play, area timers, challenge, and the mission read-outs
                // as the fallback.
                if (Hud_Flow.playType == 1)
                    DrawCounter(0, 0, 0);
                else if ((areaFlags & (kPanelAreaPegCounter | kPanelAreaPegCounter2)) ||
                         (levelFlags2 & kPanelLevel2PegCounter))
                    DrawCounter(0, bossShown, 1);
                else if (Hud_Flow.specialPlay) {
                    // Special play without the hold flag draws no counter and does not fall
                    // through to the timers or mission read-outs.
                    if (levelFlags & kPanelLevelCounterHold)
                        DrawCounter(1, bossShown, 0);
                } else if (Hud_Flow.areaTimer)
                    PanelStep("Hud_AreaTimers");
                else if (Hud_Flow.challenge)
                    PanelStep("Hud_ChallengeReadout");
                else
                    PanelStep("Hud_MissionReadouts");
            }
            // 7. The frame rate.
            if (Hud_Flow.frameRateSwitch)
                PanelStep("Hud_FrameRate");
            if (cutscene) {
                // 8.
                if (level && std::strcmp(level->file, "credits") == 0)
                    PanelStep("Credits_DrawClosing");
                PanelStep("Cutscene_ColourOverlay");
                Cutscene_DrawOverlay();
                PanelStep("Plugs_DrawOverlay");
            } else {
                // 9.
                PanelStep("CameraCut_Subtitles");
                if ((level && level->callbacks[kLevelCallbackDraw]) || (levelFlags & 0x2)) {
                    if (Hud_Flow.positionSwitch)
                        PanelStep("Hud_Positions");
                    if (levelFlags2 & 0x40)
                        PanelStep("CollectionQueue_Draw");
                    PanelStep("SuperCounter_Draw");
                    PanelStep("Particles_RenderLayer");
                    PanelStep("Level_DrawCallback");
                    PanelStep("Gizmos_DrawOverlay");
                    Builder_Overlay(world, GameFrameTime);
                    // Hints and messages are held back while the status is hidden; the layers
                    // above are drawn even then.
                    if (!statusHidden) {
                        PanelStep("Hint_DrawCurrent");
                        PanelStep("GameMessages_Draw");
                    }
                }
            }
        }
    }
    // 10. The menu layer's text pass.
    if (!Hud_Flow.menuLayerOff)
        PanelStep("ApiMenu_TextPass");
    // 11. The save icon, drawn only in the frame after the request.
    if (saveIconRequest && world->specials && world->specialCount > 0)
        PanelStep("Hud_SaveIcon");
    // Cleared even when the icon could not be drawn, so a request never carries over to a later
    // frame.
    saveIconRequest = 0;
    // 12. The game camera into the render camera.
    PanelStep("GameCam_CopyToRender");
}

void GamePanel::DrawIconRow(const int16_t* icons, const uint8_t* flags, const float* scales,
                            int32_t count, const QoHSpecial* special,
                            const QoHSpecial* alternative) {
    if (count <= 0 || !icons || !flags || Fade_GetLevel() != 0.0f)
        return;
    QoSeamCall("GamePanel::DrawIconRow");
    GamePanelIconRow& row = GamePanel_IconRow;
    ++row.rows;
    // Holds the full count, while the loop records at most kIconRowRecorded icons; readers must
    // limit their index to the smaller of the two.
    row.count = count;
    const bool altExists = alternative && QoSpecialExists(alternative);
    for (int32_t i = 0; i < count && i < kIconRowRecorded; ++i) {
        row.icons[i] = icons[i];
        row.scales[i] = scales ? scales[i] : 1.0f;
        // The alternative is used only for icons whose flag is set, and only if that special
        // exists; every other icon takes the normal special. Missing scales count as 1.
        row.drawn[i] = flags[i] && altExists ? alternative : special;
    }
}

// Game_Panel is not reset, so a test that registered a panel must clear or destroy it itself.
void PanelResetForTests() {
    Hud_Flow = HudFlowWords{};
    Hud_Fades = {};
    Hud_AreaPolygons = {};
    GamePanel_IconRow = {};
}

void GamePanel_ShowPrice(int32_t characterType) {
    if (Game_Panel)
        Game_Panel->ShowPurchase(characterType);
}

void GamePanel_HidePrice(int32_t characterType) {
    if (Game_Panel)
        Game_Panel->HidePurchase(characterType);
}

// Gives the current fade, not the request, so it stays above 0 while a withdrawn price is still
// fading out.
float GamePanel_PriceVisibility() { return Game_Panel ? Game_Panel->purchaseFade : 0.0f; }

void GamePanel_PlayAppearSound() {
    if (Game_Panel)
        Game_Panel->PlayAppearSound();
}
