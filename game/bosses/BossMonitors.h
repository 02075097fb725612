// The bosses a level script can start on the boss manager: the start goes
// to the manager's factory operation of the class, which destroys the active
// boss and makes the class's registered boss (none until the class registers
// its maker). The stand-in classes below record their class and phase
// until the fights are built; tests register them. The starts are recorded.
#pragma once

#include "game/bosses/BossSeams.h"

#include <cstdint>

struct GameObject;
struct WorldInfo;

// A boss the driver runs: its class and, for
// Vorsha, its phase (1 and 2 with its four arm characters attached, 3 free).
class ScriptedBoss : public BigBoss {
public:
    explicit ScriptedBoss(BossClass kind) : kind(kind) {}
    const BossClass kind;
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
    // Shows or hides mesh part 0 to 31 of the character (the boss character
    // when null): shown sets its bit in the character's shown mask and
    // clears it in the hidden one, hidden the other way round.
    void SetMeshPartVisible(int32_t part, bool show, GameObject* character);
};
// The ant boss's stand-in for the script action tests; the game registers
// the fight itself (game/bosses/BossAntman.h).
class BossAntmanStandIn : public ScriptedBoss {
public:
    BossAntmanStandIn() : ScriptedBoss(BossClass::Antman) {}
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

// Starts a boss of the class through the manager's factory (the phase
// counts for Vorsha only). Null without a driver or a registered maker.
BigBoss* BigBossManager_StartBoss(BigBossManager* driver, WorldInfo* world, BossClass kind,
                                  int32_t phase = 1);
// Destroys the driver's active boss, if any.
void BigBossManager_EndBoss(BigBossManager* driver);
// Registers the stand-in classes with the factory.
void BossMonitors_RegisterStandIns();

// The starts so far: how many, the class and phase of the last.
struct BossMonitorsRecord {
    int32_t starts = 0;
    BossClass lastClass = BossClass::QuennaStatue;
    int32_t lastPhase = 0;
    int32_t armSetUps = 0;
};
extern BossMonitorsRecord BossMonitors_Record;
void BossMonitorsResetForTests();
