/*
 * Turns a worn hat into a flying part and back again. Hat_Drop takes the hat off and Hat_Spawn
 * makes the part, whose user pointer names the hat's type data. Through the part's callbacks,
 * Hat_Update watches for a player character in reach and starts the pick-up context, and
 * PickingUpHat_Update then gives the hat to the character and kills the part. While that runs,
 * ctxObject holds the part and ctxObject2 the hat, which is how other characters are kept off it.
 * Hats_LoadTypeHats supplies the models that the parts draw.
 */
#include "game/interactions/DroppedHats.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qoscenedraw.h"
#include "davade/qocore/qostr.h"
#include "davade/qomath/qoangle.h"
#include "dovidaz/Effects/FlyingParts.h"
#include "game/characters/CharAirborne.h"
#include "game/characters/CharAnimPlayer.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharLighting.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/WareGizmo.h"
#include "game/hud/GameMessages.h"
#include "game/hud/PartLife.h"
#include "game/interactions/SuperChars.h"
#include "game/levels/CharLists.h"
#include "game/maths/gamemaths.h"
#include "game/maths/gameprobe.h"
#include "physics/dynamics/entity.h"

#include <cmath>
#include <cstdio>

// While zero, Hat_Drop returns 0 and the hat stays on.
int32_t Hats_DropEnabled = 1;

namespace {

bool DroppedHats_picking(const GameObject* ch) {
    return CharContextId_PickingUpHat != -1 && leap::In(ch, CharContextId_PickingUpHat);
}

// A player character is picking this part up already.
bool DroppedHats_claimed(const FlyingPart* part) {
    for (GameObject* ch : PlayerCharacters)
        if (ch && DroppedHats_picking(ch) && ch->ctx.ctxObject == part)
            return true;
    return false;
}

// In the table, in use and active, alive, player-controlled, on its feet and
// in a state it may leave.
bool DroppedHats_mayPickUp(GameObject* ch) {
    constexpr uint32_t kInPlay = kCharFlagInUse | kCharFlagActive;
    return (ch->charFlags & kInPlay) == kInPlay && !ch->dying && ch->deadKind == 0 &&
           leap::IsPlayer(ch) && ch->onGround && Char_InHoldingState(ch);
}

void DroppedHats_startPickUp(GameObject* ch, FlyingPart* part) {
    leap::Enter(ch, CharContextId_PickingUpHat);
    ch->ctx.ctxBits &= ~kHatPickupEndReached;
    ch->ctx.ctxObject = part;
    // Kept apart from the part so that PickingUpHat_Update can tell whether the part still stands
    // for the same hat.
    ch->ctx.ctxObject2 = part->user;  // the hat record it is to take
    int32_t anim = leap::Anim("pickup_hat");
    float time = leap::AnimLength(ch, anim);
    // Without a usable pickup_hat anim the idle anim and a fixed time take over, so the context
    // still ends.
    if (time <= 0.0f) {
        time = kHatPickupFallbackTime;
        anim = kAnimIdle;
    }
    ch->ctx.ctxAnim = int16_t(anim);
    ch->ctx.ctxDuration = time;
    CharAnimPlayer_SetAnim(&ch->anim, anim);
    // A hat already worn is dropped first, as a new part. Otherwise the type's hat layer is
    // switched on: layer 3 sets bit value 8. The range test keeps the shift within 32 bits.
    if (ch->hat) {
        Hat_Drop(ch);
    } else if (const CharTypeData* d = leap::Data(ch); d && d->hatLayer >= 0 && d->hatLayer < 32) {
        ch->layerMask |= 1u << d->hatLayer;
    }
}

// The game's log names whose hat comes off or is taken, and where.
void DroppedHats_log(const GameObject* ch, const char* what, const QoVec& at) {
    char line[128];
    std::snprintf(line, sizeof line, "hat: %s %s at %.2f %.2f %.2f\n", ch->name ? ch->name : "?",
                  what, double(at.x), double(at.y), double(at.z));
    QoDebugPrint(line);
}

void DroppedHats_prompt(FlyingPart* part, const GameObject* candidate) {
    const QoVec at = Parts_Position(part);
    GameMessageRequest m = GameMessageDefaultRequest;
    m.text = "\xC2\xA3";  // the action-button glyph
    // Points at a local, so the request must be added before this function returns.
    m.position = &at;
    m.scale = m.endScale = kHatPromptSize;
    const int32_t slot = candidate->playerIndex >= 0 && candidate->playerIndex < kPlayerSlots
                             ? candidate->playerIndex
                             : 0;
    const uint32_t colour = PlayerColours[slot];
    // Red is in the top byte: 0x11223344 gives 0x11, 0x22 and 0x33, and the lowest byte is not
    // used.
    m.red = uint8_t(colour >> 24);
    m.green = uint8_t(colour >> 16);
    m.blue = uint8_t(colour >> 8);
    m.alpha = Gizmo_PulsingPromptAlpha(1.0f);
    m.flags = kGameMessageWorld | kGameMessageOneFrame;
    m.lifetime = 0.0f;
    m.player = uint8_t(slot);
    GameMessages_Add(&m);
}

// Settling on the level's static geometry (which the pool counts as a body
// contact, ending the part) a hat stays where it lies, to be picked up.
void DroppedHats_rest(FlyingPart* part) {
    const auto* on = static_cast<const Entity*>(part->hitEntity);
    if (on && (on->layer & kPholmLayerMotionMask) == kPholmLayerStatic)
        part->state &= ~kFlyingPartBodyContact;
}

}  // namespace

