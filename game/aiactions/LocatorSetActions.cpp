/*
 * Moves characters among the locators of a set and steers racers along a set taken as a closed
 * ring. Each entry carries a mark in its `word`: free, reserved, or the index of the character
 * that claimed it. The picking actions claim an entry by writing both that mark and the
 * character's `script.locator`, and the two must agree, because a mark whose character points
 * elsewhere is freed at the next refresh. The race action runs once per call, keeping its progress
 * in the script instance's scratch fields, and hands a fresh goal point to the move orders each
 * time.
 */
#include "game/aiactions/LocatorSetActions.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qostr.h"
#include "davade/qomath/qovec.h"
#include "davade/qomath/qoxform.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/MoveOrders.h"
#include "dovidaz/ai/NavKeeper.h"
#include "dovidaz/ai/RouteLookups.h"
#include "game/ai/AIGameHooks.h"
#include "game/ai/LevelScriptArgs.h"
#include "game/aiactions/AIActionArgs.h"
#include "game/characters/GameObjects.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/maths/gamemaths.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

using SetNode = CMList<AILocatorSetEntry>::Node;

constexpr int32_t kLsetNameSize = 64;
// Caps the numbered areas tried for one BoostArea word; the mask that collects them has 64 bits as
// well.
constexpr int32_t kLsetBoostAreas = 64;
constexpr float kLsetLookAhead = 1.5f;
// Time between two choices of direction or opponent, counted down by dt, so that a chaser doesn't
// swing round on each call.
constexpr float kLsetRechooseTime = 2.0f;
// So large that the distance test in Lset_nodeNear practically passes whatever node was found.
constexpr float kLsetNodeReach = 1e9f;
// Added to a locator's yaw to make it face the other way when the ring is run in reverse.
constexpr int32_t kLsetHalfTurn = 0x8000;

// FollowRaceLocSet's mode flags.
enum : uint8_t {
    // Run to the instance's locator and end inside its radius. Excludes kRaceChase: the word read
    // last clears the other flag.
    kRaceToLocator = 0x1,
    kRaceChase = 0x2,
    // Looks the opponent up again at each timer expiry; direction follows that opponent only if
    // kRaceChase is set too.
    kRaceNearestPlayer = 0x4,
    kRaceDebugDraw = 0x8,
};

// An unchecked downcast: the sets handed to these functions must really be convex locator sets,
// since nothing tests it at run time.
AIConvexLocatorSet* Lset_convex(AILOCATORSET* set) { return static_cast<AIConvexLocatorSet*>(set); }
const AIConvexLocatorSet* Lset_convex(const AILOCATORSET* set) {
    return static_cast<const AIConvexLocatorSet*>(set);
}

SetNode* Lset_next(SetNode* node) { return CMList<AILocatorSetEntry>::NodeOf(node->next); }

// Walks the list from its head, so the cost grows with n. An n past the end gives null, while zero
// or a negative n gives the head, so callers check for -1 first.
SetNode* Lset_entry(AIConvexLocatorSet* set, int32_t n) {
    SetNode* e = set->secondMembers.Head();
    for (; e && n > 0; --n)
        e = Lset_next(e);
    return e;
}

// Compares locator pointers, not names or positions. The first match wins if a locator is listed
// twice; -1 stands for a null locator or one outside the set.
int32_t Lset_indexOf(AIConvexLocatorSet* set, const AILOCATOR* locator) {
    if (!locator)
        return -1;
    int32_t i = 0;
    for (SetNode* e = set->secondMembers.Head(); e; e = Lset_next(e), ++i)
        if (e->value.locator && static_cast<const AILOCATOR*>(e->value.locator) == locator)
            return i;
    return -1;
}

// The creature of a mark: the character of that index, null for none.
AICreature* Lset_claimant(int32_t index) {
    // The range check matters because marks also hold values that are no character index. The
    // result points into the character table and isn't owned.
    return GameObjects && index >= 0 && index < NumGameObjects ? &GameObjects[index].ai : nullptr;
}

