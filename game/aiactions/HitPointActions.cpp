// "SetHitPoints", "SetShieldHitPoints", "SetMessage" and "SetScriptParam"
// (declared in BehaviourActions.h).
#include "davade/qocore/qostr.h"
#include "davade/qomath/qorand.h"
#include "game/ai/LevelScriptArgs.h"
#include "game/aiactions/AIActionArgs.h"
#include "game/aiactions/BehaviourActions.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/MessageBoard.h"
#include "game/gizmos/MessageNames.h"
#include "game/interactions/CharInteractHelpers.h"
#include "game/maths/gamemaths.h"

#include <algorithm>
#include <cmath>

namespace {

// The first three come from the word parser below. Bit and Negate are set by SetMessage alone, so
// SetScriptParam has no cases for them.
enum class HitPointOp : uint8_t { Set, Add, Subtract, Bit, Negate };

// A "value=", "increment=" or "decrement=" word: true, with its operation
// and number.
bool HitPointOperation(const char* word, AIScriptInst* instance, AICreature* creature,
                       HitPointOp* op, float* value) {
    // The two tables run in parallel: the index of the key found picks the operation, so they must
    // keep the same order and length.
    static const char* const keys[] = {"value=", "increment=", "decrement="};
    static const HitPointOp ops[] = {HitPointOp::Set, HitPointOp::Add, HitPointOp::Subtract};
    const char* text = nullptr;
    const int32_t k = AIActionArgs_Key(word, keys, 3, &text);
    // With no match, op and value are left untouched, so callers keep their defaults or what an
    // earlier word gave.
    if (k < 0)
        return false;
    *op = ops[k];
    *value = AIActionArgs_Number(instance, creature, text);
    return true;
}

}  // namespace

int32_t AIAction_SetHitPoints(AISys* sys, AIScriptInst* instance, AICreature* creature,
                              char** words, int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    GameObject* target = AIActionArgs_Own(creature);
    // A value of -1 means "leave the health alone". It survives when only "max_hit_points=" is
    // given, which then changes the maximum and nothing else.
    float decrement = 0.0f, maximum = 0.0f, low = 0.0f, high = 0.0f, value = -1.0f;
    bool hasDecrement = false, hasMaximum = false, hasLow = false, hasHigh = false;
    bool hasValue = false, dontSetMax = false;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(words, i);
        const char* at = nullptr;
        if (const char* name = LevelScriptArgs_Value(w, "character=")) {
            target = AIActionArgs_Character(sys, name);
        } else if (const char* text = LevelScriptArgs_Value(w, "decrement=")) {
            decrement = AIActionArgs_Number(instance, creature, text);
            hasDecrement = true;
        } else if (const char* text = LevelScriptArgs_Value(w, "max_hit_points=")) {
            // "max_hit_points=" and "dont_set_max" both contain "max", so they must be tested
            // before the plain "max" search below, which would take them for the upper limit.
            maximum = AIActionArgs_Number(instance, creature, text);
            hasMaximum = true;
        } else if (AIActionArgs_Is(w, "dont_set_max")) {
            dontSetMax = true;
        } else if ((at = QoStrIStr(w, "min")) != nullptr) {
            low = AIActionArgs_Number(instance, creature, AIActionArgs_After(at, 4));
            hasLow = true;
        } else if ((at = QoStrIStr(w, "max")) != nullptr) {
            high = AIActionArgs_Number(instance, creature, AIActionArgs_After(at, 4));
            hasHigh = true;
        } else if (AIActionArgs_Is(w, "ignore_dont_take_damage") || AIActionArgs_Is(w, "default")) {
            // Accepted; they change nothing.
        } else {
            // A word that matches no key is read as the number itself, so "5" alone sets 5. The
            // last such word wins.
            value = AIActionArgs_Number(instance, creature, w);
            hasValue = true;
        }
    }
    if (!target)
        return 1;
    int32_t loss = 0;
    if (hasDecrement) {
        const int32_t now = target->health;
        // Stops at zero, and the loss is what is really taken: health 3 with a decrement of 5
        // gives after 0 and loss 3. A decrement takes precedence over a range or a plain number.
        const int32_t after = std::max(0, now - int32_t(AIActionArgs_Byte(decrement)));
        loss = now - after;
        value = float(after);
    } else if (hasLow && hasHigh && high >= low) {
        const int32_t lo = int32_t(AIActionArgs_Byte(low)), hi = int32_t(AIActionArgs_Byte(high));
        // Spreads a 16-bit draw evenly over lo to hi. For 2 to 4 there are 3 values: 65535 / 3 + 1
        // = 21846, and the highest draw, 65535 / 21846, gives 2, so the result is 4. Without the +
        // 1 that draw would give 3 and overshoot.
        value = float(lo + Rand16() / (0xffff / (hi - lo + 1) + 1));
    } else if (!hasValue && !hasMaximum) {
        // With no number at all the character goes back to the hit points of its type, or 0 if the
        // type has no data. A lone "min" or "max", or limits the wrong way round, also lead here.
        const CharTypeData* data = CharType_Data(target->type);
        value = data ? float(data->hitPoints) : 0.0f;
    }
    // The maximum follows the new health unless told otherwise, also for a decrement: health 6
    // less 2 makes the maximum 4. An explicit maximum replaces that, and "dont_set_max" blocks
    // both.
    if (!dontSetMax) {
        if (hasMaximum)
            target->maxHealth = AIActionArgs_Byte(maximum);
        else if (value >= 0.0f)
            target->maxHealth = AIActionArgs_Byte(value);
    }
    if (value >= 0.0f) {
        // A real loss goes through Char_LoseHearts instead of a plain write. A decrement that took
        // nothing does neither, so the health stays as it is.
        if (loss > 0)
            Char_LoseHearts(target, loss);
        else if (!hasDecrement)
            target->health = AIActionArgs_Byte(value);
    }
    return 1;
}

