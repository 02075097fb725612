/*
 * Chooses whom a script's character deals with, and drives the shooting, facing and greeting that
 * follow. The selectors scan the player slots or the whole object list through shared filters, and
 * the opponent is stored as a pointer to the chosen character's AI record. The timed actions
 * reload their state from the instance's scratch words, advance it by dt and store it again before
 * returning. They act through the character's input, by setting a point to face or pressing a
 * button, or through the creature's move target.
 */
#include "game/aiactions/OpponentActions.h"

#include "davade/qocore/qostr.h"
#include "davade/qomath/qorand.h"
#include "dovidaz/ai/AICritter.h"
#include "game/ai/CharAIRecord.h"
#include "game/ai/LevelScriptArgs.h"
#include "game/aiactions/AIActionArgs.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharTypes.h"
#include "game/characters/GameObjects.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/SuperCarry.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/gizmokinds/CharGreet.h"
#include "game/levels/CharLists.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

// One counter for all scripts, so successive requests from different characters also take turns
// among the candidates.
int32_t OpponentActions_MekkinCounter = 0;

namespace {

// Starting distance that a candidate must beat. Where squared distances are compared, it limits
// the search to about 31623 units.
constexpr float kOppNone = 1e9f;
constexpr uint32_t kOppNotWithParty = 1u << 30;  // statusFlags: not with the party

// Accepts null, as does the active test built on it. The dying and player tests below read through
// the pointer, so they must come after one of these two in a condition.
bool Opp_inUse(const GameObject* c) { return c && (c->charFlags & kCharFlagInUse); }
bool Opp_active(const GameObject* c) { return Opp_inUse(c) && (c->charFlags & kCharFlagActive); }
// Not dead, or dead with its death still playing.
bool Opp_notGone(const GameObject* c) { return !c->dying || c->respawnTime > 0.0f; }
bool Opp_player(const GameObject* c) { return (c->charFlags & kCharFlagPlayerControlled) != 0; }

float Opp_distSq(const QoVec& a, const QoVec& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

GameObject* Opp_mekkin() {
    GameObject* candidates[kPlayerSlots];
    int32_t n = 0;
    for (GameObject* p : PlayerCharacters)
        if (Opp_active(p) && Opp_notGone(p) && !(p->statusFlags & kOppNotWithParty) && p->type &&
            (p->type->flags & kCharTypeRobotKind))
            candidates[n++] = p;
    if (n <= 0)
        return nullptr;
    // Stepped before use and wrapped by the present count, so the index is valid even if
    // candidates have dropped out: a counter of 2 with two candidates left becomes 3 % 2 = 1.
    OpponentActions_MekkinCounter = (OpponentActions_MekkinCounter + 1) % n;
    return candidates[OpponentActions_MekkinCounter];
}

// Measures between centres and accepts a dying player whose respawn time is still running. The
// public nearest-player search below measures between positions, refuses a dying player and
// ignores the party bit. On a tie the earlier slot wins.
GameObject* Opp_nearestPlayer(const GameObject* own) {
    GameObject* best = nullptr;
    float bestDist = kOppNone;
    for (GameObject* p : PlayerCharacters) {
        if (!Opp_active(p) || !Opp_player(p) || !Opp_notGone(p) ||
            (p->statusFlags & kOppNotWithParty))
            continue;
        const float d = std::sqrt(Opp_distSq(p->centre, own->centre));
        if (d < bestDist) {
            bestDist = d;
            best = p;
        }
    }
    return best;
}

// If several qualify, the one in the last slot is returned.
GameObject* Opp_superCarrier() {
    GameObject* last = nullptr;
    for (GameObject* p : PlayerCharacters)
        if (Opp_active(p) && Opp_notGone(p) && SuperCarry_IsCarrying(p))
            last = p;
    return last;
}

// A negative type finds nothing. The match need only be in use, so it may be inactive or dying.
GameObject* Opp_firstOfType(int32_t type) {
    for (int32_t i = 0; type >= 0 && GameObjects && i < NumGameObjects; ++i)
        if (Opp_inUse(&GameObjects[i]) && GameObjects[i].typeIndex == type)
            return &GameObjects[i];
    return nullptr;
}

}  // namespace

GameObject* Chars_NearestPlayer(const QoVec* point) {
    if (!point)
        return nullptr;
    GameObject* best = nullptr;
    float bestSq = kOppNone;
    for (GameObject* p : PlayerCharacters) {
        if (!Opp_active(p) || p->dying || !Opp_player(p))
            continue;
        const float d = Opp_distSq(p->pos, *point);
        if (d < bestSq) {
            bestSq = d;
            best = p;
        }
    }
    return best;
}

GameObject* Chars_NearestNonPlayer(const GameObject* character, float radius) {
    if (!character || !GameObjects)
        return nullptr;
    GameObject* best = nullptr;
    // Squared to match the squared distances. The comparison is strict: with a radius of 5,
    // someone offset by (3, 0, 4) gives 25 and is not found, and a radius of 0 finds nobody.
    float bestSq = radius * radius;
    for (int32_t i = 0; i < NumGameObjects; ++i) {
        GameObject* c = &GameObjects[i];
        if (c == character || !Opp_active(c) || c->dying || Opp_player(c))
            continue;
        const float d = Opp_distSq(c->pos, character->pos);
        if (d < bestSq) {
            bestSq = d;
            best = c;
        }
    }
    return best;
}

int32_t AIAction_SetOpponent(AISys* sys, AIScriptInst*, AICreature* creature, char** words,
                             int32_t count, int32_t firstCall, float) {
    GameObject* own = AIActionArgs_Own(creature);
    if (!firstCall || !own)
        return 1;
    // Starts at null, so a line in which no word finds anyone clears the opponent. Later words
    // generally replace the choice of earlier ones.
    GameObject* chosen = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = words[i];
        if (!w)
            continue;
        // Most of these tests match inside the word, so the longer "opponent=nearest_player" must
        // come before "opponent=nearest", which it contains.
        if (QoStrIStr(w, "opponent=mekkin")) {
            chosen = Opp_mekkin();
        } else if (QoStrIStr(w, "opponent=nearest_enemy")) {
            chosen = nullptr;
        } else if (QoStrIStr(w, "opponent=nearest_player")) {
            // If no player qualifies, the choice of an earlier word stands; most other words would
            // replace it with null.
            if (GameObject* p = Opp_nearestPlayer(own))
                chosen = p;
        } else if (const char* r = LevelScriptArgs_Value(w, "nearest_nonplayer=")) {
            chosen = Chars_NearestNonPlayer(own, float(std::atof(r)));
        } else if (QoStrIStr(w, "opponent=nearest")) {
            chosen = nullptr;
        } else if (QoStrIStr(w, "opponent=greeter")) {
            chosen = own->greeter;
        } else if (!AIActionArgs_Is(w, "opponent=opponent")) {
            // Reached only when the word is not exactly "opponent=opponent"; otherwise that word
            // would be looked up as a character's name.
            if (const char* name = LevelScriptArgs_Value(w, "opponent=")) {
                chosen = AIActionArgs_Character(sys, name);
            } else if (QoStrIStr(w, "super_carrying")) {
                chosen = Opp_superCarrier();
            } else if (!AIActionArgs_Is(w, "last_attacker")) {
                if (const char* t = LevelScriptArgs_Value(w, "opponentType"))
                    chosen = Opp_firstOfType(CharList_FindByName(t));
            } else {
                chosen = own->lastAttacker;
            }
        } else if (creature->opponent) {
            // Keeps the present opponent if its character is still in use. This has to be done
            // explicitly because the choice started at null.
            GameObject* now = static_cast<CharAIRecord*>(creature->opponent)->character;
            if (Opp_inUse(now))
                chosen = now;
        }
    }
    // The link points at the AI record inside the character; the record's own character pointer
    // leads back.
    own->ai.opponent = chosen ? &chosen->ai : nullptr;
    return 1;
}

