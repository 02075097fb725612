/*
 * Runs a character's ballooning state from taking hold to letting go or being knocked off.
 * Balloon_Start chooses the locator and the special and keeps them in the character's action
 * fields, where the later calls read them. Balloon_Update shrinks a balloon that was let go and
 * then ends the state, while Balloon_Release ends it at once and hands the balloon to the flying
 * parts.
 */
#include "game/characters/Balloon.h"

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qoxform.h"
#include "dovidaz/Effects/FlyingParts.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharModels.h"
#include "game/characters/gameobject.h"
#include "game/flow/ThrownParts.h"
#include "game/flow/gameflow.h"
#include "game/progress/GameplayLookups.h"

#include <cmath>

namespace {

// The id is tested first so that an id of -1 matches no character.
bool Balloon_in(const GameObject* ch) {
    return CharContextId_Ballooning != -1 && leap::In(ch, CharContextId_Ballooning);
}

// The model locator the type maps the balloon's named locator to.
uint8_t Balloon_locator(const GameObject* ch) {
    const int32_t name = LocatorName_Find(kBalloonLocatorName);
    const CharTypeData* d = leap::Data(ch);
    // The size in bytes serves as the number of entries, which holds while an entry is one byte.
    constexpr int32_t kNamed = int32_t(sizeof d->locatorTable);
    return d && name >= 0 && name < kNamed ? d->locatorTable[name] : kBalloonNoLocator;
}

const QoHSpecial* Balloon_special(int32_t index) {
    return WorldInfo_GetSpecial(WorldInfo_Current, index);
}

// The start angle: how far through its pulse period the game clock is.
uint16_t Balloon_pulseAngle(float period) {
    // With the clock at 4.5 and a period of 3, the remainder 1.5 is half a turn: angle 32768.
    const float turns = std::fmod(GameTime, period) / period;
    return uint16_t(int32_t(turns * 65536.0f) & 0xFFFF);
}

void Balloon_flyOff(GameObject* ch, const QoHSpecial* special, int32_t locator) {
    if (!leap::HasLocator(ch, locator))
        return;
    const QoMtx& locatorMtx = ch->locators[locator];
    // It floats off along the locator's z, upright, drawn by the balloon's
    // special, and hits the characters it meets on its way.
    QoVec at;
    QoMtxGetTrans(&locatorMtx, &at);
    const QoVec ahead = {0.0f, 0.0f, kBalloonPartSpeed};
    QoVec velocity;
    // Only the rotation is applied, so the locator's position adds nothing to the speed.
    QoVecMtxRotate(&velocity, &ahead, &locatorMtx);
    float radius = 0.0f;
    QoSpecialGetBoundSphere(special, nullptr, &radius);
    PartSpawnDescriptor q = Parts_DefaultDescriptor;
    q.position = &at;
    q.velocity = &velocity;
    q.owner = ch;
    q.radius = q.radius2 = radius;
    q.gravity = 0.0f;
    q.model = special;
    q.callbacks.perFrame = Parts_RunGameUpdate;
    FlyingPart* part = Parts_Spawn(&q, 0);
    if (!part)
        return;
    part->special = ch->actionBalloon;
    part->blend = kBalloonPartBlend;
    part->flagsA = kBalloonPartFlags;
    part->age = GameFrameTime;
    part->update = Parts_HitCharacters;
    // The second balloon matches neither case and keeps the spin it was spawned with.
    if (ch->actionBalloon == kBalloonSpecialFirst) {
        part->spinAngle = Balloon_pulseAngle(kBalloonPulseFirst);
        part->spinRate = kBalloonSpinFirst;
    } else if (ch->actionBalloon == kBalloonSpecialThird) {
        part->spinAngle = Balloon_pulseAngle(kBalloonPulseThird);
        part->spinRate = kBalloonSpinThird;
    }
    part->ownerKey = ch->trailSlot;
}

}  // namespace

void Balloon_Start(GameObject* ch, uint8_t) {
    if (!ch || CharContextId_Ballooning == -1)
        return;
    leap::Enter(ch, CharContextId_Ballooning);
    // A model without the hanging anim shows its idle anim instead.
    ch->ctx.ctxAnim =
        int16_t(leap::Has(ch, kAnimBallooning) ? kAnimBallooning : int32_t(ch->idleAnim));
    ch->actionPhase = kBalloonNoLift;
    ch->actionCount = Balloon_locator(ch);
    ch->ctx.ctxDuration = 1.0f;
    ch->ctx.ctxKind = kBalloonHeld;
    ch->actionBalloon = -1;
    // The first special present wins: a level with only 252 and 253 gives 252. With none,
    // actionBalloon stays -1 and the state still runs.
    for (int16_t special : {kBalloonSpecialFirst, kBalloonSpecialSecond, kBalloonSpecialThird}) {
        if (Balloon_special(special)) {
            ch->actionBalloon = special;
            break;
        }
    }
}

void Balloon_SetLift(GameObject* ch, float height) {
    if (ch && Balloon_in(ch))
        ch->actionPhase = height;
}

void Balloon_Update(GameObject* ch, float dt) {
    if (!ch || !Balloon_in(ch) || ch->ctx.ctxKind != kBalloonLetGo)
        return;
    // From the full size of 1 the balloon is gone after half a second.
    ch->ctx.ctxDuration -= 2.0f * dt;
    if (ch->ctx.ctxDuration <= 0.0f)
        leap::Leave(ch);
}

int32_t Balloon_Release(GameObject* ch) {
    if (!ch || !Balloon_in(ch))
        return 0;
    // The special and the locator are read after this call, so leaving the state must keep
    // actionBalloon and actionCount.
    leap::Leave(ch);
    if (const QoHSpecial* special = Balloon_special(ch->actionBalloon))
        Balloon_flyOff(ch, special, ch->actionCount);
    return 1;
}
