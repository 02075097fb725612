/*
 * Runs the script lines for waiting, big jumps, the escape locator, formations and thrown parts.
 * An action answers 0 to be called again on the next update and 1 to let the script go on. The
 * jump actions read their words and start the arc on the first call only; later calls just ask
 * whether the character is still in the big jump context. Naming words are gathered into one
 * struct and turned into a locator after the last word, so their order does not matter. The time
 * left of a wait lives in the script instance, so each script counts its own.
 */
#include "game/aiactions/WaitJumpActions.h"

#include "davade/qocore/qostr.h"
#include "davade/qomath/qorand.h"
#include "davade/qomath/qoxform.h"
#include "dovidaz/Effects/FlyingParts.h"
#include "dovidaz/ai/AICritter.h"
#include "dovidaz/ai/AIFlock.h"
#include "dovidaz/ai/AIPlugs.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/RouteLookups.h"
#include "game/ai/LevelScriptArgs.h"
#include "game/bosses/BossAntman.h"
#include "game/characters/CharAirborne.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharTypes.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameCamera.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/magic/MagicThrow.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr int32_t kWaitJumpNameSize = 64;  // longer names are cut
// Marks a coordinate that no word has set. The same float is stored and compared, so the exact ==
// test is reliable.
constexpr float kWaitJumpUnset = 1e9f;
// Exclusive bound for a "random" count; below it the float converts to int32_t without overflow.
constexpr int32_t kWaitJumpRandomMax = 1 << 20;

// What the naming words of one line asked for. base only points at text owned elsewhere, so the
// struct must not outlive the call that filled it.
struct WaitJumpNaming {
    const char* base = nullptr;
    bool personal = false;
    bool indexed = false;
    int32_t random = 0;
};

// "random": its count seven characters after the key's start, truncated; 0
// for what is no sensible count.
int32_t WaitJump_random(AIScriptInst* instance, AICreature* creature, const char* at) {
    // at points at the "r" of the key, so letters before it do not shift the value: "xrandom=4"
    // reads "4", just as "random=4" does.
    const float v = AIActionArgs_Number(instance, creature, AIActionArgs_After(at, 7));
    // The range is tested before the cast, since converting a float that does not fit an int is
    // undefined. 3.7 gives 3, 0.9 gives 0, and a NaN fails the first comparison and gives 0 too.
    return v >= 1.0f && v < float(kWaitJumpRandomMax) ? int32_t(v) : 0;
}

// The locator the naming builds for the character; null for none.
AILOCATOR* WaitJump_locator(AISys* sys, const GameObject* c, const WaitJumpNaming& n) {
    // The other naming words only add a suffix, so without a base there is nothing to look up.
    if (!n.base)
        return nullptr;
    char name[kWaitJumpNameSize];
    const char* type = c && c->type ? c->type->fileName : nullptr;
    // A character without a player slot falls through to the next form, even when "indexed" was
    // given. With base "Land", slot 1 gives "Land_1", a type named Guard gives "Land_Guard", and a
    // random count of 3 gives "Land_0" to "Land_2". The generator is drawn from only when the
    // random form is the one used.
    if (n.indexed && c && c->playerIndex != -1)
        std::snprintf(name, sizeof name, "%s_%d", n.base, int(c->playerIndex));
    else if (n.personal && type)
        std::snprintf(name, sizeof name, "%s_%s", n.base, type);
    else if (n.random > 0)
        std::snprintf(name, sizeof name, "%s_%d", n.base, QoRandMinStd(nullptr) % n.random);
    else
        AIActionArgs_CopyName(name, kWaitJumpNameSize, n.base);
    return AISys_GetLocatorPos(sys, name);
}

bool WaitJump_inBigJump(const GameObject* c) {
    // An id of -1 stands for a context that is not set up; without this test a character whose own
    // context is -1 would count as jumping.
    return c && CharContextId_BigJump != -1 && c->ctx.contextId == CharContextId_BigJump;
}

// The line's answer while a big jump runs: 0 in the air, 1 once landed.
int32_t WaitJump_landed(AICreature* creature) {
    // A missing character also answers 1, so the script goes on instead of waiting for a landing
    // that cannot come.
    return WaitJump_inBigJump(AIActionArgs_Own(creature)) ? 0 : 1;
}

float WaitJump_factor(AIScriptInst* instance, AICreature* creature, const char* text) {
    const float f = AIActionArgs_Number(instance, creature, text);
    // A negative number and a NaN both become 0, because neither compares greater than 0.
    return f > 0.0f ? f : 0.0f;
}

