/*
 * Script actions that make a computer-run character fight: closing in, keeping its distance,
 * striking, shooting, jumping clear, and handling a grabbed victim. Most of them work by pressing
 * buttons on the character's own pad input, setting behaviour bits and giving its creature a move
 * target, so the character code carries out the blow or the step. The longer actions read their
 * words on the first call, keep the outcome in the instance's work words, and load and store it
 * again on later calls. A return of 1 finishes the script line and 0 keeps it running. The helpers
 * in the two unnamed namespaces choose the opponent, press buttons and time the shots for several
 * actions at once.
 */
#include "game/aiactions/CombatActions.h"

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qonamedinst.h"
#include "davade/qocore/qostr.h"
#include "davade/qomath/qorand.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "dovidaz/ai/AICritter.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/RouteLookups.h"
#include "game/ai/AITeamRelations.h"
#include "game/ai/AttackTurns.h"
#include "game/ai/CharAIRecord.h"
#include "game/ai/LevelScriptArgs.h"
#include "game/aiactions/AIActionArgs.h"
#include "game/characters/CharAIFrame.h"
#include "game/characters/CharAirborne.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharGrab.h"
#include "game/characters/CharLeap.h"
#include "game/characters/CharPlacement.h"
#include "game/characters/CharSight.h"
#include "game/characters/CharStateSeams.h"
#include "game/characters/CharTypes.h"
#include "game/characters/FlightManoeuvres.h"
#include "game/characters/GameObjects.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/cutscenes/MiniCutQuerySeams.h"
#include "game/flow/gameflow.h"
#include "game/gameplay/CharShoot.h"
#include "game/gizmos/WareTote.h"
#include "game/progress/GameplayLookups.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// Offered each word of "MoveAwayFromLastAttacker" first; a true return means the word has been
// used up and is not read as "face" or as a distance. While it is null, no word is taken this way.
CombatGaitFn Combat_GaitCallback = nullptr;
// While true, characters with the special-shot capability press the action button in
// "EngageOpponent" like the others, instead of the carry button.
bool Combat_ShootingSwitch = false;

namespace {

constexpr float kCombatDefaultReach = 0.2f;  // the reach slot's start
constexpr float kCombatMinReach = 0.4f;      // the reach margin at least
constexpr float kCombatTolerance = 0.5f;     // the range's dead band
constexpr float kCombatCircleMin = 1.0f;
constexpr float kCombatCircleMax = 3.0f;
constexpr float kCombatRecoveryLimit = 1.5f;
constexpr uint32_t kCombatRowUnavailable = 0x200;
constexpr float kCombatJumpClear = 0.5f;
constexpr uint16_t kCombatLineGroups = 0xFFFF;
constexpr uint8_t kCombatGadgetUse = 9;    // the AI action request: use the held gadget
constexpr uint64_t kCombatBashItem = 0x8;  // the held item's type mask: a bashing item
constexpr float kCombatBashExtraRange = 1.0f;
constexpr float kCombatBashHold = 2.0f;
constexpr int32_t kCombatObjectsMax = 50;  // specials "nearest" chooses among
constexpr int32_t kCombatObjectName = 64;

// The scratch of "AttackOpponent", kept in the instance's work words.
struct AttackScratch {
    float reach;        // the first timer slot: the reach margin
    float circleTimer;  // the second: seconds to the next circle reversal
    float holdTimer;    // the fire-countdown slot: the queue's hold time
    uint8_t flags;      // kAttack... bits
    uint8_t waiting;    // waits for its turn in the queue
    // The number Combat_AttackOverride gives, 1 to 7, or 0 when no override was asked for or its
    // name is unknown. At 0 the character's own attackOverride is left as it stands.
    int16_t override;
};
// These bits are set from the words on the first call and stay unchanged for the life of the
// script line.
enum : uint8_t {
    kAttackCircle = 0x1,
    kAttackSorn = 0x2,
    kAttackReturn = 0x4,
    kAttackWalk = 0x8,
    kAttackNearest = 0x10,
    kAttackIgnoreBoss = 0x20,
};

// The scratch of "JumpAwayFromOpponent".
struct JumpAwayScratch {
    QoVec target;
    // Ground speed in units per second that later calls use to carry the character towards the
    // target.
    float speed;
    // Stays 0 when the first call found no opponent, which makes later calls finish instead of
    // steering towards a zero target.
    uint8_t hadOpponent;
};

// Reads an action's scratch back by copying bytes, so T has to be trivially copyable and fit the
// work words, which the assertion checks. The words carry no mark of their type: a call may load
// only the type that the same action stored before, so the first call has to store before it
// returns 0.
template <typename T>
T CombatLoad(const AIScriptInst* instance) {
    static_assert(sizeof(T) <= sizeof(instance->work));
    T out;
    std::memcpy(&out, instance->work, sizeof(T));
    return out;
}
template <typename T>
void CombatStore(AIScriptInst* instance, const T& value) {
    static_assert(sizeof(T) <= sizeof(instance->work));
    std::memcpy(instance->work, &value, sizeof(T));
}

bool CombatInUse(const GameObject* c) { return c && (c->charFlags & kCharFlagInUse); }
bool CombatActive(const GameObject* c) {
    return CombatInUse(c) && (c->charFlags & kCharFlagActive);
}

// The downcast is unchecked: a creature handed to these actions has to be the base part of a
// CharAIRecord. The result is null for a null creature or for a record without a character, so
// callers test it before use.
GameObject* CombatCharOf(AICreature* creature) {
    return creature ? static_cast<CharAIRecord*>(creature)->character : nullptr;
}

// Adds the buttons to those already pressed, so presses made earlier in the frame survive. A
// character without pad input is passed over silently.
void CombatPress(GameObject* c, uint32_t buttons, bool hold = false) {
    if (!c || !c->input)
        return;
    c->input->pressed |= buttons;
    if (hold)
        c->input->held |= buttons;
}

// Standing behind the target's back (its heading along +z at 0).
bool CombatBehind(const GameObject* c, const GameObject* target) {
    // The heading is a 16-bit turn, and (sin, cos) of it is the direction the target looks in. The
    // sign of the dot product with the offset to the character decides: for a target with heading
    // 0 and a character one unit lower in z, it is -1 x 1 = -1, so the character is behind. Height
    // plays no part.
    const float yaw = float(target->heading) * (6.28318530718f / 65536.0f);
    const float dx = c->pos.x - target->pos.x, dz = c->pos.z - target->pos.z;
    return dx * std::sin(yaw) + dz * std::cos(yaw) < 0.0f;
}

// A mini cut-scene runs and the fighting actions may not fight in it.
bool CombatHeldByMiniCut() { return MiniCut_Flags.running && !MiniCut_Flags.allowFighting; }

bool CombatPressed(const GameObject* c, uint32_t button) {
    return c && c->input && (c->input->pressed & button);
}

// Stores the address of the target's centre and not a copy, so the character keeps turning with
// the target as it moves.
void CombatFace(GameObject* c, const GameObject* target) {
    if (c && c->input && target)
        c->input->facePoint = &target->centre;
}

// The fighting actions' opponent: with "opponent=nearest_opponent" the
// creature's nearest opponent, else its opponent.
GameObject* CombatChoose(AICreature* creature, bool nearest) {
    // The fall-back to the normal opponent applies when no nearest opponent is set. A nearest
    // opponent whose record has no character gives null, and callers then treat the creature as
    // having nobody to fight.
    if (nearest && creature->nearestOpponent)
        return CombatCharOf(creature->nearestOpponent);
    return creature->opponent ? CombatCharOf(creature->opponent) : nullptr;
}

// Makes the target's present position the move target and hands over its body record too. As used
// here, mode 1 approaches to the radius, mode 2 backs away to it and mode 3 circles at it. The
// point is taken anew on each call, so an action has to call this repeatedly to follow a moving
// target.
void CombatMove(AICreature* creature, const GameObject* target, int32_t mode, float radius,
                float value = 0.0f) {
    VuVec point;
    point.Set(target->pos.x, target->pos.y, target->pos.z, 1.0f);
    AICreature_SetMoveTarget(creature, &point, value, nullptr, mode, radius, nullptr,
                             const_cast<AIBody*>(&target->ai.bodyRecord));
}

float CombatRandomRange(float lo, float hi) { return lo + QoRandFloat() * (hi - lo); }

float CombatValue(AIScriptInst* instance, AICreature* creature, const char* value) {
    return AIActionArgs_Number(instance, creature, value);
}

// Fills the scratch from the script words, except for "goalrange", which goes straight to the
// creature and so outlives the scratch. Words that match no key are ignored, and when a valued
// word is repeated the last one counts.
void AttackReadWords(AIScriptInst* instance, AICreature* creature, char** words, int32_t count,
                     AttackScratch& s) {
    static const char* const kKeys[] = {"goalrange",
                                        "range",
                                        "circle",
                                        "sornGoodie_attack",
                                        "return_when_attack",
                                        "attackWalk",
                                        "opponent=nearest_opponent",
                                        "ignoreBoss",
                                        "attack_override"};
    for (int32_t i = 0; i < count; ++i) {
        const char* value = nullptr;
        const char* w = words[i];
        switch (AIActionArgs_Key(w, kKeys, 9, &value)) {
            case 0:
                creature->goalRange = CombatValue(instance, creature, value);
                break;
            case 1:
                s.reach = CombatValue(instance, creature, value);
                break;
            case 2:
                s.flags |= kAttackCircle;
                break;
            case 3:
                if (AIActionArgs_Is(w, "sornGoodie_attack"))
                    s.flags |= kAttackSorn;
                break;
            case 4:
                s.flags |= kAttackReturn;
                break;
            case 5:
                s.flags |= kAttackWalk;
                break;
            case 6:
                s.flags |= kAttackNearest;
                break;
            case 7:
                s.flags |= kAttackIgnoreBoss;
                break;
            case 8:
                s.override = int16_t(Combat_AttackOverride(value));
                break;
            default:
                break;
        }
    }
}

// Finishes the line only when "return_when_attack" was given and the action button is pressed on
// the pad. It looks at the pad and not at what this action did, so a press made by other code
// earlier in the frame ends the line too.
int32_t AttackResult(const GameObject* c, const AttackScratch& s) {
    return (s.flags & kAttackReturn) && CombatPressed(c, kPadInputAction) ? 1 : 0;
}

}  // namespace

