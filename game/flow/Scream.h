// The scream: a character that may scream (its game record's scream flag,
// or a held item of a scream kind) enters the scream state on the scream
// button and keeps it while the button is held; after half a second it
// knocks characters and breakable objects in front of it at random moments.
// Three extras change it: "CHEAT_SONAR_DISABLE" lets it hit characters at
// all, "CHEAT_AREA_EFFECT" drops the range-and-facing rule, and
// "CHEAT_SONARBATS" sends a flock of bats from the camera to harass the
// characters nearest the screamer until the scream ends.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct FlockRecord;
struct GameObject;
struct WorldInfo;

// Flag word 2 of a character's game record (flagWords[1]): the character
// may scream.
constexpr uint32_t kCharRecordScream = 0x800000;
// Flag of a carryable item's kind: its holder may scream. The character's
// held object is read as the carried item instance (ItemInstance).
constexpr uint32_t kItemKindScream = 0x8;
// The hint table's row whose test is ScreamHint_Test.
constexpr int32_t kScreamHintRow = 17;
// The turning animation a default scream uses while the heading turns fast,
// and the game sound played each frame of a scream.
constexpr int32_t kScreamTurnAnim = 427;
constexpr int32_t kScreamSfx = 166;

// The ids the scream names (written at start-up with the other ids).
struct ScreamSettings {
    uint32_t button = 0x20;      // the scream button's bit in the pad words
    int32_t longAnim = -1;       // the long scream animation, -1 none
    int32_t defaultAnim = -1;    // the default scream animation, -1 none
    int32_t hintSkipState = 58;  // the state the hint test leaves out, -1 none
    int32_t brokenHint = -1;     // the hint shown when a scream breaks an object, -1 none
};
extern ScreamSettings Scream_Settings;

// 1 when a player character among the 32 player slots that is attached to
// nothing and is not in the hint's left-out state may scream; else 0.
int32_t ScreamHint_Test();

// The scream's frame for a character that may scream: starting it, its
// animation, sound and timers, the knocks, and the bat slots' frame (run by
// the first call of a frame only, however many characters scream).
void Scream_Update(WorldInfo* world, GameObject* character);

// Aiming while in the scream state: the stick sets the target heading (with
// scream aiming on and without "CHEAT_AREA_EFFECT"), and the heading turns
// toward it at half a turn a second. Answers 1.
int32_t Scream_Steer(GameObject* character);

// ---- Bats --------------------------------------------------------------------------
// One slot per local player.
constexpr int32_t kScreamBatSlots = 4;
constexpr int32_t kScreamBatMembers = 10;

enum : int16_t {
    kScreamBatsIdle = 0,
    kScreamBatsSeeking = 1,
    kScreamBatsChasing = 2,
    kScreamBatsReturning = 3,
};

struct ScreamBatSlot {
    QoVec home;            // where the bats start (by the camera)
    QoVec target;          // where the flock is sent when launched
    FlockRecord* flock;    // null when the level gave none
    GameObject* screamer;  // whose bats they are; null: the slot is free
    float timer;           // seconds in the current state
    float bestDistSq;      // the best target's squared distance; 1e9 none
    float countdown;       // seconds to the next hit
    int16_t state;         // kScreamBats...
    int16_t scanIndex;     // where the seek goes on in the character array
};
extern ScreamBatSlot ScreamBats_Slots[kScreamBatSlots];

// Clears every slot and asks the world's flocks for a bat flock per local
// player, set up as bats.
void ScreamBats_LevelStart(WorldInfo* world);
// Gives the character the first free slot's bats, unless a slot without a
// flock comes first or the character's bats are already out.
void ScreamBats_Release(GameObject* character);
// One frame of the seek for the best target in sight of the bats' home.
void ScreamBats_Seek(ScreamBatSlot* slot);
// Sends the flock out to the slot's target.
void ScreamBats_Launch(ScreamBatSlot* slot);
// One frame of the chase (state 2) or the return (state 3).
void ScreamBats_Update(ScreamBatSlot* slot);

void ScreamResetForTests();
