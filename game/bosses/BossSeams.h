// What the game's top level asks of the bosses before they exist: the boss
// manager thing of game variant 2 (no boss is current unless a test gives
// it one), its boss's emission kind and sizes for the lava effect, and what
// the physics contacts ask of the current boss: whether it is the statue
// boss (and that boss's hot/cold state), its own character, and the contacts
// of its rag doll (recorded).
#pragma once

#include "dovidaz/Framework/BaseThing.h"
#include "game/bosses/BossAttack.h"

#include <cstdint>

class BeamAttackLauncher;
class Entity;
class EntityPair;
class ShockWaveAttack;
class Vortex;
struct VfxBeamDef;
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

    // ---- What the attacks ask of their boss (neutral defaults) ----
    virtual int32_t GetBeamVfxType() { return -1; }
    virtual float GetBeamVfxLength() { return -1.0f; }
    virtual int32_t GetBeamEndEffect() { return -1; }
    virtual int32_t GetBeamHitEffect() { return -1; }
    virtual int32_t GetBeamMissEffect() { return -1; }
    virtual int32_t GetBeamImpactVfx() { return -1; }
    virtual int32_t GetImpactDecalType() { return -1; }
    virtual float GetImpactDecalMinSize() { return 0.4f; }
    virtual float GetImpactDecalMaxSize() { return 0.5f; }
    virtual float GetImpactDecalAlpha() { return 1.0f; }
    virtual float GetImpactDecalLifetime() { return -1.0f; }
    // A hit of the beam: Char_TakeHit (no attacker, the character, 1,
    // GetBeamHitFlags, 0, 1).
    virtual void OnBeamHitCharacter(GameObject* hitCharacter);
    virtual uint32_t GetBeamHitFlags() { return 0; }
    // The manager's shockWaveVfx; -1 without a manager.
    virtual int32_t GetShockWaveVfx();
    virtual const QoHSpecial* GetBeamDrawObject() { return nullptr; }
    virtual bool BeamStopsAtWorld() { return false; }

    GameObject* character = nullptr;  // its own character, null none
    BigBossManager* manager = nullptr;
    GameObject* bossCharacter = nullptr;  // the boss's own character, null none
    GameObject* target1 = nullptr;        // the first player character, null none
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
    // Render phase 0: every attack's Draw in list order.
    void Render(int32_t phase, FrameworkEventData* data) override;
    ~BigBossManager() override;

    // ---- The attacks (game/bosses/BossAttack*.cpp, ShockWave.cpp,
    // BossBeam.cpp, Vortex.cpp); each adding call returns null when the pool
    // has no block ----
    // Each of the 32 player-table entries in use (0x2000) and player-
    // controlled (0x100) or, with playersOnly 0, any such entry, is given
    // HitCharacterInRadius; `extra` is not read.
    void HitCharactersInRadius(const QoVec4* centre, float radius, float width, int32_t damage,
                               int32_t playersOnly, float push, int32_t extra);
    // A character within the radius (horizontally) and outside the ring's
    // hole (width -1 or at least the radius: a full disc) that is not in its
    // area-hit cool-down takes a hit of the boss character, is pushed away
    // from the centre when push is not 0 and is immune for 2.5 s.
    void HitCharacterInRadius(GameObject* character, const QoVec4* centre, float radius,
                              float width, int32_t damage, float push);
    void HitCharactersInRadiusOf(const QoVec4* centre, float radius, float width, int32_t damage,
                                 int32_t playersOnly, float push, int32_t extra);
    // Keeps (or makes) the wrapper of that master, joint and puppet for two
    // more updates.
    PuppetWrapper* AddPuppet(GameObject* master, float positionBlend, float rotationBlend,
                             int32_t joint, GameObject* puppet, int32_t anim, const QoMtx* offset,
                             bool keepUpright, bool faceTarget, float minHeight,
                             float heightOffset);
    SpecialGroup* AddSpecialGroup();
    // Unlinks and deletes the group when it is listed.
    void RemoveSpecialGroup(SpecialGroup* group);
    ShockWaveAttack* AddShockWave(const QoVec4* centre, float growSpeed, float maxRadius,
                                  float ringWidth, int32_t damage, int32_t playersOnly, float push,
                                  int32_t extra, bool keepHeight);
    BeamAttackLauncher* AddBeamLauncher(const VfxBeamDef* beamVfx, float maxLength,
                                        float growSpeed);
    Vortex* AddVortex(float keptValue, float ringRadius, int32_t spinSpeed);

    BigBoss* currentBoss = nullptr;  // null none
    BossAttackList attacks;          // live attacks, owned, in creation order
    int32_t shockWaveVfx = -1;       // "QuennaShockwave"
    int32_t crackVfx = -1;           // "Quenna_Crack_01"
    // Sines of the fast phase and its three quarter-turn steps.
    float wobbleFast[4] = {};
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
