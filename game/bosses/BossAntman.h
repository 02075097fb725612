// The ant boss: a giant made of ants ("BIGBOSS_AntMan", with a shark-shaped
// form "BIGBOSS_AntShark" for one attack) whose visible body is a swarm of
// ants (the skin) crawling over whichever of the two holds it. A ground
// swarm pours out of five ant holes; ground ants that reach the giant feed
// the skin. The players win a phase by plugging every enabled hole: the
// giant collapses and its skin is drawn back into the ground. The companion
// "Brumm" glows and keeps ants away.
//
// This file holds the record, its set-up, the level look-ups, the order of
// each frame's work, the eight fight phases, the camera and the virtual
// overrides (BossAntman.cpp), and the body, feeding and holes
// (BossAntmanBody.cpp). The giant's action stages, the rider and the plug
// items run as no-ops until they are built. Main thread only, inside the
// boss manager's passes.
#pragma once

#include "davade/anim/qoskeleton.h"
#include "davade/qo3d/qonamedinst.h"
#include "davade/qomath/qotypes.h"
#include "game/bosses/BigBoss.h"

#include <cstdint>

class AntGrenade;
class GizmoBase;
struct CritterKind;
struct CritterPit;
struct GameObject;
struct Swarm;
struct ThingUpdateData;
struct WorldInfo;
struct ZUBOMessage;
class ZUBOMessageSys;
class BossAntman;

inline constexpr int32_t kAntHoles = 5;
inline constexpr int32_t kAntRingMembers = 16;
inline constexpr int32_t kAntPhaseChangesPerUpdate = 4;
// The skin's most ants, the count that means full, and the cap of the ants
// waiting to be added while the giant holds the skin.
inline constexpr int32_t kAntSkinMostAnts = 2560;
inline constexpr float kAntSkinFullCount = 768.0f;
inline constexpr float kAntBugsToAddCap = 512.0f;

// The names the level gives the fight's characters, locators and messages.
extern const char* const kAntmanGiantName;   // "BIGBOSS_AntMan"
extern const char* const kAntmanSharkName;   // "BIGBOSS_AntShark"
extern const char* const kAntmanRiderName;   // the rider
extern const char* const kAntmanSpawnName;   // "AntManSpawnLoc"
extern const char* const kAntmanGroundName;  // "Base_AntBoss01"

// A ring of ground ants the boss holds in place to carry something.
struct AntRing {
    float radius;
    uint32_t members[kAntRingMembers];  // swarm handles, 0 free
    BossAntman* boss;
};

// A plug item's record; the items are not built yet, so only the fields the
// holes read are here.
struct PlugItem {
    GizmoBase* gizmo;
    int32_t state;      // 6 plugged, 7 plugged and jittering, 8 thrown up
    GizmoBase* holder;  // the plug that holds it
    float shake;        // above 0.05 the hole counts as half open
};

struct AntFightState {
    uint8_t antFightActive;
    uint8_t waitForRiderMessage;
    uint8_t holeEnabled[kAntHoles];
    float holeEmitCarry[kAntHoles];
    float holeBurstTime[kAntHoles];
    float holeBurstDelay[kAntHoles];  // kept by the reset
    float phaseTimer;
    uint8_t finalPhase;
    float feedRateFull;
    float feedRateEmpty;
    float killDelay;
    uint8_t waitRiderDone;
    uint8_t riderCollapsed;
    int32_t riderState;
    float riderSpeed;
    float riderRise;
    float riderBlend;
    float riderSpinTime;
    float cameraDistanceTarget;
    uint8_t killRequested;
    uint8_t slamEnabled, grenadeEnabled, diveEnabled;
    int32_t maxItems;
    uint8_t itemsByAnts;
    uint8_t timedPhase;
    float timedPhaseShort, timedPhaseLong;
    uint8_t spawnItems;
    uint8_t slamUsed, grenadeUsed, diveUsed;
};
void AntFightState_Reset(AntFightState* s);

struct ArmAttackState {
    QoVec4 sharkMark;
    QoVec4 attackTarget;
    QoVec4 diveTarget;
    QoVec4 sharkRandomTarget;
    QoVec4 sharkCentre;
    float sharkRadiusX, sharkRadiusZ;
    float sharkAngle;
    float sharkBob;
    uint8_t sharkDiving;
    int32_t stage, prevStage;
    int32_t prevAttack, lastAttack;
    int32_t antmanAnim, sharkAnim;
    int32_t antmanReplay, sharkReplay;
    uint8_t collapseStarted;
    AntGrenade* grenade;
    float riderFallSpeed;
    int32_t sharkPhase;
    int32_t divesLeft;
    float splashCarry;
    float stageTimer;
    uint8_t attackFired, grenadeMade, facingFront;
    int16_t attackYaw;
    uint8_t animPending[2];
    uint8_t roarPending, flinch;
    int16_t wobblePhase;
    int16_t wobble[2][10];  // kept by the reset
    void* skinItem;
    int32_t skinItemFrames;
    float surfBlend;
};
void ArmAttackState_Reset(ArmAttackState* s);

