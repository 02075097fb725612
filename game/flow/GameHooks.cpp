/*
 * Connects game code to its rules through function pointers that start null and are filled by
 * GameHooks_Install, which runs its steps once and loads start-up tables from the permanent region
 * on the way. The handlers take their answers from the current world, the save data and a few
 * shared records, chiefly GameHook_Inputs, BuildIt_HubShop and the ability masks. The rules that
 * are also called by name, such as control scripts, character variants, footsteps and build
 * timing, follow the installation. GameStartup_Settings separately prepares the builder editor and
 * the colour tables, and GameHooksResetForTests returns the state to its start values.
 */
#include "game/flow/GameHooks.h"

#include "davade/pc/qolanguage.h"
#include "davade/pc/qoreport.h"
#include "davade/qocore/qoseams.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qogametext.h"
#include "dovidaz/Framework/LevelController.h"
#include "dovidaz/GUI/ApiMenu.h"
#include "game/bosses/BigBossManager.h"
#include "game/builder/BuilderEditor.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharTypes.h"
#include "game/characters/CharacterSeams.h"
#include "game/characters/gameobject.h"
#include "game/flow/CameraFocus.h"
#include "game/flow/GameFlags.h"
#include "game/flow/GameFlowHelpers.h"
#include "game/flow/ItemHooks.h"
#include "game/flow/LevelCompletion.h"
#include "game/flow/LevelKeywords.h"
#include "game/flow/LoadPerm.h"
#include "game/flow/gameflow.h"
#include "game/flow/savegamedata.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/frontend/ScreenCallbacks.h"
#include "game/gizmokinds/BuildPieces.h"
#include "game/gizmokinds/GizmoReleaseSeams.h"
#include "game/gizmokinds/SpellIts.h"
#include "game/gizmokinds/building/GizmoBuildIt.h"
#include "game/gizmokinds/climbing/Ladders.h"
#include "game/gizmokinds/doors/DoorMarkers.h"
#include "game/gizmokinds/variant1/Mixer.h"
#include "game/levels/AreaList.h"
#include "game/levels/GameCamExtras.h"
#include "game/levels/LevelOptions.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/LevelSfx.h"
#include "game/levels/leveldata.h"
#include "game/maths/gamemaths.h"
#include "game/maths/gamemtx.h"
#include "game/progress/BlastKinds.h"
#include "game/progress/Collection.h"
#include "game/progress/ProgressSeams.h"

#include <cstdio>
#include <cstring>

// clang-format off
#define GAMEHOOKS_LIST(X) \
    X(int32_t, SfxHook_Suppress) \
    X(int32_t, SfxHook_Busy) \
    X(int32_t, SfxHook_LevelState, void**) \
    X(void, CharHook_ControlScript, GameObject*, int32_t) \
    X(void, CharHook_Release, GameObject*, int32_t) \
    X(int32_t, CharHook_CycleVariant, GameObject*, int32_t, int32_t) \
    X(void, CharHook_VariantChanged, GameObject*, int32_t, int32_t) \
    X(void, CharHook_AnimSound, GameObject*, const QoVec*) \
    X(int32_t, CharHook_AbilityDefault, GameObject*, const void**) \
    X(int32_t, CharHook_MoveAnim, GameObject*, int32_t) \
    X(int32_t, CharHook_AbilityBit40, GameObject*) \
    X(int32_t, CharHook_AbilityBit100, GameObject*) \
    X(int32_t, CharHook_AbilityBit2, GameObject*) \
    X(void, CharHook_GroundLimit, GameObject*) \
    X(int32_t, CharHook_ModelId1, GameObject*) \
    X(int32_t, CharHook_ModelId2, GameObject*) \
    X(int32_t, CharHook_Zero1, GameObject*) \
    X(int32_t, CharHook_Zero2, GameObject*) \
    X(int32_t, CharHook_Zero3, GameObject*) \
    X(void, CharHook_Alpha, GameObject*) \
    X(int32_t, CharHook_AlphaVeto, GameObject*) \
    X(int32_t, CharHook_MagnetVeto, const GameObject*) \
    X(int32_t, BuildHook_StepTime, GizmoBuildIt*) \
    X(int32_t, BuildHook_PieceHit, void*) \
    X(int32_t, BuildHook_CanAfford, GizmoBuildIt*, GameObject*) \
    X(void, BuildHook_Done, GizmoBuildIt*) \
    X(int32_t, BuildHook_PlaceInfo, WorldInfo*, const QoVec*, QoVec*, uint16_t*) \
    X(int32_t, BuildHook_Draw, void*, GizmoBuildIt*, int32_t) \
    X(float, RenderHook_Darken, float) \
    X(int32_t, RenderHook_MenuQuery) \
    X(void, RenderHook_Front) \
    X(int32_t, CutHook_Configure) \
    X(int32_t, HintHook_Block) \
    X(void, HintHook_Text) \
    X(int32_t, PickupHook_Drift, float*) \
    X(int32_t, IconHook_Players, int32_t*) \
    X(int32_t, LevelHook_IsTitlesActive) \
    X(LevelData*, LevelHook_FrontEnd) \
    X(const char*, MapHook_BoxName) \
    X(void, PauseHook) \
    X(void, ResumeHook) \
    X(LevelData*, Hook_WorldResetValue, WorldInfo*, int32_t*, int32_t*) \
    X(void, Hook_WorldResetGizmos, WorldInfo*) \
    X(int32_t, PushHook_Target, GameObject*, int32_t*, int32_t*) \
    X(int32_t, PushHook_Kind, GameObject*) \
    X(int32_t, PushHook_Extra, GameObject*) \
    X(void*, LightHook_Source, int32_t) \
    X(void, ParticleHook_Jitter, void*) \
    X(void, KillHook_Detonation, GameObject*) \
    X(int32_t, GrappleHook_1, GameObject*) \
    X(int32_t, GrappleHook_2, GameObject*) \
    X(void, DeathHook, GameObject*) \
    X(void, CamHook_Settings) \
    X(float, AnimHook_Lerp, float, float, float) \
    X(int32_t, SuperCarryHook_Allow, GameObject*) \
    X(int32_t, AbilityHook_Allowed, GameObject*, int32_t)
