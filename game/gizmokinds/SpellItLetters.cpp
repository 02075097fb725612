// The letters of a spell-it word in each state: hopping about while idle,
// rising into the swirl and flying to their places while cast, bobbing or
// dropping as the word settles; and the sounds and particle effects of a
// cast.
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qoquat.h"
#include "davade/qomath/qorand.h"
#include "davade/qomath/qoxform.h"
#include "dovidaz/Effects/EmitterCalls.h"
#include "dovidaz/Effects/ParticleRuntime.h"
#include "dovidaz/Maths/vuvec.h"
#include "game/effects/GameEffectIds.h"
#include "game/gizmokinds/SpellIts.h"
#include "game/gizmos/LevelProp.h"
#include "game/interactions/GameClocks.h"
#include "game/interactions/GameSfx.h"
#include "game/levels/PropGroups.h"
#include "game/maths/gamemaths.h"

#include <cmath>

namespace {

constexpr int32_t kSpellItLettersSfxHop = 83;
constexpr int32_t kSpellItLettersSfxPlaced = 80;
constexpr int32_t kSpellItLettersSfxPlacedChime = 256;
constexpr int32_t kSpellItLettersSfxHum = 254;
// This id and the pulse id below also serve as the soundPhase values in PlaySounds, so the two
// must differ from each other and from -1.
constexpr int32_t kSpellItLettersSfxRelease = 255;
constexpr int32_t kSpellItLettersSfxPulse = 257;

// Slots for EffectId, not effect ids themselves.
enum : int32_t {
    kSpellItLettersHopPuff = 1,
    kSpellItLettersSparkle = 2,
    kSpellItLettersSwirl = 3,
    kSpellItLettersLanding = 4,
    kSpellItLettersLateSwirl = 5,
    kSpellItLettersTrail = 6,
};

QoVec SpellItLetters_at(const QoMtx& m) { return {m.m[3][0], m.m[3][1], m.m[3][2]}; }

void SpellItLetters_setAt(QoMtx* m, const QoVec& p) {
    m->m[3][0] = p.x;
    m->m[3][1] = p.y;
    m->m[3][2] = p.z;
    m->m[3][3] = 1.0f;
}

// Degrees as a 16-bit angle (truncated).
int32_t SpellItLetters_degrees(float degrees) {
    // 90 degrees give 16384. The detour over 64 bits lets an angle that keeps growing with time
    // lose whole turns instead of overflowing.
    return int32_t(int64_t(degrees * (65536.0f / 360.0f)));
}

// The rotations of a and b slerped at t, the translations lerped.
void SpellItLetters_lerp(const QoMtx& a, const QoMtx& b, float t, QoMtx* out) {
    // The copies lose their translation so that the quaternions are made from the rotations alone.
    // out must be neither a nor b, because their translations are read after out has been written.
    QoMtx ra = a;
    QoMtx rb = b;
    SpellItLetters_setAt(&ra, {});
    SpellItLetters_setAt(&rb, {});
    QoQuat qa;
    QoQuat qb;
    QoQuat q;
    QoMtxToQuat(&ra, &qa);
    QoMtxToQuat(&rb, &qb);
    QoQuatSlerp(&q, &qa, &qb, t);
    QoQuatToMtx(&q, out);
    for (int32_t k = 0; k < 3; ++k)
        out->m[3][k] = a.m[3][k] + (b.m[3][k] - a.m[3][k]) * t;
    out->m[3][3] = 1.0f;
}

QoVec4 SpellItLetters_velocity(const QoVec& from, const QoVec& to, float dt) {
    // A frame of no length gives zero velocity instead of a division by zero.
    if (!(dt > 0.0f))
        return {0.0f, 0.0f, 0.0f, 1.0f};
    return {(to.x - from.x) / dt, (to.y - from.y) / dt, (to.z - from.z) / dt, 1.0f};
}

// Translation by -from, then m, then translation by to (row vectors).
void SpellItLetters_about(const QoMtx& m, const QoVec& from, const QoVec& to, QoMtx* out) {
    // The point `from` ends up at `to` plus m's own translation. With both points equal, m simply
    // acts about that point.
    QoMtx a;
    QoMtxSetIdentity(&a);
    SpellItLetters_setAt(&a, {-from.x, -from.y, -from.z});
    QoMtx c;
    QoMtxSetIdentity(&c);
    SpellItLetters_setAt(&c, to);
    QoMtx am;
    QoMtxMul(&am, &a, &m);
    QoMtxMul(out, &am, &c);
}

// sin of the 16-bit angle of int((x mod period) / period x 65536).
float SpellItLetters_wave(float x, float period) {
    // With x = 2.5 and period 2 the remainder is 0.5, a quarter of the period, so the angle is
    // 16384 and the result 1. The period must not be 0.
    return QoSinAng(int32_t(std::fmod(x, period) / period * 65536.0f));
}

// Takes 16-bit angle units, not degrees, and drops their fractions.
void SpellItLetters_rotation(QoMtx* out, float x, float y, float z) {
    const int angles[3] = {int(x), int(y), int(z)};
    QoMtxSetRotXYZ(out, angles);
}

// The placed object of a letter, or null when the index is outside the record or the letter has no
// placement. Callers skip a null letter.
ZuboSpecial* SpellItLetters_loose(const SpellItWord& record, int32_t i) {
    if (i < 0 || i >= record.count || !record.letters[i].placement)
        return nullptr;
    return record.letters[i].placement->placed;
}

}  // namespace

