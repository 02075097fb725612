/*
 * Carries out the script actions that walk, turn, follow, race, grapple or drop a character. On
 * its first call an action reads its words into the scratch fields of the script instance; later
 * calls read only those fields and set the movement goal or the face target again. An action
 * returns 1 when it is finished and 0 to be called again, and several never finish by themselves.
 * The scratch fields are shared storage: scratchLocator holds a gizmo, a locator or a game object
 * depending on the action, so each action must read back the type it stored. Most of the work goes
 * through small helpers for goals, stored points, arrival, waiting and heading words.
 */
#include "game/aiactions/MoveActions.h"

#include "davade/qocore/qostr.h"
#include "davade/qomath/qorand.h"
#include "davade/qomath/qoxform.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "dovidaz/ai/AIPlugs.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/NavKeeper.h"
#include "dovidaz/ai/RouteLookups.h"
#include "game/ai/AIGameHooks.h"
#include "game/ai/LevelScriptArgs.h"
#include "game/ai/TaskSeams.h"
#include "game/aiactions/AIActionArgs.h"
#include "game/characters/CharAIFrame.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharGround.h"
#include "game/characters/CharPlacement.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/GameObjects.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/GameCamera.h"
#include "game/flow/GroundHooks.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/GizmoGrapple.h"
#include "game/gizmos/GizFind.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/gizmomanager.h"
#include "game/maths/gameprobe.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// The last sign drawn for "rand_turn_dir", -1 or 1; it stays 0 until the first draw.
constinit int32_t AIActions_LastTurnDirection = 0;

