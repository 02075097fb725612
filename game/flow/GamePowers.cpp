/*
 * Answers whether a character may use a power from one bit of a hook-supplied mask.
 */
#include "game/flow/GamePowers.h"

#include "game/framework/ZuboGameFramework.h"

constinit CharPowerBitsFn Char_PowerBitsHook = nullptr;

int32_t Char_MayUsePower(const GameObject* character, int32_t power) {
    if (GameVariant != kGameVariantFenn)
        return 1;
    // Shifting the 32-bit mask by a negative count or by more than 31 would be undefined.
    if (!character || power < 0 || power > 31 || !Char_PowerBitsHook)
        return 0;
    return int32_t((Char_PowerBitsHook(character) >> power) & 1u);
}

void GamePowersResetForTests() { Char_PowerBitsHook = nullptr; }