class alignas(16) BossAntman : public BigBoss {
public:
    explicit BossAntman(BigBossManager* manager = nullptr);
    // Writes the two saved scales back into the characters' definitions.
    ~BossAntman() override;

    void Init() override { Reset(); }
    void Reset() override;
    void Update(ThingUpdateData* frame) override;
    void LateUpdate(bool paused) override;
    void Draw() override;
    void OnAttackImpact(const QoVec4*) override { itemShakeTimer = 0.1f; }
    bool AcceptsInteraction(GameObject* character, void* target) override;
    bool GetCameraFocus(QoVec4* out) override;
    void AdjustCamera(int32_t* pitch, int32_t* yaw, int32_t* roll, QoVec* eye, QoMtx* matrix,
                      GameCamera* camera) override;

    // The level look-ups; each missing thing is tried again next time.
    void FindLevelObjects();
    // Applies the asked phase, then tests its end, up to four times.
    void StepPhase();
    // The phase's settings (after both state blocks were reset).
    void ApplyPhase();
    // Whether the running phase has ended this update.
    bool PhaseEnded();
    void UpdateFocus();
    void UpdateLightScale();
    void ParkCharacters();
    void PlayRoar();
    // Sets the return positions of the players beside the companion.
    void SafeGroundBesideBrumm();
    // The pit's ground swarm and critter kind.
    void FindSwarms();

    // ---- The body, the swarm and the holes (BossAntmanBody.cpp) ----
    void CreateSkin();
    void UpdateAnchors(GameObject* holder);
    void UpdateFilled();
    void UpdateHeadFilled();
    bool ReleaseLeftArm(int32_t flag);
    bool ReleaseRightArm(int32_t flag);
    bool ReleaseHead(int32_t flag);
    int32_t CountLeftArm();
    int32_t CountRightArm();
    int32_t CountHead();
    void UpdateSwarmValues();
    void FeedSkin();
    void UpdateSize();
    void Suck();
    void UpdateHoles();
    void EmitFromHole(const QoVec* position, float rate, int32_t hole, bool open);
    void PushFromHoles();
    void RegisterHoles();
    void KillCheck();
    void UpdateGlow();
    void MarkGiantFeet();
    void UpdateSkinActivity();
    void UpdateSwarmLimits();
    void UpdateGroundSpeed();
    void RiderAttractor();
    void FollowPose();
    void SwitchHolder();
    // The boss character that holds the skin, or null.
    GameObject* Holder() const;

    AntFightState fight = {};

    BossAntman* self = nullptr;
    int32_t phase = -1;
    int32_t nextPhase = 0;
    float dt = 0.0f;
    float time = 0.0f;
    QoMtx skinMatrix = {};
    QoMtx skinAnchor = {};
    float glowAlpha = 0.0f, glowAlphaTarget = 0.0f;
    float glowSize = 0.0f, glowSizeTarget = 0.0f;
    float glowBlend = 0.0f, glowBlendTarget = 0.0f;
    uint8_t glowColour[4] = {};
    QoVec4 riderDirs[3] = {};
    QoVec4 spawnPos = {0.0f, 0.0f, 0.0f, 1.0f};
    void* riderMarks[3] = {};
    void* spawnLocator = nullptr;
    float bugsToAdd = 0.0f;
    uint8_t leftFilled = 0, rightFilled = 0, headFilled = 0;
    uint8_t collapsing = 0;
    float bugSizeScale = 0.4f;
    float fillScale = 0.0f;
    float skinTarget = 1.0f;
    float suckRate = 0.0f, suckAmount = 0.0f;
    float skinActiveTime = 0.0f;
    uint8_t skinActive = 0;
    int16_t spawnYaw = 0;
    float cameraDistance = 0.0f;
    float holesClosedTime = 0.0f;
    uint8_t anyHoleOpen = 0;
    float itemShakeTimer = 0.0f;
    GizmoBase* shockGizmo = nullptr;
    AntRing riderRing = {};
    WorldInfo* world = nullptr;
    ZUBOMessageSys* messages = nullptr;
    ZUBOMessage* riderBeatenMsg = nullptr;
    ZUBOMessage* jungleCompleteMsg = nullptr;
    QoHSpecial headStars = {};
    uint8_t headStarsFound = 0;
    GameObject* brumm = nullptr;
    GameObject* rider = nullptr;
    int32_t roarSample = -1, splashSample = -1, dissolveSample = -1;
    GizmoBase* holePlugs[kAntHoles] = {};
    int32_t holeWasOpen[kAntHoles] = {};
    int32_t holeState[kAntHoles] = {};
    uint32_t holeEmitters[kAntHoles] = {};
    float holeEmitAcc[kAntHoles] = {};
    int32_t holeRingPlaced[kAntHoles] = {};
    QoVec4 holePos[kAntHoles] = {};
    PlugItem items[kAntHoles] = {};
    QoVec focusPoint = {};
    int32_t focusMode = 0;
    float focusBlend = 0.0f;

