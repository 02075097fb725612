// The joints a boss character's arms and head are found by, in the order the
// boss set-up fills its joint-index arrays.
#pragma once

#include "davade/qocore/qonamelookup.h"

constexpr int32_t kBossArmJoints = 7;
constexpr int32_t kBossHeadJoints = 2;

// Each ended by {0, -1, null}; filled by BossJoints_Init.
extern QoNameTableEntry g_bossLeftArmJoints[kBossArmJoints + 1];
extern QoNameTableEntry g_bossRightArmJoints[kBossArmJoints + 1];
extern QoNameTableEntry g_bossHeadJoints[kBossHeadJoints + 1];

// Start-up step: fills the three tables.
void BossJoints_Init();
