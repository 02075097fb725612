// What the game's top level asks of the bosses: the statue boss (its state,
// which the physics contacts read; game/bosses/QuennaStatueBoss.h) and a
// record of the contacts of its rag doll. The boss manager and the boss base
// class are game/bosses/BigBossManager.h and game/bosses/BigBoss.h.
#pragma once

#include "game/bosses/BigBoss.h"
#include "game/bosses/BigBossManager.h"
#include "game/bosses/QuennaStatueBoss.h"

#include <cstdint>

class Entity;

struct BossSeamsRecord {
    int32_t collisions = 0;  // QuennaStatueBoss::OnCollision calls
    Entity* lastRagDoll = nullptr;
    Entity* lastOther = nullptr;
};
extern BossSeamsRecord BossSeams_Record;

void BossSeamsResetForTests();
