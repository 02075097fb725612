/*
 * Runs a character's boomerang aim: holding the action button starts it, the stick steers a screen
 * cursor with a fading trail, and letting go ends it. BoomerangSys_Init comes first; it installs
 * the type table and places the record pool in the memory it is given. A character reaches its
 * record through boomerangRecord. Each frame Boomerang_Update takes one path by context: the
 * grapple catch, the running aim, or the wait for a long enough hold. The catch and the wait enter
 * the aim through Boomerang_StartAim.
 */
#include "game/characters/Boomerang.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qocore/qostr.h"
#include "game/builder/BuilderCameraSeams.h"
#include "game/characters/CharActionHandlers.h"
#include "game/characters/CharAirborne.h"
#include "game/characters/CharEffects.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharPlacement.h"
#include "game/characters/PlayerSlots.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/hud/ControlDir.h"
#include "game/hud/GameMessages.h"
#include "game/levels/CharLists.h"
#include "game/maths/gamemarkers.h"
#include "game/maths/gamemaths.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

// The row with the null name ends the table; Boomerang_FindType stops there.
constinit const BoomerangType Boomerang_GameTypes[] = {
    {"spell", 14, 26, "(  )", {}, 0, 255, 255},
    {nullptr, -1, -1, nullptr, {}, 0, 0, 0},
};

constinit const BoomerangType* Boomerang_Types = nullptr;
// Points into the memory given to BoomerangSys_Init; null until that succeeds, and nothing here
// frees it.
constinit BoomerangRecord* Boomerang_Records = nullptr;