// Turns an attack's name into its place in the list plus one, ignoring case: "PUNCH_1" gives 1,
// "BLOCK" 6 and "SHOOT" 7. A null or unknown name gives 0, which callers read as no override, so
// new names have to be added without shifting the existing ones.
int32_t Combat_AttackOverride(const char* name) {
    static const char* const kNames[] = {"PUNCH_1",       "PUNCH_2", "PUNCH_3", "PUNCH_BEHIND",
                                         "PUNCH_SPECIAL", "BLOCK",   "SHOOT"};
    for (int32_t i = 0; name && i < 7; ++i)
        if (QoStrICmp(name, kNames[i]) == 0)
            return i + 1;
    return 0;
}

// Tells whether a fighter should leave this character alone for now. Null gives false, so a caller
// must rule out a missing opponent first, as the actions below do. The recovery test applies to
// player-controlled characters only: one with a recoverTime above 1.5 is spared, a computer-run
// one in the same state is not.
bool AICreature_IsUnavailableTarget(const GameObject* c) {
    if (!c)
        return false;
    if (!CombatActive(c) || c->dying)
        return true;
    if (CharState_RowFlags2(c->ctx.contextId) & kCombatRowUnavailable)
        return true;
    if (CharSight_In(c, CharContextId_SpecialMoveAttacker) ||
        CharSight_In(c, CharContextId_SpecialMoveVictim))
        return true;
    return (c->charFlags & kCharFlagPlayerControlled) && c->recoverTime > kCombatRecoveryLimit;
}

