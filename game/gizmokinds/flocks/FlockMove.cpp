/*
 * Moves and draws the creatures of each flock, flying or on the ground. Flock_Reset places a flock
 * and sets its state bits; Flock_Update then runs the trigger test, rebuilds the repulsor table
 * and steers the released creatures. Steering starts from the old velocity, adds obstacle
 * avoidance, path, wander, neighbours and home pull, and normalises the sum into the new heading,
 * while the speed eases towards a target on its own. Flock_Draw draws what is visible and gathers
 * the count and nearest position that the update cleared. The repulsor table is shared by all
 * flocks, so it must be refilled just before each one moves.
 */
#include "davade/qo3d/qoscenedraw.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qorand.h"
#include "dovidaz/charsys/CharInst.h"
#include "game/characters/CharAnimPlayer.h"
#include "game/characters/CharModels.h"
#include "game/characters/CharShow.h"
#include "game/characters/GameObjects.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/flocks/FlockDraw.h"
#include "game/gizmokinds/flocks/Flocks.h"
#include "game/hud/LevelPaths.h"
#include "game/maths/gameprobe.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr float kFlockMoveTwoPi = 6.2831853f;
// Stands for no crossing in both the distance and the squared form. It must stay above any
// look-ahead and its square, because FlockHit takes only values below its current best.
constexpr float kFlockMoveNoHit = 1.0e9f;
// Sideways share of the speed added to the steer per update. With a steer as long as v, adding
// 0.03 v turns the heading by about 1.7 degrees. It is not scaled by dt, so the turn rate follows
// the update rate.
constexpr float kFlockMoveTurnGain = 0.03f;
constexpr float kFlockMoveProbeAngle = 20.0f * 3.14159265f / 180.0f;

// A sphere around a game object, in world space. The radius already includes the scare or lure
// factor.
struct FlockRepulsor {
    QoVec position;
    float radius;
};

// The repulsor table, rebuilt for each flock before it moves.
constinit FlockRepulsor g_flockRepulsors[kFlockRepulsorsMax] = {};
// Entries of the table past this count are left over from an earlier flock and must not be read.
constinit int32_t g_flockRepulsorCount = 0;

float FlockMove_u() { return QoRandFloat(); }

