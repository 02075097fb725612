// The shock wave: an expanding ring on the ground that hits the characters
// it passes over. It shows the boss's shock-wave effect once at its centre
// and grows at a fixed speed until it reaches its largest radius; it hurts
// only while its `active` flag is set. Main thread only.
#pragma once

#include "game/bosses/BossAttack.h"

class alignas(16) ShockWaveAttack : public BossAttack {
public:
    FRAMEWORK_CLASS_ALLOCATION(ShockWaveAttack, g_frameworkPool)
    // Unless keepHeight, the centre drops onto the ground found within 2
    // above and 2 below it (kept where it was given when there is none);
    // the effect starts there.
    ShockWaveAttack(BigBossManager* owner, const QoVec4* centre, float growSpeed, float maxRadius,
                    float ringWidth, int32_t damage, int32_t playersOnly, float push, int32_t extra,
                    bool keepHeight);
    // Grows, hits while active, finishes once the radius reaches the
    // largest (that update still hits at the full radius).
    void Update(float dt) override;
    int32_t GetType() const override { return kBossAttackShockWave; }
    // One area hit with the current values.
    void HitNow();

    QoVec4 centre{};
    float growSpeed = 0.0f;
    float maxRadius = 0.0f;
    int32_t damage = 0;
    int32_t playersOnly = 0;
    float push = 0.0f;
    int32_t extra = 0;
    float radius = 0.0f;
    float ringWidth = -1.0f;
};
