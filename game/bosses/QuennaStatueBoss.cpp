/*
 * Runs a statue boss as three state machines that watch each other: the statue, vashtor riding on
 * it, and tamsk who climbs up to fight him. LateUpdate drives a frame: it looks up missing
 * characters, places the gizmos on the statue, then runs UpdateStatue, UpdateVashtor and
 * UpdateTamsk in that order, so later machines see changes made earlier in the same frame. The
 * machines talk through statueState, vashtorState and tamskState, while phase selects the attacks
 * and anims. Characters are held in a puppet context whose countdown, ctx.ctxTimer, tells when an
 * anim has ended, and most steps wait on that timer or on an anim key frame. A hit on the access
 * target freezes the statue and opens the fight; a finished whip switch moves it to the next
 * phase.
 */
#include "game/bosses/QuennaStatueBoss.h"

#include "davade/pc/qoreport.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qorand.h"
#include "davade/qomath/qoxform.h"
#include "dovidaz/Effects/VfxLibrary.h"
#include "dovidaz/Effects/VfxThing.h"
#include "dovidaz/Framework/FrameworkTimer.h"
#include "dovidaz/Sound/SoundInterface.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/RouteLookups.h"
#include "game/ai/AIGameHooks.h"
#include "game/bosses/BossBeam.h"
#include "game/bosses/BossSeams.h"
#include "game/bosses/QuennaStatueSettings.h"
#include "game/bosses/ShockWave.h"
#include "game/characters/CharAirborne.h"
#include "game/characters/CharAnimPlayer.h"
#include "game/characters/CharBossPieces.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharPlacement.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/cutscenes/CutsceneList.h"
#include "game/flow/GameCamera.h"
#include "game/flow/gameflow.h"
#include "game/gameplay/ProjectileSkip.h"
#include "game/gizmokinds/BlowUp.h"
#include "game/gizmokinds/GizObstacle.h"
#include "game/gizmos/GizFind.h"
#include "game/gizmos/gizmomanager.h"
#include "game/interactions/CharInteractHelpers.h"
#include "game/levels/GameCamExtras.h"
#include "game/levels/LevelPhysics.h"
#include "game/levels/PropGroups.h"
#include "game/maths/gamemarkers.h"
#include "game/maths/gamemaths.h"
#include "game/maths/gamemtx.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

// Shared by all statue bosses: logState counts state changes into it and the attack methods count
// hits, and the totals carry on until QuennaStatueBossResetForTests clears them.
constinit QuennaStatueRecord QuennaStatue_Record;
// Init walks QuennaStatue_SoundNames with kQuennaSoundCount as its bound, so the two counts have
// to agree.
static_assert(kQuennaSoundCount == kQuennaStatueSoundCount);

namespace {

// Angles are 16-bit with 65536 steps to a full turn, so this is 65536 / (2 * pi); half a turn
// comes to 32768.
constexpr float kQuennaAngPerRad = 10430.378f;
// The same scale for degrees, 65536 / 360; 45 degrees comes to 8192.
constexpr float kQuennaAngPerDeg = 182.04445f;
constexpr float kQuennaHoldTime = 6.0f;  // the access target's hold time
constexpr float kQuennaBossHitCooldown = 2.5f;
constexpr uint32_t kQuennaThirdFlagBossImmune = 0x1000000;
// LateUpdate sets this bit on the statue and clears it on vashtor every frame while both exist, so
// of the two the statue carries it.
constexpr uint32_t kQuennaFlagRider = 0x10;

// Indexed directly by the state value, so the order must follow the state enum. A new state needs
// its name at the same position; a list that is too short would leave null pointers at its end.
const char* const kQuennaStateNames[kQuennaStateCount] = {
    "QUENNA_MOVEMENT",
    "QUENNA_SLAM_ATTACK",
    "QUENNA_SLAM_ATTACK_ANIMPLAYING",
    "QUENNA_SLAM_ATTACK_FINISH",
    "QUENNA_SWORD_ATTACK",
    "QUENNA_SWORD_ATTACK_ANIMPLAYING",
    "QUENNA_SWORD_ATTACK_FINISH",
    "QUENNA_HEAD_ROTATE_FIRE_ATTACK",
    "QUENNA_SMALL_ACCESS_VULNERABLE_FREEZE",
    "QUENNA_SMALL_ACCESS_VULNERABLE_FREEZE_RECOVER",
    "QUENNA_SMALL_ACCESS_TAMSK_VASHTOR_FIGHT",
    "QUENNA_STUNNED",
    "QUENNA_STUNNED_WHIP_SWITCH_VULNERABLE",
    "QUENNA_STUNNED_WHIP_SWITCH_VULNERABLE_WAITFOR_VASHTOR_TO_START_CLIMBON",
    "QUENNA_STUNNED_WHIP_SWITCH_VULNERABLE_WAITFOR_VASHTOR_TO_START_REACT",
    "QUENNA_STUNNED_WHIP_SWITCH_VULNERABLE_RECOVER",
};

// Stun anims by phase: stumble, idle, recover, react (-1 none).
int32_t QuennaStatueBoss_stunSet(int32_t phase, int32_t kind) {
    // Phases 0 and 3 use the first set, 1 and 2 the second, and 4 upwards the third. Phase 2 with
    // kind 1, for example, gives 832. The kind is not range checked and must be 0 to 3.
    static constexpr int32_t kArm1[4] = {828, 829, 830, 837};
    static constexpr int32_t kArm2[4] = {831, 832, 833, 838};
    static constexpr int32_t kHead[4] = {834, 835, 836, -1};
    const int32_t* set = (phase == 1 || phase == 2) ? kArm2 : (phase >= 4 ? kHead : kArm1);
    return set[kind];
}

// ---- Default anim and locator queries ----

float QuennaStatueBoss_duration(GameObject* ch, int32_t anim) {
    // A null character gives zero length, so a timer loaded from it has already run out.
    return ch ? CharAnim_GetDuration(ch->typeIndex, anim, 0.0f, 0.0f, 0) : 0.0f;
}
// The frame of the puppet anim from its timer, when the main anim player
// does not show it (-1: another anim).
float QuennaStatueBoss_timerFrame(GameObject* ch, int32_t anim, float timeLeft) {
    // Turns the time left into a frame number counted from 1. With a length of 2 seconds, 1.5
    // seconds left and a rate of 30, half a second has gone by and the frame is 1 + 0.5 * 30 = 16.
    if (ch->ctx.ctxAnim != anim)
        return -1.0f;
    const float rate = CharAnim_GetRate(ch->model, anim);
    const float d = QuennaStatueBoss_duration(ch, anim);
    return rate > 0.0f ? 1.0f + (d - timeLeft) * rate : -1.0f;
}
// True in the frame in which the key is crossed, unlike PastKeyFrame0, which stays true
// afterwards. The anim player answers if it shows this anim; otherwise the crossing is worked out
// from the puppet timer.
bool QuennaStatueBoss_keyPassed(GameObject* ch, int32_t anim, int32_t key) {
    if (!ch)
        return false;
    if (CharAnimPlayer_GetAnim(&ch->anim) == anim)
        return CharAnimPlayer_CrossedKeyFrame(&ch->anim, ch->model, anim, key) >= 1.0f;
    const float k = CharAnim_GetKeyFrame(ch->model, anim, key);
    const float now = QuennaStatueBoss_timerFrame(ch, anim, ch->ctx.ctxTimer);
    // Adding the frame time back to the countdown gives the frame number of the previous update.
    const float before = QuennaStatueBoss_timerFrame(ch, anim, ch->ctx.ctxTimer + GameFrameTime);
    // The range is open below and closed above, so a key fires once. Key 10 fires when the frame
    // goes from 9.6 to 10.1, and not in the next update, which starts at 10.1. Key values below 1
    // count as absent, and a frame of -1 means that another anim is playing.
    return k >= 1.0f && now >= 0.0f && before < k && k <= now;
}
float QuennaStatueBoss_keyFrame(GameObject* ch, int32_t anim, int32_t key) {
    return ch ? CharAnim_GetKeyFrame(ch->model, anim, key) : 0.0f;
}
// Gives -1 when there is no character or neither source knows the anim. Real key frames start at
// 1, so that value compares as before every one of them.
float QuennaStatueBoss_frame(GameObject* ch, int32_t anim) {
    if (!ch)
        return -1.0f;
    // The later of the anim player's frame and the puppet timer's, so that a
    // player that does not advance the anim cannot hold a key frame back.
    const float byTimer = QuennaStatueBoss_timerFrame(ch, anim, ch->ctx.ctxTimer);
    if (float* f = CharAnimPlayer_GetFramePtr(&ch->anim, anim, 1, 0))
        return std::max(*f, byTimer);
    return byTimer;
}
float QuennaStatueBoss_frameCount(GameObject* ch, int32_t anim) {
    return ch ? CharModel_GetAnimFrames(ch->model, anim) : 0.0f;
}
// With a character present, out is always filled: a missing locator falls back to the character's
// own world matrix. Several callers ignore the result and rely on that. A null character leaves
// out untouched.
bool QuennaStatueBoss_locator(GameObject* ch, int32_t locator, QoMtx* out) {
    if (!ch)
        return false;
    const QoMtx* m = nullptr;
    const bool has = Char_GetLocatorMatrix(ch, locator, &m);
    *out = m ? *m : ch->world;
    return has;
}

// The functions are matched to the struct's members by position, so their order here must follow
// the declaration.
constexpr QuennaStatueAnimOps kQuennaDefaultOps = {
    QuennaStatueBoss_duration, QuennaStatueBoss_keyPassed,  QuennaStatueBoss_keyFrame,
    QuennaStatueBoss_frame,    QuennaStatueBoss_frameCount, QuennaStatueBoss_locator,
};

// Counts down in boss frame time and returns the new value. The timer is not stopped at zero, so
// callers test for <= 0 rather than for equality.
float QuennaStatueBoss_tick(float* timer) {
    *timer -= BossFrameTime;
    return *timer;
}

// Matrices hold their axes in rows 0 to 2 and the position in row 3; the rest of the code indexes
// them the same way.
QoVec QuennaStatueBoss_pos(const QoMtx& m) { return {m.m[3][0], m.m[3][1], m.m[3][2]}; }
QoVec4 QuennaStatueBoss_vec4(const QoVec& v) { return {v.x, v.y, v.z, 1.0f}; }

// An id of -1 never matches, because -1 is also what the machines write to contextId to take a
// character out of its context.
bool QuennaStatueBoss_inContext(const GameObject* ch, int32_t id) {
    return ch && id != -1 && ch->ctx.contextId == id;
}

// Yaw 0 points along +z and grows towards +x. The cast goes through int32_t because converting a
// negative float straight to an unsigned type is undefined; -90 degrees becomes -16384 and wraps
// to 49152.
uint16_t QuennaStatueBoss_yawOf(float x, float z) {
    return uint16_t(int32_t(std::atan2(x, z) * kQuennaAngPerRad));
}

// The character faces away along m (its third row negated).
void QuennaStatueBoss_faceAway(GameObject* ch, const QoMtx& m) {
    ch->targetHeading = QuennaStatueBoss_yawOf(-m.m[2][0], -m.m[2][2]);
    // A locked heading stays as it is, though the target heading has already been set; heading2
    // then copies whichever heading is in force.
    if (!(ch->modeFlags & kModeFlagHeadingLocked))
        ch->heading = ch->targetHeading;
    ch->heading2 = ch->heading;
}

// Override slots are numbered 1 to 5.
void QuennaStatueBoss_setOverride(GameObject* ch, int32_t slot, int32_t anim) {
    // Slot 0 would index in front of both arrays, so callers must pass at least 1. The anim id is
    // narrowed to 16 bits.
    ch->animOverrideKind[slot - 1] = 2;
    ch->animOverride[slot - 1] = int16_t(anim);
}

// One frame of a knocked-off flight toward target; true once landed.
bool QuennaStatueBoss_fly(GameObject* ch, const QoVec4& target, float* spinTimer, float spinTime,
                          int32_t spinYaw, bool spin) {
    // The jump context supplies the height while this code steers sideways at 5 units a second.
    // The caller must have started the jump already: a character in neither the jump nor the
    // landing context is reported as landed at once.
    if (QuennaStatueBoss_inContext(ch, CharContextId_Jump)) {
        float dx = target.x - ch->pos.x;
        float dz = target.z - ch->pos.z;
        const float d = std::sqrt(dx * dx + dz * dz);
        if (d > 0.0f) {
            // The share of the remaining offset to cover this frame. At distance 2 with a frame of
            // 0.1 seconds it is 0.25, which moves the character half a unit. The test above keeps
            // a zero distance out of the division.
            const float step = BossFrameTime * 5.0f / d;
            QoVec p = ch->pos;
            p.x += dx * step;
            p.z += dz * step;
            Char_SetPosition(ch, &p);
        }
        if (spin) {
            QuennaStatueBoss_tick(spinTimer);
            if (!(ch->modeFlags & kModeFlagHeadingLocked)) {
                // Grows from 0 to 1 as the spin timer runs out and is applied to the angle still
                // left. With a spin time of 0.25 and 0.125 remaining, half of the remaining turn
                // is made this frame; at 1 the whole remainder is.
                const float f = 1.0f - std::clamp(*spinTimer / spinTime, 0.0f, 1.0f);
                ch->heading =
                    uint16_t(ch->heading + int32_t(AngleDiff16(ch->heading, spinYaw) * f));
            }
        }
        return false;
    }
    // Touching down still counts as part of the flight, so the caller's next state starts after
    // the landing has played out.
    if (QuennaStatueBoss_inContext(ch, CharContextId_LandJump))
        return false;
    return true;
}

// A character of the level's AI by name.
GameObject* QuennaStatueBoss_findChar(const QuennaStatueBoss* boss, const char* name) {
    // Uses the boss's own world when it has one, otherwise the current world.
    const WorldInfo* w = boss->worldInfo ? boss->worldInfo : WorldInfo_Current;
    return AISys_FindCharByName(w ? w->aiSys : nullptr, name);
}

// UpdateStatue calls this at the end of an update if the state differs from the one it began with.
// SetState does not log by itself.
void QuennaStatueBoss_logState(int32_t state) {
    ++QuennaStatue_Record.transitions;
    QuennaStatue_Record.lastState = state;
    char line[96];
    std::snprintf(line, sizeof line, "statue: %s\n", QuennaStatueBoss_StateName(state));
    QoDebugPrint(line);
}

}  // namespace

