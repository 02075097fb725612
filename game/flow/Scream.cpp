#include "game/flow/Scream.h"

#include "davade/pc/qoframetime.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qorand.h"
#include "davade/qomath/qovec.h"
#include "davade/qomath/qoxform.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "game/builder/BuilderCameraSeams.h"
#include "game/characters/CharAnimPlayer.h"
#include "game/characters/CharHelpers.h"
#include "game/characters/CharHits.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharRecords.h"
#include "game/characters/CharStateSeams.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharacterSeams.h"
#include "game/characters/Cheats.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/GameCamera.h"
#include "game/flow/GameHooks.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/BlowUp.h"
#include "game/gizmokinds/flocks/Flocks.h"
#include "game/gizmos/ItemHookSlots.h"
#include "game/hud/HintSystem.h"
#include "game/maths/controlyaw.h"
#include "game/maths/gamemaths.h"

#include <cfloat>
#include <cstdlib>

constinit ScreamSettings Scream_Settings;
constinit ScreamBatSlot ScreamBats_Slots[kScreamBatSlots] = {};

namespace {

constexpr float kScreamHoldStart = 0.3f;    // the hold timer at the start
constexpr float kScreamHoldRefresh = 0.2f;  // ... kept up to this while the button is held
constexpr float kScreamRecordLength = 4.8f;
constexpr float kScreamKnockAfter = 0.5f;
constexpr float kScreamTurnRate = 8192.0f;  // angle units a second: the turning animation
constexpr float kScreamHitRate = 5.0f;      // knocks a second while something is in reach
constexpr uint32_t kScreamHitKind = 0x40000;
constexpr int32_t kScreamFacingAngle = 23119;  // its sine (about 0.7987) is the least facing dot
constexpr float kScreamCharReach = 1.1f;
constexpr float kScreamCharReachSq = 1.21f;
constexpr float kScreamObjectReach = 0.6f;
constexpr float kScreamObjectReachSq = 0.36f;
constexpr int32_t kScreamMaxCharCandidates = 64;
constexpr int32_t kScreamMaxObjectCandidates = 256;
constexpr int32_t kScreamBreakRumbleTicks = 2;
// Characters a scream may knock: flag 1 and the visible flag; their state's
// row has none of these bits in its first flag word and not this one in its
// second.
constexpr uint32_t kScreamKnockFlags = 0x1 | kCharFlagVisible;
constexpr uint32_t kScreamRowNoKnock = 0x32008000;
constexpr uint32_t kScreamRow2NoKnock = 0x10;
constexpr uint8_t kScreamHitExcluded = 0x02;  // hitExclusion bit: hits pass it by
constexpr uint8_t kScreamNoHandOver = 255;

constexpr float kBatsNoBest = 1e9f;
constexpr float kBatsHeightOffset = 0.8f;
constexpr float kBatsSpeed = 3.0f;
// The bats' speed spread: the lowest and highest speed as factors of their
// speed, at the level start and on a release.
constexpr float kBatsSpread[2] = {0.5f, 1.5f};
constexpr float kBatsReleaseSpread[2] = {0.1f, 0.5f};
constexpr float kBatsBoundsRadius = 20.0f;
// The flock's state bits the bats' own code sets.
constexpr uint16_t kBatsStateBits = kFlockVisible | kFlockActive | kFlockTriggered | kFlockFinished;
constexpr float kBatsHomeRaise = 0.1f;    // the home point above the camera's eye
constexpr float kBatsReturnRaise = 1.0f;  // the way back: above the eye
constexpr float kBatsFirstHit = 2.0f;     // seconds from a release or a new scream to the first hit
constexpr float kBatsHitInterval = 1.0f;
constexpr float kBatsNearSq = 0.25f;  // a character this near stops the chase's search
constexpr float kBatsIdleAfter = 2.0f;
constexpr float kBatsCentreRate = 1.0f;
constexpr int32_t kBatsSkippedState = 87;
constexpr uint32_t kBatsBodyFlag = 0x1;

const PadInput* Scream_pad(const GameObject* c) { return static_cast<const PadInput*>(c->control); }

bool Scream_recordMayScream(const GameObject* c) {
    const CharTypeData* data = CharType_Data(c->type);
    return data && (data->flagWords[1] & kCharRecordScream) != 0;
}

bool Scream_holdsScreamItem(const GameObject* c) {
    const ItemInstance* item = static_cast<const ItemInstance*>(c->heldObject);
    return item && item->kind && (item->kind->flags & kItemKindScream) != 0;
}

bool Scream_knockable(const GameObject* c) {
    return (c->charFlags & kScreamKnockFlags) == kScreamKnockFlags && !c->removing &&
           !(c->hitExclusion & kScreamHitExcluded) && c->handOver == kScreamNoHandOver &&
           !c->attachedTo && c->active &&
           !(CharState_RowFlags(c->ctx.contextId) & kScreamRowNoKnock) &&
           !(CharState_RowFlags2(c->ctx.contextId) & kScreamRow2NoKnock);
}

bool Scream_batsMaySeek(const GameObject* c) {
    return (c->charFlags & kCharFlagVisible) && !c->removing && c->shown &&
           c->handOver == kScreamNoHandOver && (c->bodyFlags & kBatsBodyFlag);
}

bool Scream_batsMayChase(const GameObject* c) {
    return Scream_batsMaySeek(c) && !(c->hitExclusion & kScreamHitExcluded);
}

// Whether the point lies in the box of half-size `reach` round the screamer
// and, when aimed, within `reach` (squared: reachSq) and in front of it.
bool Scream_inReach(const GameObject* screamer, const QoVec& facing, const QoVec& p, float reach,
                    float reachSq, bool aimed) {
    QoVec d;
    QoVecSub(&d, &p, &screamer->pos);
    if (std::abs(d.x) > reach || std::abs(d.y) > reach || std::abs(d.z) > reach)
        return false;
    if (!aimed)
        return true;
    if (QoVecMagSqr(&d) > reachSq)
        return false;
    QoVec n;
    QoVecNorm(&n, &d);
    return QoVecDot(&n, &facing) >= QoSinAng(kScreamFacingAngle);
}

// One of n candidates, drawn with the game's generator.
int32_t Scream_pick(int32_t n) {
    const int32_t i = Rand16() / (65535 / n + 1);
    return i < n ? i : n - 1;
}

// The victim turns to face the screamer.
void Scream_faceScreamer(GameObject* victim, const GameObject* screamer) {
    const uint16_t yaw =
        uint16_t(QoATan2Ang(screamer->pos.x - victim->pos.x, screamer->pos.z - victim->pos.z));
    victim->heading = yaw;
    victim->targetHeading = yaw;
    if (!(victim->modeFlags & kModeFlagHeadingLocked))
        victim->heading2 = yaw;
}

// The point raised by `up`.
QoVec Scream_raised(const QoVec& p, float up) { return {p.x, p.y + up, p.z}; }

// The camera's eye raised and moved along x by a random amount in -1..1.
QoVec Scream_besideEye(float up) {
    QoVec p = Scream_raised(GameCam_Main.eye, up);
    p.x += QoRandFloat() * 2.0f - 1.0f;
    return p;
}

void Scream_hit(GameObject* screamer, GameObject* victim) {
    if (Char_TakeHit(screamer, victim, 0.0f, kScreamHitKind, 0, 1))
        Scream_faceScreamer(victim, screamer);
}

// With "CHEAT_SONAR_DISABLE" on, a character in reach is knocked at
// random moments. The screamer is never its own candidate.
void Scream_knockCharacters(GameObject* c, const QoVec& facing, bool aimed) {
    if (!Cheats_IsActiveByName("CHEAT_SONAR_DISABLE") || !GameObjects)
        return;
    GameObject* candidates[kScreamMaxCharCandidates];
    int32_t n = 0;
    for (int32_t i = 0; i < NumGameObjects && n < kScreamMaxCharCandidates; ++i) {
        GameObject* o = &GameObjects[i];
        if (o != c && Scream_knockable(o) &&
            Scream_inReach(c, facing, o->pos, kScreamCharReach, kScreamCharReachSq, aimed))
            candidates[n++] = o;
    }
    if (n > 0 && RandomEventCount(kScreamHitRate, GameFrameTime) >= 1)
        Scream_hit(c, candidates[Scream_pick(n)]);
}

// Breakable objects in reach break at random moments.
void Scream_breakObjects(WorldInfo* world, GameObject* c, const QoVec& facing, bool aimed) {
    BlowUpManager* manager = BlowUps_GetManager(world ? world : WorldInfo_Current);
    if (!manager)
        return;
    BlowUp* candidates[kScreamMaxObjectCandidates];
    int32_t n = 0;
    for (auto* node = manager->activeList.Head(); node && n < kScreamMaxObjectCandidates;
         node = BlowUp_NextTarget(node)) {
        BlowUp* o = BlowUp_From(node->value);
        // Sonar objects break to a scream.
        if (o && o->IsStanding() && (o->Flags() & kBlowUpSonar) &&
            Scream_inReach(c, facing, o->position, kScreamObjectReach, kScreamObjectReachSq, aimed))
            candidates[n++] = o;
    }
    if (n == 0 || RandomEventCount(kScreamHitRate, GameFrameTime) < 1)
        return;
    candidates[Scream_pick(n)]->Hit(world);
    Rumble_PadForTicks(Char_RumblePad(c), kScreamBreakRumbleTicks);
    if (c->charFlags & kCharFlagPlayerControlled)
        Hint_Show(Scream_Settings.brokenHint);
}

void Scream_start(GameObject* c) {
    c->ctx.contextId = kCharStateSonar;
    CharAnimCtrl_Reset(&c->stateBlock, kCharStateSonar);
    const ScreamSettings& s = Scream_Settings;
    const bool hasLong = s.longAnim >= 0 && CharModel_HasAnim(c->model, s.longAnim);
    c->screamBaseAnim = int16_t(hasLong ? s.longAnim : s.defaultAnim);
    c->screamAnim = c->screamBaseAnim;
    c->screamAnimMode = hasLong ? 2 : 1;
    c->screamTime = 0.0f;
    c->screamHold = kScreamHoldStart;
    c->screamLength = Scream_recordMayScream(c) ? kScreamRecordLength : 0.0f;
    if (Cheats_IsActiveByName("CHEAT_SONARBATS"))
        ScreamBats_Release(c);
}

void Scream_end(GameObject* c) {
    c->ctx.contextId = kCharStateNone;
    CharAnimCtrl_Reset(&c->stateBlock, kCharStateNone);
}

// One character's scream frame: the start, or the animation, sound,
// timers and knocks while it screams (or is made to).
void Scream_character(WorldInfo* world, GameObject* c) {
    const bool forced = (c->actionFlags & kCharActionForcedScream) != 0;
    const PadInput* pad = Scream_pad(c);
    const uint32_t button = Scream_Settings.button;
    if (c->ctx.contextId != kCharStateSonar && !forced) {
        if (Builder_ModeWord() != 1 && c->active && Char_InHoldingState(c) && pad &&
            (pad->pressed & button))
            Scream_start(c);
        return;
    }

    c->screamAnim = c->screamBaseAnim;
    if (c->screamAnimMode == 1 && CharModel_HasAnim(c->model, kScreamTurnAnim) &&
        GameFrameTime > 0.0f &&
        float(std::abs(AngleDiff16(c->heading, c->targetHeading))) / GameFrameTime >
            kScreamTurnRate)
        c->screamAnim = kScreamTurnAnim;
    if (!forced && CharModel_HasAnim(c->model, c->screamAnim) &&
        !CharAnimPlayer_GetFramePtr(&c->anim, c->screamAnim, 1, 0))
        return;

    Sfx_Play(kScreamSfx, &c->pos, 0);
    if (!forced)
        c->screamTime += GameFrameTime;

    if (c->screamHold < kScreamHoldRefresh && pad && (pad->held & button))
        c->screamHold = kScreamHoldRefresh;
    c->screamHold -= GameFrameTime;
    // The frame that ends the scream still knocks.
    if ((c->screamHold <= 0.0f && !forced) ||
        (c->screamLength > 0.0f && c->screamTime > c->screamLength))
        Scream_end(c);

    if (c->screamTime < kScreamKnockAfter && !forced)
        return;
    const QoVec ahead = {0.0f, 0.0f, 1.0f};
    QoVec facing;
    QoVecRotateY(&facing, &ahead, c->heading);
    const bool aimed = GameIds.words[0] != 0 && !Cheats_IsActiveByName("CHEAT_AREA_EFFECT");
    Scream_knockCharacters(c, facing, aimed);
    Scream_breakObjects(world, c, facing, aimed);
}

// The frame (QoFrameCount) whose bat step has run; every screamer's update
// calls for it, and the slots step once.
constinit uint32_t Scream_batsSteppedFrame = 0;
constinit bool Scream_batsStepped = false;

// The frame of every bat slot that has a flock, once per frame.
void Scream_batsFrame() {
    if (Scream_batsStepped && Scream_batsSteppedFrame == QoFrameCount)
        return;
    Scream_batsStepped = true;
    Scream_batsSteppedFrame = QoFrameCount;
    for (ScreamBatSlot& slot : ScreamBats_Slots) {
        if (!slot.flock)
            continue;
        if (slot.state == kScreamBatsSeeking)
            ScreamBats_Seek(&slot);
        else if (slot.state == kScreamBatsChasing || slot.state == kScreamBatsReturning)
            ScreamBats_Update(&slot);
    }
}

// A creature's heading: the angle of its direction from +z in the ground
// plane, growing toward +x (0 to 2 pi).
float Scream_creatureYaw(const QoVec& d) {
    const float across = QoSqrt(d.x * d.x + d.z * d.z);
    if (!(across > 0.0f))
        return 0.0f;
    const float a = QoACosf(d.z / across);
    return d.x < 0.0f ? 2.0f * kQoPi - a : a;
}

bool Scream_inSightOfHome(const QoVec& home, const QoVec& p) {
    QoVec disp;
    QoVecSub(&disp, &p, &home);
    return WorldRayCast(&home, &disp, 0.0f, nullptr, 0, 0xFFFF) == kWorldRayMiss;
}

}  // namespace

