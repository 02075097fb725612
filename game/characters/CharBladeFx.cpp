/*
 * Draws blade trails and emits sparks and hand effects for one character at a time, from the
 * locators its model keeps for the current pose. Each CharFx function first tests the character's
 * state, then finds its points through a trail locator or the blade pairs, and hands them to the
 * trail, particle or blade-step calls. The two trails write to separate trail slots of the
 * character, so they do not mix. The world clash is the part that reaches across characters: it
 * reads and sets one shared clash timer, which limits its sound and rumble but not its sparks.
 */
#include "game/characters/CharBladeFx.h"

#include "davade/qomath/qovec.h"
#include "davade/qomath/qoxform.h"
#include "dovidaz/Effects/CharEffectSeams.h"
#include "dovidaz/Effects/EmitterCalls.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "dovidaz/GUI/ApiMenu.h"
#include "dovidaz/Maths/vuvec.h"
#include "game/characters/CharBlock.h"
#include "game/characters/CharEffects.h"
#include "game/characters/CharHelpers.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharKnockOut.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharLeapSeams.h"
#include "game/characters/CharMelee.h"
#include "game/characters/CharModels.h"
#include "game/characters/CharStrikeSeams.h"
#include "game/characters/GameAnimData.h"
#include "game/characters/HandGlow.h"
#include "game/characters/HandGlowColours.h"
#include "game/gizmos/WareGizmo.h"
#include "game/gizmos/WareTote.h"
#include "game/gizmos/Wares.h"
#include "game/interactions/MotionTrails.h"
#include "game/maths/gamemaths.h"

using namespace leap;