// Runs in stages: choose the opponent, leave early if it may not be fought now, settle whether it
// is this character's turn, move, then strike if close enough. The opponent is chosen afresh on
// each call, so the line adapts when it changes. Exits after the scratch is loaded store it again,
// to keep the timers and the waiting state for the next call.
int32_t AIAction_AttackOpponent(AISys*, AIScriptInst* instance, AICreature* creature, char** words,
                                int32_t count, int32_t firstCall, float dt) {
    GameObject* c = CombatCharOf(creature);
    if (!c || !instance)
        return 0;
    AttackScratch s = firstCall ? AttackScratch{} : CombatLoad<AttackScratch>(instance);
    if (firstCall) {
        s.reach = kCombatDefaultReach;
        AttackReadWords(instance, creature, words, count, s);
        if (s.flags & kAttackCircle) {
            // The first direction of circling is drawn at random so that several attackers do not
            // all go round the same way, and the timer sets when it first reverses.
            if (QoRandFloat() < 0.5f)
                creature->moveFlags |= kAIMoveCircleSide;
            else
                creature->moveFlags &= ~kAIMoveCircleSide;
            s.circleTimer = CombatRandomRange(kCombatCircleMin, kCombatCircleMax);
        }
    }
    GameObject* o = CombatChoose(creature, (s.flags & kAttackNearest) != 0);
    if (!o || o == c) {
        CombatStore(instance, s);
        return AttackResult(c, s);
    }
    c->behaviourA |= kCombatAttacking;
    if (s.override)
        c->attackOverride = uint8_t(s.override);

    if (AICreature_IsUnavailableTarget(o) ||
        ((s.flags & kAttackIgnoreBoss) && (o->statusFlags & kCombatIsBoss))) {
        // An opponent that is still active is watched while it is spared; one that is not active
        // is not even faced. No movement or press is given here.
        if (CombatActive(o))
            CombatFace(c, o);
        CombatStore(instance, s);
        return AttackResult(c, s);
    }

    if (CombatHeldByMiniCut()) {
        CombatStore(instance, s);
        return AttackResult(c, s);
    }
    const float dx = o->pos.x - c->pos.x, dy = o->pos.y - c->pos.y, dz = o->pos.z - c->pos.z;
    const float d2 = dx * dx + dy * dy + dz * dz;
    // Characters that use the queue take turns on an opponent. The others never set the waiting
    // flag, so they go straight to the approach with the goal range the words or the creature
    // gave.
    if (c->behaviourC & kCombatUsesQueue) {
        // Listed by the attack turns' assignment once a frame.
        c->scheduleFlags |= kCharScheduleAttackQueue;
        if (AIGame_IsMyTurnToAttack(c, o)) {
            // A hold left over from waiting is used up first, with the waiting flag still set, so
            // the character keeps its distance meanwhile. At 30 calls a second a hold of 2 seconds
            // lasts about 60 calls; after that the goal range drops to 0 and the character closes
            // in.
            if (s.holdTimer > 0.0f && s.waiting) {
                s.holdTimer -= dt;
            } else {
                creature->goalRange = 0.0f;
                s.waiting = 0;
            }
        } else {
            // Waiting overwrites the creature's goal range on every such call, so a value from
            // "goalrange" does not last for a character that uses the queue.
            creature->goalRange = Char_AttackQueueDistance(c);
            s.waiting = 1;
            // Against an opponent swinging a bashing item it waits further
            // off and holds back a while once its turn comes.
            if (Char_GetHeldItemMasks(o) & kCombatBashItem) {
                creature->goalRange += kCombatBashExtraRange;
                // Set again on each call while the opponent holds the item, so the 2 seconds count
                // from the last such call before the turn comes and not from the first.
                s.holdTimer = kCombatBashHold;
            }
        }
    }
    // A waiting character keeps to a band of 0.5 on either side of the goal range. With a range of
    // 3 it backs away below 2.5, approaches above 3.5, and in between faces the opponent and
    // circles if asked. The band stops it from switching between advance and retreat on tiny
    // changes of distance.
    if (s.waiting) {
        const float range = creature->goalRange;
        const float d = std::sqrt(d2);
        if (d < range - kCombatTolerance) {
            CombatMove(creature, o, 2, range);
        } else if (d > range + kCombatTolerance) {
            CombatMove(creature, o, 1, o->radius + range + c->radius);
        } else {
            CombatFace(c, o);
            if (s.flags & kAttackCircle) {
                // The timer runs only inside the band, so approaching or backing away does not use
                // up the time to the next reversal. Each reversal draws a new wait of 1 to 3
                // seconds.
                s.circleTimer -= dt;
                if (s.circleTimer <= 0.0f) {
                    creature->moveFlags ^= kAIMoveCircleSide;
                    s.circleTimer = CombatRandomRange(kCombatCircleMin, kCombatCircleMax);
                }
                CombatMove(creature, o, 3, range);
            }
        }
    } else {
        CombatMove(creature, o, 1, o->radius + creature->goalRange + c->radius);
    }

    if (!CharSight_In(o, CharContextId_Stunned)) {
        // The smallest margin of 0.4 outweighs the starting reach of 0.2, so "range" matters only
        // above 0.4. With radii of 0.3 each and no such word the reach is 0.3 + 0.4 + 0.3 = 1.0,
        // and the blow comes when the squared distance is below 1.0. A stunned opponent is
        // approached but not struck.
        const float margin = s.reach > kCombatMinReach ? s.reach : kCombatMinReach;
        const float reach = o->radius + margin + c->radius;
        if (!s.waiting && d2 < reach * reach) {
            CombatFace(c, o);
            CombatPress(c, kPadInputAction);
            if (s.flags & kAttackSorn)
                c->behaviourA |= kCombatSornAttack;
        }
    }
    CombatStore(instance, s);
    return AttackResult(c, s);
}

