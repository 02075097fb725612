// Hiding: a character that can hide (its type has "has_cloak") goes into
// the "Cloaking" state and is hidden until it stops. The force-back zones
// of types 5 and 7 hide characters standing in them.
#pragma once

#include <cstdint>

struct GameObject;

// GameObject::hidingBits.
enum : uint8_t {
    kMagicHidingStarted = 0x1,  // it went into hiding
    kMagicHidingHidden = 0x2,   // it is hidden
};

bool Char_CanHide(const GameObject* character);
bool Char_IsHiding(const GameObject* character);
// Enters "Cloaking" (when the state exists) and sets both hiding bits.
void Char_StartHiding(GameObject* character);
// Clears the hiding bits and leaves "Cloaking" when in it.
void Char_StopHiding(GameObject* character);
