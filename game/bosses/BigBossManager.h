// The boss manager: the one thing that drives boss fights for the whole run
// (game variant 2). It runs at most one boss at a time, owns the list of live
// boss attacks, forwards the per-frame passes, framework events, physics
// contacts and character footfalls to the boss, and at every level load
// collects the level's ground-crack locator sets and four shared effects.
// Main thread only.
#pragma once

#include "davade/qo3d/qonamedinst.h"
#include "davade/qocore/qolist.h"
#include "dovidaz/Framework/BaseThing.h"

#include <cstdint>

class AntGrenade;
class BigBoss;
class BeamAttackLauncher;
class BossAttack;
class PuppetWrapper;
class ShockWaveAttack;
class GroundCrackAttack;
class SpecialGroup;
class Vortex;
struct VfxBeamDef;
class Entity;
class EntityPair;
struct GameObject;
struct Swarm;
struct WorldInfo;

extern MemoryManager* Game_Pool;

// The locators of one crack set: A and B starts [3], A and B points [6][4],
// A and B ends [3]. Index i of a start or end is crack i + 1; point [n][k] is
// point k + 1 of crack n + 1.
struct BossCrackSet {
    QoHSpecial aStart[3];
    QoHSpecial bStart[3];
    QoHSpecial aPoints[6][4];
    QoHSpecial bPoints[6][4];
    QoHSpecial aEnd[3];
    QoHSpecial bEnd[3];
};
static_assert(sizeof(BossCrackSet) == 60 * sizeof(QoHSpecial));

// What the manager asks of the attacks it lists (each attack is linked into
// `attacks` through its list link): the link and the attack of each other,
// the step with the boss frame time, the draw, the type code, the finished
// flag and the deletion. By default they are the attack's own (its list
// link, Update, Draw, GetType, finished flag and deletion); tests put in
// their own.
struct BossAttackListOps {
    BossAttack* (*fromLink)(CSListLinkBase* link);
    CSListLinkBase* (*toLink)(BossAttack* attack);
    void (*update)(BossAttack* attack, float dt);
    void (*draw)(BossAttack* attack);
    int32_t (*getType)(BossAttack* attack);
    bool (*isFinished)(BossAttack* attack);
    void (*destroy)(BossAttack* attack);
};
extern BossAttackListOps BossAttack_ListOps;
void BossAttackListOpsReset();

// The boss classes of the factory, in the order of the script's boss words.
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
    Count,
};

class BigBossManager : public BaseThing, public IFrameworkEventListener {
public:
    FRAMEWORK_CLASS_ALLOCATION(BigBossManager, Game_Pool)

    // Registered with the game framework's listeners; no boss, no attacks.
    BigBossManager();
    // Deletes the boss and every attack.
    ~BigBossManager() override;
    const char* GetName() const override { return "BigBossManager"; }

    void Update(int32_t phase, ThingUpdateData* frame) override;
    void Render(int32_t phase, FrameworkEventData* data) override;
    // The level update's calls around the characters' update.
    virtual void PostUpdate(bool paused);
    virtual void LateUpdate(bool paused);
    // Entering (0x4002) and leaving (0x4003) a level clear the manager; the
    // start of play (0x400C) resets it. Always 1.
    int OnEvent(int32_t eventId, FrameworkEventData* data) override;

    // The crack locator sets and the four effects of the world's level (null:
    // the current one); nothing while it has no level scene. The level load
    // names the world it loads, which is not yet the current one.
    void FindBossLocators(WorldInfo* world = nullptr);
    // The boss and every attack deleted, the level's effects stopped.
    void Clear();
    // The boss's Reset, the puppet wrappers deleted, the effects stopped.
    void ResetLevel();
    void Enable();
    void Disable();
    void DeleteBoss();
    int32_t GetShockWaveVfx();
    GameObject* GetBossCharacter() const;
    // The camera that shows the boss character shakes (no restart).
    void ShakeBossCamera(float x, float y, float z);
    void ForwardAttackImpact(const QoVec4* point);
    // A body pair with new contacts: the rag-doll body and a body of motion
    // kind 1 go to the boss's OnCollision.
    void OnContact(EntityPair* pair);
    void OnCharacterFootfall(int32_t limb, GameObject* character);
    // The current boss's emission kind and sizes for the lava effect; false,
    // the outputs untouched, while no boss offers one (no boss does yet).
    virtual bool GetEmission(int32_t* kind, float* minSize, float* maxSize) const;