// The first call picks a landing point away from the opponent and forces the jump; later calls
// carry the character towards that point for as long as it is in the jump context. Once that
// context is left the line finishes, whether or not the point was reached.
int32_t AIAction_JumpAwayFromOpponent(AISys*, AIScriptInst* instance, AICreature* creature,
                                      char** words, int32_t count, int32_t firstCall, float dt) {
    GameObject* c = CombatCharOf(creature);
    if (!c || !instance)
        return 1;
    if (firstCall) {
        JumpAwayScratch s{};
        GameObject* o = creature->opponent ? CombatCharOf(creature->opponent) : nullptr;
        if (!o || o == c) {
            // Without an opponent the line finishes, on this call and on any
            // later one, so that a script never hangs here.
            CombatStore(instance, s);
            return 1;
        }
        float distance = 1.0f;
        if (const char* v = AIActionArgs_Find(words, count, "distance="))
            distance = AIActionArgs_Number(instance, creature, v);
        const bool randomWord = LevelScriptArgs_HasSubstring(words, count, "randomDirection");
        // The direction is level, since height is left to the jump. When both stand on the same
        // spot there is no direction to normalise, and +z is used to avoid dividing by zero.
        QoVec dir = {c->pos.x - o->pos.x, 0.0f, c->pos.z - o->pos.z};
        float len = std::sqrt(dir.x * dir.x + dir.z * dir.z);
        if (len > 0.0f) {
            dir.x /= len;
            dir.z /= len;
        } else {
            dir = {0.0f, 0.0f, 1.0f};
        }
        // The speed equals the distance, so a straight jump takes one second of steering to reach
        // its point: with "distance=3" it moves 3 units per second over 3 units.
        s.speed = distance;
        bool sideways = randomWord && QoRandFloat() < 0.5f;
        QoVec step = {dir.x * distance, 0.0f, dir.z * distance};
        if (!sideways) {
            // The cast takes its ray through a pointer that is not const, so it gets a copy and
            // the step keeps its value whatever the cast does with it.
            QoVec probe = step;
            if (WorldRayCast(&c->centre, &probe, 0.0f, nullptr, 0, kCombatLineGroups, c->entity) ==
                kWorldRayMiss) {
                // The straight way is clear.
            } else if (WorldRayCast_GetHitFraction() * distance < kCombatJumpClear) {
                // An obstacle closer than 0.5 turns the jump sideways. With a distance of 2, a hit
                // at fraction 0.2 is 0.4 away and does so, while one at 0.5 is 1.0 away and the
                // full straight step is kept.
                sideways = true;
            }
        }
        if (sideways) {
            s.speed = 1.0f;
            // Tries one side at random and then the other, at right angles to the way out: for a
            // direction of (0, 0, 1) and a distance of 2, the sides are (-2, 0, 0) and (2, 0, 0).
            // Here any hit rules a side out, however far away. If both are ruled out the step
            // becomes zero and the character jumps on its spot.
            const float side = QoRandFloat() < 0.5f ? 1.0f : -1.0f;
            bool found = false;
            for (int32_t k = 0; k < 2 && !found; ++k) {
                const float sgn = k == 0 ? side : -side;
                QoVec turned = {-dir.z * sgn * distance, 0.0f, dir.x * sgn * distance};
                QoVec probe = turned;
                if (WorldRayCast(&c->centre, &probe, 0.0f, nullptr, 0, kCombatLineGroups,
                                 c->entity) == kWorldRayMiss) {
                    step = turned;
                    found = true;
                }
            }
            if (!found)
                step = QoVec{};
        }
        s.target = {c->pos.x + step.x, c->pos.y, c->pos.z + step.z};
        s.hadOpponent = 1;
        CombatStore(instance, s);
        Char_ForceJump(c, 0, -1);
        return 0;
    }
    JumpAwayScratch s = CombatLoad<JumpAwayScratch>(instance);
    if (!s.hadOpponent)
        return 1;
    if (CharSight_In(c, CharContextId_Jump)) {
        const float dx = s.target.x - c->pos.x, dz = s.target.z - c->pos.z;
        const float d = std::sqrt(dx * dx + dz * dz);
        const float stepLen = s.speed * dt;
        if (d > 0.0f) {
            // The share of the remaining way is capped at 1, so a long frame lands on the point
            // and does not overshoot. With 0.5 left and a step of 0.1 the character moves a fifth
            // of the way. The test for a distance above 0 avoids a division by zero once it has
            // arrived.
            const float f = stepLen < d ? stepLen / d : 1.0f;
            c->pos.x += dx * f;
            c->pos.z += dz * f;
        }
        return 0;
    }
    return 1;
}

// Never finishes by itself: it returns 0 on all paths, so the script has to leave the line some
// other way. The attacker is looked up on each call, and without one in use the call gives no
// orders.
int32_t AIAction_MoveAwayFromLastAttacker(AISys*, AIScriptInst* instance, AICreature* creature,
                                          char** words, int32_t count, int32_t firstCall, float) {
    GameObject* c = CombatCharOf(creature);
    if (!c || !instance)
        return 0;
    if (firstCall) {
        instance->scratchFloat = 0.0f;
        instance->scratchWord = 0;
        for (int32_t i = 0; i < count; ++i) {
            if (Combat_GaitCallback && Combat_GaitCallback(creature, words[i]))
                continue;
            // Any word that is neither taken by the callback nor "face" is read as the distance to
            // keep, so the last such word decides.
            if (AIActionArgs_Is(words[i], "face"))
                instance->scratchWord = 1;
            else
                instance->scratchFloat = AIActionArgs_Number(instance, creature, words[i]);
        }
    }
    if (GameObject* a = c->lastAttacker; CombatInUse(a)) {
        CombatMove(creature, a, 2, instance->scratchFloat);
        if (instance->scratchWord)
            CombatFace(c, a);
    }
    return 0;
}

int32_t AIAction_PressActionButton(AISys*, AIScriptInst*, AICreature* creature, char** words,
                                   int32_t count, int32_t, float) {
    GameObject* c = CombatCharOf(creature);
    if (!c)
        return 1;
    // A missing or unknown name leaves an override set earlier in place, because 0 is never
    // written.
    if (const char* v = AIActionArgs_Find(words, count, "attack_override")) {
        if (const int32_t o = Combat_AttackOverride(v))
            c->attackOverride = uint8_t(o);
    }
    CombatPress(c, kPadInputAction);
    c->behaviourA |= kCombatAttacking | kCombatSornAttack;
    return 1;
}

// Asks for the held gadget to be used and presses the carry button. Without "hold_button" it
// finishes on the first call, so "debounce" has an effect only together with it: the button then
// counts as pressed once and merely held afterwards. With "hold_button" the line never finishes by
// itself.
int32_t AIAction_PressSpecialButton(AISys*, AIScriptInst*, AICreature* creature, char** words,
                                    int32_t count, int32_t firstCall, float) {
    GameObject* c = CombatCharOf(creature);
    if (!c)
        return 1;
    bool hold = false, debounce = false;
    for (int32_t i = 0; i < count; ++i) {
        hold = hold || AIActionArgs_Is(words[i], "hold_button");
        debounce = debounce || QoStrIStr(words[i], "debounce");
    }
    Char_SetAIAction(c, nullptr, kCombatGadgetUse, 2, 0.0f);
    if (!debounce || firstCall)
        CombatPress(c, kPadInputCarry);
    if (hold) {
        if (c->input)
            c->input->held |= kPadInputCarry;
        return 0;
    }
    return 1;
}

int32_t AIAction_PressTagButton(AISys*, AIScriptInst*, AICreature* creature, char**, int32_t,
                                int32_t, float) {
    CombatPress(CombatCharOf(creature), kPadInputFourth);
    return 1;
}

int32_t AIAction_PressJumpButton(AISys*, AIScriptInst*, AICreature* creature, char**, int32_t,
                                 int32_t, float) {
    CombatPress(CombatCharOf(creature), kPadInputJump);
    return 1;
}

// Presses jump on each call until the character's hover phase is the wanted one, and finishes
// without a press if it already is. By default it waits for phase 1; with "FALSE" any other phase
// will do.
int32_t AIAction_SetHoverPhase(AISys*, AIScriptInst* instance, AICreature* creature, char** words,
                               int32_t count, int32_t firstCall, float) {
    GameObject* c = CombatCharOf(creature);
    if (!c || !instance)
        return 1;
    if (firstCall) {
        instance->scratchWord = 1;
        for (int32_t i = 0; i < count; ++i)
            if (AIActionArgs_Is(words[i], "FALSE"))
                instance->scratchWord = 0;
    }
    const bool wantOne = instance->scratchWord != 0;
    const bool matches = wantOne ? c->hoverPhase == 1 : c->hoverPhase != 1;
    if (matches)
        return 1;
    CombatPress(c, kPadInputJump);
    return 0;
}