// clang-format on
#define GAMEHOOKS_DEFINE(ret, name, ...) ret (*name)(__VA_ARGS__) = nullptr;
// The list is expanded twice, here to define every pointer as null and in GameHooksResetForTests
// to clear it. A hook added to the list gets both, but still needs its own assignment during
// installation.
GAMEHOOKS_LIST(GAMEHOOKS_DEFINE)
#undef GAMEHOOKS_DEFINE
constinit BuildItHubShop BuildIt_HubShop = {};
// This pointer stands outside the list, so the reset has to clear it by name.
constinit FootStepHookFn FootStepHook = nullptr;
constinit uint32_t AbilityHook_Masks[2] = {};

// GameHooks_Install assigns none of these three itself, and their users test for null first.
// Without them no animation sound plays, no builder variant change is noted, and the map box falls
// back to the level's area index.
uint32_t (*CharAnim_FlagsHook)(const GameObject*) = nullptr;
bool (*Builder_IsBuilderTypeHook)(int32_t) = nullptr;
int32_t (*Levels_HubIndexHook)(const LevelData*) = nullptr;
// Shared input for the handlers below. Most only read it, but the sound-busy handler also counts
// down sfxHoldTimer in it.
constinit GameHookInputs GameHook_Inputs = {};

// Takes away one of the two reasons for which GameHooks_hintBlock answers 0; the hint timer can
// still be the other.
void Level_ClearHold() { GameHook_Inputs.levelHoldValue = 0.0f; }
constinit GameIdVariables GameIds = {};
constinit int32_t CoinPart_ModelSlot = -1;
// Guards GameHooks_Install against a second run; the test reset clears it so that a test can
// install again.
constinit int32_t GameHooks_Installed = 0;
constinit const ControlScriptSet* ControlScript_LevelSet = nullptr;
constinit const ControlScriptSet* ControlScript_MissionSet = nullptr;
// Describes the latest script start. It is left untouched when Char_StartControlScript turns a
// character away.
constinit ControlScriptStart ControlScript_Last = {};
// Bit n unlocks slot n of a character's variant list, so 4 unlocks slot 2 alone.
constinit uint32_t CharVariant_UnlockedMask = 0;
constinit FootstepEffectsRecord Footstep_Record = {};
constinit int32_t Footstep_SplashWater = 0;
constinit uint8_t Game_LevelFlagTable[kLevelFlagTableSize] = {};
constinit uint8_t Menu_TextColours[6][3] = {};
constinit uint8_t Hud_ColourBytes[8] = {};

