// The small maths the boss code shares with a few other subsystems. Where
// the engine has the helper these are its aliases. Angles are 16-bit turns;
// matrices are row-vector (the translation in row 3).
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

float BossMaths_Sin(int32_t angle);  // the engine's QoSinAng
float BossMaths_Cos(int32_t angle);  // the sine of angle + 0x4000
float BossMaths_ATan(float x);
// The angle of (x, z): 0 for +z, +-pi/2 when z is 0, pi for -z.
float BossMaths_ATan2(float x, float z);
int32_t BossMaths_ASin16(float x);
// a - b as a signed 16-bit angle.
int32_t BossMaths_AngleDiff(int32_t a, int32_t b);
float BossMaths_Sign(float x);  // -1, 0 or 1
float BossMaths_Abs(float x);
float BossMaths_Min(float a, float b);
float BossMaths_Select(float a, float b, float c);  // b when a >= 0, else c
float BossMaths_SafeDiv(float a, float b);          // 0 when a * b is 0
float BossMaths_SafeSqrt(float x);                  // 0 for x <= 0

// The rotation of three 16-bit angles: about Z first, then X, then Y.
void BossMaths_RotationFromAngles(QoMtx* out, int32_t x, int32_t y, int32_t z);
// out = b applied first, then a; the last column 0, 0, 0, 1. out may be a or b.
void BossMaths_MtxMul(const QoMtx* a, const QoMtx* b, QoMtx* out);
void BossMaths_MtxCopy(const QoMtx* src, QoMtx* dst);
void BossMaths_MtxCopy2(const QoMtx* src, QoMtx* dst);
// Transposed rotation, translation -t x rotation.
void BossMaths_MtxInvRigid(QoMtx* out, const QoMtx* m);
// Row 0 normalised; row 2 = normalise(row 0 x row 1); row 1 = row 2 x row 0.
void BossMaths_MtxOrthonormalise(QoMtx* m);
void BossMaths_MtxTranslation(QoMtx* out, const QoVec4* t);
void BossMaths_MtxSetTranslation(QoMtx* m, const QoVec4* t);  // w 1
void BossMaths_MtxDiagonal(QoMtx* out, float a, float b, float c, float d);
void BossMaths_TransformPoint(QoVec4* out, const QoMtx* m, const QoVec4* p);
void BossMaths_InvTransformPoint(QoVec4* out, const QoMtx* m, const QoVec4* p);

void BossMaths_VecAdd(QoVec4* out, const QoVec4* a, const QoVec4* b);
void BossMaths_VecSub(QoVec4* out, const QoVec4* a, const QoVec4* b);
void BossMaths_VecScale(QoVec4* out, const QoVec4* a, float s);
void BossMaths_VecCross(QoVec4* out, const QoVec4* a, const QoVec4* b);
float BossMaths_VecDot(const QoVec4* a, const QoVec4* b);  // x, y, z
float BossMaths_VecLengthSq(const QoVec4* a);
float BossMaths_VecLength(const QoVec4* a);
void BossMaths_VecNormW(QoVec4* out, const QoVec4* a);  // normalised, w 1
void BossMaths_Vec4Set(QoVec4* out, float x, float y, float z, float w);
void BossMaths_Vec4Copy(const QoVec4* src, QoVec4* dst);
const void* BossMaths_Identity(const void* value);
float BossMaths_DistXZSq(const QoVec4* a, const QoVec4* b);
float BossMaths_DistXZ(const QoVec4* a, const QoVec4* b);

// ---- Throws and the critter swarm ----

struct Swarm;
struct SwarmSpawn;
// The launch velocity of a lob from start to target at speed (gravity
// 2.45): it fails for a target less than 1 unit away horizontally. With a
// target velocity the aim leads the target; it fails when the target moves
// away at the speed or faster. Each of the attempts keeps the rise within
// minRise x speed to maxRise x speed by changing the speed; out and outCopy
// get the last attempt's velocity (w 0). True on success, and after two
// attempts that did not succeed.
bool BossMaths_SolveLob(const QoVec4* start, const QoVec4* target, float speed, QoVec4* out,
                        QoVec4* outCopy, const QoVec4* targetVelocity, float minRise, float maxRise,
                        int32_t attempts);
// The swarm's ground height at the point, or the point's own height
// without a swarm.
float BossSwarm_GetGroundHeight(Swarm* swarm, const QoVec4* point);
// Marks the swarm's ground at the point (radius, height, level); nothing
// without a swarm.
void BossSwarm_Disturb(Swarm* swarm, const QoVec4* point, float radius, float height, float level);
// Adds a thrown critter; false without a swarm or when it has none free.
bool BossSwarm_AddCritter(Swarm* swarm, const SwarmSpawn* spawn);
