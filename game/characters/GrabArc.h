// Reaching for usable items: the lob that sends an item along a simple arc
// to a point on the character, the search for the best item near a
// character, and the pull that sends an item flying to the character.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameObject;
struct UsableItem;

constexpr float kLobSpeed = 1.5f;    // horizontal units per second
constexpr float kLobGravity = 5.0f;  // the downward acceleration the arc assumes
constexpr float kLobMinDistance = 0.01f;

// The velocity that carries a body from `from` to `to` at kLobSpeed across
// and kLobGravity down; false (and *out untouched) when the horizontal
// distance is kLobMinDistance or less, or an argument is null.
bool Lob_ComputeVelocity(const QoVec* from, const QoVec* to, QoVec* out);

// The search kinds with rules of their own.
enum : int32_t {
    kReachNearest = 2,  // the nearest item, wherever it lies
    kReachTurn = 4,     // an item behind may be taken with the turn anim
    kReachLevel = 5,    // measured across; player and height rules
};

// The game's turn anim (set at start-up; -1 none) and what the last search
// chose: whether its item lies behind (taken with the turn anim) and its
// squared distance.
extern int16_t Reach_TurnAnim;
extern int32_t Reach_NeedsTurn;
extern float Reach_ChosenDistSqr;

// The best usable item for the character: the nearest one of the level's
// list (or only `single`) within `radius` that passes the kind's rules,
// the type masks (a type must share a bit with typeMaskA or usableMaskA when
// either is given, none with exclusion masks), the reach and gap bands and
// the facing rule. Null when none (or no character).
UsableItem* Char_FindNearestItem(GameObject* character, float radius, float reach, float gap,
                                 int32_t kind, uint32_t typeMaskA, uint32_t usableMaskA,
                                 uint32_t excludeA, uint32_t excludeB, int32_t excludeHeavy,
                                 UsableItem* single);

// Sends the item flying to the character's locator for its usable kind (its
// centre without it); continues a flight already under way. 1 when the item
// flies, 0 otherwise.
int32_t Char_PullItem(GameObject* character, UsableItem* item);

void GrabArcResetForTests();
