/*
 * Turns the words of a script line into movement settings on a character: velocity, speed
 * overrides, turn cap, range, gravity height, scale and spline. Words are read left to right and,
 * in most actions, a word that matches no key is taken as a number, so the last such word wins.
 * Most actions do their work on the first call and return 1 on later ones. Run speed and scale can
 * change over several updates; what they need for that is kept in the instance's scratch words.
 * The spline selector leaves its pick in a global instead of on a character.
 */
#include "game/aiactions/MoveTuneActions.h"

#include "davade/qocore/qostr.h"
#include "davade/qomath/qorand.h"
#include "davade/qomath/qoxform.h"
#include "game/ai/AICondChars.h"
#include "game/ai/LevelScriptArgs.h"
#include "game/aiactions/AIActionArgs.h"
#include "game/characters/CharMotionSeams.h"
#include "game/characters/CharReset.h"
#include "game/characters/CharResetSeams.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/GameObjects.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/hud/LevelPaths.h"
#include "game/levels/SockChars.h"
#include "game/maths/gamemaths.h"
#include "game/maths/gamepath.h"

#include <cmath>
#include <cstring>

namespace {

constexpr float kMoveTuneUnset = kCharNoValue;
// A seek this close to its goal counts as arrived and is set to the exact goal.
constexpr float kMoveTuneSeekClose = 0.01f;
// Size of the stack array that collects spline candidates; each place that adds to it must respect
// the room left.
constexpr int32_t kMoveTuneMaxSplines = 32;

// A threshold test, so a scripted number of 1e9 or more also counts as no override.
bool MoveTune_unset(float v) { return v >= kMoveTuneUnset; }

// Null both for a missing character and for one without a type, so callers need only one check
// before they read a speed.
const CharTypeData* MoveTune_data(const GameObject* c) {
    return c && c->type ? CharType_Data(c->type) : nullptr;
}

// Gives 0, not the unset value, when there is no type data; "default" on such a character
// therefore writes a run speed override of 0.
float MoveTune_runSpeed(const GameObject* c) {
    const CharTypeData* d = MoveTune_data(c);
    return d ? d->runSpeed : 0.0f;
}

// What a multi-update line keeps between its calls, in the instance's
// scratch words.
template <typename T>
T MoveTune_load(const AIScriptInst* instance) {
    // The build fails here if a state struct outgrows the scratch words. The bytes are copied, so
    // T must be trivially copyable, and an action must load the same type it stored.
    static_assert(sizeof(T) <= sizeof(instance->work));
    T out;
    std::memcpy(&out, instance->work, sizeof(T));
    return out;
}
template <typename T>
void MoveTune_store(AIScriptInst* instance, const T& value) {
    static_assert(sizeof(T) <= sizeof(instance->work));
    std::memcpy(instance->work, &value, sizeof(T));
}

// State of a run speed seek. The target is kept because the words, which may name another
// character, are parsed on the first call only. The pointer does not own the character.
struct RunSeek {
    GameObject* target;
    float speed;
    float rate;
};

// State of a scale change: seconds still to go, and scale units added per second (negative when
// shrinking).
struct ScaleGrowth {
    float remaining;
    float rate;
};

// The value clamped by absolute value to [lo, hi] with its sign kept; the
// lower bound counts only while it is below the upper one.
float MoveTune_clampAbs(float v, float lo, float hi) {
    // With bounds 1 and 2, -3 becomes -2 and -0.5 becomes -1. With the bounds reversed, 5 and 2, a
    // value of 0.5 stays 0.5 because the lower bound is ignored. Zero counts as positive, so it
    // rises to a positive lower bound.
    const float sign = v < 0.0f ? -1.0f : 1.0f;
    float a = std::fabs(v);
    if (a > hi)
        a = hi;
    else if (lo < hi && a < lo)
        a = lo;
    return sign * a;
}

// Linear between the two ends: a draw of 0.5 between 2 and 6 gives 4.
float MoveTune_between(float lo, float hi) { return lo + (hi - lo) * QoRandFloat(); }

QoScene* MoveTune_scene() { return WorldInfo_Current ? WorldInfo_Current->levelScene : nullptr; }

}  // namespace