namespace {

constexpr uint32_t kAnimFlagSound = 0x1000000;
constexpr uint32_t kLevelFlagInEpisode = 0x2000;
// One matching bit in either mask is enough to keep a level from getting the in-episode flag.
constexpr uint32_t kLevelFlagsNotInEpisode = 0x4E0;
constexpr uint32_t kAreaFlagsNotInEpisode = 0x106;
constexpr uint32_t kLevelFlagFrontEndBoxes = 0x4000000;
constexpr int32_t kTextMissingName = 1;
constexpr int32_t kTextPlaceholderLabel = 13;

// A game sound at a point: the game's sounds play by number (the point is
// not used until the sounds are placed).
void GameSfx_PlayAt(int32_t id, const QoVec*) { GameSound_Play(id); }

// ---- Sound ------------------------------------------------------------------------------
int32_t GameHooks_sfxSuppress() { return 0; }

// The hold timer runs down by GameFrameTime on each call, so the number of calls per frame decides
// how fast it ends. A linked player character sets it to 1.0. With a frame time of 0.25 the next
// three calls answer busy from the timer at 0.75, 0.5 and 0.25; the fourth reaches 0 and looks at
// the players again, which renews the hold if one is still linked.
int32_t GameHooks_sfxBusy() {
    GameHookInputs& in = GameHook_Inputs;
    in.sfxHoldTimer -= GameFrameTime;
    if (in.sfxHoldTimer < 0.0f)
        in.sfxHoldTimer = 0.0f;
    if (in.sfxBusy[0] || in.sfxBusy[1] || in.sfxBusy[2] || in.powerUp || in.sfxHoldTimer > 0.0f)
        return 1;
    for (int32_t p = 0; p < 2; ++p) {
        const GameObject* c = Player_GetCharacter(p);
        if (c && c->linked) {
            in.sfxHoldTimer = 1.0f;
            return 1;
        }
    }
    return 0;
}

int32_t GameHooks_sfxLevelState(void** subRecord) {
    // Cleared before the early returns, so the caller's pointer is null whichever answer follows.
    if (subRecord)
        *subRecord = nullptr;
    if (GameHook_Inputs.levelHoldFlag)
        return 1;
    // The level is tested for null before the comparison; otherwise a world without a level would
    // match a titles level that is not set yet.
    const WorldInfo* world = WorldInfo_Current;
    if (world && world->level && world->level == Levels_TitlesLevel)
        return GameHook_Inputs.titlesItemListActive ? 1 : 0;
    return 0;
}

// ---- Characters ------------------------------------------------------------------------
void GameHooks_controlScript(GameObject* c, int32_t) { Char_StartControlScript(c, 1); }

// Called by Char_ReleaseFromGizmos: its gizmo release is the spell-it's
// alone, never Char_ReleaseFromGizmos again.
void GameHooks_release(GameObject* c, int32_t endTakeOver) {
    SpellIt_ReleaseCharacter(c);
    QoSeamCall("Char_ReleaseHeld");
    if (endTakeOver) {
        QoSeamCall("Char_EndTakeOver");
        QoSeamCall("Event_TakeOverReleased");
    }
}

// Leaving a builder type counts as much as entering one, so both the old and the new type are
// asked about.
void GameHooks_variantChanged(GameObject*, int32_t oldType, int32_t newType) {
    if (Builder_IsBuilderTypeHook &&
        (Builder_IsBuilderTypeHook(oldType) || Builder_IsBuilderTypeHook(newType)))
        QoSeamCall("Builder_VariantChanged");
}

// Works only when the flags hook is set and reports the sound bit. The mark remembers which case
// ran: 1 with sound 116 for a given point, 0 with sound 117 at the character's own position.
void GameHooks_animSound(GameObject* c, const QoVec* point) {
    if (!c || !CharAnim_FlagsHook || !(CharAnim_FlagsHook(c) & kAnimFlagSound))
        return;
    if (point) {
        c->mark = 1;
        GameSfx_PlayAt(116, point);
    } else {
        c->mark = 0;
        GameSfx_PlayAt(117, &c->pos);
    }
}

// Has static storage because the handler below gives out its address, which must stay valid after
// the handler returns.
constexpr uint32_t kDefaultAbility = 0;
int32_t GameHooks_abilityDefault(GameObject*, const void** record) {
    if (record)
        *record = &kDefaultAbility;
    return 0;
}

int32_t GameHooks_moveAnim(GameObject*, int32_t id) {
    // Only -1 asks for the default animation; every other id, 0 included, passes through
    // unchanged.
    return id == -1 ? GameHook_Inputs.defaultMoveAnim : id;
}

// No character carries an ability record yet: every bit reads false; bit 2
// also answers the character type's flag bit 18.
int32_t GameHooks_abilityBit40(GameObject*) { return 0; }
int32_t GameHooks_abilityBit100(GameObject*) { return 0; }
int32_t GameHooks_abilityBit2(GameObject* c) {
    return c && c->type && (c->type->kindFlags & (1u << 18)) ? 1 : 0;
}

void GameHooks_groundLimit(GameObject*) {}
// Both model ids answer -1 when there is no character or the character has no type, since 0 could
// be a real id.
int32_t GameHooks_modelId1(GameObject* c) { return c && c->type ? c->type->typeId : -1; }
int32_t GameHooks_modelId2(GameObject* c) { return c && c->type ? c->type->spareId : -1; }
int32_t GameHooks_zero(GameObject*) { return 0; }

// ---- Build-it gizmos -------------------------------------------------------------------
const AreaData* GameHooks_currentArea() {
    const WorldInfo* world = WorldInfo_Current;
    return world && world->level ? world->level->area : nullptr;
}

int32_t GameHooks_pieceHit(void*) { return 0; }

// Answers 1 when building may go on. A missing pile, a pile without items and an area that is not
// a hub cost nothing. In a hub the reward pile needs twice its item count and a purchasable pile
// needs the count itself: with 10 items that is 20 and 10 specials. Other piles pass freely.
// Without save data the player counts as having 0 specials.
int32_t GameHooks_canAfford(GizmoBuildIt* build, GameObject*) {
    const AreaData* area = GameHooks_currentArea();
    const int32_t cost = build && build->items ? build->items->count : 0;
    if (!build || cost == 0 || !area || !(area->flags & kAreaFlagHub))
        return 1;
    const int32_t specials = g_saveGameData ? g_saveGameData->SpecialCount() : 0;
    if (build == BuildIt_HubShop.rewardPile)
        return specials < 2 * cost ? 0 : 1;
    const bool paying = BuildIt_HubShop.purchasable && BuildIt_HubShop.purchasable(build);
    return paying && specials < cost ? 0 : 1;
}

// Acts only for the reward pile in a hub area, and not when the save already carries the
// build-reward message bit. Without save data that last test is skipped.
void GameHooks_buildDone(GizmoBuildIt* build) {
    const AreaData* area = GameHooks_currentArea();
    if (!build || build != BuildIt_HubShop.rewardPile || !area || !(area->flags & kAreaFlagHub))
        return;
    if (g_saveGameData && (g_saveGameData->MessageFlags() & kSaveMessageBuildReward))
        return;
    QoSeamCall("Hud_ShowText");  // text 203, 0.6 s, scale 1.25
    // The extras are awarded before completion is calculated, so the calculation runs on the state
    // after the award. Keep this order.
    SaveGame_AwardPendingExtras();
    SaveGame_CalcCompletion();
    QoSeamCall("Level_StartRewardEffect");
}

// An auto-built pile's pieces fly out of the mixer nearest its centre: the
// mixer's source point and yaw; 0 (no source) without a mixer.
int32_t GameHooks_placeInfo(WorldInfo* world, const QoVec* point, QoVec* position, uint16_t* yaw) {
    GizmoMixer* m = GizmoMixers_FindNearest(GizmoMixer_GetManager(world), point, nullptr, nullptr);
    if (!m)
        return 0;
    // Either output may be null. When no mixer is found both are left untouched, so the caller
    // must look at the result before using them.
    if (position)
        GizmoMixer_GetSourcePoint(m, position);
    if (yaw)
        *yaw = m->angleY;
    return 1;
}

// An auto-built pile's piece in flight is drawn by the mixer kind, flying
// out of the nearest cauldron; 1 tells the pile not to draw it itself. 0
// where the level has no mixers.
int32_t GameHooks_drawBuildIt(void*, GizmoBuildIt* build, int32_t outline) {
    // The pile must be auto-built and in the middle of being built. In other cases the 0 leaves
    // the drawing to the pile itself.
    if (!build || !(build->options & kBuildItAutoBuild) || !build->beingBuilt)
        return 0;
    GizmoMixerManager* mixers = GizmoMixer_GetManager(WorldInfo_Current);
    if (!mixers)
        return 0;
    mixers->DrawBuildItPiece(build, outline);
    return 1;
}

// ---- Rendering, hints, pickups, icons -------------------------------------------------------
float GameHooks_darken(float value) {
    const WorldInfo* world = WorldInfo_Current;
    // Only the titles level is scaled, by its first fade: a value of 0.8 with a fade of 0.5 gives
    // 0.4.
    if (world && world->level && world->level == Levels_TitlesLevel)
        return value * Titles_Fades[0];
    return value;
}

int32_t GameHooks_menuQuery() {
    // The page id is asked for but not used; the answer is 0 on every page.
    ApiMenu_CurrentPageId();
    return 0;
}

int32_t GameHooks_one() { return 1; }
int GameHooks_mirror() { return 1; }

int32_t GameHooks_hintBlock() {
    const GameHookInputs& in = GameHook_Inputs;
    // Two separate conditions give 0: a running hint timer while the hint state is 0, or a
    // positive level hold value. A running timer in another state does not count.
    if ((in.hintTimer > 0.0f && in.hintState == 0) || in.levelHoldValue > 0.0f)
        return 0;
    return 1;
}

int32_t GameHooks_pickupDrift(float* scale) {
    // The scale is written even when the answer is 0, so the caller can use it in both cases.
    if (scale)
        *scale = 1.0f;
    return GameHook_Inputs.driftSwitch ? 1 : 0;
}

// The players' page: 25 in a level of a hub area, 26 in other levels.
constexpr int32_t kIconPageHub = 25;
constexpr int32_t kIconPageLevel = 26;
int32_t GameHooks_iconPlayers(int32_t* icons) {
    // On a page other than the expected one the page id itself is returned and the icons stay as
    // they were: in a hub, page 26 gives back 26. On the expected page the answer is 2 even when a
    // player has no character, and that player's entry is then left unchanged.
    const int32_t page = ApiMenu_CurrentPageId();
    const AreaData* area = GameHooks_currentArea();
    if (page != (area && (area->flags & kAreaFlagHub) ? kIconPageHub : kIconPageLevel))
        return page;
    for (int32_t p = 0; p < 2; ++p)
        if (const GameObject* c = Player_GetCharacter(p); c && icons)
            icons[p] = c->typeIndex;
    return 2;
}

// ---- Levels --------------------------------------------------------------------------------
int32_t GameHooks_isTitlesActive() {
    const WorldInfo* world = WorldInfo_Current;
    return world && world->level && world->level == Levels_TitlesLevel && GameHook_Inputs.titlesFlag
               ? 1
               : 0;
}

// Variant 2 uses the titles level as its front end, whatever frontEndLevel holds.
LevelData* GameHooks_frontEnd() { return GameVariant == 2 ? Levels_TitlesLevel : frontEndLevel; }

void GameHooks_completionEmpty() {}

int32_t GameHooks_pushTarget(GameObject*, int32_t* first, int32_t* second) {
    if (first)
        *first = 0;
    if (second)
        *second = 0;
    return 0;
}
int32_t GameHooks_pushKind(GameObject*) { return -1; }

constexpr int32_t kLightEffectKind = 202;
// Kind 202 is the only one with a source, and its record may itself be null; other kinds answer
// null.
void* GameHooks_lightSource(int32_t kind) {
    return kind == kLightEffectKind ? GameHook_Inputs.lightRecord207 : nullptr;
}

void GameHooks_particleJitter(void*) {}

// Routines of the behaviour pieces and of the camera settings (noted until
// they exist).
int32_t GameHooks_grapple1(GameObject*) {
    QoSeamCall("Behaviour_Grapple1");
    return 0;
}
int32_t GameHooks_grapple2(GameObject*) {
    QoSeamCall("Behaviour_Grapple2");
    return 0;
}
void GameHooks_death(GameObject*) { QoSeamCall("Behaviour_Death"); }
void GameHooks_camSettings() { QoSeamCall("CamSettings_Apply"); }

int32_t GameHooks_superCarry(GameObject*) { return 1; }

// The ability is a bit value, not an index, and a match in either mask is enough. With masks 1 and
// 4, ability 4 is allowed and 2 is refused. An ability of 0 matches nothing, and one with several
// bits needs only one of them. Variant 2 skips the masks and allows everything.
int32_t GameHooks_abilityAllowed(GameObject*, int32_t ability) {
    if (GameVariant == 2)
        return 1;
    return (AbilityHook_Masks[0] | AbilityHook_Masks[1]) & uint32_t(ability) ? 1 : 0;
}

// ---- The steps of the installation ------------------------------------------------------------

// Step 2: level display names and the level-area links.
void GameHooks_linkLevelsAndAreas() {
    // Two passes are needed. The first clears the area links and fills in names, then
    // Areas_LinkLevels runs, and only after it can the second pass look up each level's area to
    // decide the in-episode flag. Merging the loops would test the index of -1 that was just
    // written.
    const char* missing = g_zuboapiText.GetText(kTextMissingName);
    for (int32_t i = 0; i < Levels_Count; ++i) {
        if (LevelData* level = Levels_Get(i)) {
            if (!level->nameText || g_zuboapiText.IsMissingText(level->nameText))
                level->nameText = missing;
            level->areaIndex = -1;
            level->areaPosition = -1;
        }
    }
    Areas_LinkLevels(nullptr);
    for (int32_t i = 0; i < Levels_Count; ++i) {
        LevelData* level = Levels_Get(i);
        if (!level)
            continue;
        // A level whose lookup gives no area gets no flag. The bit is only added here, so one that
        // a level already carries stays.
        const AreaData* area = Areas_Get(level->areaIndex);
        if (area && !(area->flags & kAreaFlagsNotInEpisode) &&
            !(level->flags & kLevelFlagsNotInEpisode))
            level->flags |= kLevelFlagInEpisode;
    }
}

void GameHooks_installFirstGroup() {
    SfxHook_Suppress = GameHooks_sfxSuppress;
    SfxHook_Busy = GameHooks_sfxBusy;
    SfxHook_LevelState = GameHooks_sfxLevelState;
    CharHook_ControlScript = GameHooks_controlScript;
    CharHook_Release = GameHooks_release;
    CharHook_CycleVariant = Char_CycleVariant;
    CharHook_VariantChanged = GameHooks_variantChanged;
    CharHook_AnimSound = GameHooks_animSound;
    CharHook_AbilityDefault = GameHooks_abilityDefault;
    CharHook_MoveAnim = GameHooks_moveAnim;
    CharHook_AbilityBit40 = GameHooks_abilityBit40;
    CharHook_AbilityBit100 = GameHooks_abilityBit100;
    CharHook_AbilityBit2 = GameHooks_abilityBit2;
    CharHook_GroundLimit = GameHooks_groundLimit;
    CharHook_ModelId1 = GameHooks_modelId1;
    CharHook_ModelId2 = GameHooks_modelId2;
    // The three hooks share one handler because all of them answer 0 for any character.
    CharHook_Zero1 = CharHook_Zero2 = CharHook_Zero3 = GameHooks_zero;
    BuildHook_StepTime = BuildIt_StepTime;
    BuildHook_PieceHit = GameHooks_pieceHit;
    BuildHook_CanAfford = GameHooks_canAfford;
    BuildHook_Done = GameHooks_buildDone;
    BuildHook_PlaceInfo = GameHooks_placeInfo;
    BuildHook_Draw = GameHooks_drawBuildIt;
    RenderHook_Darken = GameHooks_darken;
    RenderHook_MenuQuery = GameHooks_menuQuery;
    // Unlike the other assignments this one respects a hook set earlier. The pointer is not part
    // of the macro list, so the list's clearing does not reach it.
    if (!MirrorHeightHook)
        MirrorHeightHook = GameHooks_mirror;
    CutHook_Configure = GameHooks_one;
    HintHook_Block = GameHooks_hintBlock;
    PickupHook_Drift = GameHooks_pickupDrift;
    IconHook_Players = GameHooks_iconPlayers;
    LevelHook_IsTitlesActive = GameHooks_isTitlesActive;
    LevelHook_FrontEnd = GameHooks_frontEnd;
    MapHook_BoxName = WorldMap_BoxName;
}

// Binds the second group, which mixes local handlers with routines from other modules. It must
// stay apart from the first group, as GameHooks_Install sets up the menu pages, character contexts
// and camera look states between the two.
void GameHooks_installRemaining() {
    Completion_AllPointsHook = GameHooks_completionEmpty;
    Completion_AllSpecialsHook = GameHooks_completionEmpty;
    PushHook_Target = GameHooks_pushTarget;
    PushHook_Kind = GameHooks_pushKind;
    PushHook_Extra = GameHooks_zero;
    LightHook_Source = GameHooks_lightSource;
    ParticleHook_Jitter = GameHooks_particleJitter;
    Hook_WorldResetValue = WorldReset_ValueHook;
    Hook_WorldResetGizmos = WorldReset_GizmosHook;
    PauseHook = HubScreens_Pause;
    HintHook_Text = HubScreens_HintText;
    RenderHook_Front = FrontEnd_RenderFront;
    KillHook_Detonation = Detonators_Kill;
    CamHook_Settings = GameHooks_camSettings;
    AnimHook_Lerp = LerpFrameScaled;
    SuperCarryHook_Allow = GameHooks_superCarry;
    CharHook_Alpha = Char_SeeThroughAlpha;
    AbilityHook_Allowed = GameHooks_abilityAllowed;
    CharHook_AlphaVeto = GameHooks_zero;
    // Comes last, so if it assigns a hook that was set above, its choice is the one that stands.
    ItemHooks_Install();
}

// The game sound table's hooks: no default footstep, music never ready.
int32_t GameHooks_sfxFootstep(const GameObject*, int32_t) { return -1; }
int32_t GameHooks_sfxMusicReady() { return 0; }

}  // namespace

