/*
 * Turns script words into on/off settings in a character's record. Switch_Run takes a row of
 * settings and picks the reader for its word shape; the reader works out a value and a target from
 * the words. SwitchStore then applies the row's inversion and pair options and passes the result
 * to Switch_Put, which, like Switch_Get, finds the field through SwitchWord. Words are read on the
 * first call only; the result is 1 for finished and 0 to be called again.
 */
#include "game/aiactions/SwitchActions.h"

#include "davade/qocore/qostr.h"
#include "game/ai/AICondChars.h"
#include "game/ai/LevelScriptArgs.h"
#include "game/aiactions/AIActionArgs.h"
#include "game/aiactions/BehaviourActions.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharReset.h"
#include "game/characters/GameObjects.h"
#include "game/characters/gameobject.h"

namespace {

// Gives the address of the field's 32-bit word, so that one routine can read and write them all.
// Vehicle gives null because its switches share a single byte, which Switch_Get and Switch_Put
// handle before they come here.
uint32_t* SwitchWord(GameObject* c, SwitchField field) {
    switch (field) {
        case SwitchField::A:
            return &c->behaviourA;
        case SwitchField::B:
            return &c->statusFlags;
        case SwitchField::C:
            return &c->behaviourC;
        case SwitchField::D:
            return &c->behaviourD;
        case SwitchField::E:
            return &c->behaviourE;
        case SwitchField::F:
            return &c->touchFlags;
        case SwitchField::G:
            return &c->behaviourG;
        case SwitchField::MindControl:
            return &c->takeOverFlags;
        case SwitchField::Flags:
            return &c->charFlags;
        case SwitchField::NoScriptChangeOnTag:
            return &c->noScriptChangeOnTag;
        case SwitchField::Vehicle:
            break;
    }
    return nullptr;
}

// With kSwitchFalseInside a word such as "x=FALSE" counts too; otherwise the word has to be
// "FALSE" itself.
bool SwitchIsFalse(const SwitchRow& row, const char* word) {
    return (row.options & kSwitchFalseInside) ? LevelScriptArgs_WordHas(word, "FALSE")
                                              : AIActionArgs_Is(word, "FALSE");
}

// When the word holds the row's character key: true, with the character it
// names (null for nobody) in *target.
bool SwitchCharacterKey(const SwitchRow& row, AISys* sys, AICreature* creature, const char* word,
                        GameObject** target) {
    const char* name = nullptr;
    if (row.options & kSwitchKeyCharacter) {
        if (const char* at = QoStrIStr(word, "character="))
            name = at + 10;
    } else if (row.options & kSwitchKeyCharacter10) {
        // "character" has nine letters, so ten also skips one separator, whichever it is:
        // "character=Bob" gives "Bob".
        if (const char* at = QoStrIStr(word, "character"))
            name = AIActionArgs_After(at, 10);
    }
    // Without a key *target is left alone, so a target found by an earlier word stands.
    if (!name)
        return false;
    if ((row.options & kSwitchMyself) && AIActionArgs_Is(name, "myself"))
        *target = AIActionArgs_Own(creature);
    else
        *target = AIActionArgs_Character(sys, name);
    return true;
}

void SwitchStore(const SwitchRow& row, GameObject* c, bool value) {
    if (!c)
        return;
    // ApplyGravity is such a row: a plain line gives true and clears its bit, and "FALSE" sets it.
    const bool on = (row.options & kSwitchInverted) ? !value : value;
    Switch_Put(c, row.field, row.bit, on);
    // PlayerItemIgnoreLOS, for example, writes bits 28 and 29 together.
    if (row.options & kSwitchPairBit)
        Switch_Put(c, row.field, row.bit + 1, on);
}

// Every character in use and active of the type.
void SwitchStoreType(const SwitchRow& row, int32_t type, bool value) {
    for (int32_t i = 0; GameObjects && i < NumGameObjects; ++i)
        if (AICond_InPlay(&GameObjects[i]) && GameObjects[i].typeIndex == type)
            SwitchStore(row, &GameObjects[i], value);
}

// A character that is getting in or has a rider passes 1 to the release, any other passes 0.
void SwitchRelease(GameObject* c) {
    const bool hold = leap::In(c, CharContextId_GetIn) || c->rider;
    Char_ReleaseFromGizmos(c, hold ? 1 : 0);
}

// Handles the own character only. Once a "FALSE" word is seen the value stays false, so the order
// of the words does not matter.
int32_t SwitchSetThenFalse(const SwitchRow& row, AICreature* creature, char** words,
                           int32_t count) {
    GameObject* c = AIActionArgs_Own(creature);
    if (!c || ((row.options & kSwitchNeedsSelf) && !c->self))
        return 1;
    bool value = true;
    float mode = 1.0f;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(words, i);
        if (AIActionArgs_Is(w, "FALSE")) {
            value = false;
            mode = 0.0f;
        }
        // The value test keeps mode 2 from returning after "FALSE". In the reverse order "FALSE"
        // resets the mode to 0, so both orders end at 0.
        if (value && AIActionArgs_Is(w, "DONT_RENDER"))
            mode = 2.0f;
    }
    SwitchStore(row, c, value);
    if (row.options & kSwitchInvisibility)
        c->invisibleMode = mode;
    return 1;
}

