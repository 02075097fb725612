// The pickup types: the fixed table of everything a character collects by
// touching it (coins of four denominations, curios, hearts, slabs, power-ups,
// arcade flags, counters), the role record that names the rows other code
// asks for, the area rules for the pickup scale and gravity, the per-frame
// type enables and the level-wide pickup values.
//
// Two tables exist: the 17-row table of game variant 1 and the 22-row table
// of every other variant; PickupTypes_Select picks one at start-up. Rows are
// constant but for their disabled flag and their scaled radius and height.
// The older views of the table (PickupKinds_Table in
// game/characters/Boosts.h and Pickups_GameSet in game/gizmokinds/PickupSet.h)
// are filled from it by the selection.
//
// Main thread only.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

class GizmoPickup;
struct GameObject;
struct WorldInfo;
struct PickupTypeRow;

using PickupTypeFrameFn = void (*)(WorldInfo* world, GizmoPickup* pickup);
using PickupTypeCollectFn = void (*)(WorldInfo* world, GizmoPickup* pickup,
                                     const PickupTypeRow* type, GameObject* character,
                                     int32_t word);

// Type flags.
enum : uint32_t {
    kPickupTiltSpin = 0x01,
    kPickupSpin = 0x02,
    kPickupCurio = 0x04,
    kPickupSlab = 0x08,
    kPickupNoTouch = 0x10,
    kPickupCharkit = 0x20,
    kPickupCounts = 0x40,  // counts in the level's pickup counter when its value is 0
    kPickupAlwaysHeight = 0x80,
    kPickupRumble = 0x100,
    kPickupOwnSound = 0x200,  // the collect callback plays the collect sound
    kPickupLargeCoin = 0x400,
    kPickupHover = 0x1000,
    kPickupSuperCounter = 0x20000,
};

struct PickupTypeRow {
    const char* name;
    const char* appearSound;   // null none
    const char* collectSound;  // null none
    uint32_t flags;            // kPickup*
    int32_t powerUpParam;
    char key;
    uint8_t variants;
    uint8_t colour[3];
    uint8_t disabled;    // run time: disabled in the current area and mode
    int16_t model;       // first model index of the level's pickup model table
    int16_t* character;  // character shown instead of a model; null none
    float radius;
    float height;
    float scaleFactor;
    float spare;
    PickupTypeFrameFn frame;
    PickupTypeCollectFn collect;
    int16_t extraModelA;
    int16_t extraModelB;
    uint16_t value;         // coin value; 0 for non-coins
    int16_t collectEffect;  // -1 none; below -1 a balloon effect's key
    int16_t appearEffect;
    int16_t sparkleEffect;
    float scaledRadius;  // scaleFactor x radius, set at every progress restore
    float scaledHeight;
};

// Roles: the rows other code asks for by meaning.
enum PickupRole : int32_t {
    kPickupRoleCurio,
    kPickupRoleCurioReplacement,
    kPickupRoleRedSlab,
    kPickupRoleRedSlabReplacement,
    kPickupRoleGreenSlab,
    kPickupRoleBlueSlab,
    kPickupRoleTorpedo,
    kPickupRoleCoin0,
    kPickupRoleCoin1,
    kPickupRoleCoin2,
    kPickupRoleCoin3,
    kPickupRoleHeart,
    kPickupRoleHealth,
    kPickupRolePowerUp,
    kPickupRoleCharkit,
    kPickupRoleGoodieFlag,
    kPickupRoleBaddieFlag,
    kPickupRoleDoubleDamage,
    kPickupRoleCrest0,
    kPickupRoleCrest1,
    kPickupRoleCrest2,
    kPickupRoleCrest3,
    kPickupRoleWeaponsPowerUp,
    kPickupRoleJumpPowerUp,
    kPickupRoleNitroPowerUp,
    kPickupRoles
};
constexpr uint8_t kPickupRoleAbsent = 0xFF;
constexpr int32_t kPickupDenominations = 4;

struct PickupRoleRecord {
    PickupTypeRow* rows;
    const uint8_t* denominations;  // four row indices, smallest first
    uint16_t count;
    uint8_t roles[kPickupRoles];  // row index or kPickupRoleAbsent
    uint8_t unread[3];
};

// The selected table (the 22-row one until a selection).
extern PickupRoleRecord Pickups_Types;
// Selects variant 1's table for variant 1, the 22-row one otherwise, fills
// the older views and resets the run-time fields.
void PickupTypes_Select(int32_t variant);

// Row r of the selected table; null outside it.
PickupTypeRow* Pickups_Row(int32_t r);
// The row of a role; -1 when the role is absent.
int32_t Pickups_RoleRow(int32_t role);
// The row whose key letter is key; -1 none.
int32_t Pickups_RowOfKey(char key);

// ---- Level-wide values ----
struct PickupLevelValues {
    float scale = 1.0f;
    float gravity = -10.0f;
    float magnet = 3.0f;
    int32_t coinMode = 2;  // 1 doubles every coin, 2 applies the combo
    // The radius hook: sets the flat flag's answer and a radius factor.
    int32_t (*radiusHook)(GameObject* character, float* factor) = nullptr;
    // The collection veto: non-zero refuses the row for the character (null
    // character: for no one).
    int32_t (*vetoHook)(GameObject* character, int32_t row) = nullptr;
    int32_t silentAppear = 0;  // the next switch-on plays no sound
    float flyDelay[2] = {};    // per player: the start delay of the next flying coin
};
extern PickupLevelValues Pickups_Level;

// ---- Area rules ----
float Pickups_AreaScale(int32_t area);
float Pickups_AreaGravity(int32_t level, int32_t area);
// The global pickup scale and gravity from the level's pickup manager, or
// the area rules without one. Run at level start.
void Pickups_ApplyLevelSettings(WorldInfo* world);
// Every row's disabled flag for the current area and mode (every frame).
void Pickups_UpdateTypeEnables(WorldInfo* world);

// ---- Balloon effects ----
// Registers the two burst effects (variants 2 and 3 only).
void Pickups_RegisterBalloons(int32_t variant);
// Resolves their names (at every .giz section load).
void Pickups_ResolveBalloons();
// The resolved effect of that key; -1 when none.
int32_t Pickups_BalloonEffect(int32_t key);

// Rows 0 to 3 of the denomination list: 1 for a coin row.
int32_t Pickups_IsCoinType(int32_t row);

// The game's state words the pickups read (0 at start; the game's flow
// sets them).
extern int32_t Game_ChallengeState;  // non-zero during a challenge run
extern int32_t Game_TallyMode;
extern int32_t Game_CoinRedirect;  // -1: coins go to their accounts
extern int32_t Game_PickupSoundsMuted;

// The selected pickup kind (a row of the selected table) whose value the
// security doors' reward pays; -1 none.
extern int32_t Pickups_SelectedKind;

void PickupTypesResetForTests();
