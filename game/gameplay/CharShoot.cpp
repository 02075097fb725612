#include "game/gameplay/CharShoot.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Effects/FlyingParts.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "game/ai/GameGizTypes.h"
#include "game/characters/CharAbilityStandIns.h"
#include "game/characters/CharAnimPlayer.h"
#include "game/characters/CharAnimTable.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharHelpers.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharPlacement.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/GameObjects.h"
#include "game/characters/gameobject.h"
#include "game/cutscenes/CutsceneList.h"
#include "game/flow/CameraRecords.h"
#include "game/flow/gameflow.h"
#include "game/gameplay/BoltTypes.h"
#include "game/gameplay/Bolts.h"
#include "game/gizmokinds/BlowUp.h"
#include "game/gizmos/WareGizmo.h"
#include "game/gizmos/WareTote.h"
#include "game/gizmos/Wares.h"
#include "game/hud/ControlDir.h"
#include "game/hud/GameMessages.h"
#include "game/hud/PartTargets.h"
#include "game/interactions/GameSfx.h"
#include "game/interactions/Rumble.h"
#include "game/maths/gamegeom.h"
#include "game/maths/gamemaths.h"
#include "game/progress/BoltAssist.h"
#include "game/progress/GameplayLookups.h"
#include "physics/collision/geom.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr float kCharShootTwoPi = 6.28318530718f;
constexpr uint16_t kCharShootCone = 0x2AAA;    // 60 degrees
constexpr uint16_t kCharShootNarrow = 0x2000;  // 45 degrees
constexpr float kCharShootChargeTime = 1.0f;
constexpr float kCharShootFixedRefire = 0.25f;
constexpr float kCharShootLockTime = 1.0f;
constexpr float kCharShootInaccuracyDegrees = 30.0f;
constexpr float kCharShootFlashDefault = 0.1f;
constexpr int32_t kCharShootSounds = 8;
constexpr int32_t kCharShootPoints = 5;
constexpr float kCharShootAimDx = 0.1f;  // the reticle's window on screen
constexpr float kCharShootAimDy = 0.2f;
constexpr float kCharShootAimLimit = 10000.0f;
constexpr uint32_t kCharShootF1NoShoot = 1u << 14;  // flag word 1: "no_shoot"
constexpr int32_t kCharShootRefusedSound = 71;      // "menu_noentry"
// The share of the shoot anim in which a new shot waits.
constexpr float kCharShootBusyFrom = 0.2f;
constexpr float kCharShootBusyTo = 0.666f;

bool CharShoot_alive(const GameObject* c) { return c && c->health > 0; }
bool CharShoot_live(const GameObject* c) {
    return c && (c->charFlags & kCharFlagInUse) && (c->charFlags & kCharFlagActive);
}

float CharShoot_range(const BoltType* t) {
    float speed = 0.0f, duration = 0.0f;
    Bolts_GetOverrides(&speed, &duration);
    if (speed != 0.0f && duration != 0.0f)
        return speed * duration;
    return t ? t->speed * t->lifeTime : 0.0f;
}

// An enemy of the shooter: players shoot at computer characters and
// computer characters at players.
bool CharShoot_enemy(const GameObject* shooter, const GameObject* c) {
    return c != shooter && CharShoot_live(c) && CharShoot_alive(c) &&
           leap::IsPlayer(c) != leap::IsPlayer(shooter) && !(c->charFlags & kCharFlagHidden);
}

// The nearest enemy within the range whose direction lies within half the
// cone of the yaw.
GameObject* CharShoot_findInCone(GameObject* shooter, uint16_t yaw, uint16_t cone, float range) {
    GameObject* best = nullptr;
    float bestD2 = range * range;
    for (int32_t i = 0; GameObjects && i < NumGameObjects; ++i) {
        GameObject* c = &GameObjects[i];
        if (!CharShoot_enemy(shooter, c))
            continue;
        const float dx = c->pos.x - shooter->pos.x, dz = c->pos.z - shooter->pos.z;
        const float d2 = dx * dx + dz * dz;
        if (!(d2 < bestD2))
            continue;
        const int32_t to = int32_t(std::atan2(dx, dz) * (65536.0f / kCharShootTwoPi)) & 0xFFFF;
        const int16_t off = int16_t(uint16_t(to - yaw));
        if (std::abs(int32_t(off)) > cone / 2)
            continue;
        best = c;
        bestD2 = d2;
    }
    return best;
}

