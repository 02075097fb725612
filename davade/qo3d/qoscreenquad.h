// The screen-space quad of the renderer's full-screen passes.
//
// The quad is not drawn yet: each call is recorded (its arguments and what
// the pass had bound at the time) so that the passes built on it can be
// checked.
#pragma once

#include <cstdint>

namespace plat::gfx {
class Surface;
}  // namespace plat::gfx

// Draws the rectangle (x, y)-(x + width, y + height) at depth z with texture
// coordinates (u0, v0)-(u1, v1) and the colour word.
void QoRndrDrawScreenQuad(float x, float y, float z, float width, float height, float u0, float v0,
                          float u1, float v1, uint32_t colour);

struct QoScreenQuadRecord {
    int32_t calls;
    float x, y, z, width, height, u0, v0, u1, v1;
    uint32_t colour;
    uint64_t texture0;            // the state cache's texture of stage 0
    plat::gfx::Surface* target0;  // the bound colour target 0
    uint32_t scissorTest;         // the device's scissor-test state
};
extern QoScreenQuadRecord QoScreenQuadLog;

void QoScreenQuadResetForTests();