// ---------------------------------------------------------------------------
// Times

float GizmoSpellIt::LeadTime() const { return timed ? spellDuration * leadFraction : 0.0f; }

// A timed cast runs in three parts. With a duration of 10, a lead fraction of 0.4 and a gather
// fraction of 0.5, letters rise until 2, all swirl until 4 and fly from 4 to 10. An untimed cast
// has lead and gather times of 0.
float GizmoSpellIt::GatherTime() const { return LeadTime() * gatherFraction; }

// With overlap 1 every letter flies over the whole flight time T - L, so
// that the word is placed by the end of the spell's duration.
float GizmoSpellIt::LetterDuration() const {
    const float flight = spellDuration - LeadTime();
    const float per = letterCount > 0 ? flight / float(letterCount) : 0.0f;
    return per + (flight - per) * overlap;
}

// Together with LetterDuration this makes the last letter land exactly at the end. Take a duration
// of 10, a lead of 4, 3 letters and overlap 0.5: each share is 2, a flight lasts 2 + 4 x 0.5 = 4,
// the starts are 4, 5 and 6, and the last flight ends at 10.
float GizmoSpellIt::LetterDelay(int32_t i) const {
    const float per = letterCount > 0 ? (spellDuration - LeadTime()) / float(letterCount) : 0.0f;
    return LeadTime() + (1.0f - overlap) * per * float(i);
}

float GizmoSpellIt::HopChance() const {
    // The chance is for one letter in one update and is not scaled by frame time. It rises as
    // fewer letters are left: 5 unplaced letters give 0.009, and from 45 upwards it stays at the
    // floor of 0.001.
    return 0.1f * std::fmax(0.1f - 0.002f * float(letterCount - placedCount), 0.01f);
}

QoVec GizmoSpellIt::SwirlMidPoint() const {
    // The top and bottom heights are measured from swirlCentre, so their mean is added to its y.
    return {swirlCentre.x, swirlCentre.y + (swirlTopHeight + swirlBottomHeight) * 0.5f,
            swirlCentre.z};
}

QoVec GizmoSpellIt::TargetPosition(int32_t i) const {
    if (i < 0 || i >= letterCount)
        return {};
    // A hovering word has its targets carried by floatFrame, so the answer is only as fresh as the
    // last UpdateFloatFrame. An index out of range gives the zero vector.
    if (!(options & kSpellItHovering))
        return SpellItLetters_at(letters[i].target);
    QoMtx m;
    QoMtxMul(&m, &letters[i].target, &floatFrame);
    return SpellItLetters_at(m);
}

int32_t GizmoSpellIt::EffectId(int32_t slot) {
    if (slot < 0 || slot >= kSpellItEffectSlots)
        return -1;
    // Looked up on first use and then kept. While the table still holds -1 the look-up is repeated
    // on each call, so an id that arrives later is picked up.
    if (effectIds[slot] == -1)
        effectIds[slot] = GameEffectIds_SpellIt[slot];
    return effectIds[slot];
}

// ---------------------------------------------------------------------------
// Motion

