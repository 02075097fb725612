/*
 * Eases values, turns 16-bit headings and converts directions to angles, beside a small random
 * generator and a few vector operations. The turning functions reduce their angles to the low 16
 * bits, measure a shortest or one-way difference, move along it and wrap the result back. The
 * frame-scaled functions read GameFrameTime when called, so it must already hold the current
 * frame's time; FrameBlend_Update is handed its time instead. The generator state, the DirLast*
 * values and the blend table persist between calls.
 */
#include "game/maths/gamemaths.h"

#include "davade/qomath/qoangle.h"
#include "davade/qomath/qorand.h"
#include "davade/qomath/qovec.h"
#include "davade/qomath/qoxform.h"
#include "dovidaz/Framework/SmoothingFactors.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"

namespace {

constexpr uint32_t kRand16Start = 12345u;
constinit uint32_t g_rand16 = kRand16Start;

// The envelope's fade time and silent tail.
constexpr float kFadeTime = 0.3f;
constexpr float kFadeTail = 0.2f;

// CharTurnTowardTarget's fixed rate: 1.5 turns a second, in angle units.
constexpr float kFixedTurnRate = 98304.0f;
constexpr float kDrawnHeadingRate = 10.0f;

int Low16(int a) { return a & 0xFFFF; }
int Wrap16(int64_t a) { return static_cast<int>(a & 0xFFFF); }

// The frame-scaled factor of the easing functions.
float FrameFactor(float t) {
    // The cap at 1 makes a long frame land on the target instead of passing it: with t = 10, a
    // frame of 0.05 s gives 0.5 and one of 0.2 s gives 1.
    const float k = GameFrameTime * t;
    return k - 1.0f >= 0.0f ? 1.0f : k;
}

// a turned by step toward b, d being AngleDiff16(a, b): the whole way when
// step covers d.
int SeekByStep(int a, int b, int d, int step) {
    // From 0xFF00 to 0x0100 d is 0x200: a step of 0x180 gives 0x10080, wrapped to 0x0080, and a
    // step of 0x200 gives b itself. The 64-bit sums keep a very large step from overflowing.
    if (d > 0)
        return Wrap16(d > step ? int64_t{a} + step : b);
    return Wrap16(d < -int64_t{step} ? int64_t{a} - step : b);
}

// The start of the one-way seeks: false with the result in *to when a and b
// are equal (b) or the step of |rate| truncates to 0 (a).
bool OneWaySeekStep(int a, int b, int rate, int* from, int* to, int* step) {
    *from = Low16(a);
    *to = Low16(b);
    if (*from == *to)
        return false;
    *step = QoFtoI(QoFabs(static_cast<float>(rate)) * GameFrameTime);
    // The lost fraction is not carried over, so a rate of 50 at 0.016 s a frame (0.8 units) leaves
    // the angle where it is.
    if (*step == 0) {
        *to = *from;
        return false;
    }
    return true;
}

}  // namespace

constinit uint16_t DirLastPitch = 0;
constinit uint16_t DirLastRoll = 0;
constinit uint16_t DirLastYaw = 0;
// Keeps the sign that the 16-bit copy wraps away: a pitch of -100 is -100 here and 0xFF9C in
// DirLastPitch.
constinit int32_t DirLastPitchInt = 0;

// ---- Random ---------------------------------------------------------------

int Rand16() {
    // The multiplier is one more than a multiple of 4 and the increment is odd, so the state
    // passes through all 65536 values before it repeats. The first draw after 12345 is 41382.
    g_rand16 = (g_rand16 * 9421u + 1u) & 0xFFFFu;
    return static_cast<int>(g_rand16);
}

int Rand16Peek() { return static_cast<int>(g_rand16); }

void Rand16_SetState(int state) { g_rand16 = uint32_t(state) & 0xFFFFu; }

// ---- Scalars and easing ---------------------------------------------------

float SeekValue(float a, float b, float step) {
    // The step is used as given, without GameFrameTime. From 5 toward 3, a step of 1.5 gives 3.5
    // and a step of 4 gives 3.
    if (a > b) {
        const float r = a - step;
        return r < b ? b : r;
    }
    if (a < b) {
        const float r = a + step;
        return r > b ? b : r;
    }
    return a;
}