uint16_t CharShoot_aim(GameObject* c, QoVec* dir, const BoltType* t) {
    if (BoltSys_Current && BoltSys_Current->aim)
        return BoltSys_Current->aim(c, dir, t);
    return Bolt_DefaultAim(c, dir, t);
}

void CharShoot_muzzle(GameObject* c, QoVec* out) {
    if (BoltSys_Current && BoltSys_Current->muzzle)
        BoltSys_Current->muzzle(c, out);
    else
        Bolt_DefaultMuzzle(c, out);
}

// A flung bolt leaves along the direction's heading, raised by 10 or 20
// degrees; a computer character with a locked target raises it by that
// much times half the distance to the target, at most twice, for types that
// may adjust the angle.
QoVec CharShoot_flung(const GameObject* c, const BoltType* t, const QoVec& from, const QoVec& dir) {
    float degrees = (t->flags & kBoltFlagFlung20) ? 20.0f : 10.0f;
    const GameObject* locked = c->lockedTarget;
    if ((t->flags & kBoltFlagAdjustFlung) && locked && !leap::IsPlayer(c)) {
        const float dx = locked->pos.x - from.x, dy = locked->pos.y - from.y,
                    dz = locked->pos.z - from.z;
        degrees *= std::fmin(2.0f, 0.5f * std::sqrt(dx * dx + dy * dy + dz * dz));
    }
    const float across = std::sqrt(dir.x * dir.x + dir.z * dir.z);
    const float pitch = degrees * (kCharShootTwoPi / 360.0f);
    const float sx = across > 0.0f ? dir.x / across : 0.0f;
    const float sz = across > 0.0f ? dir.z / across : 1.0f;
    return {sx * std::cos(pitch), std::sin(pitch), sz * std::cos(pitch)};
}

// Without a character to shoot at, a shootable gizmo along the aim within
// the range, else a shootable flying part, becomes the shoot target.
// Neither is looked for by types that aim only at bosses or pass through
// everything. True when one was found.
bool CharShoot_findObjectTarget(GameObject* c, const BoltType* t, int32_t type, const QoVec& dir,
                                float range) {
    if (!t || (t->flags2 & kBoltFlag2OnlyBosses) || (t->flags & kBoltFlagNoCollide))
        return false;
    QoVec muzzle;
    CharShoot_muzzle(c, &muzzle);
    const float reachSqr = range * range;
    WorldInfo* w = WorldInfo_Current;
    if (w && Gizmos_FindRayTarget(w->gizmos, w, c, &muzzle, &dir, range, reachSqr, 1, 0, type)) {
        // The gizmo search leaves its answer in the aim target; the shot
        // flies at it.
        c->shootTargetPoint = c->aimTargetPoint;
        c->shootTargetVelocity = {};
        return true;
    }
    FlyingPart* part = Parts_FindTarget(c, &muzzle, &dir, range, reachSqr, 1, type);
    if (!part)
        return false;
    c->shootTargetPoint = Parts_Position(part);
    c->shootTargetVelocity = part->velocity;
    c->controlFlags2 |= kCharControl2Aim;
    c->aimTargetObject = part;
    return true;
}

uint16_t CharShoot_yawTo(const GameObject* from, const QoVec& to) {
    return uint16_t(
        int32_t(std::atan2(to.x - from->pos.x, to.z - from->pos.z) * (65536.0f / kCharShootTwoPi)) &
        0xFFFF);
}

// Enters the shoot state with the animation and begins the shot: one frame
// when the animation's first key frame marks the firing moment, else three.
void CharShoot_enterShot(GameObject* c, int32_t type, int32_t anim) {
    leap::Enter(c, CharContextId_Shoot);
    c->ctx.ctxAnim = int16_t(anim);
    c->ctx.ctxTimer = leap::AnimLength(c, anim);
    Character_BeginShoot(c, type, CharAnim_GetKeyFrame(c->model, anim, 0) > 1.0f ? 1 : 3, -1);
    ++c->shotsStarted;
}

// The yaw turn of a shot to the side or behind (the animation's row flags).
uint16_t CharShoot_animTurn(int32_t anim) {
    const uint32_t f = CharAnimTable_RowFlags(anim);
    if (f & kAnimRowShotLeft)
        return 0x4000;
    if (f & kAnimRowShotRight)
        return 0xC000;
    if (f & kAnimRowShotBack)
        return 0x8000;
    return 0;
}

