// The game's scalar maths: its 16-bit random generator, signed differences,
// interpolation and seeks of 16-bit angles, frame-rate independent easing,
// fade envelopes, direction vectors turned into angles and a few vector
// one-liners.
//
// Angles are 16-bit turns held in ints, of which the low 16 bits count;
// angle results are 0..0xFFFF unless a comment says otherwise. "To an angle"
// means radians times 10430.3779, truncated toward zero. Per-second rates
// become per-frame steps through GameFrameTime. Everything here runs on the
// main thread; the generator state and the DirLast* values are unsynchronised.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameObject;

// ---- Random ---------------------------------------------------------------

// state = (state * 9421 + 1) & 0xFFFF, returning the new state (12345 at
// start-up). Separate from the engine's QoRand16. Take ranges from the high
// bits or by division: the low bits are weak.
int Rand16();
// The current state, unchanged.
int Rand16Peek();
// Sets the state (its low 16 bits), as a caller that seeds a sequence of
// its own and restores the one it found.
void Rand16_SetState(int state);
// The level update's game random step: the generator advanced once.
void GameRandom_Step();
// Both of the game's generators back to their start: this one (12345) and
// the engine's 16-bit one (QoRand16, 4965).
void GameRandom_Reset();

// ---- Scalars and easing ---------------------------------------------------

// a moved toward b by step without passing it.
float SeekValue(float a, float b, float step);
// a + (b - a) k with k = GameFrameTime * t, at most 1 (no lower clamp).
float LerpFrameScaled(float a, float b, float t);
void VecLerpFrameScaled(QoVec* dst, const QoVec* from, const QoVec* to, float t);
// The game's half-life smoothing table: factor i = 1 - 2^(-dt / h_i) for the
// half-lives h_i below (seconds), recomputed from the frame time in every
// in-level frame; index 0 has no half-life and its factor is always 0. (The
// framework keeps a table of its own with other half-lives.)
constexpr int32_t kGameHalfLives = 18;
extern const float kGameHalfLifeSeconds[kGameHalfLives];
extern float FrameBlendFactors[kGameHalfLives];
// Recomputes the factors for a frame of dt seconds.
void FrameBlend_Update(float dt);

// x clamped to 0..1, times 128, truncated: 0..128.
int AlphaToByte128(float x);
// (b & 0xFF) / 128.
float ByteToAlpha128(int b);
// Fade in 0.3 s, hold, fade out 0.3 s, then a silent 0.2 s tail.
float FadeEnvelopeLength(float hold);
// The envelope's level at time: 0..1.
float FadeEnvelope(float time, float hold);

// ---- 16-bit angles --------------------------------------------------------

// The signed shortest turn from a to b, -0x8000..0x8000: a half turn keeps
// the sign the subtraction gave it. (QoAngleDiff takes its arguments the
// other way round and reads a half turn as -0x8000.)
int AngleDiff16(int a, int b);
// The target's bearing minus own's, folded into -32768..32767 (a half turn
// reads as -32768).
int32_t AngleDelta16(int32_t target, int32_t own);
// a turned toward b by the fraction GameFrameTime * t (at most 1).
int AngleLerp16(int a, int b, float t);
// a turned toward b the short way by at most rate * GameFrameTime (truncated);
// a step of 0 leaves a. diffOut (nullable) receives AngleDiff16(a, b) when a
// step is taken.
int AngleSeek16(int a, int b, int rate, int* diffOut);
// a turned toward b only upward (or only downward) by at most
// |rate| * GameFrameTime.
int AngleSeekUp16(int a, int b, int rate);
int AngleSeekDown16(int a, int b, int rate);
// Turns the character's heading toward its target heading: eased by t when
// fixedRate is 0, else upward at 1.5 turns a second. The drawn heading
// follows. A null character does nothing.
void CharTurnTowardTarget(GameObject* c, float t, int fixedRate);
// Seeks the heading toward target at the given rate, eases the drawn heading
// toward it at 10 per second and, unless the heading is locked, sets the
// target heading too. Returns the drawn heading (0 for a null character).
int CharTurnAtRate(GameObject* c, int target, float quarterTurnsPerSecond);
// The cosine of the angle between the headings a and b.
float YawDot(int a, int b);
// 1 when headings b and c lie on the same side of heading a, else 0.
int YawSameSide(int a, int b, int c);

// ---- Direction vectors to angles ------------------------------------------

// The last results of the conversions below.
extern uint16_t DirLastPitch;
extern uint16_t DirLastRoll;
extern uint16_t DirLastYaw;
extern int32_t DirLastPitchInt;

// X = the angle of (v.y, v.z) about X (to outX and DirLastPitch); Z = the
// angle about Z of v turned back by X; -Z to outZ and DirLastRoll. Outputs
// are nullable.
void DirToAnglesXZ(const QoVec* v, uint16_t* outX, uint16_t* outZ);
// Yaw (to outYaw and DirLastYaw) and pitch, upward negative (to outPitch,
// DirLastPitch and DirLastPitchInt). Outputs are nullable.
void DirToYawPitch(const QoVec* v, uint16_t* outPitch, uint16_t* outYaw);
// Y, then X of v turned back by Y, both negated. Both outputs are required;
// nothing is written when either is null.
void DirToAnglesYX(const QoVec* v, uint16_t* outX, uint16_t* outY);
// Pitch (upward positive) and yaw of to - from. Both outputs are required;
// nothing is written when either is null.
void PointsToPitchYaw(const QoVec* from, const QoVec* to, uint16_t* outPitch, uint16_t* outYaw);

// ---- Vectors --------------------------------------------------------------

// When |v| > max, scales w (not v) in place by max / |v|.
void VecClampLength(const QoVec* v, float max, QoVec* w);
// Normalises axis in place, then turns v in place about it by angle.
void VecRotateAxis16(QoVec* v, int angle, QoVec* axis);
// v += d * s.
void VecAddScaledInPlace(QoVec* v, const QoVec* d, float s);

// The generator state and the DirLast* values back at their start values.
void GameMathsResetForTests();