int32_t ScreamHint_Test() {
    const int32_t skip = Scream_Settings.hintSkipState;
    for (const GameObject* c : PlayerCharacters) {
        if (!c || !(c->charFlags & kCharFlagPlayerControlled) || c->attachedTo ||
            (skip != -1 && c->ctx.contextId == skip))
            continue;
        if (Scream_recordMayScream(c) || Scream_holdsScreamItem(c))
            return 1;
    }
    return 0;
}

void Scream_Update(WorldInfo* world, GameObject* character) {
    if (character)
        Scream_character(world, character);
    Scream_batsFrame();
}

int32_t Scream_Steer(GameObject* character) {
    if (!character)
        return 1;
    const PadInput* pad = Scream_pad(character);
    if (GameIds.words[1] && !Cheats_IsActiveByName("CHEAT_AREA_EFFECT") && pad &&
        pad->stickMag > 0.0f && !(character->modeFlags & kModeFlagHeadingLocked))
        character->targetHeading = uint16_t(ControlAngleToWorldYaw(character, pad));
    // Half a turn a second at most.
    CharTurnAtRate(character, character->targetHeading, 2.0f);
    return 1;
}

// ---- Bats ----------------------------------------------------------------------

void ScreamBats_LevelStart(WorldInfo* world) {
    for (ScreamBatSlot& slot : ScreamBats_Slots)
        slot = ScreamBatSlot{};
    const int32_t players = Player2_Active ? 2 : 1;
    for (int32_t i = 0; i < players && i < kScreamBatSlots; ++i) {
        ScreamBatSlot& slot = ScreamBats_Slots[i];
        slot.flock = Flock_AddDynamic(world, kScreamBatMembers);
        FlockRecord* f = slot.flock;
        if (!f)
            continue;
        slot.state = kScreamBatsIdle;
        slot.screamer = nullptr;
        slot.timer = 0.0f;
        f->state &= uint16_t(~kBatsStateBits);
        f->flags = kFlockFlying | kFlockFlocking | kFlockSphere;
        f->speed = kBatsSpeed;
        f->minSpeedFactor = kBatsSpread[0];
        f->maxSpeedFactor = kBatsSpread[1];
        if (Flock_FindExtraSpecialSpeed(world, &f->modelSpecial, &f->animSpeed, "Bat_Special"))
            f->flags |= kFlockModelSpecial;
        f->boundsRadius = kBatsBoundsRadius;
    }
}