namespace {

constexpr float kEngageInterval = 1.5f;
constexpr float kEngageGoalRange = 1.5f;
constexpr float kEngageAnyRange = 9999.9f;
constexpr float kEngageQueueTurnRange = 0.1f;
constexpr float kFollowAhead = 100.0f;
constexpr uint32_t kEngageAimObject = 1u << 21;           // behaviourA: aims at an object
constexpr uint32_t kEngageFireObject = 1u << 22;          // behaviourA: fires at an object
constexpr uint32_t kEngagePredictive = 1u << 23;          // behaviourA: leads the shot
constexpr uint32_t kEngageBackingAway = 1u << 21;         // statusFlags: walks backwards
constexpr uint32_t kEngageMovesWhileShooting = 1u << 22;  // statusFlags
constexpr uint32_t kEngageShooterKind = 1u << 28;         // type kind flag "can_fire"
constexpr uint64_t kEngageBurstCapability = uint64_t(1) << (32 + 22);
constexpr uint64_t kEngageSpecialShot = uint64_t(1) << 29;  // shoots with the special button
constexpr float kEngageBurstInterval = 0.5f;
constexpr float kEngageBehindFireRange = 0.5f;
constexpr float kEngageMiniCutDelay = 2.0f;
constexpr float kEngageStepSpeed = 0.01f;
constexpr float kEngageCloseIn = 0.6f;
constexpr uint8_t kEngageGaitNormal = 0;
constexpr uint8_t kEngageGaitBack = 1;
constexpr uint8_t kEngageGaitClose = 2;

// The scratch of the firing actions.
struct FireScratch {
    float range;     // the fire range
    float interval;  // the fire interval
    // Seconds to the next shot; at 0 or below a shot is due.
    float countdown;
    // Kept as a plain pointer between calls and used only while the character is active and not
    // dying.
    GameObject* named;  // the opponent "opponent=" names
    uint16_t flags;     // kFire... bits
    int16_t override;
    // Found once on the first call and not updated later, so an object that moves is not followed.
    QoVec point;  // "FollowDirection": the direction; "EngageObject": the object
};
// The bits come from the words and look-ups of the first call, except for the backing latch, which
// "EngageOpponent" changes as the distance changes.
enum : uint16_t {
    kFireStatic = 0x1,
    kFireCircle = 0x2,
    kFireNearest = 0x4,
    kFireReturn = 0x8,
    kFireFrontArc = 0x10,
    kFireHasObject = 0x20,
    kFirePredictive = 0x40,
    kFireOffscreen = 0x80,     // fires while off screen
    kFireNoLineCheck = 0x100,  // fires without the enemy test
    kFireNoMiniCut = 0x200,    // holds fire during a mini cut-scene
    kFireBacking = 0x400,      // a moving shooter's latch: it backs away
};

// Spreads the shots from half to one and a half times the interval, so that several shooters do
// not fire in step. An interval of 1.5 gives waits of 0.75 to 2.25 seconds; an interval of 0 gives
// no wait at all.
float FireNewCountdown(float interval) { return interval * (0.5f + QoRandFloat()); }

bool FireLiving(const GameObject* c) { return CombatActive(c) && !c->dying; }

// A named opponent comes first for as long as it lives. After that the shooter falls back on the
// creature's own choice, so the line goes on working when the named one dies.
GameObject* FireOpponent(AICreature* creature, const FireScratch& s) {
    if (FireLiving(s.named))
        return s.named;
    return CombatChoose(creature, (s.flags & kFireNearest) != 0);
}

float FireDistSq(const GameObject* a, const GameObject* b) {
    const float dx = a->pos.x - b->pos.x, dy = a->pos.y - b->pos.y, dz = a->pos.z - b->pos.z;
    return dx * dx + dy * dy + dz * dz;
}

// Presses fire unless a party character stands in the line of fire.
bool FireAt(GameObject* c, GameObject* o) {
    // A blocked shot reports false and changes nothing, which lets the caller tell a shot from a
    // missed chance.
    if (AIGame_IsPartyInWay(c, o))
        return false;
    CombatPress(c, kPadInputAction);
    c->lastTarget = o;
    return true;
}

// The special of that name; with nearest, the nearest to the character of
// the first 50 whose names begin with it (the name cut to its buffer).
bool CombatFindObject(const GameObject* c, const char* name, bool nearest, QoVec* out) {
    if (!nearest)
        return LevelScript_FindSpecialPosition(nullptr, name, out);
    WorldInfo* world = WorldInfo_Current;
    if (!name || !*name || !world || !world->levelScene)
        return false;
    // The name is cut to 62 characters so that the star and the closing zero fit the 64 of the
    // buffer. "box" becomes "box*", which also finds "box_2".
    char pattern[kCombatObjectName];
    std::snprintf(pattern, sizeof pattern, "%.*s*", int(sizeof pattern) - 2, name);
    QoHSpecial found[kCombatObjectsMax] = {};
    const int32_t n =
        QoSpecialFindAll(world->levelScene, found, nullptr, pattern, kCombatObjectsMax);
    bool any = false;
    float bestSq = 0.0f;
    for (int32_t i = 0; i < n; ++i) {
        QoVec at;
        // Specials without a position are skipped. The result is written only when a candidate is
        // taken, so the caller's point stays as it was if none is found.
        if (!Special_GetPosition(&found[i], &at))
            continue;
        const float dx = at.x - c->pos.x, dy = at.y - c->pos.y, dz = at.z - c->pos.z;
        const float d = dx * dx + dy * dy + dz * dz;
        if (!any || d < bestSq) {
            any = true;
            bestSq = d;
            *out = at;
        }
    }
    return any;
}

// A character whose bolt type exists shoots at the opponent (the shot fires
// its bolts at once); others press their action button as FireAt does.
bool CombatShoot(GameObject* c, GameObject* o) {
    // The shot can fail at two points, a party member in the way or a refusal from
    // Character_TryShoot, and both report false. The target is set before the attempt, and the aim
    // bit is cleared once the bolt is away.
    if (!BoltType_Get(Character_GetBoltType(c), WorldInfo_Current))
        return FireAt(c, o);
    if (AIGame_IsPartyInWay(c, o))
        return false;
    Character_SetShootTarget(c, o);
    if (!Character_TryShoot(c, 1, 0, 0.0f))
        return false;
    Character_FireBolt(c, c->shotBoltType, 0);
    c->controlFlags2 &= ~kCharControl2Aim;
    return true;
}

}  // namespace