void GizmoSpellIt::MoveLetters(float dt) {
    // First the state's own motion computes the letter matrices, then the loop below exchanges
    // them with the placed objects. The complete state returns before that loop, since the
    // animation set shows the word from then on.
    switch (state) {
        case kSpellItIdle:
            HopLetters(dt);
            break;
        case kSpellItCasting:
            if (timed)
                SwirlAndFly(dt);
            else
                FlyLettersDirect(dt);
            break;
        case kSpellItCompleting:
            if (options & kSpellItHovering)
                DropWord();
            else
                BobWord();
            break;
        case kSpellItComplete:
            // The handover is done only in an update where the state's time is still 0. The loose
            // letters are unplaced before the set is snapped to its end.
            if (time == 0.0f) {
                SpellItWord_Unplace(&record, nullptr);
                GameAnimSet_SetPhysics(animSet, 0);
                GameAnimSet_SnapToEnd(animSet);
                GameAnimSet_ApplyAnimTimes(animSet);
                // A word that hid itself as it completed keeps its letters
                // hidden.
                GameAnimSet_SetVisible(animSet, (flags & kGizmoVisible) ? 1 : 0);
            }
            return;
        default:
            return;
    }
    for (int32_t i = 0; i < letterCount; ++i) {
        ZuboSpecial* s = SpellItLetters_loose(record, i);
        if (!s)
            continue;
        // Decides which side owns a letter's position. Idle letters and those not yet released
        // belong to physics and their matrix is read back, so a later lift starts where the letter
        // really lies. The others are driven from `current`, with physics off.
        const bool physics =
            state == kSpellItIdle || (state == kSpellItCasting && i >= int32_t(releasedCount));
        if (physics) {
            s->SetPhysicsActive(1);
            letters[i].current = *s->GetWorldMatrix();
        } else {
            s->SetPhysicsActive(0);
            s->SetAnimHold(1);
            s->SetWorldMatrix(&letters[i].current);
        }
    }
}

// Hops letters at rest at random. The chance applies per call, as the frame time is not used.
void GizmoSpellIt::HopLetters(float) {
    const float p = HopChance();
    // Chance for a letter out of reach: hopBias 1 gives 5p and hopBias 0 gives certainty. With p =
    // 0.009 and a bias of 0.5 it is 0.045 + 0.5 x 0.955, about 0.52.
    const float q = 5.0f * p + (1.0f - hopBias) * (1.0f - 5.0f * p);
    for (int32_t i = placedCount; i < letterCount; ++i) {
        ZuboSpecial* s = SpellItLetters_loose(record, i);
        if (!s)
            continue;
        GizmoSpellItLetter& l = letters[i];
        const QoVec at = SpellItLetters_at(l.current);
        const float dx = startPoint.x - at.x;
        const float dz = startPoint.z - at.z;
        const float d = std::sqrt(dx * dx + dz * dz);
        const bool far = d > reachRadius;
        const float r = float(Rand16()) * (1.0f / 65535.0f);
        const QoVec v = s->GetLinearVelocity();
        // Only a letter slower than 0.01 may hop, so one still in the air or rolling is not kicked
        // again.
        if (v.x * v.x + v.y * v.y + v.z * v.z < 0.0001f && (r < p || (far && r < q))) {
            l.velocity = {0.0f, 1.0f, 0.0f, 1.0f};
            Sfx_Play(kSpellItLettersSfxHop, &at, -1);
            if (const int32_t id = EffectId(kSpellItLettersHopPuff); id != -1) {
                int32_t handle = -1;
                Particles_StartEffectAt(&handle, id, &at, 1);
            }
            // A letter that has strayed beyond the reach radius also gets a push of 0.75 back
            // towards the start point; a near one goes straight up.
            if (far && d > 0.0f) {
                l.velocity.x = dx / d * 0.75f;
                l.velocity.z = dz / d * 0.75f;
            }
            const QoVec hop = {l.velocity.x, l.velocity.y, l.velocity.z};
            s->SetVelocity(&hop);
            const QoVec spin = s->GetAngularVelocity();
            s->SetAngularVelocity({spin.x + 1.0f, spin.y + 1.0f, spin.z + 1.0f});
        }
        // Refreshed for moving letters too, so home is where the letter lies when a cast begins.
        l.home = l.current;
    }
}

