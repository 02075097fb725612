// The hooks through which the engine, the framework and the lower game
// layers reach the game's rules, the id variables they name things by, and
// the game's one-time installation of both. Every hook is null until
// GameHooks_Install fills it; callers test for null.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

class GizmoBase;
class GizmoBuildIt;
struct GameObject;
struct LevelData;
struct WorldInfo;

// ---- Hook variables ------------------------------------------------------------
// Game sound effects.
extern int32_t (*SfxHook_Suppress)();
extern int32_t (*SfxHook_Busy)();
extern int32_t (*SfxHook_LevelState)(void** subRecord);
// Characters.
extern void (*CharHook_ControlScript)(GameObject* character, int32_t restart);
extern void (*CharHook_Release)(GameObject* character, int32_t endTakeOver);
extern int32_t (*CharHook_CycleVariant)(GameObject* character, int32_t backwards,
                                        int32_t withSound);
extern void (*CharHook_VariantChanged)(GameObject* character, int32_t oldType, int32_t newType);
extern void (*CharHook_AnimSound)(GameObject* character, const QoVec* point);
extern int32_t (*CharHook_AbilityDefault)(GameObject* character, const void** record);
extern int32_t (*CharHook_MoveAnim)(GameObject* character, int32_t animId);
extern int32_t (*CharHook_AbilityBit40)(GameObject* character);
extern int32_t (*CharHook_AbilityBit100)(GameObject* character);
extern int32_t (*CharHook_AbilityBit2)(GameObject* character);
extern void (*CharHook_GroundLimit)(GameObject* character);
extern int32_t (*CharHook_ModelId1)(GameObject* character);
extern int32_t (*CharHook_ModelId2)(GameObject* character);
extern int32_t (*CharHook_Zero1)(GameObject* character);
extern int32_t (*CharHook_Zero2)(GameObject* character);
extern int32_t (*CharHook_Zero3)(GameObject* character);
extern void (*CharHook_Alpha)(GameObject* character);
extern int32_t (*CharHook_AlphaVeto)(GameObject* character);
// Non-zero when the "magnet" surface is not slippy for the character (null:
// none given).
extern int32_t (*CharHook_MagnetVeto)(const GameObject* character);
// Build-it gizmos (game/gizmokinds/building/GizmoBuildIt.h): the per-piece
// time of an auto-built pile, a hit on a placed piece, whether a character
// may start building, the finished pile, the source that feeds an auto-built
// pile (its point and yaw; 0 none) and the draw of an auto-built pile's
// pieces flying out of their source (1 when drawn).
extern int32_t (*BuildHook_StepTime)(GizmoBuildIt* build);
extern int32_t (*BuildHook_PieceHit)(void* piece);
extern int32_t (*BuildHook_CanAfford)(GizmoBuildIt* build, GameObject* character);
extern void (*BuildHook_Done)(GizmoBuildIt* build);
extern int32_t (*BuildHook_PlaceInfo)(WorldInfo* world, const QoVec* point, QoVec* position,
                                      uint16_t* yaw);
