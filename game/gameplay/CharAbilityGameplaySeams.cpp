#include "game/gameplay/CharAbilityGameplaySeams.h"

#include "davade/qocore/qoseams.h"
#include "davade/qomath/qovec.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/gameobject.h"
#include "game/progress/Darts.h"

#include <algorithm>

constinit CharAbilityGameplayRecord CharAbilityGameplay_Record = {};

namespace {

constexpr float kDirectHitShare = 0.75f;

bool DodgeSeams_playerShot(const Bolt& b) {
    return (b.owner->charFlags & kCharFlagActive) && leap::IsPlayer(b.owner);
}

}  // namespace

Bolt* Bolt_FindIncoming(GameObject* ch, int32_t ignorePlayerShots, int32_t markDirectHits) {
    if (!ch)
        return nullptr;
    const float reach = std::max(ch->collisionRadius, ch->collisionHeight);
    Bolt* best = nullptr;
    float bestDist2 = 0.0f, bestMiss2 = 0.0f;
    for (Bolt& b : Bolt_Pool) {
        if (!b.live || b.owner == ch || (ignorePlayerShots && b.owner && DodgeSeams_playerShot(b)))
            continue;
        QoVec to;
        QoVecSub(&to, &ch->centre, &b.position);
        const float speed2 = QoVecMagSqr(&b.velocity);
        const float along = QoVecDot(&to, &b.velocity);
        if (!(speed2 > 0.0f) || !(along > 0.0f))
            continue;  // standing still or flying away
        const float dist2 = QoVecMagSqr(&to);
        const float half = 0.5f * b.speed * b.endTime;
        const float miss2 = dist2 - along * along / speed2;
        if (!(dist2 <= half * half) || !(miss2 <= reach * reach) || (best && !(dist2 < bestDist2)))
            continue;
        best = &b;
        bestDist2 = dist2;
        bestMiss2 = miss2;
    }
    const float centre = kDirectHitShare * ch->collisionRadius;
    if (best && markDirectHits && bestMiss2 <= centre * centre)
        ch->followFlags |= kCharFollowDirectHit;
    return best;
}

void Char_Shoot(GameObject* ch, int32_t anim) {
    QoSeamCall("Char_Shoot");
    CharAbilityGameplayRecord& r = CharAbilityGameplay_Record;
    ++r.shootCalls;
    r.shootAnim = anim;
    r.shooter = ch;
    if (ch)
        ch->shootTimer = 0.0f;
}

void AttachedBolt_Step(GameObject*) {
    QoSeamCall("AttachedBolt_Step");
    ++CharAbilityGameplay_Record.boltSteps;
}

void Detonator_FuseEffect(GameObject*, int32_t kind, float time, int32_t sound) {
    QoSeamCall("Detonator_FuseEffect");
    CharAbilityGameplayRecord& r = CharAbilityGameplay_Record;
    ++r.fuses;
    r.fuseKind = kind;
    r.fuseTime = time;
    r.fuseSound = sound;
}

void CharAbilityGameplaySeamsResetForTests() { CharAbilityGameplay_Record = {}; }
