/*
 * Flies one ball of ants from throw to burst and gives the boss manager its calls to add and
 * redirect one. Each Update casts a ray along the coming step; a hit goes to Impact, which marks
 * the attack finished, scatters ants through Burst and starts the effects, hits and shock wave.
 * Without a hit the ball effect is moved, then position and velocity are stepped and ants are shed
 * on a clock. Shed and burst ants alike are filled in by AntGrenade_Spawn and go to the grenade's
 * swarm.
 */
#include "game/bosses/AntGrenade.h"

#include "davade/qomath/qomtx.h"
#include "davade/qomath/qorand.h"
#include "dovidaz/Effects/VfxThing.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "dovidaz/ai/AIPlugs.h"
#include "game/bosses/BigBossManager.h"
#include "game/bosses/BossMaths.h"
#include "game/creatures/SwarmOps.h"
#include "game/flow/gameflow.h"
#include "game/maths/gameprobe.h"

#include <cmath>

namespace {

constexpr float kAntGrenadeGravity = -2.45f;
constexpr float kAntGrenadeShedRate = 30.0f;  // ants a second
constexpr int32_t kAntGrenadeBurstAnts = 128;
constexpr float kAntGrenadeAntWeight = 0.25f;
constexpr float kAntGrenadeHitRadius = 1.0f;
constexpr float kAntGrenadeGroundLift = 0.075f;

float AntGrenade_Length(float x, float y, float z) { return std::sqrt(x * x + y * y + z * z); }

// Rows 0 to 2 of m from the Z axis dir: X = unit(up x Z), Y = Z x X. A zero
// dir takes +Z; a vertical one takes +X for X.
void AntGrenade_Frame(QoMtx* m, float x, float y, float z) {
    float len = AntGrenade_Length(x, y, z);
    if (!(len > 1e-6f)) {
        x = y = 0.0f;
        z = len = 1.0f;
    }
    const float zx = x / len, zy = y / len, zz = z / len;
    // up x Z = (0, 1, 0) x (zx, zy, zz) = (zz, 0, -zx).
    float xx = zz, xz = -zx;
    const float xl = std::sqrt(xx * xx + xz * xz);
    // A vertical Z has no horizontal part to divide by. For (0, 1, 0) the fixed X gives Y = (0, 0,
    // -1).
    if (xl > 1e-6f) {
        xx /= xl;
        xz /= xl;
    } else {
        xx = 1.0f;
        xz = 0.0f;
    }
    // Y = Z x X with X = (xx, 0, xz).
    const float yx = zy * xz, yy = zz * xx - zx * xz, yz = -zy * xx;
    m->m[0][0] = xx, m->m[0][1] = 0.0f, m->m[0][2] = xz, m->m[0][3] = 0.0f;
    m->m[1][0] = yx, m->m[1][1] = yy, m->m[1][2] = yz, m->m[1][3] = 0.0f;
    m->m[2][0] = zx, m->m[2][1] = zy, m->m[2][2] = zz, m->m[2][3] = 0.0f;
}

// Fills row 3, which AntGrenade_Frame leaves unset, so a matrix is complete only after both have
// run.
void AntGrenade_SetTranslation(QoMtx* m, float x, float y, float z) {
    m->m[3][0] = x, m->m[3][1] = y, m->m[3][2] = z, m->m[3][3] = 1.0f;
}

// A random direction, each component r - 0.5.
void AntGrenade_RandomDirection(float* x, float* y, float* z) {
    *x = QoRandFloat() - 0.5f;
    *y = QoRandFloat() - 0.5f;
    *z = QoRandFloat() - 0.5f;
}

void AntGrenade_Spawn(SwarmSpawn* s, const QoMtx* m, float vx, float vy, float vz) {
    static_cast<QoMtx&>(s->matrix) = *m;
    s->velocity[0] = vx;
    s->velocity[1] = vy;
    s->velocity[2] = vz;
    s->weight = kAntGrenadeAntWeight;
}

// spin first, then the orientation.
void AntGrenade_SpinMatrix(const AntGrenade* g, QoMtx* out) {
    QoMtx o;
    g->Orientation(&o);
    BossMaths_MtxMul(&o, &g->spin, out);
}

}  // namespace

