// Picking one character among all characters of the level: the nearest in a
// horizontal range, the nearest that matches a set of filters, and the best
// aim target in a cone (shooting, throwing, punching and auto-aim). Each walks
// the level's character array (GameObjects) on demand; main thread only.
//
// A candidate is always a record that is in use and active, not `inactive`,
// and whose current context's row lacks ctxFlags bit 0x8000.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameObject;

// The no-target marker: bit 5 of a character's `status` byte.
constexpr uint8_t kCharStatusNoTarget = 0x20;
// frameFlags bits the aim search reads.
enum : uint32_t {
    kCharFrameHidden = 1u << 6,          // never an aim target
    kCharFrameAlwaysHostile = 1u << 28,  // hostile to players whatever the slot masks say
};
// The context row flag that keeps a character out of every search.
constexpr uint32_t kCtxFlagNoSearch = 0x8000;
// The two side bits of modeFlags: characters sharing one are on one side.
constexpr uint32_t kModeFlagSideBits = 0x3;

// Player filters of Char_FindNearest besides a player number.
constexpr int32_t kCharFindAnyPlayer = 99;
constexpr int32_t kCharFindNoPlayer = 100;

// Raised by a level-script action: every aim search answers null. Level start
// clears it.
extern uint8_t Char_TargetingOff;
// Raised by the caller just before a punch search; the aim search clears it
// on entry and applies the punch rules for that one search.
extern uint8_t Char_PunchSearch;
// The hostility masks: bit s of entry r set when a player-controlled
// character of spawn slot r may aim at a character of slot s. One 64-bit
// mask per slot, cleared for every new level.
extern uint64_t Char_HostilityMasks[64];

// Among candidates without the no-target marker, other than `skip` and with
// their targetable bit, the one with the smallest horizontal (XZ) squared
// distance from `point` below radius squared; ties keep the earlier record.
// Null when none.
GameObject* Char_FindNearestInRange(const QoVec* point, float radius, const GameObject* skip);

// A test Char_FindNearest may apply to each candidate: non-zero accepts it.
using CharFindTest = int32_t (*)(GameObject* candidate);

// The nearest candidate to `point` (by its centre; without y when
// horizontalOnly) that passes the filters:
//  - typeId -1 or the candidate's type id;
//  - playerFilter below the number of players: that player's character;
//    kCharFindAnyPlayer: any player-controlled character; kCharFindNoPlayer:
//    any character no player controls; other values do not filter;
//  - not `skip`, no no-target marker; with a typeFlagMask, type kind flags
//    holding all of it; with animId 0 or more, a model that has that anim;
//    `test` (when given) accepts it;
//  - with radius above 0 a squared distance below radius squared; with a
//    `skip` character also below (candidate radius + skip's radius +
//    extraGap) squared.
// The squared distance found goes to *outDistSqr (when given) only when a
// character was found. Null when none.
GameObject* Char_FindNearest(const QoVec* point, const GameObject* skip, uint32_t typeFlagMask,
                             float radius, float extraGap, int32_t animId, int32_t typeId,
                             int32_t playerFilter, float* outDistSqr, int32_t horizontalOnly,
                             CharFindTest test);

// The best aim target of `searcher` from `point`: the nearest candidate
// within the square box of half size `boxHalf` (x and z) around the point,
// whose squared distance lies between minDistSqr and maxDistSqr and which
// lies in the cone about `dir` (used when useDir is set; otherwise only the
// candidate's elevation counts). The cone comes from bolt type `boltType`
// (-1 none: near range squared 6.25, mid 100, near half-angle `nearAngle`,
// mid 0x2000, far 0x1555). With `single` only that character is tested. The
// searcher's current target is returned only when no other character
// passes. Null while Char_TargetingOff is set.
GameObject* Char_FindAimTarget(GameObject* searcher, const QoVec* point, const QoVec* dir,
                               float boxHalf, float maxDistSqr, uint32_t typeFlagMask,
                               int32_t useDir, int32_t targetableOnly, int32_t boltType,
                               float minDistSqr, GameObject* single, int32_t noSideTest,
                               uint16_t nearAngle);

// Run as a level starts: targeting back on, every hostility mask clear.
void CharPick_LevelStart();

void CharPickResetForTests();