namespace {

constexpr uint64_t kBfCapBLitBlade = 0x8000;  // capability mask B: a lit blade
constexpr uint32_t kBfArmed = 0x40;           // ctxBits: the blow's hit is armed
constexpr uint32_t kBfComboBusy = 0x1C;       // ctxBits: the combo blow is past its strike
constexpr int8_t kBfComboMode = 2;            // ctxKind of an item-set combo
constexpr uint8_t kBfItemAttack = 3;          // actionKind of an item attack
constexpr uint8_t kBfStrongFirst = 6;         // comboIndex: sparks of the first spark id
constexpr uint8_t kBfStrongSecond = 2;        // comboIndex: sparks of the second spark id
constexpr uint32_t kBfRayFlags = 0x1F;
constexpr float kBfEdge = 0.1f;  // trail half-height from a single point, times the radius
constexpr float kBfPunchLife = 0.18f;
constexpr float kBfSpecialLife = 0.25f;
constexpr float kBfWeaponLife = 0.18f;
constexpr uint8_t kBfPunchAlpha = 0xBF;
constexpr uint8_t kBfSpecialAlpha = 0xFF;
constexpr uint8_t kBfWeaponAlpha = 0xBF;
constexpr int32_t kBfSwordSlot = 0;
constexpr int32_t kBfWeaponSlot = 2;
constexpr float kBfComboSparks = 100.0f;  // per second
constexpr float kBfHitSparks = 50.0f;     // per second
constexpr float kBfClashTime = 0.3f;
constexpr float kBfClashRumble = 0.2f;

// The default behind CharBladeFx_CastRay. It fixes the remaining WorldRayCast arguments, so a
// replacement needs only the start, the displacement and the flags.
uint32_t BfWorldRay(const QoVec* start, QoVec* disp, uint32_t allowedFlags) {
    return WorldRayCast(start, disp, 0.0f, nullptr, allowedFlags, 0xFFFF);
}

float BfFrac() { return float(Rand16()) / 65535.0f; }

// A trail point straight up and down through p by kBfEdge x radius.
void BfUpright(const GameObject* ch, const QoVec& p, QoVec* a, QoVec* b) {
    // A trail sample needs two ends to have any width, so a single point is spread vertically. A
    // radius of 0.5 gives ends 0.05 above and 0.05 below it.
    const float h = kBfEdge * ch->radius;
    *a = {p.x, p.y + h, p.z};
    *b = {p.x, p.y - h, p.z};
}

// The trail colour entry of the type: its first streak colour.
int32_t BfTrailColour(const GameObject* ch) {
    const CharTypeData* data = Data(ch);
    const uint8_t colour = data ? data->streakColours[0] : 255;
    // The value 255 marks an unset colour and becomes -1, the same answer as for a character
    // without type data.
    return colour == 255 ? -1 : colour;
}

void BfAddTrail(GameObject* ch, int32_t slot, const QoVec& a, const QoVec& b, float life,
                uint8_t alpha) {
    const QoVec sample[2] = {a, b};
    Trail_AddPoint(sample, life, CharColour_Argb(BfTrailColour(ch), alpha), &ch->trails[slot], 0,
                   ch);
}

void BfEmit(int32_t type, const QoVec& at, int32_t count) {
    // Callers pass -1 when a colour has no spark and may pass a count of 0 on short frames, so
    // both are dropped here instead of at each call.
    if (type < 0 || count <= 0)
        return;
    const VuVec p(at);
    Particles_EmitRotated(type, &p, count, 0.0f, 0, 0, nullptr);
}

// The held item's blade in the trail locator's frame: both streak offsets,
// or one offset drawn upright; false when the item names none.
bool BfItemBlade(const GameObject* ch, const QoMtx& frame, QoVec* a, QoVec* b) {
    const CarriedItem* held = Char_GetHeldItem(ch);
    const GizItemType* type = held && held->item ? held->item->type : nullptr;
    if (!type)
        return false;
    // The streak count sits above the two lowest bits of counts, hence the shift. 0 makes the
    // caller fall back to the locator itself, 1 gives an upright sample through that offset, and
    // from 2 on the first two offsets are the blade's ends.
    const int32_t ends = (type->counts & kGizItemStreakCountMask) >> 2;
    if (ends <= 0)
        return false;
    QoVec p0;
    QoVecMtxTransform(&p0, &type->streakOffsets[0], &frame);
    if (ends == 1) {
        BfUpright(ch, p0, a, b);
        return true;
    }
    *a = p0;
    QoVecMtxTransform(b, &type->streakOffsets[1], &frame);
    return true;
}

bool BfWeaponTrailState(const GameObject* ch) {
    // A combo is decided by its kind alone and returns at once, so the frame test below applies
    // only to lunges and item attacks.
    if (In(ch, CharContextId_Combo))
        return ch->ctx.ctxKind == kBfComboMode;
    // Past the anim's first frame.
    const bool started = ch->anim.frame > 1.0f;
    if (In(ch, CharContextId_LandLunge))
        return started;
    return In(ch, CharContextId_GizItem) && ch->actionKind == kBfItemAttack && started;
}

// The sparks of a strong combo move along the blade.
void BfComboSparks(const GameObject* ch, int32_t blade, const QoVec& a, const QoVec& b) {
    // Any one of the three busy bits is enough to stop the sparks.
    if (!In(ch, CharContextId_Combo) || (ch->ctx.ctxBits & kBfComboBusy))
        return;
    if (ch->comboIndex != kBfStrongFirst && ch->comboIndex != kBfStrongSecond)
        return;
    // The blade's own colour wins; a negative one means it has none, and the hand colour of the
    // same index is used.
    const int32_t colour =
        ch->bladeColour[blade] >= 0 ? ch->bladeColour[blade] : ch->handColour[blade];
    const CharColourRow* row = CharColour_Row(colour);
    // Combo index 6 takes the row's first spark and index 2 its second. A colour without a row
    // gives -1, which ends the step.
    const int32_t type = row ? (ch->comboIndex == kBfStrongFirst ? row->spark : row->spark2) : -1;
    if (type < 0)
        return;
    // The rate is per second and scaled by frame time, averaging about 1.7 sparks in a 1/60 s
    // frame. Each one gets its own random place between the blade's ends.
    for (int32_t n = RandomEventCount(kBfComboSparks, FrameTime()); n > 0; --n) {
        QoVec p;
        QoVecLerp(&p, &a, &b, BfFrac());
        BfEmit(type, p, 1);
    }
}

// A player's blade against the world: a ray each way, sparks at each hit,
// and the clash when the shared timer allows it.
void BfWorldClash(GameObject* ch, const QoVec& a, const QoVec& b) {
    const uint32_t flags = CharBladeFx_BladeLayer | kBfRayFlags;
    const CharColourRow* row = CharColour_Row(ch->handColour[0]);
    const int32_t hitSpark = row ? row->hitSpark : -1;
    bool hit = false;
    QoVec hitPoint = {};
    // The blade is cast from both ends, because a single ray would report only the hit met from
    // its own side. One blade can therefore spark at two places in a frame.
    const QoVec* ends[2][2] = {{&a, &b}, {&b, &a}};
    for (const auto& ray : ends) {
        QoVec disp;
        QoVecSub(&disp, ray[1], ray[0]);
        if (CharBladeFx_CastRay(ray[0], &disp, flags) == kWorldRayMiss)
            continue;
        // On a hit the cast has shortened disp to reach the surface, so start plus disp is the hit
        // point. This holds only after the miss test above.
        QoVecAdd(&hitPoint, ray[0], &disp);
        hit = true;
        BfEmit(hitSpark, hitPoint, RandomEventCount(kBfHitSparks, FrameTime()));
    }
    // From here on only the sound and rumble are decided; the sparks have already been emitted.
    // The clash waits for the shared timer and for the anim to finish blending.
    if (!hit || Blade_ClashTimer() > 0.0f || ch->anim.blending != 0)
        return;
    // During attacks and blocks the blade may still spark on the world, but it makes no clash
    // sound and leaves the timer alone.
    if (In(ch, CharContextId_Combo) || In(ch, CharContextId_Swipe) ||
        In(ch, CharContextId_LandLunge) || In(ch, CharContextId_LandSlam) || Char_IsBlocking(ch))
        return;
    Char_PlaySwordSfx(Sfx_ToEngineId(kCharFxClashSound), ch, nullptr);
    // The wait is random between 0.3 and 0.6 seconds, so repeated contact does not sound at a
    // fixed beat. The rumble below varies the same way, from 0.2 to 0.4, and is skipped while a
    // menu page is current.
    Blade_SetClashTimer(kBfClashTime + kBfClashTime * BfFrac());
    if (ApiMenu_CurrentPageId() < 0)
        Rumble_Pad(Char_RumblePad(ch), kBfClashRumble + kBfClashRumble * BfFrac());
}

}  // namespace