AntGrenade::AntGrenade(BigBossManager* manager, const QoVec4* at, const QoVec4* speed,
                       void* thrower, Swarm* critters)
    : BossAttack(manager), owner(thrower), swarm(critters) {
    if (at)
        position = *at;
    if (speed)
        velocity = *speed;
    const float sx = 0.7f + 0.3f * QoRandFloat();
    const float sy = 0.7f + 0.3f * QoRandFloat();
    const float sz = 0.7f + 0.3f * QoRandFloat();
    int angles[3];
    for (int& a : angles)
        a = int(QoRandFloat() * 65536.0f);
    QoMtx rotation;
    QoMtxSetRotXYZ(&rotation, angles);
    QoMtx scale;
    BossMaths_MtxDiagonal(&scale, sx, sy, sz, 1.0f);
    // No method here writes spin again: the ball keeps this pose against its direction of flight,
    // and only a turn of the velocity turns it.
    BossMaths_MtxMul(&rotation, &scale, &spin);
    shedClock = 0.0f;
    holdFrames = 1;
    // Without an effect system, a manager or a ball effect number of 0 or more, the handle is
    // still -1 and later uses of it are skipped.
    if (VfxThing* thing = VfxThing::Current(); thing && manager && manager->antBallVfx >= 0) {
        QoMtx m;
        AntGrenade_SpinMatrix(this, &m);
        ballHandle = thing->Start(manager->antBallVfx, &m, -1, 0);
    }
}

void AntGrenade::Orientation(QoMtx* out) const {
    AntGrenade_Frame(out, velocity.x, velocity.y, velocity.z);
    AntGrenade_SetTranslation(out, position.x, position.y, position.z);
}

// A null argument keeps the present value. The ball effect and the shed clock carry on.
void AntGrenade::SetFlight(const QoVec4* at, const QoVec4* speed) {
    if (at)
        position = *at;
    if (speed)
        velocity = *speed;
    holdFrames = 1;
}

void AntGrenade::ShedAnt(const QoMtx* o) {
    float dx = QoRandFloat() - 0.5f;
    // Offset by 0.2 where the others use 0.5, dy runs from -0.2 to 0.8, so ants tend to leave on
    // the upper side of the grenade's own frame.
    float dy = QoRandFloat() - 0.2f;
    float dz = QoRandFloat() - 0.5f;
    const float dl = AntGrenade_Length(dx, dy, dz);
    // Includes the division by the length, so the ant leaves at 1 to 2 units a second whatever the
    // raw direction's length.
    const float speed = RandFloatRange(1.0f, 2.0f) / (dl > 1e-6f ? dl : 1.0f);
    dx *= speed, dy *= speed, dz *= speed;
    // Turned into the grenade's frame.
    const float vx = dx * o->m[0][0] + dy * o->m[1][0] + dz * o->m[2][0];
    const float vy = dx * o->m[0][1] + dy * o->m[1][1] + dz * o->m[2][1];
    const float vz = dx * o->m[0][2] + dy * o->m[1][2] + dz * o->m[2][2];
    float ax, ay, az;
    AntGrenade_RandomDirection(&ax, &ay, &az);
    QoMtx m;
    AntGrenade_Frame(&m, ax, ay, az);
    float ox, oy, oz;
    AntGrenade_RandomDirection(&ox, &oy, &oz);
    const float ol = AntGrenade_Length(ox, oy, oz);
    const float reach = RandFloatRange(0.25f, 0.33f) / (ol > 1e-6f ? ol : 1.0f);
    AntGrenade_SetTranslation(&m, position.x + ox * reach, position.y + oy * reach,
                              position.z + oz * reach);
    SwarmSpawn s;
    AntGrenade_Spawn(&s, &m, vx, vy, vz);
    BossSwarm_AddCritter(swarm, &s);
}

void AntGrenade::Burst(const QoVec4* at) {
    for (int32_t i = 0; i < kAntGrenadeBurstAnts; ++i) {
        const float k = (0.75f + 0.25f * QoRandFloat()) * 6.0f;
        const float hx = QoRandFloat() - 0.5f;
        const float hz = QoRandFloat() - 0.5f;
        // Ants thrown wide rise less: 0.5 at the centre, about 0.22 where hx and hz are both 0.5.
        // With k at 6 that is 3 units a second against 1.3.
        const float rise = (1.0f - std::sqrt(hx * hx + hz * hz)) * 0.4f + 0.1f;
        const float vx = hx * k + 0.03f * velocity.x;
        // The absolute value turns a falling grenade's speed into extra lift instead of driving
        // the ants into the ground.
        const float vy = rise * k + 0.03f * std::fabs(velocity.y);
        const float vz = hz * k + 0.03f * velocity.z;
        float ax, ay, az;
        AntGrenade_RandomDirection(&ax, &ay, &az);
        QoMtx m;
        AntGrenade_Frame(&m, ax, ay, az);
        AntGrenade_SetTranslation(&m, at->x, at->y, at->z);
        SwarmSpawn s;
        AntGrenade_Spawn(&s, &m, vx, vy, vz);
        BossSwarm_AddCritter(swarm, &s);
    }
}