// The state machines reach anim timing and locators through this table, so replacing its entries
// changes what they see without touching the characters.
QuennaStatueAnimOps QuennaStatueBoss_AnimOps = kQuennaDefaultOps;
void QuennaStatueAnimOpsReset() { QuennaStatueBoss_AnimOps = kQuennaDefaultOps; }

const char* QuennaStatueBoss_StateName(int32_t state) {
    // Values outside the table give "?" instead of reading past it.
    return state >= 0 && state < kQuennaStateCount ? kQuennaStateNames[state] : "?";
}

// ---- Construction and set-up ----

QuennaStatueBoss::QuennaStatueBoss(BigBossManager* owner) : BigBoss(owner) {
    // Without an owner the boss is built with no fire beam, and BreatheFire and the destructor
    // both check for that. With an owner, a failed beam leaves made unset and skips Init, which
    // QuennaStatueBoss_Make takes as a failed construction.
    if (owner) {
        fireLauncher = owner->AddBeamLauncher(nullptr, 10.0f, 3.0f);
        if (!fireLauncher) {
            QoWarning("QuennaStatueBoss: the fire beam could not be made\n");
            return;
        }
        fireLauncher->noCharacterTest = 1;
        fireLauncher->noDecals = 1;
    }
    made = 1;
    Init();
}

QuennaStatueBoss::~QuennaStatueBoss() {
    // A global switch that Init turns on; it is turned off here so that it does not outlast the
    // boss.
    Char_BossBuildsPieces = 0;
    // The beam came from the manager's list, so it is taken out through the manager rather than
    // deleted here.
    if (fireLauncher && manager)
        manager->RemoveListedAttack(fireLauncher);
    fireLauncher = nullptr;
}

BigBoss* QuennaStatueBoss_Make(BigBossManager* manager, int32_t) {
    auto* boss = new QuennaStatueBoss(manager);
    if (!boss)
        return nullptr;
    // A boss whose constructor stopped early is deleted, so the manager receives null and not a
    // half set-up object.
    if (!boss->made) {
        delete boss;
        return nullptr;
    }
    return boss;
}

// Ties the boss class id to the factory, so the manager can build this boss without knowing its
// type.
void QuennaStatueBoss_Register() {
    BigBossManager_RegisterBoss(BossClass::QuennaStatue, QuennaStatueBoss_Make);
}

