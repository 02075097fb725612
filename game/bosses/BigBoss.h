// The base class of every boss fight: neutral defaults for its virtual
// operations, the player targets, the head tracking of the boss character,
// the camera aim that bosses' camera adjustments use, and the helpers that
// place characters by a full matrix. The boss manager owns the one active
// boss and calls it from its passes. Main thread only.
#pragma once

#include "davade/qomath/qotypes.h"
#include "dovidaz/Memory/FrameworkMemory.h"

#include <cstdint>

class BigBossManager;
class BossAttack;
class BossMallick;
class BossVorsha;
class CharInst;
class Entity;
class QuennaStatueBoss;
struct GameCamera;
struct GameObject;
struct QoHSpecial;
struct ThingUpdateData;
struct WorldInfo;

// The game pool (GameHelpers.h); boss blocks come from it.
extern MemoryManager* Game_Pool;

// The frame time of the manager's last update pass; 0 while the game is
// paused. Bosses, attacks and Boss_Approach step with it.
extern float BossFrameTime;

class alignas(16) BigBoss {
public:
    FRAMEWORK_CLASS_ALLOCATION(BigBoss, Game_Pool)

    explicit BigBoss(BigBossManager* manager = nullptr) : manager(manager) {}
    BigBoss(const BigBoss&) = delete;
    BigBoss& operator=(const BigBoss&) = delete;

    virtual ~BigBoss() = default;
    virtual void Init() {}
    // Rebuilds target1 and target2 from the player table; an override
    // calls this first.
    virtual void Update(ThingUpdateData* frame);
    virtual void PostUpdate(bool) {}
    virtual void LateUpdate(bool) {}
    virtual void Draw() {}
    virtual void Reset() {}
    virtual void OnAttackImpact(const QoVec4*) {}
    virtual int32_t DrawDebugInfo(int32_t, int32_t) { return 0; }
    virtual int32_t GetDebugMenuText(char*, int32_t) { return 0; }
    virtual void OnDebugMenuSelect(int32_t, int32_t) {}
    virtual const QoVec4* GetCameraTiltTarget() { return nullptr; }
    virtual QuennaStatueBoss* AsQuennaStatueBoss() { return nullptr; }
    virtual BossVorsha* AsBossVorsha() { return nullptr; }
    virtual BossMallick* AsBossMallick() { return nullptr; }
    virtual bool CanBeHitByThrownItems() { return false; }
    virtual bool AcceptsInteraction(GameObject*, void*) { return false; }
    virtual int32_t ReservedQuery17() { return 0; }
    virtual int32_t GetBeamVfxType() { return -1; }
    virtual float GetBeamVfxLength() { return -1.0f; }
    virtual int32_t GetBeamEndEffect() { return -1; }
    virtual int32_t GetBeamHitEffect() { return -1; }
    virtual int32_t GetBeamMissEffect() { return -1; }
    virtual int32_t GetBeamImpactVfx() { return -1; }
    virtual int32_t ReservedQuery24() { return -1; }
    virtual int32_t GetImpactDecalType() { return -1; }
    virtual float GetImpactDecalMinSize() { return 0.4f; }
    virtual float GetImpactDecalMaxSize() { return 0.5f; }
    virtual float GetImpactDecalAlpha() { return 1.0f; }
    virtual float GetImpactDecalLifetime() { return -1.0f; }
    virtual int32_t ReservedQuery30() { return -1; }
    // The character takes one hit point from nobody with the beam's flags.
    virtual void OnBeamHitCharacter(GameObject* character);
    virtual uint32_t GetBeamHitFlags() { return 0; }
    // The manager's shock-wave effect; -1 without a manager.
    virtual int32_t GetShockWaveVfx();
    virtual const QoHSpecial* GetBeamDrawObject() { return nullptr; }
    virtual bool BeamStopsAtWorld() { return false; }
    virtual void OnCharacterUpdate(GameObject*) {}
    // The boss character's position with w 1; false without one.
    virtual bool GetCameraFocus(QoVec4* out);
    virtual void AdjustCamera(int32_t* /*pitch*/, int32_t* /*yaw*/, int32_t* /*roll*/,
                              QoVec* /*eye*/, QoMtx* /*matrix*/, GameCamera* /*camera*/) {}
    virtual int32_t GetLookJoint() { return -1; }
    virtual int32_t GetLookPitchMin() { return -3641; }
    virtual int32_t GetLookPitchMax() { return 1820; }
    virtual int32_t GetLookYawMin() { return -65536; }
    virtual int32_t GetLookYawMax() { return 65536; }
    virtual float GetLookYawRate() { return 4.0f; }
    virtual float GetLookPitchRate() { return 4.0f; }
    // The head turns toward the world point for the next two post-updates.
    virtual void LookAt(const QoVec* point);
    virtual void OnCharacterFootfall(int32_t, GameObject*) {}
    virtual void OnCollision(Entity* /*bossSideBody*/, Entity* /*otherBody*/) {}

    // The rest matrix of the look joint (and its rigid inverse), taken once
    // the boss character is known; nothing without one or a look joint.
    void InitHeadTracking();
    // Shakes the camera that shows the boss character (no restart).
    void ShakeCamera(float x, float y, float z);
    // The manager's first listed attack of the type, or null.
    BossAttack* FindAttackByType(int32_t type);

    BigBossManager* manager = nullptr;
    GameObject* bossCharacter = nullptr;
    GameObject*& character = bossCharacter;  // the older name of bossCharacter
    GameObject* target1 = nullptr;
    GameObject* target2 = nullptr;
    WorldInfo* worldInfo = nullptr;
    uint8_t debugText2D = 0;
    QoMtx lookJointRest = {};
    QoMtx lookJointRestInv = {};
    QoVec4 lookTarget = {};
    int16_t lookYaw = 0;
    int16_t lookPitch = 0;
    int32_t lookFrames = 0;
};

// The joint-modifier callback that turns the boss's look joint toward its
// look target (the boss is the user data).
void BigBoss_TrackHead(CharInst* instance, void* boss, QoMtx* joint, void* pose);

// The camera aim of a boss's AdjustCamera: keeps the player within 25
// degrees of the line of sight to the boss (yaw only).
void BigBoss_AimCamera(BigBoss* boss, int32_t* pitch, int32_t* yaw, int32_t* roll, const QoVec* eye,
                       const QoMtx* matrix, GameCamera* camera, const QoVec* focusOffset,
                       int32_t yawCentre, int32_t unused, int32_t yawHalfRange);

// A point in front of the plane through the matrix's translation (normal its
// third row) is moved back onto the plane.
void BigBoss_ClampBehindPlane(const QoMtx* matrix, QoVec* point);

// Places a character by a full matrix (rebuilt orthonormal, keeping its X
// axis): position, world and instance matrices, facing, matrix mode 5.
void Boss_PlaceCharacter(GameObject* character, const QoMtx* matrix);
// Moves a character to the point keeping its world matrix's rotation.
void Boss_MoveCharacterTo(GameObject* character, const QoVec* point);
// A frame-rate independent approach of value toward target: one step of
// `rate` at 60 frames a second, two at 30. The factor is held to 0..1 and a
// frame time of 0 leaves the value.
float Boss_Approach(float value, float target, float rate);