float LerpFrameScaled(float a, float b, float t) {
    const float k = FrameFactor(t);
    return a + (b - a) * k;
}

void VecLerpFrameScaled(QoVec* dst, const QoVec* from, const QoVec* to, float t) {
    const float k = FrameFactor(t);
    // Both ends are copied first, so dst may be the same vector as from or to.
    const QoVec f = *from;
    const QoVec e = *to;
    dst->x = f.x + (e.x - f.x) * k;
    dst->y = f.y + (e.y - f.y) * k;
    dst->z = f.z + (e.z - f.z) * k;
}

int AlphaToByte128(float x) {
    if (x < 0.0f)
        x = 0.0f;
    if (x > 1.0f)
        x = 1.0f;
    return QoFtoI(x * 128.0f);
}

float ByteToAlpha128(int b) { return static_cast<float>(b & 0xFF) * 0.0078125f; }

float FadeEnvelopeLength(float hold) {
    const float fadedOut = (kFadeTime + hold) + kFadeTime;
    return fadedOut + kFadeTail;
}

float FadeEnvelope(float time, float hold) {
    // With a hold of 1 s the level is 0.5 at 0.15 s, 1 from 0.3 to 1.3 s, 0.5 at 1.45 s and 0 from
    // 1.6 s on. A level of 0 also occurs before the start and in the tail, so the end has to be
    // told from FadeEnvelopeLength.
    if (time <= 0.0f || time >= FadeEnvelopeLength(hold))
        return 0.0f;
    if (time < kFadeTime)
        return time / kFadeTime;
    const float holdEnd = kFadeTime + hold;
    if (time < holdEnd)
        return 1.0f;
    if (time < holdEnd + kFadeTime)
        return 1.0f - (time - holdEnd) / kFadeTime;
    return 0.0f;
}

// ---- 16-bit angles --------------------------------------------------------

int AngleDiff16(int a, int b) {
    // The raw difference lies within one turn either way, so a single fold is enough: 0xFF00 to
    // 0x0100 gives -0xFE00, folded to 0x200. A half turn is not folded: 0 to 0x8000 gives 0x8000,
    // the reverse -0x8000.
    int d = Low16(b) - Low16(a);
    if (d > 0x8000)
        d -= 0x10000;
    else if (d < -0x8000)
        d += 0x10000;
    return d;
}

int32_t AngleDelta16(int32_t target, int32_t own) { return QoAngleDiff(target, own); }

int AngleLerp16(int a, int b, float t) {
    float k = GameFrameTime * t;
    if (k > 1.0f)
        k = 1.0f;
    const float turned = static_cast<float>(AngleDiff16(a, b)) * k;
    // The sum may leave the 16-bit range before it is masked: from 0x0100 toward 0xFF00 at full
    // factor it is 256 - 512 = -256, which becomes 0xFF00.
    const float r = static_cast<float>(Low16(a)) + turned;
    return Low16(QoFtoI(r));
}

int AngleSeek16(int a, int b, int rate, int* diffOut) {
    if (Low16(a) == Low16(b))
        return Low16(b);
    const int step = QoFtoI(static_cast<float>(rate) * GameFrameTime);
    if (step == 0)
        return Low16(a);
    // This is the turn before the step, not what remains after it. The two returns above leave
    // *diffOut unwritten.
    const int d = AngleDiff16(a, b);
    if (diffOut)
        *diffOut = d;
    return SeekByStep(Low16(a), Low16(b), d, step);
}

int AngleSeekUp16(int a, int b, int rate) {
    int from, to, step;
    if (!OneWaySeekStep(a, b, rate, &from, &to, &step))
        return to;
    // A target below the start is lifted by a full turn, so the distance is measured upward even
    // when that is the long way: 0x3000 to 0x1000 is a climb of 0xE000.
    const int64_t ahead = to < from ? int64_t{to} + 0x10000 : to;
    return Wrap16(ahead - from > step ? int64_t{from} + step : ahead);
}

int AngleSeekDown16(int a, int b, int rate) {
    int from, to, step;
    if (!OneWaySeekStep(a, b, rate, &from, &to, &step))
        return to;
    const int64_t behind = from < to ? int64_t{to} - 0x10000 : to;
    const int64_t gap = behind - from;
    return Wrap16((gap < 0 ? -gap : gap) <= step ? behind : int64_t{from} - step);
}