int32_t AIAction_SetCurrentSpeed(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                 char** words, int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    GameObject* target = AIActionArgs_Own(creature);
    float speed = 0.0f;
    bool run = false;
    // The "speed=" words read the type data of the target as it stands at that word, so
    // "character=" has to come before them to use the named character's speeds.
    for (int32_t i = 0; i < count; ++i) {
        const char* word = LevelScriptArgs_Word(words, i);
        if (const char* name = LevelScriptArgs_Value(word, "character=")) {
            target = AIActionArgs_Character(sys, name);
        } else if (AIActionArgs_Is(word, "speed=TIPTOE")) {
            const CharTypeData* d = MoveTune_data(target);
            speed = d ? d->tiptoeSpeed : 0.0f;
        } else if (AIActionArgs_Is(word, "speed=WALK")) {
            const CharTypeData* d = MoveTune_data(target);
            speed = d ? d->walkSpeed : 0.0f;
        } else if (AIActionArgs_Is(word, "speed=RUN")) {
            speed = MoveTune_runSpeed(target);
            // The flag stays set even if a later word replaces the speed: "speed=RUN" followed by
            // 2 gives a velocity of length 2 with runMarker set.
            run = true;
        } else {
            speed = AIActionArgs_Number(instance, creature, word);
        }
    }
    // Checked after the loop, since a "character=" word may have replaced the script's own
    // character with null.
    if (!target)
        return 1;
    if (run)
        target->runMarker = 1;
    // Replaces the whole velocity, so any vertical speed is lost. The heading is read once, so
    // turning later does not turn this velocity.
    QoVecFromAngleY(&target->vel, speed, target->heading);
    return 1;
}

int32_t AIAction_SetRunSpeed(AISys* sys, AIScriptInst* instance, AICreature* creature, char** words,
                             int32_t count, int32_t firstCall, float) {
    // The first call parses the words, then either writes the override and finishes or stores a
    // seek and falls through to its first step in the same update.
    if (firstCall) {
        GameObject* target = AIActionArgs_Own(creature);
        float hi = kMoveTuneUnset, lo = 0.0f, value = kMoveTuneUnset, rate = 0.0f;
        float multiplier = 0.0f;
        bool multiply = false;
        for (int32_t i = 0; i < count; ++i) {
            const char* word = LevelScriptArgs_Word(words, i);
            const char* v = nullptr;
            // The whole words "max=default" and "default" are tested before the "max=" key;
            // otherwise "default" would reach the number parser as the value of "max=". Both read
            // the target's run speed at that point, so "character=" must precede them.
            if ((v = LevelScriptArgs_Value(word, "multiply="))) {
                multiplier = AIActionArgs_Number(instance, creature, v);
                multiply = true;
            } else if ((v = LevelScriptArgs_Value(word, "character="))) {
                target = AIActionArgs_Character(sys, v);
            } else if (AIActionArgs_Is(word, "max=default")) {
                hi = MoveTune_runSpeed(target);
            } else if (AIActionArgs_Is(word, "default")) {
                value = MoveTune_runSpeed(target);
            } else if (AIActionArgs_Is(word, "clear")) {
                value = kMoveTuneUnset;
            } else if ((v = LevelScriptArgs_Value(word, "max="))) {
                hi = AIActionArgs_Number(instance, creature, v);
            } else if ((v = LevelScriptArgs_Value(word, "min="))) {
                lo = AIActionArgs_Number(instance, creature, v);
            } else if ((v = LevelScriptArgs_Value(word, "seek="))) {
                rate = AIActionArgs_Number(instance, creature, v);
            } else if (QoStrIStr(word, "player_run_speed")) {
                value = MoveTune_runSpeed(CurrentPlayerChar[0]);
            } else {
                value = AIActionArgs_Number(instance, creature, word);
            }
        }
        if (!target)
            return 1;
        // The clamp compares magnitudes, so the bounds must not be negative. Without "max=" the
        // upper bound is 1e9, in effect no limit.
        hi = std::fabs(hi);
        lo = std::fabs(lo);
        float speed = value;
        // The product replaces a plain number from the same line. It starts from the override if
        // there is one, so repeated lines compound: a type speed of 2 with "multiply=1.5" gives 3,
        // then 4.5. The bounds apply to this case only.
        if (multiply) {
            const float base = MoveTune_unset(target->runSpeedOverride) ? MoveTune_runSpeed(target)
                                                                        : target->runSpeedOverride;
            speed = MoveTune_clampAbs(base * multiplier, lo, hi);
        }
        if (rate == 0.0f) {
            target->runSpeedOverride = speed;
            return 1;
        }
        MoveTune_store(instance, RunSeek{target, speed, rate});
    }
    const RunSeek seek = MoveTune_load<RunSeek>(instance);
    GameObject* target = seek.target;
    // A seek needs an override to start from; starting at 1e9 would give huge speeds. The test
    // runs on each update, so the seek also ends if something clears the override meanwhile.
    if (!target || MoveTune_unset(target->runSpeedOverride))
        return 1;
    target->runSpeedOverride = LerpFrameScaled(target->runSpeedOverride, seek.speed, seek.rate);
    if (std::fabs(target->runSpeedOverride - seek.speed) < kMoveTuneSeekClose) {
        target->runSpeedOverride = seek.speed;
        return 1;
    }
    return 0;
}

