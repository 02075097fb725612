// Power-ups: timed boosts that player characters collect as pickups. In the
// per-player mode (the default) each character counts down its own
// powerUpTime; in the shared mode (Cheats_PowerUpShared non-zero) one timer,
// Cheats_PowerUpTimer, serves everybody and also lights the cheats that
// carry the power-up flags in the combined cheat mask (through the cheat
// list's recompute). While a boost runs a looping sound and a light rumble
// run and an icon orbits the player's panel. The pickup kinds' appear and
// collect callbacks of the power-up pickups and the bouncing power-up part
// are here too, with the small pickup helpers they share. Main thread only.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct FlyingPart;
struct GameMessage;
struct GameObject;
struct LevelData;
struct PickupObject;
struct WorldInfo;

// The game sounds of the power-ups.
enum : int32_t {
    kSfxPowerUpBounce = 120,  // a bounce of the part; a pickup appearing
    kSfxPowerUpImpact = 121,
    kSfxPowerUpStart = 122,
    kSfxPowerUpRunning = 123,  // a loop
    kSfxPowerUpEnd = 124,
    kSfxPowerUpEnding = 125,  // a loop: the boost is about to end
    kSfxPowerUpIconEnd = 59,
};

// The kind of the orbiting icon messages.
constexpr int32_t kPowerUpIconMessageKind = 8;
// The pickup-kind flag that doubles the icon message's strength.
constexpr uint32_t kPickupKindStrongIcon = 0x1000;

// Tuning values (seconds, panel units).
struct PowerUpTuning {
    float duration = 20.0f;
    float warningTime = 3.0f;  // the ending loop plays while at most this is left
    float iconHeight = 0.745f;
    float iconSide[2] = {-0.775f, 0.775f};  // player slot 0 and 1
    float orbitLow = -0.335f;
    float orbitHigh = -0.2f;
    float iconScale = 0.35f;
};
extern PowerUpTuning PowerUp_Tuning;

// The panel icons: two orbit angles (one per player slot, driving the bob of
// PowerUp_IconHeight), each player's icon-message yaw and icon fade (0..1).
struct PowerUpIconState {
    uint16_t orbit[2];
    uint16_t yaw[2];
    float fade[2];
};
extern PowerUpIconState PowerUp_Icons;

// The level specials of the two power-up pickups (-1 none): the first is the
// bouncing part's model; both are drawn as the panel icons.
extern int32_t PowerUp_SpecialIndices[2];
// The seven sparkle particle types (-1: emits nothing).
constexpr int32_t kPowerUpSparkleTypes = 7;
extern int32_t PowerUp_SparkleTypes[kPowerUpSparkleTypes];

// Starts a boost. Per-player mode (needs a character): its time left becomes
// the duration, its pad rumbles at 0.7 and, when a player controls it, the
// camera judders (strong, random sign). Shared mode: every player pad
// rumbles at 0.7 and the shared timer becomes the duration. Both play the
// start sound at the character (at the pickup without one).
void PowerUp_Start(const QoVec* pickupPos, GameObject* ch, int32_t kind);
// Per level frame (shared mode, while the shared timer runs): counts it down
// by the frame time; the end sound when it runs out, else the running sound
// and a random rumble of every player pad (random / 65535 x 0.5).
void PowerUp_UpdateShared();
// Per character frame, while the character's time runs: counts it down; the
// end sound when it runs out, else the running loop in its first loop slot,
// a random rumble of its pad (random / 65535 x 0.3) and, from the warning
// time on, the ending loop in its second slot.
void PowerUp_UpdateCharacter(GameObject* ch);
// A slot is a character's entry in the player table (PlayerCharacters).
// Whether a boost runs. Per-player mode: player 0 or 1 asks for that slot,
// -1 for anyone in the player table; any other value gives 0. Shared mode:
// the shared timer, whatever the argument. 1 or 0.
int32_t PowerUp_IsActive(int32_t player);
// Level start and game reset: the shared timer stops.
void PowerUp_ResetShared();
// Level start: orbit angles and icon yaws back to 0.
void PowerUp_ResetIcons();
// A player character (slot 0 or 1) collects a power-up of the pickup kind
// at a point and yaw: in per-player mode, when the kind's special is in the
// level, its orbiting icon message (a second one first when a boost already
// runs); the kind is kept in the character; then PowerUp_Start and a
// two-motor rumble (0.5 strong, 0.1 weak). Others are ignored.
void PowerUp_Collect(GameObject* ch, const QoVec* pickupPos, uint16_t pickupYaw, int32_t kind);
// The pickup kinds' callbacks of the power-up pickups.
void PowerUpPickup_OnCollect(PickupObject* pickup, GameObject* ch);
void PowerUpPickup_OnAppear(PickupObject* pickup);
// Outside vehicle areas: a burst of one of the sparkle types at the point.
void PowerUp_EmitSparkles(const QoVec* position);
// Spawns a bouncing power-up part of the first power-up special when the
// level has it; null otherwise (or when the pool gives none).
FlyingPart* PowerUp_SpawnPart(const QoVec* position, const QoVec* velocity, float scale, float time,
                              int32_t flag);