extern int32_t (*BuildHook_Draw)(void* target, GizmoBuildIt* build, int32_t outline);
// What the build-it hooks ask of the hub's shop: the one pile it marks as
// the hub's reward build, and whether a pile is in its purchase table (null:
// none is).
struct BuildItHubShop {
    const GizmoBase* rewardPile = nullptr;
    int32_t (*purchasable)(const GizmoBase* pile) = nullptr;
};
extern BuildItHubShop BuildIt_HubShop;
// Rendering, cut-scenes, hints, pickups, icons.
extern float (*RenderHook_Darken)(float value);
extern int32_t (*RenderHook_MenuQuery)();
extern void (*RenderHook_Front)();
extern int32_t (*CutHook_Configure)();
extern int32_t (*HintHook_Block)();
extern void (*HintHook_Text)();
extern int32_t (*PickupHook_Drift)(float* scale);
extern int32_t (*IconHook_Players)(int32_t* icons);
// Levels and the world map.
extern int32_t (*LevelHook_IsTitlesActive)();
extern LevelData* (*LevelHook_FrontEnd)();
extern const char* (*MapHook_BoxName)();
extern void (*PauseHook)();
// Called at the end of Game_Unpause when set (the install leaves it null).
extern void (*ResumeHook)();
extern LevelData* (*Hook_WorldResetValue)(WorldInfo* world, int32_t* value, int32_t* other);
extern void (*Hook_WorldResetGizmos)(WorldInfo* world);
// Push states.
extern int32_t (*PushHook_Target)(GameObject* character, int32_t* first, int32_t* second);
extern int32_t (*PushHook_Kind)(GameObject* character);
extern int32_t (*PushHook_Extra)(GameObject* character);
// Effects and particles (the debris record is the particle layer's).
extern void* (*LightHook_Source)(int32_t effectKind);
extern void (*ParticleHook_Jitter)(void* debris);
// Kills, grapples, deaths, camera settings, contacts.
extern void (*KillHook_Detonation)(GameObject* character);
// A character hanging on a grapple with the hang button held: the test
// hook, then (when it answers non-zero) the start hook.
extern int32_t (*GrappleHook_1)(GameObject* character);
extern int32_t (*GrappleHook_2)(GameObject* character);
extern void (*DeathHook)(GameObject* character);
extern void (*CamHook_Settings)();
extern float (*AnimHook_Lerp)(float from, float to, float rate);
// Footsteps (set through FootStepHook_Set), super-carry, abilities.
using FootStepHookFn = void (*)(int32_t locator, GameObject* character, int32_t kind);
extern FootStepHookFn FootStepHook;
void FootStepHook_Set(FootStepHookFn hook);
FootStepHookFn FootStepHook_Get();
extern int32_t (*SuperCarryHook_Allow)(GameObject* character);
extern int32_t (*AbilityHook_Allowed)(GameObject* character, int32_t ability);
// The two ability masks AbilityHook_Allowed tests (copied from the save data).
extern uint32_t AbilityHook_Masks[2];

// What the installed callbacks read that has no owner yet: the sound
// hold (three busy flags, a power-up and the hold timer), the level's hold
// flag and hold value, the titles flag and the titles item list, the hint
// timer and state, the drift switch, and the level's light record 207.
struct GameHookInputs {
    int32_t sfxBusy[3];
    int32_t powerUp;
    float sfxHoldTimer;
    int32_t levelHoldFlag;
    float levelHoldValue;
    int32_t titlesFlag;
    int32_t titlesItemListActive;
    float hintTimer;
    int32_t hintState;
    int32_t driftSwitch;
    void* lightRecord207;
    int32_t defaultMoveAnim;
};
extern GameHookInputs GameHook_Inputs;
// Clears the level's hold value, the second of its two hold words (the game
// thing's level load).
void Level_ClearHold();
// The character's current animation flags, for the animation-sound hook
// (null: none known).
extern uint32_t (*CharAnim_FlagsHook)(const GameObject* character);
// Whether a character type is a level-builder type (null: none is).
extern bool (*Builder_IsBuilderTypeHook)(int32_t type);

// ---- Installation ---------------------------------------------------------------
// Run once by the permanent data load after the levels and areas are read:
// links levels and areas, registers the level keywords, writes the id
// variables and installs every hook above.
void GameHooks_Install();
// Registers the four detonation kinds with the projectile system; kind 1's
// end hook is the empty GameHooks_blastEnd.
void GameHooks_RegisterBlastKinds();
void GameHooks_blastEnd();
// The start-up settings run at the end of the save data's layout.
void GameStartup_Settings();
// The level builder's editor from the start-up arena with its categories.
void GameStartup_CreateBuilderEditor(uintptr_t* cursor, uintptr_t* end);

// ---- The id variables and values GameHooks_Install writes -------------------------
struct GameIdVariables {
    int32_t menuPages[39];     // the menu page ids 0 to 38
    int32_t stepIds[6];        // 43 to 48
    int32_t furtherIds[8];     // 126, 126, 268, 269, 131, 131, 129, 133
    float constants[3];        // 0.0076, 0.0305, 0.3895
    float gameValue;           // 3.0
    float values[6];           // 0.75, 1.5, 1.75, 0.1, 0.5, 0.25
    float speeds[2];           // multiplied by 1.2
    int32_t gameWord;          // 2
    int32_t flags[4];          // 1
    int32_t words[5];          // 1; words[0] the aimed-scream switch, words[1] scream aiming
    int32_t placeholderLabel;  // the placeholder-label text (13 when it exists, else -1)
    int32_t vehicleWord;       // set: the vehicle set-up runs at the end
};
extern GameIdVariables GameIds;
// The level-special index the flying coin parts draw: -1 until the start-up
// hooks set it to kCoinModelSpecial.
extern int32_t CoinPart_ModelSlot;
constexpr int32_t kCoinModelSpecial = 131;
// Installed once; a second GameHooks_Install does nothing.
extern int32_t GameHooks_Installed;