// The states in which no aimed shot starts: held, hit, hanging or climbing.
bool CharShoot_noShootState(const GameObject* c) {
    const int32_t ids[] = {CharContextId_Frozen,  CharContextId_Stunned,     CharContextId_TakeHit,
                           CharContextId_Grabbed, CharContextId_Deactivated, CharContextId_Ladder,
                           CharContextId_Hang,    CharContextId_Climb,       CharContextId_Ledge,
                           CharContextId_GizItem};
    for (const int32_t id : ids)
        if (id >= 0 && leap::In(c, id))
            return true;
    return false;
}

// An aimed shot is refused while a cutscene plays, for a type that may not
// shoot, and in the no-shoot states unless the character's capabilities
// give it a gun.
bool CharShoot_refused(const GameObject* c) {
    if (Cutscene_IsPlaying(nullptr) || leap::TypeFlag(c, 1, kCharShootF1NoShoot))
        return true;
    return !(c->capabilityMask & kGizItemFlagGun) && CharShoot_noShootState(c);
}

// The share of the current anim played, 0 without one.
float CharShoot_animShare(GameObject* c) {
    const int32_t anim = CharAnimPlayer_GetAnim(&c->anim);
    const float frames = CharModel_GetAnimFrames(c->model, anim);
    const float* frame = CharAnimPlayer_GetFramePtr(&c->anim, anim, 1, 0);
    if (!frame || !(frames > 0.0f))
        return 0.0f;
    return (*frame - 1.0f) / frames;
}

// Whether a simple shot may start in the character's state: in no state,
// in a jump, and in the shoot state outside the middle of its anim.
bool CharShoot_stateAllows(GameObject* c) {
    if (c->ctx.contextId == kCharContextNone || leap::In(c, CharContextId_Jump))
        return true;
    if (!leap::In(c, CharContextId_Shoot))
        return false;
    const float share = CharShoot_animShare(c);
    return !(share > kCharShootBusyFrom && share < kCharShootBusyTo);
}

// The record of a shot for whoever checks the running game from outside.
void CharShoot_record(const char* what, const GameObject* c, const QoVec& at) {
    if (!GameCam_RecordsOn())
        return;
    char line[128];
    std::snprintf(line, sizeof line, "%s: %s at %.3f %.3f %.3f\n", what,
                  c->type && c->type->fileName ? c->type->fileName : "?", double(at.x),
                  double(at.y), double(at.z));
    QoDebugPrint(line);
}

}  // namespace

int32_t Shoot_RefusingMember = -1;

int32_t Character_GetBoltType(const GameObject* c) {
    const CharTypeData* d = c ? CharType_Data(c->type) : nullptr;
    if (!d)
        return -1;
    const int32_t held = Char_GetHeldBoltType(const_cast<GameObject*>(c));
    if (held >= 0)
        return held;
    if (!(c->charFlags & kCharFlagPlayerControlled) && c->scriptBoltType > 0)
        return c->scriptBoltType;
    return d->boltType;
}

int32_t Character_StartAiming(GameObject* c) {
    if (!c || CharContextId_ShootTargetting < 0)
        return 0;
    // The best gun is taken out unless one is in hand already; a character
    // whose own type shoots aims without one.
    if (!(c->capabilityMask2 & kGizItemFlagGun) && (c->capabilityMask & kGizItemFlagGun))
        Char_EquipBestItem(c, uint32_t(kGizItemFlagGun), 0, 0, 0, 0, 1);
    // The gun's aim anim, when the character has it.
    const CarriedItem* r = c->carryCurrent;
    const GizItemType* gun = r && r->item ? r->item->type : nullptr;
    const int32_t itemAim =
        gun && (gun->flags & kGizItemFlagGun) && leap::Has(c, gun->actions[kGizItemActionTarget])
            ? gun->actions[kGizItemActionTarget]
            : -1;
    if (Character_GetBoltType(c) < 0)
        return 0;
    c->chargeTimer = 0.0f;
    // The aim state with its aim anim, the reticle back in the middle of
    // the screen.
    const int32_t anim = leap::Has(c, kAnimAim)    ? int32_t(kAnimAim)
                         : leap::Has(c, kAnimAim2) ? int32_t(kAnimAim2)
                                                   : itemAim;
    Char_EnterContext(c, CharContextId_ShootTargetting, anim);
    c->aimReticle[0] = c->aimReticle[1] = 0.0f;
    c->aimTargetObject = nullptr;
    c->aimReticleVel[0] = c->aimReticleVel[1] = 0.0f;
    Sfx_Play(kGameSoundTargetStart, &c->pos, 0);
    CharShoot_record("aiming", c, c->pos);
    return 1;
}