// Sets every fight counter back to the start of phase 0 and looks up characters, effects, locators
// and sounds by name. A character not found here is looked for again in LateUpdate.
void QuennaStatueBoss::Init() {
    tamsk = vashtor = bossCharacter = nullptr;
    bossCharacter = QuennaStatueBoss_findChar(this, "QuennaStatue");
    if (bossCharacter) {
        startYaw = bossCharacter->heading;
        // Layers 1 to 4 start shown and 5 to 8 hidden. Layers from 9 upwards belong to the whip
        // switches, one for each phase.
        if (kQuennaStatuePhysicsPieces) {
            for (int32_t l = 1; l <= 4; ++l)
                SetLayer(l, true);
            for (int32_t l = 5; l <= 8; ++l)
                SetLayer(l, false);
        }
        InitHeadTracking();
        Char_BossBuildsPieces = 1;
        Char_BossPiecesWorld = WorldInfo_PhysicsWorld(worldInfo ? worldInfo : WorldInfo_Current);
    }
    vashtor = QuennaStatueBoss_findChar(this, "VashtorAI");
    tamsk = QuennaStatueBoss_findChar(this, "Tamsk");
    SetState(kQuennaMovement);
    tamskTimer = 0.0f;
    vashtorState = 0;
    freezeTimer = 0.0f;
    tamskState = 0;
    whipWindow = 0.0f;
    slamCount = 0;
    vashtorBlendTimer = 0.0f;
    swordCount = 0;
    attackCooldown = 0.0f;
    // Starts at 1 because UpdateTamsk takes it modulo 3: the first two climbs give 1 and 2 and
    // play anims 810 and 811, while the third gives 0 and goes straight to the climb.
    peekabooCount = 1;
    sceneryPending = 0;
    sceneryTimer = 0.25f;
    knockOffVariant = 0;
    phase = 0;
    whipSwitchesFound = 0;
    for (int32_t i = 0; i < 5; ++i) {
        whipSwitch[i] = nullptr;
        whipSwitchDone[i] = 0;
    }
    teleportsFound = 0;
    footTeleport = headTeleport = nullptr;
    fireToggleTimer = fireTimer = 0.0f;
    accessTarget = nullptr;
    accessHitBefore = 0;
    fireOn = 0;
    attackAnim = -1;
    tamskAnim = -1;
    fireAimPoint = {0.0f, 0.0f, 0.0f, 1.0f};

    armLavaVfx = Vfx_FindByName("QUENNA_ARM_LAVA_01");
    whipSwitchVfx = Vfx_FindByName("WHIP_SWITCH");
    whipSwitchOffVfx = Vfx_FindByName("WHIP_SWITCH_OFF");
    footLava1Vfx = Vfx_FindByName("QUENNA_FOOT_LAVA_01");
    footLava2Vfx = Vfx_FindByName("QUENNA_FOOT_LAVA_02");
    waterBottleHitVfx = Vfx_FindByName("WaterBottle_HIT");
    fireBreathVfx = Vfx_FindByName("Quenna_Fire_Breath");
    eyeGlowVfx = Vfx_FindByName("QUENNA_eyeGLOW");
    mouthGlowVfx = Vfx_FindByName("QUENNA_mouthGLOW");
    bodyHotVfx = Vfx_FindByName("Quenna_Body_Hot");
    bodyColdVfx = Vfx_FindByName("Quenna_Body_cold");
    footprintVfx = Vfx_FindByName("Quenna_Footprint");
    std::fill(std::begin(armLavaHandle), std::end(armLavaHandle), -1);
    std::fill(std::begin(eyeGlowHandle), std::end(eyeGlowHandle), -1);
    std::fill(std::begin(hotBodyHandle), std::end(hotBodyHandle), -1);
    std::fill(std::begin(coldBodyHandle), std::end(coldBodyHandle), -1);
    footLava1Handle = footLava2Handle = mouthGlowHandle = -1;
    coldness = 0.0f;
    glowRadius = 1.0f;

    AISys* ai =
        worldInfo ? worldInfo->aiSys : (WorldInfo_Current ? WorldInfo_Current->aiSys : nullptr);
    const char* const keepNames[4] = {"KeepBehindLoc", "KeepLeftLoc", "KeepRightLoc",
                                      "KEEPFRONT_LOC"};
    // Names and matrices are paired by index, so the two lists must stay in the same order. If a
    // locator is missing, its keepFound entry stays 0 and its matrix is not written.
    QoMtx* keeps[4] = {&keepBehind, &keepLeft, &keepRight, &keepFront};
    for (int32_t i = 0; i < 4; ++i) {
        keepFound[i] = 0;
        if (AILOCATOR* l = ai ? AISys_GetLocatorPos(ai, keepNames[i]) : nullptr) {
            QoMtxSetRotY(keeps[i], l->yaw);
            keeps[i]->m[3][0] = l->position.x;
            keeps[i]->m[3][1] = l->position.y;
            keeps[i]->m[3][2] = l->position.z;
            keeps[i]->m[3][3] = 1.0f;
            keepFound[i] = 1;
        }
    }
    const char* const partyNames[4] = {"Party1", "Party2", "Party3", "VashtorSpot"};
    QoVec4* parties[4] = {&party1Pos, &party2Pos, &party3Pos, &vashtorSpotPos};
    // A missing locator leaves the point at its previous value. The fourth point, vashtorSpotPos,
    // is where vashtor flies to when he is knocked off.
    for (int32_t i = 0; i < 4; ++i)
        if (AILOCATOR* l = ai ? AISys_GetLocatorPos(ai, partyNames[i]) : nullptr)
            *parties[i] = QuennaStatueBoss_vec4(l->position);

    // The index in sound[] is the kQuennaSnd number used with PlaySound. With no sound interface
    // every entry is -1.
    for (int32_t i = 0; i < kQuennaSoundCount; ++i)
        sound[i] = g_soundInterface ? g_soundInterface->FindSample(QuennaStatue_SoundNames[i]) : -1;
    fireLoopSound = SoundHandle{};
}

// ---- Small helpers ----

GameObject* QuennaStatueBoss::Player() {
    // The loop does not stop at the first match, so the last active player-controlled slot wins:
    // with slots 0 and 1 both active, slot 1 is returned. The result is null when nobody is
    // playing, and callers must check it.
    GameObject* found = nullptr;
    for (GameObject* ch : PlayerCharacters)
        if (ch && (ch->charFlags & kCharFlagActive) && (ch->charFlags & kCharFlagPlayerControlled))
            found = ch;
    return found;
}

void QuennaStatueBoss::PlaySound(int32_t which, const QoVec* at) {
    // An unknown sound number is ignored. A null position is accepted and plays the sound at the
    // world origin.
    if (!g_soundInterface || which < 0 || which >= kQuennaSoundCount)
        return;
    const float p[3] = {at ? at->x : 0.0f, at ? at->y : 0.0f, at ? at->z : 0.0f};
    // A sound the level lacks keeps the not-found index, which PlaySample
    // ignores.
    g_soundInterface->PlaySampleNoHandle(sound[which], p, 1.0f, 1.0f, -1, 0);
}

void QuennaStatueBoss::PlayAnim(GameObject* ch, int32_t anim) {
    // Does nothing while the current anim still has time left, so it can be called every frame
    // without restarting anything. Code that wants the new anim at once sets ctxTimer to zero
    // first.
    if (!ch || ch->ctx.ctxTimer > 0.0f)
        return;
    // The state's row plays its anim; its timer counts down while the
    // character system holds it (third context byte 0).
    Char_EnterContext(ch, CharContextId_Puppet, anim);
    ch->ctx.ctxByte3 = 0;
    // Written after the context is entered, so the anim's length replaces any time set on entry.
    ch->ctx.ctxTimer = QuennaStatueBoss_AnimOps.duration(ch, anim);
}

// Pins a character to a matrix for one frame and is called again each frame while a machine owns
// the character. An anim of -1, or the one already playing, leaves anim and timer alone, so
// repeated calls do not restart it.
void QuennaStatueBoss::PlacePuppet(GameObject* ch, const QoMtx* m, int32_t anim) {
    const QoVec p = QuennaStatueBoss_pos(*m);
    Char_SetPosition(ch, &p);
    ch->world = *m;
    ch->overrideMtx = *m;
    // The override matrix is turned half round from world, in line with faceAway, which takes the
    // negated third row as the facing.
    QoMtxPreRotateY180(&ch->overrideMtx);
    ch->matrixMode = 5;
    Char_UpdateCentre(ch);
    // Puts the character back into the puppet context if something else took it out, keeping the
    // current anim. A character in flight must therefore not be placed, since that would end its
    // jump.
    if (ch->ctx.contextId != CharContextId_Puppet)
        Char_EnterContext(ch, CharContextId_Puppet, ch->ctx.ctxAnim);
    ch->ctx.ctxByte3 = 0;
    if (anim != -1 && anim != ch->ctx.ctxAnim) {
        ch->ctx.ctxAnim = int16_t(anim);
        ch->ctx.ctxTimer = QuennaStatueBoss_AnimOps.duration(ch, anim);
    }
}

bool QuennaStatueBoss::Locator(GameObject* ch, int32_t locator, QoMtx* out) {
    return QuennaStatueBoss_AnimOps.locator(ch, locator, out);
}

int32_t QuennaStatueBoss::StunAnim(int32_t kind) const {
    return QuennaStatueBoss_stunSet(phase, kind);
}

bool QuennaStatueBoss::PastKeyFrame0(GameObject* ch, int32_t anim) {
    if (!ch || ch->ctx.ctxAnim != anim)
        return false;
    // An anim the character's model lacks has no length and no key frames:
    // it counts as past them once its (zero) time has run out, so that the
    // machines waiting on it go on.
    if (QuennaStatueBoss_AnimOps.duration(ch, anim) <= 0.0f)
        return ch->ctx.ctxTimer <= 0.0f;
    // Stays true from the key frame to the end of the anim. An anim that has a length but no key 0
    // gives a value below 1 and is not counted as past.
    const float k = QuennaStatueBoss_AnimOps.keyFrame(ch, anim, 0);
    const float f = QuennaStatueBoss_AnimOps.frame(ch, anim);
    return k >= 1.0f && k <= f;
}

void QuennaStatueBoss::SetLayer(int32_t layer, bool shown) {
    // The masks have 32 bits, so a layer above 31 would shift out of range; a negative one is
    // refused as well.
    if (!bossCharacter || layer < 0 || layer > 31)
        return;
    const uint32_t bit = 1u << layer;
    // The two masks are kept as opposites for the layer: a shown layer is set in layerMask and
    // cleared in hiddenLayers, a hidden one the other way round.
    if (shown) {
        bossCharacter->layerMask |= bit;
        bossCharacter->hiddenLayers &= ~bit;
    } else {
        bossCharacter->layerMask &= ~bit;
        bossCharacter->hiddenLayers |= bit;
    }
}

// ---- The frame ----

void QuennaStatueBoss::Update(ThingUpdateData*) {
    Proj_SetTargetSearchSkip();
    // The searches are repeated every frame until their found flag is set.
    if (!whipSwitchesFound)
        FindWhipSwitches();
    if (!teleportsFound)
        FindTeleports();
    // The gizmos are hidden again on each frame of a cutscene. Nothing here shows them afterwards;
    // that is left to the statue's states.
    if (Cutscene_IsPlaying(nullptr)) {
        for (GizmoBase* g : whipSwitch)
            if (g)
                g->SetVisible(0);
        if (footTeleport)
            footTeleport->SetVisible(0);
        if (headTeleport)
            headTeleport->SetVisible(0);
    }
}