int32_t AIAction_SetOnlyAttackSet(AISys*, AIScriptInst* instance, AICreature* creature,
                                  char** words, int32_t count, int32_t firstCall, float) {
    GameObject* own = AIActionArgs_Own(creature);
    if (!firstCall || !own)
        return 1;
    // 255 is the value that "all" stands for, and it also holds when the line has no usable word.
    own->onlyAttackSet = 255;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = words[i];
        if (const char* p = LevelScriptArgs_Value(w, "scriptparam=")) {
            const int32_t index = std::atoi(p);
            // An index outside 0 to 3 leaves the value as it was, so the four script parameters
            // are not read out of bounds.
            if (index >= 0 && index < 4 && instance)
                own->onlyAttackSet = AIActionArgs_Byte(std::trunc(instance->params[index]));
        } else if (QoStrIStr(w, "all")) {
            own->onlyAttackSet = 255;
        } else {
            own->onlyAttackSet = AIActionArgs_Byte(AIActionArgs_Number(instance, creature, w));
        }
    }
    return 1;
}

int32_t AIAction_SetShootAccuracy(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                  char** words, int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    GameObject* target = AIActionArgs_Own(creature);
    float x = 100.0f;
    for (int32_t i = 0; i < count; ++i) {
        if (const char* name = LevelScriptArgs_Value(words[i], "character="))
            target = AIActionArgs_Character(sys, name);
        else
            x = AIActionArgs_Number(instance, creature, words[i]);
    }
    if (!target)
        return 1;
    // A NaN fails both comparisons and passes through unchanged. The next check makes it 0, since
    // converting a NaN to an integer is undefined.
    x = x >= 100.0f ? 100.0f : x < 0.0f ? 0.0f : x;
    if (std::isnan(x))
        x = 0.0f;
    // Stores the opposite of the percentage in a byte, rounded: 100 gives 0, 20 gives 255 - 51 =
    // 204, and 0 gives 255.
    target->shotInaccuracy = uint8_t(255 - int32_t(x * 2.55f + 0.5f));
    return 1;
}