void FootStepHook_Set(FootStepHookFn hook) { FootStepHook = hook; }
FootStepHookFn FootStepHook_Get() { return FootStepHook; }

// Fills the hooks and start-up tables in numbered steps. Loaders that need lasting memory are
// given the address of the permanent region's cursor, so any space one of them takes is gone for
// those that follow, and the order of the calls affects the layout.
void GameHooks_Install() {
    if (GameHooks_Installed)
        return;
    // Set before the work begins, so a call made from within one of the steps also returns at
    // once.
    GameHooks_Installed = 1;
    uintptr_t* cursor = &Game_PermRegion.cursor;
    uintptr_t* end = &Game_PermRegion.end;

    // 1-2. Areas and levels.
    QoSeamCall("Areas_StoreDerivedValues");
    GameHooks_linkLevelsAndAreas();

    // 3. Keywords and the start-up tables.
    CoinPart_ModelSlot = kCoinModelSpecial;
    Levels_SetBeforeLoadTable(Level_GameKeywordTable(), nullptr);
    QoSeamCall("Areas_SetupWithArena");
    QoSeamCall("Behaviours_RegisterTable");
    GameIds.gameWord = 2;
    Collection_Load("chars\\collection.txt", cursor, end);
    {
        char line[96];
        // The counts are read after Collection_Load, which has to come first for the line to
        // describe the loaded table. A line longer than the buffer is cut, not overrun.
        std::snprintf(line, sizeof line, "collection: %d entries, %d counted for the total\n",
                      int(Collection_EntryCount), int(Collection_UnlockTotal));
        QoDebugPrint(line);
    }
    LadderTypes_Register(LadderTypes_Default);

    // 4. The first hooks.
    QoSeamCall("SpellIt_ResetLists");
    GameIds.constants[0] = 0.0076f;
    GameIds.constants[1] = 0.0305f;
    GameIds.constants[2] = 0.3895f;
    GameHooks_installFirstGroup();

    // 5. The id variables: the menu pages and the character contexts.
    for (int32_t i = 0; i < 39; ++i)
        GameIds.menuPages[i] = i;
    CharContextIds_SetAll();
    GameCam_SetupLookStates();

    // 6. The remaining hooks, the footsteps and the sound-effect table.
    GameHooks_installRemaining();
    GameIds.gameValue = 3.0f;
    for (int32_t i = 0; i < 6; ++i)
        GameIds.stepIds[i] = 43 + i;
    // Installed through the setter because the footstep hook is kept apart from the macro list.
    FootStepHook_Set(Char_FootstepEffects);
    GameSfx_ReadTable("audio\\sfx.txt", GameHooks_sfxFootstep, GameHooks_sfxMusicReady);

    // 7. Flags, values, grabbers, projectile kinds, grapple and death.
    for (int32_t& f : GameIds.flags)
        f = 1;
    QoSeamCall("CharLayer_Setup");
    DoorTables_Install();
    const float values[6] = {0.75f, 1.5f, 1.75f, 0.1f, 0.5f, 0.25f};
    for (int32_t i = 0; i < 6; ++i)
        GameIds.values[i] = values[i];
    // A speed of 0 counts as 1.0, so a cleared entry becomes 1.2 and a preset 2.0 becomes 2.4. The
    // scaling works on the stored value, so a second pass would turn 1.2 into 1.44; the installed
    // flag prevents that.
    for (float& speed : GameIds.speeds)
        speed = (speed == 0.0f ? 1.0f : speed) * 1.2f;
    // The cursor goes in by address but the end by value, so this call can move only the cursor.
    Grabbers_Reserve(12, cursor, *end);
    Grabbers_FinishHook = GameHooks_completionEmpty;
    GameHooks_RegisterBlastKinds();
    const int32_t further[8] = {126, 126, 268, 269, 131, 131, 129, 133};
    for (int32_t i = 0; i < 8; ++i)
        GameIds.furtherIds[i] = further[i];
    GrappleHook_1 = GameHooks_grapple1;
    GrappleHook_2 = GameHooks_grapple2;
    DeathHook = GameHooks_death;
    // Stores -1 when the label text is missing. Text_NumberLabel treats a negative id as a request
    // for the fixed text number.
    GameIds.placeholderLabel =
        g_zuboapiText.IsMissingTextId(kTextPlaceholderLabel) ? -1 : kTextPlaceholderLabel;

    // 8. Ability masks and the scream switches.
    if (g_saveGameData) {
        // The second mask lies four bytes after the first. Without save data neither is written,
        // and with both still 0 GameHooks_abilityAllowed refuses every ability outside variant 2.
        AbilityHook_Masks[0] = uint32_t(g_saveGameData->GetWord(kSaveAbilityMasksAt));
        AbilityHook_Masks[1] = uint32_t(g_saveGameData->GetWord(kSaveAbilityMasksAt + 4));
    }
    for (int32_t& w : GameIds.words)
        w = 1;
    if (GameIds.vehicleWord)
        QoSeamCall("Vehicles_Setup");
}

