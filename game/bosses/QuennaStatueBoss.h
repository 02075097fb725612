// The statue fight: a giant lava-hot statue ("QuennaStatue") walks about the
// arena and attacks with fists, sword slams, ground cracks and fire breath
// while its rider ("VashtorAI") sits on its shoulder. A hit on its access
// target freezes it; the companion ("Tamsk") climbs up through its foot
// teleport and knocks the rider off, which stuns the statue and exposes a
// whip switch; a pulled switch breaks off an arm and costs the statue a
// heart. The statue, the rider and the companion are played as puppets of
// the boss. Main thread only, inside the boss manager's passes.
#pragma once

#include "davade/qomath/qotypes.h"
#include "dovidaz/Sound/SoundSample.h"
#include "game/bosses/BigBoss.h"
#include "game/bosses/BigBossManager.h"

#include <cstdint>

class BeamAttackLauncher;
class BlowUp;
class Entity;
class PholmWorld;
class GizmoBase;
struct AILOCATOR;
struct GameObject;

// The statue's fight states.
enum QuennaStatueState : int32_t {
    kQuennaMovement,
    kQuennaSlamAttack,
    kQuennaSlamAttackAnimPlaying,
    kQuennaSlamAttackFinish,
    kQuennaSwordAttack,
    kQuennaSwordAttackAnimPlaying,
    kQuennaSwordAttackFinish,
    kQuennaHeadRotateFireAttack,
    kQuennaFreeze,
    kQuennaFreezeRecover,
    kQuennaTamskVashtorFight,
    kQuennaStunned,
    kQuennaWhipSwitchVulnerable,
    kQuennaWaitClimbOn,
    kQuennaWaitReact,
    kQuennaWhipRecover,
    kQuennaStateCount,
};
// The state's log name; "?" outside 0..15.
const char* QuennaStatueBoss_StateName(int32_t state);

// The 20 sounds, in the order of QuennaStatueBoss::sound (their names:
// QuennaStatue_SoundNames).
enum QuennaStatueSound : int32_t {
    kQuennaSndStoneRub,
    kQuennaSndStoneRubLoop,
    kQuennaSndFistSlam,
    kQuennaSndSwordShunk,
    kQuennaSndStoneRipped,
    kQuennaSndLavaGush,
    kQuennaSndSteamHiss,
    kQuennaSndStoneCrumble,
    kQuennaSndStonePlatStop,
    kQuennaSndQuennaFist,
    kQuennaSndQuennaSword,
    kQuennaSndQuennaPain,
    kQuennaSndQuennaBreath,
    kQuennaSndQuennaPowerDown,
    kQuennaSndQuennaPowerUp,
    kQuennaSndQuennaDrop,
    kQuennaSndQuennaRecover,
    kQuennaSndLavaSolid,
    kQuennaSndQuennaWalk,
    kQuennaSndFireBreathLoop,
    kQuennaSoundCount,
};

// What the boss asks of a character's anims and locators. By default the
// character system's own (the puppet state's timer as the time left, the
// main anim player's key frames); tests put in their own.
struct QuennaStatueAnimOps {
    // Seconds of the anim for the character's type.
    float (*duration)(GameObject* character, int32_t anim);
    // Whether key frame k of the anim was crossed this frame.
    bool (*keyFramePassed)(GameObject* character, int32_t anim, int32_t key);
    // Key frame k of the anim (0 none).
    float (*keyFrame)(GameObject* character, int32_t anim, int32_t key);
    // The current frame of the anim; -1 when the anim is not the one playing.
    float (*frame)(GameObject* character, int32_t anim);
    // The anim's frame count.
    float (*frameCount)(GameObject* character, int32_t anim);
    // The locator's world matrix (the world matrix when the model lacks it);
    // false when the character has no such locator.
    bool (*locator)(GameObject* character, int32_t locator, QoMtx* out);
};
extern QuennaStatueAnimOps QuennaStatueBoss_AnimOps;
void QuennaStatueAnimOpsReset();