QoVec FlockMove_sub(const QoVec& a, const QoVec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
// Dot product that leaves out y when flat is set. Ground flocks pass flat throughout, so height
// differences do not affect their distances.
float FlockMove_dot(const QoVec& a, const QoVec& b, bool flat) {
    return a.x * b.x + (flat ? 0.0f : a.y * b.y) + a.z * b.z;
}
// Gives 0 for tiny or negative input, so a quadratic that rounding pushes below zero cannot
// produce a NaN.
float FlockMove_sqrt(float v) { return v <= 1.0e-6f ? 0.0f : std::sqrt(v); }

// Ray from p along unit h against a sphere of radius f; reach limits it to
// spheres within f + look-ahead. Returns the distance or kFlockMoveNoHit.
float FlockSphere_RayDist(const QoVec& p, const QoVec& h, const QoVec& c, float f, float look,
                          bool reach, bool flat) {
    const QoVec w = FlockMove_sub(p, c);
    // e is negative while h points towards the centre. A sphere behind or level with p is dropped
    // here, before any square root.
    const float e = FlockMove_dot(h, w, flat);
    const float ww = FlockMove_dot(w, w, flat);
    if (e >= 0.0f || (reach && ww >= (f + look) * (f + look)))
        return kFlockMoveNoHit;
    // This is the discriminant of the ray and sphere equation. Heading straight at a sphere of
    // radius 2 from 10 away gives e = -10 and ww = 100, so k = 100 - 96 = 4 and d = 10 - 2 = 8.
    const float k = e * e - (ww - f * f);
    if (k <= 0.0f)
        return kFlockMoveNoHit;
    const float d = -e - std::sqrt(k);
    // From inside the sphere the near crossing lies behind p and d is negative. The flat case
    // turns it into a tiny positive distance, which keeps ground creatures out of the best <= 0
    // branch in FlockMove_creature; in the air the negative value reaches that branch.
    return flat && d < 0.0f ? 0.0001f : d;
}

// Squared distance along h to the box's x or z face crossing, or
// kFlockMoveNoHit.
float FlockBox_RayDist(const QoVec& p, const QoVec& h, const FlockAntinode& n, float r,
                       float look) {
    // The box is grown by the creature radius, so the creature can be treated as a point from here
    // on. Height is not tested.
    const float hx = n.halfExtents.x + r, hz = n.halfExtents.z + r;
    const QoVec w = FlockMove_sub(n.position, p);
    // Cheap first rejection: a circle through the corners of a square on the longer half extent,
    // widened by the look-ahead. Half extents 3 and 2 with look 5 give 3 * 1.414 + 5, about 9.24.
    const float reach = std::max(hx, hz) * 1.4142135f + look;
    if (w.x * w.x + w.z * w.z > reach * reach)
        return kFlockMoveNoHit;
    const float ex = p.x + h.x * look, ez = p.z + h.z * look;
    const float minX = n.position.x - hx, maxX = n.position.x + hx;
    const float minZ = n.position.z - hz, maxZ = n.position.z + hz;
    // With both ends of the look-ahead segment beyond the same side, the segment cannot touch the
    // box.
    if ((p.x < minX && ex < minX) || (p.x > maxX && ex > maxX) || (p.z < minZ && ez < minZ) ||
        (p.z > maxZ && ez > maxZ))
        return kFlockMoveNoHit;
    // Already inside the grown box: a distance of zero makes the caller turn at full gain and slow
    // to the minimum speed.
    if (p.x >= minX && p.x <= maxX && p.z >= minZ && p.z <= maxZ)
        return 0.0f;
    float best = kFlockMoveNoHit;
    // Only the face on the near side for this direction can be entered first. The zero test guards
    // the division, and the crossing counts only if its other coordinate lies within that face.
    if (h.x != 0.0f) {
        const float t = ((h.x > 0.0f ? minX : maxX) - p.x) / h.x;
        const float z = p.z + h.z * t;
        if (t >= 0.0f && t <= look && z >= minZ && z <= maxZ)
            best = std::min(best, t * t);
    }
    if (h.z != 0.0f) {
        const float t = ((h.z > 0.0f ? minZ : maxZ) - p.z) / h.z;
        const float x = p.x + h.x * t;
        if (t >= 0.0f && t <= look && x >= minX && x <= maxX)
            best = std::min(best, t * t);
    }
    return best;
}

// Nearest obstacle so far. best and bestSq describe the same distance and are updated together,
// because spheres report distances and boxes report squares. Both must be set to the look-ahead
// before use: at the default of 0 no positive distance would be accepted. sign is 1 to turn away
// from obstacle and -1 to turn towards it.
struct FlockHit {
    bool found = false;
    bool near = false;
    float best = 0.0f;    // distance
    float bestSq = 0.0f;  // squared distance
    QoVec obstacle = {};
    float sign = 1.0f;
};

// Accepts d only when strictly nearer, so of two equal distances the first one tested stays.
void FlockHit_distance(FlockHit* hit, float d, const QoVec& obstacle, float sign) {
    if (d < hit->best) {
        hit->best = d;
        hit->bestSq = d * d;
        hit->obstacle = obstacle;
        hit->sign = sign;
        hit->found = true;
    }
}

// Same rule for a squared distance. The root is taken only for an accepted hit.
void FlockHit_squared(FlockHit* hit, float sq, const QoVec& obstacle, float sign) {
    if (sq < hit->bestSq) {
        hit->bestSq = sq;
        hit->best = sq <= 1.0e-6f ? 0.0f : std::sqrt(sq);
        hit->obstacle = obstacle;
        hit->sign = sign;
        hit->found = true;
    }
}

// Treats the flock's own, the shared and the dynamic antinodes as one list, in that order. With 2
// own and 3 shared, index 4 is the last shared one and index 5 the first dynamic one. A list with
// a count but no array gives null, which the caller skips.
const FlockAntinode* FlockMove_antinode(const FlockRecord* f, const FlockSystem* s, int32_t i) {
    const int32_t own = f->antinodes ? f->antinodeCount : 0;
    if (i < own)
        return &f->antinodes[i];
    i -= own;
    if (i < s->sharedCount)
        return s->shared ? &s->shared[i] : nullptr;
    i -= s->sharedCount;
    return s->dynamicAntinodes && i < s->dynamicAntinodeCount ? &s->dynamicAntinodes[i] : nullptr;
}

// The whole obstacle search along h from p. Repulsors inside their reach
// set `near` and change the target speed, the speed and the rest timer.
FlockHit FlockMove_search(const FlockRecord* f, const FlockSystem* s, FlockCreature* c,
                          const QoVec& h, float look, bool ground, float* ts, float* v) {
    // Starting at the look-ahead means that anything farther away never becomes a hit.
    FlockHit hit;
    hit.best = look;
    hit.bestSq = look * look;
    const QoVec& p = c->position;
    const float r = f->creatureRadius;
    const float S = f->speed;
    const int32_t scan =
        (f->antinodes ? f->antinodeCount : 0) + s->sharedCount + s->dynamicAntinodeCount;
    for (int32_t i = 0; i < scan; ++i) {
        const FlockAntinode* n = FlockMove_antinode(f, s, i);
        if (!n || !(n->flags & kFlockAntinodeActive))
            continue;
        if (n->type == 0)
            FlockHit_distance(
                &hit, FlockSphere_RayDist(p, h, n->position, n->radius + r, look, true, ground),
                n->position, 1.0f);
        else
            FlockHit_squared(&hit, FlockBox_RayDist(p, h, *n, r, look), n->position, 1.0f);
    }
    for (int32_t i = 0; i < g_flockRepulsorCount; ++i) {
        const FlockRepulsor& rp = g_flockRepulsors[i];
        const QoVec w = FlockMove_sub(p, rp.position);
        const float reach = rp.radius + look;
        // Being near is judged by position alone, whatever the heading, so a creature already
        // fleeing keeps its raised target speed. The ray test below decides separately whether it
        // must turn.
        if (FlockMove_dot(w, w, ground) < reach * reach) {
            *ts = f->maxSpeedFactor * S;
            if (ground) {
                *v = std::max(*v, S);
            } else {
                // Clearing the timer wakes a resting flyer and restarts its flight period. Ground
                // creatures keep their timer, so the side probes made for them leave the creature
                // unchanged.
                c->restTimer = 0.0f;
                *v = std::max(*v, f->minSpeedFactor * S);
            }
            hit.near = true;
        }
        FlockHit_distance(&hit,
                          FlockSphere_RayDist(p, h, rp.position, rp.radius, look, false, ground),
                          rp.position, 1.0f);
    }
    // The bounds are met from the inside. The centre serves as the obstacle and sign is -1, so the
    // turn goes towards it.
    if (!(f->flags & kFlockNoBounds)) {
        const QoVec& ctr = f->centre;
        const float sign = -1.0f;
        if (f->flags & kFlockBox) {
            float sq = kFlockMoveNoHit;
            if (h.x != 0.0f) {
                // Only the wall the creature faces on each axis is measured, pulled in by its
                // radius. Height is left to FlockMove_bounceBox after the move.
                const float wall = ctr.x + (h.x > 0.0f ? 1.0f : -1.0f) * (f->boundsHalf.x - r);
                const float t = (wall - p.x) / h.x;
                sq = std::min(sq, t * t);
            }
            if (h.z != 0.0f) {
                const float wall = ctr.z + (h.z > 0.0f ? 1.0f : -1.0f) * (f->boundsHalf.z - r);
                const float t = (wall - p.z) / h.z;
                sq = std::min(sq, t * t);
            }
            FlockHit_squared(&hit, sq, ctr, sign);
        } else {
            const float fr = f->boundsRadius - r;
            const QoVec w = FlockMove_sub(p, ctr);
            const float ww = FlockMove_dot(w, w, ground);
            // In a sphere smaller than the look-ahead the wall is always in range, so a fixed
            // short distance keeps the creature turning.
            if (fr < look) {
                FlockHit_distance(&hit, 0.1f, ctr, sign);
            } else if (ww > (fr - look) * (fr - look)) {
                // Distance to the exit point of the sphere. With fr = 10, 8 from the centre and
                // heading straight out, e = 8 and ww = 64: sqrt(64 + 36) - 8 = 2. Heading straight
                // in gives 18, which is normally beyond the look-ahead and so no hit.
                const float e = FlockMove_dot(h, w, ground);
                FlockHit_distance(&hit, FlockMove_sqrt(e * e - (ww - fr * fr)) - e, ctr, sign);
            }
        }
    }
    return hit;
}

// Turns v about y. A positive angle swings +z towards +x, the same sense in which a creature's yaw
// is measured.
QoVec FlockMove_turnY(const QoVec& v, float a) {
    const float ca = std::cos(a), sa = std::sin(a);
    return {v.x * ca + v.z * sa, v.y, v.z * ca - v.x * sa};
}

// Adds the random wander and the pull of neighbours to steer. When flocking is on it also leaves
// in each creature's distSq the distance to c, which the separation step in FlockMove_creature
// reads afterwards; those values hold for c only until the next creature is handled.
void FlockMove_wanderAndFlock(FlockRecord* f, FlockCreature* c, QoVec* steer, float dt,
                              bool ground) {
    if (f->yawWanderRate > 0.0f) {
        // The wander is a random walk held within the limit, so the turn drifts smoothly instead
        // of jumping each frame.
        c->yawWander =
            std::clamp(c->yawWander + (2.0f * FlockMove_u() - 1.0f) * f->yawWanderRate * dt,
                       -f->yawWanderLimit, f->yawWanderLimit);
        const float w = 0.2f * c->yawWander;
        // The cosine is averaged with 1, which gives a smaller turn than w: for w = 0.6 the angle
        // is about 0.42. The arc cosine loses the sign, so a negative w is turned into the
        // matching angle the other way round.
        float a = std::acos(std::clamp((1.0f + std::cos(w)) * 0.5f, -1.0f, 1.0f));
        if (std::sin(w) < 0.0f)
            a = kFlockMoveTwoPi - a;
        *steer = FlockMove_turnY(*steer, a);
    }
    if (!ground && f->pitchWanderRate > 0.0f) {
        c->pitchWander =
            std::clamp(c->pitchWander + (2.0f * FlockMove_u() - 1.0f) * f->pitchWanderRate * dt,
                       -f->pitchWanderLimit, f->pitchWanderLimit);
        steer->y += 0.5f * c->pitchWander;
    }
    if (!(f->flags & kFlockFlocking))
        return;
    const QoVec p = c->position;
    for (int32_t j = 0; j < f->creatureCount; ++j) {
        const QoVec w = FlockMove_sub(f->creatures[j].position, p);
        f->creatures[j].distSq = FlockMove_dot(w, w, ground);
    }
    // Cohesion and alignment have separate radii, so a neighbour may count for one and not for the
    // other.
    const float cohSq = f->cohesionRadius * f->cohesionRadius;
    const float aliSq = f->alignmentRadius * f->alignmentRadius;
    QoVec sumP = {}, sumH = {};
    int32_t nc = 0, na = 0;
    for (int32_t j = 0; j < f->creatureCount; ++j) {
        const FlockCreature& o = f->creatures[j];
        if (&o == c)
            continue;
        if (o.distSq < cohSq) {
            sumP = {sumP.x + o.position.x, sumP.y + o.position.y, sumP.z + o.position.z};
            ++nc;
        }
        if (o.distSq < aliSq) {
            sumH = {sumH.x + o.heading.x, sumH.y + o.heading.y, sumH.z + o.heading.z};
            ++na;
        }
    }
    if (nc > 0) {
        // Pulls towards the neighbours' average position until more than crowdLimit are in range;
        // then the sign flips and the same term spreads them out.
        const float k = f->cohesionWeight * (nc > f->crowdLimit ? -0.01f : 0.01f);
        steer->x += k * (sumP.x / float(nc) - p.x);
        steer->z += k * (sumP.z / float(nc) - p.z);
        if (!ground)
            steer->y += k * (sumP.y / float(nc) - p.y);
    }
    if (na > 0) {
        // Same switch for the heading: in a crowd the creature steers away from the common
        // direction instead of matching it.
        const float k = f->alignmentWeight * (na > f->crowdLimit ? -4.0f : 4.0f);
        steer->x += k * (sumH.x / float(na) - steer->x);
        steer->z += k * (sumH.z / float(na) - steer->z);
        if (!ground)
            steer->y += k * (sumH.y / float(na) - steer->y);
    }
}

// Call at most once per creature, since it counts without checking the flag; the caller tests it
// first. The last creature to finish hides the flock but leaves it active, and Flock_Reset clears
// the finished state.
void FlockMove_finishCreature(FlockRecord* f, FlockCreature* c) {
    c->flags |= kFlockCreatureFinished;
    ++f->finishedCount;
    if (f->finishedCount >= f->creatureCount)
        f->state =
            uint16_t((f->state & ~kFlockVisible) | kFlockActive | kFlockTriggered | kFlockFinished);
}

// Puts a creature that has left the sphere back on its surface along the line to the centre. If
// the creature is larger than the sphere, k becomes 0 and it lands on the centre. In the air, a
// position above 0.9 of the radius up or down also reverses the climb at half strength; without
// that it would press against the top or bottom.
void FlockMove_clampSphere(const FlockRecord* f, FlockCreature* c, bool ground) {
    const float fr = f->boundsRadius - f->creatureRadius;
    QoVec w = FlockMove_sub(c->position, f->centre);
    if (ground)
        w.y = 0.0f;
    const float d = std::sqrt(FlockMove_dot(w, w, ground));
    if (d <= fr || d <= 0.0f)
        return;
    const float k = std::max(fr, 0.0f) / d;
    c->position.x = f->centre.x + w.x * k;
    c->position.z = f->centre.z + w.z * k;
    if (!ground) {
        c->position.y = f->centre.y + w.y * k;
        if (std::fabs(w.y * k) > 0.9f * fr)
            c->heading.y *= -0.5f;
    }
}

// Puts a creature back on the wall it crossed and mirrors its heading on that axis. A wall counts
// only while the heading points out through it, so a creature already coming back is not flipped
// again.
void FlockMove_bounceBox(const FlockRecord* f, FlockCreature* c, bool ground) {
    const float r = f->creatureRadius;
    float* pos[3] = {&c->position.x, &c->position.y, &c->position.z};
    float* hd[3] = {&c->heading.x, &c->heading.y, &c->heading.z};
    const float ctr[3] = {f->centre.x, f->centre.y, f->centre.z};
    const float half[3] = {f->boundsHalf.x, f->boundsHalf.y, f->boundsHalf.z};
    for (int32_t a : {0, 2}) {
        const float hi = ctr[a] + half[a] - r, lo = ctr[a] - half[a] + r;
        if (*hd[a] > 0.0f && *pos[a] > hi) {
            *pos[a] = hi;
            *hd[a] = -*hd[a];
        } else if (*hd[a] < 0.0f && *pos[a] < lo) {
            *pos[a] = lo;
            *hd[a] = -*hd[a];
        }
    }
    if (ground)
        return;
    const float hi = ctr[1] + half[1] - r, lo = ctr[1] - half[1] - r;
    if ((*hd[1] > 0.0f && *pos[1] > hi) || (*hd[1] < 0.0f && *pos[1] < lo)) {
        *pos[1] = *hd[1] > 0.0f ? hi : lo;
        *hd[1] *= -0.25f;
        // Leftover pitch wander would steer the creature straight back into the floor or ceiling.
        c->pitchWander = 0.0f;
    }
}

// One step for one creature. v is its speed and ts the speed it should reach, while steer collects
// direction only and its length is dropped at the end. The search comes first because its result
// decides whether wander and rest are considered at all.
void FlockMove_creature(FlockRecord* f, FlockSystem* s, FlockCreature* c, float dt, bool ground) {
    const float S = f->speed;
    const float Smin = f->minSpeedFactor * S;
    const float T = f->flightTime, Tf = f->flightTimeFloor;
    const float r = f->creatureRadius;
    float v = c->speed;
    QoVec h = c->heading;
    if (ground)
        h.y = 0.0f;
    QoVec steer = {h.x * v, ground ? 0.0f : h.y * v, h.z * v};
    float ts = S;
    // At least one radius, so a slow or resting creature still sees what it is about to touch.
    const float look = std::max(v * f->lookAheadTime, r);
    FlockHit hit = FlockMove_search(f, s, c, h, look, ground, &ts, &v);
    if (hit.found) {
        QoVec side = {-h.z, 0.0f, h.x};
        const QoVec away = FlockMove_sub(c->position, hit.obstacle);
        // Chooses the level side that leads away from the obstacle: if stepping to side shortens
        // the distance, the other side is taken. A sign of -1 then reverses the choice, which
        // turns creatures at the bounds inwards.
        auto sideAway = [&]() {
            const QoVec t = {away.x + side.x, away.y, away.z + side.z};
            if (FlockMove_dot(t, t, ground) < FlockMove_dot(away, away, ground))
                side = {-side.x, 0.0f, -side.z};
            side = {side.x * hit.sign, 0.0f, side.z * hit.sign};
        };
        if (!ground) {
            sideAway();
            c->flags &= uint8_t(~(kFlockCreatureTurnA | kFlockCreatureTurnB));
        } else {
            // The probes work on copies, so what they find about repulsors does not change the
            // real speed or target.
            float tsA = ts, tsB = ts, vA = v, vB = v;
            const QoVec hA = FlockMove_turnY(h, -kFlockMoveProbeAngle);
            const QoVec hB = FlockMove_turnY(h, kFlockMoveProbeAngle);
            const float a = FlockMove_search(f, s, c, hA, look, true, &tsA, &vA).best;
            const float b = FlockMove_search(f, s, c, hB, look, true, &tsB, &vB).best;
            if (a >= look && b >= look) {
                sideAway();
                c->flags &= uint8_t(~(kFlockCreatureTurnA | kFlockCreatureTurnB));
            } else {
                // The side is chosen once, away from the probe with the nearer hit, and the flag
                // holds it until the way is clear. Choosing again each frame could make a creature
                // in a corner swing left and right without getting out.
                if (!(c->flags & (kFlockCreatureTurnA | kFlockCreatureTurnB)))
                    c->flags |= b < a ? kFlockCreatureTurnB : kFlockCreatureTurnA;
                if (c->flags & kFlockCreatureTurnB) {
                    // The B probe looks to the +x side of a creature heading along +z, and this
                    // side vector points to -x, away from it.
                    side = {-h.z, 0.0f, h.x};
                    hit.best = std::min(hit.best, b);
                } else {
                    side = {h.z, 0.0f, -h.x};
                    hit.best = std::min(hit.best, a);
                }
            }
        }
        // Touching or inside: the turn gets the full gain regardless of speed, so a creature that
        // has almost stopped can still turn out.
        if (hit.best <= 0.0f) {
            steer = {steer.x + side.x * kFlockMoveTurnGain, steer.y,
                     steer.z + side.z * kFlockMoveTurnGain};
            ts = Smin;
        } else {
            const float g = v * kFlockMoveTurnGain;
            steer = {steer.x + side.x * g, steer.y, steer.z + side.z * g};
            // The target speed falls with the distance left: with Smin = 2, ts = 4, look = 10 and
            // a hit at 5 it becomes 3. A flyer near a repulsor keeps normal speed instead, so that
            // it does not brake while fleeing.
            if (!hit.near || ground)
                ts = Smin + (hit.best / look) * (ts - Smin);
            else
                ts = S;
        }
    } else {
        c->flags &= uint8_t(~(kFlockCreatureTurnA | kFlockCreatureTurnB));
    }
    bool skipWander = false;
    // A resting creature, with its timer above T, does not advance along the path.
    if (f->path && f->pathLengths && c->restTimer <= T) {
        QoVec target;
        // Looping is passed on for flyers only; for a ground flock the path ends at its last
        // point.
        const int32_t atEnd =
            FlockPath_Advance(f, &c->pathSegment, &c->pathProgress, dt * f->pathSpeedFactor * S,
                              !ground && (f->flags & kFlockPathLoop), &target);
        const QoVec d = FlockMove_sub(target, c->position);
        const float dd = FlockMove_dot(d, d, ground);
        const float R2 = f->pathRadius * f->pathRadius;
        if (!atEnd) {
            if (R2 > 0.0f) {
                // The pull grows with the square of the distance from the target measured in path
                // radii. At one radius the factor is 0.002; a flyer two radii away gets 4 * 0.005
                // = 0.02.
                const float g = (dd / R2) * (ground || dd <= R2 ? 0.002f : 0.005f);
                steer = {steer.x + d.x * g, ground ? steer.y : steer.y + d.y * g,
                         steer.z + d.z * g};
            }
        } else if (!ground) {
            // A flyer that reaches the end either starts the path again or is finished. One still
            // outside the radius heads straight for the end, with its old direction dropped and
            // wander off.
            if (dd <= R2) {
                if (f->flags & kFlockPathRestart) {
                    c->pathSegment = 0;
                    c->pathProgress = 0.0f;
                } else if (!(c->flags & kFlockCreatureFinished)) {
                    FlockMove_finishCreature(f, c);
                }
            } else {
                steer = {0.01f * d.x, 0.01f * d.y, 0.01f * d.z};
                skipWander = true;
            }
        }
    }
    bool flying = false;
    // The timer stands still while an obstacle is ahead or a repulsor is near, so a creature does
    // not settle down to rest in front of one.
    if (!skipWander && !hit.found && !hit.near) {
        // Up to T the creature flies, above T it rests. With T = 10, Tf = 4 and random values from
        // 0 to 1, a rest starts at 10 to 13 and ends past 18, so it lasts 5 to 8. The timer then
        // restarts at 0 to 6, which leaves 4 to 10 of flight. The random starts keep the flock
        // from resting in step. With T = 0 the timer stays at 0 and there is no rest.
        if (T > 0.0f) {
            const float t = c->restTimer;
            c->restTimer += dt;
            if (t > T) {
                ts = 0.01f;
                if (c->restTimer > T + 8.0f) {
                    c->restTimer = FlockMove_u() * (T - Tf);
                    v = Smin;
                }
            } else if (c->restTimer > T) {
                c->restTimer = T + 3.0f * FlockMove_u();
                ts = 0.01f;
            }
        }
        if (c->restTimer <= T) {
            flying = true;
            FlockMove_wanderAndFlock(f, c, &steer, dt, ground);
        }
    }
    // A resting ground creature is left out, otherwise the pull would turn it on the spot. Flyers
    // feel it at all times.
    if (f->homePull > 0.0f && (!ground || flying)) {
        const QoVec d = FlockMove_sub(f->centre, c->position);
        steer = {steer.x + f->homePull * d.x, ground ? steer.y : steer.y + f->homePull * d.y,
                 steer.z + f->homePull * d.z};
    }
    // The speed changes by at most a factor of 2 * dt per step and stops at the target: at dt =
    // 0.05 that is 10 percent.
    if (v > ts)
        v = std::max(ts, v * (1.0f - 2.0f * dt));
    else if (v < ts)
        v = std::min(ts, v * (1.0f + 2.0f * dt));
    if (ground)
        steer.y = 0.0f;
    const float len2 = FlockMove_dot(steer, steer, ground);
    // If the pulls cancel out there is no direction to normalise, so the heading becomes zero and
    // the speed moves nothing this step.
    if (len2 > (ground ? 1.0e-6f : 0.0f)) {
        const float inv = 1.0f / std::sqrt(len2);
        h = {steer.x * inv, ground ? 0.0f : steer.y * inv, steer.z * inv};
    } else {
        h = {};
    }
    // The arc cosine covers half a turn only, so headings with negative x take the other half: +x
    // gives a quarter turn, -x three quarters.
    c->yaw = std::acos(std::clamp(h.z, -1.0f, 1.0f));
    if (h.x < 0.0f)
        c->yaw = kFlockMoveTwoPi - c->yaw;
    QoVec vel = {h.x * v, h.y * v, h.z * v};
    // Separation is added to the velocity, not the heading, so crowded ground creatures slide
    // apart without turning. It needs flying, because only then has FlockMove_wanderAndFlock just
    // filled distSq for this creature.
    if (ground && (f->flags & kFlockFlocking) && flying) {
        const float sepSq = f->separationRadius * f->separationRadius;
        for (int32_t j = 0; j < f->creatureCount; ++j) {
            const FlockCreature& o = f->creatures[j];
            if (&o == c || o.distSq >= sepSq)
                continue;
            vel.x += c->position.x - o.position.x;
            vel.z += c->position.z - o.position.z;
        }
    }
    c->position.x += vel.x * dt;
    c->position.z += vel.z * dt;
    if (!ground)
        c->position.y += vel.y * dt;
    // Must be stored before the bounds step, which corrects the creature's own heading and
    // position.
    c->heading = h;
    c->speed = v;
    if (!(f->flags & kFlockNoBounds)) {
        if (f->flags & kFlockBox)
            FlockMove_bounceBox(f, c, ground);
        else
            FlockMove_clampSphere(f, c, ground);
    }
}

// Releases waiting creatures and moves those already out. Each release adds one interval to the
// timer, so a long frame can free several: from 0 with dt = 0.1 and an interval of 0.04, the timer
// runs -0.1, -0.06, -0.02, 0.02 and three come out. A creature released now first moves on the
// next update. The visible count and nearest distance are cleared here and filled by the next
// draw.
void FlockMove_one(FlockRecord* f, FlockSystem* s, float dt) {
    const bool ground = !(f->flags & kFlockFlying);
    f->releaseTimer -= dt;
    bool releasing = f->releaseTimer < 0.0f;
    f->nearestDistSq = 1.0e9f;
    f->visibleCount = 0;
    for (int32_t i = 0; f->creatures && i < f->creatureCount; ++i) {
        FlockCreature* c = &f->creatures[i];
        if (c->flags & kFlockCreatureFinished)
            continue;
        if (!(c->flags & kFlockCreatureReleased)) {
            if (releasing) {
                c->flags |= kFlockCreatureReleased;
                ++f->releasedCount;
                f->releaseTimer += f->releaseInterval;
                releasing = f->releaseTimer < 0.0f;
            }
            continue;
        }
        FlockMove_creature(f, s, c, dt, ground);
    }
}

// The filter bits add up: with bits 0 and 1 both set, an object must have a player index and be a
// baddie.
bool FlockMove_passesFilter(const FlockRecord* f, const GameObject& o) {
    if ((f->triggerFilter & 0x1) && o.playerIndex == -1)
        return false;
    if ((f->triggerFilter & 0x2) && !(o.modeFlags & kModeFlagBaddie))
        return false;
    // Bit 2 asks for a definition flag the character records do not carry
    // here: such a flock is only triggered by the logic.
    if (f->triggerFilter & 0x4)
        return false;
    return true;
}

// Starts an armed flock as soon as one active, unhidden object that passes the filter is in range;
// the first is enough. The squared distance is tested first, and the box kinds then also compare
// each axis.
void FlockMove_trigger(FlockRecord* f) {
    if (!(f->state & kFlockArmed) || !GameObjects)
        return;
    const float r2 = f->triggerRadius * f->triggerRadius;
    const bool box = f->triggerKind == 4 || f->triggerKind == 5;
    for (int32_t i = 0; i < NumGameObjects; ++i) {
        const GameObject& o = GameObjects[i];
        if (!(o.charFlags & kCharFlagActive) || (o.charFlags & kCharFlagHidden) ||
            !FlockMove_passesFilter(f, o))
            continue;
        const QoVec w = FlockMove_sub(o.pos, f->triggerCentre);
        if (FlockMove_dot(w, w, false) >= r2)
            continue;
        if (box && (std::fabs(w.x) > f->triggerHalf.x || std::fabs(w.y) > f->triggerHalf.y ||
                    std::fabs(w.z) > f->triggerHalf.z))
            continue;
        f->state |= kFlockVisible | kFlockTriggered;
        return;
    }
}

// Fills the table for one flock. The count is cleared before the early return, so a flock that
// does not repel never sees another flock's entries. Objects beyond the table size are ignored.
void FlockMove_repulsors(const FlockRecord* f) {
    g_flockRepulsorCount = 0;
    if (!(f->flags & kFlockRepel) || !GameObjects)
        return;
    for (int32_t i = 0; i < NumGameObjects && g_flockRepulsorCount < kFlockRepulsorsMax; ++i) {
        const GameObject& o = GameObjects[i];
        if ((o.charFlags & (kCharFlagInUse | kCharFlagActive)) !=
                (kCharFlagInUse | kCharFlagActive) ||
            (o.charFlags & kCharFlagHidden))
            continue;
        FlockRepulsor& r = g_flockRepulsors[g_flockRepulsorCount++];
        r.position = o.pos;
        // Ground flocks measure without height, so the repulsor is put on the flock's own level.
        if (!(f->flags & kFlockFlying))
            r.position.y = f->centre.y;
        // An object of radius 0.5 repels within 1.5, and with a scare factor of 2 within 3. If
        // both scare and lure apply to an object, only the scare factor is used.
        r.radius = 3.0f * o.radius;
        const bool baddie = (o.modeFlags & kModeFlagBaddie) != 0;
        if ((baddie && (f->flags & kFlockScareBaddies)) ||
            (!baddie && (f->flags & kFlockScareOthers)))
            r.radius *= f->scareFactor;
        else if ((baddie && (f->flags & kFlockLureBaddies)) ||
                 (!baddie && (f->flags & kFlockLureOthers)))
            r.radius *= f->lureFactor;
    }
}

// The trigger is tested before the move, so a flock set off now already starts releasing in this
// same update. A finished flock still passes through, but its finished creatures are skipped.
void FlockMove_list(FlockRecord* flocks, int32_t count, FlockSystem* s, float dt) {
    for (int32_t i = 0; flocks && i < count; ++i) {
        FlockRecord* f = &flocks[i];
        if (!(f->state & kFlockActive))
            continue;
        if (!(f->state & (kFlockTriggered | kFlockFinished)))
            FlockMove_trigger(f);
        if (!(f->state & (kFlockTriggered | kFlockFinished)))
            continue;
        FlockMove_repulsors(f);
        FlockMove_one(f, s, dt);
    }
}

// First object with this player index that has all three flags, or null. A player that is present
// but not active does not count.
const GameObject* FlockMove_playerInPlay(int32_t index) {
    constexpr uint32_t kInPlay = kCharFlagInUse | kCharFlagPlayerControlled | kCharFlagActive;
    for (int32_t i = 0; GameObjects && i < NumGameObjects; ++i)
        if (GameObjects[i].playerIndex == index && (GameObjects[i].charFlags & kInPlay) == kInPlay)
            return &GameObjects[i];
    return nullptr;
}

// A creature's draw matrix: turned about y by its yaw, at its position.
QoMtx FlockMove_creatureMatrix(const FlockCreature& c) {
    QoMtx m;
    // 10430.378 is 65536 / (2 pi), so the angle is passed in 65536ths of a turn. The added 0x8000
    // is half a turn: a yaw of a quarter turn gives 16384 + 32768 = 49152.
    QoMtxSetRotY(&m, int32_t(c.yaw * 10430.378f) + 0x8000);
    m.m[3][0] = c.position.x;
    m.m[3][1] = c.position.y;
    m.m[3][2] = c.position.z;
    return m;
}

// A creature the draw accepted: counted, and the nearest to the players in
// play kept.
void FlockMove_seen(FlockRecord* f, const FlockCreature& c, const GameObject* p1,
                    const GameObject* p2) {
    ++f->visibleCount;
    // Keeps one minimum over both players as a squared distance. Without a player only the count
    // changes.
    for (const GameObject* p : {p1, p2}) {
        if (!p)
            continue;
        const QoVec w = FlockMove_sub(c.position, p->pos);
        const float d = FlockMove_dot(w, w, false);
        if (d < f->nearestDistSq) {
            f->nearestDistSq = d;
            f->nearestPosition = c.position;
        }
    }
}

// The group (0 to 4) of creature i: five slices of count / 5, all in the
// first with fewer than five creatures.
int32_t FlockMove_group(const FlockRecord* f, int32_t i) {
    // Integer division leaves a remainder, which the minimum puts in the last group: 12 creatures
    // give slices of 2, and group 4 gets the final 4.
    const int32_t group = f->creatureCount / kFlockWingPhases;
    return group > 0 ? std::min(i / group, kFlockWingPhases - 1) : 0;
}

// Creatures that still wait for release or have finished are left out of both ways of drawing.
bool FlockMove_drawn(const FlockCreature& c) {
    return (c.flags & kFlockCreatureReleased) && !(c.flags & kFlockCreatureFinished);
}

// Draws the flock as a special, each group with its own wing phase. The animation advances before
// the early return, so it runs on even when there is nothing to draw. Restarting at 0 keeps
// animTime below 8, as FlockDraw_Phases requires.
void FlockMove_drawSpecial(FlockRecord* f, float dt) {
    QoSpecialBlend phases[kFlockWingPhases];
    FlockDraw_Phases(f->animTime, phases);
    f->animTime += f->animSpeed * dt;
    if (f->animTime >= 8.0f)
        f->animTime = 0.0f;
    if (!f->modelSpecial.scene || !f->creatures)
        return;
    const GameObject* p1 = FlockMove_playerInPlay(0);
    const GameObject* p2 = p1 ? FlockMove_playerInPlay(1) : nullptr;
    for (int32_t i = 0; i < f->creatureCount; ++i) {
        const FlockCreature& c = f->creatures[i];
        if (!FlockMove_drawn(c))
            continue;
        QoSpecialSetDrawOverride(&phases[FlockMove_group(f, i)], 1, 1);
        QoMtx m = FlockMove_creatureMatrix(c);
        if (QoSpecialDraw(&f->modelSpecial, &m, 0))
            FlockMove_seen(f, c, p1, p2);
    }
    // The override refers to the local phases array, so it is cleared before the array goes out of
    // scope.
    QoSpecialSetDrawOverride(nullptr, 0, 0);
}

// Creatures drawn as the flock's character type: its five players show the
// waiting animation, or the triggered one, a sixth of it apart, and each
// creature is drawn with its group's player.
void FlockMove_drawCharacters(const WorldInfo* world, FlockRecord* f, float dt) {
    CharModel* model = f->charType >= 0 && world
                           ? CharModels_GetLevelFirst(world->charModels, f->charType)
                           : nullptr;
    if (!model || !f->creatures)
        return;
    CharAnimPlayer* players = f->charPlayers;
    const int32_t wanted =
        (f->state & kFlockTriggered) ? kFlockCharAnimTriggered : kFlockCharAnimWaiting;
    // The five players change animation together, so the first one answers for all of them. The
    // offsets are set only on a change; doing it every frame would freeze the animation.
    if (CharAnimPlayer_GetAnim(&players[0]) != wanted) {
        // Frames are counted from 1.
        const float frames = CharModel_GetAnimFrames(model, wanted);
        for (int32_t k = 0; k < kFlockCharPlayers; ++k) {
            CharAnimPlayer_SetAnim(&players[k], wanted);
            // With 24 frames the players start at 1, 5, 9, 13 and 17.
            players[k].frame = 1.0f + frames * float(k) / 6.0f;
        }
    }
    const GameObject* p1 = FlockMove_playerInPlay(0);
    const GameObject* p2 = p1 ? FlockMove_playerInPlay(1) : nullptr;
    for (int32_t k = 0; k < kFlockCharPlayers; ++k) {
        CharAnimPlayer& player = players[k];
        CharAnimPlayer_Update(model, &player, dt * 30.0f, 1.0f);
        if (!player.instance)
            continue;
        // The pose is computed once per player and then used for its whole group, which is why the
        // loop over players is the outer one.
        player.instance->ComputePose();
        for (int32_t i = 0; i < f->creatureCount; ++i) {
            const FlockCreature& c = f->creatures[i];
            if (!FlockMove_drawn(c) || FlockMove_group(f, i) != k)
                continue;
            QoMtx m = FlockMove_creatureMatrix(c);
            if (Char_DrawModel(model, &player, &m, nullptr, nullptr, nullptr))
                FlockMove_seen(f, c, p1, p2);
        }
    }
}

// The two model flags are tested separately, so a flock with both is drawn both ways.
void FlockMove_drawOne(const WorldInfo* world, FlockRecord* f, float dt) {
    if (f->flags & kFlockModelSpecial)
        FlockMove_drawSpecial(f, dt);
    if (f->flags & kFlockModelCharacter)
        FlockMove_drawCharacters(world, f, dt);
}

}  // namespace

