// Vertical motion: the vertical velocity of a character for the frame.
// Gravity (and side-view swimming), the hover that holds hovering and
// floating characters at their height over the ground or the water, the
// hover jump's hold at the top of its rise, heavy falls and the clamps of
// "Doomed". Every type action handler calls Char_UpdateVertical once a
// frame after the move step has moved the character; only vel.y (and the
// hover timers and phases) is written.
#pragma once

#include <cstdint>

struct GameObject;

// forced: a forced vertical acceleration (null none); hover: the hover
// height; rate: the easing rate of the hover follow (8, 10 for vehicles
// floating on water); groundOverride: a ground height to follow instead of
// the probed one (null none).
void Char_UpdateVertical(GameObject* character, const float* forced, float hover, float rate,
                         const float* groundOverride);

// The height a floating character keeps over the water: its hover override
// when set, else the level's float height when it has one, else the type's
// "hover_height".
float Char_GetFloatHeight(const GameObject* character);

// What the level sets for vertical motion.
struct CharVerticalLevel {
    // A lift added to the hover target by the next call alone (which
    // clears it).
    float liftOffset;
    // The hover height of "ForcedBack".
    float forcedBackLift;
    // At 1 or more a character far above its hover target falls instead
    // of easing down.
    int32_t highFall;
};
extern CharVerticalLevel CharVertical_Level;

// The swim bit of the tether word: a side-view swimmer at the surface.
constexpr uint32_t kCharTetherSwim = 0x20;

void CharVerticalResetForTests();