namespace {

constexpr uint32_t kBoomerangAbility = 0x20000000;  // the type's boomerang flag
constexpr uint32_t kBoomerangBusy = 0x2000000;      // followFlags: busy this frame
constexpr uint32_t kBoomerangCursorMoving = 0x200;  // actionFlags
constexpr uint32_t kBoomerangAiming = 0x20000;      // actionFlags
constexpr uint8_t kBoomerangNoLocator = 255;
constexpr float kBoomerangHoldToAim = 0.25f;
constexpr float kBoomerangMinAim = 0.3f;
constexpr float kBoomerangRampTime = 0.25f;  // the stick's ramp and the trail's start
constexpr float kBoomerangStickScale = 1.25f;
constexpr float kBoomerangEaseRate = 10.0f;
constexpr float kBoomerangAppearTime = 0.15f;
constexpr float kBoomerangTrailFade = 0.75f * 0.75f;  // per trail point
constexpr uint32_t kBoomerangMessageFlags = 0x1080;   // one frame, pinned; screen space
constexpr const char* kBmMarkerText = "[    ]";

// Rounds up to a multiple of 16: 33 becomes 48, 32 stays 32.
uintptr_t BmAlignUp16(uintptr_t p) { return (p + 15) & ~uintptr_t(15); }

BoomerangRecord* BmRecord(const GameObject* ch) {
    return static_cast<BoomerangRecord*>(ch->boomerangRecord);
}

bool BmInAny(const GameObject* ch, std::initializer_list<int32_t> ids) {
    for (int32_t id : ids)
        if (leap::In(ch, id))
            return true;
    return false;
}

bool BmOnGrapple(const GameObject* ch) {
    return BmInAny(
        ch, {CharContextId_Grapple, CharContextId_GrappleBoomerang, CharContextId_GrappleCatch});
}

// Both the boomerang data and the ability flag are needed. A true answer also proves that the type
// data and its boomerang pointer are not null, which Boomerang_StartAim relies on.
bool BmCarries(const GameObject* ch) {
    const CharTypeData* d = leap::Data(ch);
    return d && d->boomerang && (d->abilities & kBoomerangAbility);
}

bool BmAnimPlays(GameObject* ch, int32_t anim) {
    return CharAnimPlayer_GetFramePtr(&ch->anim, anim, 1, 0) != nullptr;
}

// Clamps the cursor's axes; an axis that was clamped stops.
void BmClampCursor(BoomerangRecord* r) {
    float axes[2] = {r->cursor.x, r->cursor.y};
    ControlDir_ClampAxes(axes);
    // Without this stop, speed into the edge would live on and delay the cursor when the stick
    // turns back.
    if (axes[0] != r->cursor.x)
        r->velocity.x = 0.0f;
    if (axes[1] != r->cursor.y)
        r->velocity.y = 0.0f;
    r->cursor.x = axes[0];
    r->cursor.y = axes[1];
}

// The cursor's frame while the aim runs (the timer already advanced).
void BmSteerCursor(GameObject* ch, BoomerangRecord* r, float dt) {
    const float t = ch->ctx.ctxTimer;
    const PadInput* pad = ch->input;
    float want[2] = {pad ? pad->stickX * kBoomerangStickScale : 0.0f,
                     pad ? pad->stickY * kBoomerangStickScale : 0.0f};
    // The flag latches: once the stick has moved, centring it slows the cursor down but does not
    // send it back to the throw locator.
    if (want[0] != 0.0f || want[1] != 0.0f)
        ch->actionFlags |= kBoomerangCursorMoving;
    const bool moving = (ch->actionFlags & kBoomerangCursorMoving) != 0;
    if (!moving || t < kBoomerangRampTime) {
        r->trailCount = 0;
    } else {
        // Copies from the old end so that no point is overwritten before it has moved on. Slot 0
        // is filled below, once the cursor has its new place.
        for (int32_t i = kBoomerangTrail - 1; i > 0; --i)
            r->trail[i] = r->trail[i - 1];
    }
    if (moving) {
        // The stick's effect grows from nothing to full over the first 0.25 seconds: at 0.125 it
        // counts half.
        if (t < kBoomerangRampTime) {
            want[0] *= 4.0f * t;
            want[1] *= 4.0f * t;
        }
        r->velocity.x = LerpFrameScaled(r->velocity.x, want[0], kBoomerangEaseRate);
        r->velocity.y = LerpFrameScaled(r->velocity.y, want[1], kBoomerangEaseRate);
        r->cursor.x += r->velocity.x * dt;
        r->cursor.y += r->velocity.y * dt;
    } else {
        // Until the stick is touched the cursor is placed anew each frame, so it follows the
        // moving character.
        Boomerang_ResetCursor(ch);
    }
    // Clamping comes before the trail takes the cursor, so trail points keep within the limits
    // too.
    BmClampCursor(r);
    if (moving && t >= kBoomerangRampTime) {
        r->trail[0] = r->cursor;
        r->trailCount = std::min(r->trailCount + 1, kBoomerangTrail);
    }
}

// The clamp must come before the cast, since converting a float outside the byte's range is
// undefined.
uint8_t BmAlphaByte(float alpha) { return uint8_t(std::clamp(alpha, 0.0f, 255.0f)); }

// Steps 1 and 2 of the update: out of the aiming states.
void BmUpdateGrappleCatch(GameObject* ch, float dt) {
    ch->followFlags |= kBoomerangBusy;
    // A hold of 0.25 seconds asks for the aim at once, whatever is left of the catch.
    if (ch->whipHoldTimeAlt >= kBoomerangHoldToAim) {
        Boomerang_StartAim(ch);
        return;
    }
    if (!BmAnimPlays(ch, ch->ctx.ctxAnim))
        return;
    // The timer counts down here, and only while the anim plays; in the aiming states it counts
    // up.
    ch->ctx.ctxTimer -= dt;
    if (ch->ctx.ctxTimer > 0.0f)
        return;
    // With the button still down at the end of the catch, the aim starts again. If it is refused,
    // the hold time is zeroed so that only a fresh hold can start one.
    if (leap::Held(ch) & kCharActionButton) {
        if (!Boomerang_StartAim(ch)) {
            ch->whipHoldTimeAlt = 0.0f;
            leap::Leave(ch);
        }
        return;
    }
    leap::Enter(ch, CharContextId_Grapple);
    ch->actionFlags &= ~kBoomerangCursorMoving;
    ch->actionKind = 0;
}

void BmUpdateFree(GameObject* ch, float dt) {
    if (Builder_ModeWord() == 1 || !leap::IsPlayer(ch) || !BmCarries(ch) || !BmRecord(ch) ||
        ch->framesSinceEvent == 0 || !(ch->areaFlags & kCharAreaMoving) || !ch->onScreen ||
        !(ch->screenPos.z > 0.0f) || !ch->onGround || !Char_InHoldingState(ch))
        return;
    const float hold = ch->whipHoldTimeAlt;
    // True only in the frame where the hold crosses 0.25: with dt 0.02, a hold of 0.26 passes and
    // 0.28 does not. A refused start is therefore not tried again during the same hold.
    if (hold >= kBoomerangHoldToAim && hold - dt < kBoomerangHoldToAim && Boomerang_StartAim(ch))
        ch->followFlags |= kBoomerangBusy;
}

void BmUpdateAiming(GameObject* ch, float dt) {
    BoomerangRecord* r = BmRecord(ch);
    const float t0 = ch->ctx.ctxTimer;
    // A quarter sine grows the marker over 0.15 seconds: at 0.075 it is about 0.71, which gives a
    // drawing scale of about 0.85.
    const float l = t0 <= kBoomerangAppearTime
                        ? std::sin(t0 / kBoomerangAppearTime * std::numbers::pi_v<float> * 0.5f)
                        : 1.0f;
    // A short tap still aims for 0.3 seconds; after that, letting go ends the aim.
    if ((leap::Held(ch) & kCharActionButton) || t0 < kBoomerangMinAim) {
        const int32_t anim = ch->ctx.ctxAnim;
        // Time and cursor wait for an anim the model has; a model without it does not hold the aim
        // up.
        if (!leap::Has(ch, anim) || BmAnimPlays(ch, anim)) {
            ch->ctx.ctxTimer += dt;
            if (r)
                BmSteerCursor(ch, r, dt);
        }
        const float ramp = std::min(4.0f * ch->ctx.ctxTimer, 1.0f);
        // With a pulse factor of 1, alpha is 64 at 0.125 seconds and stays at 128 from 0.25 on.
        const int32_t alpha = int32_t(ramp * MarkerPulse_Factor() * 128.0f);
        GameMessageRequest request;
        if (r)
            Boomerang_DrawTrail(ch, &request, alpha, 0.5f * l + 0.5f);
    } else if (leap::In(ch, CharContextId_GrappleBoomerang)) {
        if (CharContextId_Grapple != -1)
            leap::Enter(ch, CharContextId_Grapple);
        ch->actionFlags &= ~kBoomerangCursorMoving;
    } else {
        leap::Leave(ch);
    }
    ch->followFlags |= kBoomerangBusy;
}

}  // namespace

