// The glow at a character's hands: the dynamic light that sits among the
// glowing hands (or between a "MagicPush" caster and its target), the
// sparks the hands give off and the four hand trails. The hand pairs are
// the type's four streak locator pairs. Main thread only.
#pragma once

#include <cstdint>

struct GameObject;

// What each of a character's four handTrail pointers holds (null: no
// trail).
struct HandTrailRecord {
    int32_t points;  // points in the trail
    uint32_t flags;
};

// Hand pair 0..3: true when the character's type names the pair and its
// model has both locators (each below the 50 kept), whose indices go to a
// and b (either may be null). False for any other pair index.
bool HandGlow_Pair(const GameObject* character, int32_t pair, int32_t* a, int32_t* b);

// Places, sizes, colours and switches on the character's beam light
// (nothing while beamLight is -1): between a "MagicPush" caster and its
// target, else at the mean of its hand pairs while its hands glow.
void HandGlow_UpdateLight(GameObject* character);
// The spark effect of the first hand colour at both locators of the type's
// hand pair and at their midpoint, while the hand effect is on.
void HandGlow_FireSparks(GameObject* character);
// Empties the four hand trails (their point counts and flags).
void HandGlow_ClearTrails(GameObject* character);