void QuennaStatueBoss::LateUpdate(bool paused) {
    if (paused)
        return;
    // Picks the statue up if it was not there when Init ran, taking its heading at this moment as
    // the rest yaw for TurnTowardsPlayer.
    if (!bossCharacter) {
        bossCharacter = QuennaStatueBoss_findChar(this, "QuennaStatue");
        if (bossCharacter) {
            bossCharacter->charFlags |= kQuennaFlagRider;
            startYaw = bossCharacter->heading;
            InitHeadTracking();
        }
    }
    if (!vashtor)
        vashtor = QuennaStatueBoss_findChar(this, "VashtorAI");
    if (!tamsk)
        tamsk = QuennaStatueBoss_findChar(this, "Tamsk");
    // The frame that finds the locator does not use it yet; updating starts on the next frame and
    // also needs the statue.
    if (!idealLocator) {
        AISys* ai = WorldInfo_Current ? WorldInfo_Current->aiSys : nullptr;
        idealLocator = ai ? AISys_GetLocatorPos(ai, "IdealQuennaLoc") : nullptr;
    } else if (bossCharacter) {
        UpdateIdealLocator();
    }
    // Runs before UpdateStatue because BreatheFire reads fireAimPoint.
    UpdateFireAimPoint();
    if (bossCharacter) {
        if (vashtor) {
            bossCharacter->charFlags |= kQuennaFlagRider;
            vashtor->charFlags &= ~kQuennaFlagRider;
        }
        BindArmBodies();
        DropLandedArms();
        PlaceWhipSwitches();
        PlaceTeleports();
        PlaceAccessTarget();
        UpdateWalkTarget();
        // The order of the three machines matters. Vashtor reacts to a statue attack in the frame
        // it starts, and tamsk sees vashtor's blow in the frame it lands. In the other direction,
        // tamskState reaches the statue and vashtor one frame later.
        UpdateStatue();
        if (vashtor)
            UpdateVashtor();
        if (tamsk)
            UpdateTamsk();
        UpdateKeyFrameEffects();
        CheckWhipSwitches();
        UpdateHeat();
        UpdateScenery();
    }
}

const QoVec4* QuennaStatueBoss::GetCameraTiltTarget() {
    // One static point is shared by all calls, so the returned pointer shows the latest call's
    // position. The result is null while there is no vashtor.
    static QoVec4 target;
    if (!vashtor)
        return nullptr;
    target = QuennaStatueBoss_vec4(vashtor->pos);
    return &target;
}

// ---- The statue's state machine ----

void QuennaStatueBoss::SetState(int32_t state) {
    // Side effects hang on the pair of old and new state, so entering a state from an unlisted one
    // just changes the number. UpdateStatue also writes statueState directly in several places;
    // those changes skip everything here and do not update oldState.
    const int32_t from = statueState;
    oldState = from;
    statueState = state;
    GameObject* s = bossCharacter;
    const QoVec* ref = s ? &s->pos : nullptr;
    const QoVec* centre = s ? &s->centre : nullptr;
    const QoVec* upper = s ? &s->topPoint : nullptr;
    switch (state) {
        case kQuennaMovement:
            if (from == kQuennaWhipRecover) {
                footLava2Pending = 1;
                // The phase advances if the whip switch of the current phase was finished;
                // otherwise the same phase is fought again. Finishing switch 1 in phase 1 leads to
                // phase 2 with both attack counters back at 0. The index is clamped because there
                // are five switches.
                if (whipSwitchDone[std::clamp(phase, 0, 4)]) {
                    ++phase;
                    swordCount = 0;
                    slamCount = 0;
                    char line[32];
                    std::snprintf(line, sizeof line, "statue: phase %d\n", int(phase & 7));
                    QoDebugPrint(line);
                }
            } else if (from == kQuennaTamskVashtorFight) {
                // With the timer at zero, PlayAnim accepts a new anim straight away instead of
                // waiting for the old one to end.
                if (s)
                    s->ctx.ctxTimer = 0.0f;
                PlaySound(kQuennaSndStoneRub, ref);
            } else if (from == kQuennaFreezeRecover) {
                PlaySound(kQuennaSndStoneRub, ref);
                footLava2Pending = 1;
                if (s)
                    s->ctx.ctxTimer = 0.0f;
            }
            break;
        case kQuennaHeadRotateFireAttack:
            if (from == kQuennaMovement) {
                PlaySound(kQuennaSndQuennaBreath, upper);
                fireTimer = 6.0f;
            }
            break;
        case kQuennaFreeze:
            // A freeze takes effect from walking or from the early part of a slam or sword attack.
            // The finish states are not in the list, nor is the head fire attack.
            if (from == kQuennaMovement || from == kQuennaSlamAttack ||
                from == kQuennaSlamAttackAnimPlaying || from == kQuennaSwordAttack ||
                from == kQuennaSwordAttackAnimPlaying) {
                freezeTimer = kQuennaHoldTime;
                // The freeze lasts as long as the access target takes to come back;
                // kQuennaHoldTime stands in when the target has no data.
                if (accessTarget && accessTarget->data)
                    freezeTimer = accessTarget->data->respawnTime;
                if (s)
                    s->ctx.ctxTimer = 0.0f;
                PlaySound(kQuennaSndSteamHiss, ref);
                PlaySound(kQuennaSndLavaSolid, ref);
            }
            break;
        case kQuennaFreezeRecover:
            if (from == kQuennaFreeze && footTeleport)
                footTeleport->SetActive(0);
            break;
        case kQuennaStunned:
            if (from == kQuennaTamskVashtorFight) {
                if (s)
                    s->ctx.ctxTimer = 0.0f;
                PlaySound(kQuennaSndQuennaPowerDown, centre);
            }
            break;
        case kQuennaWhipSwitchVulnerable:
            if (from == kQuennaStunned) {
                // Seconds the whip switch can be used, counted down by UpdateStatue.
                whipWindow = 15.0f;
                if (GizmoBase* g = whipSwitch[std::clamp(phase, 0, 4)]) {
                    g->SetActive(1);
                    g->SetVisible(1);
                    // The gizmo itself is active, but an obstacle's own anim set is hidden.
                    // UpdateStatue shows layer 9 + phase of the statue for as long as this state
                    // lasts.
                    if (auto* o = dynamic_cast<GizmoObstacle*>(g))
                        GameAnimSet_SetVisible(o->animSet, 0);
                }
                ShowWhipSwitchVfx(true);
            }
            break;
        case kQuennaWaitClimbOn:
            if (from == kQuennaWhipSwitchVulnerable)
                SetLayer(9 + phase, false);
            break;
        case kQuennaWhipRecover:
            if (from == kQuennaWaitReact) {
                PlaySound(kQuennaSndStoneRub, ref);
                PlaySound(kQuennaSndStoneCrumble, ref);
                PlaySound(kQuennaSndQuennaPowerUp, centre);
                PlaySound(kQuennaSndQuennaRecover, centre);
            }
            break;
        default:
            break;
    }
}

int32_t QuennaStatueBoss::ChooseWalkAnim() {
    GameObject* s = bossCharacter;
    if (!s)
        return 0;
    // Compares the flat direction to the walk target with the statue's facing and side axes. A
    // zero length is not divided by, so standing exactly on the target gives no invalid numbers.
    float dx = walkTarget.x - s->pos.x;
    float dz = walkTarget.z - s->pos.z;
    const float len = std::sqrt(dx * dx + dz * dz);
    if (len > 0.0f) {
        dx /= len;
        dz /= len;
    }
    QoMtx m = s->world;
    QoMtxPreRotateY180(&m);
    float fx = m.m[2][0], fz = m.m[2][2];
    float rx = m.m[0][0], rz = m.m[0][2];
    // The lengths include the y part, so the axes are normalised as full vectors and scale in the
    // world matrix does not shift the thresholds below.
    const float fl = std::sqrt(fx * fx + fz * fz + m.m[2][1] * m.m[2][1]);
    const float rl = std::sqrt(rx * rx + rz * rz + m.m[0][1] * m.m[0][1]);
    if (fl > 0.0f) {
        fx /= fl;
        fz /= fl;
    }
    if (rl > 0.0f) {
        rx /= rl;
        rz /= rl;
    }
    // The cosine of the angle between facing and target: near 1 the target is ahead (0), near -1
    // it is behind (812). In between, the side axis decides, with 813 on its negative side and 814
    // on its positive side.
    const float df = dx * fx + dz * fz;
    if (df > kQuennaStatueSin135)
        return 0;
    if (df < kQuennaStatueSin225)
        return 812;
    return dx * rx + dz * rz <= 0.0f ? 813 : 814;
}

int32_t QuennaStatueBoss::ChooseSwordAnim() {
    int32_t a = 817;
    GameObject* p = Player();
    GameObject* s = bossCharacter;
    if (p && s) {
        // Aims at where the player is heading by adding the whole velocity. LaunchGroundCracks
        // scales the same velocity by the frame time, so this looks about one second ahead.
        QoVec target = p->pos;
        target.x += p->vel.x;
        target.y += p->vel.y;
        target.z += p->vel.z;
        QoMtx m = s->world;
        QoMtxPreRotateY180(&m);
        // Into the frame of m (rigid inverse).
        const float ox = target.x - m.m[3][0], oy = target.y - m.m[3][1], oz = target.z - m.m[3][2];
        // Dot products with the axis rows give the offset along the statue's side and facing axes.
        // The local height is not needed for the choice.
        const float lx = ox * m.m[0][0] + oy * m.m[0][1] + oz * m.m[0][2];
        const float lz = ox * m.m[2][0] + oy * m.m[2][1] + oz * m.m[2][2];
        struct Dir {
            float x, z;
            int32_t anim;
        };
        using QuennaStatueMaths::Sin16;
        // Five unit directions, each given as the sine and cosine of an angle: ahead, full left,
        // half left, half right and full right, where left is the negative side axis. A target at
        // lx 3, lz 3 scores 3 for 817 and about 4.24 for 820, so 820 is taken.
        static constexpr Dir kDirs[5] = {{Sin16(0), Sin16(0x4000), 817},
                                         {Sin16(0xC000), Sin16(0), 818},
                                         {Sin16(0xE000), Sin16(0x2000), 819},
                                         {Sin16(0x2000), Sin16(0x6000), 820},
                                         {Sin16(0x4000), Sin16(0x8000), 821}};
        float best = -1e9f;
        for (const Dir& d : kDirs) {
            const float score = lx * d.x + lz * d.z;
            // The strict comparison keeps the earlier entry on a tie. A target behind the statue
            // gets the full side swing that is nearer: lx 1, lz -3 scores 1 for 821, the best of
            // the five.
            if (score > best) {
                best = score;
                a = d.anim;
            }
        }
    }
    if (phase == 3) {
        // In phase 3 every second sword attack is 826, which is the one that spreads ground
        // cracks. swordCount 0 gives a directed swing, 1 gives 826, 2 a directed swing again.
        if ((swordCount + 1) % 2 == 0)
            return 826;
        // The other phase 3 attacks fold five directions into three: 817 becomes 822, 818 and 819
        // become 823, and 820 and 821 become 824.
        if (a == 817)
            return 822;
        if (a == 818 || a == 819)
            return 823;
        return 824;
    }
    return a;
}