// On success the caller's cursor moves past the records. When the range is missing or too small,
// the cursor stays put and the pool is null, but the type table is installed all the same.
void BoomerangSys_Init(const BoomerangType* types, uintptr_t* cursor, uintptr_t* end) {
    Boomerang_Types = types;
    Boomerang_Records = nullptr;
    if (!cursor || !end)
        return;
    const uintptr_t block = BmAlignUp16(*cursor);
    const uintptr_t records = BmAlignUp16(block + kBoomerangBlockBytes);
    const uintptr_t stop = records + sizeof(BoomerangRecord) * kBoomerangRecords;
    // The first two tests catch addresses that wrapped round, the last a lack of room.
    if (block < *cursor || stop < records || stop > *end)
        return;
    // The head is zeroed here; the records are value-initialised below.
    std::memset(reinterpret_cast<void*>(block), 0, records - block);
    Boomerang_Records = new (reinterpret_cast<void*>(records)) BoomerangRecord[kBoomerangRecords]();
    *cursor = stop;
}

// Compares without regard to case; null for a null name, an unknown one, or before a table is
// installed.
const BoomerangType* Boomerang_FindType(const char* name) {
    if (!name || !Boomerang_Types)
        return nullptr;
    for (const BoomerangType* t = Boomerang_Types; t->name; ++t)
        if (QoStrICmp(t->name, name) == 0)
            return t;
    return nullptr;
}

void Boomerang_ClearAll() {
    if (!Boomerang_Records)
        return;
    for (int32_t i = 0; i < kBoomerangRecords; ++i)
        Boomerang_Records[i] = BoomerangRecord{};
}

// Leaves the cursor, velocity, timer and trail points as they are; Boomerang_StartAim sets those
// again.
void Boomerang_Clear(BoomerangRecord* r) {
    if (!r)
        return;
    r->flying = 0;
    r->targetCount = 0;
    r->flag = 0;
    r->type = nullptr;
    r->thrower = nullptr;
    r->trailCount = 0;
}