// The camera's heading: the yaw from its eye to its target.
int32_t WaitJump_cameraYaw() {
    const QoVec& eye = GameCam_Main.eye;
    const QoVec& look = GameCam_Main.target;
    // x is passed before z, so a camera looking along +z has yaw 0.
    return int32_t(std::atan2(look.x - eye.x, look.z - eye.z) * kQoRadToAng);
}

// Null both for no creature and for a creature in no formation, so the callers need a single test.
AIFormation* WaitJump_formation(AICreature* creature) {
    return creature ? creature->formation.formation : nullptr;
}

}  // namespace

// The first call works out the time and then falls into the same countdown as the later calls. The
// countdown uses the global GameFrameTime; the frame time passed as the last argument is ignored.
int32_t AIAction_Wait(AISys*, AIScriptInst* instance, AICreature* creature, char** words,
                      int32_t count, int32_t firstCall, float) {
    if (!instance)
        return 1;
    if (firstCall) {
        float wait = kWaitDefaultSeconds;
        // With more than two words only the first two are read, as the ends of the random range.
        if (count == 1)
            wait = AIActionArgs_Number(instance, creature, LevelScriptArgs_Word(words, 0));
        else if (count >= 2)
            wait = RandFloatRange(
                AIActionArgs_Number(instance, creature, LevelScriptArgs_Word(words, 0)),
                AIActionArgs_Number(instance, creature, LevelScriptArgs_Word(words, 1)));
        // A NaN waits no longer than a negative time.
        if (!(wait >= 0.0f)) {
            // The early return skips the countdown, so the line holds for this update and the next
            // call finishes it. A wait of exactly 0 does not come here and finishes within the
            // first call.
            instance->actionTimer = 0.0f;
            return 0;
        }
        instance->actionTimer = wait;
    }
    // With 0.1 seconds and frames of 0.04 the timer runs 0.06, 0.02, -0.02, so the third call
    // finishes the line.
    if (instance->actionTimer > 0.0f)
        instance->actionTimer -= GameFrameTime;
    if (instance->actionTimer > 0.0f)
        return 0;
    // Drops the overshoot, so no negative time stays in the instance.
    instance->actionTimer = 0.0f;
    return 1;
}

// Later calls return before any word is read, so neither the target nor a random name is chosen
// again during the jump.
int32_t AIAction_BigJumpToLocator(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                  char** words, int32_t count, int32_t firstCall, float) {
    GameObject* c = AIActionArgs_Own(creature);
    if (!firstCall)
        return WaitJump_landed(creature);
    if (!c)
        return 1;
    // The script's current locator serves when no "name" is given.
    AILOCATOR* target = c->ai.script.locator;
    WaitJumpNaming naming;
    bool slam = false;
    float factor = 1.0f;
    for (int32_t i = 0; i < count; ++i) {
        // A word takes the first branch it fits, and a later word of the same kind replaces an
        // earlier one.
        const char* w = LevelScriptArgs_Word(words, i);
        const char* v = nullptr;
        if ((v = AIActionArgs_ValueAfterKey(w, "name")))
            naming.base = v;
        else if (AIActionArgs_Is(w, "personal"))
            naming.personal = true;
        else if (AIActionArgs_Is(w, "indexed"))
            naming.indexed = true;
        else if (AIActionArgs_Is(w, "slam"))
            slam = true;
        else if (const char* at = QoStrIStr(w, "random"))
            naming.random = WaitJump_random(instance, creature, at);
        else if ((v = LevelScriptArgs_Value(w, "jump_factor=")))
            factor = WaitJump_factor(instance, creature, v);
    }
    // A given name replaces the default even when no such locator exists; the line then finishes
    // without a jump rather than using the script's locator.
    if (naming.base)
        target = WaitJump_locator(sys, c, naming);
    if (!target)
        return 1;
    Char_BigJumpTo(c, &target->position, slam ? 1 : 0, factor, 1.0f, 0, 0);
    // goalFacing is a pointer to the locator's own yaw, so the locator has to stay alive while the
    // creature uses it; the position is stored by value.
    creature->goalFacing = &target->yaw;
    creature->position = VuVec(target->position);
    // Asked at once, so the line finishes in this call if the character did not enter the big jump
    // context.
    return WaitJump_landed(creature);
}