// Drives a timed cast. Letters are released one after another; each then circles in the swirl
// until its delay is over, flies to its target and stays there. Time alone decides the phase,
// while the swirl builds on the letter's last position.
void GizmoSpellIt::SwirlAndFly(float dt) {
    if (options & kSpellItHovering)
        UpdateFloatFrame();
    const int32_t n = letterCount;
    const float gather = GatherTime();
    // With 6 letters and a gather time of 2, one letter is up at 0.5 and all six at 2. Without a
    // gather time all are released at once.
    int32_t released = gather > 0.0f ? int32_t(float(n) * time / gather) : n;
    if (released > n)
        released = n;
    if (released < 0)
        released = 0;
    releasedCount = uint16_t(released);
    const float flight = LetterDuration();
    const float top = swirlTopHeight;
    const float bottom = swirlBottomHeight;
    // Change of the swirl's radius per unit of height. A bottom radius of 0.5, a top radius of 1.5
    // and a top height of 2 give 0.5, so at height 1 the radius is 1.
    const float slope = top != 0.0f ? (swirlTopRadius - swirlBottomRadius) / top : 0.0f;
    for (int32_t i = 0; i < int32_t(releasedCount); ++i) {
        GizmoSpellItLetter& l = letters[i];
        // Below 0 the letter still waits in the swirl, up to 1 it flies, and above 1 it has
        // arrived. Without a flight time it counts as arrived at once.
        const float t = flight > 0.0f ? (time - LetterDelay(i)) / flight : 2.0f;
        const QoVec old = SpellItLetters_at(l.current);
        if (t < 0.0f) {
            const QoVec o = {old.x - swirlCentre.x, old.y - swirlCentre.y, old.z - swirlCentre.z};
            // Spreads the letters evenly over one wave, 90 degrees apart for 4 letters, and runs
            // the wave through in 2 seconds. The height goal v swings between the bottom and top
            // heights.
            const float theta = float(i) * 360.0f / float(n) + time * 180.0f;
            const float v = (top + bottom) * 0.5f +
                            QoSinAng(SpellItLetters_degrees(theta)) * (top - bottom) * 0.5f;
            // Height and radius start from the letter's present offset, so a letter picked up from
            // the ground is drawn into the swirl from where it lay.
            const float h = LerpFrameScaled(o.y, v, dt * 80.0f);
            const float flat = std::sqrt(o.x * o.x + o.z * o.z);
            const float rho = LerpFrameScaled(flat, swirlBottomRadius + v * slope, dt * 100.0f);
            const float base = h * slope + swirlBottomRadius;
            // How far out the letter is compared with the swirl's radius at its height. It divides
            // the turning speed below: at 1 the letter makes 1.25 turns a second, at 2 half as
            // much. A value of 0 or less skips the turn and the division.
            const float k = base != 0.0f ? rho / base : 0.0f;
            QoVec dir = flat > 0.0f ? QoVec{o.x / flat, 0.0f, o.z / flat} : QoVec{1.0f, 0.0f, 0.0f};
            if (k > 0.0f) {
                QoMtx turn;
                QoMtxSetRotY(&turn, int32_t(dt * 81920.0f / k + 0.5f));
                dir = QoVecMtxTransform(dir, turn);
                dir.y = 0.0f;
            }
            const QoVec now = {swirlCentre.x + dir.x * rho, swirlCentre.y + h,
                               swirlCentre.z + dir.z * rho};
            l.velocity = SpellItLetters_velocity(old, now, dt);
            const float vl = std::sqrt(l.velocity.x * l.velocity.x + l.velocity.z * l.velocity.z);
            // Turns the letter by its direction of travel. Moving along +x gives 0x8000, along +z
            // 0x4000 and along -z 0xC000; along -x the sum 0x10000 wraps to 0 in 16 bits. Without
            // horizontal motion it is 0x8000.
            uint16_t yaw = 0x8000;
            if (vl > 0.0f) {
                const int32_t a = QoACosAng(l.velocity.x / vl);
                yaw = uint16_t(l.velocity.z > 0.0f ? 0x8000 - a : 0x8000 + a);
            }
            QoMtxSetRotY(&l.current, yaw);
            SpellItLetters_setAt(&l.current, now);
            // Home follows the swirl, so the flight sets out from the last swirling pose without a
            // jump.
            l.home = l.current;
        } else if (t > 0.0f && t <= 1.0f) {
            // Worked out anew in each update, because the frame of a hovering word sways while the
            // letter is under way.
            QoMtx destination = l.target;
            if (options & kSpellItHovering)
                QoMtxMul(&destination, &l.target, &floatFrame);
            SpellItLetters_lerp(l.home, destination, t, &l.current);
            l.velocity = SpellItLetters_velocity(old, SpellItLetters_at(l.current), dt);
        } else {
            // Only the next letter in order raises the count, so its sounds play once although
            // this branch runs again in later updates. The loop goes upwards, so several letters
            // can be counted in one pass.
            if (i == placedCount) {
                Sfx_Play(kSpellItLettersSfxPlaced, &old, -1);
                l.velocity = {0.0f, 0.0f, 0.0f, 1.0f};
                ++placedCount;
                Sfx_PlayAtVolume(kSpellItLettersSfxPlacedChime, &old, 1.0f);
            }
            // Repeated after landing, so that placed letters keep swaying with a hovering word.
            l.current = l.target;
            if (options & kSpellItHovering)
                QoMtxMul(&l.current, &l.target, &floatFrame);
        }
    }
}