int32_t AIAction_SetWalkSpeed(AISys*, AIScriptInst* instance, AICreature* creature, char** words,
                              int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    GameObject* own = AIActionArgs_Own(creature);
    if (!own)
        return 1;
    // Only the first word counts, and a line without words acts like "default". Here "default"
    // removes the override, whereas for the run speed it writes the type's own speed as one.
    const char* first = count > 0 ? LevelScriptArgs_Word(words, 0) : nullptr;
    own->walkSpeedOverride = !first || AIActionArgs_Is(first, "default")
                                 ? kMoveTuneUnset
                                 : AIActionArgs_Number(instance, creature, first);
    return 1;
}

int32_t AIAction_SetMaxYRotSeek(AISys*, AIScriptInst* instance, AICreature* creature, char** words,
                                int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    GameObject* own = AIActionArgs_Own(creature);
    if (!own)
        return 1;
    float cap = kMoveTuneUnset;
    for (int32_t i = 0; i < count; ++i) {
        const char* word = LevelScriptArgs_Word(words, i);
        // "clear" does not undo an earlier number: "90 clear" still caps at 90, and only a line
        // without a number removes the cap. fmax raises negatives to 0 and also turns a NaN into
        // 0.
        if (!AIActionArgs_Is(word, "clear"))
            cap = std::fmax(AIActionArgs_Number(instance, creature, word), 0.0f);
    }
    own->turnRateCap = cap;
    return 1;
}

int32_t AIAction_UseCurrentSpeed(AISys*, AIScriptInst* instance, AICreature* creature, char** words,
                                 int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    GameObject* own = AIActionArgs_Own(creature);
    if (!own)
        return 1;
    bool off = false, snap = false;
    float multiplier = 1.0f;
    for (int32_t i = 0; i < count; ++i) {
        const char* word = LevelScriptArgs_Word(words, i);
        if (AIActionArgs_Is(word, "FALSE"))
            off = true;
        else if (const char* v = LevelScriptArgs_Value(word, "multiplier"))
            multiplier = AIActionArgs_Number(instance, creature, v);
        else if (AIActionArgs_Is(word, "snaptospeed"))
            snap = true;
    }
    uint32_t& a = own->behaviourA;
    uint32_t& c = own->behaviourC;
    // "FALSE" wins wherever it stands in the line. It only drops the route speed bit; the
    // multiplier and the taken bit keep their values.
    if (off) {
        c &= ~kCharBehaveRouteSpeed;
        return 1;
    }
    c |= kCharBehaveRouteSpeed;
    own->speedMultiplier = multiplier;
    // The taken bit is set on the first use and not cleared here, so the sock is picked at most
    // once while it stays set, and only if that first use asked for the snap.
    if (!(a & kCharBehaveRouteSpeedTaken)) {
        a |= kCharBehaveRouteSpeedTaken;
        if (snap)
            GameCam_PickSock(WorldInfo_Current, own, nullptr, nullptr);
    }
    if (snap)
        Char_SnapToRouteSpeed(own);
    return 1;
}