// The marks of characters that no longer stand at their entry become free;
// reserved entries stay reserved.
void Lset_refresh(AIConvexLocatorSet* set) {
    for (SetNode* e = set->secondMembers.Head(); e; e = Lset_next(e)) {
        const int32_t m = e->value.word;
        // Marks that name no character are left alone; the reserved value is tested by itself so
        // that it survives whatever its sign.
        if (m < 0 || m == kLocatorSetReserved)
            continue;
        const AICreature* who = Lset_claimant(m);
        // Standing at an entry means that the character's script points to its locator; distance
        // plays no part, so a character still walking there keeps its claim.
        if (!who || who->script.locator != static_cast<AILOCATOR*>(e->value.locator))
            e->value.word = kLocatorSetFree;
    }
}

QoVec Lset_sub(const QoVec& a, const QoVec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float Lset_distSq(const QoVec& a, const QoVec& b) {
    const QoVec d = Lset_sub(a, b);
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

// Unit vector for a yaw about the vertical axis; yaw 0 looks along +z.
QoVec Lset_ahead(int32_t yaw) {
    const QoVec forward = {0.0f, 0.0f, 1.0f};
    QoVec out;
    QoVecRotateY(&out, &forward, yaw);
    return out;
}

// Quadratic Bezier: it begins at start, ends at end and is pulled towards control without
// generally touching it. At t = 0.5 the weights are 0.25, 0.5 and 0.25.
QoVec Lset_curve(const QoVec& start, const QoVec& control, const QoVec& end, float t) {
    const float a = (1.0f - t) * (1.0f - t), b = 2.0f * t * (1.0f - t), c = t * t;
    return {a * start.x + b * control.x + c * end.x, a * start.y + b * control.y + c * end.y,
            a * start.z + b * control.z + c * end.z};
}

GameObject* Lset_player(int32_t which) { return CurrentPlayerChar[which]; }

// Null when there is no opponent or it has no body. The pointer leads into the opponent's body, so
// it is for immediate use.
const QoVec* Lset_opponentPos(const GameObject* c) {
    const AICreature* o = c->ai.opponent;
    return o && o->body ? &o->body->position : nullptr;
}

float Lset_radius(const AIConvexLocator* l) { return l ? l->radius : 0.0f; }

// The log's line for a race locator passed.
void Lset_logPassed(const AIConvexLocator* at) {
    char line[96];
    std::snprintf(line, sizeof line, "FollowRaceLocSet: passed %s\n",
                  at->GetLongName() ? at->GetLongName() : "?");
    QoDebugPrint(line);
}

// Corrects a single step off either end only: with n = 5, 5 becomes 0 and -1 becomes 4, but 7
// becomes 0, not 2.
int32_t Lset_wrap(int32_t i, int32_t n) { return i >= n ? 0 : (i < 0 ? n - 1 : i); }

// The reach is measured to `on`, the point the search reports for the node, and not to the node's
// centre. Null without a manager, without a node or when that point is too far.
ConvexNode* Lset_nodeNear(AISys* sys, const QoVec& point, float reach) {
    if (!sys || !sys->manager)
        return nullptr;
    VuVec at(point), on;
    ConvexNode* node = sys->manager->FindNearestNode(at, 0, &on);
    return node && Lset_distSq(point, on) <= reach * reach ? node : nullptr;
}

}  // namespace

// Returns the member count only when a forward walk runs off the end with stopAtEnd, which also
// clears the character's locator; all other outcomes return 0. Sets of fewer than two entries
// leave the character untouched.
int32_t LocatorSet_StepCharacter(AISys*, AILOCATORSET* set, GameObject* character, bool loop,
                                 bool stopAtEnd, bool skipMarked) {
    if (!set || !character)
        return 0;
    AIConvexLocatorSet* s = Lset_convex(set);
    const int32_t count = s->MemberCount();
    if (count < 2)
        return 0;
    if (skipMarked)
        Lset_refresh(s);
    // The direction lives in the character's flags, so a walk that bounced off the end goes on
    // backwards at the next call.
    int32_t h = (character->raceFlags & kCharSetBackwards) ? -1 : 1;
    int32_t g = Lset_indexOf(s, character->ai.script.locator);
    // The old entry is released before the walk. A character that stands at none starts from a
    // random index: with 4 entries the divisor is 65535 / 4 + 1 = 16384, so a 16-bit draw gives 0
    // to 3. The added 1 keeps the largest draw below count.
    if (g >= 0)
        Lset_entry(s, g)->value.word = kLocatorSetFree;
    else
        g = Rand16() / (65535 / count + 1);
    int32_t n = g;
    bool passedStart = false;
    // Each lap of the walk visits every other entry once; the start is taken
    // on the second return at the latest.
    for (int32_t steps = 0; steps < 4 * count + 4; ++steps) {
        n += h;
        if (n >= count) {
            if (stopAtEnd) {
                character->ai.script.locator = nullptr;
                return count;
            }
            if (loop) {
                n = 0;
            } else {
                // Bounces to the last entry but one, since the last was just visited; with 4
                // entries the walk goes 2, 3, 2, 1.
                n = count - 2;
                h = -1;
                character->raceFlags |= kCharSetBackwards;
            }
        } else if (n < 0) {
            if (loop) {
                n = count - 1;
            } else {
                n = 1;
                h = 1;
                character->raceFlags &= uint8_t(~kCharSetBackwards);
            }
        }
        if (n == g) {
            // Back at the start. A looping walk has then seen all the others, but a bouncing one
            // may have covered just one side. From 1 of 4 it goes 2, 3, 2, 1 and must pass through
            // once to reach 0 before it settles for 1.
            if (loop || passedStart)
                break;
            passedStart = true;
            continue;
        }
        if (!skipMarked || Lset_entry(s, n)->value.word == kLocatorSetFree)
            break;
    }
    SetNode* taken = Lset_entry(s, n);
    character->ai.script.locator = taken ? taken->value.locator : nullptr;
    if (taken)
        taken->value.word = character->index;
    return 0;
}

// Returns 1 for rising indices and -1 for falling. On a ring of 10, from 8 to 1 is 3 steps forward
// and 7 back, so 1. Ties and equal indices give -1.
int8_t Ring_ShorterDirection(int32_t from, int32_t to, int32_t count) {
    // The cast to 16 bits makes an index such as 0xFFFF count as negative, which selects the
    // forward direction.
    if (int16_t(from) < 0 || int16_t(to) < 0)
        return 1;
    int32_t forward, backward;
    if (from < to) {
        forward = to - from;
        backward = count + from - to;
    } else {
        forward = count + to - from;
        backward = from - to;
    }
    return forward < backward ? 1 : -1;
}

// Turns a distance along the two legs into a curve parameter: the first leg fills 0 to 0.5, the
// second 0.5 to 1. With legs of 10 and 20, s = 5 gives 0.25 and s = 20 gives 0.75. Mind that the
// second leg's length comes first; a leg of zero length is never divided by.
float RaceCurve_Weight(float lenSecond, float lenFirst, float s) {
    float t;
    if (lenFirst < s)
        t = lenSecond > 0.0f ? (s - lenFirst) / lenSecond * 0.5f + 0.5f : 1.0f;
    else
        t = lenFirst > 0.0f ? s / lenFirst * 0.5f : 0.0f;
    return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
}

// Finds the curve point ahead of the runner and how far to the side of it the runner is. The
// points are passed from end to start, the reverse of travel.
void RaceCurve_Eval(const QoVec& end, const QoVec& control, const QoVec& start, const QoVec& runner,
                    float lookAhead, RaceCurvePoint* out) {
    if (!out)
        return;
    QoVec dir = Lset_sub(control, start);
    const float lenFirst = std::sqrt(QoVecDot(&dir, &dir));
    // Coinciding start and control leave dir zero, so s below becomes the look-ahead alone.
    if (lenFirst > 0.0f)
        dir = {dir.x / lenFirst, dir.y / lenFirst, dir.z / lenFirst};
    const QoVec second = Lset_sub(end, control);
    const float lenSecond = std::sqrt(QoVecDot(&second, &second));
    const QoVec offset = Lset_sub(runner, start);
    // Progress is the runner's offset projected on the first leg: 4 along it with a look-ahead of
    // 1 gives s = 5, however far to the side the runner is.
    const float s = QoVecDot(&offset, &dir) + lookAhead;
    // A second point at 95% of the distance; the chord between the two stands in for the curve's
    // tangent.
    const float t1 = RaceCurve_Weight(lenSecond, lenFirst, s * 0.95f);
    const float t2 = RaceCurve_Weight(lenSecond, lenFirst, s);
    const QoVec p1 = Lset_curve(start, control, end, t1);
    const QoVec p2 = Lset_curve(start, control, end, t2);
    const QoVec up = {0.0f, 1.0f, 0.0f};
    const QoVec along = Lset_sub(p2, p1);
    QoVec side;
    // Crossing with the vertical keeps side horizontal, so moving along it never changes the
    // height.
    QoVecCross(&side, &up, &along);
    QoVecNorm(&side, &side);
    const QoVec fromPoint = Lset_sub(runner, p2);
    out->point = {p2.x, p2.y, p2.z, 0.0f};
    out->side = {side.x, side.y, side.z, 1.0f};
    out->t = t2;
    out->offset = QoVecDot(&side, &fromPoint);
}

// Compares squared distances, which order the same without a root. Equal distances keep the lower
// index. A null set or one without locators also answers 0, so the result alone doesn't prove that
// anything was found.
uint16_t LocatorSet_NearestIndex(const QoVec& point, const AILOCATORSET* set) {
    if (!set)
        return 0;
    const AIConvexLocatorSet* s = Lset_convex(set);
    uint16_t best = 0;
    float bestSq = 0.0f;
    bool any = false;
    for (int32_t i = 0; i < s->MemberCount(); ++i) {
        const AIConvexLocator* l = AILocatorSet::GetLocator(s, i);
        if (!l)
            continue;
        const float dSq = Lset_distSq(point, l->position);
        if (!any || dSq < bestSq) {
            best = uint16_t(i);
            bestSq = dSq;
            any = true;
        }
    }
    return best;
}

// Does all its work on the first call and answers 1 in every case, so a missing character or set
// just leaves the locator as it was.
int32_t AIAction_GetLocatorFromSet(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                   char** words, int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    GameObject* c = AIActionArgs_Own(creature);
    float range = 0.0f;
    enum { kFromSelf, kFromPlayer, kFromOpponent } measure = kFromSelf;
    const char* setName = nullptr;
    bool random = false, next = false, first = false, looping = false, finish = false;
    int32_t ignoreAssigned = -1;
    int32_t furthest = 0;  // 1 from the opponent, 2 from either player
    bool eitherPlayer = false;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(words, i);
        const char* v = nullptr;
        if ((v = LevelScriptArgs_Value(w, "character=")))
            c = AIActionArgs_Character(sys, v);
        else if ((v = LevelScriptArgs_Value(w, "max_range=")))
            range = AIActionArgs_Number(instance, creature, v);
        else if ((v = LevelScriptArgs_Value(w, "max_player_range="))) {
            // The player and opponent forms set the range and also move the point it is measured
            // from; of several such words the last one decides.
            range = AIActionArgs_Number(instance, creature, v);
            measure = kFromPlayer;
        } else if ((v = LevelScriptArgs_Value(w, "max_opponent_range="))) {
            range = AIActionArgs_Number(instance, creature, v);
            measure = kFromOpponent;
        } else if ((v = LevelScriptArgs_Value(w, "off_screen_radius="))) {
            // The pickers of this game have no screen test: the radius is
            // read and changes nothing.
            (void)v;
        } else if ((v = LevelScriptArgs_Value(w, "name=")))
            setName = v;
        else if (AIActionArgs_Is(w, "random"))
            random = true;
        else if (AIActionArgs_Is(w, "next"))
            next = true;
        else if (AIActionArgs_Is(w, "first"))
            first = true;
        else if (AIActionArgs_Is(w, "looping"))
            looping = true;
        else if (AIActionArgs_Is(w, "finish_at_end"))
            finish = true;
        else if (AIActionArgs_Is(w, "ignore_assigned=TRUE"))
            ignoreAssigned = 1;
        else if (AIActionArgs_Is(w, "ignore_assigned=FALSE"))
            ignoreAssigned = 0;
        else if (AIActionArgs_Is(w, "furthest_from_opponent")) {
            furthest = 1;
            measure = kFromOpponent;
        } else if (AIActionArgs_Is(w, "furthest_from_either_player")) {
            furthest = 2;
            measure = kFromPlayer;
            eitherPlayer = true;
        } else if (AIActionArgs_Is(w, "nearest_either_player")) {
            measure = kFromPlayer;
            eitherPlayer = true;
        }
    }
    // Without an ignore_assigned word, marks are respected except by "next", which then steps onto
    // the neighbour even if it is claimed.
    const bool onlyFree = ignoreAssigned >= 0 ? ignoreAssigned == 1 : !next;
    if (!c || !instance)
        return 1;
    AILOCATORSET* set = setName ? AISys_FindLocatorSet(sys, setName) : instance->locatorSet;
    if (!set)
        return 1;
    AIConvexLocatorSet* s = Lset_convex(set);
    QoVec from = c->pos;
    const QoVec* opponent = Lset_opponentPos(c);
    if (measure == kFromPlayer && Lset_player(0))
        from = Lset_player(0)->pos;
    else if (measure == kFromOpponent && opponent)
        from = *opponent;
    // Both points are the same unless an either-player word was given and a second player exists,
    // so the pickers can always be given two.
    QoVec second = from;
    if (eitherPlayer && Lset_player(1))
        second = Lset_player(1)->pos;
    if (onlyFree)
        Lset_refresh(s);
    // Negative ranges are raised to 0 before they reach the pickers.
    AILocatorPick pick{VuVec(from), VuVec(second), range > 0.0f ? range : 0.0f, false, nullptr};
    // Order of precedence when several words are present: first, next, random, furthest, then
    // nearest as the default.
    if (first) {
        // Takes the head even if it is claimed. The entry being left keeps its mark until a
        // refresh sees that the character has moved on.
        if (SetNode* e = s->secondMembers.Head()) {
            c->ai.script.locator = e->value.locator;
            e->value.word = c->index;
        }
    } else if (next) {
        LocatorSet_StepCharacter(sys, set, c, looping, finish, onlyFree);
    } else if (random) {
        AILocatorSet_PickRandom(s, &c->ai.script, c->index, pick);
    } else if (furthest) {
        AILocatorSet_PickFarthest(s, &c->ai.script, c->index, pick);
    } else {
        AILocatorSet_PickNearest(s, &c->ai.script, c->index, pick);
    }
    return 1;
}

