// The sprite queue: small flat squares in world space queued during the
// frame (the ground shadow blots of characters, pickups and actors) and
// drawn once per frame by the game's draw pass.
//
// Queuing culls each sprite by its centre against the current camera, so
// off-screen sprites cost nothing when the queue is drawn.
#pragma once

#include <cstdint>

struct QoMaterial;
struct QoVec;

constexpr int32_t kQoSpriteMax = 128;

struct QoSprite {
    float pos[3];  // world centre of the square
    float size;    // half its side
    // The caller's four values, in order; the ground shadow draw reads them
    // as alpha (0 to 255), tilt about x, yaw, and tilt about z (16-bit
    // angles).
    uint16_t param0, param1, param2, param3;
};
static_assert(sizeof(QoSprite) == 24);

struct QoSpriteQueue {
    QoSprite sprites[kQoSpriteMax];
    int32_t count;
};
extern QoSpriteQueue QoSprites;

// Queues a sprite when its centre, tested as one point against the current
// camera (QoCameraTestPoints), is not culled and fewer than 128 are queued.
void QoRndrAddSprite(const QoVec* position, float size, uint16_t param0, uint16_t param1,
                     uint16_t param2, uint16_t param3);

// Draws every queued sprite with the material (null: the 3-D default) as
// two world-space triangles: the square turned by yaw, then tilted about z
// and about x, black with the sprite's alpha. Empties the queue and returns
// the number drawn.
int32_t QoRndrDrawSprites(QoMaterial* material);

// The queue emptied.
void QoSpriteResetForTests();
