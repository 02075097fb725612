// Who sees whom: the sight sweep over the enemies and the players' side,
// the single sight test, alerts, and the reset of everything the sweep
// built. Visibility is kept in 64-bit masks over the characters' `index`;
// the sweep spends at most kSightTestsPerFrame tests a frame and moves
// targets only when a whole sweep ends without a change.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct AISys;
struct GameObject;

// The side bits of GameObject::modeFlags (the character's kind word).
enum : uint32_t {
    kCharKindPlayersSide = 0x1,
    kCharKindNeutral = 0x4,
    kCharKindAIDriven = 0x400,
    kCharKindBothSides = 0x10000,
    kCharKindFixed = 0x40000,
};

// The sight bits of the AI creature record's flag word (ai.aiFlags).
enum : uint32_t {
    kAISightTargetsBack = 0x800,   // its target targets it back
    kAISightOffered = 0x1000,      // a candidate was offered by the other side
    kAISightSubject = 0x2000,      // an AI subject this frame
    kAISightSeen = 0x4000,         // seen by someone when the last sweep ended
    kAISightNeedsZones = 0x20000,  // a sighting counts only where the zone table confirms it
    kAISightWantsGoal = 0x400000,  // wants a new goal
};

// Bits of GameObject::charFlags the sight reads.
enum : uint32_t {
    kCharFlagBusy = 0x2,
    kCharFlagSeesAllAround = 0x1000,
};
// GameObject::statusFlags bits the sight reads.
enum : uint32_t {
    kCharStatusPrefersPlayers = 0x10,
    kCharStatusHidden = 0x80,
};
// GameObject::frameFlags bits the sight reads and writes.
enum : uint32_t {
    kCharFrameNoise = 0x20000,  // it made noise this frame
    kCharFrameTargetsPlayersOnly = 0x40000000,
};
// GameObject::objectFlags: it does not target party members.
constexpr uint32_t kCharObjectIgnoresParty = 0x200;
// GameObject::controlFlags2: its targets shun the other player's target.
constexpr uint32_t kCharControl2ShunsOtherPlayer = 0x800;
// The type's kind flag of characters nobody targets (and that never break
// the party's disguise).
constexpr uint32_t kCharTypeKindStealthy = 0x80000;

constexpr int32_t kSightTestsPerFrame = 32;
// A target is kept against a newcomer that is not more than this nearer.
constexpr float kSightHysteresis = 0.5f;
constexpr float kSightNone = 1e9f;
// How long an alert lasts.
constexpr float kSightExtraAlertTime = 2.0f;
constexpr float kSightMainAlertTime = 2.0f;
constexpr int32_t kSightSets = 32;

// The sight state of the level.
struct CharSightState {
    bool disguised;          // every party character is disguised: enemies do not see them
    bool disguisesOff;       // the level switch that turns disguises off
    bool builderLevel;       // the level was made with the builder (set by the AI frame)
    GameObject* extraAlert;  // the extra alert: its character, point and time left
    QoVec extraAlertPoint;
    float extraAlertTime;
    GameObject* mainAlert;  // the main alert: its character (null none) and point
    QoVec mainAlertPoint;
    float mainAlertTime;
    int32_t sightings[3];               // confirmed sightings of player 1, of player 2, in all
    int32_t setCounts[kSightSets + 1];  // present, alive characters per set 1..32
    // Sweep bookkeeping: the best contender for the enemy under the cursor.
    GameObject* sweepWinner;
    float sweepWinnerDist;
    int32_t testsThisFrame;  // Char_CanSee calls of the last sight pass
};
extern CharSightState CharSight;

// The character `index` bit of a 64-bit sight mask (0 outside 0..63).
// Small tests of a character that the sight and the AI frame share: in a
// state (context id), player-controlled, AI-driven, of a ghost type.
bool CharSight_In(const GameObject* character, int32_t contextId);
bool CharSight_PlayerControlled(const GameObject* character);
bool CharSight_AIDriven(const GameObject* character);
bool CharSight_Ghost(const GameObject* character);
uint64_t CharSight_Bit(const GameObject* character);
// The character whose AI record is the opponent (null none).
GameObject* Char_Opponent(const GameObject* character);
GameObject* Char_Nearest(const GameObject* character);
// Present, and alive (or waiting to respawn when `orRespawning`).
bool CharSight_IsLive(const GameObject* character, bool orRespawning = false);

// The sweep: the enemies (`others`) against the players' side (`side`),
// then the commit over every subject when a sweep ends unchanged. The AI
// system holds the cursor; seenLo and seenHi are the frame's seen mask.
void Chars_SightPass(AISys* ai, int32_t subjectCount, GameObject** subjects, int32_t otherCount,
                     GameObject** others, int32_t sideCount, GameObject** side, uint32_t seenLo,
                     uint32_t seenHi);

// 1 when `watcher` may see `other` (dx, dz from the watcher to the other).
int32_t Char_CanSee(const GameObject* watcher, const GameObject* other, float distance,
                    uint32_t seenLo, uint32_t seenHi, float dx, float dz);

// Stores an alert (the extra alert with `extra`); returns the source.
GameObject* Char_RaiseAlert(GameObject* source, const QoVec* position, int32_t extra);

// Clears what the sweep built; with `onlyIfUnseen` nothing while a
// players'-side character sees an enemy and the zone table confirms it.
void Chars_ResetSight(int32_t onlyIfUnseen);

// Forgets the character's nearest character and its opponent (distances
// 1e9).
void Char_ForgetTargets(GameObject* character);
// Forgets the character's targets and sightings: nearest, opponent, both
// candidates, the sight flags, `sees`, `seenConfirmed` and `alertSource`.
void Char_ForgetSight(GameObject* character);

// Present, alive characters per setNumber into CharSight.setCounts.
void Chars_CountBySet();
// The scripts' set-alive counters (AISetAliveCounts) are CharSight.setCounts:
// raises the set's counter (1 to 32; any other set nothing) for a character
// an action has just activated, so that conditions later in the same update
// see it before the next recount.
void AISetAliveCounts_Raise(int32_t set);

bool Char_IsSwimming(const GameObject* character);

// The party's disguise, computed again from the party characters.
void Chars_UpdateDisguise();

void CharSightResetForTests();