bool Hat_PartShows(const FlyingPart* part, const CharTypeData* hat) {
    // Parts_SlotOf is asked before anything is read through the pointer. The callback and user
    // tests then reject a slot that has since been given to something else.
    return part && hat && Parts_SlotOf(part) >= 0 && (part->state & kFlyingPartLive) &&
           part->callbacks.perFrame == Hat_Update && part->user == hat;
}

// Leaves ch->hat in place; taking it off is up to the caller. Returns null when no part could be
// made.
FlyingPart* Hat_Spawn(const QoVec* start, const QoVec* direction, GameObject* ch) {
    if (!start || !ch || !ch->hat)
        return nullptr;
    QoVec dir;
    if (direction) {
        dir = *direction;
    } else {
        // Straight up, turned about z and then about x.
        const int32_t z = Rand16();
        const int32_t x = Rand16();
        // This has unit length for any pair of angles; with both at 0 it is (0, 1, 0).
        dir = {-QoSinAng(z), QoCosAng(z) * QoCosAng(x), QoCosAng(z) * QoSinAng(x)};
    }
    PartSpawnDescriptor q = Parts_DefaultDescriptor;
    q.position = start;
    // The descriptor holds the address of this local, so dir must stay in scope through
    // Parts_Spawn.
    q.velocity = &dir;
    q.owner = ch;
    q.user = const_cast<CharTypeData*>(ch->hat);
    q.radius = q.radius2 = kHatPartSize;
    q.gravity = kHatPartGravity;
    q.flags = kHatPartFlags;
    // The model lies inside the type data, which therefore has to outlive the part.
    q.model = &ch->hat->hatSpecial;
    q.callbacks.perFrame = Hat_Update;
    q.callbacks.drawFilter = Hat_Draw;
    q.callbacks.rest = DroppedHats_rest;
    FlyingPart* part = Parts_Spawn(&q, 0);
    if (!part)
        return nullptr;
    part->age = GameFrameTime;
    part->kind = kHatPartKind;
    part->value[0] = kHatPartPromptable;
    return part;
}

int32_t Hat_Drop(GameObject* ch) {
    if (!Hats_DropEnabled || !ch || !ch->hat)
        return 0;
    const CharTypeData* d = leap::Data(ch);
    int32_t locator = d ? d->singleLocators[kCharLocHat] : -1;
    // The helmet locator stands in when the model lacks the hat locator. With neither, the hat
    // comes off without a part and the result is still 1.
    if (!leap::HasLocator(ch, locator))
        locator = d ? d->singleLocators[kCharLocHelmet] : -1;
    if (leap::HasLocator(ch, locator)) {
        const QoVec at = leap::LocatorPoint(ch, locator);
        if (Hat_Spawn(&at, nullptr, ch))
            DroppedHats_log(ch, "loses the hat", at);
    }
    // Cleared after the spawn, because Hat_Spawn reads the hat from the character.
    ch->hat = nullptr;
    return 1;
}

void Hat_Update(FlyingPart* part) {
    if (!part || !(part->state & kFlyingPartLive))
        return;
    const QoVec at = Parts_Position(part);
    // Below the kill height the prompt is switched off for good, as nothing in this update sets
    // the value again.
    if (at.y < GetKillHeight(WorldInfo_Current))
        part->value[0] = 0;
    if (!(part->state & kFlyingPartAtRest) || CharContextId_PickingUpHat == -1 ||
        DroppedHats_claimed(part))
        return;
    GameObject* candidate = nullptr;
    for (GameObject* ch : PlayerCharacters) {
        if (!ch || !DroppedHats_mayPickUp(ch))
            continue;
        const float dx = at.x - ch->pos.x;
        const float dz = at.z - ch->pos.z;
        const float reach = ch->radius + part->radius + kHatReachPad;
        if (!(dx * dx + dz * dz < reach * reach))
            continue;
        // The offset measured along the facing: at heading 0 it equals dz, so a hat at greater z
        // is in front.
        const float ahead = QoSinAng(ch->heading) * dx + QoCosAng(ch->heading) * dz;
        if (ahead > 0.0f && (leap::Pressed(ch) & kHatPickUpButton)) {
            // Only the one that accepts picks it up; the pass ends here.
            DroppedHats_startPickUp(ch, part);
            return;
        }
        // A character in reach gets the prompt even with the hat behind it. With several in reach
        // the last one in the array is shown, while the first to press with the hat ahead takes
        // it.
        candidate = ch;
    }
    if (candidate && part->value[0] == kHatPartPromptable)
        DroppedHats_prompt(part, candidate);
}