// Targets have a fixed rank, whatever the order of the words: the spawn point, then the other
// character, then the coordinates. One that cannot be found gives way to the next.
int32_t AIAction_BigJump(AISys* sys, AIScriptInst* instance, AICreature* creature, char** words,
                         int32_t count, int32_t firstCall, float) {
    GameObject* c = AIActionArgs_Own(creature);
    if (!firstCall)
        return WaitJump_landed(creature);
    if (!c)
        return 1;
    QoVec to = {kWaitJumpUnset, kWaitJumpUnset, kWaitJumpUnset};
    bool near = false, slam = false, origin = false, terrain = false;
    GameObject* other = nullptr;
    float factor = 1.0f;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(words, i);
        const char* v = nullptr;
        if (QoStrIStr(w, "jump_near_player")) {
            near = true;
        } else if ((v = LevelScriptArgs_Value(w, "tgt_character="))) {
            other = AIActionArgs_Character(sys, v);
        } else if (AIActionArgs_Is(w, "slam")) {
            slam = true;
        } else if (AIActionArgs_Is(w, "to_origin")) {
            origin = true;
        } else if ((v = LevelScriptArgs_Value(w, "jump_factor="))) {
            factor = WaitJump_factor(instance, creature, v);
        } else if ((v = LevelScriptArgs_Value(w, "x="))) {
            to.x = AIActionArgs_Number(instance, creature, v);
        } else if ((v = LevelScriptArgs_Value(w, "y="))) {
            to.y = AIActionArgs_Number(instance, creature, v);
        } else if ((v = LevelScriptArgs_Value(w, "z="))) {
            to.z = AIActionArgs_Number(instance, creature, v);
        } else if ((v = LevelScriptArgs_Value(w, "to_camera="))) {
            // The value scales the turn added to the camera's heading, so "to_camera=1" gives the
            // same point as the bare word. All three coordinates are replaced, but a later "x=",
            // "y=" or "z=" still changes its own. This form must be tested before the bare one,
            // whose search also matches words holding "to_camera=".
            const float h = AIActionArgs_Number(instance, creature, v);
            QoVec off;
            QoVecFromAngleY(&off, kBigJumpCameraDistance,
                            WaitJump_cameraYaw() + int32_t(h * float(0x8000)));
            to = {GameCam_Main.eye.x + off.x, GameCam_Main.eye.y + off.y,
                  GameCam_Main.eye.z + off.z};
        } else if (QoStrIStr(w, "to_camera")) {
            QoVec off;
            QoVecFromAngleY(&off, kBigJumpCameraDistance, WaitJump_cameraYaw() + 0x8000);
            to = {GameCam_Main.eye.x + off.x, GameCam_Main.eye.y + off.y,
                  GameCam_Main.eye.z + off.z};
        } else if (AIActionArgs_Is(w, "check_terrain")) {
            // Used only by the jump to coordinates at the end; the jumps to a spawn point or a
            // character pass 0.
            terrain = true;
        }
    }
    if (origin) {
        // An index of 255 means the AI system did not place the character, so it has no spawn
        // point.
        const AICREATURE* spawn = c->ai.placementIndex == 255
                                      ? nullptr
                                      : AISys_GetLocatorByIndex(sys, c->ai.placementIndex);
        if (spawn) {
            Char_BigJumpTo(c, &spawn->position, slam ? 1 : 0, factor, 1.0f, 0, 0);
            creature->goalFacing = &spawn->yaw;
            creature->position = VuVec(spawn->position);
            return WaitJump_landed(creature);
        }
    }
    if (other) {
        // A copy, so that moving the landing point does not move the other character.
        QoVec at = other->pos;
        if (near) {
            const float dx = other->pos.x - c->pos.x, dz = other->pos.z - c->pos.z;
            const float d = std::sqrt(dx * dx + dz * dz);
            // Characters at the same x and z have no direction to step back along, and the
            // division below needs a distance above 0.
            if (d > 0.0f) {
                // Pulls the landing point back along the line between the two until their radii
                // just touch. From x 0 to a character at x 10 with radii 0.5 and 1, back is 0.15
                // and the landing x is 8.5. The height stays the other character's.
                const float back = (c->radius + other->radius) / d;
                at.x -= dx * back;
                at.z -= dz * back;
            }
        }
        Char_BigJumpTo(c, &at, slam ? 1 : 0, factor, 1.0f, 0, 0);
        // The jumper takes over the other's goals. The facing is a copied pointer, so both
        // creatures then read the same yaw.
        creature->goalFacing = other->ai.goalFacing;
        creature->position = other->ai.position;
        return WaitJump_landed(creature);
    }
    // One missing coordinate discards the other two as well.
    if (to.x == kWaitJumpUnset || to.y == kWaitJumpUnset || to.z == kWaitJumpUnset)
        to = c->pos;
    Char_BigJumpTo(c, &to, slam ? 1 : 0, factor, 1.0f, terrain ? 1 : 0, 0);
    return WaitJump_landed(creature);
}