// For an object that is going away: afterwards no record in the pool names it as thrower or
// target.
void Boomerang_ForgetObject(const void* object) {
    if (!object || !Boomerang_Records)
        return;
    for (int32_t i = 0; i < kBoomerangRecords; ++i) {
        BoomerangRecord& r = Boomerang_Records[i];
        // Clearing also empties the target list, so the loop below finds nothing in such a record.
        if (r.thrower == object)
            Boomerang_Clear(&r);
        // Closes the gaps in place: kept never passes k, so no unread target is overwritten. A, X,
        // B without X becomes A, B with a count of 2.
        int32_t kept = 0;
        const int32_t count = std::min<int32_t>(r.targetCount, kBoomerangTargets);
        for (int32_t k = 0; k < count; ++k)
            if (r.targets[k].object != object)
                r.targets[kept++] = r.targets[k];
        r.targetCount = uint8_t(kept);
    }
}

// Answers 1 while the record's flag is 0; a set flag, a missing record and a null character all
// give 0.
int32_t Boomerang_HasRecordFlag(const GameObject* ch) {
    const BoomerangRecord* r = ch ? BmRecord(ch) : nullptr;
    return r && r->flag == 0 ? 1 : 0;
}

// The outputs are left untouched when the type has no boomerang, so the caller sets its defaults
// first. Either pointer may be null.
void CharType_BoomerangModels(int32_t typeIndex, int16_t* model, int16_t* glowModel) {
    if (typeIndex == -1)
        return;
    const CharTypeData* d = CharType_Data(CharList_Get(typeIndex));
    if (!d || !d->boomerang)
        return;
    if (model)
        *model = d->boomerang->modelIndex;
    if (glowModel)
        *glowModel = d->boomerang->glowModelIndex;
}

// On a grapple the first hand locator is used if its matrix can be had; otherwise the type's throw
// locator. -1 without type data.
int32_t Boomerang_ThrowLocator(GameObject* ch) {
    const CharTypeData* d = leap::Data(ch);
    if (!d)
        return -1;
    const QoMtx* m = nullptr;
    const uint8_t hand = d->handLocators[0];
    if (BmOnGrapple(ch) && hand != kBoomerangNoLocator && Char_GetLocatorMatrix(ch, hand, &m))
        return hand;
    return d->singleLocators[kCharLocThrow];
}

void Boomerang_ResetCursor(GameObject* ch) {
    BoomerangRecord* r = BmRecord(ch);
    if (!r)
        return;
    // The character's own screen position stands unless the throw locator can be projected below.
    r->cursor = {ch->screenPos.x, ch->screenPos.y, 1.0f};
    const QoMtx* m = nullptr;
    if (ch->areaFlags & kCharAreaMoving) {
        const int32_t locator = Boomerang_ThrowLocator(ch);
        if (locator >= 0 && Char_GetLocatorMatrix(ch, locator, &m) && m && Game_EngineCamera) {
            const QoVec at = {m->m[3][0], m->m[3][1], m->m[3][2]};
            QoVec out;
            QoCameraProjectPoints(Game_EngineCamera, &out, &at, nullptr, 1);
            r->cursor = {out.x, out.y, 1.0f};
        }
    }
    r->velocity = {};
}

int32_t Boomerang_StartAim(GameObject* ch) {
    if (!ch)
        return 0;
    BoomerangRecord* r = BmRecord(ch);
    // The record is emptied before the checks, so even a refused start drops the earlier targets
    // and type.
    if (r) {
        r->targetCount = 0;
        r->flying = 0;
        r->flag = 0;
        r->type = nullptr;
        r->thrower = nullptr;
        r->timer = 0.0f;
    }
    if (CharContextId_Boomerang == -1 || !BmCarries(ch) || !r)
        return 0;
    const bool grapple = BmOnGrapple(ch);
    // A grappling character is refused here and does not fall back to the ordinary aim context,
    // which would take it off the grapple.
    if (grapple && CharContextId_GrappleBoomerang == -1)
        return 0;
    r->type = leap::Data(ch)->boomerang;
    leap::Enter(ch, grapple ? CharContextId_GrappleBoomerang : CharContextId_Boomerang);
    const int32_t aim = leap::Anim("grappleaim");
    ch->ctx.ctxAnim = int16_t(grapple && leap::Has(ch, aim) ? aim : leap::Anim("throw"));
    ch->ctx.ctxTimer = 0.0f;
    ch->actionKind = 0;
    ch->actionFlags = (ch->actionFlags & ~kBoomerangCursorMoving) | kBoomerangAiming;
    r->thrower = ch;
    Boomerang_ResetCursor(ch);
    r->trailCount = 0;
    for (QoVec& p : r->trail)
        p = {};
    // The throw locator may project outside the cursor's limits, so the first position is clamped
    // as well.
    BmClampCursor(r);
    return 1;
}