// Drives an untimed cast: no swirl and no hover frame, just a flight from home to target. Letters
// whose delay is not over are left as they are, and placed ones are not visited again.
void GizmoSpellIt::FlyLettersDirect(float dt) {
    const float flight = LetterDuration();
    for (int32_t i = placedCount; i < letterCount; ++i) {
        GizmoSpellItLetter& l = letters[i];
        const float t = flight > 0.0f ? (time - LetterDelay(i)) / flight : 2.0f;
        const QoVec old = SpellItLetters_at(l.current);
        if (t > 0.0f && t <= 1.0f) {
            SpellItLetters_lerp(l.home, l.target, t, &l.current);
            const QoVec home = SpellItLetters_at(l.home);
            const QoVec goal = SpellItLetters_at(l.target);
            // The lift is multiplied by t once more below, so the arc adds 0.4 x t x t x (1 - t):
            // 0.05 at half way, and 0 at both ends so that the letter meets its target.
            const float lift = 0.4f * t * (1.0f - t);
            SpellItLetters_setAt(
                &l.current, {home.x + (goal.x - home.x) * t, home.y + (goal.y + lift - home.y) * t,
                             home.z + (goal.z - home.z) * t});
            l.velocity = SpellItLetters_velocity(old, SpellItLetters_at(l.current), dt);
        } else if (t > 1.0f) {
            l.velocity = {0.0f, 0.0f, 0.0f, 1.0f};
            l.current = l.target;
            ++placedCount;
        }
    }
}

// Builds the sway of a hovering word from the game clock, not from the cast's time. Each axis has
// its own period, so the parts drift against each other. The angles are small: 512 units are about
// 2.8 degrees. The result carries endPoint to floatPoint, and SwirlAndFly calls this before it
// reads floatFrame.
void GizmoSpellIt::UpdateFloatFrame() {
    const float c = GameClock_Game.time;
    QoMtx w;
    SpellItLetters_rotation(&w, 512.0f * SpellItLetters_wave(c, 2.2f),
                            1024.0f * SpellItLetters_wave(c, 2.0f),
                            512.0f * SpellItLetters_wave(c, 2.4f));
    SpellItLetters_setAt(
        &w, {0.01f * SpellItLetters_wave(c, 1.2f), 0.05f * SpellItLetters_wave(c, 1.0f),
             0.01f * SpellItLetters_wave(c, 1.4f)});
    SpellItLetters_about(w, {endPoint.x, endPoint.y, endPoint.z},
                         {floatPoint.x, floatPoint.y, floatPoint.z}, &floatFrame);
}

void GizmoSpellIt::BobWord() {
    const float f = completionTime > 0.0f ? time / completionTime : 1.0f;
    // Half a sine wave over the completion time: 0 at the start, 0.2 half way and 0 again at the
    // end. A completion time of 0 gives no lift.
    const float lift = 0.2f * QoSinAng(int32_t(f * 32768.0f));
    for (int32_t i = 0; i < letterCount; ++i) {
        // Starts from the rest pose each time, so the lifts do not add up from update to update.
        letters[i].current = letters[i].rest;
        letters[i].current.m[3][1] += lift;
    }
}

