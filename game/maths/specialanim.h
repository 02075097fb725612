// How far a special's animation has played.
#pragma once

struct QoHSpecial;

// (current frame - 1) / (frame count - 1) of the special's animation,
// clamped to [0, 1]; 0 when it has no animation (or a null handle).
float QoSpecialGetAnimProgress(const QoHSpecial* special);