void AntGrenade::Impact(const QoVec4* p) {
    finished = 1;
    Burst(p);
    if (manager)
        manager->HitCharactersInRadius(p, kAntGrenadeHitRadius, -1.0f, 1, 1, 0.0f, 0);
    if (VfxThing* thing = VfxThing::Current()) {
        if (ballHandle >= 0)
            thing->Stop(ballHandle);
        ballHandle = -1;
        if (manager && manager->antBallDustVfx >= 0) {
            QoMtx m;
            Orientation(&m);
            // position is still the start of the step that hit, so the hit point replaces it; the
            // direction of flight is kept.
            AntGrenade_SetTranslation(&m, p->x, p->y, p->z);
            thing->Start(manager->antBallDustVfx, &m, -1, 0);
        }
    }
    if (!manager)
        return;
    if (manager->GetBossCharacter())
        manager->ShakeBossCamera(1.5f, 1.0f, 2.0f);
    QoVec4 g = *p;
    // A hit high on a wall is brought down to the ground height under it, and the wave and the
    // landing report both use that point.
    g.y = BossSwarm_GetGroundHeight(swarm, p) + kAntGrenadeGroundLift;
    manager->ForwardAttackImpact(&g);
    manager->AddShockWave(&g, 3.0f, 5.0f, 0.3f, 1, 1, 0.0f, 0, false);
    if (owner && swarm)
        BossSwarm_Disturb(swarm, &g, 2.0f, 1.5f, 1.5f);
}

void AntGrenade::Update(float dt) {
    if (finished)
        return;
    const QoVec start{position.x, position.y, position.z};
    // The same step the move below takes, since gravity changes the velocity only after the move;
    // what lies between the two positions is therefore tested first.
    QoVec ray{velocity.x * dt, velocity.y * dt, velocity.z * dt};
    if ((ray.x != 0.0f || ray.y != 0.0f || ray.z != 0.0f) &&
        WorldRayCast(&start, &ray, 0.0f, nullptr, 0, 31) != kWorldRayMiss) {
        const QoVec4 p{start.x + ray.x, start.y + ray.y, start.z + ray.z, 1.0f};
        Impact(&p);
        return;
    }
    VfxThing* thing = VfxThing::Current();
    if (thing && ballHandle >= 0) {
        QoMtx m;
        AntGrenade_SpinMatrix(this, &m);
        thing->SetMatrix(ballHandle, &m);
    }
    // The ray above is cast in a held update too, so a grenade set against a wall bursts without
    // having moved.
    if (holdFrames > 0) {
        --holdFrames;
        return;
    }
    position.x += velocity.x * dt;
    position.y += velocity.y * dt;
    position.z += velocity.z * dt;
    velocity.y += dt * kAntGrenadeGravity;
    shedClock += GameFrameTime * kAntGrenadeShedRate;
    // Shedding at 0.5 and taking off 1 rounds to the nearest ant. At 60 frames a second the clock
    // goes 0.5 (shed, leaving -0.5), 0, 0.5: one ant every two frames.
    if (shedClock >= 0.5f) {
        QoMtx o;
        Orientation(&o);
        while (shedClock >= 0.5f) {
            // Taken off without a swarm too; otherwise the loop would not end.
            shedClock -= 1.0f;
            if (swarm)
                ShedAnt(&o);
        }
    }
    // One that never meets anything ends below the kill height.
    if (position.y < GetKillHeight(WorldInfo_GetCurrent())) {
        if (thing && ballHandle >= 0)
            thing->Stop(ballHandle);
        ballHandle = -1;
        finished = 1;
    }
}

// ---- The manager's grenades -------------------------------------------------

AntGrenade* BigBossManager::AddAntGrenade(const QoVec4* position, const QoVec4* velocity,
                                          void* owner, Swarm* swarm) {
    if (!position || !velocity)
        return nullptr;
    auto* grenade = new AntGrenade(this, position, velocity, owner, swarm);
    if (grenade)
        attacks.InsertAfter(grenade, nullptr);
    return grenade;
}

// The grenade is looked up among the manager's attacks before it is touched, so one that is no
// longer listed is ignored.
void BigBossManager::SetGrenadeFlight(AntGrenade* grenade, const QoVec4* position,
                                      const QoVec4* velocity) {
    if (grenade && FindAttack(grenade))
        grenade->SetFlight(position, velocity);
}
