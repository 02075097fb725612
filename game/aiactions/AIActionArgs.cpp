/*
 * Reads the argument words of script actions and turns them into text, numbers, set numbers and
 * characters. Word matching and copying go to the level scripts' readers, number evaluation to the
 * AI script and name look-up to the AI system; the code here adds the null checks, ranges and
 * fallbacks around them. The combined helpers work in two steps: AIActionArgs_Find picks the value
 * text out of the words, then AIActionArgs_Set or AIActionArgs_Character converts it. No state is
 * kept between calls.
 */
#include "game/aiactions/AIActionArgs.h"

#include "davade/qocore/qostr.h"
#include "dovidaz/ai/AIScript.h"
#include "dovidaz/ai/AISys.h"
#include "game/ai/AICondChars.h"
#include "game/ai/AIGameHooks.h"
#include "game/ai/LevelScriptArgs.h"

GameObject* AIActionArgs_Own(AICreature* creature) { return AICond_Own(creature); }

int32_t AIActionArgs_Key(const char* word, const char* const* keys, int32_t keyCount,
                         const char** value) {
    // Cleared before the search, so a caller that reuses one variable for several words never sees
    // the value of an earlier word.
    if (value)
        *value = nullptr;
    // A null word or a null key list ends the loop before its first pass and gives -1.
    for (int32_t k = 0; word && keys && k < keyCount; ++k) {
        // Null and empty keys are passed over but keep their index. The order of the keys matters
        // because a key may match inside a longer one: with the keys "range=" and "minrange=", the
        // word "minrange=5" gives 0, not 1, so the longer key has to come first.
        if (!keys[k] || !keys[k][0] || !QoStrIStr(word, keys[k]))
            continue;
        if (value)
            *value = LevelScriptArgs_Value(word, keys[k]);
        return k;
    }
    return -1;
}

const char* AIActionArgs_Find(char* const* words, int32_t count, const char* key) {
    return LevelScriptArgs_Find(words, count, key);
}

bool AIActionArgs_Is(const char* word, const char* flag) {
    return LevelScriptArgs_IsWord(word, flag);
}

const char* AIActionArgs_After(const char* word, int32_t n) {
    if (!word)
        return "";
    // Stops at the terminator, so an n larger than the word gives its end and not memory behind
    // it. A zero or negative n gives the word unchanged.
    for (int32_t i = 0; i < n; ++i, ++word)
        if (!*word)
            break;
    return word;
}

const char* AIActionArgs_ValueAfterKey(const char* word, const char* key, int32_t skip) {
    const char* at = word && key ? QoStrIStr(word, key) : nullptr;
    // The skip counts from the end of the key: for "speed=3" with the key "speed" and skip 1, five
    // and one characters are passed and "3" is left. A bare "speed" gives the empty text, which a
    // caller can tell from the null of a missing key.
    return at ? AIActionArgs_After(at, QoStrLen(key) + skip) : nullptr;
}

void AIActionArgs_CopyName(char* out, int32_t size, const char* text) {
    LevelScriptArgs_Copy(out, size, text);
}

float AIActionArgs_Number(AIScriptInst* instance, AICreature* creature, const char* text) {
    return text ? AIScript_EvalValue(creature, instance, text) : 0.0f;
}

uint8_t AIActionArgs_Byte(float value) {
    // Written as a negated test because every comparison with NaN is false; "value <= 0" would let
    // NaN through to the conversion.
    if (!(value > 0.0f))
        return 0;
    // The upper bound is tested before the conversion, since converting a float that does not fit
    // the integer type is undefined. Fractions are cut off: 254.9 gives 254.
    return value >= 255.0f ? 255 : uint8_t(value);
}

int32_t AIActionArgs_Set(AIScriptInst* instance, AICreature* creature, const char* text) {
    const float value = AIActionArgs_Number(instance, creature, text);
    // Compared as a float first: a huge value must not wrap into range.
    if (!(value >= 0.0f && value <= float(kAIActionSets)))
        return 0;
    // The fraction is dropped after the range test, so 2.9 names set 2 and 0.5 gives 0, no set,
    // while 32.5 has already been turned away as too large.
    return int32_t(value);
}

int32_t AIActionArgs_FindSet(AIScriptInst* instance, AICreature* creature, char* const* words,
                             int32_t count) {
    const char* text = AIActionArgs_Find(words, count, "set=");
    return text ? AIActionArgs_Set(instance, creature, text) : 0;
}

GameObject* AIActionArgs_Character(AISys* sys, const char* name) {
    return name ? AISys_FindCharByName(sys, name) : nullptr;
}

GameObject* AIActionArgs_Target(AISys* sys, AICreature* creature, char* const* words,
                                int32_t count) {
    // Once a "character=" word is present its result stands even when it is null; falling back to
    // the own character would make an action meant for somebody absent act on the script's owner.
    if (const char* name = AIActionArgs_Find(words, count, "character="))
        return AIActionArgs_Character(sys, name);
    return AIActionArgs_Own(creature);
}