const CharTypeData* Character_BeginShoot(GameObject* c, int32_t type, int32_t count, int32_t item) {
    if (!c)
        return nullptr;
    if (QoPad* pad = Char_RumblePad(c))
        Rumble_PadForTicks(pad, leap::Kind(c, kCharTypeKindVehicle) ? 1 : 2);
    c->shooting = 1;
    c->shotCount = uint8_t(count);
    c->shotBoltType = int16_t(type);
    c->shotItem = int16_t(item);
    return CharType_Data(c->type);
}

float Bolt_RandomSpread(const GameObject* c) {
    const float s = c ? c->shotSpread : 0.0f;
    if (!(s != 0.0f))
        return 0.0f;
    const float r = float(Rand16() & 0xFFFF) / 65535.0f;
    return (r * 2.0f - 1.0f) * s;
}

void Character_SetShootTarget(GameObject* c, GameObject* target) {
    if (!c || !target)
        return;
    c->shootTargetPoint = target->centre;
    if (!leap::Kind(target, kCharTypeKindVehicle) && leap::TypeFlag(target, 1, 0x1))
        c->shootTargetPoint.y += Bolt_RandomSpread(target);
    c->shootTargetVelocity = {};
    c->controlFlags2 |= kCharControl2Aim;
    c->shootTarget = target;
    c->lastTarget = target;
}

void Character_StartShot(GameObject* c, int32_t anim) {
    if (!c)
        return;
    c->controlFlags2 &= ~kCharControl2Aim;
    const int32_t type = Character_GetBoltType(c);
    const BoltType* t = BoltType_Get(type, WorldInfo_Current);
    QoVec dir;
    const uint16_t yaw = CharShoot_aim(c, &dir, t);
    const float range = CharShoot_range(t);
    if (GameObject* target = CharShoot_findInCone(c, yaw, kCharShootCone, range))
        Character_SetShootTarget(c, target);
    else if (leap::IsPlayer(c))
        CharShoot_findObjectTarget(c, t, type, dir, range);
    CharShoot_enterShot(c, type, anim);
}

int32_t Character_TryShoot(GameObject* c, int32_t fireNow, int32_t repeat, float refireDelay) {
    if (!c)
        return 0;
    c->refireTimer -= GameFrameTime;
    if (!CharShoot_alive(c) || Cutscene_IsPlaying(nullptr) || !CharShoot_stateAllows(c))
        return 0;
    if (!fireNow && !(repeat && c->refireTimer <= 0.0f))
        return 0;
    const int32_t type = Character_GetBoltType(c);
    const BoltType* t = BoltType_Get(type, WorldInfo_Current);
    if (!t)
        return 0;
    if (!(t->flags & kBoltFlagNoTarget) && !(c->controlFlags2 & kCharControl2Aim)) {
        QoVec dir;
        const uint16_t yaw = CharShoot_aim(c, &dir, t);
        const float range = CharShoot_range(t);
        if (GameObject* target = CharShoot_findInCone(c, yaw, kCharShootCone, range))
            Character_SetShootTarget(c, target);
        else
            CharShoot_findObjectTarget(c, t, type, dir, range);
    }
    if ((t->flags & kBoltFlagConverge) && !(c->controlFlags2 & kCharControl2Aim)) {
        QoVec dir;
        CharShoot_aim(c, &dir, t);
        const float range = CharShoot_range(t);
        c->shootTargetPoint = {c->pos.x + dir.x * range + c->vel.x * t->lifeTime, c->centre.y,
                               c->pos.z + dir.z * range + c->vel.z * t->lifeTime};
        c->controlFlags2 |= kCharControl2Aim;
    }
    Character_BeginShoot(c, type, 3, -1);
    c->refireTimer = refireDelay;
    c->handToggle ^= 1;
    ++c->shotsStarted;
    return 1;
}