// The first argument of each registration is the number the kind is registered under. Only kind 1
// has an end callback, and that callback is empty, so its call has a target but no effect.
void GameHooks_RegisterBlastKinds() {
    BlastKind k0{10.0f, nullptr, 0.15f, -1, {140, 141, 142, -1, -1}, {247, 250, 249}, -1, nullptr};
    BlastKind k1{15.0f, "WaddleBomb",      1.0f, 15, {143, 143, -1, 144, 142}, {-1, -1, -1},
                 3,     GameHooks_blastEnd};
    BlastKind k2{5.0f, "TechDecoy", 0.0f, 33, {-1, -1, -1, -1, -1}, {-1, -1, -1}, 1, nullptr};
    BlastKind k3{0.0f, nullptr, 0.0f, 433, {-1, -1, -1, -1, -1}, {-1, -1, -1}, 502, nullptr};
    Projectiles_RegisterBlastKind(0, k0);
    Projectiles_RegisterBlastKind(1, k1);
    Projectiles_RegisterBlastKind(2, k2);
    Projectiles_RegisterBlastKind(3, k3);
}

void GameHooks_blastEnd() {}

// ---- Start-up settings -------------------------------------------------------------------

void GameStartup_Settings() {
    QoSeamCall("Material_FindDontDraw");  // "DontDraw", kept for the renderer
    QoSeamCall("Levels_InstallProgressHook");
    // All three conditions must hold: 50 Hz mode and a language that is neither Japanese nor
    // Korean.
    if (Game_50Hz && QoGetLanguage() != JAPANESE && QoGetLanguage() != KOREAN)
        QoSeamCall("Text_ApplyLanguageSettings");
    QoSeamCall("FrontEnd_SetTextTable");
    // Draws on the same permanent region as GameHooks_Install, so the two share its remaining
    // space.
    GameStartup_CreateBuilderEditor(&Game_PermRegion.cursor, &Game_PermRegion.end);
    std::memset(Game_LevelFlagTable, 0, sizeof Game_LevelFlagTable);
    QoSeamCall("MainCamera_Clear");
    const uint8_t colours[6][3] = {{251, 90, 0}, {255, 191, 0},   {0, 127, 255},
                                   {255, 0, 31}, {255, 255, 255}, {175, 175, 175}};
    // Copies by the size of the local table, so both tables must keep the same six rows of three
    // bytes.
    std::memcpy(Menu_TextColours, colours, sizeof colours);
    const uint8_t hud[8] = {0, 0, 0, 255, 255, 128, 255, 80};
    std::memcpy(Hud_ColourBytes, hud, sizeof hud);
}

