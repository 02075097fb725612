/*
 * Looks up a character type's sound answers in the shared CharSound_Answers record, which starts
 * zeroed. Both type queries go through one index check, so a null type, an id outside 0 to
 * typeCount - 1 or a missing array gives the "none" answer.
 */
#include "game/characters/CharSoundSeams.h"

#include "game/characters/CharTypes.h"

constinit CharSoundAnswers CharSound_Answers = {};

namespace {
// The type's index in the answers, or -1.
int32_t CharSoundSeams_index(const CharTypeInfo* type) {
    return type && type->typeId >= 0 && type->typeId < CharSound_Answers.typeCount ? type->typeId
                                                                                   : -1;
}
}  // namespace

const CharTypeSounds* CharType_GetSounds(const CharTypeInfo* type) {
    const int32_t i = CharSoundSeams_index(type);
    return i >= 0 && CharSound_Answers.sounds ? CharSound_Answers.sounds[i] : nullptr;
}

bool CharType_MakesDroppings(const CharTypeInfo* type) {
    const int32_t i = CharSoundSeams_index(type);
    return i >= 0 && CharSound_Answers.makesDroppings && CharSound_Answers.makesDroppings[i];
}

const LevelSuitRecord* Level_SuitRecords(const WorldInfo*, int32_t* count) {
    const CharSoundAnswers& a = CharSound_Answers;
    // A null array and a count of zero or less both become 0, so the count and the returned
    // pointer agree.
    const int32_t n = a.suits && a.suitCount > 0 ? a.suitCount : 0;
    if (count)
        *count = n;
    return n ? a.suits : nullptr;
}

void CharSoundSeamsResetForTests() { CharSound_Answers = {}; }
