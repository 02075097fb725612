/*
 * Stores the contact record; its reset also calls both boss resets.
 */
#include "game/bosses/BossSeams.h"

#include "davade/qocore/qoseams.h"

constinit BossSeamsRecord BossSeams_Record;

void BossSeamsResetForTests() {
    BigBossManagerResetForTests();
    BossSeams_Record = {};
    QuennaStatueBossResetForTests();
}