int32_t AIAction_SetShieldHitPoints(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                    char** words, int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    GameObject* target = AIActionArgs_Own(creature);
    float value = 0.0f;
    bool hasValue = false;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(words, i);
        if (const char* name = LevelScriptArgs_Value(w, "character=")) {
            target = AIActionArgs_Character(sys, name);
        } else {
            value = AIActionArgs_Number(instance, creature, w);
            hasValue = true;
        }
    }
    // There is no default here: without a number the shield is left as it was.
    if (!target || !hasValue)
        return 1;
    // Exactly -1 asks for the shield of the character's type, 0 if the type has no data. It has to
    // be caught before the conversion to a byte.
    if (value == -1.0f) {
        const CharTypeData* data = CharType_Data(target->type);
        target->shieldHits = data ? data->shieldHitPoints : 0;
    } else {
        target->shieldHits = AIActionArgs_Byte(value);
    }
    return 1;
}

int32_t AIAction_SetMessage(AISys*, AIScriptInst* instance, AICreature* creature, char** words,
                            int32_t count, int32_t firstCall, float) {
    if (!firstCall || !Game_MessageSys || count <= 0)
        return 1;
    const char* name = nullptr;
    HitPointOp op = HitPointOp::Set;
    float value = 0.0f, low = 0.0f, high = 0.0f;
    bool hasLow = false, hasHigh = false;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(words, i);
        if (const char* text = LevelScriptArgs_Value(w, "name=")) {
            name = text;
        } else if (AIActionArgs_Is(w, "value=hitpoints")) {
            // Tested ahead of the general "value=" parser, which would try to read "hitpoints" as
            // a number. The health is copied now; the message does not follow later changes.
            const GameObject* own = AIActionArgs_Own(creature);
            value = own ? float(own->health) : 0.0f;
            op = HitPointOp::Set;
        } else if (HitPointOperation(w, instance, creature, &op, &value)) {
            // Read with its operation.
        } else if (const char* text = LevelScriptArgs_Value(w, "bit=")) {
            value = AIActionArgs_Number(instance, creature, text);
            op = HitPointOp::Bit;
        } else if (AIActionArgs_Is(w, "negate")) {
            op = HitPointOp::Negate;
        } else if (const char* text = LevelScriptArgs_Value(w, "min=")) {
            low = AIActionArgs_Number(instance, creature, text);
            hasLow = true;
        } else if (const char* text = LevelScriptArgs_Value(w, "max=")) {
            high = AIActionArgs_Number(instance, creature, text);
            hasHigh = true;
        }
    }
    if (!name)
        return 1;
    // Replaces the number but keeps the operation, so "increment=0" with both limits adds a random
    // amount. With x at 0.25, limits 2 and 6 give 0.75 * 2 + 0.25 * 6 = 3. One limit alone has no
    // effect.
    if (hasLow && hasHigh) {
        const float x = QoRandFloat();
        value = (1.0f - x) * low + x * high;
    }
    // Looked up only after all words are read, so a row without a name creates no message.
    ZUBOMessage* message =
        ZUBOMessage_FindOrAddNamed(Game_MessageSys, name, WorldInfo_Current, instance, creature);
    if (!message)
        return 1;
    switch (op) {
        case HitPointOp::Set:
            message->value = value;
            break;
        case HitPointOp::Add:
            message->value += value;
            break;
        case HitPointOp::Subtract:
            message->value -= value;
            break;
        case HitPointOp::Bit:
            // Bits 1 to 32; the value is read as an integer.
            if (value >= 1.0f && value < 33.0f) {
                // A double holds each float and both limits exactly. The checks come before the
                // cast, which is undefined for values that do not fit; those count as no bits set.
                // Going through int64_t lets a negative value wrap to its 32-bit pattern, so -1
                // becomes all ones.
                const double now = double(message->value);
                const uint32_t bits =
                    std::isfinite(now) && now > -2147483648.0 && now < 4294967296.0
                        ? uint32_t(int64_t(now))
                        : 0u;
                // Bits are numbered from 1: "bit=3" shifts by 2 and sets 4, so a message at 1
                // becomes 5. Bits already set stay set.
                message->value = float(bits | (1u << (int32_t(value) - 1)));
            }
            break;
        case HitPointOp::Negate:
            // Ignores any number given and only turns the sign of the stored one.
            message->value = -message->value;
            break;
    }
    return 1;
}