namespace {

// The window test of a point on the screen against the reticle: its squared
// offset when it lies in front of the camera within the window, else -1.
float CharShoot_reticleOffset(const GameObject* c, const QoVec& at, const QoCamera* camera) {
    QoVec screen;
    if (!Camera_ProjectPoint(&at, 0.0f, &screen, nullptr, camera))
        return -1.0f;
    const float dx = screen.x - c->aimReticle[0], dy = screen.y - c->aimReticle[1];
    if (!(std::fabs(dx) < kCharShootAimDx) || !(std::fabs(dy) < kCharShootAimDy))
        return -1.0f;
    return dx * dx + dy * dy;
}

// Whether a sight ray's hit is the aim target itself: a character's body,
// or a point within a blow-up's bounds.
bool CharShoot_hitIsTarget(const AimTargetResult& aim, const PholmRayHit& hit) {
    if (aim.kind == kAimTargetCharacter) {
        const GameObject* who = static_cast<const GameObject*>(aim.target);
        return who->entity && hit.body == who->entity;
    }
    const BlowUp* b = static_cast<const BlowUp*>(aim.target);
    constexpr float kMargin = 0.01f;
    return hit.point.x >= b->boundsMin.x - kMargin && hit.point.x <= b->boundsMax.x + kMargin &&
           hit.point.y >= b->boundsMin.y - kMargin && hit.point.y <= b->boundsMax.y + kMargin &&
           hit.point.z >= b->boundsMin.z - kMargin && hit.point.z <= b->boundsMax.z + kMargin;
}

}  // namespace

void* Character_FindAimTarget(WorldInfo* world, GameObject* c, int32_t, AimTargetResult* result) {
    if (result)
        *result = {nullptr, {}, 0, 0, -1};
    if (!c)
        return nullptr;
    // The characters on screen near the reticle: within 0.1 across and 0.2
    // up or down of it, the nearest winning. A boss fight may have the
    // search leave them out once.
    const QoCamera* camera = QoCameraCurrent;
    AimTargetResult best = {nullptr, {}, 0, 0, -1};
    float bestD2 = kCharShootAimLimit;
    const bool skipCharacters = AimSearch_GetSkipCharacters() != 0;
    if (skipCharacters)
        AimSearch_SetSkipCharacters(0);
    for (int32_t i = 0; !skipCharacters && GameObjects && i < NumGameObjects; ++i) {
        GameObject* t = &GameObjects[i];
        if (!CharShoot_enemy(c, t))
            continue;
        const float d2 = CharShoot_reticleOffset(c, t->centre, camera);
        if (d2 >= 0.0f && d2 < bestD2) {
            best = {t, t->centre, kAimTargetCharacter, 0, -1};
            bestD2 = d2;
        }
    }
    // Then the standing shootable blow-ups, at their midpoints.
    if (BlowUpManager* m = BlowUps_GetManager(world ? world : WorldInfo_Current)) {
        for (auto* n = m->activeList.Head(); n; n = BlowUp_NextTarget(n)) {
            BlowUp* b = BlowUp_OfManaged(n->value);
            if (!b || !b->IsStanding() || (b->state & kBlowUpStateDestroyed) ||
                !(b->Flags() & kBlowUpShootable))
                continue;
            const float d2 = CharShoot_reticleOffset(c, b->midpoint, camera);
            if (d2 >= 0.0f && d2 < bestD2) {
                best = {b, b->midpoint, kAimTargetGizmo, 0, int32_t(uint32_t(b->Flags()))};
                bestD2 = d2;
            }
        }
    }
    if (!best.target)
        return nullptr;
    // The sight line from the shooter's chest: something else in the way
    // blocks it.
    QoVec disp = {best.point.x - c->centre.x, best.point.y - c->centre.y,
                  best.point.z - c->centre.z};
    if (WorldRayCast(&c->centre, &disp, 0.0f, nullptr, 0, 0xFFFF, c->entity) != kWorldRayMiss) {
        const PholmRayHit* hit = WorldRayCast_GetResult();
        if (!hit || !CharShoot_hitIsTarget(best, *hit))
            best.sight = 2;
    }
    if (result)
        *result = best;
    return best.target;
}

