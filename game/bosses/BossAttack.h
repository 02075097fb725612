// Boss attacks: short-lived objects a boss hands to the boss manager, which
// keeps them in one list (its `attacks`), steps them after the boss's late
// update, draws them before the boss and deletes each one as soon as it has
// set `finished`. This file holds the base, the list walks the manager runs,
// the area hit several attacks share and the two simplest kinds: the puppet
// wrapper (a character glued to another's joint) and the special group (a
// set of scene specials shown or hidden together). Main thread only.
#pragma once

#include "davade/qocore/qolist.h"
#include "davade/qomath/qotypes.h"
#include "dovidaz/Memory/FrameworkMemory.h"

#include <cstdint>

#include "davade/qo3d/qoinsthandle.h"

class BigBossManager;
class BigBoss;
struct GameObject;

// The kinds' type codes (BossAttack::GetType).
enum : int32_t {
    kBossAttackNone = -1,
    kBossAttackGroundCrack = 0,
    kBossAttackShockWave = 1,
    kBossAttackBeam = 2,
    kBossAttackPuppet = 3,
    kBossAttackSpecialGroup = 4,
    kBossAttackVortex = 5,
};

// The area hit's cool-down: a character hit by it is immune to area hits for
// this long (GameObject::areaHitCooldown).
constexpr float kBossAreaHitCooldown = 2.5f;
// "None" of the puppet wrapper's minimum height and height offset.
constexpr float kBossPuppetNoHeight = 1000000000.0f;

class BossAttack : public CSListLink<BossAttack> {
public:
    explicit BossAttack(BigBossManager* owner) : manager(owner) {}
    BossAttack(const BossAttack&) = delete;
    BossAttack& operator=(const BossAttack&) = delete;
    virtual ~BossAttack() = default;
    virtual void Update(float) {}
    virtual void Draw() {}
    virtual int32_t GetType() const { return kBossAttackNone; }
    virtual int32_t ReservedQuery4() const { return 0; }

    BigBossManager* manager = nullptr;
    uint8_t finished = 0;
    uint8_t active = 1;
    int32_t reserved = 0;
};

using BossAttackList = CSListHeader<BossAttack>;

// The list is walked by the manager (BigBossManager::StepAttacks, Render,
// DestroyAttacks, FindAttackByType). The attacks drawn so far, for
// inspection:
extern int32_t BossAttacks_Drawn;

// ---- Puppets ----

class alignas(16) PuppetWrapper : public BossAttack {
public:
    FRAMEWORK_CLASS_ALLOCATION(PuppetWrapper, g_frameworkPool)
    // Puts the puppet into the "Puppet" state.
    PuppetWrapper(BigBossManager* owner, GameObject* masterChar, GameObject* puppetChar);
    // Takes the puppet out of its state again.
    ~PuppetWrapper() override;
    void Update(float dt) override;
    int32_t GetType() const override { return kBossAttackPuppet; }

    GameObject* master = nullptr;
    GameObject* puppet = nullptr;
    int32_t anim = 0;
    int16_t joint = -1;
    int16_t framesLeft = 2;
    float positionBlend = -1.0f;
    float rotationBlend = -1.0f;
    uint8_t hasOffset = 0;
    QoMtx offset{};
    uint8_t keepUpright = 0;
    uint8_t faceTarget = 0;
    float minHeight = kBossPuppetNoHeight;
    float heightOffset = kBossPuppetNoHeight;
};

// ---- Special groups ----

class SpecialWrapper : public CSListLink<SpecialWrapper> {
public:
    FRAMEWORK_CLASS_ALLOCATION(SpecialWrapper, g_frameworkPool)
    SpecialWrapper() = default;
    virtual ~SpecialWrapper() = default;
    QoHSpecial special{};
};

class SpecialGroup : public BossAttack {
public:
    FRAMEWORK_CLASS_ALLOCATION(SpecialGroup, g_frameworkPool)
    explicit SpecialGroup(BigBossManager* owner) : BossAttack(owner) {}
    ~SpecialGroup() override;
    // Sets every special's visibility to `visible`; never finishes by itself.
    void Update(float dt) override;
    int32_t GetType() const override { return kBossAttackSpecialGroup; }
    // The level scene's special of that name appended; false (nothing added)
    // when the scene has none of that name.
    bool AddSpecial(const char* name);
    // Every special drawn at the matrix (null: its own placement); a tint of
    // 0 or more is switched on for the draws and off afterwards.
    void DrawAll(const QoMtx* matrix, float tint);
    // The same, each special drawn only when a random float is below chance.
    void DrawFlicker(const QoMtx* matrix, float tint, float chance);

    CSListHeader<SpecialWrapper> specials;
    int32_t visible = 0;
};

// ---- What the attacks ask of the rest of the boss code ----

// The manager's current boss, null none.
BigBoss* BossAttack_Boss(const BigBossManager* manager);
// The boss's own character, null none.
GameObject* BossAttack_BossCharacter(const BigBossManager* manager);
// The boss's first player target, null none.
GameObject* BossAttack_Target1(const BigBossManager* manager);
// Puts the character in the "Puppet" state (when that state exists) with
// the anim, its timer and stage 0; the anim and its timer only change when
// the anim does.
void BossAttack_HoldAsPuppet(GameObject* character, int32_t anim, float timer);
// The frame-rate independent approach factor of a rate at dt (1/60 s: the
// rate itself), within 0 to 1; 0 for dt 0.
float BossAttack_ApproachFactor(float rate, float dt);
// The level scene, null none.
struct QoScene* BossAttack_LevelScene();

// The level scene tests and the running game look specials up in.
extern struct QoScene* BossAttack_SceneOverride;
void BossAttackResetForTests();