int32_t AIAction_SetScriptParam(AISys*, AIScriptInst* instance, AICreature* creature, char** words,
                                int32_t count, int32_t firstCall, float) {
    // Parameter names come from the running script, or from the root script when none is running;
    // the values themselves live in the instance.
    const AIScript* script =
        instance ? (instance->script ? instance->script : instance->rootScript) : nullptr;
    if (!firstCall || count <= 0 || !script)
        return 1;
    int32_t index = -1;
    HitPointOp op = HitPointOp::Set;
    float value = 0.0f;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(words, i);
        if (const char* text = LevelScriptArgs_Value(w, "name=")) {
            // Cleared before the search, so an unknown name cancels an index from an earlier word.
            // Names match without regard to case, and the first match of the four is taken.
            index = -1;
            for (int32_t p = 0; p < 4; ++p)
                if (script->params[p].name && QoStrICmp(script->params[p].name, text) == 0) {
                    index = p;
                    break;
                }
        } else if (const char* text = LevelScriptArgs_Value(w, "ix=")) {
            const float n = AIActionArgs_Number(instance, creature, text);
            // Checked before the cast, as -0.5 would otherwise be cut to 0 and pass as valid. 2.7
            // selects 2, and 4 selects nothing.
            index = n >= 0.0f && n < 4.0f ? int32_t(n) : -1;
        } else {
            HitPointOperation(w, instance, creature, &op, &value);
        }
    }
    if (index < 0)
        return 1;
    float& param = instance->params[index];
    // Everything except Add and Subtract is a plain set. With a parameter at 2, "decrement=0.5"
    // leaves 1.5; a row with no operation word writes 0.
    param = op == HitPointOp::Add        ? param + value
            : op == HitPointOp::Subtract ? param - value
                                         : value;
    return 1;
}