// Lets a hovering word fall from floatPoint to endPoint, then rocks it about endPoint with a
// fading swing.
void GizmoSpellIt::DropWord() {
    const QoVec end = {endPoint.x, endPoint.y, endPoint.z};
    const QoVec gap = {floatPoint.x - end.x, floatPoint.y - end.y, floatPoint.z - end.z};
    const float d = std::sqrt(gap.x * gap.x + gap.y * gap.y + gap.z * gap.z);
    float a = 5.0f;
    // Time to fall the gap at an acceleration of 5: a gap of 2.5 takes 1 second.
    float f = std::sqrt(2.0f * d / 5.0f);
    if (f > completionTime) {
        const float r = completionTime > 0.0f ? f / completionTime : 1.0f;
        // A fall that would outlast the completion time is sped up to fit it. If 1 second must fit
        // into 0.5, the ratio is 2 and the acceleration 20, and 10 x 0.5 x 0.5 is again 2.5.
        a = 5.0f * r * r;
        f = completionTime;
    }
    // Fraction of the gap already fallen. Without a gap the word counts as landed at once.
    const float s = d > 0.0f ? time * (a * 0.5f) * time / d : 1.0f;
    QoMtx w;
    QoMtxSetIdentity(&w);
    if (s < 1.0f) {
        // The part of the gap still to fall is the offset: the whole gap at s = 0, nothing at s =
        // 1.
        SpellItLetters_setAt(&w, {gap.x * (1.0f - s), gap.y * (1.0f - s), gap.z * (1.0f - s)});
    } else {
        // This branch runs in each update after the landing; the flag keeps the effect to a single
        // start.
        if (!landed) {
            if (const int32_t id = EffectId(kSpellItLettersLanding); id != -1) {
                int32_t handle = -1;
                Particles_StartEffectAt(&handle, id, &end, 1);
            }
            landed = 1;
        }
        const float tau = completionTime > 0.0f ? (time - f) / completionTime : 1.0f;
        // The swing shrinks as tau grows. Tilt repeats every 0.3 of tau and starts from about 2.8
        // degrees, while the turn about y repeats every 0.5 and starts from about 11 degrees.
        const float xz = 512.0f * (1.0f - tau) *
                         QoSinAng(SpellItLetters_degrees(360.0f * std::fmod(tau, 0.3f) / 0.3f));
        const float y = 2048.0f * (1.0f - tau) *
                        QoSinAng(SpellItLetters_degrees(720.0f * std::fmod(tau, 0.5f)));
        SpellItLetters_rotation(&w, xz, y, xz);
    }
    QoMtx around;
    SpellItLetters_about(w, end, end, &around);
    for (int32_t i = 0; i < letterCount; ++i)
        QoMtxMul(&letters[i].current, &letters[i].target, &around);
}

// Lets go of the word. Placed letters are thrown off level at a speed of 1.5 in a random
// direction; the others keep the velocity of their last motion.
void GizmoSpellIt::DropLetters() {
    for (int32_t i = 0; i < letterCount; ++i) {
        GizmoSpellItLetter& l = letters[i];
        if (i < placedCount) {
            QoMtx turn;
            QoMtxSetRotY(&turn, int32_t(QoRand() >> 16));
            l.velocity = {1.5f * turn.m[0][0], 1.5f * turn.m[0][1], 1.5f * turn.m[0][2], 1.0f};
        }
        if (ZuboSpecial* s = SpellItLetters_loose(record, i)) {
            const QoVec v = {l.velocity.x, l.velocity.y, l.velocity.z};
            s->SetVelocity(&v);
        }
    }
    // The counts are cleared only after the loop, which needs placedCount to tell the letters
    // apart. With releasedCount at 0, MoveLetters hands the letters back to physics even while the
    // state is still casting.
    releasedCount = 0;
    placedCount = 0;
    dropRequest = 0;
}

// ---------------------------------------------------------------------------
// Sounds and effects