// A null region pointer or a failed creation ends the setup quietly, and no category is added.
void GameStartup_CreateBuilderEditor(uintptr_t* cursor, uintptr_t* end) {
    if (!cursor || !end)
        return;
    BuilderEditorRecord* editor = BuilderEditor_Create(cursor, *end);
    if (!editor)
        return;
    // Each category owns one bit, and the words below are built from these bits, so two categories
    // must not share one.
    struct Category {
        const char* name;
        uint32_t bit;
        bool shown;
    };
    static constexpr Category kCategories[] = {
        {"BasePlate", 1, true},    {"Terrain", 2, false},       {"Foliage", 256, true},
        {"Mechanical", 512, true}, {"PlayerItems", 1024, true}, {"SubMenu", 2048, true},
        {"Props", 4096, true},     {"Creatures", 16, true},     {"Director", 32, false},
    };
    for (const Category& c : kCategories)
        BuilderEditor_AddCategory(editor, c.name, c.bit, c.shown);
    // Each word is a set of category bits. Five of them name one category: 1 BasePlate, 2 Terrain,
    // 16 Creatures, 1024 PlayerItems and 32 Director. The last joins two, as 4608 is 4096 for
    // Props plus 512 for Mechanical. Changing a bit in the table above means changing it here too.
    static constexpr uint32_t kWords[kBuilderEditorWords] = {1, 2, 16, 1024, 32, 4608};
    BuilderEditor_SetCategoryWords(editor, kWords, kBuilderEditorWords);
}

// ---- The rules ---------------------------------------------------------------------------