void Hat_Bounce(FlyingPart* part) {
    if (!part)
        return;
    part->flags |= kPartRandomSpin;
    Parts_RandomiseSpin(part);
    // For Rand16 values from 0 to 0xFFFF the turn runs from 0xA000 down to 0x6001, about 225 to
    // 135 degrees, so the hat goes roughly back the way it came.
    const int32_t turn = int16_t(uint16_t(0xA000 - Rand16() / 4));
    const float s = QoSinAng(turn);
    const float c = QoCosAng(turn);
    // Copied because x is overwritten before z is worked out from the old x.
    const QoVec v = part->velocity;
    part->velocity.x = (v.x * c + v.z * s) * 0.25f;
    part->velocity.z = (v.z * c - v.x * s) * 0.25f;
    part->velocity.y = std::fabs(v.y);
    part->callbacks.move = nullptr;
}

int32_t Hat_Draw(FlyingPart* part) {
    if (!part || !Parts_BlinkVisible(part))
        return 0;
    // Cleared first, so that the bit tells whether this call drew the hat. The return value is 0
    // on each path and carries no result.
    part->state &= ~kFlyingPartDrawn;
    if (!part->model)
        return 0;
    Lighting_UpdateFromCamera();
    if (QoSpecialDraw(part->model, &part->matrix, 0))
        part->state |= kFlyingPartDrawn | kFlyingPartDrawTried;
    return 0;
}

int32_t PickingUpHat_Update(GameObject* ch, uint16_t, PadInput*, float, float*) {
    if (!ch || !DroppedHats_picking(ch))
        return 0;
    ch->ctx.ctxDuration -= GameFrameTime;
    auto* part = static_cast<FlyingPart*>(ch->ctx.ctxObject);
    const auto* hat = static_cast<const CharTypeData*>(ch->ctx.ctxObject2);
    // A part killed (and perhaps reused) since is no longer this hat.
    if (part && !Hat_PartShows(part, hat)) {
        part = nullptr;
        ch->ctx.ctxObject = nullptr;
    }
    // Renewed on each update so that the part does not run out of life during the pick-up.
    if (part)
        part->life = kHatHeldPartLife;
    const int32_t anim = ch->ctx.ctxAnim;
    const bool loaded = leap::Has(ch, anim);
    const float f = ch->anim.frame;
    const float h = loaded ? CharAnim_GetKeyFrame(ch->model, anim, 0) : 0.0f;
    const float e = loaded ? CharAnim_GetKeyFrame(ch->model, anim, 1) : 0.0f;
    const bool timeUp = ch->ctx.ctxDuration <= 0.0f;
    // A key frame of 1 or less counts as not set, and the hat then changes hands when the time
    // runs out. With the key at 12 it does so at frame 12, or earlier if the time ends first.
    if (part && ((h > 1.0f && h <= f) || timeUp)) {
        ch->hat = hat;
        DroppedHats_log(ch, "takes up a hat", Parts_Position(part));
        // Follows the log line, which still needs the part's position.
        Parts_Kill(part, kHatTakenKillReason);
        ch->ctx.ctxObject = nullptr;
        ch->ctx.ctxStage = 1;  // no longer in the hand
    }
    if (timeUp) {
        leap::Leave(ch);
        return 0;
    }
    if (e > 1.0f && e <= f)
        ch->ctx.ctxBits |= kHatPickupEndReached;
    return 0;
}

int32_t Hats_LoadTypeHats(uintptr_t* cursor, uintptr_t end) {
    int32_t given = 0;
    for (int32_t i = 0; i < CharList_Count(); ++i) {
        CharTypeData* data = CharType_Data(CharList_Get(i));
        SuperCharRecord* record = SuperChars_Record(i);
        if (!data || !data->parts || !data->parts->hatObject[0] || !record)
            continue;
        char* name = record->names[0];
        // A name already in the record wins; the type's hatObject fills just an empty one.
        if (!name[0])
            QoStrNCpy(name, data->parts->hatObject, kSuperCharNameSize);
        if (!SuperChars_LoadSlot(0, record, cursor, end) ||
            !QoSpecialExists(&record->specials[0])) {
            QO_WARNING("hat %s of character type %d not loaded", name, i);
            continue;
        }
        // A copy, so the spawned parts point at the type data and not at the super character
        // record.
        data->hatSpecial = record->specials[0];
        ++given;
    }
    return given;
}

void DroppedHatsResetForTests() { Hats_DropEnabled = 1; }
