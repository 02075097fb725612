// The lit-blade step: the swing bit, the blade's trail, its hit volume, the
// shove and clash of the characters it passes through and the armed blow.

#include "davade/pc/qoframetime.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qovec.h"
#include "dovidaz/Effects/CharEffectSeams.h"
#include "dovidaz/Effects/FlyingParts.h"
#include "game/characters/Boosts.h"
#include "game/characters/CharBlock.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharHits.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharLeapSeams.h"
#include "game/characters/CharMelee.h"
#include "game/characters/CharMeleeImpact.h"
#include "game/characters/CharModels.h"
#include "game/characters/CharPartSeams.h"
#include "game/characters/CharSight.h"
#include "game/characters/CharTickSeams.h"
#include "game/characters/GameObjects.h"
#include "game/creatures/AttackFlags.h"
#include "game/cutscenes/CutsceneHoldSeams.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/BlowUp.h"
#include "game/gizmos/WareGizmo.h"
#include "game/gizmos/WareTote.h"
#include "game/gizmos/Wares.h"
#include "game/gizmos/gizmomanager.h"
#include "game/interactions/MotionTrails.h"
#include "game/maths/gamegeom.h"
#include "game/maths/gamemaths.h"

#include <cmath>

using namespace leap;

namespace {

constexpr uint32_t kMbAbilityCanTakeOver = 1u << 6;  // "can_take_over"
constexpr uint32_t kMbAbilityCanFlatten = 1u << 12;  // "can_flatten"
constexpr uint32_t kMbAbilityGhost = 1u << 15;       // "ghost"
constexpr uint32_t kMbF2NotUsingItemSys = 1u << 31;  // "not_using_item_sys"
constexpr uint32_t kMbCtxFlagUntouchable = 0x8000;   // state rows blades pass through
constexpr uint32_t kMbCharBusy = 0x2;                // charFlags: busy
constexpr uint32_t kMbScheduleBladeSafe = 0x20000;   // a party character player blades spare
constexpr uint32_t kMbCapBItemDamage = 0x8000;       // capability mask B: the item's damage
constexpr uint32_t kMbCapBExtraFlag = 0x1000;        // capability mask B: hit flag 0x1000000
constexpr uint32_t kMbBladeHitFlags = 0x100;
constexpr int32_t kMbClashSound = 90;
constexpr float kMbSparksPerSecond = 10.0f;
constexpr float kMbHitRadiusPerLength = 0.25f;
constexpr float kMbBoxPerLength = 1.5f;
constexpr float kMbClashTime = 0.3f;
constexpr float kMbClashRumble = 0.2f;
constexpr float kMbTrailLife = 0.18f;
constexpr uint8_t kMbKind6 = 6;
constexpr uint8_t kMbKind6Index = 2;
constexpr int16_t kMbKind6Anim = 53;
constexpr int32_t kMbKind6Locator = 4;
constexpr float kMbFacingNear = 0.2f;
constexpr float kMbFacingFar = 0.5f;
constexpr uint32_t kMbFrameBlowsObjects = 0x1000;  // frameFlags: an AI blade breaks objects
constexpr int32_t kMbObjectHitKind = 3;
constexpr float kMbObjectRumble = 0.75f;
constexpr uint32_t kMbPartKinds = 0x8000008;

// The clash timer the blades of all characters share, run down once a
// frame (the frame stamp of its last count) however many blades step.
float g_mlClashTimer = 0.0f;
uint32_t g_mlClashFrame = 0;

float MlFrac() { return float(Rand16()) / 65535.0f; }

bool MlSwinging(const GameObject* ch) {
    if (In(ch, CharContextId_Jump))
        return ch->ctx.ctxKind == 2 || ch->ctx.ctxKind == 4;
    if (In(ch, CharContextId_BigJump))
        return ch->actionKind == 1;
    return In(ch, CharContextId_LandComboJump) || In(ch, CharContextId_Swipe) ||
           In(ch, CharContextId_LandLunge) || In(ch, CharContextId_LandSlam) ||
           (IsPlayer(ch) && ch->playerIndex >= 0 && PowerUp_IsActive(ch->playerIndex));
}

bool MlInFightMove(const GameObject* ch) {
    return In(ch, CharContextId_Combo) || In(ch, CharContextId_Swipe) ||
           In(ch, CharContextId_LandLunge) || In(ch, CharContextId_LandSlam) || Char_IsBlocking(ch);
}

// Whether the blade of `a` may touch `v` at all.
bool MlMayTouch(const GameObject* a, const GameObject* v, const QoVec& boxMin,
                const QoVec& boxMax) {
    if (v == a || !v->active || !(v->charFlags & kCharFlagInUse) || v->inactive ||
        v->framesSinceEvent <= 1 || v->deadKind != 0)
        return false;
    if (In(v, CharContextId_Eaten) || In(v, CharContextId_BeenTakenOver) ||
        In(v, CharContextId_GetIn) || (RowFlags(v) & kMbCtxFlagUntouchable))
        return false;
    if (Ability(v, kMbAbilityGhost) || Kind(v, kKindVehicle))
        return false;
    if (v->boxMax.x < boxMin.x || v->boxMin.x > boxMax.x || v->boxMax.y < boxMin.y ||
        v->boxMin.y > boxMax.y || v->boxMax.z < boxMin.z || v->boxMin.z > boxMax.z)
        return false;
    return CharMelee_Switches.friendlyFire || !(v->playerIndex >= 0 && a->playerIndex >= 0 &&
                                                (v->scheduleFlags & kMbScheduleBladeSafe) &&
                                                !(a->scheduleFlags & kMbScheduleBladeSafe));
}

// The shove of a victim the swinging blade passes through.
void MlShove(const GameObject* a, GameObject* v) {
    float dx = v->centre.x - a->centre.x, dz = v->centre.z - a->centre.z;
    if (dx == 0.0f && dz == 0.0f) {
        dx = MlFrac() - 0.5f;
        dz = MlFrac() - 0.5f;
    }
    const float len = std::sqrt(dx * dx + dz * dz);
    const CharTypeData& d = D(v);
    if (len > 0.0f) {
        dx = dx / len * d.walkSpeed;
        dz = dz / len * d.walkSpeed;
    }
    dx += v->vel.x;
    dz += v->vel.z;
    const float speed = std::sqrt(dx * dx + dz * dz);
    if (speed > d.runSpeed && speed > 0.0f) {
        dx *= d.runSpeed / speed;
        dz *= d.runSpeed / speed;
    }
    v->forcedMove.x = dx;
    v->forcedMove.z = dz;
}

void MlClash(GameObject* a, GameObject* v, const QoVec& point) {
    if (g_mlClashTimer > 0.0f || !(a->anim.blending == 0) || MlInFightMove(a) || MlInFightMove(v))
        return;
    Sfx_Play(kMbClashSound, &point, 0);
    g_mlClashTimer = kMbClashTime + kMbClashTime * MlFrac();
    Rumble(a, kMbClashRumble + kMbClashRumble * MlFrac());
    Rumble(v, kMbClashRumble + kMbClashRumble * MlFrac());
}

// The armed blow on the nearest victim.
void MlHit(GameObject* a, GameObject* v, const QoVec& point, int32_t spark) {
    Particles_FireEffect(spark, &point, 1.0f);
    if (Character_IsProtected(v) || Char_IsBlocking(v)) {
        if (In(v, CharContextId_Hold))
            Char_BlockReact(v, &a->pos);
        Rumble_CharacterLight(a);
        Rumble_CharacterLight(v);
        return;
    }
    float amount = a->hitTakenAmount;
    uint32_t flags = Attack_DefaultHitFlags(a) | kMbBladeHitFlags;
    const uint64_t caps = Char_GetCapabilityMaskB(a);
    int32_t damage = 0;
    // Without an item record the armed blow's own amount stands.
    if ((caps & kMbCapBItemDamage) && !TypeFlag(a, 2, kMbF2NotUsingItemSys) &&
        Char_HeldWeaponDamage(a, &damage))
        amount = v->playerIndex < 0 ? float(damage) : (damage ? 1.0f : 0.0f);
    if (caps & kMbCapBExtraFlag)
        flags |= 0x1000000;
    if (IsPlayer(a) && IsPlayer(v) && amount > 0.0f && Char_HasDoubledDamage(a))
        amount *= 2.0f;
    Char_TakeHit(a, v, amount, flags, 0, 1);
}

// The blade's ends: the type's streak locator pair of the blade when it
// names two different locators the character keeps, else locators 0 and 1.
void MlBladeEnds(const GameObject* ch, int32_t blade, QoVec* a, QoVec* b) {
    const uint8_t* pair = D(ch).streakLocators[blade];
    const bool own =
        pair[0] != pair[1] && pair[0] < kGameObjectLocators && pair[1] < kGameObjectLocators;
    *a = LocatorPoint(ch, own ? pair[0] : 0);
    *b = LocatorPoint(ch, own ? pair[1] : 1);
}

// The trail point of the blade into trail slot `blade`, and for a
// character in water its mirror about the water surface into the mirror
// slot (kCharTrailMirror + blade).
void MlTrail(GameObject* ch, int32_t blade, const QoVec& a, const QoVec& b) {
    constexpr uint32_t kColour = 0xFF000000u;
    const QoVec sample[2] = {a, b};
    Trail_AddPoint(sample, kMbTrailLife, kColour, &ch->trails[blade], 0, ch);
    const float water = ch->waterHeight;
    if (!(ch->underWater || ch->atWaterSurface) || water == kGameObjectNoGround)
        return;
    const QoVec mirror[2] = {{a.x, 2.0f * water - a.y, a.z}, {b.x, 2.0f * water - b.y, b.z}};
    Trail_AddPoint(mirror, kMbTrailLife, kColour, &ch->trails[kCharTrailMirror + blade], 0, ch);
}

// A kind-6 type on the third move of its first combo set swings
// from locator 4 to halfway between it and its centre.
bool MlKind6Blade(const GameObject* ch) {
    return ch->typeKind == kMbKind6 && In(ch, CharContextId_Combo) &&
           ch->comboIndex == kMbKind6Index && ch->ctx.ctxAnim == kMbKind6Anim &&
           HasLocator(ch, kMbKind6Locator);
}
void MlMidpointBlade(const GameObject* ch, QoVec* a, QoVec* b) {
    *a = LocatorPoint(ch, kMbKind6Locator);
    *b = {(a->x + ch->centre.x) * 0.5f, (a->y + ch->centre.y) * 0.5f, (a->z + ch->centre.z) * 0.5f};
}

// With an armed blow the ends lie 0.2 and 0.5 along the facing from
// the centre (behind in "Swipe"); in "LandLunge" a third of the way up the
// character's box.
void MlFacingBlade(const GameObject* ch, QoVec* a, QoVec* b) {
    const uint16_t yaw = uint16_t(ch->heading + (In(ch, CharContextId_Swipe) ? 0x8000 : 0));
    const float fx = QoSinAng(yaw), fz = QoCosAng(yaw);
    float y = ch->centre.y;
    if (In(ch, CharContextId_LandLunge))
        y = ch->boxMin.y + (ch->boxMax.y - ch->boxMin.y) / 3.0f;
    *a = {ch->centre.x + kMbFacingNear * fx, y, ch->centre.z + kMbFacingNear * fz};
    *b = {ch->centre.x + kMbFacingFar * fx, y, ch->centre.z + kMbFacingFar * fz};
}

// The sound of the character's best blade item (capability 0x8000) at its
// centre, when the item names one.
void MlItemSound(GameObject* ch) {
    const CarriedItem* item = Char_EquipBestItem(ch, kMbCapBItemDamage, 0, 0, 0, 0, 0);
    if (item && item->item && item->item->type && item->item->type->sounds[kGizItemSfxBash] >= 0)
        Sfx_Play(item->item->type->sounds[kGizItemSfxBash], &ch->centre, 0);
}

// An armed blow that met no character tries the breakable objects: an AI
// off screen its chosen one, else those the blade's points reach. True when
// the step ends here.
bool MlObjects(GameObject* ch, const QoVec* p, float radius, const QoVec& boxMin,
               const QoVec& boxMax, int32_t spark) {
    if (!IsPlayer(ch) && !(ch->frameFlags & kMbFrameBlowsObjects) && ch->shooterMode != 5)
        return false;
    WorldInfo* world = WorldInfo_Current;
    if (!IsPlayer(ch) && !ch->onScreen && ch->actionGizmo) {
        // Off screen an AI's chosen object takes the blow without a test.
        static_cast<BlowUp*>(ch->actionGizmo)->Hit(world);
        MlItemSound(ch);
        Char_RaiseAlert(ch, &p[1], 1);
        return true;
    }
    if (!BlowUps_HitInVolume(ch, p, 3, radius, &boxMin, &boxMax, nullptr, kMbObjectHitKind,
                             nullptr))
        return false;
    for (int32_t k = 0; k < 3; ++k)
        Particles_FireEffect(spark, &p[k], 1.0f);
    Rumble(ch, kMbObjectRumble);
    MlItemSound(ch);
    return false;
}

// The first flying part of another owner the blade meets.
void MlFlyingParts(GameObject* ch, const QoVec* p, float radius, const QoVec& boxMin,
                   const QoVec& boxMax) {
    FlyingPart* part = Parts_FindHit(ch, p, 3, radius, &boxMin, &boxMax, kMbPartKinds);
    if (!part)
        return;
    // Hurting parts wait for the game's part-hit reaction; the others end
    // unless they are marked to stay.
    if (!(part->flagsA & kPartHurts) && !(part->flagsB & kPartStayAlive))
        Parts_Kill(part, 0);
    Char_RaiseAlert(ch, &p[1], 0);
}
}  // namespace