// Does its work on the first call. The suffixes of the locator name come from the target
// character, not from the one running the script.
int32_t AIAction_SetDoomedEscapeLocator(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                        char** words, int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    GameObject* target = AIActionArgs_Own(creature);
    WaitJumpNaming naming;
    bool damage = false;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(words, i);
        const char* v = nullptr;
        if ((v = LevelScriptArgs_Value(w, "character=")))
            target = AIActionArgs_Character(sys, v);
        else if ((v = AIActionArgs_ValueAfterKey(w, "name")))
            naming.base = v;
        else if (QoStrIStr(w, "personal"))
            naming.personal = true;
        else if (QoStrIStr(w, "indexed"))
            naming.indexed = true;
        else if (QoStrIStr(w, "take_damage"))
            damage = true;
        else if (const char* at = QoStrIStr(w, "random"))
            naming.random = WaitJump_random(instance, creature, at);
    }
    // A "character=" that finds nobody ends the line here, leaving the script's own character
    // unchanged.
    if (!target)
        return 1;
    // The old escape is cleared first, so a line without a name, or with an unknown one, removes
    // it.
    target->statusFlags &= ~kCharStatusEscapeDamage;
    target->doomedEscape = nullptr;
    if (naming.base) {
        target->doomedEscape = WaitJump_locator(sys, target, naming);
        // The damage flag is set only together with a locator that was found.
        if (target->doomedEscape && damage)
            target->statusFlags |= kCharStatusEscapeDamage;
    }
    return 1;
}

int32_t AIAction_AntBossOverrideJumpAnims(AISys*, AIScriptInst*, AICreature* creature, char**,
                                          int32_t, int32_t, float) {
    BossAntman_SetJumpAnims(AIActionArgs_Own(creature), kAntBossJumpTakeOff, kAntBossJumpInAir,
                            kAntBossJumpInAir);
    return 1;
}

int32_t AIAction_BreakFormation(AISys*, AIScriptInst*, AICreature* creature, char**, int32_t,
                                int32_t, float) {
    // Clears only the active bit, in the formation the creature points to, so the change holds for
    // whoever shares that formation.
    if (AIFormation* f = WaitJump_formation(creature))
        f->flags &= ~uint32_t(kAIFormationActive);
    return 1;
}

int32_t AIAction_FormationMove(AISys*, AIScriptInst*, AICreature* creature, char**, int32_t,
                               int32_t, float) {
    // Sets the bit that AIAction_BreakFormation clears, which makes the two commands reversible.
    if (AIFormation* f = WaitJump_formation(creature))
        f->flags |= kAIFormationActive;
    return 1;
}

int32_t AIAction_SetFormationCommander(AISys*, AIScriptInst*, AICreature* creature, char**, int32_t,
                                       int32_t, float) {
    const GameObject* c = AIActionArgs_Own(creature);
    const AIFormation* f = WaitJump_formation(creature);
    if (!c || !c->self || !f)
        return 1;
    const int32_t members = f->memberCount;
    // index counts from 0, so the last of 7 members has index 6.
    const bool last = members == creature->formation.index + 1;
    // True when the last member stands alone in a new row: with width 3, 7 members leave 7 % 3 =
    // 1, while 6 leave 0. Width 1 needs its own case, as x % 1 is never 1, and the width > 1 test
    // keeps a zero width out of the division.
    const bool rowStart = f->width == 1 || (f->width > 1 && members % f->width == 1);
    // The flag is only set here; a creature that does not qualify keeps the flag it had.
    if (last && rowStart)
        creature->aiFlags |= kAIFlagFormationCommander;
    return 1;
}

int32_t AIAction_RemoveThrownForceObjects(AISys*, AIScriptInst*, AICreature*, char**, int32_t,
                                          int32_t, float) {
    // Thrown parts are recognised by their bounce callback, so live parts with another callback
    // stay.
    for (FlyingPart& part : FlyingParts_Pool)
        if ((part.state & kFlyingPartLive) && part.callbacks.bounce == MagicThrow_OnImpact)
            Parts_Kill(&part, 0);
    return 1;
}
