// The sway vector table of swaying foliage and cloth-like effects: 32
// vectors {x, y, z, x / strength} that move with the sway time, built once a
// frame (or again for other per-object settings) and handed to an effect's
// parameter slot 24.
//
// Main thread only, while draw lists are built.
#pragma once

#include <cstdint>

#include "davade/qomath/qotypes.h"

struct QoEffect;

constexpr int32_t kQoSwayEntries = 32;
constexpr uint32_t kQoSwaySeed = 1042201148u;

// An object's sway settings.
struct QoSwaySettings {
    float speed;      // sway time per second of frame time
    float amplitude;  // the vectors are amplitude x 0.1 x strength long at most
};

// The render state's sway: the matrix whose 3 x 3 part, transposed and
// halved, turns the vectors (identity at start), the global strength (1 at
// start) and the sway time.
struct QoSwayGlobal {
    QoMtx matrix;
    float strength;
    float time;
};
extern QoSwayGlobal QoSwayState;
extern float QoSwayTable[kQoSwayEntries][4];

// Unless the effect's kQoEffectNoSway flag is set: when the frame
// (QoFrameCount) changed since the last build, the sway time advances by the
// settings' speed x QoFrameTime; when the frame or the settings object
// changed (or nothing was built yet), the table is built again; then the
// effect's slot 24 is given entries 0 to 31 (QoShaderConstApply). Entry i
// takes six values r of the generator seeded with kQoSwaySeed (x = x x
// 1664525 + 1013904223, r from its low 23 bits, 0 <= r < 1):
//   ax = (r1 x 0.4 + 0.8) t + r2 x 6.283, ay = (r3 x 0.8 + 0.6) t + r4 x 5.717,
//   az = (r5 x 0.4 + 0.7) t + r6 x 6.283 radians,
// as 16-bit angles (x 10430.378, truncated; the product goes through 64
// bits), x = sin(ax), y = cos(ay), z = sin(az), each x amplitude x 0.1 x
// strength; w = x / strength (0 when the strength is 0); then (x, y, z)
// times the transposed 3 x 3 part of the global matrix halved.
void QoSwayBuild(QoEffect* effect, const QoSwaySettings* settings);

// Identity matrix, strength 1, time 0, the table cleared and nothing built.
void QoSwayResetForTests();