void Blade_Step(GameObject* ch, int32_t blade, int32_t spark) {
    if (!ch || blade < 0 || blade > 3 || ch->beamLevel < 1.0f)
        return;
    Blade_ClashTimer();
    if (MlSwinging(ch))
        ch->glowOn |= kGlowSwing;
    if (!ch->glowOn)
        return;
    QoVec p[3] = {};
    MlBladeEnds(ch, blade, &p[0], &p[1]);
    ch->bladeColour[blade] = -1;
    if (CharMelee_Switches.bladeTrail && (ch->glowOn & kGlowSwing)) {
        const int32_t colour = D(ch).streakColours[blade];
        ch->bladeColour[blade] = int8_t(colour == 255 ? -1 : colour);
        if (ch->onScreen)
            MlTrail(ch, blade, p[0], p[1]);
    } else if (!CharMelee_Switches.bladeTrail) {
        ch->glowOn &= ~kGlowFrame;
    }
    if (MlKind6Blade(ch))
        MlMidpointBlade(ch, &p[0], &p[1]);
    if (ch->glowOn & kGlowArmed)
        MlFacingBlade(ch, &p[0], &p[1]);
    QoVec along;
    QoVecSub(&along, &p[1], &p[0]);
    const float length = QoVecMag(&along);
    QoVecAddScaled(&p[2], &p[1], &along, 0.5f);
    const float radius = kMbHitRadiusPerLength * length;
    ch->bladeRadius = radius;
    const float reach = kMbBoxPerLength * length;
    const QoVec boxMin = {p[2].x - reach, p[2].y - reach, p[2].z - reach};
    const QoVec boxMax = {p[2].x + reach, p[2].y + reach, p[2].z + reach};
    if (ch->glowOn & (kGlowFrame | kGlowArmed)) {
        GameObject* nearest = nullptr;
        QoVec nearestPoint = {};
        float nearestDist = 0.0f;
        for (int32_t i = 0; i < NumGameObjects; ++i) {
            GameObject* v = &GameObjects[i];
            if (!MlMayTouch(ch, v, boxMin, boxMax))
                continue;
            for (int32_t k = 2; k >= 0; --k) {
                if (!EllipsoidsOverlap(&v->centre, v->radius, v->halfHeight, &p[k], radius, radius))
                    continue;
                if ((ch->glowOn & kGlowFrame) && !(v->charFlags & kMbCharBusy) &&
                    !Ability(v, kMbAbilityCanTakeOver) && !Ability(v, kMbAbilityCanFlatten)) {
                    MlShove(ch, v);
                    Particles_FireEffect(spark, &p[k], kMbSparksPerSecond * FrameTime());
                    MlClash(ch, v, p[k]);
                }
                QoVec d;
                QoVecSub(&d, &v->centre, &ch->centre);
                const float dist = QoVecDot(&d, &d);
                if (!nearest || dist < nearestDist) {
                    nearest = v;
                    nearestDist = dist;
                    nearestPoint = p[k];
                }
                break;
            }
        }
        if ((ch->glowOn & kGlowArmed) && nearest) {
            MlHit(ch, nearest, nearestPoint, spark);
            return;
        }
    }
    if ((ch->glowOn & kGlowArmed) && MlObjects(ch, p, radius, boxMin, boxMax, spark))
        return;
    if (ch->glowOn & (kGlowSwing | kGlowArmed))
        MlFlyingParts(ch, p, radius, boxMin, boxMax);
}

float Blade_ClashTimer() {
    if (g_mlClashFrame != QoFrameCount) {
        g_mlClashFrame = QoFrameCount;
        g_mlClashTimer -= FrameTime();
    }
    return g_mlClashTimer;
}

void Blade_SetClashTimer(float seconds) {
    Blade_ClashTimer();
    g_mlClashTimer = seconds;
}

void CharMeleeBladeResetForTests() {
    g_mlClashTimer = 0.0f;
    g_mlClashFrame = QoFrameCount;
}