    ArmAttackState arm = {};

    CritterPit* pit = nullptr;
    CritterKind* critterKind = nullptr;
    Swarm* skin = nullptr;
    Swarm* ground = nullptr;
    GameObject* antman = nullptr;
    GameObject* shark = nullptr;
    float antmanDefScale = 0.0f;
    float* antmanDef = nullptr;
    float sharkDefScale = 0.0f;
    float* sharkDef = nullptr;
    int32_t skinHolder = 0;
    int32_t skinHolderWanted = 0;
    int32_t skinLayout[2] = {-1, -1};

    // The two scene pointers the constructor clears.
    void* scenes[2] = {};
    // The joint indices of the three groups in the giant's model (-1
    // missing) and how many of each group resolved.
    int32_t leftArmJoints[7] = {};
    int32_t rightArmJoints[7] = {};
    int32_t headJoints[2] = {};
    int32_t leftArmJointCount = 0, rightArmJointCount = 0, headJointCount = 0;
    // The pose records handed to the skin layouts (joint counts of the two
    // characters' instances).
    QoAnimPose poses[2] = {};
    // The giant's layout pairs that resolved, ended by -1, -1.
    int32_t giantPairs[2 * 9 + 2] = {};
    // A suck was asked for by a stage (consumed by Suck).
    uint8_t suckRequested = 0;
    uint8_t brummLooked = 0;
    // The boss is not ready for an attack (the stages set it).
    uint8_t notReady = 0;
    // The light scale of the players' place (0.8 to 1.0), written each late
    // pass while the camera has a focus.
    float lightScale = 0.8f;
};

// The script's jump animations for the character: each of a, b and c that
// is not -1 is forced into its jump override, a also becomes the current
// jump animation. Returns the character.
GameObject* BossAntman_SetJumpAnims(GameObject* character, int32_t a, int32_t b, int32_t c);
// The character's fourth animation override is forced to the anim.
void BossAntman_SetLandAnim(GameObject* character, int32_t anim);
// The fight's sounds in the level's sound sources.
void BossAntman_RegisterLevelSounds(WorldInfo* level);

// The ring's operations (the rider and the plug items use them).
void AntRing_Release(AntRing* ring);
void AntRing_AddMember(AntRing* ring, const QoVec* point, int32_t kind, int32_t mode,
                       uint16_t turn);
void AntRing_Place(AntRing* ring, const QoVec* point, float radius, bool keep, int32_t mode);
void AntRing_SetMember(AntRing* ring, const QoVec* point, uint16_t turn);
bool AntRing_GetMember(AntRing* ring, QoVec* point, uint16_t* turn);
void AntRing_Shake(AntRing* ring, float x1, float x2, float z1, float z2, float k);

// The boss-monitor maker, registered by BossAntman_Register.
BigBoss* BossAntman_Make(BigBossManager* manager, int32_t phase);
void BossAntman_Register();

// What the body asks of a boss character's model: its model (null none),
// its pose record (null none) and a joint's index by name (-1 none). By
// default the character instance's; tests put in their own.
struct BossAntmanCharOps {
    const void* (*model)(GameObject* character);
    const QoAnimPose* (*pose)(BossAntman* boss, GameObject* character);
    int32_t (*joint)(GameObject* character, const char* name);
};
extern BossAntmanCharOps BossAntman_CharOps;
void BossAntmanCharOpsReset();

// The engine's 15-bit random generator as a fraction 0..1 (n / 32767).
float BossAntman_Random15();

// The phase changes, for the log and tests.
struct BossAntmanRecord {
    int32_t phaseChanges = 0;
    int32_t lastPhase = -1;
    int32_t collapses = 0;  // kill requests raised
};
extern BossAntmanRecord BossAntman_Record;
void BossAntmanResetForTests();
