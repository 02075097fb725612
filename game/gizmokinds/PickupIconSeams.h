// The pickups' icon drawing before the pickups exist: recorded. The seam log
// notes "Pickups_DrawIcon"; the calls and the last arguments are kept.
#pragma once

#include <cstdint>

// Draws the spinning pickup model as an icon at a screen position, with a
// scale, a spin angle (16-bit units) and a colour.
void Pickups_DrawIcon(float x, float y, float scale, int32_t spin, uint8_t red, uint8_t green,
                      uint8_t blue, uint8_t alpha);

struct PickupIconRecord {
    int32_t calls;
    float x, y;
    float scale;
    int32_t spin;
    uint8_t colour[4];
};
extern PickupIconRecord Pickups_IconRecord;

void PickupIconSeamsResetForTests();