int32_t SwitchOnUnlessFalse(const SwitchRow& row, AISys* sys, AICreature* creature, char** words,
                            int32_t count) {
    GameObject* target = AIActionArgs_Own(creature);
    bool value = true;
    int32_t type = -1;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(words, i);
        const bool isFalse = SwitchIsFalse(row, w);
        if ((row.options & kSwitchFalseFirst) && isFalse) {
            value = false;
            continue;
        }
        // A key word is used up here and the "FALSE" test further down does not see it. With
        // kSwitchFalseInside, "character=FALSEMAN" therefore names a target and leaves the value
        // true.
        if (SwitchCharacterKey(row, sys, creature, w, &target))
            continue;
        if (row.options & kSwitchTagTo) {
            if (const char* name = LevelScriptArgs_Value(w, "tag_to=")) {
                (void)AIActionArgs_Character(sys, name);
                continue;
            }
        }
        if (row.options & kSwitchTypes) {
            if (const char* name = LevelScriptArgs_Value(w, "type=")) {
                type = BehaviourActions_RosterType(name);
                continue;
            }
        }
        if (isFalse)
            value = false;
    }
    // A type that was found replaces the single target altogether, and the release step is
    // skipped. A type left at -1 falls through to the target.
    if (type >= 0) {
        SwitchStoreType(row, type, value);
        return 1;
    }
    // Null when the script has no character or when the key found nobody; the own character does
    // not step in for a failed name.
    if (!target)
        return 1;
    if (row.options & kSwitchReleaseFirst)
        SwitchRelease(target);
    SwitchStore(row, target, value);
    return 1;
}

int32_t SwitchTrueFalseLast(const SwitchRow& row, AISys* sys, AICreature* creature, char** words,
                            int32_t count) {
    GameObject* target = AIActionArgs_Own(creature);
    // Later words override earlier ones: "TRUE FALSE" ends false. A line with neither keeps this
    // default.
    bool value = (row.options & kSwitchDefaultOn) != 0;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(words, i);
        if (AIActionArgs_Is(w, "TRUE"))
            value = true;
        else if (AIActionArgs_Is(w, "FALSE"))
            value = false;
        if (!(row.options & kSwitchNoKey))
            if (const char* name = LevelScriptArgs_Value(w, "character="))
                target = AIActionArgs_Character(sys, name);
    }
    SwitchStore(row, target, value);
    return 1;
}

void SwitchOnOffWords(const SwitchRow& row, AISys* sys, AICreature* creature, char** words,
                      int32_t count) {
    GameObject* own = AIActionArgs_Own(creature);
    GameObject* target = own;
    if (!(row.options & kSwitchLastWins)) {
        // Each word is stored as it is read, so "On Off" writes twice and ends off, and a line
        // with neither word leaves the bit as it was.
        for (int32_t i = 0; target && i < count; ++i) {
            const char* w = LevelScriptArgs_Word(words, i);
            if (AIActionArgs_Is(w, "On"))
                SwitchStore(row, target, true);
            else if (AIActionArgs_Is(w, "Off"))
                SwitchStore(row, target, false);
        }
        return;
    }
    // Nothing is stored until the end here, so a line with neither "On" nor "Off" clears the bit.
    bool value = false;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(words, i);
        if (AIActionArgs_Is(w, "On"))
            value = true;
        else if (AIActionArgs_Is(w, "Off"))
            value = false;
        else if (!own && (row.options & kSwitchNameWithoutOwn))
            if (const char* name = LevelScriptArgs_Value(w, "name="))
                target = AIActionArgs_Character(sys, name);
    }
    SwitchStore(row, target, value);
}