int32_t AIAction_ClearGreeter(AISys*, AIScriptInst*, AICreature* creature, char**, int32_t, int32_t,
                              float) {
    if (GameObject* own = AIActionArgs_Own(creature); own && own->greeter)
        own->greeter = nullptr;
    return 1;
}

namespace {

// left counts the shots remaining in the current burst. burstTimer runs between bursts and
// bulletTimer between shots; the delays are the values they are reloaded with.
struct BurstScratch {
    uint8_t maxBullets, minBullets, left, flags;
    float burstDelay, burstTimer, bulletDelay, bulletTimer;
};
enum : uint8_t { kBurstTargetOpponent = 0x1, kBurstInCone = 0x2, kBurstNearestPlayer = 0x4 };
// The cosine of 45 degrees, so the cone reaches 45 degrees to each side of the heading.
constexpr float kBurstCone = 0.7071f;

// timer runs down to the next choice of player and period is its reload value. duration is the
// time left for the whole action; when it starts at 0 the action has no end.
struct FaceScratch {
    float timer, period, duration;
    GameObject* chosen;
};

struct GreeterScratch {
    float timer;
    QoVec target;
};
constexpr float kGreeterArrive = 0.25f;  // the AI's common arrive tolerance

template <typename T>
T Opp_load(const AIScriptInst* instance) {
    static_assert(sizeof(T) <= sizeof(instance->work));
    T out;
    std::memcpy(&out, instance->work, sizeof(T));
    return out;
}
template <typename T>
void Opp_store(AIScriptInst* instance, const T& value) {
    std::memcpy(instance->work, &value, sizeof(T));
}

uint8_t Opp_drawBullets(const BurstScratch& s) {
    // Both ends are included: 3 to 5 gives 3 + a remainder of 0 to 2. The test also keeps the
    // divisor positive; if the maximum is not above the minimum, the minimum is used.
    if (s.minBullets < s.maxBullets)
        return uint8_t(s.minBullets + QoRand() % (s.maxBullets - s.minBullets + 1));
    return s.minBullets;
}

// The creature holds its opponent as an untyped link to an AI record; this gives the character
// behind it, or null.
GameObject* Opp_aiOpponent(AICreature* creature) {
    return creature && creature->opponent
               ? static_cast<CharAIRecord*>(creature->opponent)->character
               : nullptr;
}

}  // namespace