void CharTurnTowardTarget(GameObject* c, float t, int fixedRate) {
    if (!c)
        return;
    if (fixedRate == 0) {
        c->heading = static_cast<uint16_t>(AngleLerp16(c->heading, c->targetHeading, t));
    } else {
        // Upward only: a target below is more than a full turn away, so the
        // whole step applies.
        const int d = AngleDiff16(c->heading, c->targetHeading);
        const int remaining = d >= 0 ? d : 0x10000 - d;
        const int step = QoFtoI(GameFrameTime * kFixedTurnRate);
        // Once the target is no more than half a turn above, remaining is the true gap and the
        // turn stops exactly on it. A frame of 1/64 s gives a step of 1536.
        const int turn = step < remaining ? step : remaining;
        c->heading = static_cast<uint16_t>(Wrap16(int64_t{c->heading} + turn));
    }
    c->heading2 = c->heading;
}

int CharTurnAtRate(GameObject* c, int target, float quarterTurnsPerSecond) {
    if (!c)
        return 0;
    int heading = c->heading;
    if (Low16(target) == heading) {
        heading = Low16(target);
    } else {
        // A quarter turn is 16384 units, so 2 quarter turns a second at 1/64 s a frame make a step
        // of 512.
        const int rate = QoFtoI(quarterTurnsPerSecond * 16384.0f);
        const int step = QoFtoI(static_cast<float>(rate) * GameFrameTime);
        if (step != 0)
            heading = SeekByStep(heading, Low16(target), AngleDiff16(heading, target), step);
    }
    c->heading = static_cast<uint16_t>(heading);
    // Eases toward the heading just reached, not toward target, and runs even when the heading
    // stood still, so the drawn heading can catch up.
    c->heading2 = static_cast<uint16_t>(AngleLerp16(c->heading2, heading, kDrawnHeadingRate));
    // With the target heading moved along, a later CharTurnTowardTarget finds no turn left to
    // make.
    if (!(c->modeFlags & kModeFlagHeadingLocked))
        c->targetHeading = static_cast<uint16_t>(heading);
    return c->heading2;
}

float YawDot(int a, int b) {
    const QoVec forward = {0.0f, 0.0f, 1.0f};
    QoVec ha, hb;
    QoVecRotateY(&ha, &forward, a);
    QoVecRotateY(&hb, &forward, b);
    return ha.x * hb.x + ha.z * hb.z;
}

int YawSameSide(int a, int b, int c) {
    const QoVec side = {1.0f, 0.0f, 0.0f};
    QoVec ha, hb, hc, ab, ac;
    QoVecRotateY(&ha, &side, a);
    QoVecRotateY(&hb, &side, b);
    QoVecRotateY(&hc, &side, c);
    QoVecCross(&ab, &ha, &hb);
    QoVecCross(&ac, &ha, &hc);
    // The sign of the cross product's y tells the side of a; a y of 0 counts with the positive
    // side.
    return (ab.y < 0.0f) == (ac.y < 0.0f) ? 1 : 0;
}

// ---- Direction vectors to angles ------------------------------------------

void DirToAnglesXZ(const QoVec* v, uint16_t* outX, uint16_t* outZ) {
    const int x = QoATan2Ang(v->z, v->y);
    if (outX)
        *outX = static_cast<uint16_t>(x);
    DirLastPitch = static_cast<uint16_t>(x);
    QoVec w;
    // Undoing the X angle first brings v into the XY plane, so Z can be read from x and y alone:
    // (1, 1, 1) becomes about (1, 1.414, 0).
    QoVecRotateX(&w, v, -x);
    const int z = QoATan2Ang(w.x, w.y);
    if (outZ)
        *outZ = static_cast<uint16_t>(-z);
    DirLastRoll = static_cast<uint16_t>(-z);
}

void DirToYawPitch(const QoVec* v, uint16_t* outPitch, uint16_t* outYaw) {
    const int yaw = QoATan2Ang(v->x, v->z);
    if (outYaw)
        *outYaw = static_cast<uint16_t>(yaw);
    DirLastYaw = static_cast<uint16_t>(yaw);
    const float flat = QoSqrt(v->x * v->x + v->z * v->z);
    // The flat length is never negative, which keeps the pitch within a quarter turn of level. The
    // sign is the opposite of PointsToPitchYaw's, so the two results are not interchangeable.
    const int pitch = -QoATan2Ang(v->y, flat);
    if (outPitch)
        *outPitch = static_cast<uint16_t>(pitch);
    DirLastPitch = static_cast<uint16_t>(pitch);
    DirLastPitchInt = pitch;
}