// Sets the heading from the frame of the slam anim: turn out until frame 18, hold until 68, turn
// back to startYaw by 80.
void QuennaStatueBoss::TurnTowardsPlayer(float frame) {
    GameObject* p = Player();
    GameObject* s = bossCharacter;
    if (!p || !s)
        return;
    const int32_t w =
        int32_t(std::atan2(p->pos.x - s->pos.x, p->pos.z - s->pos.z) * kQuennaAngPerRad);
    const int32_t limit = int32_t(45 * kQuennaAngPerDeg);
    // The cast to int16_t takes the shorter way round, and the clamp limits the turn to 45 degrees
    // either side of startYaw. With startYaw 0 and the player at 16384 (90 degrees), the target is
    // 8192 and frame 9 gives 4096.
    const int32_t d = std::clamp(int32_t(int16_t(w - startYaw)), -limit, limit);
    const float target = float(startYaw + d);
    float yaw;
    if (frame < 18.0f) {
        const float f = frame / 18.0f;
        yaw = (1.0f - f) * float(startYaw) + f * target;
    } else {
        // The factor is 1 up to frame 68, which keeps the current heading, and 0 from frame 80,
        // which gives startYaw exactly.
        const float f = 1.0f - std::clamp((frame - 68.0f) / (80.0f - 68.0f), 0.0f, 1.0f);
        // The current yaw as a signed turn from the start, so that the way
        // back never crosses a half turn.
        yaw = float(startYaw) + f * float(int16_t(s->heading - startYaw));
    }
    if (!(s->modeFlags & kModeFlagHeadingLocked))
        s->heading = uint16_t(int32_t(yaw));
    s->heading2 = s->heading;
}

void QuennaStatueBoss::SlamImpact(int32_t locator) {
    QoMtx m;
    // Unlike most users of Locator, this gives up when the locator is missing, so no shock wave
    // starts from the statue's origin.
    if (!bossCharacter || !Locator(bossCharacter, locator, &m))
        return;
    const QoVec p = QuennaStatueBoss_pos(m);
    PlaySound(kQuennaSndFistSlam, &p);
    ++QuennaStatue_Record.hits;
    if (manager) {
        const QoVec4 c = QuennaStatueBoss_vec4(p);
        manager->AddShockWave(&c, 6.0f, 10.0f, 0.6f, 1, 1, 0.0f, 0, false);
    }
}

void QuennaStatueBoss::LaunchGroundCracks(bool spread) {
    GameObject* p = Player();
    QoMtx m;
    if (!p || !bossCharacter)
        return;
    // The result is not checked: without locator 18 the cracks start from the statue's own matrix.
    Locator(bossCharacter, 18, &m);
    const QoVec at = QuennaStatueBoss_pos(m);
    PlaySound(attackAnim == 826 ? kQuennaSndSwordShunk : kQuennaSndQuennaSword, &at);
    ++QuennaStatue_Record.hits;
    if (!manager)
        return;
    // Leads the player by one frame of movement.
    const QoVec4 aim = {p->centre.x + p->vel.x * BossFrameTime,
                        p->centre.y + p->vel.y * BossFrameTime,
                        p->centre.z + p->vel.z * BossFrameTime, 1.0f};
    // The ordinary swing sends a single bending crack towards the aim point; the rest of the
    // method is the fan used for anim 826.
    if (!spread) {
        manager->AddBendyGroundCrack(&m, &aim, 4.0f * 0.6f, 4.75f);
        return;
    }
    // The fan starts 100 degrees below the locator's yaw, and the loop then steps upwards from
    // there.
    int32_t a = int32_t(std::atan2(m.m[2][0], m.m[2][2]) * kQuennaAngPerRad) -
                int32_t(-100 * -kQuennaAngPerDeg);
    for (int32_t i = 0; i < 4; ++i) {
        const float c = QoSinAng(a + 0x4000), sn = QoSinAng(a);
        // A plain turn about y with its facing (sn, 0, c) in row 2 and the locator's position in
        // row 3. The crack starts 2.75 units out along that facing; for a = 0 this is 2.75 along
        // +z.
        QoMtx r = {};
        r.m[0][0] = c;
        r.m[0][2] = -sn;
        r.m[1][1] = 1.0f;
        r.m[2][0] = sn;
        r.m[2][2] = c;
        r.m[3][0] = m.m[3][0];
        r.m[3][1] = m.m[3][1];
        r.m[3][2] = m.m[3][2];
        r.m[3][3] = 1.0f;
        const QoVec4 start = {m.m[3][0] + 2.75f * sn, m.m[3][1], m.m[3][2] + 2.75f * c, 1.0f};
        manager->AddGroundCrack(&r, &start, 4.0f, 2.75f);
        // Two random shares between 0 and 1 set the gap to the next crack, from 0 to 150 degrees.
        // With both at 0.5 the gap is 30 + 45 = 75 degrees.
        const float u1 = float(Rand16()) * (1.0f / 65535.0f);
        const float u2 = float(Rand16()) * (1.0f / 65535.0f);
        a += int32_t(((1.0f - u1) * 60.0f + u2 * 90.0f) * kQuennaAngPerDeg);
    }
    manager->AddGroundCrack(&m, &aim, 4.0f, 2.75f);
}

// Meant to be called on every frame of breathing: it aims the beam again from locator 36 to
// fireAimPoint. Without a player, a statue or that locator it does nothing.
void QuennaStatueBoss::BreatheFire() {
    QoMtx m;
    if (!Player() || !bossCharacter || !Locator(bossCharacter, 36, &m))
        return;
    const QoVec4 from = QuennaStatueBoss_vec4(QuennaStatueBoss_pos(m));
    float dx = fireAimPoint.x - from.x, dy = fireAimPoint.y - from.y, dz = fireAimPoint.z - from.z;
    const float l = std::sqrt(dx * dx + dy * dy + dz * dz);
    // When the aim point lies exactly on the mouth, the direction stays zero instead of being
    // divided by zero.
    if (l > 0.0f) {
        dx /= l;
        dy /= l;
        dz /= l;
    }
    fireAimYaw = int32_t(std::atan2(dx, dz) * kQuennaAngPerRad);
    const QoVec4 along = {dx, dy, dz, 1.0f};
    if (fireLauncher)
        fireLauncher->Fire(&from, &along, -1.0f);
    if (g_soundInterface) {
        const float p[3] = {from.x, from.y, from.z};
        g_soundInterface->PlaySample(sound[kQuennaSndFireBreathLoop], p, &fireLoopSound, 1.0f, 1.0f,
                                     -1, 0);
    }
}