void FlockDraw_Phases(float animTime, QoSpecialBlend out[kFlockWingPhases]) {
    for (int32_t k = 0; k < kFlockWingPhases; ++k) {
        float a = animTime + float(k) * (4.0f / 3.0f);
        if (a >= 8.0f)
            a -= 8.0f;
        const int32_t frame = int32_t(a);
        QoSpecialBlend& b = out[k];
        b = QoSpecialBlend{};
        b.frame = frame;
        b.nextFrame = frame >= 7 ? 0 : frame + 1;
        b.blend = 1.0f - (a - float(frame));
        b.words[0] = 128;
        b.words[1] = 128;
        b.words[2] = 128;
        b.words[3] = 32;
    }
}

// Puts the flock back to its start: creatures cleared and placed, none released, state bits
// rebuilt from the flags and trigger kind. The centre is set before placing because the random and
// centred placements use it. It reuses the existing creature array and does nothing for a null
// flock.
void Flock_Reset(FlockRecord* f) {
    if (!f)
        return;
    QoVec ext = {};
    if (f->flags & kFlockSphere)
        ext = {f->boundsRadius, f->boundsRadius, f->boundsRadius};
    else if (f->flags & kFlockBox)
        ext = f->boundsHalf;
    f->releaseTimer = 0.0f;
    f->releasedCount = 0;
    f->finishedCount = 0;
    f->centre = f->position;
    const bool flying = (f->flags & kFlockFlying) != 0;
    for (int32_t i = 0; f->creatures && i < f->creatureCount; ++i) {
        FlockCreature& c = f->creatures[i];
        c = FlockCreature{};
        c.speed = f->speed;
        c.heading = {0.0f, 0.0f, 1.0f};
    }
    const bool onPath = f->path && f->path->points && f->path->pointCount > 0;
    if (onPath && (f->flags & kFlockAlongPath)) {
        const int32_t n = f->path->pointCount;
        for (int32_t i = 0; f->creatures && i < f->creatureCount; ++i) {
            FlockCreature& c = f->creatures[i];
            // A random segment from 0 to n - 2, so the segment has a following point. With
            // kFlockAtCentre, or a path of one point, the creature starts at point 0.
            if (!(f->flags & kFlockAtCentre) && n > 1)
                c.pathSegment = uint8_t(QoRand() % uint32_t(n - 1));
            const QoVec& a = f->path->points[c.pathSegment];
            const QoVec& b = f->path->points[c.pathSegment + 1 < n ? c.pathSegment + 1 : 0];
            const QoVec d = FlockMove_sub(b, a);
            const float len = std::sqrt(FlockMove_dot(d, d, false));
            // Two equal points, or a path of one point, have no direction, so the heading is zero
            // rather than a division by zero.
            c.heading = len > 0.0f ? QoVec{d.x / len, d.y / len, d.z / len} : QoVec{};
            const float R = f->pathRadius;
            c.position = a;
            // Spread over half the path radius to each side of the segment's start; ground
            // creatures get no height offset.
            c.position.x += R * (2.0f * FlockMove_u() - 1.0f) * 0.5f;
            c.position.y += flying ? R * (2.0f * FlockMove_u() - 1.0f) * 0.5f : 0.0f;
            c.position.z += R * (2.0f * FlockMove_u() - 1.0f) * 0.5f;
            if (f->yawWanderRate > 0.0f)
                c.yawWander = f->yawWanderLimit * (2.0f * FlockMove_u() - 1.0f);
        }
    } else if (!(f->flags & kFlockAtCentre)) {
        const bool climb = (f->flags & kFlockClimb) != 0;
        for (int32_t i = 0; f->creatures && i < f->creatureCount; ++i) {
            FlockCreature& c = f->creatures[i];
            // Positions are relative to the centre until the spacing below is done. The random
            // heading is not of unit length; the first move normalises it.
            c.position.x = ext.x * (2.0f * FlockMove_u() - 1.0f);
            c.position.y = flying && !climb ? ext.y * (2.0f * FlockMove_u() - 1.0f) : 0.0f;
            c.position.z = ext.z * (2.0f * FlockMove_u() - 1.0f);
            c.heading.x = 2.0f * FlockMove_u() - 1.0f;
            const float u = FlockMove_u();
            // Climbing creatures start at the centre's height and always head up by at least 0.3:
            // u = 0.9 gives 0.4, u = 0.6 gives 0.3.
            c.heading.y = !flying ? 0.0f : climb ? std::max(std::fabs(u - 0.5f), 0.3f) : u - 0.5f;
            c.heading.z = 2.0f * FlockMove_u() - 1.0f;
        }
        const float r2 = f->creatureRadius * f->creatureRadius;
        // Spreads out creatures closer than one radius, in up to eight passes that use positions
        // already moved. With radius 1 and creatures at 0 and 0.4, the first goes to -0.4, then
        // the second, now 0.8 away, to 1.2. The offset of a creature from itself is zero, so no
        // check for j == i is needed.
        for (int32_t round = 0; round < 8; ++round)
            for (int32_t i = 0; f->creatures && i < f->creatureCount; ++i) {
                FlockCreature& c = f->creatures[i];
                QoVec push = {};
                for (int32_t j = 0; j < f->creatureCount; ++j) {
                    const QoVec w = FlockMove_sub(c.position, f->creatures[j].position);
                    if (FlockMove_dot(w, w, false) < r2)
                        push = {push.x + w.x, push.y + w.y, push.z + w.z};
                }
                c.position = {c.position.x + push.x, c.position.y + push.y, c.position.z + push.z};
            }
        for (int32_t i = 0; f->creatures && i < f->creatureCount; ++i) {
            QoVec& p = f->creatures[i].position;
            p = {p.x + f->centre.x, p.y + f->centre.y, p.z + f->centre.z};
        }
    } else {
        for (int32_t i = 0; f->creatures && i < f->creatureCount; ++i)
            f->creatures[i].position = f->centre;
    }
    if (f->flags & kFlockSnapToGround)
        for (int32_t i = 0; f->creatures && i < f->creatureCount; ++i) {
            QoVec& p = f->creatures[i].position;
            const float y = ProbeGroundHeight(nullptr, &p, 1.0f, 0);
            // Where the probe finds no ground the creature keeps its height.
            if (y != kGameObjectNoGround)
                p.y = y;
        }
    uint16_t s = uint16_t(f->state & ~(kFlockVisible | kFlockTriggered | kFlockFinished));
    s |= kFlockActive;
    // Kind 0 starts at once. Kinds 2 to 5 are armed and wait for FlockMove_trigger, while any
    // other kind is ignored by that test and must be triggered from elsewhere.
    if (f->triggerKind == 0)
        s |= kFlockTriggered;
    if (!(f->flags & kFlockStartsHidden))
        s |= kFlockVisible;
    if (f->triggerKind >= 2 && f->triggerKind <= 5)
        s |= kFlockArmed;
    else
        s &= uint16_t(~kFlockArmed);
    f->state = s;
    f->triggerCentre = {f->position.x + f->triggerOffset.x, f->position.y + f->triggerOffset.y,
                        f->position.z + f->triggerOffset.z};
    if (f->triggerKind == 4 || f->triggerKind == 5)
        f->triggerRadius = std::max({f->triggerHalf.x, f->triggerHalf.y, f->triggerHalf.z});
    f->animTime = 0.0f;
    if (f->flags & kFlockModelCharacter)
        for (CharAnimPlayer& player : f->charPlayers)
            CharAnimPlayer_SetAnim(&player, kFlockCharAnimWaiting);
    f->visibleCount = 0;
}

