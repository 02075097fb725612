// The small questions the place and level-state conditions share (area
// masks, the name-lookup count); the character of a creature, the players
// and the 0/1 answer are the character conditions' (AICondChars.h).
// Only AICondPlaces*.cpp include it.
#pragma once

#include "dovidaz/ai/AIScript.h"
#include "game/ai/AICondChars.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"

#include <cstdint>

struct AIAREA;
struct AISys;

namespace aicondplaces {

// The character's bit of that area index; false outside 0 to 63.
inline bool InAreaIndex(const GameObject* ch, int32_t index) {
    return ch && index >= 0 && index < 64 && ((ch->ai.triggerAreaMask >> index) & 1u) != 0;
}

// The parsed area, else the instance's.
const AIAREA* AreaOf(const AIScriptInst* instance, AIScriptArg prepared);

// A name lookup was made (counted for the tests).
void CountLookup();

// An index carried as the parse result's number, one up, so that an empty
// result (0) reads as -1, none.
inline AIScriptArg Index(int32_t i) {
    AIScriptArg out{};
    out.number = float(i + 1);
    return out;
}
inline int32_t IndexOf(AIScriptArg prepared) { return int32_t(prepared.number) - 1; }

}  // namespace aicondplaces