constinit CharBladeFxSwitches CharBladeFx_Switches;
constinit uint32_t CharBladeFx_BladeLayer = 0;
uint32_t (*CharBladeFx_CastRay)(const QoVec*, QoVec*, uint32_t) = BfWorldRay;

int32_t CharBladeFx_TrailLocator(const GameObject* ch, int32_t anim) {
    if (!ch || !ch->model)
        return -1;
    const GAMEANIMDATA* data = CharAnim_GetGameData(ch->model, anim);
    if (!data || data->punchStreakLocator == kGameAnimNoLocator)
        return -1;
    // The game data can name a locator that this model lacks, so it is checked before being
    // returned. Callers use the result directly as an index into the character's locators and must
    // test for a negative value first.
    return leap::HasLocator(ch, data->punchStreakLocator) ? data->punchStreakLocator : -1;
}

int32_t CharBladeFx_NextBlade(const GameObject* ch, int32_t* cursor, int32_t* a, int32_t* b) {
    if (!cursor)
        return -1;
    // The cursor is moved past the blade that is returned, so the next call resumes behind it. If
    // only pairs 0 and 2 exist, the calls give 0 with cursor 1, then 2 with cursor 3, then -1 with
    // cursor 4, and -1 again after that.
    for (; *cursor >= 0 && *cursor < 4; ++*cursor)
        if (HandGlow_Pair(ch, *cursor, a, b))
            return (*cursor)++;
    return -1;
}

void CharFx_LitBlade(GameObject* ch) {
    if (!ch || !ch->onScreen || !(ch->areaFlags & kCharAreaMoving) || Kind(ch, kKindVehicle) ||
        !(Char_GetCapabilityMaskB(ch) & kBfCapBLitBlade))
        return;
    const int32_t spark = CharColour_Spark(ch->handColour[0]);
    int32_t cursor = 0, blades = 0;
    for (int32_t blade; (blade = CharBladeFx_NextBlade(ch, &cursor, nullptr, nullptr)) >= 0;
         ++blades)
        Blade_Step(ch, blade, spark);
    // The count is kept only for this case: a character with no blade pair on its model still gets
    // one step, as blade 0.
    if (!blades)
        Blade_Step(ch, 0, spark);
}