class alignas(16) QuennaStatueBoss : public BigBoss {
public:
    // Makes the fire beam through the manager and runs Init; `made` stays 0
    // when the beam could not be made (the maker then frees the block).
    explicit QuennaStatueBoss(BigBossManager* manager = nullptr);
    ~QuennaStatueBoss() override;

    void Init() override;
    void Update(ThingUpdateData* frame) override;
    void LateUpdate(bool paused) override;
    void Draw() override;
    const QoVec4* GetCameraTiltTarget() override;
    QuennaStatueBoss* AsQuennaStatueBoss() override { return this; }
    bool CanBeHitByThrownItems() override { return true; }
    int32_t GetBeamVfxType() override { return fireBreathVfx; }
    float GetBeamVfxLength() override { return 2.5f; }
    int32_t GetBeamImpactVfx() override { return -1; }
    int32_t GetImpactDecalType() override { return 1; }
    void AdjustCamera(int32_t* pitch, int32_t* yaw, int32_t* roll, QoVec* eye, QoMtx* matrix,
                      GameCamera* camera) override;
    int32_t GetLookJoint() override { return 0; }
    void OnCharacterFootfall(int32_t limb, GameObject* character) override;
    void OnCollision(Entity* body, Entity* other) override;

    // Asked by the physics contacts: its state number is 0 or less.
    bool IsStateAtMostZero() const { return statueState <= 0; }

    // ---- The statue's state machine ----
    void UpdateStatue();
    void SetState(int32_t state);
    int32_t ChooseWalkAnim();
    int32_t ChooseSwordAnim();
    void TurnTowardsPlayer(float frame);
    void SlamImpact(int32_t locator);
    void LaunchGroundCracks(bool spread);
    void BreatheFire();

    // ---- The rider and the companion ----
    void UpdateVashtor();
    void UpdateTamsk();

    // ---- Gizmos, arms and effects ----
    void FindWhipSwitches();
    void PlaceWhipSwitches();
    void CheckWhipSwitches();
    void ShowWhipSwitchVfx(bool on);
    void FindTeleports();
    void PlaceTeleports();
    void PlaceAccessTarget();
    void UpdateScenery();
    void RemoveArm(int32_t arm);
    void EnableArmBodies(int32_t arm);
    void BindArmBodies();
    void DropLandedArms();
    void UpdateHeat();
    void UpdateKeyFrameEffects();
    void UpdateIdealLocator();
    void UpdateWalkTarget();
    void UpdateFireAimPoint();

    // The player the fight uses: the last player-table character in use and
    // player-controlled; null none.
    static GameObject* Player();