int32_t AIAction_BurstShoot(AISys* sys, AIScriptInst* instance, AICreature* creature, char** words,
                            int32_t count, int32_t firstCall, float dt) {
    GameObject* own = AIActionArgs_Own(creature);
    if (!own || !instance)
        return 1;
    BurstScratch s{};
    if (firstCall) {
        // In field order: 4 and 3 bullets at most and at least, 1.5 s between bursts and 0.1 s
        // between shots. Both timers start at 0, so the first shot can come in this same call.
        s = {4, 3, 0, 0, 1.5f, 0.0f, 0.1f, 0.0f};
        for (int32_t i = 0; i < count; ++i) {
            const char* w = words[i];
            if (const char* v = LevelScriptArgs_Value(w, "MaxBullets=")) {
                s.maxBullets =
                    AIActionArgs_Byte(std::trunc(AIActionArgs_Number(instance, creature, v)));
            } else if (const char* v2 = LevelScriptArgs_Value(w, "MinBullets=")) {
                s.minBullets =
                    AIActionArgs_Byte(std::trunc(AIActionArgs_Number(instance, creature, v2)));
            } else if (const char* v3 = LevelScriptArgs_Value(w, "BurstDelay=")) {
                s.burstDelay = AIActionArgs_Number(instance, creature, v3);
            } else if (const char* v4 = LevelScriptArgs_Value(w, "BulletDelay=")) {
                s.bulletDelay = AIActionArgs_Number(instance, creature, v4);
            } else if (AIActionArgs_Is(w, "TargetOpponent")) {
                s.flags |= kBurstTargetOpponent;
            } else if (AIActionArgs_Is(w, "TargetMustBeInCone")) {
                s.flags |= kBurstInCone;
            } else if (QoStrIStr(w, "opponent=nearest_player")) {
                s.flags |= kBurstNearestPlayer;
                GameObject* p = Chars_NearestPlayer(&own->pos);
                own->ai.opponent = p ? &p->ai : nullptr;
            } else if (const char* name = LevelScriptArgs_Value(w, "opponent=")) {
                GameObject* o = AIActionArgs_Character(sys, name);
                own->ai.opponent = o ? &o->ai : nullptr;
            }
        }
        // Drawn after the loop, because the words may have changed the limits.
        s.left = Opp_drawBullets(s);
    } else {
        s = Opp_load<BurstScratch>(instance);
    }
    GameObject* target = Opp_aiOpponent(creature);
    if (s.flags & kBurstInCone) {
        // The aim is judged from the coupled object, with its position and heading, unless this
        // character's coupled role is 1.
        const GameObject* shooter =
            own->coupledObject && own->coupledRole != 1 ? own->coupledObject : own;
        if (!target) {
            // Stored before the early return, or the settings parsed on the first call would be
            // lost. The timers do not run while waiting here or outside the cone, so a pause is
            // held rather than used up.
            Opp_store(instance, s);
            return 0;
        }
        float dx = target->pos.x - shooter->pos.x, dz = target->pos.z - shooter->pos.z;
        const float len = std::sqrt(dx * dx + dz * dz);
        // A target on the very same spot keeps a zero direction, so the product below is 0 and it
        // counts as outside the cone.
        if (len > 0.0f)
            dx /= len, dz /= len;
        // A full turn is 65536: heading 0 looks along +z, and 16384 is a quarter turn, looking
        // along +x. Height plays no part in the test.
        const float yaw = float(shooter->heading) * (6.28318530718f / 65536.0f);
        if (dx * std::sin(yaw) + dz * std::cos(yaw) < kBurstCone) {
            Opp_store(instance, s);
            return 0;
        }
    }
    // The input gets the address of the target's position rather than a copy, so the point moves
    // with the target.
    if ((s.flags & kBurstTargetOpponent) && target && own->input)
        own->input->facePoint = &target->pos;
    // The pause comes first and blocks shots. When it runs below zero, the nearest player is
    // chosen afresh for the next burst, if the line asked for that.
    if (s.burstTimer > 0.0f) {
        s.burstTimer -= dt;
        if (s.burstTimer < 0.0f && (s.flags & kBurstNearestPlayer)) {
            GameObject* p = Chars_NearestPlayer(&own->pos);
            own->ai.opponent = p ? &p->ai : nullptr;
        }
    } else if (s.bulletTimer <= 0.0f) {
        if (own->input)
            own->input->pressed |= kPadInputAction;
        own->aimTarget = (s.flags & kBurstInCone) ? target : nullptr;
        // The guard stops a count of 0 from wrapping to 255. A draw of 0 therefore still fires
        // once and then ends the burst.
        if (s.left > 0)
            --s.left;
        // With the default delays and a draw of 3: shot, 0.1 s, shot, 0.1 s, shot, 1.5 s. The size
        // of the next burst is drawn now, before the pause.
        if (s.left == 0) {
            s.burstTimer = s.burstDelay;
            s.left = Opp_drawBullets(s);
        } else {
            s.bulletTimer = s.bulletDelay;
        }
    } else {
        s.bulletTimer -= dt;
    }
    // Returns 0 here as well, so once running the action goes on until something outside it stops
    // the script line.
    Opp_store(instance, s);
    return 0;
}