// Neither this nor PointsToPitchYaw writes the DirLast* values, which keep the results of the two
// conversions above.
void DirToAnglesYX(const QoVec* v, uint16_t* outX, uint16_t* outY) {
    if (!outX || !outY)
        return;
    const int y = -QoATan2Ang(v->z, v->x);
    QoVec w;
    QoVecRotateY(&w, v, -y);
    const int x = -QoATan2Ang(w.x, w.y);
    *outX = static_cast<uint16_t>(x);
    *outY = static_cast<uint16_t>(y);
}

void PointsToPitchYaw(const QoVec* from, const QoVec* to, uint16_t* outPitch, uint16_t* outYaw) {
    if (!outPitch || !outYaw)
        return;
    QoVec d;
    QoVecSub(&d, to, from);
    const float flat = QoSqrt(d.x * d.x + d.z * d.z);
    *outPitch = static_cast<uint16_t>(QoATan2Ang(d.y, flat));
    *outYaw = static_cast<uint16_t>(QoATan2Ang(d.x, d.z));
}

// ---- Vectors --------------------------------------------------------------

void VecClampLength(const QoVec* v, float max, QoVec* w) {
    // An ordinary clamp passes the same vector as v and w. With v = (3, 4, 0) and max 2.5, w is
    // halved. A zero v never exceeds the limit, so the division is not reached.
    const float lengthSq = QoVecMagSqr(v);
    if (lengthSq > max * max)
        QoVecScale(w, w, max / QoSqrt(lengthSq));
}

void VecRotateAxis16(QoVec* v, int angle, QoVec* axis) {
    QoVecNorm(axis, axis);
    const float c = QoCosAng(angle);
    const float s = QoSinAng(angle);
    // Rodrigues' rotation formula. Each new component needs all the old ones, so axis and v are
    // copied before v is overwritten.
    const QoVec u = *axis;
    const QoVec p = *v;
    const float along = (1.0f - c) * QoVecDot(&u, &p);
    QoVec across;
    QoVecCross(&across, &u, &p);
    v->x = c * p.x + along * u.x + s * across.x;
    v->y = c * p.y + along * u.y + s * across.y;
    v->z = c * p.z + along * u.z + s * across.z;
}

void VecAddScaledInPlace(QoVec* v, const QoVec* d, float s) {
    v->x = v->x + d->x * s;
    v->y = v->y + d->y * s;
    v->z = v->z + d->z * s;
}

void GameRandom_Step() { Rand16(); }

void GameRandom_Reset() {
    g_rand16 = kRand16Start;
    QoRand16Reset();
}

constinit const float kGameHalfLifeSeconds[kGameHalfLives] = {
    0.0f, 0.03f, 0.05f, 0.075f, 0.1f, 0.1125f, 0.125f, 0.2f, 0.25f,
    0.3f, 0.4f,  0.5f,  0.75f,  1.0f, 1.5f,    2.0f,   3.0f, 4.0f};
constinit float FrameBlendFactors[kGameHalfLives] = {};

void FrameBlend_Update(float dt) {
    // Entry 0 stays out of the loop because its half-life of 0 cannot divide dt. At dt = 0.1 entry
    // 4 (0.1 s) becomes 0.5 and entry 7 (0.2 s) about 0.293.
    FrameBlendFactors[0] = 0.0f;
    for (int32_t i = 1; i < kGameHalfLives; ++i)
        FrameBlendFactors[i] = SmoothingFactor(kGameHalfLifeSeconds[i], dt);
}

// The engine's generator is left as it is here, unlike in GameRandom_Reset.
void GameMathsResetForTests() {
    for (float& factor : FrameBlendFactors)
        factor = 0.0f;
    g_rand16 = kRand16Start;
    DirLastPitch = 0;
    DirLastRoll = 0;
    DirLastYaw = 0;
    DirLastPitchInt = 0;
}