// Moves a position along the path by distance and gives the point reached. The place is kept as a
// segment number and a fraction of that segment. Returns 1 at the end of a path that does not
// loop, and also for missing data, in which case target is left unset. After the end, segment and
// progress stay on the last stretch, so a further call with a positive distance reports the end
// again.
int32_t FlockPath_Advance(const FlockRecord* f, uint8_t* segment, float* progress, float distance,
                          int32_t loop, QoVec* target) {
    if (!f || !f->path || !f->path->points || f->path->pointCount <= 0 || !f->pathLengths ||
        !segment || !progress || !target)
        return 1;
    const QoVec* pts = f->path->points;
    const float* len = f->pathLengths;
    const int32_t n = f->path->pointCount;
    if (n == 1) {
        *target = pts[0];
        *progress = 1.0f;
        // A path of one point is at its end at once, unless it loops.
        return loop ? 0 : 1;
    }
    int32_t seg = std::min<int32_t>(*segment, n - 1);
    int32_t next = seg + 1 < n ? seg + 1 : 0;
    // The stored segment may already be the last point; without looping there is nothing after it.
    if (next == 0 && !loop) {
        *segment = uint8_t(n - 2);
        *progress = 1.0f;
        *target = pts[n - 1];
        return 1;
    }
    // len[next] is the length of the stretch that ends at next, so len[0] closes the loop. With
    // len[1] = 4 and len[2] = 6, segment 0 at 0.5 and distance 5 give 7; taking off 4 leaves 3,
    // which is segment 1 at 0.5.
    float travelled = len[next] * *progress + distance;
    // A lap whose segments are all of no length never uses the distance up:
    // after one lap the walk stops where it is.
    int32_t steps = 0;
    while (travelled > len[next]) {
        if (++steps > n) {
            travelled = len[next];
            break;
        }
        travelled -= len[next];
        seg = next;
        next = seg + 1 < n ? seg + 1 : 0;
        if (next == 0 && !loop) {
            *segment = uint8_t(seg - 1);
            *progress = 1.0f;
            *target = pts[seg];
            return 1;
        }
    }
    *segment = uint8_t(seg);
    // A stretch of no length has no fraction to compute, so its start point is used.
    if (len[next] > 0.0f) {
        *progress = travelled / len[next];
        const float t = *progress;
        target->x = pts[seg].x + (pts[next].x - pts[seg].x) * t;
        target->y = pts[seg].y + (pts[next].y - pts[seg].y) * t;
        target->z = pts[seg].z + (pts[next].z - pts[seg].z) * t;
    } else {
        *progress = 0.0f;
        *target = pts[seg];
    }
    return 0;
}

