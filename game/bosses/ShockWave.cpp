/*
 * Runs a ring that spreads from a point and hurts characters it passes. The manager creates the
 * wave, the constructor settles its centre and starts the effect, and each update widens the ring
 * and hands the hit test back to the manager.
 */
#include "game/bosses/ShockWave.h"

#include "davade/qomath/qomtx.h"
#include "dovidaz/Effects/VfxThing.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "game/bosses/BossSeams.h"

ShockWaveAttack::ShockWaveAttack(BigBossManager* owner, const QoVec4* at, float speed, float most,
                                 float width, int32_t hurt, int32_t players, float strength,
                                 int32_t seventh, bool keepHeight)
    : BossAttack(owner),
      centre(*at),
      growSpeed(speed),
      maxRadius(most),
      damage(hurt),
      playersOnly(players),
      push(strength),
      extra(seventh),
      ringWidth(width) {
    if (!keepHeight) {
        // Searches for ground from 2 above the centre to 2 below it. On a hit the ray holds the
        // offset from the start to the hit point; on a miss the given height stays.
        const QoVec start{centre.x, centre.y + 2.0f, centre.z};
        QoVec ray{0.0f, -4.0f, 0.0f};
        if (WorldRayCast(&start, &ray, 0.0f, nullptr, 0, 31) != kWorldRayMiss) {
            centre.x = start.x + ray.x;
            centre.y = start.y + ray.y;
            centre.z = start.z + ray.z;
        }
    }
    BigBoss* boss = BossAttack_Boss(manager);
    // The boss's own effect wins over the manager's; with neither, -1 starts nothing.
    const int32_t vfx = boss ? boss->GetShockWaveVfx() : manager ? manager->shockWaveVfx : -1;
    if (VfxThing* thing = VfxThing::Current(); thing && vfx >= 0) {
        QoMtx m;
        QoMtxSetIdentity(&m);
        const QoVec at3{centre.x, centre.y, centre.z};
        QoMtxSetTrans(&m, &at3);
        thing->Start(vfx, &m, -1, 0);
    }
}

void ShockWaveAttack::HitNow() {
    if (manager)
        manager->HitCharactersInRadius(&centre, radius, ringWidth, damage, playersOnly, push,
                                       extra);
}

void ShockWaveAttack::Update(float dt) {
    radius += growSpeed * dt;
    // The hit test uses the radius just grown, and it comes before the end check, so the last step
    // still hits.
    if (active)
        HitNow();
    if (maxRadius <= radius)
        finished = 1;
}

ShockWaveAttack* BigBossManager::AddShockWave(const QoVec4* centre, float growSpeed,
                                              float maxRadius, float ringWidth, int32_t damage,
                                              int32_t playersOnly, float push, int32_t extra,
                                              bool keepHeight) {
    // The constructor dereferences the centre, so null has to be turned away here.
    if (!centre)
        return nullptr;
    auto* wave = new ShockWaveAttack(this, centre, growSpeed, maxRadius, ringWidth, damage,
                                     playersOnly, push, extra, keepHeight);
    if (wave)
        attacks.InsertAfter(wave, nullptr);
    return wave;
}