    int32_t made = 0;  // 1 once the fire beam was made
    int32_t statueState = 0;
    int32_t vashtorState = 0;
    int32_t tamskState = 0;
    GameObject* vashtor = nullptr;
    GameObject* tamsk = nullptr;
    int32_t startYaw = 0;
    int32_t fireAimYaw = 0;
    QoVec4 fireAimPoint = {0.0f, 0.0f, 0.0f, 1.0f};
    QoVec4 walkTarget = {0.0f, 0.0f, 0.0f, 1.0f};
    AILOCATOR* idealLocator = nullptr;
    QoVec4 party1Pos = {}, party2Pos = {}, party3Pos = {};
    QoVec4 vashtorSpotPos = {};
    QoMtx keepBehind = {}, keepLeft = {}, keepRight = {}, keepFront = {};
    uint8_t keepFound[4] = {};
    GizmoBase* whipSwitch[5] = {};
    uint8_t whipSwitchesFound = 0;
    uint8_t whipSwitchDone[5] = {};
    int32_t phase = 0;
    float whipWindow = 0.0f;
    GizmoBase* footTeleport = nullptr;
    GizmoBase* headTeleport = nullptr;
    uint8_t teleportsFound = 0;
    float freezeTimer = 0.0f;
    BlowUp* accessTarget = nullptr;
    uint8_t accessHitBefore = 0;
    GizmoBase* scenery[19] = {};
    int32_t slamCount = 0;
    int32_t swordCount = 0;
    int32_t peekabooCount = 1;
    int32_t tamskAnim = -1;
    uint8_t sceneryPending = 0;
    float sceneryTimer = 0.25f;
    int32_t knockOffVariant = 0;
    float tamskTimer = 0.0f;
    QoVec4 vashtorJumpTarget = {}, tamskJumpTarget = {};
    QoMtx vashtorBlendFrom = {}, tamskBlendFrom = {};
    // The climb-on point the villain's big jump follows: the jump keeps a
    // pointer to it for its whole flight, so it lives here and is moved with
    // the statue's locator each frame.
    QoVec vashtorClimbTarget = {};
    float vashtorBlendTimer = 0.0f;
    float attackCooldown = 0.0f;
    float vashtorSpinTimer = 0.0f;
    int32_t vashtorSpinYaw = 0;
    float tamskSpinTimer = 0.0f;
    int32_t tamskSpinYaw = 0;
    int32_t attackAnim = -1;
    int32_t fireOn = 0;
    float fireToggleTimer = 0.0f;
    float fireTimer = 0.0f;
    BeamAttackLauncher* fireLauncher = nullptr;
    // VFX indices (-1 none) and instance handles (-1 none).
    int32_t armLavaVfx = -1, whipSwitchVfx = -1, whipSwitchOffVfx = -1, footLava1Vfx = -1,
            footLava2Vfx = -1, waterBottleHitVfx = -1, fireBreathVfx = -1, eyeGlowVfx = -1,
            mouthGlowVfx = -1, bodyHotVfx = -1, bodyColdVfx = -1, footprintVfx = -1;
    int32_t armLavaHandle[4] = {-1, -1, -1, -1};
    int32_t footLava1Handle = -1, footLava2Handle = -1, mouthGlowHandle = -1;
    int32_t eyeGlowHandle[2] = {-1, -1};
    int32_t hotBodyHandle[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    int32_t coldBodyHandle[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    uint8_t footLava2Pending = 0;
    uint8_t waterBottleHitPending = 0;
    float coldness = 0.0f;
    float coldOpacity = 0.0f;
    float glowRadius = 1.0f;
    float glowCurrent = 0.0f;
    float glowTarget = 0.0f;
    int32_t sound[kQuennaSoundCount] = {};
    SoundHandle fireLoopSound = {};
    int32_t oldState = 0;  // the state SetState left
    // The arm pieces: body names, bodies and landed flags (see the .cpp).
    Entity* armBody[4][9] = {};
    uint8_t armLanded[4][9] = {};
    PholmWorld* armWorld = nullptr;  // the world the arm bodies were bound in

private:
    void PlaySound(int32_t which, const QoVec* at);
    void PlayAnim(GameObject* ch, int32_t anim);
    void PlacePuppet(GameObject* ch, const QoMtx* m, int32_t anim);
    bool Locator(GameObject* ch, int32_t locator, QoMtx* out);
    int32_t StunAnim(int32_t kind) const;
    bool PastKeyFrame0(GameObject* ch, int32_t anim);
    void SetLayer(int32_t layer, bool shown);
};

// The boss-monitor maker of the statue fight, registered with the factory by
// QuennaStatueBoss_Register: a boss whose beam could not be made is freed
// and none is made.
BigBoss* QuennaStatueBoss_Make(BigBossManager* manager, int32_t phase);
void QuennaStatueBoss_Register();

// The transitions the state machine made, for the log and tests: the last
// state entered, and a count.
struct QuennaStatueRecord {
    int32_t transitions = 0;
    int32_t lastState = 0;
    int32_t hits = 0;  // shock waves and cracks started
};
extern QuennaStatueRecord QuennaStatue_Record;
void QuennaStatueBossResetForTests();