// Writes a mark only and never changes a character's locator. A mark for a character whose script
// points elsewhere therefore lasts just until the next refresh, whereas a reserved one stays.
int32_t AIAction_AssignLocator(AISys* sys, AIScriptInst*, AICreature* creature, char** words,
                               int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    GameObject* own = AIActionArgs_Own(creature);
    GameObject* c = own ? own->self : nullptr;
    int32_t mark = c ? c->index : kLocatorSetFree;
    AILOCATOR* locator = nullptr;
    AILOCATORSET* set = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(words, i);
        const char* at = nullptr;
        // Must precede the substring search below, which would match this word too and look for a
        // locator called "mylocator".
        if (AIActionArgs_Is(w, "locator=mylocator"))
            locator = c ? c->ai.script.locator : nullptr;
        else if ((at = QoStrIStr(w, "locator")))
            locator = AISys_GetLocatorPos(sys, AIActionArgs_After(at, 8));
        else if ((at = QoStrIStr(w, "character"))) {
            if (GameObject* who = AIActionArgs_Character(sys, AIActionArgs_After(at, 10)))
                mark = who->index;
        } else if ((at = QoStrIStr(w, "set")))
            set = AISys_FindLocatorSet(sys, AIActionArgs_After(at, 4));
        else if (AIActionArgs_Is(w, "reserve"))
            mark = kLocatorSetReserved;
        else if (AIActionArgs_Is(w, "unreserve"))
            mark = kLocatorSetFree;
    }
    if (!set || !locator)
        return 1;
    AIConvexLocatorSet* s = Lset_convex(set);
    const int32_t n = Lset_indexOf(s, locator);
    if (n >= 0)
        Lset_entry(s, n)->value.word = mark;
    return 1;
}