namespace {

constexpr int32_t kMvNameSize = 64;
constexpr float kMvArrivalSlack = 0.1f;
constexpr float kMvDefaultWait = 0.01f;
constexpr float kMvForwardReach = 10.0f;
constexpr float kMvForwardRange = 0.01f;
constexpr float kMvStoredRange = 0.2f;
// The cosine of about 18 degrees: a character turned that close to its target counts as facing it.
constexpr float kMvFacingDot = 0.95f;
constexpr float kMvDefaultTurnTime = 1.0f;
constexpr float kMvRiderSlack = 0.5f;
constexpr float kMvCatchUpRange = 0.01f;
constexpr float kMvPartyFollowBase = 1.5f;
constexpr float kMvPartyFollowStep = 0.75f;
constexpr int32_t kMvQuarterTurn = 0x4000;
// A full turn is 65536 units, so 182 units are about one degree to either side.
constexpr int32_t kMvWithinLow = -182, kMvWithinHigh = 181;
constexpr uint8_t kMvGaitWalk = 1;
constexpr uint8_t kMvLightUpKind = 15, kMvLightUpParam = 50;
constexpr uint32_t kMvWalkingBackwards = 1u << 21;  // behaviour word B
constexpr uint32_t kMvRacingA = 1u << 20;           // behaviour word A: racing
constexpr uint32_t kMvRacingC = 1u << 26;           // behaviour word C: at its route's speed
constexpr float kMvRaceDistance = 10.0f;
constexpr float kMvRaceCatchUp = 0.1f;
constexpr float kMvRaceAhead = 10.0f;
constexpr uint8_t kMvGrappleKind = 1;
// Being squared, 0.1 stands for a distance of about 0.32 units.
constexpr float kMvGrappleReach = 0.1f;  // squared XZ distance from the jump-off point
constexpr float kMvZipHeight = 3.0f;
constexpr float kMvZipPointRise = 0.5f;
constexpr int32_t kMvZipAnim = 42;

// The word flags of the go-to actions (kept in the scratch word).
enum : uint16_t {
    kMvOnGround = 0x1,
    kMvXZ = 0x2,
    kMvFaceOpponent = 0x4,
    kMvIgnorePath = 0x8,
    kMvMustReach = 0x10,
    kMvJump = 0x20,
    kMvFaceCamera = 0x40,
    kMvLocatorRadius = 0x80,
    kMvIndefinite = 0x100,
    kMvNearestOpponent = 0x200,
};
// The follow flags.
enum : uint8_t {
    kMvOffPath = 0x1,
    kMvIgnoreRadius = 0x2,
};
// FollowPlayer's second flags.
enum : uint8_t {
    kMvHoldSpecial = 0x1,
    kMvLightUp = 0x2,
    kMvFaceCam = 0x4,
    kMvChosePlayer2 = 0x8,
};

GameObject* Mv_own(AICreature* creature) { return AIActionArgs_Own(creature); }

// True when the word named a gait, which is then stored in the creature. Callers test this first,
// so that a gait word does not reach their last branch and get read as a number. Without the
// host's hook no word is a gait.
bool Mv_gait(AICreature* creature, const char* word) {
    return creature && AIHost_MoveModeWord && AIHost_MoveModeWord(word, &creature->moveMode);
}

float Mv_eval(AIScriptInst* instance, AICreature* creature, const char* text) {
    return AIActionArgs_Number(instance, creature, text);
}

// The unit vector of a 16-bit yaw, with yaw 0 along +Z.
QoVec Mv_dir(int32_t yaw) {
    const QoVec forward = {0.0f, 0.0f, 1.0f};
    QoVec out;
    QoVecRotateY(&out, &forward, yaw);
    return out;
}

QoVec Mv_add(const QoVec& a, const QoVec& b, float s = 1.0f) {
    return {a.x + b.x * s, a.y + b.y * s, a.z + b.z * s};
}

// Points kept in the scratch words: slot 0 the goal point the character is
// made to face, slot 1 a second point (a destination).
float* Mv_slot(AIScriptInst* instance, int32_t slot) {
    // Each slot takes four work floats: slot 0 is work[0] to work[3], slot 1 is work[4] to
    // work[7].
    return reinterpret_cast<float*>(&instance->work[slot * 4]);
}
void Mv_store(AIScriptInst* instance, int32_t slot, const QoVec& p) {
    float* out = Mv_slot(instance, slot);
    out[0] = p.x;
    out[1] = p.y;
    out[2] = p.z;
    out[3] = 1.0f;
}
void Mv_faceSlot(AICreature* creature, AIScriptInst* instance, int32_t slot) {
    // The creature keeps a pointer into the instance, not a copy, so a later Mv_store to the same
    // slot moves the point it faces.
    creature->faceTarget = Mv_slot(instance, slot);
}

// The movement goal: the point, the target radius, the mode, the goal range,
// the goal node and the body to go to.
void Mv_goal(AICreature* creature, const QoVec& point, float radius, int32_t mode, float range,
             ConvexNode* node = nullptr, AIBody* target = nullptr) {
    const VuVec p(point);
    AICreature_SetMoveTarget(creature, &p, 0.0f, nullptr, mode, radius, node, target);
    // The range replaces the creature's goal range, which Mv_arrived reads. Callers that want to
    // keep the range they have pass creature->goalRange back in.
    creature->goalRange = range;
}

// The result is squared, so callers compare it with squared ranges. With xz the height is left
// out.
float Mv_distSq(const QoVec& a, const QoVec& b, bool xz) {
    const float dx = a.x - b.x, dy = xz ? 0.0f : a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// Within goal range + 0.1 + the character's speed × dt of the point.
bool Mv_arrived(const AICreature* creature, const GameObject* c, const QoVec& point, bool xz,
                float dt) {
    // The speed term covers the step of this frame, so a fast character cannot keep stepping over
    // the point. Range 0.5, speed 3 and dt 0.1 give 0.5 + 0.1 + 0.3 = 0.9, compared as 0.81.
    const float r = creature->goalRange + kMvArrivalSlack + c->speed * dt;
    return Mv_distSq(creature->position, point, xz) < r * r;
}

struct MvWait {
    float wait = 0.0f, minTime = 0.0f, maxTime = 0.0f;
};
// True when the word was one of the three wait words, so the caller can skip its other tests. The
// values are only gathered here; Mv_chosenWait decides between them.
bool Mv_waitWord(AIScriptInst* instance, AICreature* creature, const char* w, MvWait* wait) {
    const char* v = nullptr;
    if ((v = AIActionArgs_ValueAfterKey(w, "waittime")))
        wait->wait = Mv_eval(instance, creature, v);
    else if ((v = AIActionArgs_ValueAfterKey(w, "mintime")))
        wait->minTime = Mv_eval(instance, creature, v);
    else if ((v = AIActionArgs_ValueAfterKey(w, "maxtime")))
        wait->maxTime = Mv_eval(instance, creature, v);
    else
        return false;
    return true;
}
// A fixed wait wins over the random one, and a "waittime" of 0 counts as not given. With minimum
// 1, maximum 3 and a draw of 0.25 the wait is 1.5. A minimum without a larger maximum gives the
// default 0.01.
float Mv_chosenWait(const MvWait& w) {
    if (w.wait != 0.0f)
        return w.wait;
    return w.minTime < w.maxTime ? w.minTime + QoRandFloat() * (w.maxTime - w.minTime)
                                 : kMvDefaultWait;
}
// After arrival: 1 once the wait has run out, else the wait counts down.
int32_t Mv_waitOut(AIScriptInst* instance, float dt) {
    // The call that brings the timer to 0 still returns 0, so the end comes one call later.
    // Callers come here only while the character is in range: if it is pushed away, the count
    // pauses and does not start again.
    if (instance->actionTimer <= 0.0f)
        return 1;
    instance->actionTimer -= dt;
    if (instance->actionTimer < 0.0f)
        instance->actionTimer = 0.0f;
    return 0;
}

// The yaw of the character's spawn record, when the AI system placed it.
bool Mv_spawnFacing(AISys* sys, const GameObject* c, int32_t* yaw) {
    // Index 255 marks a character without a spawn record. On false the yaw is left unwritten, so
    // the caller keeps its own.
    if (c->ai.placementIndex == 255)
        return false;
    const AICREATURE* spawn = AISys_GetLocatorByIndex(sys, c->ai.placementIndex);
    if (!spawn)
        return false;
    *yaw = spawn->yaw;
    return true;
}

// The heading words "roty=original", "roty=" and "plus=": true when the
// word was one.
bool Mv_headingWord(AISys* sys, AIScriptInst* instance, AICreature* creature, const GameObject* c,
                    const char* w, int32_t* heading) {
    const char* v = nullptr;
    // This must come before the plain "roty=" test, which would read "original" as a number.
    // Without a spawn record the heading stays, but the word still counts as used.
    if (QoStrIStr(w, "roty=original")) {
        int32_t yaw = 0;
        if (Mv_spawnFacing(sys, c, &yaw))
            *heading = yaw;
    } else if ((v = LevelScriptArgs_Value(w, "roty="))) {
        *heading = MoveActions_Degrees(Mv_eval(instance, creature, v));
    } else if ((v = LevelScriptArgs_Value(w, "plus="))) {
        *heading = (*heading + MoveActions_Degrees(Mv_eval(instance, creature, v))) & 0xFFFF;
    } else {
        return false;
    }
    return true;
}

// A null name is allowed and finds nothing, which callers use when a key came without a value. The
// same holds when no world or no gizmo set is present.
GIZMO* Mv_findGizmo(const char* name, bool objectOnly) {
    GizmoSet* set = WorldInfo_Current ? WorldInfo_Current->gizmos : nullptr;
    if (!set || !name)
        return nullptr;
    return objectOnly ? Gizmos_FindObjectByName(set, -1, name) : Gizmos_FindByName(set, -1, name);
}
const QoVec* Mv_gizmoPos(GIZMO* g) { return g ? Gizmo_GetPosition(g) : nullptr; }
// A grapple's hook point; the position of any other gizmo.
const QoVec* Mv_grapplePoint(GIZMO* g) {
    if (const GizmoGrapple* grapple = GizmoGrapple_From(g))
        return &grapple->hookPoint;
    return Mv_gizmoPos(g);
}
// The cast to GizmoBase is made only when classFlag is set; any other gizmo, and null, counts as
// yaw 0.
int32_t Mv_gizmoYaw(GIZMO* g) { return g && g->classFlag ? static_cast<GizmoBase*>(g)->angleY : 0; }

// Points at the opponent's live body position, so a face target set from it follows the opponent
// without being set again. Null without an opponent or its body.
const QoVec* Mv_opponentPos(const AICreature* creature) {
    const AICreature* o = creature->opponent;
    return o && o->body ? &o->body->position : nullptr;
}

// Sets both the held and the pressed bit, as a fresh press of the button would.
void Mv_pressJump(GameObject* c) {
    if (c->input) {
        c->input->held |= kPadInputJump;
        c->input->pressed |= kPadInputJump;
    }
}

// The character's route target from a point, in a level that runs on AI
// routes (elsewhere the point itself).
QoVec Mv_routeTarget(AISys* sys, const QoVec& from) {
    QoVec target = from;
    const void* facing = nullptr;
    if (sys && sys->pathMode)
        AISys_RouteTargetFrom(sys, &from, &facing, &target, nullptr);
    return target;
}

// The party's follow distance for a player slot.
float Mv_partyFollowDistance(int32_t slot) {
    // Slots 0, 1 and 2 give 1.5, 2.25 and 3.0, so party members line up behind one another and do
    // not crowd one spot. A negative slot counts as 0.
    return kMvPartyFollowBase + kMvPartyFollowStep * float(slot < 0 ? 0 : slot);
}

// The goal towards another character: straight at it with "can_go_off_path",
// else along the graph to its route point (its position outside route mode);
// its radius (0 with "ignore_radius"), the goal range, the body to go to.
void Mv_moveTowards(AISys* sys, AICreature* creature, GameObject* other, uint8_t flags,
                    float range) {
    AIBody* body = other->ai.body;
    const float radius = (flags & kMvIgnoreRadius) ? 0.0f : other->radius;
    if (flags & kMvOffPath)
        Mv_goal(creature, other->pos, radius, 7, range, nullptr, body);
    else if (sys && sys->pathMode)
        Mv_goal(creature, other->ai.routePoint, radius, 1, range, nullptr, body);
    else
        Mv_goal(creature, other->pos, radius, 1, range, nullptr, body);
}

// "%s_%d" with the player slot, "%s_%s" with the character's name, "%s_%d"
// with a random number below n, else the name itself.
const char* Mv_charName(const GameObject* c) {
    return c->type && c->type->fileName ? c->type->fileName : c->name;
}

struct MvNaming {
    bool personal = false, indexed = false;
    int32_t random = 0;
};
void Mv_locatorName(const GameObject* c, const MvNaming& n, const char* base,
                    char (&out)[kMvNameSize]) {
    // The suffixes exclude one another, in the order index, name, random. "indexed" on a character
    // without a player slot falls through to the next one. With slot 1 the base "start" gives
    // "start_1"; with random 3 it gives "start_0", "start_1" or "start_2".
    if (n.indexed && c->playerIndex >= 0)
        std::snprintf(out, sizeof out, "%s_%d", base, int(c->playerIndex));
    else if (n.personal && Mv_charName(c))
        std::snprintf(out, sizeof out, "%s_%s", base, Mv_charName(c));
    else if (n.random != 0)
        std::snprintf(out, sizeof out, "%s_%d", base,
                      int(QoRandMinStd(nullptr) % (n.random < 0 ? -n.random : n.random)));
    else
        std::snprintf(out, sizeof out, "%s", base);
}

// The radius of a locator of the level's AI manager (0 for a loaded record).
float Mv_locatorRadius(AISys* sys, const AILOCATOR* l) {
    if (!sys || !sys->manager || !l)
        return 0.0f;
    // Records are matched by address, not by name, so a copy of a locator finds no radius.
    for (AIConvexLocator* m = sys->manager->locators.Head(); m; m = m->Next())
        if (static_cast<const AILOCATOR*>(m) == l)
            return m->radius;
    return 0.0f;
}

// A character without type data has top speed 0.
float Mv_topSpeed(const GameObject* c) {
    const CharTypeData* data = c->type ? CharType_Data(c->type) : nullptr;
    return data ? data->runSpeed : 0.0f;
}

// The position's sideways offset from the path point: the x of the offset
// turned back by the path's yaw.
float Mv_sideOffset(const QoVec& at, const RacePathPoint& p) {
    const QoVec off = {at.x - p.point.x, at.y - p.point.y, at.z - p.point.z};
    QoVec back;
    QoVecRotateY(&back, &off, -p.yaw);
    return back.x;
}

}  // namespace

// Turns whole degrees into 16-bit angle units. The fraction is dropped first, so 90.9 counts as 90
// and gives 16384; 450 gives 81920, which the mask brings back to 16384.
int32_t MoveActions_Degrees(float degrees) {
    // Written as a negated range so that NaN fails it too; the conversion to int32_t below is
    // defined only for values that fit.
    if (!(degrees > -2147483520.0f && degrees < 2147483520.0f))
        return 0;
    const uint16_t low = uint16_t(int32_t(degrees));
    return int32_t(int64_t(float(low) * 182.04445f) & 0xFFFF);
}

// Walks in a fixed direction and never finishes by itself. The direction is worked out on the
// first call and kept in scratchWord, so later turns of the character do not bend its way.
int32_t AIAction_MoveForward(AISys* sys, AIScriptInst* instance, AICreature* creature, char** words,
                             int32_t count, int32_t firstCall, float) {
    GameObject* c = Mv_own(creature);
    if (!CurrentPlayerChar[0] || !c || !instance)
        return 0;
    if (firstCall) {
        // Starts from the character's current heading, so with no heading word the turn is
        // relative to where it faces now.
        int32_t heading = c->heading;
        float minTurn = 0.0f, maxTurn = 0.0f, turn = 0.0f;
        bool randomDir = false, haveMax = false;
        for (int32_t i = 0; i < count; ++i) {
            const char* w = LevelScriptArgs_Word(words, i);
            const char* v = nullptr;
            if (Mv_gait(creature, w) || Mv_headingWord(sys, instance, creature, c, w, &heading))
                continue;
            if ((v = AIActionArgs_ValueAfterKey(w, "min_turn")))
                minTurn = Mv_eval(instance, creature, v);
            else if ((v = AIActionArgs_ValueAfterKey(w, "max_turn"))) {
                maxTurn = Mv_eval(instance, creature, v);
                haveMax = true;
            } else if (QoStrIStr(w, "rand_turn_dir"))
                randomDir = true;
            else if ((v = AIActionArgs_ValueAfterKey(w, "turn")))
                turn = Mv_eval(instance, creature, v);
        }
        // The turn: a random one between the minimum and the maximum when a
        // maximum is given, else the fixed one; negated at random on asking.
        float degrees = haveMax ? minTurn + QoRandFloat() * (maxTurn - minTurn) : turn;
        if (randomDir) {
            AIActions_LastTurnDirection = QoRandFloat() < 0.5f ? -1 : 1;
            degrees *= float(AIActions_LastTurnDirection);
        }
        // The size is converted and the sign put back afterwards, because MoveActions_Degrees
        // works on the low 16 bits of the degrees. A turn of -90 gives -16384, and from heading 0
        // the mask makes that 49152.
        const int32_t angle =
            degrees < 0.0f ? -MoveActions_Degrees(-degrees) : MoveActions_Degrees(degrees);
        instance->scratchWord = uint16_t((heading + angle) & 0xFFFF);
    }
    // When the AI system has a manager but the character is in no area, no goal is set this time;
    // the direction is kept and the next call tries again.
    if (sys && sys->manager && !c->ai.area)
        return 0;
    // The goal is measured from the present position on each call, so it stays 10 units ahead and
    // is not reached.
    const QoVec to = Mv_add(c->pos, Mv_dir(instance->scratchWord), kMvForwardReach);
    Mv_goal(creature, to, 0.0f, 7, kMvForwardRange);
    return 0;
}

// Faces a fixed heading. With "time=" it lasts that long, whether or not the turn is done; without
// it, it ends once the character is within about a degree.
int32_t AIAction_FaceDirection(AISys* sys, AIScriptInst* instance, AICreature* creature,
                               char** words, int32_t count, int32_t firstCall, float dt) {
    GameObject* c = Mv_own(creature);
    if (!c || !instance)
        return 1;
    if (firstCall) {
        // The heading starts at 0, not at the character's own, so "plus=90" alone means the
        // absolute heading 90.
        int32_t heading = 0;
        float time = 0.0f;
        for (int32_t i = 0; i < count; ++i) {
            const char* w = LevelScriptArgs_Word(words, i);
            const char* v = nullptr;
            if (Mv_headingWord(sys, instance, creature, c, w, &heading))
                continue;
            if ((v = LevelScriptArgs_Value(w, "time=")))
                time = Mv_eval(instance, creature, v);
        }
        instance->scratchWord = uint16_t(heading);
        instance->actionTimer = time;
    }
    // The faced point lies one unit from the character and is stored again on each call; otherwise
    // the direction would change as the character moves.
    Mv_store(instance, 0, Mv_add(c->pos, Mv_dir(instance->scratchWord)));
    Mv_faceSlot(creature, instance, 0);
    if (instance->actionTimer > 0.0f) {
        instance->actionTimer -= dt;
        if (instance->actionTimer <= 0.0f) {
            instance->actionTimer = 0.0f;
            return 1;
        }
        return 0;
    }
    // Cutting the difference to a signed 16-bit value gives the shorter way round: wanted 0x0010
    // with heading 0xFFF0 gives 32, not -65504.
    const int32_t off = int16_t(uint16_t(instance->scratchWord - c->heading));
    return off >= kMvWithinLow && off <= kMvWithinHigh ? 1 : 0;
}

// Turns towards a target until the character faces it within about 18 degrees or the time is up,
// whichever comes first. A word that matches no key is read as the time, and 0 means the default
// of one second.
int32_t AIAction_TurnToFaceOpponent(AISys*, AIScriptInst* instance, AICreature* creature,
                                    char** words, int32_t count, int32_t firstCall, float dt) {
    GameObject* c = Mv_own(creature);
    if (!c || !instance)
        return 1;
    if (firstCall) {
        instance->scratchLocator = nullptr;
        instance->scratchWord = 0;
        instance->scratchFloat = 0.0f;
        float time = 0.0f;
        for (int32_t i = 0; i < count; ++i) {
            const char* w = LevelScriptArgs_Word(words, i);
            const char* v = nullptr;
            if (QoStrIStr(w, "speed")) {
                // "speed" without a value counts as 0, which leaves the faced point straight
                // ahead, so that no turn comes from it.
                v = LevelScriptArgs_Value(w, "speed=");
                instance->scratchFloat = v ? Mv_eval(instance, creature, v) : 0.0f;
            } else if (AIActionArgs_Is(w, "nearest_opponent"))
                instance->scratchWord |= kMvNearestOpponent;
            else if (QoStrIStr(w, "turret")) {
                v = LevelScriptArgs_Value(w, "turret=");
                if (GIZMO* g = Mv_findGizmo(v, false))
                    instance->scratchLocator = g;
            } else
                time = Mv_eval(instance, creature, w);
        }
        instance->actionTimer = time == 0.0f ? kMvDefaultTurnTime : time;
    }
    // The target is chosen anew on each call: the nearest opponent if asked for and present, then
    // the turret, then the creature's opponent. With none, the action waits and its timer does not
    // run.
    const QoVec* target = nullptr;
    if ((instance->scratchWord & kMvNearestOpponent) && creature->nearestOpponent &&
        creature->nearestOpponent->body)
        target = &creature->nearestOpponent->body->position;
    else if (instance->scratchLocator)
        target = Mv_gizmoPos(static_cast<GIZMO*>(instance->scratchLocator));
    else
        target = Mv_opponentPos(creature);
    if (!target)
        return 0;
    QoVec to = {target->x - c->pos.x, 0.0f, target->z - c->pos.z};
    // Right above or below the target the direction stays zero and the facing test cannot pass;
    // the timer then ends the action.
    const float len = std::sqrt(to.x * to.x + to.z * to.z);
    if (len > 0.0f)
        to = {to.x / len, 0.0f, to.z / len};
    const QoVec facing = Mv_dir(c->heading);
    if (to.x * facing.x + to.z * facing.z >= kMvFacingDot)
        return 1;
    // The speed weighs the direction to the target against the present facing. Facing +Z with the
    // target at +X, speed 1 puts the point 45 degrees to the side, and a higher speed puts it
    // nearer to the target.
    QoVec goal = Mv_add(Mv_add(c->pos, to, instance->scratchFloat), facing);
    goal.y = target->y;
    Mv_store(instance, 0, goal);
    Mv_faceSlot(creature, instance, 0);
    if (instance->actionTimer > 0.0f)
        instance->actionTimer -= dt;
    if (instance->actionTimer <= 0.0f) {
        instance->actionTimer = 0.0f;
        return 1;
    }
    return 0;
}

// Faces a gizmo, by default the character's own. It finishes in the call that sets the face
// target; with "indefinite" it goes on and stores the position each time, so a moving gizmo is
// followed. While the gizmo has no position it waits.
int32_t AIAction_FaceGizmo(AISys*, AIScriptInst* instance, AICreature* creature, char** words,
                           int32_t count, int32_t firstCall, float) {
    GameObject* c = Mv_own(creature);
    if (!c || !c->self || !instance)
        return 1;
    if (firstCall) {
        GIZMO* target = c->self->myGizmo;
        instance->scratchWord = 0;
        for (int32_t i = 0; i < count; ++i) {
            const char* w = LevelScriptArgs_Word(words, i);
            const char* v = nullptr;
            if ((v = LevelScriptArgs_Value(w, "name="))) {
                // A name that is not found leaves the target chosen before it.
                if (GIZMO* g = Mv_findGizmo(v, false))
                    target = g;
            } else if (QoStrIStr(w, "my_gizmo"))
                target = c->self->myGizmo;
            else if (QoStrIStr(w, "indefinite"))
                instance->scratchWord |= kMvIndefinite;
        }
        instance->scratchLocator = target;
    }
    const QoVec* at = Mv_gizmoPos(static_cast<GIZMO*>(instance->scratchLocator));
    if (!at)
        return 0;
    Mv_store(instance, 0, *at);
    Mv_faceSlot(creature, instance, 0);
    return (instance->scratchWord & kMvIndefinite) ? 0 : 1;
}

// Walks to a gizmo and waits there. The first call only reads the words and sets the goal; arrival
// is tested from the second call on.
int32_t AIAction_GoToGizmo(AISys*, AIScriptInst* instance, AICreature* creature, char** words,
                           int32_t count, int32_t firstCall, float dt) {
    GameObject* c = Mv_own(creature);
    if (!c || !c->self || !instance)
        return 1;
    // A reference into the instance, so flags set on the first call are there on later ones.
    uint16_t& flags = instance->scratchWord;
    if (firstCall) {
        GIZMO* target = c->myGizmo;
        flags = 0;
        MvWait wait;
        for (int32_t i = 0; i < count; ++i) {
            const char* w = LevelScriptArgs_Word(words, i);
            const char* v = nullptr;
            if (Mv_gait(creature, w))
                continue;
            const bool teleport = QoStrIStr(w, "teleport") != nullptr;
            if (teleport || QoStrIStr(w, "name")) {
                // The name is the next word, not part of this one, so the index moves past it and
                // the loop does not read it as an option.
                if (i + 1 < count)
                    if (GIZMO* g = Mv_findGizmo(LevelScriptArgs_Word(words, ++i), true))
                        target = g;
                if (teleport) {
                    // Warps to the target known so far and ends the action; the words after it are
                    // not read. If the name was not found, that target is the default gizmo.
                    if (const QoVec* at = Mv_gizmoPos(target))
                        Char_Warp(c, at);
                    return 1;
                }
            } else if (Mv_waitWord(instance, creature, w, &wait)) {
            } else if ((v = AIActionArgs_ValueAfterKey(w, "goalrange")))
                creature->goalRange = Mv_eval(instance, creature, v);
            else if (AIActionArgs_Is(w, "on_ground"))
                flags |= kMvOnGround;
            else if (AIActionArgs_Is(w, "xz_rangecheck"))
                flags |= kMvXZ;
            else if (AIActionArgs_Is(w, "face_opponent"))
                flags |= kMvFaceOpponent;
            else if (AIActionArgs_Is(w, "ignore_path"))
                flags |= kMvIgnorePath;
            else if (AIActionArgs_Is(w, "must_reach_destination"))
                flags |= kMvMustReach;
            else if (AIActionArgs_Is(w, "jump"))
                flags |= kMvJump;
            else
                creature->goalRange = Mv_eval(instance, creature, w);
        }
        instance->actionTimer = Mv_chosenWait(wait);
        instance->scratchLocator = target;
        const QoVec* at = Mv_gizmoPos(target);
        if (!at)
            return 1;
        Mv_goal(creature, *at, 0.0f, (flags & kMvIgnorePath) ? 7 : 1, creature->goalRange);
        // One unit from the gizmo along its yaw: a character that has arrived and faces this point
        // looks the way the gizmo does.
        Mv_store(instance, 0, Mv_add(*at, Mv_dir(Mv_gizmoYaw(target))));
        return 0;
    }
    GIZMO* target = static_cast<GIZMO*>(instance->scratchLocator);
    const QoVec* at = Mv_gizmoPos(target);
    if (!at)
        return 1;
    if (flags & kMvJump)
        Mv_pressJump(c);
    // Set again on each call from the gizmo's current position, so the goal moves with it.
    Mv_goal(creature, *at, 0.0f, (flags & kMvIgnorePath) ? 7 : 1, creature->goalRange);
    const QoVec* opponent = (flags & kMvFaceOpponent) ? Mv_opponentPos(creature) : nullptr;
    if (opponent)
        creature->faceTarget = const_cast<QoVec*>(opponent);
    // With "on_ground" arrival does not count in the air, so a character jumping over the spot
    // neither finishes nor uses up its wait.
    if ((flags & kMvOnGround) && !AIGame_CharOnGround(c))
        return 0;
    if (Mv_arrived(creature, c, *at, (flags & kMvXZ) != 0, dt)) {
        if (!opponent)
            Mv_faceSlot(creature, instance, 0);
        return Mv_waitOut(instance, dt);
    }
    // The last resort of "must_reach_destination": when the path is blocked the character is moved
    // there directly. If that fails, the action carries on walking.
    if ((flags & kMvMustReach) && (creature->aiFlags & kAIFlagPathBlocked) &&
        AIGame_MoveCharTo(c, at))
        return 1;
    return 0;
}

// Remembers a position for GoToStoredPos. With "origin" it is that of the spawn record, and a
// character without such a record keeps what it had stored.
int32_t AIAction_StorePos(AISys* sys, AIScriptInst*, AICreature* creature, char** words,
                          int32_t count, int32_t firstCall, float) {
    GameObject* c = Mv_own(creature);
    if (!c || !firstCall)
        return 1;
    if (LevelScriptArgs_HasWord(words, count, "origin")) {
        if (c->ai.placementIndex != 255)
            if (const AICREATURE* spawn = AISys_GetLocatorByIndex(sys, c->ai.placementIndex))
                c->storedPos = spawn->position;
        return 1;
    }
    // A last safe position of exactly (0, 0, 0) counts as not set, and the current position is
    // taken in its place.
    c->storedPos = c->lastSafePos.x != 0.0f || c->lastSafePos.y != 0.0f || c->lastSafePos.z != 0.0f
                       ? c->lastSafePos
                       : c->pos;
    return 1;
}

// Walks back to the stored position, then faces the heading given by the words and waits. Arrival
// is already tested on the first call, so a character standing there goes straight to the wait.
int32_t AIAction_GoToStoredPos(AISys* sys, AIScriptInst* instance, AICreature* creature,
                               char** words, int32_t count, int32_t firstCall, float dt) {
    GameObject* c = Mv_own(creature);
    if (!c || !instance)
        return 1;
    if (firstCall) {
        creature->goalRange = kMvStoredRange;
        instance->scratchCounters[1] = 0;
        Mv_store(instance, 1, Mv_routeTarget(sys, c->storedPos));
        MvWait wait;
        int32_t heading = 0;
        for (int32_t i = 0; i < count; ++i) {
            const char* w = LevelScriptArgs_Word(words, i);
            const char* v = nullptr;
            if (Mv_gait(creature, w) || Mv_waitWord(instance, creature, w, &wait) ||
                Mv_headingWord(sys, instance, creature, c, w, &heading))
                continue;
            if ((v = LevelScriptArgs_Value(w, "goalrange=")))
                creature->goalRange = Mv_eval(instance, creature, v);
            else if (AIActionArgs_Is(w, "xz_rangecheck"))
                instance->scratchCounters[1] = 1;
            else
                creature->goalRange = Mv_eval(instance, creature, w);
        }
        instance->actionTimer = Mv_chosenWait(wait);
        // The heading starts at 0 and applies at the stored position: the point lies one unit from
        // it that way.
        Mv_store(instance, 0, Mv_add(c->storedPos, Mv_dir(heading)));
    }
    const float range = creature->goalRange;
    Mv_goal(creature, c->storedPos, 0.0f, 1, range);
    if (!Mv_arrived(creature, c, c->storedPos, instance->scratchCounters[1] != 0, dt))
        return 0;
    Mv_faceSlot(creature, instance, 0);
    return Mv_waitOut(instance, dt);
}

// Picks the nearest vehicle once, on the first call, and keeps it as the centre of its goal from
// then on, even if another comes closer. It does not finish by itself.
int32_t AIAction_MoveAwayFromNearestVehicle(AISys*, AIScriptInst* instance, AICreature* creature,
                                            char** words, int32_t count, int32_t firstCall, float) {
    GameObject* c = Mv_own(creature);
    if (!c || !instance)
        return 1;
    if (firstCall) {
        instance->scratchWord = 0;
        for (int32_t i = 0; i < count; ++i) {
            const char* w = LevelScriptArgs_Word(words, i);
            if (Mv_gait(creature, w))
                continue;
            if (AIActionArgs_Is(w, "face"))
                instance->scratchWord |= kMvFaceOpponent;
            else
                creature->goalRange = Mv_eval(instance, creature, w);
        }
        GameObject* best = nullptr;
        float bestSq = 0.0f;
        for (int32_t i = 0; GameObjects && i < NumGameObjects; ++i) {
            GameObject* o = &GameObjects[i];
            // Only live, active characters of a vehicle type count, and not the character itself.
            if (o == c || !(o->charFlags & kCharFlagInUse) || !(o->charFlags & kCharFlagActive) ||
                o->deadKind || !o->vehicleType)
                continue;
            const float dSq = Mv_distSq(o->pos, c->pos, true);
            // With equal distances the earlier object in the array stays chosen.
            if (!best || dSq < bestSq)
                best = o, bestSq = dSq;
        }
        instance->scratchLocator = best;
    }
    GameObject* vehicle = static_cast<GameObject*>(instance->scratchLocator);
    if (vehicle) {
        Mv_goal(creature, vehicle->pos, 0.0f, 2, creature->goalRange);
        // Points straight at the vehicle's position, so the facing follows it as it drives.
        if (instance->scratchWord & kMvFaceOpponent)
            creature->faceTarget = &vehicle->pos;
    }
    return 0;
}

// Walks to a locator, by default the one the instance holds, and waits there. In route mode it
// finishes at once when the creature has no path. As in AIAction_GoToGizmo, arrival is tested from
// the second call on.
int32_t AIAction_GoToLocator(AISys* sys, AIScriptInst* instance, AICreature* creature, char** words,
                             int32_t count, int32_t firstCall, float dt) {
    GameObject* c = Mv_own(creature);
    if (!c || !c->self || !instance || (sys && sys->pathMode && !creature->path.path))
        return 1;
    uint16_t& flags = instance->scratchWord;
    if (firstCall) {
        const AILOCATOR* target = instance->locator;
        flags = 0;
        instance->scratchIndex = 0;
        MvNaming naming;
        MvWait wait;
        for (int32_t i = 0; i < count; ++i) {
            const char* w = LevelScriptArgs_Word(words, i);
            const char* v = nullptr;
            if (Mv_gait(creature, w))
                continue;
            const bool teleport = QoStrIStr(w, "teleport") != nullptr;
            if (teleport || QoStrIStr(w, "name")) {
                if (i + 1 < count) {
                    char name[kMvNameSize];
                    // The name is built here, so "personal", "indexed" and "random" only affect a
                    // name that comes after them.
                    Mv_locatorName(c, naming, LevelScriptArgs_Word(words, ++i), name);
                    target = AISys_GetLocatorPos(sys, name);
                }
                if (teleport) {
                    if (target)
                        Char_Warp(c, &target->position);
                    return 1;
                }
            } else if (AIActionArgs_Is(w, "personal") || QoStrIStr(w, "personal"))
                naming.personal = true;
            else if (QoStrIStr(w, "indexed"))
                naming.indexed = true;
            else if ((v = AIActionArgs_ValueAfterKey(w, "random"))) {
                const float n = Mv_eval(instance, creature, v);
                // The bounds keep the conversion to int defined; a number outside them, or NaN,
                // gives 0, which means no random suffix.
                naming.random = n > -65536.0f && n < 65536.0f ? int32_t(n) : 0;
            } else if (Mv_waitWord(instance, creature, w, &wait)) {
            } else if (QoStrIStr(w, "goalrange=locator_radius"))
                flags |= kMvLocatorRadius;
            else if ((v = AIActionArgs_ValueAfterKey(w, "goalrange")))
                creature->goalRange = Mv_eval(instance, creature, v);
            else if (AIActionArgs_Is(w, "on_ground"))
                flags |= kMvOnGround;
            else if (AIActionArgs_Is(w, "xz_rangecheck"))
                flags |= kMvXZ;
            else if (AIActionArgs_Is(w, "face_opponent"))
                flags |= kMvFaceOpponent;
            else if (AIActionArgs_Is(w, "face_camera"))
                flags |= kMvFaceCamera;
            else if (AIActionArgs_Is(w, "ignore_path"))
                flags |= kMvIgnorePath;
            else if (AIActionArgs_Is(w, "must_reach_destination"))
                flags |= kMvMustReach;
            else if (AIActionArgs_Is(w, "jump"))
                flags |= kMvJump;
            else
                creature->goalRange = Mv_eval(instance, creature, w);
        }
        instance->actionTimer = Mv_chosenWait(wait);
        instance->scratchLocator = const_cast<AILOCATOR*>(target);
        if (!target)
            return 1;
        Mv_goal(creature, target->position, 0.0f, (flags & kMvIgnorePath) ? 7 : 1,
                creature->goalRange);
        Mv_store(instance, 0, Mv_add(target->position, Mv_dir(target->yaw)));
        // Must follow Mv_goal, which writes the goal range itself and would undo the locator's
        // radius. Later calls pass the range on unchanged.
        if (flags & kMvLocatorRadius)
            creature->goalRange = Mv_locatorRadius(sys, target);
        return 0;
    }
    const AILOCATOR* target = static_cast<const AILOCATOR*>(instance->scratchLocator);
    if (!target)
        return 1;
    QoVec point = target->position;
    // Taking the character's own height makes the goal level with it, so a locator set above or
    // below the floor can still be reached.
    if (flags & kMvXZ)
        point.y = c->pos.y;
    Mv_store(instance, 1, point);
    if (flags & kMvJump)
        Mv_pressJump(c);
    Mv_goal(creature, point, 0.0f, (flags & kMvIgnorePath) ? 7 : 1, creature->goalRange);
    const QoVec* opponent = (flags & kMvFaceOpponent) ? Mv_opponentPos(creature) : nullptr;
    if (opponent)
        creature->faceTarget = const_cast<QoVec*>(opponent);
    else if (flags & kMvFaceCamera)
        creature->faceTarget = &GameCam_Main.eye;
    if ((flags & kMvOnGround) && !AIGame_CharOnGround(c))
        return 0;
    if (Mv_arrived(creature, c, target->position, (flags & kMvXZ) != 0, dt)) {
        if (!opponent)
            Mv_faceSlot(creature, instance, 1);
        return Mv_waitOut(instance, dt);
    }
    if ((flags & kMvMustReach) && (creature->aiFlags & kAIFlagPathBlocked) &&
        AIGame_MoveCharTo(c, &target->position))
        return 1;
    return 0;
}

// Circles a locator and goes on until the script moves away from it; it finishes only when there
// is no locator. A word that matches no key is the circle's radius.
int32_t AIAction_CircleLocator(AISys* sys, AIScriptInst* instance, AICreature* creature,
                               char** words, int32_t count, int32_t firstCall, float) {
    GameObject* c = Mv_own(creature);
    if (!c || !c->self || !instance || (sys && sys->pathMode && !creature->path.path))
        return 1;
    if (firstCall) {
        const AILOCATOR* target = instance->locator;
        float range = 0.0f;
        for (int32_t i = 0; i < count; ++i) {
            const char* w = LevelScriptArgs_Word(words, i);
            const char* v = nullptr;
            if (Mv_gait(creature, w))
                continue;
            if ((v = LevelScriptArgs_Value(w, "name=")))
                target = AISys_GetLocatorPos(sys, v);
            else if ((v = AIActionArgs_ValueAfterKey(w, "teleport")))
                // The name stands after "teleport" and one more character,
                // within the word.
                target = AISys_GetLocatorPos(sys, v);
            else if ((v = AIActionArgs_ValueAfterKey(w, "goalrange")))
                creature->goalRange = Mv_eval(instance, creature, v);
            else if (AIActionArgs_Is(w, "reverse"))
                creature->moveFlags ^= kAIMoveCircleSide;
            else if (AIActionArgs_Is(w, "anticlockwise"))
                creature->moveFlags &= ~kAIMoveCircleSide;
            else if (AIActionArgs_Is(w, "clockwise"))
                creature->moveFlags |= kAIMoveCircleSide;
            else
                range = Mv_eval(instance, creature, w);
        }
        instance->scratchLocator = const_cast<AILOCATOR*>(target);
        instance->scratchFloat = range;
    }
    const AILOCATOR* target = static_cast<const AILOCATOR*>(instance->scratchLocator);
    if (!target)
        return 1;
    Mv_goal(creature, target->position, instance->scratchFloat, 3, instance->scratchFloat);
    return 0;
}

// Follows one character, chosen on the first call, and does not finish even when none was found.
// "Opponent" means the opponent of that moment; a later change of opponent is not taken up.
int32_t AIAction_FollowCharacter(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                 char** words, int32_t count, int32_t firstCall, float) {
    if (!creature || !instance)
        return 1;
    GameObject* c = Mv_own(creature);
    if (firstCall) {
        GameObject* target = nullptr;
        instance->scratchCounters[0] = 0;
        for (int32_t i = 0; i < count; ++i) {
            const char* w = LevelScriptArgs_Word(words, i);
            const char* v = nullptr;
            if (Mv_gait(creature, w))
                continue;
            if ((v = LevelScriptArgs_Value(w, "character=")))
                target = AIActionArgs_Character(sys, v);
            else if (AIActionArgs_Is(w, "ignore_radius"))
                instance->scratchCounters[0] |= kMvIgnoreRadius;
            else if (AIActionArgs_Is(w, "can_go_off_path"))
                instance->scratchCounters[0] |= kMvOffPath;
            else if (AIActionArgs_Is(w, "Opponent"))
                target = creature->opponent && creature->opponent->body
                             ? creature->opponent->body->thing
                             : nullptr;
            else if (AIActionArgs_Is(w, "TakeOverTarget"))
                target = c ? c->ai.takeOver : nullptr;
            else
                creature->goalRange = Mv_eval(instance, creature, w);
        }
        instance->scratchLocator = target;
    }
    GameObject* target = static_cast<GameObject*>(instance->scratchLocator);
    if (target && c)
        Mv_moveTowards(sys, creature, target, instance->scratchCounters[0], creature->goalRange);
    return 0;
}

// Follows player 1, or the nearer of the two players with "nearest", and does not finish by
// itself. The distance kept depends on whether the character has a player slot.
int32_t AIAction_FollowPlayer(AISys* sys, AIScriptInst* instance, AICreature* creature,
                              char** words, int32_t count, int32_t firstCall, float) {
    GameObject* c = Mv_own(creature);
    GameObject* p1 = CurrentPlayerChar[0];
    if (!c || !p1 || !instance)
        return 0;
    uint8_t& second = instance->scratchCounters[1];
    if (firstCall) {
        second = 0;
        instance->scratchCounters[0] = 0;
        for (int32_t i = 0; i < count; ++i) {
            const char* w = LevelScriptArgs_Word(words, i);
            if (Mv_gait(creature, w))
                continue;
            if (AIActionArgs_Is(w, "ignore_radius"))
                instance->scratchCounters[0] |= kMvIgnoreRadius;
            else if (AIActionArgs_Is(w, "can_go_off_path"))
                instance->scratchCounters[0] |= kMvOffPath;
            else if (AIActionArgs_Is(w, "hold_special_button"))
                second |= kMvHoldSpecial;
            else if (AIActionArgs_Is(w, "light_up_player"))
                second |= kMvLightUp;
            else if (AIActionArgs_Is(w, "nearest")) {
                GameObject* p2 = CurrentPlayerChar[1];
                // Compared once, with height included. Later calls keep the choice, even if the
                // other player comes nearer.
                if (p2 && Mv_distSq(p2->pos, c->pos, false) < Mv_distSq(p1->pos, c->pos, false))
                    second |= kMvChosePlayer2;
            } else if (AIActionArgs_Is(w, "facecamera"))
                second |= kMvFaceCam;
            else if (creature->goalRange == 0.0f)
                creature->goalRange = Mv_eval(instance, creature, w);
        }
    }
    // Player 2 can leave while being followed, so the slot is looked at on each call and player 1
    // steps in.
    GameObject* followed =
        (second & kMvChosePlayer2) && CurrentPlayerChar[1] ? CurrentPlayerChar[1] : p1;
    float range;
    // Characters outside the party use the goal range, plus 0.5 in the take-over case. Party
    // members close right up while the catch-up timer runs; otherwise slot 2 with a goal range of
    // 0.5 keeps 1.5 + 1.5 + 0.5 = 3.5.
    if (c->playerIndex < 0)
        range = creature->goalRange +
                ((c->takeOverFlags & 0x1) && c->takeOverKind == 1 ? kMvRiderSlack : 0.0f);
    else if (CharAIFrame.catchUpTimer > 0.0f)
        range = kMvCatchUpRange;
    else
        range = Mv_partyFollowDistance(c->playerIndex) + creature->goalRange;
    Mv_moveTowards(sys, creature, followed, instance->scratchCounters[0], range);
    if (second & kMvLightUp)
        Char_SetAIAction(c, p1, kMvLightUpKind, kMvLightUpParam, 1.0f);
    if (second & kMvFaceCam)
        creature->faceTarget = &GameCam_Main.eye;
    return 0;
}

// Keeps a distance from the opponent, 1 unit unless a number is given, while walking backwards.
// Without an opponent it does nothing and keeps waiting for one.
int32_t AIAction_WalkBackwards(AISys*, AIScriptInst* instance, AICreature* creature, char** words,
                               int32_t count, int32_t firstCall, float) {
    if (!creature || !instance)
        return 1;
    if (firstCall) {
        instance->scratchFloat = 1.0f;
        for (int32_t i = 0; i < count; ++i) {
            const char* w = LevelScriptArgs_Word(words, i);
            if (!Mv_gait(creature, w))
                instance->scratchFloat = Mv_eval(instance, creature, w);
        }
    }
    AICreature* o = creature->opponent;
    if (o && o->body) {
        Mv_goal(creature, o->routePoint, o->body->radius, 2, instance->scratchFloat);
        if (GameObject* c = Mv_own(creature)) {
            // The flag and the walking gait are set again on each call, so the walk overrides any
            // gait word given.
            c->statusFlags |= kMvWalkingBackwards;
            creature->moveMode = kMvGaitWalk;
        }
    }
    return 0;
}

int32_t AIAction_ReleaseLocator(AISys* sys, AIScriptInst*, AICreature* creature, char** words,
                                int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    // If the words name no target nothing is changed, and the action finishes all the same.
    if (GameObject* target = AIActionArgs_Target(sys, creature, words, count))
        target->ai.script.locator = nullptr;
    return 1;
}

// Drives a racer along its path, fitting its speed and sideways place to the opponent's. It does
// not finish by itself, and its goal is set anew on each call.
int32_t AIAction_RaceOpponent(AISys*, AIScriptInst* instance, AICreature* creature, char** words,
                              int32_t count, int32_t firstCall, float) {
    GameObject* own = Mv_own(creature);
    GameObject* racer = own ? own->self : nullptr;
    if (!racer || !instance)
        return 1;
    // The two settings live in instance fields so that they last beyond the first call; faceOffset
    // serves here as the catch-up weight.
    float& distance = instance->scratchFloat;
    float& weight = instance->faceOffset;
    if (firstCall) {
        racer->behaviourA |= kMvRacingA;
        racer->behaviourC |= kMvRacingC;
        racer->raceSpeed = 1.0f;
        racer->raceFlags |= kCharRacing;
        distance = kMvRaceDistance;
        weight = kMvRaceCatchUp;
        for (int32_t i = 0; i < count; ++i) {
            const char* w = LevelScriptArgs_Word(words, i);
            const char* v = nullptr;
            if ((v = AIActionArgs_ValueAfterKey(w, "distance")))
                distance = Mv_eval(instance, creature, v);
            else if ((v = AIActionArgs_ValueAfterKey(w, "catchup_weight")))
                weight = Mv_eval(instance, creature, v);
        }
    }
    RacePathPoint ahead;
    RacePath_PointAhead(racer, kMvRaceAhead, &ahead);
    QoVec aim = ahead.point;
    AICreature* o = creature->opponent;
    GameObject* rival = o && o->body ? o->body->thing : nullptr;
    if (rival) {
        racer->raceSpeed = RaceOpponent_SpeedFactor(RacePath_Progress(racer),
                                                    RacePath_Progress(rival), distance, weight) *
                           Mv_topSpeed(racer);
        // Sideways, the mean of the two racers' offsets from their path points.
        RacePathPoint theirs;
        RacePath_PointAhead(rival, 0.0f, &theirs);
        RacePathPoint mine;
        RacePath_PointAhead(racer, 0.0f, &mine);
        // The offsets are taken at each racer's own place on the path and the mean is applied at
        // the point ahead. With offsets of 1 and 3 the aim lies 2 units to the side, so the racer
        // drifts towards its rival's line.
        const float side =
            0.5f * (Mv_sideOffset(racer->pos, mine) + Mv_sideOffset(rival->pos, theirs));
        QoVec across;
        const QoVec unit = {1.0f, 0.0f, 0.0f};
        QoVecRotateY(&across, &unit, ahead.yaw);
        aim = Mv_add(aim, across, side);
    } else {
        racer->raceSpeed = 1.0f;
    }
    Mv_goal(creature, aim, 0.0f, 1, 0.0f);
    return 0;
}

// Steers towards a lead of the given distance. With distance 10 and weight 0.1, a lead of 20 gives
// b = 10, above 5, and the factor 0.9; a lead of 10 gives 1; a lead of 2 gives b = -8, below -5,
// and 1.1. Leads from 5 to 15 leave the speed alone.
float RaceOpponent_SpeedFactor(float mine, float theirs, float distance, float weight) {
    const float b = mine - theirs - distance;
    if (b > distance * 0.5f)
        return 1.0f - weight;
    if (b < -distance * 0.5f)
        return 1.0f + weight;
    return 1.0f;
}

// Walks to a jump-off point, jumps, heads for the hook in the air and asks for the grapple action.
// It does not finish by itself: once the character hangs on the target it only keeps asking for
// that action.
int32_t AIAction_UseGrapple(AISys* sys, AIScriptInst* instance, AICreature* creature, char** words,
                            int32_t count, int32_t firstCall, float) {
    GameObject* c = Mv_own(creature);
    if (!c || !instance)
        return 1;
    if (firstCall) {
        GIZMO* target = nullptr;
        const AILOCATOR* locator = nullptr;
        GizmoSet* set = WorldInfo_Current ? WorldInfo_Current->gizmos : nullptr;
        for (int32_t i = 0; i < count; ++i) {
            const char* w = LevelScriptArgs_Word(words, i);
            const char* v = nullptr;
            if ((v = LevelScriptArgs_Value(w, "name=")))
                target =
                    set ? Gizmos_FindByName(set, GizmoTypes_FindByName("Grapple"), v) : nullptr;
            else if ((v = LevelScriptArgs_Value(w, "locator=")))
                locator = AISys_GetLocatorPos(sys, v);
        }
        instance->scratchLocator = target;
        if (const QoVec* at = Mv_grapplePoint(target)) {
            // The grapple point, raised to ground the probe finds above it.
            QoVec from = *at;
            const float ground = ProbeGroundHeight(c, &from, Game_GroundProbeRange, -1);
            if (ground != kNoGroundHeight && ground > from.y)
                from.y = ground;
            // Slot 1 is written only when the grapple has a point. That is enough, as the calls
            // below return before reading the slot when there is none.
            Mv_store(instance, 1, locator ? locator->position : Mv_routeTarget(sys, from));
        }
    }
    GIZMO* target = static_cast<GIZMO*>(instance->scratchLocator);
    const QoVec* point = Mv_grapplePoint(target);
    if (!point) {
        // Without a known grapple the character asks for the action where it stands, with no goal
        // set.
        Char_SetAIAction(c, nullptr, kMvGrappleKind, 0, 1.0f);
        return 0;
    }
    const int32_t state = c->ctx.contextId;
    // The context object is compared too, so hanging on another grapple does not count.
    if ((state == CharContextId_Grapple || state == CharContextId_GrappleBoomerang ||
         state == CharContextId_GrappleCatch) &&
        c->ctx.ctxObject == target) {
        Char_SetAIAction(c, nullptr, kMvGrappleKind, 0, 1.0f);
        return 0;
    }
    const float* p = Mv_slot(instance, 1);
    const QoVec start = {p[0], p[1], p[2]};
    Mv_goal(creature, start, 0.0f, 1, 0.0f);
    // Marks that the jump was made. While it is set and the character is in the jump context, the
    // goal is the hook; once that context is over without a catch, the mark is cleared and the
    // approach starts again in the same call.
    uint8_t& jumped = instance->scratchCounters[0];
    if (jumped) {
        if (state != CharContextId_Jump) {
            jumped = 0;
        } else {
            Mv_goal(creature, *point, 0.0f, 7, creature->goalRange);
            Char_SetAIAction(c, nullptr, kMvGrappleKind, 0, 1.0f);
        }
        if (jumped)
            return 0;
    }
    if (Mv_distSq(creature->position, start, true) < kMvGrappleReach) {
        jumped = 1;
        Mv_pressJump(c);
        // Replaces the walking goal set above: in the air the way is straight to the hook, not
        // along the path.
        Mv_goal(creature, *point, 0.0f, 7, creature->goalRange);
        Char_SetAIAction(c, nullptr, kMvGrappleKind, 0, 1.0f);
    }
    return 0;
}

// Lifts the character above the ground and lets it come down on a zip line, all within the first
// call.
int32_t AIAction_ZipDown(AISys* sys, AIScriptInst* instance, AICreature* creature, char** words,
                         int32_t count, int32_t firstCall, float) {
    GameObject* c = Mv_own(creature);
    if (!firstCall || !c)
        return 1;
    float maxHeight = kMvZipHeight, minHeight = kMvZipHeight, height = kMvZipHeight, fall = 0.0f;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(words, i);
        const char* v = nullptr;
        if ((v = LevelScriptArgs_Value(w, "maxheight=")))
            maxHeight = Mv_eval(instance, creature, v);
        else if ((v = LevelScriptArgs_Value(w, "minheight=")))
            minHeight = Mv_eval(instance, creature, v);
        else if ((v = LevelScriptArgs_Value(w, "height=")))
            height = Mv_eval(instance, creature, v);
        else if ((v = LevelScriptArgs_Value(w, "fall_chance=")))
            fall = Mv_eval(instance, creature, v);
    }
    (void)sys;
    // A range wins over "height=". As the limits default to 3, one word can open a range:
    // "maxheight=5" alone gives 3 to 5, and "minheight=2" alone gives 2 to 3.
    if (minHeight < maxHeight)
        height = minHeight + QoRandFloat() * (maxHeight - minHeight);
    // The character is put on the ground first, so the height counts from the ground and not from
    // where it happened to be.
    Char_ProbeGround(c);
    Char_SnapToGround(c, 0, 1);
    QoVec raised = c->pos;
    raised.y += height;
    Char_SetPosition(c, &raised);
    // The remembered positions move along with the character; left behind, they would still hold
    // the place it was lifted from.
    c->centre = c->prevCentre = c->lastSafePos = c->secondarySafePos = c->resetPos = raised;
    c->vel = {};
    // With the given chance the character stays lifted but does not enter the zip context, so it
    // has no line to hold on to.
    if (fall > 0.0f && QoRandFloat() < fall)
        return 1;
    Char_EnterContext(c, CharContextId_ZipDown, kMvZipAnim);
    // The line's point lies half a unit above the character: from ground at 1 and a height of 3 it
    // stands at 4 and the point is at 4.5.
    c->ctx.ctxPoints[0] = {raised.x, raised.y + kMvZipPointRise, raised.z};
    return 1;
}