bool ControlScriptSet_Has(const ControlScriptSet* set, const char* name) {
    // A null set, name or name table counts as not found, and null entries are passed over. Letter
    // case is ignored, so a type's file name can match in any case.
    for (int32_t i = 0; set && name && set->names && i < set->count; ++i)
        if (set->names[i] && QoStrICmp(set->names[i], name) == 0)
            return true;
    return false;
}

namespace {

// Bits 5 and 6; either one is enough for a character to run a script.
constexpr uint8_t kPartyPlayerSlotBits = 0x60;

// Last resort of the choice below. GeneralParty is returned without checking that the set lists
// it.
const char* ControlScript_party(const ControlScriptSet* set) {
    return ControlScriptSet_Has(set, "party") ? "party" : "GeneralParty";
}

// The first match wins: player control on a restart, then free play, then an active mission, then
// the type's own file name, then its weapon class, then the party script. The character must not
// be null, which Char_StartControlScript ensures. The result is a literal or the type's own file
// name, so nothing has to be freed.
const char* ControlScript_choose(const GameObject* c, int32_t restart) {
    const ControlScriptSet* set = ControlScript_LevelSet;
    const bool active = (c->charFlags & kCharFlagPlayerControlled) != 0;
    if (restart && active && ControlScriptSet_Has(set, "PlayerControl"))
        return "PlayerControl";
    if (freePlay)
        return ControlScriptSet_Has(set, "Freeplay") ? "Freeplay" : ControlScript_party(set);
    if (Mission_GetActive())
        return ControlScriptSet_Has(ControlScript_MissionSet, "Mission") ? "Mission"
                                                                         : ControlScript_party(set);
    const char* own = c->type ? c->type->fileName : nullptr;
    if (own && ControlScriptSet_Has(set, own))
        return own;
    const uint8_t flags = c->type ? c->type->flags : 0;
    // Magic is tested first, so a type with both flags gets the Magic script. NoWeapon covers the
    // rest, including a character without a type.
    const char* weapon = flags & kCharTypeMagic     ? "Magic"
                         : flags & kCharTypeBlaster ? "Blaster"
                                                    : "NoWeapon";
    return ControlScriptSet_Has(set, weapon) ? weapon : ControlScript_party(set);
}

}  // namespace

void Char_StartControlScript(GameObject* character, int32_t restart) {
    if (!character)
        return;
    // A locked character, or one without a party slot bit, loses its control mark and starts
    // nothing; its script states are not reset.
    if (character->scriptLock || !(character->partyFlags & kPartyPlayerSlotBits)) {
        character->controlScript = 0;
        return;
    }
    const char* script = ControlScript_choose(character, restart);
    // The mark is 1 only for the player control script, so every other script started here leaves
    // it at 0.
    character->controlScript = std::strcmp(script, "PlayerControl") == 0 ? 1 : 0;
    character->scriptStates[0] = character->scriptStates[1] = 0;
    ControlScript_Last.character = character;
    ControlScript_Last.script = script;
    // A visible character starts without a named state, while one that is not visible starts in
    // InActive.
    ControlScript_Last.startState = character->charFlags & kCharFlagVisible ? nullptr : "InActive";
    ++ControlScript_Last.starts;
    QoSeamCall("AIScript_Start");
}

// Steps to the nearest unlocked slot with the same owner id and does not wrap round. With ids
// starting 5, 5, 5, 9 and an unlocked mask of 4, going forward from slot 0 skips the locked slot 1
// and picks slot 2. From slot 2 the next id is 9, so the answer is 0 and nothing changes. This
// relies on the slots of one owner lying side by side.
int32_t Char_CycleVariant(GameObject* character, int32_t backwards, int32_t withSound) {
    CharVariantList* list = character ? character->variants : nullptr;
    if (!list || list->current < 0 || list->current >= kCharVariantSlots)
        return 0;
    const int16_t owner = list->ids[list->current];
    const int32_t step = backwards ? -1 : 1;
    int32_t slot = list->current + step;
    for (; slot >= 0 && slot < kCharVariantSlots; slot += step) {
        if (list->ids[slot] != owner)
            return 0;
        if (CharVariant_UnlockedMask & (1u << slot))
            break;
    }
    // The loop can also end by running past either end without a find; this test must come before
    // the slot is used as an index.
    if (slot < 0 || slot >= kCharVariantSlots)
        return 0;
    // The type changes; position, facing, control words, flags and state
    // words stay with the record while it is re-initialised.
    character->typeIndex = list->types[slot];
    QoSeamCall("Char_ChangeType");
    if (withSound)
        GameSfx_PlayAt(backwards ? 0x37 : 0x36, &character->pos);
    list->current = slot;
    QoSeamCall("Char_Reinit");
    return 1;
}

void Char_FootstepEffects(int32_t locator, GameObject* character, int32_t kind) {
    if (!character)
        return;
    // The boss manager hears of the footfall before kind is examined, so it is told whatever
    // effects are chosen.
    if (g_BigBossManager)
        g_BigBossManager->OnCharacterFootfall(locator, character);
    // Kind 0 stands for the ordinary step and becomes 7, the three lowest bits: landing, body dust
    // and dust, with a splash as well when Footstep_SplashWater is set. Kind 0x18 instead counts
    // judder, shake and both rumbles.
    if (kind == 0)
        kind = 7;
    FootstepEffectsRecord& r = Footstep_Record;
    r.lastLocator = locator;
    if (kind & 1)
        ++r.landing;
    if (kind & 2) {
        if (Footstep_SplashWater)
            ++r.splash;
        ++r.bodyDust;
    }
    if (kind & 4)
        ++r.dust;
    if (kind & 8) {
        ++r.judder;
        ++r.rumble[0];
    }
    if (kind & 0x10) {
        ++r.shake;
        ++r.rumble[1];
    }
    if (Level_ControllerObject)
        ++r.controllerTold;
}