// Answers 0 while racing and 1 once finished. Each call advances the current index past the
// locators behind the runner, then aims at a point on the curve through the neighbouring ones,
// shifted sideways to keep the runner's own lane.
int32_t AIAction_FollowRaceLocSet(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                  char** words, int32_t count, int32_t firstCall, float dt) {
    GameObject* c = AIActionArgs_Own(creature);
    if (!c || !instance)
        return 1;
    // Scratch: mode flags, direction, current index, boost mask, look-ahead,
    // direction timer and the goal point.
    uint8_t& mode = instance->scratchCounters[0];
    // A copy, unlike the references around it, so it has to be written back on each way out after
    // setup.
    int8_t direction = int8_t(instance->scratchCounters[1]);
    uint16_t& index = instance->scratchIndex;
    float& lookAhead = instance->faceOffset;
    float& timer = instance->actionTimer;
    // The 64-bit mask is split over two 32-bit words, clear of the goal point stored from work[0].
    uint64_t boost = uint64_t(instance->work[8]) | (uint64_t(instance->work[9]) << 32);
    if (firstCall) {
        mode = 0;
        direction = 1;
        index = 0;
        boost = 0;
        lookAhead = kLsetLookAhead;
        timer = 0.0f;
        for (int32_t i = 0; i < count; ++i) {
            const char* w = LevelScriptArgs_Word(words, i);
            const char* v = nullptr;
            if ((v = LevelScriptArgs_Value(w, "LocatorSet=")))
                instance->locatorSet = AISys_FindLocatorSet(sys, v);
            else if ((v = LevelScriptArgs_Value(w, "LookAhead="))) {
                const float a = AIActionArgs_Number(instance, creature, v);
                lookAhead = a > 0.0f ? a : 0.0f;
            } else if (AIActionArgs_Is(w, "DebugDraw"))
                mode |= kRaceDebugDraw;
            else if (AIActionArgs_Is(w, "Reverse"))
                direction = -1;
            else if (AIActionArgs_Is(w, "GoToLocator")) {
                // Ignored unless the instance already has a locator when the action starts.
                if (instance->locator)
                    mode = uint8_t((mode | kRaceToLocator) & ~kRaceChase);
            } else if ((v = LevelScriptArgs_Value(w, "BoostArea="))) {
                // Tries "<name>_0", "<name>_1" and so on up to the first gap. Area indices from 64
                // up have no bit and are passed over.
                for (int32_t n = 0; n < kLsetBoostAreas; ++n) {
                    char name[kLsetNameSize];
                    std::snprintf(name, sizeof name, "%s_%d", v, int(n));
                    AIAREA* area = AISys_FindTriggerArea(sys, name);
                    if (!area)
                        break;
                    const int32_t bit = AISys_GetTriggerAreaIndex(sys, area);
                    if (bit >= 0 && bit < 64)
                        boost |= uint64_t(1) << bit;
                }
            } else if (AIActionArgs_Is(w, "ChaseOpponent"))
                mode = uint8_t((mode | kRaceChase) & ~kRaceToLocator);
            else if (LevelScriptArgs_Value(w, "opponent=nearest_player"))
                mode |= kRaceNearestPlayer;
            else if ((v = LevelScriptArgs_Value(w, "opponent=")))
                c->raceOpponent = AIActionArgs_Character(sys, v);
        }
        instance->work[8] = uint32_t(boost);
        instance->work[9] = uint32_t(boost >> 32);
    }
    // Shared way out: it drops the boost flag so that the boost doesn't outlast the action, and
    // saves the direction.
    const auto finish = [&] {
        c->raceFlags &= uint8_t(~kCharRaceBoost);
        instance->scratchCounters[1] = uint8_t(direction);
        return 1;
    };
    if (!instance->locatorSet)
        return finish();
    AIConvexLocatorSet* s = Lset_convex(instance->locatorSet);
    const int32_t n = s->MemberCount();
    if (n <= 0)
        return finish();
    const AIConvexLocator* target = nullptr;
    if (instance->locator) {
        const int32_t at = Lset_indexOf(s, instance->locator);
        target = at >= 0 ? AILocatorSet::GetLocator(s, at) : nullptr;
    }
    if (firstCall) {
        index = LocatorSet_NearestIndex(c->pos, s);
        // Overrides "Reverse": the shorter way round to the entry nearest the goal locator
        // decides.
        if ((mode & kRaceToLocator) && instance->locator)
            direction = Ring_ShorterDirection(
                index, LocatorSet_NearestIndex(instance->locator->position, s), n);
    }
    // The index is carried over between calls, so it is checked against the set's present size
    // before use.
    if (index >= n)
        index = 0;
    if (mode & kRaceToLocator) {
        if (!instance->locator)
            return finish();
        // The arrival radius: the locator's own when it is one of the set's.
        const float r = target ? target->radius : 0.0f;
        if (Lset_distSq(c->pos, instance->locator->position) < r * r)
            return finish();
    } else {
        // The timer starts at 0, so the first call chooses at once; running to a locator skips
        // this block and keeps its first direction.
        if (timer > 0.0f)
            timer -= dt;
        if (timer <= 0.0f) {
            if (mode & kRaceNearestPlayer) {
                GameObject* nearest = nullptr;
                Players_FindNearest(&c->pos, &nearest, nullptr, 0, 0);
                c->raceOpponent = nearest;
            }
            if ((mode & kRaceChase) && c->raceOpponent)
                direction = Ring_ShorterDirection(
                    index, LocatorSet_NearestIndex(c->raceOpponent->pos, s), n);
            timer = kLsetRechooseTime;
        }
    }
    if (boost) {
        if (boost & c->ai.triggerAreaMask)
            c->raceFlags |= kCharRaceBoost;
        else
            c->raceFlags &= uint8_t(~kCharRaceBoost);
    }
    const QoVec facing = Lset_ahead(c->heading);
    // The runner is the character's front, one radius ahead of its centre, so a locator counts as
    // passed when the front crosses it.
    const QoVec runner = {c->pos.x + facing.x * c->radius, c->pos.y + facing.y * c->radius,
                          c->pos.z + facing.z * c->radius};
    int32_t passed = 0;
    // Several locators can be passed in one call. The bound of n stops the loop if the runner is
    // in front of all of them, which ends the action.
    for (; passed < n; ++passed) {
        const AIConvexLocator* at = AILocatorSet::GetLocator(s, index);
        if (!at)
            break;
        const QoVec f = Lset_ahead(at->yaw + (direction == -1 ? kLsetHalfTurn : 0));
        // Sign of the horizontal distance beyond the locator's plane. For one at z = 10 facing +z,
        // a runner at z = 12 gives 2 and has passed; on the plane gives 0 and has not.
        if (f.x * (runner.x - at->position.x) + f.z * (runner.z - at->position.z) <= 0.0f)
            break;
        Lset_logPassed(at);
        // The sum is done in int, so index 0 with direction -1 really gives -1 and wraps to n - 1.
        index = uint16_t(Lset_wrap(index + direction, n));
    }
    if (passed == n)
        return finish();
    // The current locator is the curve's control point, so the path rounds it rather than running
    // straight through.
    const AIConvexLocator* cur = AILocatorSet::GetLocator(s, index);
    const AIConvexLocator* ahead = AILocatorSet::GetLocator(s, Lset_wrap(index + direction, n));
    const AIConvexLocator* behind = AILocatorSet::GetLocator(s, Lset_wrap(index - direction, n));
    if (!cur || !ahead || !behind)
        return finish();
    RaceCurvePoint p;
    RaceCurve_Eval(ahead->position, cur->position, behind->position, runner, lookAhead + c->radius,
                   &p);
    // The lane's half-width blends the three radii along t. With radii 2, 4 and 6, t = 0.25 gives
    // 3 and t = 0.75 gives 5.
    float w =
        p.t <= 0.5f
            ? Lset_radius(behind) + 2.0f * p.t * (Lset_radius(cur) - Lset_radius(behind))
            : Lset_radius(cur) + 2.0f * (p.t - 0.5f) * (Lset_radius(ahead) - Lset_radius(cur));
    // Leaves room for the character's body; where it is wider than the lane, the half-width
    // becomes 0 and the goal lies on the curve itself.
    w -= c->radius;
    if (!(w > 0.0f))
        w = 0.0f;
    // With a half-width of 2, a runner 5 to the side is drawn in to 2, while one at -1 keeps its
    // offset.
    const float o = p.offset < -w ? -w : (p.offset > w ? w : p.offset);
    const QoVec goal = {p.point.x + p.side.x * o, p.point.y + p.side.y * o,
                        p.point.z + p.side.z * o};
    std::memcpy(&instance->work[0], &goal, sizeof goal);
    const VuVec point(goal);
    AICreature_SetMoveTarget(creature, &point, 0.0f, nullptr, 1, 0.0f,
                             Lset_nodeNear(sys, goal, kLsetNodeReach), nullptr);
    creature->goalRange = 0.0f;
    instance->scratchCounters[1] = uint8_t(direction);
    return 0;
}