// ---- Rules the hooks run -----------------------------------------------------------
// A set of AI scripts by name (the level's, a mission's).
struct ControlScriptSet {
    const char* const* names;
    int32_t count;
};
bool ControlScriptSet_Has(const ControlScriptSet* set, const char* name);
// The level's AI script set and the running mission's (null: none).
extern const ControlScriptSet* ControlScript_LevelSet;
extern const ControlScriptSet* ControlScript_MissionSet;
// Character-type flag bits the script choice reads.
constexpr uint8_t kCharTypeMagic = 0x08;
constexpr uint8_t kCharTypeBlaster = 0x80;
// The script the character's AI record was last started with and its start
// state (null: "active").
struct ControlScriptStart {
    const GameObject* character;
    const char* script;
    const char* startState;
    int32_t starts;
};
extern ControlScriptStart ControlScript_Last;
void Char_StartControlScript(GameObject* character, int32_t restart);

// A character's variant list: ten slots, each with the character id it
// belongs to and the character type it changes to; the current slot.
constexpr int32_t kCharVariantSlots = 10;
struct CharVariantList {
    int16_t ids[kCharVariantSlots];
    int16_t types[kCharVariantSlots];
    int32_t current;
};
// The unlocked-variant mask (bit i: slot i may be chosen).
extern uint32_t CharVariant_UnlockedMask;
int32_t Char_CycleVariant(GameObject* character, int32_t backwards, int32_t withSound);

// The footstep effects of a kind (0: the default kind 7) at a body point
// (-1: the one furthest forward): counted by effect.
struct FootstepEffectsRecord {
    int32_t landing;
    int32_t splash;
    int32_t bodyDust;
    int32_t dust;
    int32_t judder;
    int32_t shake;
    int32_t rumble[2];
    int32_t controllerTold;
    int32_t lastLocator;
};
extern FootstepEffectsRecord Footstep_Record;
// The ground under a character is water with its splash on (0 until its
// owner exists).
extern int32_t Footstep_SplashWater;
void Char_FootstepEffects(int32_t locator, GameObject* character, int32_t kind);
// Sets both step times of the build and answers the count m (see the .cpp).
int32_t BuildIt_StepTime(GizmoBuildIt* build);
// The loading music's box name for the world map; null for none.
const char* WorldMap_BoxName();
// The level list's own hub index of a level (-1 none); null: none known.
extern int32_t (*Levels_HubIndexHook)(const LevelData* level);

// ---- Start-up settings ---------------------------------------------------------------
// The per-level flag table, the menu text colours and the HUD colour bytes.
constexpr int32_t kLevelFlagTableSize = 748;
extern uint8_t Game_LevelFlagTable[kLevelFlagTableSize];
extern uint8_t Menu_TextColours[6][3];
extern uint8_t Hud_ColourBytes[8];

// ---- Helpers -----------------------------------------------------------------------------
// A rumble request: for kind 1 with a flag byte other than 255, bit 0 rumbles
// player 1's pad and bit 1 player 2's (0.2 on the first motor, 0.8 on the
// second); the strengths given are kept per player.
struct RumbleRequest {
    int32_t kind;
    uint8_t flags;
};
void Players_RumbleByMask(const RumbleRequest* request);
extern float Players_RumbleMotors[2][2];
// Writes the placeholder-label text, a blank and the number into the buffer
// of `size` bytes (cut to fit); its length.
int32_t Text_NumberLabel(char* buffer, int32_t size, int32_t number);
// A challenge gizmo as the test reads it, and the current challenge (-1 none).
struct ChallengeGizmo {
    uint8_t armed;
    int32_t challengeId;
};
extern int32_t Challenge_CurrentId;
// False when the save's first flag is set, the gizmo is not armed or the
// current area has no challenges; otherwise whether the gizmo's challenge is
// the current one.
bool Challenge_IsCurrent(const ChallengeGizmo* gizmo);

void GameHooksResetForTests();