// Sets the time for the next piece so that building speeds up after the start and slows down near
// the end. With 40 pieces m is 30: the first takes 0.3, the time falls to 0.2 with 5 placed and
// 0.15 with 10, stays there, and is back at 0.2 with 35 placed. The result is m cut to a whole
// number, here 30.
int32_t BuildIt_StepTime(GizmoBuildIt* build) {
    if (!build)
        return 0;
    build->pieceDuration = build->pieceTimer = 0.3f;
    const int32_t total = build->items ? build->items->count : 0;
    const int32_t placed = build->placed;
    const float half = float(total) * 0.5f;
    // The turning point is ten pieces before the end, or the halfway mark for piles under 20. With
    // 8 pieces it is 4, so the count of steps peaks at 4 and the shortest time is about 0.21.
    const float m = half > float(total - 10) ? half : float(total - 10);
    int32_t b = float(placed) < m ? placed : total - placed;
    // The limits keep the divisor below between 1 and 2, even when more pieces are placed than the
    // pile holds.
    b = b < 0 ? 0 : b > 10 ? 10 : b;
    const float time = 0.3f / (float(b) / 10.0f + 1.0f);
    build->pieceDuration = build->pieceTimer = time;
    return int32_t(m);
}

const char* WorldMap_BoxName() {
    // The next level comes first in both loops, so the level just played decides only when the
    // next one gives no answer.
    const LevelData* levels[2] = {nextLevel, playedLevel};
    for (const LevelData* level : levels)
        if (level && (level->flags & kLevelFlagFrontEndBoxes))
            return "FrontEndBoxes";
    // A map that is present but not showing has no box at all, which null tells the caller. The
    // front-end flag above is tested earlier and so wins over this.
    if (WorldMap_State.present && !WorldMap_IsShowing(1))
        return nullptr;
    for (const LevelData* level : levels) {
        if (!level)
            continue;
        // The hub hook is asked first; an index outside 0 to 14 is replaced by the level's area
        // index. If that is out of range too, the other level is tried. With no hook and area
        // index 7 the name is Map_Morvane.
        int32_t hub = Levels_HubIndexHook ? Levels_HubIndexHook(level) : -1;
        if (hub < 0 || hub > 14)
            hub = level->areaIndex;
        if (hub < 0 || hub > 14)
            continue;
        switch (hub) {
            case 0:
            case 6:
                return "Map_Quorrels";
            case 1:
            case 7:
                return "Map_Morvane";
            case 2:
            case 8:
                return "Map_Varnesse";
            default:
                return "Map_Tirrel";
        }
    }
    return "Map_Tirrel";
}

// ---- Helpers -----------------------------------------------------------------------------

constinit float Players_RumbleMotors[2][2] = {};
constinit int32_t Challenge_CurrentId = -1;

void Players_RumbleByMask(const RumbleRequest* request) {
    // Only requests of kind 1 count, and a flags value of 255 is dropped as a whole instead of
    // reaching both players.
    if (!request || request->kind != 1 || request->flags == 255)
        return;
    // Bit p selects player p, so flags of 2 drive the second player alone and 3 drives both. The
    // strengths are overwritten, not added up.
    for (int32_t p = 0; p < 2; ++p)
        if (request->flags & (1u << p)) {
            Players_RumbleMotors[p][0] = 0.2f;
            Players_RumbleMotors[p][1] = 0.8f;
        }
}

int32_t Text_NumberLabel(char* buffer, int32_t size, int32_t number) {
    if (!buffer || size <= 0)
        return 0;
    // Uses the id chosen at installation, or the fixed text number when that is negative.
    const int32_t id =
        GameIds.placeholderLabel >= 0 ? GameIds.placeholderLabel : kTextPlaceholderLabel;
    const int n = std::snprintf(buffer, size_t(size), "%s %d", g_zuboapiText.GetText(id), number);
    // Returns the characters really in the buffer, not the length wanted. A five-letter label with
    // the number 12 needs eight characters; a buffer of size 8 keeps seven and the terminator, and
    // the result is 7. A formatting failure gives 0.
    return n < 0 ? 0 : n < size ? n : size - 1;
}

bool Challenge_IsCurrent(const ChallengeGizmo* gizmo) {
    // A nonzero save byte at kSaveFirstFlagAt rules out every challenge; without save data that
    // test is skipped. The gizmo must also be armed.
    if (!gizmo || (g_saveGameData && g_saveGameData->bytes[kSaveFirstFlagAt]) || !gizmo->armed)
        return false;
    const AreaData* area = GameHooks_currentArea();
    // The ids are compared only in an area that has challenges, so a matching id elsewhere does
    // not count.
    if (!area || area->challengeCount <= 0)
        return false;
    return gizmo->challengeId == Challenge_CurrentId;
}

// Puts the hooks, records and tables back to their start values for the next test. Clearing
// GameIds also undoes the speed scaling, so a new installation starts again from 0 and not from
// values already raised.
void GameHooksResetForTests() {
    CharContextIdsResetForTests();
    Players_RumbleMotors[0][0] = Players_RumbleMotors[0][1] = 0.0f;
    Players_RumbleMotors[1][0] = Players_RumbleMotors[1][1] = 0.0f;
    Challenge_CurrentId = -1;
#define GAMEHOOKS_CLEAR(ret, name, ...) name = nullptr;
    GAMEHOOKS_LIST(GAMEHOOKS_CLEAR)
#undef GAMEHOOKS_CLEAR
    FootStepHook = nullptr;
    // The pointers outside the macro list are cleared one by one; a new one defined on its own
    // needs a line here.
    CharAnim_FlagsHook = nullptr;
    Builder_IsBuilderTypeHook = nullptr;
    BuildIt_HubShop = {};
    Levels_HubIndexHook = nullptr;
    AbilityHook_Masks[0] = AbilityHook_Masks[1] = 0;
    GameHook_Inputs = {};
    GameIds = {};
    CoinPart_ModelSlot = -1;
    GameHooks_Installed = 0;
    ControlScript_LevelSet = ControlScript_MissionSet = nullptr;
    ControlScript_Last = {};
    CharVariant_UnlockedMask = 0;
    Footstep_Record = {};
    Footstep_SplashWater = 0;
    std::memset(Game_LevelFlagTable, 0, sizeof Game_LevelFlagTable);
    std::memset(Menu_TextColours, 0, sizeof Menu_TextColours);
    std::memset(Hud_ColourBytes, 0, sizeof Hud_ColourBytes);
}
