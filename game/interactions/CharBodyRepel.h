// Body repel: a character pushes other characters away from the locators
// of its body, and from its partner's carry point in a special move. The
// character update calls it for characters with both repel bytes set.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameObject;

constexpr int32_t kCharRepelLocators = 4;
constexpr float kCharRepelStrength = 2.0f;
constexpr int32_t kCharRepelTypes = 500;

// A type's repel locators (255 none) with their kinds (0 or less counts as
// 3) and radii (an entry without a radius is none), by type index. The
// character definitions that would give them name none yet: every entry is
// empty until a reader (or a test) fills it.
struct CharRepelDef {
    uint8_t locators[kCharRepelLocators];
    int8_t kinds[kCharRepelLocators];
    float radii[kCharRepelLocators];
};
extern CharRepelDef CharRepel_Defs[kCharRepelTypes];

// The definition's repel locators that the model has: their numbers, kinds
// (0 or less counts as 3) and radii, at most max; the count.
int32_t Char_GetRepelLocators(const GameObject* ch, int32_t* locators, int32_t* kinds, float* radii,
                              int32_t max);

// Pushes every other active character near one of the character's repel
// points away from it (strength 2). Nothing unless both repel bytes are set,
// nor in the Loop or Turn state, nor with `attack` (only a carry locator
// repels then, and no definition names one). With `forced`, or for a player in the
// SpecialMoveAttacker state, its partner is left out of the pushes. The
// character itself and a character it rides are never pushed by them; for a
// player (or a rider) each point is also swept from the character through
// the physics world, and a hit pushes the character itself back (radius 10,
// the point's kind as strength). Returns the number of points pushed from.
int32_t Char_RepelFromBody(GameObject* ch, int32_t special, int32_t attack, int32_t forced);

void CharBodyRepelResetForTests();