int32_t AIAction_FaceClosestPlayer(AISys*, AIScriptInst* instance, AICreature* creature,
                                   char** words, int32_t count, int32_t firstCall, float dt) {
    GameObject* own = AIActionArgs_Own(creature);
    if (!own || !instance)
        return 1;
    FaceScratch s{};
    if (firstCall) {
        s.period = 3.0f;
        float lo = 0.0f, hi = 0.0f;
        for (int32_t i = 0; i < count; ++i) {
            const char* w = words[i];
            const char* at = nullptr;
            // The offsets skip the key and one separator: 7 letters + 1 for the two times, 16 + 1
            // for "ChangePlayerTime".
            if ((at = QoStrIStr(w, "mintime")))
                lo = float(std::atof(AIActionArgs_After(at, 8)));
            else if ((at = QoStrIStr(w, "maxtime")))
                hi = float(std::atof(AIActionArgs_After(at, 8)));
            else if ((at = QoStrIStr(w, "ChangePlayerTime")))
                s.period = float(std::atof(AIActionArgs_After(at, 17)));
            else
                s.duration = float(std::atof(w));
        }
        // A positive plain number beats the random range, and the range counts only if the minimum
        // is below the maximum.
        if (s.duration <= 0.0f && lo < hi)
            s.duration = lo + QoRandFloat() * (hi - lo);
    } else {
        s = Opp_load<FaceScratch>(instance);
    }
    // The timer starts at 0, so a player is chosen in the first update. That choice is held for
    // the whole period even if someone else comes nearer, and a failed search is repeated only
    // after the period.
    if (s.timer <= 0.0f) {
        s.chosen = Chars_NearestPlayer(&own->pos);
        s.timer = s.period;
    } else {
        s.timer -= dt;
    }
    if (s.chosen && own->input)
        own->input->facePoint = &s.chosen->centre;
    int32_t done = 0;
    // Only a positive duration is counted down; otherwise done stays 0 and the action keeps facing
    // the player.
    if (s.duration > 0.0f) {
        s.duration -= dt;
        done = s.duration <= 0.0f ? 1 : 0;
    }
    Opp_store(instance, s);
    return done;
}