// Each call chooses the opponent, picks the range to keep, gives one movement order and then
// decides on firing; movement and firing are separate, so it can shoot on the move. It returns 0
// on all paths and runs until the script leaves the line. The checks for an unavailable opponent
// and a held fight come before any movement, and they also stop the countdown.
int32_t AIAction_EngageOpponent(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                char** words, int32_t count, int32_t firstCall, float dt) {
    GameObject* c = CombatCharOf(creature);
    if (!c || !instance)
        return 0;
    FireScratch s{};
    if (firstCall) {
        s.interval = kEngageInterval;
        creature->goalRange = kEngageGoalRange;
        bool instant = false, fireRange = false;
        static const char* const kKeys[] = {"firerange",          "goalrange",
                                            "minrange=",          "static",
                                            "offscreen",          "no_los_check",
                                            "no_fire_in_minicut", "circle",
                                            "fireinterval",       "opponent=nearest_opponent",
                                            "opponent=",          "instant",
                                            "attack_override"};
        for (int32_t i = 0; i < count; ++i) {
            const char* v = nullptr;
            switch (AIActionArgs_Key(words[i], kKeys, 13, &v)) {
                case 0:
                    s.range = AIActionArgs_Number(instance, creature, v);
                    fireRange = true;
                    break;
                case 1:
                case 2:
                    creature->goalRange = AIActionArgs_Number(instance, creature, v);
                    break;
                case 3:
                    s.flags |= kFireStatic;
                    break;
                case 4:
                    s.flags |= kFireOffscreen;
                    break;
                case 5:
                    s.flags |= kFireNoLineCheck;
                    break;
                case 6:
                    s.flags |= kFireNoMiniCut;
                    break;
                case 7:
                    s.flags |= kFireCircle;
                    // Flips the side kept on the creature, so starting the line again circles the
                    // other way round.
                    creature->moveFlags ^= kAIMoveCircleSide;
                    break;
                case 8:
                    s.interval = AIActionArgs_Number(instance, creature, v);
                    break;
                case 9:
                    s.flags |= kFireNearest;
                    break;
                case 10:
                    s.named = AIActionArgs_Character(sys, v);
                    break;
                case 11:
                    instant = true;
                    break;
                case 12:
                    s.override = int16_t(Combat_AttackOverride(v));
                    break;
                default:
                    break;
            }
        }
        // Applied after all words are read, so "static" wins over a goal range wherever it stands
        // among them.
        if (s.flags & kFireStatic)
            creature->goalRange = 0.0f;
        const float phase = instant ? 0.0f : QoRandFloat();
        // The first shot comes within half an interval, up to 0.75 seconds by default, or at once
        // with "instant".
        s.countdown = s.interval * phase * 0.5f;
        // Without "firerange" the fire range follows the goal range: the default 1.5 gives 2.0,
        // and a goal range of 0, as "static" sets it, lets the character fire at practically any
        // distance.
        if (!fireRange)
            s.range = creature->goalRange == 0.0f ? kEngageAnyRange
                                                  : creature->goalRange + kCombatTolerance;
    } else {
        s = CombatLoad<FireScratch>(instance);
    }
    // A burst shooter fires its bursts at least every half second.
    const bool burst = (Char_GetCapabilityMask(c) & kEngageBurstCapability) != 0;
    // An interval of 0 or less would make a burst shooter fire on each call, so it is replaced
    // here. The test runs on every call and not only the first.
    if (burst && s.interval <= 0.0f) {
        s.interval = kEngageBurstInterval;
        s.countdown = 0.0f;
    }
    GameObject* o = FireOpponent(creature, s);
    if (!o || o == c) {
        CombatStore(instance, s);
        return 0;
    }
    c->behaviourA |= kCombatAttacking;
    if (s.override)
        c->attackOverride = uint8_t(s.override);
    if (AICreature_IsUnavailableTarget(o)) {
        CombatFace(c, o);
        CombatStore(instance, s);
        return 0;
    }
    if (CombatHeldByMiniCut()) {
        CombatStore(instance, s);
        return 0;
    }
    // "no_los_check" stands in for the team test and "offscreen" for the test of being on screen;
    // neither affects the party test made just before the shot.
    const bool enemy = (s.flags & kFireNoLineCheck) || AITeams_MayAttack(c, o);
    const bool seen = (s.flags & kFireOffscreen) || c->onScreen;
    const bool queue = (c->behaviourC & kCombatUsesQueue) != 0;
    const bool turn = !queue || AIGame_IsMyTurnToAttack(c, o);
    if (queue)
        c->scheduleFlags |= kCharScheduleAttackQueue;
    float fireRange = s.range;
    float range = creature->goalRange;
    // The working range is a local value, so the creature's goal range survives the queue. On its
    // turn a queue user goes to 0.1, almost touching, and a burst shooter behind its opponent goes
    // to -0.1 and fires only within 0.5. While waiting it keeps the queue's distance.
    if (queue && turn) {
        range = kEngageQueueTurnRange;
        if (burst && CombatBehind(c, o)) {
            range = -kEngageQueueTurnRange;
            fireRange = kEngageBehindFireRange;
        }
    } else if (queue) {
        range = Char_AttackQueueDistance(c);
    } else if (range != 0.0f && (!AITeams_MayAttack(c, o) ||
                                 ((o->charFlags & kCharFlagPlayerControlled) && !c->onScreen))) {
        // A character outside the queue that may not attack, or that is off screen with a player
        // as its opponent, is drawn in close instead of staying at its goal range. A goal range of
        // 0 is left alone.
        range = kEngageQueueTurnRange;
    }
    const float stop = range < o->radius ? range : o->radius;
    const float d2 = FireDistSq(c, o);
    const float d = std::sqrt(d2);
    const bool shooterType = (CharType_KindFlags(c->type) & kEngageShooterKind) != 0;
    const bool movingShooter = shooterType && (c->statusFlags & kEngageMovesWhileShooting);
    const float nearSq = (range - kCombatTolerance) * (range - kCombatTolerance);
    const float farSq = (range + kCombatTolerance) * (range + kCombatTolerance);
    bool backing = false;
    // The first branch that fits gives the only movement order of this call, so their order
    // matters: standing still comes before the movement of shooters, and circling is reached only
    // when the distance needs no correction.
    if (s.flags & kFireStatic) {
        CombatFace(c, o);
    } else if (movingShooter) {
        // A latch: it backs off once too near and keeps backing off until
        // well beyond the range.
        if (!(s.flags & kFireBacking) && d2 < nearSq)
            s.flags |= kFireBacking;
        else if ((s.flags & kFireBacking) && d2 > farSq)
            s.flags &= uint16_t(~kFireBacking);
        // With a range of 4 the latch sets below 3.5 and clears above 4.5; between the two the
        // character goes on with what it was doing. Without this gap it would turn about at a
        // single distance.
        backing = (s.flags & kFireBacking) != 0;
        creature->moveMode = backing ? kEngageGaitBack : kEngageGaitNormal;
        if (backing)
            CombatMove(creature, o, 2, range);
        else
            CombatMove(creature, o, 1, stop, kEngageStepSpeed);
    } else if (shooterType && d < range - kCombatTolerance) {
        // Shooters that do not move while shooting have no latch: they back away only while nearer
        // than the range less 0.5.
        backing = true;
        creature->moveMode = kEngageGaitBack;
        CombatMove(creature, o, 2, range);
    } else if (d > range + kCombatTolerance) {
        // The close gait is for the last step of a burst shooter behind its opponent. Its range is
        // -0.1, so it approaches while farther than 0.4, and between 0.4 and 0.6 it uses this
        // gait.
        creature->moveMode =
            burst && range < 0.0f && d < kEngageCloseIn ? kEngageGaitClose : kEngageGaitNormal;
        CombatMove(creature, o, 1, stop);
    } else if ((s.flags & kFireCircle) && !(burst && queue && turn)) {
        // A burst shooter whose turn has come is kept out of circling, as it has to stay close to
        // fire.
        creature->moveMode = kEngageGaitNormal;
        CombatMove(creature, o, 3, range);
    } else if (!shooterType) {
        CombatFace(c, o);
    }
    if (backing)
        c->statusFlags |= kEngageBackingAway;
    else
        c->statusFlags &= ~kEngageBackingAway;

    // During a mini cut-scene the countdown is set anew on each call, so it does not run out. With
    // an interval of 1.5 the first shot comes 2 to 3.5 seconds after the scene for a character
    // that stays in range. A burst shooter's time is taken off further down, inside the firing
    // test.
    if ((s.flags & kFireNoMiniCut) && MiniCut_Flags.running)
        s.countdown = s.interval * QoRandFloat() + kEngageMiniCutDelay;
    else if (!burst)
        s.countdown -= dt;
    // Characters that move while shooting do not fire from here; this action only steers them.
    if (enemy && !movingShooter && seen && d2 < fireRange * fireRange) {
        if (!shooterType)
            CombatFace(c, o);
        if (!FireLiving(o)) {
            CombatStore(instance, s);
            return 0;
        }
        if (burst)
            s.countdown -= dt;
        c->lastTarget = o;
        if (s.countdown <= 0.0f) {
            // The countdown starts again before the turn and the party are tested, so a shot that
            // is not allowed is lost and the next chance comes a full wait later.
            s.countdown = FireNewCountdown(s.interval);
            if (turn && !AIGame_IsPartyInWay(c, o)) {
                const bool special =
                    (Char_GetCapabilityMask(c) & kEngageSpecialShot) && !Combat_ShootingSwitch;
                CombatPress(c, special ? kPadInputCarry : kPadInputAction);
            }
        }
    } else if (burst) {
        // Out of range or unseen, a burst shooter's countdown is cleared, so it fires as soon as
        // the conditions hold again. Other characters keep theirs running wherever they are.
        s.countdown = 0.0f;
    }
    CombatStore(instance, s);
    return 0;
}