int32_t SwitchTrueOrFalse(const SwitchRow& row, AIScriptInst* instance, AICreature* creature,
                          char** words, int32_t count) {
    GameObject* c = AIActionArgs_Own(creature);
    if (!c)
        return 1;
    bool value = true;
    float time = 0.0f;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(words, i);
        if ((row.options & kSwitchMaxTime) && LevelScriptArgs_Value(w, "maxtime="))
            time = AIActionArgs_Number(instance, creature, LevelScriptArgs_Value(w, "maxtime="));
        else if (AIActionArgs_Is(w, "True"))
            value = true;
        else if (LevelScriptArgs_WordHas(w, "false"))
            value = false;
    }
    SwitchStore(row, c, value);
    // Written even when no "maxtime=" word was given, in which case the limit becomes 0.
    if (row.options & kSwitchMaxTime)
        c->mindTimeLimit = time;
    return 1;
}

}  // namespace

bool Switch_Get(const GameObject* c, SwitchField field, int32_t bit) {
    // Shifting a 32-bit value by 32 or more is undefined in C++, so the bit number is checked
    // before any shift.
    if (!c || bit < 0 || bit > 31)
        return false;
    if (field == SwitchField::Vehicle)
        return bit < 8 && (c->vehicleSwitches >> bit) & 1u;
    const uint32_t* word = SwitchWord(const_cast<GameObject*>(c), field);
    if (!word)
        return false;
    // This field is a plain yes or no, so the bit number plays no part beyond the range check.
    if (field == SwitchField::NoScriptChangeOnTag)
        return *word != 0;
    return (*word >> bit) & 1u;
}

void Switch_Put(GameObject* c, SwitchField field, int32_t bit, bool on) {
    if (!c || bit < 0 || bit > 31)
        return;
    if (field == SwitchField::Vehicle) {
        // The byte holds bits 0 to 7; a higher number is ignored. Turning bit 5 on takes 0x02 to
        // 0x22, and turning it off takes it back.
        if (bit < 8)
            c->vehicleSwitches =
                uint8_t(on ? c->vehicleSwitches | (1u << bit) : c->vehicleSwitches & ~(1u << bit));
        return;
    }
    uint32_t* word = SwitchWord(c, field);
    if (!word)
        return;
    if (field == SwitchField::NoScriptChangeOnTag)
        *word = on ? 1u : 0u;
    else
        *word = on ? *word | (1u << bit) : *word & ~(1u << bit);
}

int32_t Switch_Run(const SwitchRow& row, AISys* sys, AIScriptInst* instance, AICreature* creature,
                   char** words, int32_t count, int32_t firstCall) {
    // A missing word list is treated as an empty one, so the row's shape still applies its
    // default.
    if (count < 0 || !words)
        count = 0;
    // Such a row applies its words on the first call and keeps returning 0. It returns 1 only when
    // the script has no character.
    if (row.options & kSwitchNeverFinishes) {
        if (!AIActionArgs_Own(creature))
            return 1;
        if (firstCall)
            SwitchOnOffWords(row, sys, creature, words, count);
        return 0;
    }
    // Later calls must not store again, or they would undo changes made to the bit since the first
    // one.
    if (!firstCall)
        return 1;
    switch (row.shape) {
        case SwitchShape::SetThenFalse:
            return SwitchSetThenFalse(row, creature, words, count);
        case SwitchShape::OnUnlessFalse:
            return SwitchOnUnlessFalse(row, sys, creature, words, count);
        case SwitchShape::TrueFalseLast:
            return SwitchTrueFalseLast(row, sys, creature, words, count);
        case SwitchShape::OnOff:
            SwitchOnOffWords(row, sys, creature, words, count);
            return 1;
        case SwitchShape::TrueOrFalse:
            return SwitchTrueOrFalse(row, instance, creature, words, count);
        case SwitchShape::OwnFalseAnywhere:
            SwitchStore(row, AIActionArgs_Own(creature),
                        !LevelScriptArgs_HasSubstring(words, count, "FALSE"));
            return 1;
        // Stores false when no word is "TRUE", so an empty line clears the bit.
        case SwitchShape::ClearThenTrue:
            SwitchStore(row, AIActionArgs_Own(creature),
                        LevelScriptArgs_HasWord(words, count, "TRUE"));
            return 1;
    }
    return 1;
}