int32_t AIAction_SetMaxMovementRange(AISys*, AIScriptInst* instance, AICreature* creature,
                                     char** words, int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    float range = 0.0f;
    bool everyone = false, fromLocator = false;
    // "Default" must match the whole word, while the other two keys match anywhere in it. A range
    // of 0 or less, which is also the result of a line without a range, removes the limit.
    for (int32_t i = 0; i < count; ++i) {
        const char* word = LevelScriptArgs_Word(words, i);
        if (AIActionArgs_Is(word, "Default"))
            range = CharAction_DefaultReach;
        else if (QoStrIStr(word, "All_Non_Party"))
            everyone = true;
        else if (QoStrIStr(word, "Locator"))
            fromLocator = true;
        else
            range = AIActionArgs_Number(instance, creature, word);
    }
    // Both bits are cleared before one is set, so a character that changes from an origin limit to
    // a locator limit does not end up with both.
    constexpr uint32_t kBoth = kCharAIFlagReach | kCharAIFlagReachLocator;
    // This branch needs no character of its own. It reaches characters in play that carry the AI
    // set bit and measures from the origin, even if "Locator" was given.
    if (everyone) {
        for (int32_t i = 0; GameObjects && i < NumGameObjects; ++i) {
            GameObject* c = &GameObjects[i];
            if (!AICond_InPlay(c) || !(c->modeFlags & kModeFlagAISetMember))
                continue;
            c->ai.reachDistance = range;
            c->ai.flags &= ~kBoth;
            if (range > 0.0f)
                c->ai.flags |= kCharAIFlagReach;
        }
        return 1;
    }
    GameObject* own = AIActionArgs_Own(creature);
    if (!own)
        return 1;
    own->ai.reachDistance = range;
    own->ai.flags &= ~kBoth;
    if (range > 0.0f)
        own->ai.flags |= fromLocator ? kCharAIFlagReachLocator : kCharAIFlagReach;
    return 1;
}

int32_t AIAction_SetDefaultMovementRange(AISys*, AIScriptInst* instance, AICreature* creature,
                                         char** words, int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    // The last word wins, and a line without words leaves the value alone. Ranges already given to
    // characters do not change; "Default" reads this value when its own line runs.
    for (int32_t i = 0; i < count; ++i)
        CharAction_DefaultReach =
            AIActionArgs_Number(instance, creature, LevelScriptArgs_Word(words, i));
    return 1;
}

int32_t AIAction_SetGravityHeight(AISys*, AIScriptInst* instance, AICreature* creature,
                                  char** words, int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    GameObject* own = AIActionArgs_Own(creature);
    if (!own)
        return 1;
    float height = kMoveTuneUnset, lo = 0.0f, hi = 0.0f;
    bool haveLo = false, haveHi = false;
    for (int32_t i = 0; i < count; ++i) {
        const char* word = LevelScriptArgs_Word(words, i);
        const char* v = nullptr;
        if (AIActionArgs_Is(word, "reset")) {
            height = kMoveTuneUnset;
        } else if ((v = LevelScriptArgs_Value(word, "min="))) {
            lo = AIActionArgs_Number(instance, creature, v);
            haveLo = true;
        } else if ((v = LevelScriptArgs_Value(word, "max="))) {
            hi = AIActionArgs_Number(instance, creature, v);
            haveHi = true;
        } else {
            height = AIActionArgs_Number(instance, creature, word);
        }
    }
    // Gravity is switched back on whatever the words say, "reset" included.
    own->statusFlags &= ~kCharBehaveNoGravity;
    // A random height needs both bounds and then beats a plain number. "min=2" alone is ignored
    // and, with no number, leaves the height unset.
    own->gravityHeight = haveLo && haveHi ? MoveTune_between(lo, hi) : height;
    return 1;
}

int32_t AIAction_SetScaleOverride(AISys*, AIScriptInst* instance, AICreature* creature,
                                  char** words, int32_t count, int32_t firstCall, float dt) {
    GameObject* own = AIActionArgs_Own(creature);
    if (!own)
        return 1;
    if (firstCall) {
        float scale = kMoveTuneUnset, lo = 0.0f, hi = 0.0f, time = 0.0f;
        bool haveLo = false, haveHi = false;
        for (int32_t i = 0; i < count; ++i) {
            const char* word = LevelScriptArgs_Word(words, i);
            const char* v = nullptr;
            if (AIActionArgs_Is(word, "reset")) {
                scale = kMoveTuneUnset;
            } else if ((v = LevelScriptArgs_Value(word, "min="))) {
                lo = AIActionArgs_Number(instance, creature, v);
                haveLo = true;
            } else if ((v = LevelScriptArgs_Value(word, "max="))) {
                hi = AIActionArgs_Number(instance, creature, v);
                haveHi = true;
            } else if ((v = LevelScriptArgs_Value(word, "time"))) {
                time = AIActionArgs_Number(instance, creature, v);
            } else {
                scale = AIActionArgs_Number(instance, creature, word);
            }
        }
        // As with the gravity height, the random pick needs both bounds and replaces a plain
        // number.
        if (haveLo && haveHi)
            scale = MoveTune_between(lo, hi);
        // No growth towards "no override": it is taken at once.
        if (!(time > 0.0f) || MoveTune_unset(scale)) {
            own->scaleOverride = scale;
            return 1;
        }
        // Without an override the growth starts from the present size; starting from 1e9 would
        // make the character enormous.
        if (MoveTune_unset(own->scaleOverride))
            own->scaleOverride = own->scale;
        // From 1 to 2 in 0.5 s the rate is 2 per second. With updates of 0.2 s the override goes
        // 1.4, 1.8, and then the last 0.1 s brings it to 2. The first step is taken in this same
        // call.
        MoveTune_store(instance, ScaleGrowth{time, (scale - own->scaleOverride) / time});
    }
    ScaleGrowth growth = MoveTune_load<ScaleGrowth>(instance);
    if (growth.remaining > dt) {
        own->scaleOverride += growth.rate * dt;
        growth.remaining -= dt;
        MoveTune_store(instance, growth);
        return 0;
    }
    // The last step uses the time left rather than dt, so a long update cannot overshoot the goal.
    own->scaleOverride += growth.rate * growth.remaining;
    return 1;
}