    // The boss factory: each deletes the current boss, makes the class's boss
    // bound to the world info and makes it current. A class registers its
    // maker with BigBossManager_RegisterBoss; until then, and when the pool
    // has no block, no boss exists afterwards.
    BigBoss* CreateQuennaStatueBoss(WorldInfo* world);
    BigBoss* CreateBossDraxel(WorldInfo* world);
    BigBoss* CreateBossVorsha(int32_t phase, WorldInfo* world);
    BigBoss* CreateBossCrane(WorldInfo* world);
    BigBoss* CreateBossMallick(WorldInfo* world);
    BigBoss* CreateBossAntman(WorldInfo* world);
    BigBoss* CreateBossAntFree(WorldInfo* world);
    BigBoss* CreateBossBookend(WorldInfo* world);
    BigBoss* CreateBossVorshaFree(WorldInfo* world);

    // The attack list.
    BossAttack* FindAttackByType(int32_t type);
    BossAttack* FindAttack(BossAttack* attack);
    void RemoveAttack(BossAttack* attack);
    void RemoveListedAttack(BossAttack* attack);
    void RemoveSpecialGroup(BossAttack* group);
    // Steps every attack (next link first) and deletes the finished ones.
    void StepAttacks(float dt);
    // Deletes every attack, or only the puppet wrappers.
    void DestroyAttacks(bool puppetsOnly);

    // ---- The attacks (game/bosses/BossAttack.cpp, ShockWave.cpp,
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
    ShockWaveAttack* AddShockWave(const QoVec4* centre, float growSpeed, float maxRadius,
                                  float ringWidth, int32_t damage, int32_t playersOnly, float push,
                                  int32_t extra, bool keepHeight);
    BeamAttackLauncher* AddBeamLauncher(const VfxBeamDef* beamVfx, float maxLength,
                                        float growSpeed);
    Vortex* AddVortex(float keptValue, float ringRadius, int32_t spinSpeed);
    // A crack from the boss matrix's position towards the target traced
    // `length` over the floor (game/bosses/GroundCrack.cpp): straight, two
    // lines along the direction; or bent, along a curve that starts behind
    // the boss, swings out to the target's side and runs past the target.
    GroundCrackAttack* AddGroundCrack(const QoMtx* boss, const QoVec4* target, float speed,
                                      float length);
    GroundCrackAttack* AddBendyGroundCrack(const QoMtx* boss, const QoVec4* target, float speed,
                                           float length);
    // ---- Ant grenades (game/bosses/AntGrenade.cpp) ----
    // A grenade thrown from the position with the velocity into the swarm
    // (may be null); null without a position or velocity or when the pool
    // has no block.
    AntGrenade* AddAntGrenade(const QoVec4* position, const QoVec4* velocity, void* owner,
                              Swarm* swarm);
    // A listed grenade takes the new flight and holds for its next update;
    // anything else is left alone.
    void SetGrenadeFlight(AntGrenade* grenade, const QoVec4* position, const QoVec4* velocity);

    int32_t phaseFast = 0;
    int32_t phaseMedium = 0;
    int32_t phaseSlow = 0;
    float wobbleFast[4] = {};
    float wobbleMedium[4] = {};
    float wobbleSlow[4] = {};
    float wobbleFastCos[4] = {};
    uint8_t disabled = 0;
    BigBoss* boss = nullptr;
    BigBoss*& currentBoss = boss;  // the older name of boss
    int32_t updateCount = 0;
    CSListHeader<BossAttack> attacks;  // live attacks, owned, in creation order
    BossCrackSet crackSets[3] = {};    // "CRACK", "GLOWS", "COVER"
    int32_t shockWaveVfx = -1;
    int32_t antBallVfx = -1;
    int32_t antBallDustVfx = -1;
    int32_t crackVfx = -1;

private:
    BigBoss* Create(BossClass kind, int32_t phase, WorldInfo* world);
};

// A boss class's maker: a new boss owned by the manager (the phase counts for
// Vorsha only), or null when the pool has no block.
using BossMakerFn = BigBoss* (*)(BigBossManager* manager, int32_t phase);
void BigBossManager_RegisterBoss(BossClass kind, BossMakerFn maker);

// The one boss manager (variant 2); null otherwise. Game_BossManager is the
// same pointer.
extern BigBossManager* g_BigBossManager;
extern BigBossManager*& Game_BossManager;

void BigBossManagerResetForTests();

// ---- Boss settings (fixed for the run) ----
// The draw mode of the effects' beams (0 textured).
extern int32_t VfxBeamDrawMode;
// The bent ground-crack builder's wider bends (off).
extern uint8_t UseMoreBendyGroundAttack;

// ---- Null-safe forwards the bosses use ----
class BlowUpManager;
class CharInst;
struct QoMtx;
WorldInfo* WorldInfo_GetCurrent();
// The "Blowup" kind's manager of the world's level (null: the current one);
// null without one.
BlowUpManager* BlowUp_GetManager(WorldInfo* world);
// Copies the matrix into the instance and moves its attachments.
void CharInst_SetMatrix(CharInst* instance, const QoMtx* matrix);
