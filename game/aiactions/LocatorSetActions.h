// Locator sets as courses and as shared places: stepping a character along a
// set (looping, bouncing or stopping at its end), the shorter way round a
// ring of indices, a point on the quadratic curve through three locators
// ahead of a runner, and the script actions built on them: "GetLocatorFromSet"
// and "AssignLocator" give characters locators of a set and mark the set's
// entries, "FollowRaceLocSet" runs a character round a set laid out as a ring.
//
// A set's entry marks: -1 free, 128 reserved, else the index of the character
// (GameObject::index) that holds the entry.
//
// "GetLocatorFromSet": "character=", "max_range=", "max_player_range=",
// "max_opponent_range=", "off_screen_radius=", "name=", whole "random",
// "next", "first", "looping", "finish_at_end", "ignore_assigned=TRUE",
// "ignore_assigned=FALSE", "furthest_from_opponent",
// "furthest_from_either_player", "nearest_either_player". Only free entries
// count unless "ignore_assigned=" says otherwise, or (by default) with "next".
// "AssignLocator": whole "locator=mylocator", "locator", "character", "set"
// (values one character after the key), whole "reserve", "unreserve".
// "FollowRaceLocSet": "LocatorSet=", "LookAhead=", whole "DebugDraw",
// "Reverse", "GoToLocator", "BoostArea=" (areas "<name>_0", "_1", ... up to
// the first gap), whole "ChaseOpponent", "opponent=nearest_player",
// "opponent=".
#pragma once

#include "davade/qomath/qotypes.h"
#include "dovidaz/ai/AIScript.h"

#include <cstdint>

struct AILOCATORSET;
struct GameObject;

// Entry marks.
constexpr int32_t kLocatorSetFree = -1;
constexpr int32_t kLocatorSetReserved = 128;

// Gives the character's creature the next locator of the set after its
// current one (+1, or -1 while the character walks the set backwards) and
// marks the entry with the character's index (the left entry becomes free).
// At an end: with stopAtEnd the creature's locator becomes none and the
// set's count is returned; with loop the walk wraps; otherwise it bounces.
// With skipMarked the marks are refreshed first and only free entries are
// taken. Nothing happens (0) for a missing set, one of fewer than 2
// locators or no character.
int32_t LocatorSet_StepCharacter(AISys* sys, AILOCATORSET* set, GameObject* character, bool loop,
                                 bool stopAtEnd, bool skipMarked);
// +1 when going up from `from` reaches `to` in fewer steps round a ring of
// `count` than going down, else -1 (a tie goes down); +1 for a negative index.
int8_t Ring_ShorterDirection(int32_t from, int32_t to, int32_t count);
// The curve parameter, 0 to 1, of the distance s along the two legs of the
// curve: the first half covers the first leg, the second half the second.
float RaceCurve_Weight(float lenSecond, float lenFirst, float s);

struct RaceCurvePoint {
    QoVec4 point;  // the curve point, w 0
    QoVec4 side;   // the unit side vector, w 1
    float t;       // its curve parameter
    float offset;  // the runner's signed offset along the side vector
};
// The point lookAhead beyond the runner's place on the quadratic curve from
// start through control to end, its side vector and the runner's offset.
void RaceCurve_Eval(const QoVec& end, const QoVec& control, const QoVec& start, const QoVec& runner,
                    float lookAhead, RaceCurvePoint* out);
// The index of the set's locator nearest to the point (the first of
// equals); 0 for an empty or missing set.
uint16_t LocatorSet_NearestIndex(const QoVec& point, const AILOCATORSET* set);

int32_t AIAction_GetLocatorFromSet(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                   char** words, int32_t count, int32_t firstCall, float dt);
int32_t AIAction_AssignLocator(AISys* sys, AIScriptInst* instance, AICreature* creature,
                               char** words, int32_t count, int32_t firstCall, float dt);
int32_t AIAction_FollowRaceLocSet(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                  char** words, int32_t count, int32_t firstCall, float dt);
