// Whether a character may use a power (magic is power 1, hiding power 5).
// Outside game variant 1 every character may; in variant 1 the power's bit
// of its type's power bits decides, which the variant's data installs as a
// hook (none installed: no bits).
#pragma once

#include <cstdint>

struct GameObject;

using CharPowerBitsFn = uint32_t (*)(const GameObject* character);
extern CharPowerBitsFn Char_PowerBitsHook;

int32_t Char_MayUsePower(const GameObject* character, int32_t power);

void GamePowersResetForTests();
