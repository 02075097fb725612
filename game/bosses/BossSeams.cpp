#include "game/bosses/BossSeams.h"

#include "davade/qocore/qoseams.h"

constinit BigBossManager* Game_BossManager = nullptr;

void BigBossManager::LookUpEffectSpecials() { QoSeamCall("BigBossManager::LookUpEffectSpecials"); }

bool BigBossManager::GetEmission(int32_t*, float*, float*) const { return false; }

void BigBossManager::LevelUpdate(bool) { QoSeamCall("BigBossManager::LevelUpdate"); }

void BigBossManager::LateUpdate(bool) { QoSeamCall("BigBossManager::LateUpdate"); }

void BossSeamsResetForTests() { Game_BossManager = nullptr; }