// Only one path runs per call, so an aim started by the catch or the wait is first steered and
// drawn on the next call.
void Boomerang_Update(GameObject* ch) {
    if (!ch || CharContextId_Boomerang == -1)
        return;
    const float dt = leap::FrameTime();
    if (leap::In(ch, CharContextId_GrappleCatch))
        BmUpdateGrappleCatch(ch, dt);
    else if (BmInAny(ch, {CharContextId_Boomerang, CharContextId_GrappleBoomerang}))
        BmUpdateAiming(ch, dt);
    else
        BmUpdateFree(ch, dt);
}

// Adds the trail from its oldest point to its newest and the cursor last, rewriting the one
// request for each message. The positions point into the record itself.
void Boomerang_DrawTrail(GameObject* ch, GameMessageRequest* request, int32_t alpha, float scale) {
    const BoomerangRecord* r = ch ? BmRecord(ch) : nullptr;
    if (!r || !request)
        return;
    *request = GameMessageDefaultRequest;
    Char_MarkerColour(ch, &request->red, &request->green, &request->blue, &request->text);
    request->scale = scale;
    request->flags = kBoomerangMessageFlags;
    request->lifetime = 0.0f;
    const float pulse = MarkerPulse_Factor();
    const int32_t count = std::clamp(r->trailCount, 0, kBoomerangTrail);
    // Starts with the oldest point's fade and divides on the way up: for 4 points, 0.178, 0.316
    // and 0.5625 for points 3, 2 and 1.
    float fade = std::pow(kBoomerangTrailFade, float(count - 1));
    for (int32_t i = count - 1; i >= 1; --i, fade /= kBoomerangTrailFade) {
        const QoVec& p = r->trail[i];
        const QoVec& q = r->trail[i - 1];
        // A point that coincides with the next newer one is skipped, so a resting cursor does not
        // stack markers on one spot.
        if (p.x == q.x && p.y == q.y && p.z == q.z)
            continue;
        request->position = &p;
        request->alpha = BmAlphaByte(float(int32_t(fade * pulse * 128.0f)));
        GameMessages_Add(request);
    }
    request->position = &r->cursor;
    request->alpha = BmAlphaByte(float(alpha));
    GameMessages_Add(request);
}

// The type's boomerang colour and marker win, then the player colour for slots 0 and 1, then
// white. Null outputs are skipped.
void Char_MarkerColour(const GameObject* ch, uint8_t* red, uint8_t* green, uint8_t* blue,
                       const char** text) {
    uint8_t rgb[3] = {255, 255, 255};
    const char* marker = kBmMarkerText;
    const CharTypeData* d = ch ? leap::Data(ch) : nullptr;
    if (d && d->boomerang) {
        rgb[0] = d->boomerang->red;
        rgb[1] = d->boomerang->green;
        rgb[2] = d->boomerang->blue;
        marker = d->boomerang->markerText;
    } else if (const int32_t slot = ch ? Players_SlotOf(ch) : -1; slot == 0 || slot == 1) {
        const uint32_t colour = PlayerColours[slot];
        // The low byte is passed over: 0x11223344 gives red 0x33, green 0x22 and blue 0x11.
        for (int32_t i = 0; i < 3; ++i)
            rgb[i] = uint8_t(colour >> (8 * (i + 1)));
    }
    if (red)
        *red = rgb[0];
    if (green)
        *green = rgb[1];
    if (blue)
        *blue = rgb[2];
    if (text)
        *text = marker;
}

// Only forgets the table and the pool; the characters' own record pointers are not changed.
void BoomerangResetForTests() {
    Boomerang_Types = nullptr;
    Boomerang_Records = nullptr;
}
