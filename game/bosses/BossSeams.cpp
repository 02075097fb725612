#include "game/bosses/BossSeams.h"

#include "davade/qocore/qoseams.h"

constinit BossSeamsRecord BossSeams_Record;

void QuennaStatueBoss::OnCollision(Entity* ragDoll, Entity* other) {
    QoSeamCall("QuennaStatueBoss::OnCollision");
    ++BossSeams_Record.collisions;
    BossSeams_Record.lastRagDoll = ragDoll;
    BossSeams_Record.lastOther = other;
}

void BossSeamsResetForTests() {
    BigBossManagerResetForTests();
    BossSeams_Record = {};
}
