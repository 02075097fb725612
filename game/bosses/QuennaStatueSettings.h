// The statue fight's fixed settings, the sound callback of its level and the
// small maths its code uses: the engine's, under the fight's own names. The
// sine is a constant expression, so the fight's direction constants are fixed
// at compile time.
#pragma once

#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qotypes.h"
#include "dovidaz/Maths/vugeom.h"

#include <cstdint>

struct WorldInfo;

// ---- Settings (fixed for the whole run) ----

// The statue's arms break into physics pieces.
inline constexpr uint8_t kQuennaStatuePhysicsPieces = 1;
// How fast the statue's look seeks hot and cold, and its cold opacity.
inline constexpr float kQuennaStatueHotSeekRate = 0.75f;
inline constexpr float kQuennaStatueColdSeekRate = 0.2f;
inline constexpr float kQuennaStatueHotOpacitySeekRate = 1.0f;
inline constexpr float kQuennaStatueColdOpacitySeekRate = 1.0f;

// The statue fight's sounds, in the order the boss keeps their samples.
inline constexpr int32_t kQuennaStatueSoundCount = 20;
extern const char* const QuennaStatue_SoundNames[kQuennaStatueSoundCount];

// The level's sound callback: the fight's sounds registered with the level
// ("QuennaBreath" and "QuennaDrop" a second time after "LavaSolid").
void QuennaStatueBoss_RegisterLevelSounds(WorldInfo* level);

// ---- Maths (angles in 16-bit units) ----

namespace QuennaStatueMaths {

// The engine's sine and cosine of a 16-bit angle (constant expressions).
constexpr float Sin16(int32_t angle) { return QoSinAng(angle); }
constexpr float Cos16(int32_t angle) { return QoCosAng(angle); }
// The four-quadrant arc tangent of y over x in radians.
inline float Atan2(float y, float x) { return QoATan2(y, x); }
// a / b, or 0 when a x b is 0.
inline float SafeDiv(float a, float b) { return QoSafeDiv(a, b); }
inline float Clamp01(float x) { return Geo_Clamp01(x); }
inline void MtxCopy(const QoMtx* src, QoMtx* dst) { QoMtxCopy(src, dst); }
// out = a x b for matrices whose last column is (0, 0, 0, 1).
inline void MtxMul(const QoMtx* a, const QoMtx* b, QoMtx* out) { QoMtxMul(out, a, b); }
// Rows (cos, 0, -sin), (0, 1, 0), (sin, 0, cos), (0, 0, 0, 1).
inline void MtxFromYaw(QoMtx* out, int32_t yaw) { QoMtxSetRotY(out, yaw); }

}  // namespace QuennaStatueMaths

// The walk's facing limits: the sines of 135 and 225 degrees.
inline constexpr float kQuennaStatueSin135 = QuennaStatueMaths::Sin16(0x6000);
inline constexpr float kQuennaStatueSin225 = QuennaStatueMaths::Sin16(0xA000);