// Fires without giving any movement order, so the character stands or goes on with the move target
// it has. It finishes only with "return_when_attack" and after a shot that really went off;
// otherwise it returns 0.
int32_t AIAction_ShootAtOpponent(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                 char** words, int32_t count, int32_t firstCall, float dt) {
    GameObject* c = CombatCharOf(creature);
    if (!c || !instance)
        return 0;
    FireScratch s{};
    if (firstCall) {
        s.interval = kEngageInterval;
        s.range = kEngageAnyRange;
        bool instant = false;
        static const char* const kKeys[] = {"firerange",    "offscreen", "no_fire_in_minicut",
                                            "fireinterval", "opponent=", "return_when_attack",
                                            "instant"};
        for (int32_t i = 0; i < count; ++i) {
            const char* v = nullptr;
            if (AIActionArgs_Is(words[i], "frontArcOnly")) {
                s.flags |= kFireFrontArc;
                continue;
            }
            if (AIActionArgs_Is(words[i], "no_los_check")) {
                s.flags |= kFireNoLineCheck;
                continue;
            }
            switch (AIActionArgs_Key(words[i], kKeys, 7, &v)) {
                case 0:
                    s.range = AIActionArgs_Number(instance, creature, v);
                    break;
                case 1:
                    s.flags |= kFireOffscreen;
                    break;
                case 2:
                    s.flags |= kFireNoMiniCut;
                    break;
                case 3:
                    s.interval = AIActionArgs_Number(instance, creature, v);
                    break;
                case 4:
                    s.named = AIActionArgs_Character(sys, v);
                    break;
                case 5:
                    s.flags |= kFireReturn;
                    break;
                case 6:
                    instant = true;
                    break;
                default:
                    break;
            }
        }
        s.countdown = s.interval * (instant ? 0.0f : QoRandFloat());
    } else {
        s = CombatLoad<FireScratch>(instance);
    }
    GameObject* o = FireOpponent(creature, s);
    int32_t done = 0;
    if (o && o != c) {
        c->behaviourA |= kCombatAttacking;
        // The arguments are swapped on purpose of meaning here: this asks whether the opponent
        // stands behind the shooter, which "frontArcOnly" forbids as a target.
        const bool behind = CombatBehind(o, c);
        const bool enemy = (s.flags & kFireNoLineCheck) || AITeams_MayAttack(c, o);
        const bool seen = (s.flags & kFireOffscreen) || c->onScreen;
        if (!((s.flags & kFireFrontArc) && behind) && enemy && seen &&
            FireDistSq(c, o) < s.range * s.range && FireLiving(o)) {
            // The countdown runs only while the opponent is in range and may be shot at, and it
            // keeps its value otherwise. With 0.4 seconds left when the opponent steps out of
            // range, 0.4 are left when it returns.
            CombatFace(c, o);
            if ((s.flags & kFireNoMiniCut) && MiniCut_Flags.running)
                s.countdown = s.interval * QoRandFloat() + kEngageMiniCutDelay;
            else
                s.countdown -= dt;
            if (s.countdown <= 0.0f) {
                s.countdown = FireNewCountdown(s.interval);
                if (CombatShoot(c, o) && (s.flags & kFireReturn))
                    done = 1;
            }
        }
    }
    CombatStore(instance, s);
    return done;
}

