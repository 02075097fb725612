/*
 * Moves a character into and out of hiding, with its hidingBits as the record that the query reads
 * and the cloaking context, when one exists, entered and left beside them.
 */
#include "game/characters/CharHiding.h"

#include "game/characters/CharLeapCommon.h"

namespace {
constexpr uint32_t kCharHidingHasCloak = 1u << 26;  // flag word 4: "has_cloak"
}

bool Char_CanHide(const GameObject* character) {
    return character && leap::TypeFlag(character, 4, kCharHidingHasCloak);
}

bool Char_IsHiding(const GameObject* character) {
    return character && (character->hidingBits & (kMagicHidingStarted | kMagicHidingHidden));
}

void Char_StartHiding(GameObject* character) {
    if (!character)
        return;
    if (CharContextId_Cloaking >= 0 && !leap::In(character, CharContextId_Cloaking))
        leap::Enter(character, CharContextId_Cloaking);
    // Set whether or not a cloaking context exists, so the bits alone decide if it counts as
    // hiding.
    character->hidingBits = kMagicHidingStarted | kMagicHidingHidden;
}

void Char_StopHiding(GameObject* character) {
    if (!character)
        return;
    character->hidingBits = 0;
    if (CharContextId_Cloaking >= 0 && leap::In(character, CharContextId_Cloaking))
        leap::Leave(character);
}