void CharFx_HandEffect(GameObject* ch) {
    if (!ch || !IsPlayer(ch))
        return;
    const int32_t locator = ch->handEffectLocator;
    // The locator is an index into the character's kept locators, so both ends of the range are
    // tested before the point is read.
    if (locator < 0 || locator >= kGameObjectLocators)
        return;
    const QoVec at = leap::LocatorPoint(ch, locator);
    const bool hit = (ch->areaFlags & kCharAreaHandEffectHit) != 0;
    // The switch governs only the particles. The hit words call below is made either way, with 1
    // for a hit and 0 otherwise.
    if (CharBladeFx_Switches.handEffect)
        Particles_FireEffect(hit ? kCharFxHandEffectHit : kCharFxHandEffect, &at, 1.0f);
    HitWords_Show(hit ? 1.0f : 0.0f, &at);
}

void CharFx_SwordTrail(GameObject* ch) {
    if (!ch || !CharBladeFx_Switches.swordTrail || !IsPlayer(ch))
        return;
    const bool punch = In(ch, CharContextId_Punch);
    if (!punch && !In(ch, CharContextId_SpecialMoveAttacker))
        return;
    // Once the hit is armed, the trail is drawn only while the character has a hand-effect
    // locator; before that the locator does not matter.
    if ((ch->ctx.ctxBits & kBfArmed) && ch->handEffectLocator < 0)
        return;
    const int32_t locator = CharBladeFx_TrailLocator(ch, ch->ctx.ctxAnim);
    if (locator < 0)
        return;
    QoVec a, b;
    BfUpright(ch, leap::LocatorPoint(ch, locator), &a, &b);
    // A punch leaves a shorter, fainter trail (0.18 s, alpha 0xBF) than a special attack (0.25 s,
    // alpha 0xFF).
    BfAddTrail(ch, kBfSwordSlot, a, b, punch ? kBfPunchLife : kBfSpecialLife,
               punch ? kBfPunchAlpha : kBfSpecialAlpha);
}

void CharFx_WeaponTrail(GameObject* ch) {
    if (!ch || !CharBladeFx_Switches.weaponTrail || !IsPlayer(ch) || !BfWeaponTrailState(ch))
        return;
    const int32_t locator = CharBladeFx_TrailLocator(ch, ch->ctx.ctxAnim);
    if (locator < 0)
        return;
    QoVec a, b;
    // The held item's own streak offsets are tried first, in the trail locator's frame. Without an
    // item, or with one that names no offsets, the sample is drawn upright through the locator.
    if (!BfItemBlade(ch, ch->locators[locator], &a, &b))
        BfUpright(ch, leap::LocatorPoint(ch, locator), &a, &b);
    BfAddTrail(ch, kBfWeaponSlot, a, b, kBfWeaponLife, kBfWeaponAlpha);
}

void CharFx_BladeSparks(GameObject* ch) {
    // The beam level is compared with exactly 1, so a blade that is still extending or retracting
    // gives no sparks.
    if (!ch || !ch->onScreen || !Kind(ch, kKindBit8) || ch->beamLevel != 1.0f)
        return;
    int32_t cursor = 0, la = -1, lb = -1;
    for (int32_t blade; (blade = CharBladeFx_NextBlade(ch, &cursor, &la, &lb)) >= 0;) {
        const QoVec a = leap::LocatorPoint(ch, la), b = leap::LocatorPoint(ch, lb);
        BfComboSparks(ch, blade, a, b);
        // A clash by the first blade sets the shared timer to at least 0.3, so a second blade
        // handled in the same loop still sparks but adds no second sound.
        if (IsPlayer(ch))
            BfWorldClash(ch, a, b);
    }
}

void CharBladeFxResetForTests() {
    CharBladeFx_Switches = CharBladeFxSwitches{};
    CharBladeFx_BladeLayer = 0;
    // The cast function is restored as well, so a replacement installed by one test does not carry
    // over into the next.
    CharBladeFx_CastRay = BfWorldRay;
}