// Moves the placed flocks and then the dynamic ones. The dynamic antinodes are dropped only after
// both lists have used them, so they last for one update and must be added again before the next.
void Flock_Update(WorldInfo*, void* context, float dt) {
    FlockSystem* s = static_cast<FlockSystem*>(context);
    if (!s)
        return;
    FlockMove_list(s->flocks, s->flockCount, s, dt);
    FlockMove_list(s->dynamicFlocks, s->dynamicFlockCount, s, dt);
    s->dynamicAntinodeCount = 0;
}

// Draws by the visible bit alone, so a flock can be visible before it is triggered, although its
// creatures appear only once released. It belongs after Flock_Update, which clears the counts
// gathered here.
void Flock_Draw(WorldInfo* world, void* context, float dt) {
    FlockSystem* s = static_cast<FlockSystem*>(context);
    if (!s)
        return;
    for (int32_t i = 0; s->flocks && i < s->flockCount; ++i)
        if (s->flocks[i].state & kFlockVisible)
            FlockMove_drawOne(world, &s->flocks[i], dt);
    for (int32_t i = 0; s->dynamicFlocks && i < s->dynamicFlockCount; ++i)
        if (s->dynamicFlocks[i].state & kFlockVisible)
            FlockMove_drawOne(world, &s->dynamicFlocks[i], dt);
}
