#include "game/bosses/BossMonitors.h"

#include "game/bosses/BossMallick.h"
#include "game/characters/gameobject.h"

#include <type_traits>

BossMonitorsRecord BossMonitors_Record;

void BossVorsha::SetUpArms() {
    // Phase 3, and the 0 a new boss holds before its phase is set, leave the arms unattached.
    armsAttached = phase == 1 || phase == 2;
    ++BossMonitors_Record.armSetUps;
}

void BossCrane::SetMeshPartVisible(int32_t part, bool show, GameObject* character) {
    GameObject* c = character ? character : bossCharacter;
    // Besides rejecting bad parts, this keeps the shift below 32, beyond which its result is
    // undefined.
    if (!c || part < 0 || part > 31)
        return;
    // Both masks change together so that a part is never in both: showing part 3 clears bit 8 in
    // hiddenLayers and sets it in pendingLayers.
    const uint32_t bit = 1u << part;
    if (show) {
        c->hiddenLayers &= ~bit;
        c->pendingLayers |= bit;
    } else {
        c->hiddenLayers |= bit;
        c->pendingLayers &= ~bit;
    }
}

void BigBossManager_EndBoss(BigBossManager* driver) {
    if (driver)
        driver->DeleteBoss();
}

BigBoss* BigBossManager_StartBoss(BigBossManager* driver, WorldInfo* world, BossClass kind,
                                  int32_t phase) {
    if (!driver)
        return nullptr;
    // Stays null for Count, which is no boss, and when the create call makes none.
    BigBoss* boss = nullptr;
    switch (kind) {
        case BossClass::QuennaStatue:
            boss = driver->CreateQuennaStatueBoss(world);
            break;
        case BossClass::Draxel:
            boss = driver->CreateBossDraxel(world);
            break;
        case BossClass::Vorsha:
            boss = driver->CreateBossVorsha(phase, world);
            break;
        case BossClass::Crane:
            boss = driver->CreateBossCrane(world);
            break;
        case BossClass::Mallick:
            boss = driver->CreateBossMallick(world);
            break;
        case BossClass::Antman:
            boss = driver->CreateBossAntman(world);
            break;
        case BossClass::AntFree:
            boss = driver->CreateBossAntFree(world);
            break;
        case BossClass::Bookend:
            boss = driver->CreateBossBookend(world);
            break;
        case BossClass::VorshaFree:
            boss = driver->CreateBossVorshaFree(world);
            break;
        case BossClass::Count:
            break;
    }
    // Counts requests, not successes: a start that made no boss is recorded too, but one without a
    // driver returned earlier.
    ++BossMonitors_Record.starts;
    BossMonitors_Record.lastClass = kind;
    // Only Vorsha is given the phase, so for the others 0 is recorded whatever the caller passed.
    BossMonitors_Record.lastPhase = kind == BossClass::Vorsha ? phase : 0;
    return boss;
}

namespace {

template <class T>
BigBoss* BossMonitors_make(BigBossManager* manager, int32_t phase) {
    T* boss = new T();
    if (!boss)
        return nullptr;
    boss->manager = manager;
    if constexpr (std::is_same_v<T, BossVorsha>)
        boss->phase = phase;
    return boss;
}

}  // namespace

// Covers every class StartBoss can create. The statue and Mallick bring their own registration,
// the other seven use the maker above.
void BossMonitors_RegisterStandIns() {
    QuennaStatueBoss_Register();
    BigBossManager_RegisterBoss(BossClass::Draxel, BossMonitors_make<BossDraxel>);
    BigBossManager_RegisterBoss(BossClass::Vorsha, BossMonitors_make<BossVorsha>);
    BigBossManager_RegisterBoss(BossClass::Crane, BossMonitors_make<BossCrane>);
    BossMallick_Register();
    BigBossManager_RegisterBoss(BossClass::Antman, BossMonitors_make<BossAntmanStandIn>);
    BigBossManager_RegisterBoss(BossClass::AntFree, BossMonitors_make<BossAntFree>);
    BigBossManager_RegisterBoss(BossClass::Bookend, BossMonitors_make<BossBookend>);
    BigBossManager_RegisterBoss(BossClass::VorshaFree, BossMonitors_make<BossVorshaFree>);
}

// Clears the record only; registered makers stay.
void BossMonitorsResetForTests() { BossMonitors_Record = BossMonitorsRecord{}; }