// The part's callbacks: a bounce (random turn, sparkles, bounce sound, the
// impact sound at the part's impact speed), the impact sound (silent below 0.1 of the reference
// speed 1.0, full from 2.5, a linear ramp between) and the draw (while the part's blink shows it).
void PowerUpPart_OnBounce(FlyingPart* part);
void PowerUpPart_ImpactSound(FlyingPart* part);
int32_t PowerUpPart_Draw(FlyingPart* part);
// The icon's height in the panel for slot 0 and 1: low + (1 - (s + 1) / 2)
// x (high - low), s the sine of the slot's orbit angle; low for others.
float PowerUp_IconHeight(int32_t slot);
// Adds a player's orbiting icon message (fixed side offset and height).
// The message, null when none was added.
GameMessage* PowerUp_AddIconMessage(int32_t slot, int32_t kind);
// The icon message's callbacks: the turn (a quarter turn a second) and
// height, and its end (sound, and the icon again while the player still
// has an icon message).
void PowerUpIcon_Update(GameMessage* message);
void PowerUpIcon_OnEnd(GameMessage* message);
// Unless paused: the orbit angles turn, each player's icon fade moves
// toward 1 (it has a character not flickering) or 0 by 2 x frame time.
void PowerUp_UpdateIconFades(int32_t paused);
// The panel icons of the character's player slot (0 or 1, per-player mode,
// time left): none while the player has an icon message; blinking in the
// last 3 s. 1 when a boost runs for the slot, else 0.
int32_t PowerUp_DrawHudIcons(GameObject* ch, float height);

// ---- Pickup kinds and pickups -----------------------------------------------
using PickupAppearFn = void (*)(PickupObject* pickup);
using PickupCollectFn = void (*)(PickupObject* pickup, GameObject* ch);
// A pickup kind (static data of the game).
struct PickupKind {
    const char* name;
    uint8_t key;           // the byte PickupKinds_IndexOfKey looks up
    int32_t appearEffect;  // particle type, -1 none
    uint32_t flags;        // kPickupKindStrongIcon
    uint8_t colours[4];
    float sizes[2];
    int16_t specialIndex;  // its level special, -1 none
    PickupAppearFn onAppear;
    PickupCollectFn onCollect;
};
// The table (null: none), its count and its excluded kind (-1 none).
struct PickupKindTable {
    const PickupKind* kinds;
    int32_t count;
    int32_t excludedKind;
};
extern PickupKindTable PickupKinds_Table;
// Stores the table (permanent-data load); a null table or a negative count
// empties it.
void PickupKinds_Set(const PickupKind* table, int32_t count);
// The index of the first kind with the key byte; 0 when none has it.
int32_t PickupKinds_IndexOfKey(uint8_t key);
// A pickup as its callbacks see it.
struct PickupObject {
    QoVec position;
    uint16_t yaw;
    int32_t kind;
};
// The game's vehicle-panel switch (0 at start): while it is on, pickups of
// vehicle areas fly to the panel.
extern int32_t Pickups_VehiclePanel;
// 1 when collected pickups fly to the player's panel in the level: the
// level's "pickups to panel" flag, its area's "pickups_to_panel" flag or
// flag 0x100, or a vehicle area while Pickups_VehiclePanel is on.
int32_t Pickups_GoToPanel(const LevelData* level);
// The pickup gizmo of that name in the world's gizmo set; null none.
void* Pickups_FindGizmoByName(WorldInfo* world, const char* name);

void BoostsResetForTests();
