// What the game's top level asks of the bosses before they exist: the boss
// manager thing of game variant 2 (no boss is current unless a test gives
// it one), its boss's emission kind and sizes for the lava effect, and what
// the physics contacts ask of the current boss: whether it is the statue
// boss (and that boss's hot/cold state), its own character, and the contacts
// of its rag doll (recorded).
#pragma once

#include "dovidaz/Framework/BaseThing.h"

#include <cstdint>

class Entity;
class EntityPair;
class QuennaStatueBoss;
struct GameObject;
struct PholmContactList;

class BigBoss {
public:
    BigBoss() = default;
    BigBoss(const BigBoss&) = delete;
    BigBoss& operator=(const BigBoss&) = delete;
    virtual ~BigBoss() = default;
    // The boss itself when it is the statue boss, else null.
    virtual QuennaStatueBoss* AsQuennaStatueBoss() { return nullptr; }
    // A contact of its rag-doll body with another entity: recorded.
    virtual void OnCollision(Entity* ragDoll, Entity* other);

    GameObject* character = nullptr;  // its own character, null none
};

class QuennaStatueBoss : public BigBoss {
public:
    QuennaStatueBoss* AsQuennaStatueBoss() override { return this; }
    // Its hot/cold state number is 0 or less.
    bool IsStateAtMostZero() const { return hotColdState <= 0; }

    int32_t hotColdState = 0;
};

class BigBossManager : public BaseThing {
public:
    FRAMEWORK_CLASS_ALLOCATION(BigBossManager, g_frameworkPool)

    BigBossManager() = default;
    const char* GetName() const override { return "BigBossManager"; }
    // Looks up the effect specials its bosses use: noted in the seam log.
    void LookUpEffectSpecials();
    // The current boss's emission kind and its smallest and largest sizes;
    // false, with the outputs untouched, while there is no boss (always).
    virtual bool GetEmission(int32_t* kind, float* minSize, float* maxSize) const;
    // The boss's update and late update in the level update, told whether
    // the frame is frozen: noted in the seam log.
    void LevelUpdate(bool frozen);
    void LateUpdate(bool frozen);
    // A pair's contacts: with a current boss, the entity whose controller is
    // a rag doll (the second when both are) and the other one when its
    // motion kind is 1 (the second when both qualify) go to the boss's
    // OnCollision; nothing when either is missing.
    void OnCollision(EntityPair* pair, PholmContactList* list);

    BigBoss* currentBoss = nullptr;  // null none
};

struct BossSeamsRecord {
    int32_t collisions = 0;  // BigBoss::OnCollision calls
    Entity* lastRagDoll = nullptr;
    Entity* lastOther = nullptr;
};
extern BossSeamsRecord BossSeams_Record;

// The boss manager once made (variant 2); null otherwise.
extern BigBossManager* Game_BossManager;

void BossSeamsResetForTests();
