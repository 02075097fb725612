// What the game's top level asks of the bosses before the boss fights exist:
// the statue boss (its hot/cold state, which the physics contacts read) and a
// record of the contacts of its rag doll. The boss manager and the boss base
// class are game/bosses/BigBossManager.h and game/bosses/BigBoss.h.
#pragma once

#include "game/bosses/BigBoss.h"
#include "game/bosses/BigBossManager.h"

#include <cstdint>

class Entity;

class QuennaStatueBoss : public BigBoss {
public:
    using BigBoss::BigBoss;
    QuennaStatueBoss* AsQuennaStatueBoss() override { return this; }
    // Its hot/cold state number is 0 or less.
    bool IsStateAtMostZero() const { return hotColdState <= 0; }
    // A contact of its rag-doll body with another body: recorded.
    void OnCollision(Entity* ragDoll, Entity* other) override;

    int32_t hotColdState = 0;
};

struct BossSeamsRecord {
    int32_t collisions = 0;  // QuennaStatueBoss::OnCollision calls
    Entity* lastRagDoll = nullptr;
    Entity* lastOther = nullptr;
};
extern BossSeamsRecord BossSeams_Record;

void BossSeamsResetForTests();