void QuennaStatueBoss::UpdateStatue() {
    GameObject* s = bossCharacter;
    if (!s)
        return;
    const int32_t before = statueState;
    const int32_t phaseBefore = phase;
    // Renewed every frame, ahead of the early return below, so the statue keeps its hit cooldown
    // even while the state machine is standing still.
    s->areaHitCooldown = kQuennaBossHitCooldown;
    s->charFlags3 |= kQuennaThirdFlagBossImmune;
    GameObject* player = Player();
    // Without a player or the access target the whole machine pauses in its current state.
    if (!player || !accessTarget)
        return;
    // The teleports are switched off at the start of each update, and the freeze state turns the
    // foot teleport on again further down. It is therefore usable in that state without every
    // other state having to close it.
    if (footTeleport) {
        footTeleport->SetActive(0);
        footTeleport->SetVisible(0);
        if (headTeleport)
            headTeleport->SetVisible(0);
    }
    // Outside the vulnerable state, unfinished whip switches and their statue layers are kept
    // hidden. Finished ones are left alone.
    if (statueState != kQuennaWhipSwitchVulnerable)
        for (int32_t i = 0; i < 5; ++i)
            if (whipSwitch[i] && !whipSwitchDone[i]) {
                whipSwitch[i]->SetActive(0);
                whipSwitch[i]->SetVisible(0);
                SetLayer(9 + i, false);
            }
    // Keeps the access target from coming back while the statue is frozen or stunned, by refilling
    // its respawn timer every frame. This relies on all those states following kQuennaFreeze in
    // the enum.
    if (statueState >= kQuennaFreeze)
        accessTarget->respawnTimer =
            accessTarget->data ? accessTarget->data->respawnTime : kQuennaHoldTime;
    const uint8_t hitNow = (accessTarget->state & kBlowUpStateBlown) ? 1 : 0;
    // Raises the effect in the frame the blown bit first appears, not on each frame it stays set.
    if (hitNow && !accessHitBefore)
        waterBottleHitPending = 1;
    accessHitBefore = hitNow;
    if (statueState >= kQuennaSlamAttack && statueState <= kQuennaSlamAttackFinish &&
        s->ctx.ctxAnim == 825)
        TurnTowardsPlayer(QuennaStatueBoss_AnimOps.frame(s, 825));

    const auto& ops = QuennaStatueBoss_AnimOps;
    // The switch only fills in these results, and the shared steps after it act on them: a is the
    // anim wanted (-1 for none), noAnim holds back any new anim, and accessCheck says whether a
    // hit on the access target may freeze the statue in this state.
    int32_t a = -1;
    bool noAnim = false;
    bool accessCheck = false;
    // Read before the switch, so each case judges the timer as it stood when the update began,
    // even if a transition sets it to zero.
    const float left = s->ctx.ctxTimer;
    switch (statueState) {
        case kQuennaMovement: {
            QuennaStatueBoss_tick(&attackCooldown);
            a = ChooseWalkAnim();
            const float dx = s->pos.x - walkTarget.x, dz = s->pos.z - walkTarget.z;
            const float d2 = dx * dx + dz * dz;
            // Squared distances: 0.7 units in every phase before 4, and 1.4 units from phase 2. At
            // distance 1.0 a phase 1 statue keeps walking while a phase 2 statue attacks. Phase 4
            // upwards uses fire instead.
            if (phase < 4 && (d2 < 0.49f || (phase >= 2 && d2 < 1.4f * 1.4f))) {
                if (phase < 2) {
                    if (attackCooldown <= 0.0f) {
                        a = phase == 0 ? 816 : 825;
                        attackCooldown = 1.0f;
                        statueState =
                            left > 0.0f ? kQuennaSlamAttack : kQuennaSlamAttackAnimPlaying;
                    }
                } else if (attackCooldown <= 0.0f) {
                    attackCooldown = 1.0f;
                    a = ChooseSwordAnim();
                    // While the walk anim still has time left, no attack anim is stored; the sword
                    // state chooses again when it ends, so the swing follows the player's latest
                    // position.
                    if (left > 0.0f) {
                        statueState = kQuennaSwordAttack;
                    } else {
                        attackAnim = a;
                        statueState = kQuennaSwordAttackAnimPlaying;
                    }
                }
            } else if (phase >= 4) {
                // In the last phase the statue walks while fire goes on and off every 3 seconds.
                // fireOn and its timer both start at 0, so the first pass turns the fire on. The
                // head attack waits until fireTimer and the current walk anim have both run out.
                if (QuennaStatueBoss_tick(&fireTimer) > 0.0f || left > 0.0f) {
                    if (QuennaStatueBoss_tick(&fireToggleTimer) <= 0.0f) {
                        fireOn = !fireOn;
                        fireToggleTimer = 3.0f;
                    }
                    if (fireOn)
                        BreatheFire();
                } else {
                    const int32_t was = statueState;
                    statueState = kQuennaHeadRotateFireAttack;
                    a = 827;
                    if (was == kQuennaMovement) {
                        PlaySound(kQuennaSndQuennaBreath, &s->topPoint);
                        fireTimer = 6.0f;
                    }
                }
            }
            if (statueState == kQuennaMovement) {
                const QoVec pp = player->pos;
                LookAt(&pp);
            }
            accessCheck = true;
            break;
        }
        case kQuennaSlamAttack:
        case kQuennaSlamAttackAnimPlaying:
            a = phase == 0 ? 816 : 825;
            if (left <= 0.0f) {
                statueState = statueState == kQuennaSlamAttack ? kQuennaSlamAttackAnimPlaying
                                                               : kQuennaSlamAttackFinish;
                a = -1;
            }
            if (a != -1 && s->ctx.ctxAnim == a) {
                const bool c0 = ops.keyFramePassed(s, a, 0);
                const bool c1 = ops.keyFramePassed(s, a, 1);
                if (c0 || c1) {
                    // Phase 0 strikes once, at locator 1. Phase 1 strikes twice, at locator 4 on
                    // key 0 and at locator 15 on key 1, so there the state is left on key 1.
                    SlamImpact(phase == 0 ? 1 : (c0 ? 4 : 15));
                    if (phase != 1 || c1)
                        statueState = kQuennaSlamAttackFinish;
                }
                // In phase 0 the access target can still stop the slam until key frame 0; anim 825
                // cannot be stopped this way once it is playing.
                accessCheck = !(PastKeyFrame0(s, a) || a == 825);
            } else {
                accessCheck = true;
            }
            break;
        case kQuennaSlamAttackFinish:
            noAnim = true;
            if (left <= 0.0f) {
                // The count also tells UpdateVashtor which of his two phase 0 slam anims to play.
                ++slamCount;
                CharAnimCtrl_Reset(&s->stateBlock, -1);
                SetState(kQuennaMovement);
            }
            break;
        case kQuennaSwordAttack:
        case kQuennaSwordAttackAnimPlaying:
            if (left <= 0.0f) {
                if (statueState == kQuennaSwordAttack) {
                    statueState = kQuennaSwordAttackAnimPlaying;
                    // Chosen when the previous anim ends and played by the shared step below in
                    // the same update. attackAnim also tells UpdateVashtor and LaunchGroundCracks
                    // which swing it is.
                    attackAnim = ChooseSwordAnim();
                } else {
                    statueState = kQuennaSwordAttackFinish;
                    attackAnim = -1;
                }
            }
            a = attackAnim;
            if (attackAnim != -1 && s->ctx.ctxAnim == attackAnim) {
                const bool c0 = ops.keyFramePassed(s, attackAnim, 0);
                const bool c1 = ops.keyFramePassed(s, attackAnim, 1);
                const bool c2 = ops.keyFramePassed(s, attackAnim, 2);
                // Each key passed sends out cracks, and key 0 adds a slam at locator 18. Phase 2
                // ends on its first key; in phase 3 the state lasts until key 2, so one swing can
                // launch several times.
                if (c0 || c1 || c2) {
                    LaunchGroundCracks(attackAnim == 826);
                    if (c0)
                        SlamImpact(18);
                    if (phase == 2 || c2) {
                        statueState = kQuennaSwordAttackFinish;
                        attackAnim = -1;
                    }
                }
                accessCheck = !(attackAnim != -1 && PastKeyFrame0(s, attackAnim));
            } else {
                accessCheck = true;
            }
            break;
        case kQuennaSwordAttackFinish:
            noAnim = true;
            if (left <= 0.0f) {
                ++swordCount;
                CharAnimCtrl_Reset(&s->stateBlock, -1);
                SetState(kQuennaMovement);
            }
            break;
        case kQuennaHeadRotateFireAttack: {
            a = 827;
            const QoVec pp = player->pos;
            LookAt(&pp);
            // The head turns first; the fire begins at key frame 0 of 827 and continues every
            // frame to the end of the anim.
            if (PastKeyFrame0(s, 827))
                BreatheFire();
            if (left <= 0.0f) {
                a = ChooseWalkAnim();
                CharAnimCtrl_Reset(&s->stateBlock, -1);
                SetState(kQuennaMovement);
            }
            break;
        }
        case kQuennaFreeze:
            // Clears the hit that caused the freeze, so the same hit does not freeze the statue
            // again after it recovers.
            accessTarget->state &= uint16_t(~kBlowUpStateBlown);
            a = 839;
            if (footTeleport) {
                footTeleport->SetActive(1);
                const QoVec at = {footTeleport->position.x, footTeleport->position.y + 0.025f,
                                  footTeleport->position.z};
                DrawPulsingMarkers(worldInfo ? worldInfo : WorldInfo_Current, &at,
                                   footTeleport->angleX, footTeleport->angleY, 1.0f, 1.0f, -1, -1);
            }
            // The freeze runs down only until tamsk starts his teleport. His context is tested as
            // well as his state, because UpdateTamsk runs after this and would raise tamskState
            // too late for this frame.
            if (tamskState < 1 &&
                !(tamsk && QuennaStatueBoss_inContext(tamsk, CharContextId_Teleport))) {
                if (QuennaStatueBoss_tick(&freezeTimer) <= 0.0f) {
                    statueState = kQuennaFreezeRecover;
                    if (footTeleport)
                        footTeleport->SetActive(0);
                }
            } else {
                statueState = kQuennaTamskVashtorFight;
            }
            break;
        case kQuennaFreezeRecover:
            // Lasts a single update: SetState(kQuennaMovement) from here brings the sound and the
            // foot lava.
            noAnim = true;
            SetState(kQuennaMovement);
            break;
        case kQuennaTamskVashtorFight:
            a = 839;
            // State 11 means tamsk has struck vashtor and is jumping off, so the statue is
            // stunned. State 0 means he is back on the ground without having done so, and the
            // statue walks on.
            if (tamskState == 11) {
                a = StunAnim(0);
                statueState = kQuennaStunned;
                // statueState was set directly, so the timer reset and sound of SetState's stunned
                // case are done here by hand.
                s->ctx.ctxTimer = 0.0f;
                PlaySound(kQuennaSndQuennaPowerDown, &s->centre);
            } else if (tamskState == 0) {
                a = ChooseWalkAnim();
                SetState(kQuennaMovement);
            }
            break;
        case kQuennaStunned:
            if (left <= 0.0f) {
                a = StunAnim(1);
                SetState(kQuennaWhipSwitchVulnerable);
            }
            break;
        case kQuennaWhipSwitchVulnerable: {
            const int32_t ph = std::clamp(phase, 0, 4);
            SetLayer(9 + ph, true);
            a = StunAnim(1);
            // Stays true without vashtor, so then only a finished switch or the end of the window
            // closes this state. With him, the player coming within 0.7 units of him closes it
            // too.
            bool far = true;
            if (vashtor) {
                const float dx = vashtor->pos.x - player->pos.x,
                            dz = vashtor->pos.z - player->pos.z;
                far = dx * dx + dz * dz >= 0.7f * 0.7f;
            }
            bool leave = false;
            if (QuennaStatueBoss_tick(&whipWindow) > 0.0f) {
                if (whipSwitchDone[ph]) {
                    PlaySound(kQuennaSndQuennaPain, &s->pos);
                    leave = true;
                } else if (!far) {
                    leave = true;
                }
            } else {
                ShowWhipSwitchVfx(false);
                leave = true;
            }
            if (leave) {
                statueState = kQuennaWaitClimbOn;
                SetLayer(9 + ph, false);
            }
            break;
        }
        case kQuennaWaitClimbOn:
            // Vashtor reaching state 15 makes the statue react. The set for phase 4 upwards has no
            // react anim, so there the statue waits for state 16 or 0 and goes straight to
            // recovery.
            if (vashtorState == 15 && phase < 4) {
                s->ctx.ctxTimer = 0.0f;
                a = StunAnim(3);
                SetState(kQuennaWaitReact);
            } else if (vashtorState == 0 || vashtorState == 16) {
                a = StunAnim(2);
                SetState(kQuennaWhipRecover);
            }
            break;
        case kQuennaWaitReact:
            // Both the react anim and vashtor's climb back have to be over before the statue gets
            // up.
            if (left <= 0.0f && vashtorState == 0) {
                a = StunAnim(2);
                SetState(kQuennaWhipRecover);
            }
            break;
        case kQuennaWhipRecover:
            a = StunAnim(2);
            if (left <= 0.0f) {
                a = ChooseWalkAnim();
                SetState(kQuennaMovement);
            }
            break;
        default:
            break;
    }
    // Placed after the switch so that a hit on the access target overrides whatever the case
    // chose. From the walking and attacking states SetState zeroes the timer, so 839 starts in
    // this same update.
    if (accessCheck && (accessTarget->state & kBlowUpStateBlown)) {
        SetState(kQuennaFreeze);
        a = 839;
    }
    if (!noAnim && a != -1 && s->ctx.ctxTimer <= 0.0f)
        PlayAnim(s, a);
    // Compares with the state at the start of the update, so direct writes to statueState are
    // logged as well, once per update.
    if (statueState != before)
        QuennaStatueBoss_logState(statueState);
    (void)phaseBefore;
}

