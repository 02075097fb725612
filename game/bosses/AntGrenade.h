// The ant grenade: a ball of ants the ant boss throws. It waits one update,
// then flies a ballistic path with its tumbling ball effect, shedding ants
// into the boss's critter swarm (30 a second), until its ray meets
// something. There it bursts: the ball effect stops and a dust effect
// starts, characters within 1 unit are hit, the boss's camera shakes, the
// boss hears where it landed, a shock wave starts and a burst of ants
// scatters. A grenade that falls below the level's kill height without
// meeting anything ends quietly. Main thread only.
#pragma once

#include "game/bosses/BossAttack.h"

struct Swarm;

class alignas(16) AntGrenade : public BossAttack {
public:
    FRAMEWORK_CLASS_ALLOCATION(AntGrenade, g_frameworkPool)
    // A random tumble (a rotation times a scale of 0.7 to 1.0 on each axis)
    // and the ball effect started at the grenade.
    AntGrenade(BigBossManager* owner, const QoVec4* position, const QoVec4* velocity, void* thrower,
               Swarm* swarm);
    void Update(float dt) override;
    // New position and velocity; the next update holds it where it is.
    void SetFlight(const QoVec4* position, const QoVec4* velocity);
    // At the position, its Z axis along the velocity, X = up x Z, Y = Z x X.
    void Orientation(QoMtx* out) const;

    QoMtx spin{};
    QoVec4 position{};
    QoVec4 velocity{};
    int32_t ballHandle = -1;
    float shedClock = 0.0f;
    int32_t holdFrames = 1;
    void* owner = nullptr;  // who threw it; only tested for being set
    Swarm* swarm = nullptr;

private:
    void Burst(const QoVec4* at);
    void ShedAnt(const QoMtx* orientation);
    void Impact(const QoVec4* at);
};