// Looks for the object on the first call only. If the name is missing or not found, later calls do
// nothing and still return 0, so the script has to leave the line itself.
int32_t AIAction_EngageObject(AISys*, AIScriptInst* instance, AICreature* creature, char** words,
                              int32_t count, int32_t firstCall, float dt) {
    GameObject* c = CombatCharOf(creature);
    if (!c || !instance)
        return 0;
    FireScratch s{};
    if (firstCall) {
        s.interval = kEngageInterval;
        creature->goalRange = kEngageGoalRange;
        for (int32_t i = 0; i < count; ++i) {
            if (const char* v = LevelScriptArgs_Value(words[i], "fireinterval"))
                s.interval = AIActionArgs_Number(instance, creature, v);
            else if (QoStrIStr(words[i], "predictive"))
                s.flags |= kFirePredictive;
        }
        const bool nearest = LevelScriptArgs_HasSubstring(words, count, "nearest");
        if (const char* name = AIActionArgs_Find(words, count, "name"))
            if (CombatFindObject(c, name, nearest, &s.point))
                s.flags |= kFireHasObject;
        if (s.flags & kFireHasObject)
            c->behaviourA |= kEngageFireObject;
        s.countdown = s.interval * QoRandFloat();
    } else {
        s = CombatLoad<FireScratch>(instance);
    }
    if (s.flags & kFireHasObject) {
        c->aimTargetPoint = s.point;
        // The pad keeps a pointer, so the point is first copied into the character. The scratch is
        // a local variable and its address would be stale after the return.
        if (c->input)
            c->input->facePoint = &c->aimTargetPoint;
        c->behaviourA |= kCombatAttacking | kEngageAimObject;
        s.countdown -= dt;
        if (s.countdown <= 0.0f) {
            // The predictive bit is written just before the press, so the shot is made with this
            // line's setting and not with one left by an earlier line.
            c->behaviourA = (s.flags & kFirePredictive) ? c->behaviourA | kEngagePredictive
                                                        : c->behaviourA & ~kEngagePredictive;
            s.countdown = FireNewCountdown(s.interval);
            CombatPress(c, kPadInputAction);
        }
    }
    CombatStore(instance, s);
    return 0;
}

// Walks steadily from "start=" towards "end=" and beyond, and may shoot at the creature's opponent
// on the way. It returns 0 on all paths and does not stop at the end locator.
int32_t AIAction_FollowDirection(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                 char** words, int32_t count, int32_t firstCall, float dt) {
    GameObject* c = CombatCharOf(creature);
    if (!c || !instance)
        return 0;
    FireScratch s{};
    if (firstCall) {
        // Stays +z when a locator is missing or both stand on the same spot, where the length is
        // 0.
        s.point = {0.0f, 0.0f, 1.0f};
        const AILOCATOR* from = AISys_GetLocatorPos(sys, AIActionArgs_Find(words, count, "start="));
        const AILOCATOR* to = AISys_GetLocatorPos(sys, AIActionArgs_Find(words, count, "end="));
        if (from && to) {
            QoVec d = {to->position.x - from->position.x, to->position.y - from->position.y,
                       to->position.z - from->position.z};
            const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            if (len > 0.0f)
                s.point = {d.x / len, d.y / len, d.z / len};
        }
        // The range starts at 0, which turns firing off, so nothing is shot without "firerange".
        // The interval starts at 0 too, so without "fireinterval" the button is pressed on each
        // call with the opponent in range.
        if (const char* v = AIActionArgs_Find(words, count, "firerange"))
            s.range = AIActionArgs_Number(instance, creature, v);
        if (const char* v = AIActionArgs_Find(words, count, "fireinterval"))
            s.interval = AIActionArgs_Number(instance, creature, v);
        s.countdown = s.interval * QoRandFloat();
    } else {
        s = CombatLoad<FireScratch>(instance);
    }
    // The target is put 100 units ahead of the present position on each call, so the character
    // never reaches it and keeps its direction.
    VuVec ahead;
    ahead.Set(c->pos.x + s.point.x * kFollowAhead, c->pos.y + s.point.y * kFollowAhead,
              c->pos.z + s.point.z * kFollowAhead, 1.0f);
    AICreature_SetMoveTarget(creature, &ahead, 0.0f, nullptr, 1);
    if (s.range > 0.0f) {
        GameObject* o = CombatChoose(creature, false);
        if (o && o != c && FireLiving(o) && AITeams_MayAttack(c, o) && c->onScreen &&
            FireDistSq(c, o) < s.range * s.range) {
            s.countdown -= dt;
            if (s.countdown <= 0.0f) {
                s.countdown = FireNewCountdown(s.interval);
                CombatPress(c, kPadInputAction);
                c->lastTarget = o;
            }
        }
    }
    CombatStore(instance, s);
    return 0;
}

int32_t AIAction_GrabVictim(AISys* sys, AIScriptInst*, AICreature* creature, char** words,
                            int32_t count, int32_t, float) {
    GameObject* c = CombatCharOf(creature);
    if (!c)
        return 1;
    GameObject* victim = nullptr;
    if (const char* name = AIActionArgs_Find(words, count, "victim="))
        victim = AIActionArgs_Character(sys, name);
    else
        victim = CombatChoose(creature, false);
    // The grab is tried only while the character's context id is negative, so a context already
    // under way is not interrupted. The line finishes whether or not a grab was tried.
    if (victim && victim != c && c->ctx.contextId < 0)
        Creature_GrabVictim(c, victim);
    return 1;
}

int32_t AIAction_EatVictim(AISys*, AIScriptInst*, AICreature* creature, char**, int32_t, int32_t,
                           float) {
    if (GameObject* c = CombatCharOf(creature))
        Creature_EatVictim(c);
    return 1;
}

int32_t AIAction_ReleaseVictim(AISys*, AIScriptInst*, AICreature* creature, char**, int32_t,
                               int32_t, float) {
    if (GameObject* c = CombatCharOf(creature))
        Creature_ReleaseVictim(c);
    return 1;
}

int32_t AIAction_Backflip(AISys*, AIScriptInst*, AICreature* creature, char**, int32_t, int32_t,
                          float) {
    if (GameObject* c = CombatCharOf(creature))
        Char_StartBackFlip(c);
    return 1;
}

// Starts the launch on the first call only, so a repeated call cannot start it again.
int32_t AIAction_Launch(AISys*, AIScriptInst*, AICreature* creature, char**, int32_t,
                        int32_t firstCall, float) {
    if (GameObject* c = CombatCharOf(creature); c && firstCall)
        Launch_Start(c);
    return 1;
}

// Puts both settings back to their starting values, so that one test does not affect the next.
void CombatActionsResetForTests() {
    Combat_GaitCallback = nullptr;
    Combat_ShootingSwitch = false;
}