void ScreamBats_Release(GameObject* character) {
    if (!character)
        return;
    ScreamBatSlot* slot = nullptr;
    for (ScreamBatSlot& s : ScreamBats_Slots) {
        if (!s.flock)
            return;
        if (s.screamer == character && (s.flock->state & kFlockActive))
            return;
        if (!s.screamer) {
            slot = &s;
            break;
        }
    }
    if (!slot)
        return;
    slot->state = kScreamBatsSeeking;
    slot->scanIndex = 0;
    slot->timer = 0.0f;
    slot->countdown = kBatsFirstHit;
    slot->bestDistSq = kBatsNoBest;
    slot->screamer = character;
    slot->home = Scream_besideEye(kBatsHomeRaise);
    FlockRecord* f = slot->flock;
    f->centre = slot->home;
    f->minSpeedFactor = kBatsReleaseSpread[0];
    f->maxSpeedFactor = kBatsReleaseSpread[1];
    for (int32_t k = 0; f->creatures && k < f->creatureCount; ++k) {
        FlockCreature& m = f->creatures[k];
        m = FlockCreature{};
        m.position = slot->home;
        m.heading.x = QoRandFloat() * 2.0f - 1.0f;
        m.heading.y = QoRandFloat() * 2.0f - 1.0f;
        m.heading.z = QoRandFloat() * 2.0f - 1.0f;
        m.yaw = Scream_creatureYaw(m.heading);
        QoVecNormMag(&m.heading, &m.heading);
        m.speed = f->speed;
    }
}