// ---- The rider ----

void QuennaStatueBoss::UpdateVashtor() {
    GameObject* v = vashtor;
    GameObject* s = bossCharacter;
    if (!v || !s)
        return;
    const auto& ops = QuennaStatueBoss_AnimOps;
    // The anims for being knocked off come in three variants; variant 1 gives 779, 782 and 785.
    // They are refreshed until the climb back begins.
    if (vashtorState < 11) {
        QuennaStatueBoss_setOverride(v, 2, 778 + knockOffVariant);
        QuennaStatueBoss_setOverride(v, 3, 781 + knockOffVariant);
        QuennaStatueBoss_setOverride(v, 4, 784 + knockOffVariant);
    }
    v->areaHitCooldown = kQuennaBossHitCooldown;
    v->charFlags3 |= kQuennaThirdFlagBossImmune;
    // The default is where he already stands, which keeps him lying in place in state 10.
    QoMtx m = v->world;
    int32_t a = -1;
    bool place = true;
    const int32_t climb = phase >= 4 ? 30 : 29;
    const int32_t recoverAnim = phase >= 4 ? 791 : ((phase == 1 || phase == 2) ? 790 : 789);
    switch (vashtorState) {
        case 0:
            Locator(s, 21, &m);
            a = 773;
            // Tamsk passes state 4 at frame 20 of his climb, and that is when vashtor starts to
            // move towards him.
            if (tamskState > 4) {
                vashtorState = 4;
                a = 776;
            }
            if (statueState == kQuennaSlamAttackAnimPlaying) {
                vashtorState = 1;
                // In phase 0 the two slam anims alternate: an even slamCount plays 794, an odd one
                // 793. Later phases use 792.
                a = phase >= 1 ? 792 : ((slamCount & 1) ? 793 : 794);
            } else if (statueState == kQuennaSwordAttackAnimPlaying) {
                vashtorState = 2;
                a = attackAnim == 826 ? 796 : 795;
            } else if (statueState == kQuennaHeadRotateFireAttack) {
                vashtorState = 3;
                a = 797;
            }
            break;
        case 1:
        case 2:
        case 3:
            Locator(s, 21, &m);
            a = v->ctx.ctxAnim;
            if (v->ctx.ctxTimer <= 0.0f) {
                vashtorState = 0;
                a = 773;
            }
            break;
        case 4: {
            QoMtx from, to;
            Locator(s, 21, &from);
            Locator(s, 22, &to);
            const float n = ops.frameCount(v, 776);
            const float f = ops.frame(v, 776);
            // Slides between the two seats in step with the anim: at frame 15 of 30 he is half
            // way. An anim with no frames leaves him at the first seat.
            MtxBlend(&m, &from, &to, n > 0.0f ? std::clamp(f / n, 0.0f, 1.0f) : 0.0f);
            a = 776;
            // The anim is checked too, so a timer run out under an earlier anim does not end the
            // move.
            if (v->ctx.ctxTimer <= 0.0f && v->ctx.ctxAnim == 776)
                vashtorState = 5;
            break;
        }
        case 5:
            Locator(s, 22, &m);
            a = 775;
            // Tamsk in state 9 has waited too long and gets hit; in state 8 his own blow has
            // landed and vashtor is thrown off.
            if (tamskState == 9) {
                vashtorState = 6;
            } else if (tamskState == 8) {
                QuennaStatueBoss_faceAway(v, m);
                CharTypeData* data = v->type ? CharType_Data(v->type) : nullptr;
                // The jump speed sits in the character type's data, so it is lowered just for this
                // one jump and put back straight after Char_ForceJump.
                const float saved = data ? data->jumpSpeed : 0.0f;
                if (data)
                    data->jumpSpeed = 2.5f;
                Char_ForceJump(v, 0, -1);
                if (data)
                    data->jumpSpeed = saved;
                vashtorJumpTarget = vashtorSpotPos;
                vashtorSpinTimer = 0.25f;
                // The offset is negated, so he ends up with his back to the landing point and
                // flies backwards.
                vashtorSpinYaw = int32_t(std::atan2(-(vashtorJumpTarget.x - v->pos.x),
                                                    -(vashtorJumpTarget.z - v->pos.z)) *
                                         kQuennaAngPerRad);
                vashtorState = 9;
                // Placing him would return him to the puppet context and cancel the jump just
                // started.
                place = false;
            }
            break;
        case 6:
            Locator(s, 22, &m);
            a = 777;
            // State 7 is the moment the blow lands; UpdateTamsk, which runs next, throws tamsk off
            // on seeing it.
            if (PastKeyFrame0(v, 777))
                vashtorState = 7;
            break;
        case 7:
            Locator(s, 22, &m);
            a = 777;
            if (v->ctx.ctxTimer <= 0.0f) {
                vashtorState = 8;
                a = 0;
            }
            break;
        case 8: {
            QoMtx from, to;
            Locator(s, 22, &from);
            Locator(s, 21, &to);
            const float n = ops.frameCount(v, 774);
            const float f = ops.frame(v, 774);
            MtxBlend(&m, &from, &to, n > 0.0f ? std::clamp(f / n, 0.0f, 1.0f) : 0.0f);
            a = 774;
            if (v->ctx.ctxTimer <= 0.0f && v->ctx.ctxAnim == 774)
                vashtorState = 0;
            break;
        }
        case 9:
            QuennaStatueBoss_setOverride(v, 1, 787);
            place = false;
            if (QuennaStatueBoss_fly(v, vashtorJumpTarget, &vashtorSpinTimer, 0.25f, vashtorSpinYaw,
                                     true)) {
                // The fly step may have moved him since m was copied at the top, so it is read
                // again before he is pinned where he landed.
                m = v->world;
                a = 787;
                // Advanced after the landing, so vashtor's fall and tamsk's matching strike, 804 +
                // knockOffVariant, use the same variant. The order is 0, 1, 2, then 0 again.
                knockOffVariant = (knockOffVariant + 1) % 3;
                vashtorState = 10;
                place = true;
            }
            break;
        case 10:
            a = 787;
            if (statueState == kQuennaWaitClimbOn) {
                a = 788;
                vashtorState = 11;
            }
            break;
        case 11:
            a = 788;
            if (v->ctx.ctxTimer <= 0.0f && v->ctx.ctxAnim == 788) {
                CharAnimCtrl_Reset(&v->stateBlock, -1);
                // Takes him out of the puppet context so that the big jump can take over.
                v->ctx.contextId = -1;
                QoMtx c;
                Locator(s, climb, &c);
                vashtorClimbTarget = QuennaStatueBoss_pos(c);
                Char_BigJumpTo(v, &vashtorClimbTarget, 0, 1.0f, 1.0f, 0, 1);
                vashtorState = 12;
                place = false;
            }
            break;
        case 12: {
            place = false;
            QoMtx c;
            Locator(s, climb, &c);
            // The locator moves with the statue, so the target point is refreshed on every frame
            // of the jump.
            vashtorClimbTarget = QuennaStatueBoss_pos(c);
            const float dx = v->pos.x - c.m[3][0], dy = v->pos.y - c.m[3][1],
                        dz = v->pos.z - c.m[3][2];
            // Within 0.05 units counts as arrived. A jump that ends by itself is accepted as well,
            // so he cannot get stuck here; the blend that follows covers the remaining distance.
            if (dx * dx + dy * dy + dz * dz <= 0.05f * 0.05f ||
                !QuennaStatueBoss_inContext(v, CharContextId_BigJump)) {
                vashtorBlendFrom = v->world;
                vashtorBlendTimer = 0.21f;
                vashtorState = 13;
            }
            break;
        }
        case 13: {
            QoMtx c;
            Locator(s, climb, &c);
            // Goes from 0 to 1 over 0.21 seconds; with 0.105 left he is half way between where the
            // jump ended and the locator.
            MtxBlend(&m, &vashtorBlendFrom, &c,
                     std::clamp(1.0f - vashtorBlendTimer / 0.21f, 0.0f, 1.0f));
            a = 0;
            if (QuennaStatueBoss_tick(&vashtorBlendTimer) <= 0.0f) {
                a = recoverAnim;
                vashtorState = 14;
            }
            break;
        }
        case 14:
        case 15:
        case 16: {
            Locator(s, climb, &m);
            a = recoverAnim;
            if (v->ctx.ctxAnim == a) {
                // Key 0 of the recovery anim gives state 15 and key 1 gives state 16, both of
                // which the statue watches for. std::max keeps state 16 from falling back to 15
                // while key 0 is still past.
                if (PastKeyFrame0(v, a))
                    vashtorState = std::max(vashtorState, 15);
                const float k1 = ops.keyFrame(v, a, 1);
                if (k1 >= 1.0f && k1 <= ops.frame(v, a))
                    vashtorState = 16;
                if (v->ctx.ctxTimer <= 0.0f) {
                    a = 773;
                    vashtorState = 0;
                }
            }
            break;
        }
        default:
            break;
    }
    if (place)
        PlacePuppet(v, &m, a);
}