int32_t AIAction_SetSpline(AISys*, AIScriptInst*, AICreature* creature, char** words, int32_t count,
                           int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    GameObject* own = AIActionArgs_Own(creature);
    if (!own)
        return 1;
    const char* name = nullptr;
    bool looping = false;
    for (int32_t i = 0; i < count; ++i) {
        const char* word = LevelScriptArgs_Word(words, i);
        if (const char* v = LevelScriptArgs_Value(word, "spline="))
            name = v;
        else if (AIActionArgs_Is(word, "looping"))
            looping = true;
    }
    // The old follower is dropped before the look-up, so a missing or unknown spline name leaves
    // the character off its script spline. A pathFollower that points elsewhere is kept until a
    // new spline is found.
    own->splineFollower = PathFollower{};
    if (own->pathFollower == &own->splineFollower)
        own->pathFollower = nullptr;
    const PointPath* path = LevelPath_Points(Level_FindSplineByName(MoveTune_scene(), name));
    if (!path)
        return 1;
    PathFollowerInit(&own->splineFollower, path, 0.0f, looping ? 1 : 0);
    // Attached only if the initialisation left a path in the follower. The pointer refers to a
    // member of the same character, so it is valid as long as that character is.
    if (own->splineFollower.path)
        own->pathFollower = &own->splineFollower;
    return 1;
}

int32_t AIAction_SelectRandomSpline(AISys*, AIScriptInst*, AICreature*, char** words, int32_t count,
                                    int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    // Cleared first, so a line that finds nothing leaves no stale selection behind.
    LevelPaths_Selected = nullptr;
    QoScene* scene = MoveTune_scene();
    const LevelPath* candidates[kMoveTuneMaxSplines];
    int32_t n = 0;
    bool unused = false;
    for (int32_t i = 0; i < count; ++i) {
        const char* word = LevelScriptArgs_Word(words, i);
        if (const char* prefix = LevelScriptArgs_Value(word, "splines=")) {
            // Each search appends after the earlier finds and is given only the room left. Nothing
            // removes duplicates, so a spline matched by two words has twice the chance.
            n += Level_FindSplinesByPrefix(scene, prefix, candidates + n, kMoveTuneMaxSplines - n);
        } else if (const char* name = LevelScriptArgs_Value(word, "spline=")) {
            const LevelPath* one = Level_FindSplineByName(scene, name);
            if (one && n < kMoveTuneMaxSplines)
                candidates[n++] = one;
        } else if (QoStrIStr(word, "unused")) {
            unused = true;
        }
    }
    // Drops splines that a living character in play is following. The list is compacted in place,
    // which works because kept never passes k.
    if (unused) {
        int32_t kept = 0;
        for (int32_t k = 0; k < n; ++k) {
            const PointPath* path = LevelPath_Points(candidates[k]);
            bool followed = false;
            for (int32_t i = 0; GameObjects && i < NumGameObjects && !followed; ++i) {
                const GameObject* c = &GameObjects[i];
                followed = AICond_InPlay(c) && !c->deadKind && c->pathFollower &&
                           c->pathFollower->path == path;
            }
            if (!followed)
                candidates[kept++] = candidates[k];
        }
        n = kept;
    }
    // Besides ending an empty search, this keeps the division below from dividing by zero.
    if (n == 0)
        return 1;
    // Scales a 16-bit draw to 0..n-1. With n = 3 the divisor is 21845 + 1 = 21846, so the top draw
    // of 65535 gives 2; without the + 1 it would give 3, one past the end.
    const int32_t index = Rand16() / (0xffff / n + 1);
    LevelPaths_Selected = candidates[index];
    return 1;
}