// The screamer is a candidate like any other: when it passes the test it
// is the best one (at distance 0), and the bats fly to it.
void ScreamBats_Seek(ScreamBatSlot* slot) {
    if (!slot || !slot->flock || !slot->screamer)
        return;
    const GameObject* screamer = slot->screamer;
    const int32_t count = GameObjects ? NumGameObjects : 0;
    while (slot->scanIndex < count) {
        const GameObject* o = &GameObjects[slot->scanIndex];
        ++slot->scanIndex;
        if (!Scream_batsMaySeek(o))
            continue;
        const float d = QoVecDistSqrOnly(&o->pos, &screamer->pos);
        if (d < slot->bestDistSq && Scream_inSightOfHome(slot->home, o->pos)) {
            slot->bestDistSq = d;
            slot->target = o->pos;
            if (slot->scanIndex < count)
                return;
            break;
        }
    }
    if (slot->bestDistSq == kBatsNoBest)
        slot->target = screamer->pos;
    ScreamBats_Launch(slot);
}

void ScreamBats_Launch(ScreamBatSlot* slot) {
    if (!slot || !slot->flock)
        return;
    FlockRecord* f = slot->flock;
    slot->state = kScreamBatsChasing;
    f->state =
        uint16_t((f->state & ~kFlockFinished) | kFlockVisible | kFlockActive | kFlockTriggered);
    f->position = Scream_raised(slot->target, kBatsHeightOffset);
    f->centre = slot->home;
}