// ---- The companion ----

void QuennaStatueBoss::UpdateTamsk() {
    GameObject* t = tamsk;
    GameObject* s = bossCharacter;
    if (!t || !s)
        return;
    const auto& ops = QuennaStatueBoss_AnimOps;
    // The override anims differ by outcome: one set for being thrown off, another for jumping off
    // after his own strike.
    if (tamskState == 9 || tamskState == 10) {
        QuennaStatueBoss_setOverride(t, 2, 801);
        QuennaStatueBoss_setOverride(t, 3, 802);
        QuennaStatueBoss_setOverride(t, 4, 803);
    } else if (tamskState == 8 || tamskState == 11) {
        QuennaStatueBoss_setOverride(t, 2, 807);
        QuennaStatueBoss_setOverride(t, 3, 808);
        QuennaStatueBoss_setOverride(t, 4, 809);
    }
    QuennaStatueBoss_setOverride(t, 5, 799);
    if (tamskState > 0)
        t->areaHitCooldown = 0.25f;
    QoMtx m = t->world;
    int32_t a = -1;
    // Worked out from the state at the start of the update; cases that start or continue a jump
    // clear it, and state 2 sets it when he comes out of the teleport.
    bool place = tamskState >= 3 && tamskState <= 11;
    const QoMtx& sw = s->world;
    switch (tamskState) {
        case 0:
            if (QuennaStatueBoss_inContext(t, CharContextId_Teleport))
                tamskState = 1;
            break;
        case 1:
            if (QuennaStatueBoss_inContext(t, CharContextId_Teleport) && t->ctx.ctxStage == 1)
                tamskState = 2;
            break;
        case 2:
            if (!QuennaStatueBoss_inContext(t, CharContextId_Teleport)) {
                const int32_t n = peekabooCount % 3;
                ++peekabooCount;
                if (n == 0) {
                    tamskTimer = 2.0f;
                    tamskBlendFrom = t->world;
                    a = 800;
                    tamskState = 4;
                } else {
                    tamskAnim = 809 + n;
                    a = tamskAnim;
                    Locator(s, 20, &m);
                    tamskState = 3;
                }
                if (tamskState == 4)
                    m = tamskBlendFrom;
                place = true;
            }
            break;
        case 3:
            Locator(s, 20, &m);
            a = tamskAnim;
            if (t->ctx.ctxTimer <= 0.0f && t->ctx.ctxAnim == tamskAnim) {
                tamskAnim = -1;
                tamskTimer = 2.0f;
                QoMtx h = {};
                // The climb after the anim at locator 20 starts from the head teleport. Without
                // one it starts from locator 20's position, with yaw 0.
                QoMtxSetRotY(&h, headTeleport ? headTeleport->angleY : 0);
                if (headTeleport) {
                    h.m[3][0] = headTeleport->position.x;
                    h.m[3][1] = headTeleport->position.y;
                    h.m[3][2] = headTeleport->position.z;
                } else {
                    h.m[3][0] = m.m[3][0];
                    h.m[3][1] = m.m[3][1];
                    h.m[3][2] = m.m[3][2];
                }
                h.m[3][3] = 1.0f;
                tamskBlendFrom = h;
                a = 800;
                tamskState = 4;
            }
            break;
        case 4:
        case 5: {
            QoMtx to;
            Locator(s, 23, &to);
            const float n = ops.frameCount(t, 800);
            const float f = ops.frame(t, 800);
            MtxBlend(&m, &tamskBlendFrom, &to, n > 0.0f ? std::clamp(f / n, 0.0f, 1.0f) : 0.0f);
            a = 800;
            if (t->ctx.ctxAnim == 800) {
                // Reaching frame 20 is what sets vashtor moving, through tamskState > 4; the blend
                // itself is the same in both states.
                if (f >= 20.0f)
                    tamskState = 5;
                if (t->ctx.ctxTimer <= 0.0f)
                    tamskState = 6;
            }
            break;
        }
        case 6:
            Locator(s, 23, &m);
            a = 798;
            // The 2 seconds are set when the climb begins but run down only here. A press in time
            // starts his strike; otherwise, or with no input attached, he goes to state 9 and
            // vashtor hits him.
            if (QuennaStatueBoss_tick(&tamskTimer) <= 0.0f) {
                tamskState = 9;
            } else if (t->input && (t->input->pressed & 0x80)) {
                a = 804 + knockOffVariant;
                tamskState = 7;
            }
            break;
        case 7:
            Locator(s, 23, &m);
            a = 804 + knockOffVariant;
            // State 8 lasts from key frame 0 to the end of the anim, so vashtor, updated before
            // tamsk, sees it on the following frame.
            if (PastKeyFrame0(t, a))
                tamskState = 8;
            break;
        case 8:
            Locator(s, 23, &m);
            a = 804 + knockOffVariant;
            if (t->ctx.ctxTimer <= 0.0f && t->ctx.ctxAnim == a) {
                QuennaStatueBoss_faceAway(t, m);
                t->ctx.contextId = -1;
                Char_ForceJump(t, 0, -1);
                // Lands 2 units along the statue's negated third row, and from phase 4 another
                // half unit along its negated first row. With the statue unrotated at the origin
                // that is (0, 0, -2) or (-0.5, 0, -2).
                tamskJumpTarget = {sw.m[3][0] - 2.0f * sw.m[2][0], sw.m[3][1] - 2.0f * sw.m[2][1],
                                   sw.m[3][2] - 2.0f * sw.m[2][2], 1.0f};
                if (phase >= 4) {
                    tamskJumpTarget.x -= 0.5f * sw.m[0][0];
                    tamskJumpTarget.y -= 0.5f * sw.m[0][1];
                    tamskJumpTarget.z -= 0.5f * sw.m[0][2];
                }
                tamskState = 11;
                place = false;
            }
            break;
        case 9:
            Locator(s, 23, &m);
            a = 798;
            if (vashtorState == 7) {
                // Paid once, because the state changes to 10 in the same step.
                Char_LoseHearts(t, 2);
                QuennaStatueBoss_faceAway(t, m);
                t->ctx.contextId = -1;
                Char_ForceJump(t, 0, -1);
                // The same 2 units out, but 0.7 to the positive side of the first row: (0.7, 0,
                // -2) for an unrotated statue at the origin.
                tamskJumpTarget = {sw.m[3][0] - 2.0f * sw.m[2][0] + 0.7f * sw.m[0][0],
                                   sw.m[3][1] - 2.0f * sw.m[2][1] + 0.7f * sw.m[0][1],
                                   sw.m[3][2] - 2.0f * sw.m[2][2] + 0.7f * sw.m[0][2], 1.0f};
                tamskSpinTimer = 0.75f;
                tamskSpinYaw = int32_t(std::atan2(sw.m[2][0], sw.m[2][2]) * kQuennaAngPerRad);
                tamskState = 10;
                place = false;
            }
            break;
        case 10:
            place = false;
            if (QuennaStatueBoss_fly(t, tamskJumpTarget, &tamskSpinTimer, 0.75f, tamskSpinYaw,
                                     true))
                tamskState = 12;
            break;
        case 11:
            place = false;
            // Keeps him turned the way the statue faces for the whole flight, which is why the fly
            // step is called without a spin.
            QuennaStatueBoss_faceAway(t, sw);
            if (QuennaStatueBoss_inContext(t, CharContextId_Jump))
                t->lookTarget = &s->pos;
            if (QuennaStatueBoss_fly(t, tamskJumpTarget, &tamskSpinTimer, 0.75f, 0, false))
                tamskState = 12;
            break;
        case 12:
            CharAnimCtrl_Reset(&t->stateBlock, -1);
            // The look target points into the statue's own position, so it is dropped as soon as
            // the jump is over.
            t->lookTarget = nullptr;
            // Back to 0, which a statue still in the fight state reads as the end of the fight.
            tamskState = 0;
            break;
        default:
            break;
    }
    if (place)
        PlacePuppet(t, &m, a);
}

void QuennaStatueBossResetForTests() {
    // Restores the shared record and the anim table; existing bosses are not touched.
    QuennaStatue_Record = {};
    QuennaStatueAnimOpsReset();
}
