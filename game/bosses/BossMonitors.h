// The bosses a level script can start on the boss driver (BigBossManager):
// one routine per boss class, each destroying the driver's active boss,
// making the new one bound to the level's world info and making it the
// active boss. Until the bosses' fights are built each boss is a record of
// its class that the driver holds; the starts are recorded.
#pragma once

#include "game/bosses/BossSeams.h"

#include <cstdint>

struct WorldInfo;

// The boss classes, in the order of the script's boss words.
enum class BossClass : uint8_t {
    QuennaStatue,
    Draxel,
    Vorsha,
    Crane,
    Mallick,
    Antman,
    AntFree,
    Bookend,
    VorshaFree,
};

// A boss the driver runs: its class, the level it is bound to and, for
// Vorsha, its phase (1 and 2 with its four arm characters attached, 3 free).
class ScriptedBoss : public BigBoss {
public:
    explicit ScriptedBoss(BossClass kind) : kind(kind) {}
    const BossClass kind;
    WorldInfo* world = nullptr;
    int32_t phase = 0;
};
class BossDraxel : public ScriptedBoss {
public:
    BossDraxel() : ScriptedBoss(BossClass::Draxel) {}
};
class BossVorsha : public ScriptedBoss {
public:
    BossVorsha() : ScriptedBoss(BossClass::Vorsha) {}
    // The arm set-up for its phase: phases 1 and 2 attach the four arm
    // characters, phase 3 leaves them free (recorded until the arms exist).
    void SetUpArms();
    bool armsAttached = false;
};
class BossCrane : public ScriptedBoss {
public:
    BossCrane() : ScriptedBoss(BossClass::Crane) {}
};
class BossMallick : public ScriptedBoss {
public:
    BossMallick() : ScriptedBoss(BossClass::Mallick) {}
};
class BossAntman : public ScriptedBoss {
public:
    BossAntman() : ScriptedBoss(BossClass::Antman) {}
};
class BossAntFree : public ScriptedBoss {
public:
    BossAntFree() : ScriptedBoss(BossClass::AntFree) {}
};
class BossBookend : public ScriptedBoss {
public:
    BossBookend() : ScriptedBoss(BossClass::Bookend) {}
};
class BossVorshaFree : public ScriptedBoss {
public:
    BossVorshaFree() : ScriptedBoss(BossClass::VorshaFree) {}
};

// Starts a boss of the class (the phase counts for Vorsha only): the
// active boss is destroyed first; the new one is bound to the world and made
// active. Null (and no active boss) without a driver.
BigBoss* BigBossManager_StartBoss(BigBossManager* driver, WorldInfo* world, BossClass kind,
                                  int32_t phase = 1);
// Destroys the driver's active boss, if any.
void BigBossManager_EndBoss(BigBossManager* driver);

// The starts so far: how many, the class and phase of the last.
struct BossMonitorsRecord {
    int32_t starts = 0;
    BossClass lastClass = BossClass::QuennaStatue;
    int32_t lastPhase = 0;
    int32_t armSetUps = 0;
};
extern BossMonitorsRecord BossMonitors_Record;
void BossMonitorsResetForTests();