void GizmoSpellIt::PlaySounds(float dt) {
    // Resetting the phase here makes the next cast start its count of release sounds afresh.
    if (state != kSpellItCasting) {
        soundPhase = -1;
        tickCount = 0;
        return;
    }
    const float gather = GatherTime();
    const float lead = LeadTime();
    const int32_t n = letterCount;
    if (time < gather) {
        if (soundPhase == kSpellItLettersSfxRelease) {
            // The first update of the phase sets tickCount to 1, so the sounds fall on the later
            // steps: with 4 letters and a gather time of 2 they come at 0.5, 1 and 1.5. The count
            // is tested first, which also keeps a word without letters from dividing by 0.
            if (tickCount < n && time >= gather / float(n) * float(tickCount)) {
                Sfx_Play(kSpellItLettersSfxRelease, &position, -1);
                ++tickCount;
            }
        } else {
            tickCount = 1;
            soundTimer = 0.0f;
        }
        // The hum comes in at 0.4 of its volume and grows to full by the end of the gathering.
        if (time > 0.4f * gather)
            Sfx_PlayAtVolume(kSpellItLettersSfxHum, &position, time / gather);
        soundPhase = kSpellItLettersSfxRelease;
        soundTimer += dt;
    } else if (time < lead) {
        // soundTimer has been running since the gathering began, so the first pulse can come as
        // soon as this phase starts.
        if (soundTimer > 0.2f) {
            Sfx_Play(kSpellItLettersSfxPulse, &position, -1);
            soundTimer = 0.0f;
        }
        Sfx_PlayAtVolume(kSpellItLettersSfxHum, &position, 1.0f);
        soundPhase = kSpellItLettersSfxPulse;
        soundTimer += dt;
    } else if (time > lead) {
        const float flown = time - lead;
        const float rest = spellDuration - lead;
        float volume = 1.0f;
        // The hum fades over the last fifth of the flight time: with 10 seconds of flight, 9
        // seconds flown give 1 - (9 - 8) / 2 = 0.5.
        if (rest > 0.0f && flown > 0.8f * rest)
            volume = std::fmax(1.0f - (flown - 0.8f * rest) / (0.2f * rest), 0.0f);
        if (soundTimer > 0.4f) {
            Sfx_Play(kSpellItLettersSfxPulse, &position, -1);
            soundTimer = 0.0f;
        }
        soundTimer += dt;
        Sfx_PlayAtVolume(kSpellItLettersSfxHum, &position, volume);
    }
}

void GizmoSpellIt::EmitEffects(float dt) {
    const int32_t sparkle = EffectId(kSpellItLettersSparkle);
    const int32_t trail = EffectId(kSpellItLettersTrail);
    for (int32_t i = 0; i < letterCount; ++i) {
        // Marks the places still to be filled, except that of the very next letter.
        if (state == kSpellItCasting && i > placedCount && sparkle != -1) {
            const VuVec at(TargetPosition(i));
            Particles_EmitRotated(sparkle, &at, 2, dt, 0, 0, nullptr);
        }
        if (i >= int32_t(releasedCount) || trail == -1)
            continue;
        const GizmoSpellItLetter& l = letters[i];
        QoVec dir = {};
        // The trail streams backwards at half the letter's speed. Placed letters keep a zero
        // direction and so a rate of 0.
        if (i > placedCount)
            dir = {-0.5f * l.velocity.x, -0.5f * l.velocity.y, -0.5f * l.velocity.z};
        // Grows with horizontal speed: a letter moving at 4 has a direction of length 2 and a rate
        // of 350. The next letter due gets a fixed 100 instead, and 500 is the limit.
        int32_t rate = int32_t(175.0f * std::sqrt(dir.x * dir.x + dir.z * dir.z));
        if (i == placedCount)
            rate = 100;
        if (rate > 500)
            rate = 500;
        const VuVec at(SpellItLetters_at(l.current));
        const VuVec towards(dir);
        Particles_EmitAt(trail, &at, &towards, rate, dt, nullptr, nullptr);
    }
    if (!timed || state != kSpellItCasting || letterCount <= 0)
        return;
    // The swirl thickens with the letters in it: 4 released out of 8 give 6.25 + 15, cut to 21,
    // and all of them give 27. A cast that sustains itself has a fixed 80.
    const int32_t rate =
        CastIsSelfSustaining()
            ? 80
            : int32_t(float(releasedCount) * 5.0f / (float(letterCount) * 0.4f) + 15.0f);
    const VuVec mid(SwirlMidPoint());
    if (const int32_t swirl = EffectId(kSpellItLettersSwirl); swirl != -1)
        Particles_EmitRotated(swirl, &mid, rate, dt, 0, 0, nullptr);
    // Added once the flights have begun. The division is in whole numbers: 80 gives 2, while the
    // growing rate above, at most 27, gives 0.
    if (time > LeadTime())
        if (const int32_t late = EffectId(kSpellItLettersLateSwirl); late != -1)
            Particles_EmitRotated(late, &mid, rate / 30, dt, 0, 0, nullptr);
}
