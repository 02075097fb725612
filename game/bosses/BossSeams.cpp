#include "game/bosses/BossSeams.h"

#include "davade/qocore/qoseams.h"
#include "game/characters/CharHits.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/CollisionCallBack.h"
#include "physics/dynamics/entity.h"
#include "physics/dynamics/entitypair.h"

constinit BigBossManager* Game_BossManager = nullptr;
constinit BossSeamsRecord BossSeams_Record;

void BigBoss::OnCollision(Entity* ragDoll, Entity* other) {
    QoSeamCall("BigBoss::OnCollision");
    ++BossSeams_Record.collisions;
    BossSeams_Record.lastRagDoll = ragDoll;
    BossSeams_Record.lastOther = other;
}

void BigBoss::OnBeamHitCharacter(GameObject* hitCharacter) {
    Char_TakeHit(nullptr, hitCharacter, 1.0f, GetBeamHitFlags(), 0, 1);
}

int32_t BigBoss::GetShockWaveVfx() { return manager ? manager->shockWaveVfx : -1; }

BigBossManager::~BigBossManager() { BossAttacks_DeleteAll(&attacks); }

void BigBossManager::Render(int32_t phase, FrameworkEventData*) {
    if (phase == 0)
        BossAttacks_Draw(&attacks);
}

void BigBossManager::OnCollision(EntityPair* pair, PholmContactList*) {
    if (!currentBoss || !pair)
        return;
    Entity* a = pair->entityA;
    Entity* b = pair->entityB;
    Entity* ragDoll = Entity_IsRagDoll(b) ? b : Entity_IsRagDoll(a) ? a : nullptr;
    Entity* other = nullptr;
    for (Entity* e : {b, a})
        if (!other && e && e != ragDoll && e->GetMotionBits() == 1)
            other = e;
    if (ragDoll && other)
        currentBoss->OnCollision(ragDoll, other);
}

void BigBossManager::LookUpEffectSpecials() { QoSeamCall("BigBossManager::LookUpEffectSpecials"); }

bool BigBossManager::GetEmission(int32_t*, float*, float*) const { return false; }

void BigBossManager::LevelUpdate(bool) { QoSeamCall("BigBossManager::LevelUpdate"); }

void BigBossManager::LateUpdate(bool frozen) {
    QoSeamCall("BigBossManager::LateUpdate");
    if (!frozen)
        BossAttacks_Step(&attacks, GameFrameTime);
}

void BossSeamsResetForTests() {
    Game_BossManager = nullptr;
    BossSeams_Record = {};
}
