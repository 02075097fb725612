#include "game/bosses/BossMonitors.h"

BossMonitorsRecord BossMonitors_Record;

void BossVorsha::SetUpArms() {
    armsAttached = phase == 1 || phase == 2;
    ++BossMonitors_Record.armSetUps;
}

void BigBossManager_EndBoss(BigBossManager* driver) {
    if (!driver || !driver->currentBoss)
        return;
    delete driver->currentBoss;
    driver->currentBoss = nullptr;
}

BigBoss* BigBossManager_StartBoss(BigBossManager* driver, WorldInfo* world, BossClass kind,
                                  int32_t phase) {
    if (!driver)
        return nullptr;
    BigBossManager_EndBoss(driver);
    BigBoss* boss = nullptr;
    ScriptedBoss* scripted = nullptr;
    switch (kind) {
        case BossClass::QuennaStatue:
            boss = new QuennaStatueBoss();
            break;
        case BossClass::Draxel:
            boss = scripted = new BossDraxel();
            break;
        case BossClass::Vorsha: {
            auto* vorsha = new BossVorsha();
            vorsha->phase = phase;
            boss = scripted = vorsha;
            break;
        }
        case BossClass::Crane:
            boss = scripted = new BossCrane();
            break;
        case BossClass::Mallick:
            boss = scripted = new BossMallick();
            break;
        case BossClass::Antman:
            boss = scripted = new BossAntman();
            break;
        case BossClass::AntFree:
            boss = scripted = new BossAntFree();
            break;
        case BossClass::Bookend:
            boss = scripted = new BossBookend();
            break;
        case BossClass::VorshaFree:
            boss = scripted = new BossVorshaFree();
            break;
    }
    if (scripted)
        scripted->world = world;
    driver->currentBoss = boss;
    ++BossMonitors_Record.starts;
    BossMonitors_Record.lastClass = kind;
    BossMonitors_Record.lastPhase = kind == BossClass::Vorsha ? phase : 0;
    return boss;
}

void BossMonitorsResetForTests() { BossMonitors_Record = BossMonitorsRecord{}; }
