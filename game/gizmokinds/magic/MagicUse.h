// Using magic objects: the "Magic" state, in which a character holds the
// magic button to push the object it aims at toward its goal, and the
// "Shrug" of characters that cannot use magic. Runs once a frame from the
// character's ability step, after the push and deflect steps. Game thread
// only.
#pragma once

#include <cstdint>

struct GameObject;

// Character type-data flags read here (flag word 1).
enum : uint32_t {
    kMagicTypeShrugs = 0x200,
    kMagicTypeNoObjects = 0x8000000,
};
// The push limit of a character without the magic power (a fraction of the
// object's travel).
constexpr float kMagicPowerlessLimit = 0.2f;

void MagicState_Update(GameObject* character, uint32_t pressed, uint32_t held);