// The screamer itself is never chased.
void ScreamBats_Update(ScreamBatSlot* slot) {
    if (!slot || !slot->flock || !(slot->flock->state & kFlockActive) || !slot->screamer ||
        (slot->state != kScreamBatsChasing && slot->state != kScreamBatsReturning))
        return;
    FlockRecord* f = slot->flock;
    GameObject* screamer = slot->screamer;
    slot->timer += GameFrameTime;
    if (slot->state == kScreamBatsChasing) {
        if (screamer->ctx.contextId != kCharStateSonar) {
            slot->state = kScreamBatsReturning;
            slot->timer = 0.0f;
            f->position = Scream_besideEye(kBatsReturnRaise);
            return;
        }
        slot->countdown -= GameFrameTime;
        GameObject* nearest = nullptr;
        float best = FLT_MAX;
        for (int32_t i = 0; GameObjects && i < NumGameObjects; ++i) {
            GameObject* o = &GameObjects[i];
            if (o == screamer || !Scream_batsMayChase(o) || o->ctx.contextId == kBatsSkippedState)
                continue;
            const float d = QoVecDistSqrOnly(&o->pos, &f->centre);
            if (d < kBatsNearSq && slot->countdown > 0.0f) {
                nearest = o;
                break;
            }
            if (d < best) {
                best = d;
                nearest = o;
            }
        }
        if (nearest) {
            f->position = Scream_raised(nearest->pos, kBatsHeightOffset);
            if (slot->countdown < 0.0f) {
                slot->countdown = kBatsHitInterval;
                Scream_hit(screamer, nearest);
            }
        } else {
            f->position = Scream_raised(screamer->pos, kBatsHeightOffset);
        }
    } else {
        if (screamer->ctx.contextId == kCharStateSonar) {
            slot->state = kScreamBatsChasing;
            slot->countdown = kBatsFirstHit;
            return;
        }
        if (slot->timer > kBatsIdleAfter) {
            slot->state = kScreamBatsIdle;
            slot->screamer = nullptr;
            f->state = uint16_t((f->state & ~(kFlockVisible | kFlockActive)) | kFlockFinished);
            return;
        }
    }
    VecLerpFrameScaled(&f->centre, &f->centre, &f->position, kBatsCentreRate);
}

void ScreamResetForTests() {
    Scream_Settings = ScreamSettings{};
    Scream_batsStepped = false;
    for (ScreamBatSlot& slot : ScreamBats_Slots)
        slot = ScreamBatSlot{};
}