int32_t AIAction_Greet(AISys*, AIScriptInst* instance, AICreature* creature, char** words,
                       int32_t count, int32_t firstCall, float) {
    GameObject* own = AIActionArgs_Own(creature);
    if (!own || !instance)
        return 1;
    if (firstCall) {
        instance->scratchCounters[0] = 0;
        instance->scratchWord = LevelScriptArgs_HasSubstring(words, count, "Opponent") ? 1 : 0;
    }
    GameObject* other = instance->scratchWord ? Opp_aiOpponent(creature) : own->greeter;
    const bool greeting = CharContextId_Greet >= 0 && own->ctx.contextId == CharContextId_Greet;
    // A start is tried only outside the greeting context. The first success is counted and the
    // action continues; a second one ends it.
    if (other && !greeting && Greet_Start(own, other)) {
        if (++instance->scratchCounters[0] > 1)
            return 1;
    }
    // Read again because the start above may have changed the context. Anything other than stage 1
    // of the greeting finishes the action, including a start that failed.
    const bool playing = CharContextId_Greet >= 0 && own->ctx.contextId == CharContextId_Greet &&
                         own->ctx.ctxStage == 1;
    return playing ? 0 : 1;
}

int32_t AIAction_GoToGreeter(AISys*, AIScriptInst* instance, AICreature* creature, char** words,
                             int32_t count, int32_t firstCall, float dt) {
    GameObject* own = AIActionArgs_Own(creature);
    if (!own || !instance)
        return 1;
    GreeterScratch s{};
    if (firstCall) {
        // Written to the creature itself, so it needs no place in the scratch state and remains
        // set after the action ends.
        if (const char* v = AIActionArgs_Find(words, count, "goalrange"))
            creature->goalRange = AIActionArgs_Number(instance, creature, v);
        // A small hold: the first update within reach uses the timer up, and a later one within
        // reach finishes. The action therefore does not end in the update in which it arrives.
        if (s.timer == 0.0f)
            s.timer = 0.01f;
    } else {
        s = Opp_load<GreeterScratch>(instance);
    }
    const GameObject* g = own->greeter;
    // Without a greeter the action waits instead of finishing, so it resumes if one is set later.
    if (!g) {
        Opp_store(instance, s);
        return 0;
    }
    s.target = g->pos;
    VuVec point;
    point.Set(g->pos.x, g->pos.y, g->pos.z, 1.0f);
    // Issued on each update with the greeter's present position, so a moving greeter is followed.
    AICreature_SetMoveTarget(creature, &point, 0.0f, nullptr, 1, creature->goalRange);
    if (own->input)
        own->input->facePoint = &g->pos;
    const float dx = s.target.x - own->pos.x, dz = s.target.z - own->pos.z;
    // The distance covered in one update is added so that a fast character does not step past the
    // goal unnoticed. A goal range of 1, speed 3 and dt 0.1 give 1 + 0.25 + 0.3 = 1.55, compared
    // on the ground plane.
    const float reach = creature->goalRange + kGreeterArrive + own->speed * dt;
    int32_t done = 0;
    if (dx * dx + dz * dz < reach * reach) {
        if (s.timer <= 0.0f) {
            done = 1;
        } else {
            s.timer -= dt;
            if (s.timer < 0.0f)
                s.timer = 0.0f;
        }
    }
    Opp_store(instance, s);
    return done;
}

// Restarts the rotation, so the next choice among two or more candidates is index 1.
void OpponentActionsResetForTests() { OpponentActions_MekkinCounter = 0; }