namespace {

// The aim state of a player: the reticle follows the stick, the target under
// it is locked (held for the lock time once the reticle leaves it), and the
// release shoots at the locked target. 1 when the shot began.
int32_t CharShoot_aimState(GameObject* c, int32_t type, int32_t fireHeld) {
    const float dt = GameFrameTime > 0.0f ? GameFrameTime : 0.0f;
    Char_SteerCursor(c, c->aimReticle, c->aimReticleVel);
    ControlDir_ClampAxes(c->aimReticle);
    // A locked character is lockedTarget; a locked gizmo is the aim target
    // object at the aim target point.
    AimTargetResult aim;
    void* found = Character_FindAimTarget(WorldInfo_Current, c, type, &aim);
    if (found) {
        const bool character = aim.kind == kAimTargetCharacter;
        c->targetHeading = CharShoot_yawTo(c, aim.point);
        if (found != (c->lockedTarget ? c->lockedTarget : c->aimTargetObject)) {
            if (QoPad* pad = Char_RumblePad(c))
                Rumble_PadForTicks(pad, 2);
            Sfx_Play(c->playerIndex == 1 ? kGameSoundLockOnP2 : kGameSoundLockOnP1, &c->pos, 0);
        }
        c->lockedTarget = character ? static_cast<GameObject*>(found) : nullptr;
        c->aimTargetObject = character ? nullptr : found;
        c->aimTargetPoint = aim.point;
        c->aimLockTimer = kCharShootLockTime;
    } else if (c->lockedTarget || c->aimTargetObject) {
        c->aimLockTimer -= dt;
        if (c->aimLockTimer <= 0.0f) {
            c->lockedTarget = nullptr;
            c->aimTargetObject = nullptr;
        }
    }
    const QoVec* shown = c->lockedTarget      ? &c->lockedTarget->centre
                         : c->aimTargetObject ? &c->aimTargetPoint
                                              : nullptr;
    Char_ShowMeterBubble(c, shown);
    Sfx_Play(kGameSoundTargetingLoop, &c->pos, 0);
    if (fireHeld)
        return 0;
    if (c->lockedTarget) {
        Character_SetShootTarget(c, c->lockedTarget);
    } else if (c->aimTargetObject) {
        c->shootTargetPoint = c->aimTargetPoint;
        c->shootTargetVelocity = {};
        c->controlFlags2 |= kCharControl2Aim;
    }
    const int32_t anim = c->shootAnim > 0 ? int32_t(c->shootAnim) : int32_t(kAnimFire);
    CharShoot_enterShot(c, type, anim);
    c->refireTimer = leap::AnimLength(c, anim);
    return 1;
}

}  // namespace

int32_t Character_WeaponControl(GameObject* c, int32_t fireHeld, int32_t firePressed,
                                int32_t aims) {
    if (!c || CharContextId_Shoot < 0)
        return 0;
    const int32_t type = Character_GetBoltType(c);
    const BoltType* t = BoltType_Get(type, WorldInfo_Current);
    if (!t)
        return 0;
    const float dt = GameFrameTime > 0.0f ? GameFrameTime : 0.0f;
    // A running charge grows while fire is held; the release of a full
    // charge shoots again.
    if ((leap::In(c, CharContextId_Shoot) || c->ctx.contextId == kCharContextNone) &&
        c->chargeTimer > 0.0f) {
        if (fireHeld) {
            c->chargeTimer += dt;
        } else {
            const bool charged = c->chargeTimer >= kCharShootChargeTime;
            c->chargeTimer = 0.0f;
            if (charged && CharShoot_alive(c)) {
                Character_BeginShoot(c, type, 3, -1);
                return 1;
            }
        }
    }
    if (!CharShoot_alive(c) || CharShoot_refused(c))
        return 0;
    if (leap::In(c, CharContextId_ShootTargetting) && leap::IsPlayer(c))
        return CharShoot_aimState(c, type, fireHeld);
    c->refireTimer -= dt;
    if (!firePressed || c->refireTimer > 0.0f)
        return 0;
    // The gun the capabilities choose is taken out; with the party member
    // that forbids it a character of the flagged kind does not shoot.
    if ((c->capabilityMask & kGizItemFlagGun) && !(c->capabilityMask2 & kGizItemFlagGun))
        Char_EquipBestItem(c, uint32_t(kGizItemFlagGun), 0, 0, 0, 0, 1);
    if (Shoot_RefusingMember >= 0 && Party_HasMember(Shoot_RefusingMember) &&
        leap::TypeFlag(c, 1, 0x1)) {
        if (leap::IsPlayer(c))
            Sfx_Play(kCharShootRefusedSound, &c->pos, 0);
        return 0;
    }
    int32_t anim = c->shootAnim > 0 ? int32_t(c->shootAnim) : int32_t(kAnimFire);
    c->controlFlags2 &= ~kCharControl2Aim;
    if (aims && !(t->flags & kBoltFlagNoTarget)) {
        QoVec dir;
        const uint16_t yaw = CharShoot_aim(c, &dir, t);
        const float range = CharShoot_range(t);
        GameObject* target = CharShoot_findInCone(c, yaw, kCharShootNarrow, range);
        // A player who finds nothing ahead turns the shot to a side or
        // behind when it has that animation and a target is there.
        for (const int32_t side : {kAnimFireLeft, kAnimFireRight, kAnimFireBack}) {
            if (target || !leap::IsPlayer(c))
                break;
            if (!leap::Has(c, side))
                continue;
            target = CharShoot_findInCone(c, uint16_t(yaw + CharShoot_animTurn(side)),
                                          kCharShootCone, range);
            if (target)
                anim = side;
        }
        if (!target && !CharShoot_findObjectTarget(c, t, type, dir, range))
            target = CharShoot_findInCone(c, yaw, kCharShootCone, range);
        if (target)
            Character_SetShootTarget(c, target);
    }
    CharShoot_enterShot(c, type, anim);
    c->refireTimer =
        (t->flags & kBoltFlagFreeze) ? kCharShootFixedRefire : leap::AnimLength(c, anim);
    c->vel.x *= 0.5f;
    c->vel.z *= 0.5f;
    c->chargeTimer = dt > 0.0f ? dt : 1e-6f;  // the charge starts
    return 1;
}

