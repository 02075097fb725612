/*
 * Answers protection from the character's flags, its type data and the current area, but takes the
 * hold answer from one shared record, so that answer is the same for every character.
 */
#include "game/cutscenes/CutsceneHoldSeams.h"

#include "game/characters/CharTypeData.h"
#include "game/characters/gameobject.h"
#include "game/flow/DrinkEffects.h"
#include "game/levels/LevelSeams.h"

CutsceneHoldRecord CutsceneHold_Record = {};

bool Character_IsProtected(const GameObject* ch) {
    constexpr uint32_t kCannotKill = 1u << 23;  // flag word 1: "cannot_kill"
    if (!ch)
        return false;
    if (Areas_CurrentAllowsBuilder() || (ch->charFlags & kCharFlagProtected))
        return true;
    // Player control cancels the type's cannot_kill bit, but not the two tests above.
    return !(ch->charFlags & kCharFlagPlayerControlled) &&
           (CharType_FlagWord(ch->type, 0) & kCannotKill);
}

bool Cutscene_HoldsCharacter(const GameObject*) { return CutsceneHold_Record.hold; }

void CutsceneHoldSeamsResetForTests() { CutsceneHold_Record = {}; }
