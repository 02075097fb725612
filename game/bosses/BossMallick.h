// The tornado fight: the boss ("BIGBOSS_Mallick") rides a point that drifts
// toward the first player inside a whirlwind (a Vortex of the manager) that
// pulls things around it, while the arena's torches and pots lean toward it.
// The players hurt the boss by hitting the skeleton ("mallick_Skeleton")
// that rides on it: each heart the skeleton loses is one of the boss's five
// hits. The fight stays off until the level message "StartTornadoBoss" is
// set. Main thread only, inside the boss manager's passes.
#pragma once

#include "davade/qomath/qotypes.h"
#include "dovidaz/Sound/SoundSample.h"
#include "game/bosses/BigBoss.h"

#include <cstdint>

class GizmoBase;
class SpecialGroup;
class Vortex;
struct GameObject;
struct WorldInfo;
struct ZUBOMessage;

// The tornado's states (-1 off).
enum BossMallickState : int32_t {
    kMallickOff = -1,
    kMallickChase = 0,
    kMallickPowerUp = 1,
    kMallickPowerDown = 2,
    kMallickRecoil = 3,
    kMallickBreath = 4,
};

class alignas(16) BossMallick : public BigBoss {
public:
    explicit BossMallick(BigBossManager* manager = nullptr);
    ~BossMallick() override = default;

    void Init() override;
    void Update(ThingUpdateData* frame) override;
    void Draw() override {}
    void Reset() override { Init(); }
    BossMallick* AsBossMallick() override { return this; }

    // The state changes; the entry actions run on the next tornado step.
    void SetState(int32_t newState);

    // ---- The update's steps (public for the tests) ----
    // Torches and pots, the statue-fall shake and the bridge.
    void UpdateArena(float dt);
    // The effect matrix of torch or pot i at `at`: its up axis leans toward
    // the boss (within 4 units) and flickers; straight up while off.
    void LeanMatrix(const QoVec& at, int32_t i, QoMtx* out) const;
    // The "Pulled" message's value runs from 1.0 up to 1.25 and is given to
    // the bridge's material.
    void StepBridge();
    // Entry actions, aim, hits, state changes and movement.
    void UpdateTornado(float dt);
    // A heart the skeleton lost is one hit (at most one in 0.2 s); the
    // skeleton's hearts are set back to the hits left.
    void CheckHits(float dt);
    void UpdatePuppets();
    void UpdateDebris();
    void UpdateChests(float dt);

    int32_t tornadoAI = 1;
    int32_t tornadoVfx = 1;
    int32_t debrisVfx1 = -1, debrisVfx2 = -1;
    int32_t torchVfx = -1, potVfx = -1;
    int32_t armDustVfx = -1;
    int32_t powerUpSound = -1, powerDownSound = -1, breathSound = -1;
    int32_t debrisHandles[22] = {};
    int32_t bodyDebrisHandle = -1;
    int32_t armDustHandles[2] = {-1, -1};
    Vortex* vortex = nullptr;
    const QoVec* spawnLoc = nullptr;
    const QoVec* centreLoc = nullptr;
    const QoVec* torchLocs[10] = {};
    int32_t torchHandles[10] = {};
    const QoVec* potLocs[2] = {};
    int32_t potHandles[2] = {-1, -1};
    GameObject* skeleton = nullptr;
    GameObject* rocks = nullptr;
    ZUBOMessage* startMsg = nullptr;
    ZUBOMessage* hitsMsg = nullptr;
    ZUBOMessage* recoilMsg = nullptr;
    ZUBOMessage* statueFallMsg = nullptr;
    ZUBOMessage* pulledMsg = nullptr;
    SoundHandle stateSound{};
    GizmoBase* chests[5] = {};
    int32_t revealCount = 0;
    float revealTimer = 0.0f;
    SpecialGroup* swirls = nullptr;
    int32_t state = kMallickOff;
    int32_t prevState = kMallickOff;
    float stateTime = 0.0f;
    float stateDuration = 0.0f;
    float runTime = 0.0f;
    float hitCooldown = 0.0f;
    uint8_t hitsLeft = 5;
    int32_t anim = 1;
    QoVec4 tornadoPos = {0.0f, 0.0f, 0.0f, 1.0f};
    QoVec4 tornadoVel = {0.0f, 0.0f, 0.0f, 1.0f};

private:
    GameObject* FindChar(const char* name) const;
    WorldInfo* World() const;
    void EnterState();
    void PlayStateSound(int32_t sample);
};

// The boss-monitor maker of the tornado fight ("BossMonitor=MallickBoss"),
// registered with the factory by BossMallick_Register.
BigBoss* BossMallick_Make(BigBossManager* manager, int32_t phase);
void BossMallick_Register();

// The fight's sounds registered with the level's sound list (the level's
// sound-registration callback).
void BossMallick_RegisterLevelSounds(WorldInfo* level);

// A test driver of the running game for the tornado fight: with
// QO_TORNADO_FIGHT set it sets "StartTornadoBoss" once the level runs;
// while the tornado boss runs it reports the tornado's and Wren's places
// ("tornado probe: ...") and what its whirlwind catches, takes one of the
// skeleton's hearts every two seconds once the whirlwind has caught Wren
// (or after 30 seconds), and reports "tornado probe: beaten" when
// the hits are spent (or "tornado probe: gave up" after 3,000 frames). It
// also reports each placed item the whirlwind catches ("tornado probe: item
// <name> caught at x y z") and lets go of again ("... lifted to <highest y>,
// dropped at x y z"), until the first is dropped ("tornado probe: items:
// gave up" after 3,000 frames without).
void BossMallickProbe_Step(WorldInfo* world);
void BossMallickProbeResetForTests();

// What the fight did, for the log and the tests.
struct BossMallickRecord {
    int32_t hits = 0;
    int32_t lastState = kMallickOff;
};
extern BossMallickRecord BossMallick_Record;
void BossMallickResetForTests();