int32_t Character_FireBolt(GameObject* c, int32_t type, int32_t pointSelection) {
    const BoltType* t = BoltType_Get(type, WorldInfo_Current);
    if (c)
        c->shooting = 0;
    if (!c || !t)
        return 0;
    int32_t firing = 0;
    if (leap::IsPlayer(c))
        firing = kBoltFirePlayer | (c->playerIndex == 1 ? kBoltFirePlayer2 : kBoltFirePlayer1);
    QoVec muzzle;
    CharShoot_muzzle(c, &muzzle);
    QoVec aimDir;
    // A shot to the side or behind leaves turned from the aim.
    const uint16_t aimYaw = uint16_t(CharShoot_aim(c, &aimDir, t) +
                                     CharShoot_animTurn(CharAnimPlayer_GetAnim(&c->anim)));
    const bool hasTarget = (c->controlFlags2 & kCharControl2Aim) != 0;
    // The locked target, raised or lowered by its spread unless it is a
    // vehicle, else the shoot target point. A player's shot at a moving
    // target it has not locked goes the full range toward it.
    QoVec aimPoint = c->shootTargetPoint;
    const QoVec& tv = c->shootTargetVelocity;
    const bool moving = tv.x != 0.0f || tv.y != 0.0f || tv.z != 0.0f;
    if (const GameObject* locked = c->lockedTarget) {
        aimPoint = locked->centre;
        if (!leap::Kind(locked, kCharTypeKindVehicle))
            aimPoint.y += Bolt_RandomSpread(locked);
    } else if (hasTarget && moving && leap::IsPlayer(c)) {
        const float dx = aimPoint.x - muzzle.x, dy = aimPoint.y - muzzle.y,
                    dz = aimPoint.z - muzzle.z;
        const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
        const float range = CharShoot_range(t);
        if (d > 0.0f)
            aimPoint = {muzzle.x + dx / d * range, muzzle.y + dy / d * range,
                        muzzle.z + dz / d * range};
    }
    // The weapon points: the type's shoot locators present on the model, or
    // the muzzle (point 4) when none fired.
    const CharTypeData* d = CharType_Data(c->type);
    QoVec points[kCharShootPoints];
    const QoMtx* pointMatrix[kCharShootPoints] = {};
    int32_t pointCount = 0;
    int32_t pointIndex[kCharShootPoints];
    for (int32_t p = 0; d && p < 4; ++p) {
        if ((pointSelection == 1 && p == 1) || (pointSelection == 2 && p == 0))
            continue;
        const uint8_t locator = d->weaponShootLocators[p];
        const QoMtx* m = nullptr;
        if (locator == 255 || !Char_GetLocatorMatrix(c, locator, &m) || !m)
            continue;
        if (BoltSys_Current && BoltSys_Current->shotFilter && !BoltSys_Current->shotFilter(c, p))
            continue;
        points[pointCount] = {m->m[3][0], m->m[3][1], m->m[3][2]};
        pointMatrix[pointCount] = m;
        pointIndex[pointCount++] = p;
    }
    if (pointCount == 0) {
        points[0] = muzzle;
        pointIndex[0] = 4;
        pointCount = 1;
    }
    int32_t sounds[kCharShootSounds];
    int32_t soundCount = 0;
    Bolt* fired[kCharShootPoints];
    int32_t firedCount = 0;
    float aimDistance = 0.0f;
    for (int32_t k = 0; k < pointCount; ++k) {
        QoVec dir = aimDir;
        if (hasTarget) {
            dir = {aimPoint.x - points[k].x, aimPoint.y - points[k].y, aimPoint.z - points[k].z};
            aimDistance = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
            // A moving target is led to where the bolt meets it.
            if (moving && !c->lockedTarget && !leap::IsPlayer(c))
                PredictIntercept(&points[k], &aimPoint, &tv, t->speed, &dir, nullptr);
        } else if ((t->flags2 & kBoltFlag2AlongBarrel) && pointMatrix[k]) {
            // Along the weapon's barrel: its forward axis turned half round.
            const QoMtx* m = pointMatrix[k];
            dir = {-m->m[2][0], -m->m[2][1], -m->m[2][2]};
        } else {
            const float a = float(aimYaw) * (kCharShootTwoPi / 65536.0f);
            dir = {std::sin(a), 0.0f, std::cos(a)};
        }
        if (t->flags & (kBoltFlagFlung10 | kBoltFlagFlung20))
            dir = CharShoot_flung(c, t, points[k], dir);
        if (c->shotInaccuracy) {
            const float r = float(Rand16() & 0xFFFF) / 65535.0f;
            const float turn = (r - 0.5f) * 2.0f * float(c->shotInaccuracy) / 255.0f *
                               kCharShootInaccuracyDegrees * (kCharShootTwoPi / 360.0f);
            const float cs = std::cos(turn), sn = std::sin(turn);
            dir = {dir.x * cs + dir.z * sn, dir.y, dir.z * cs - dir.x * sn};
        }
        QoMtx heading;
        Bolt_HeadingFromDirection(&dir, &heading);
        Bolts_SetSilentNext(1);
        Bolt* b = Bolt_Fire(c, &points[k], &heading, type, firing);
        if (!b)
            continue;
        fired[firedCount++] = b;
        const int32_t sound = Bolts_LastFireSound(nullptr);
        if (sound >= 0 && soundCount < kCharShootSounds)
            sounds[soundCount++] = sound;
        c->muzzleFlash[pointIndex[k]] = t->vfxMuzzle >= 0 ? t->muzzleTime : kCharShootFlashDefault;
    }
    if (firedCount > 0)
        CharShoot_record("bolt fired", c, points[0]);
    if (soundCount > 0)
        Sfx_PlayRaw(sounds[soundCount > 1 ? (Rand16() & 0xFFFF) % soundCount : 0], &muzzle, 0);
    if (hasTarget && firedCount >= 2)
        for (int32_t k = 0; k < firedCount; ++k)
            if (fired[k]->live && fired[k]->speed > 0.0f &&
                aimDistance / fired[k]->speed < fired[k]->endTime)
                fired[k]->endTime = aimDistance / fired[k]->speed;
    return firedCount;
}

int32_t Character_UpdateShot(GameObject* c) {
    if (!c || !c->shooting)
        return 0;
    const int32_t anim = c->ctx.ctxAnim;
    if (leap::In(c, CharContextId_Shoot) && CharAnimPlayer_GetAnim(&c->anim) == anim &&
        CharAnim_GetKeyFrame(c->model, anim, 0) > 1.0f) {
        if (!(CharAnimPlayer_CrossedKeyFrame(&c->anim, c->model, anim, 0) > 0.0f))
            return 0;
    } else if (c->shotCount > 1) {
        --c->shotCount;
        return 0;
    }
    Character_FireBolt(c, c->shotBoltType, 0);
    return 1;
}

void CharShootResetForTests() { Shoot_RefusingMember = -1; }
