/*
 * Lets one character ride another: a leap onto the mount, the ride, the release, and the records
 * that carry ridden mounts through an area change. Char_UpdateTakeOver picks the stage for a
 * character: a running leap first, then the ride, else the search for a mount that may start a
 * leap. The two partners point at each other through their rider fields, and the one in the
 * BeenTakenOver context sits on top. Unless the rider is flagged as a passenger, starting and
 * ending a ride go through Chars_SwapControl, so during such a ride the player slot holds the
 * mount. TakeOver_Step relies on this to note which mounts the players ride, and calls
 * TakeOvers_RestoreInArea when the area index changes.
 */
#include "game/interactions/TakeOver.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qostr.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qovec.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/RouteLookups.h"
#include "game/ai/AISets.h"
#include "game/characters/CharActivate.h"
#include "game/characters/CharAirborne.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharPlacement.h"
#include "game/characters/CharReset.h"
#include "game/characters/CharSpawn.h"
#include "game/characters/CharStartSeams.h"
#include "game/characters/GameObjects.h"
#include "game/characters/MindControl.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/GameCamera.h"
#include "game/flow/GameFlags.h"
#include "game/flow/gameflow.h"
#include "game/hud/GameMessages.h"
#include "game/hud/HintSystem.h"
#include "game/interactions/GameSfx.h"
#include "game/interactions/Rumble.h"
#include "game/interactions/Tagging.h"
#include "game/interactions/TakeOverSeams.h"
#include "game/levels/GameConfig.h"
#include "game/levels/LevelList.h"
#include "game/levels/leveldata.h"

#include <cmath>
#include <cstdio>

// Non-zero makes Player_ReleaseTakeOver return right after counting the call, so rides and
// mind-control pairs both stay linked. Callers that need to know must look at the rider field
// afterwards, as Player_SwitchMount does.
int32_t TakeOver_ReleaseDisabled = 0;
// Non-zero makes Char_MountRider refuse with 0, whether it was asked for a leap or an immediate
// ride. The button press in TakeOver_seek goes straight to Char_BeginGetIn and does not read this
// flag.
int32_t TakeOverBlockFlag = 0;
int32_t TakeOver_AreaEjectLocators = 0;
// The area starts at -1, so the first TakeOver_Step that sees a real area index finds a difference
// and runs the restore. The count alone tells which records are valid.
constinit RestoredTakeOvers TakeOvers_Restored = {{}, 0, -1, nullptr};
// Null means no waiting. When it returns true for either the rider or the tested mount, the exit
// button marks a pending hand-over on both instead of ending the ride; with the jump-to-exit rule
// it is not asked.
bool (*TakeOver_HoldTest)(const GameObject*) = nullptr;

namespace {

int32_t (*TakeOver_releaseHook)(GameObject*) = nullptr;
int32_t (*TakeOver_flyingHook)(GameObject*) = nullptr;

// Type bits of the take-over (by flag word, as the character definitions
// set them).
constexpr uint32_t kTakeOverAbilityCanTakeOver = 1u << 6;  // "can_take_over"
constexpr uint32_t kTakeOverF4Cannot = 1u << 13;           // "cannot_take_over"
constexpr uint32_t kTakeOverF4CannotRelease = 1u << 14;    // "cannot_release_take_over"
constexpr uint32_t kTakeOverF4AutoRelease = 1u << 15;      // "auto_release_coupled_take_over"
constexpr uint32_t kTakeOverF2NeedsPaddling = 1u << 25;    // "needs_paddling"
constexpr uint32_t kTakeOverKindBeast = 1u << 30;          // "beast"
constexpr uint32_t kTakeOverF3Flying = 1u << 14;           // "flying_vehicle"
constexpr uint64_t kTakeOverPaddle = 0x20000u;             // the paddle capability
// A state whose row has these flags keeps its character from being mounted.
constexpr uint32_t kTakeOverRowHeld = 0x8000u;
// Equals kTakeOverRowHeld plus 0x800: the wide search of Char_FindMount turns away one more kind
// of state than the on-foot scan in TakeOver_takeable does.
constexpr uint32_t kTakeOverRowHeldSearch = 0x8800u;
constexpr uint8_t kTakeOverVariantNone = 0xff;
constexpr uint32_t kTakeOverPadHold = 0x40u;      // the pad's pressed bit a deactivated rider keeps
constexpr uint8_t kTakeOverCoupledControl = 0x1;  // ridingByte: drives its partner remotely

constexpr float kTakeOverLeapTime = 0.5f;      // the leap onto a mount
constexpr float kTakeOverRideCooldown = 1.0f;  // after riding: no new take-over
constexpr float kTakeOverReleaseWait = 0.25f;  // after the start: no getting off
constexpr float kTakeOverPromptReach = 1.5f;   // the mount search reaches this past the radius
constexpr float kTakeOverPromptBest = 9.0f;    // the prompt's squared distance limit (3 units)
constexpr float kTakeOverFindBest = 10000.0f;
constexpr float kTakeOverLinkBlend = 0.5f;
constexpr float kTakeOverReleaseBlend = 0.3f;
constexpr float kTakeOverGetInRumble = 0.1f;
constexpr float kTakeOverJudder = 0.1f;
constexpr float kTakeOverEjectClearance = 0.1f;
constexpr int32_t kTakeOverMountRumbleTicks = 2;
constexpr float kTakeOverPi = 3.14159265f;
constexpr uint32_t kTakeOverF1BuckRider = 1u << 29;    // "buck_rider"
constexpr uint32_t kTakeOverAbilityHazard = 1u << 26;  // "hazard_protection"
constexpr float kTakeOverBuckRumble = 0.6f;
constexpr uint32_t kTakeOverBuckDone = 0x1;  // ctxBits in "Buck": the rider was thrown
// Hint ids.
constexpr int32_t kTakeOverHintGetInVehicles = 32;
constexpr int32_t kTakeOverHintGetOut = 33;
constexpr int32_t kTakeOverHintRideBeasts = 34;
constexpr int32_t kTakeOverHintGetInCranes = 35;
constexpr int32_t kTakeOverHintElephantCarry = 40;
constexpr int32_t kTakeOverHintElephantMud = 41;
constexpr int32_t kTakeOverHintBuck = 42;
constexpr uint32_t kTakeOverF2Grabber = 1u << 27;    // "grabber_control"
constexpr uint32_t kTakeOverF4SyncRider = 1u << 11;  // "sync_rider_anims"

const CharTypeData& TakeOver_d(const GameObject* c) { return leap::D(c); }

bool TakeOver_canTakeOver(const GameObject* c) {
    return c->takeOverRegistered || (TakeOver_d(c).abilities & kTakeOverAbilityCanTakeOver) != 0;
}

// The F numbers in the constants count the flag words from 1 and the array counts from 0, so an F4
// bit is looked up in flagWords[3], an F2 bit in flagWords[1] and an F1 bit in flagWords[0].
bool TakeOver_f4(const GameObject* c, uint32_t bit) { return (TakeOver_d(c).flagWords[3] & bit); }

bool TakeOver_paddled(const GameObject* c) {
    return (TakeOver_d(c).flagWords[1] & kTakeOverF2NeedsPaddling) != 0;
}

bool TakeOver_inUseActive(const GameObject* c) {
    return (c->charFlags & kCharFlagInUse) && (c->charFlags & kCharFlagActive);
}

bool TakeOver_alive(const GameObject* c) { return c->deadKind == 0; }

float TakeOver_flatDistSqr(const QoVec& a, const QoVec& b) {
    const float dx = b.x - a.x, dz = b.z - a.z;
    return dx * dx + dz * dz;
}

float TakeOver_height(const GameObject* c) { return c->boxMax.y - c->boxMin.y; }

// The body distances to a mount are taken from: its driving member when it
// is the coupled member of a pair that asks for it, else itself.
const GameObject* TakeOver_body(const GameObject* p) {
    if (p->coupledRole == 2 && p->coupledObject && (p->couplingFlags & kCharCouplingDistance))
        return p->coupledObject;
    return p;
}

// Only a record of the current character array (a pointer kept from an
// earlier level is left alone).
void TakeOver_clearPromptMark(GameObject* c) {
    if (c && GameObjects && c >= GameObjects && c < GameObjects + NumGameObjects)
        c->actionFlags &= ~kCharActionPromptMark;
}

// The game's log names who rides or leaves which type, and where.
void TakeOver_log(const char* what, const GameObject* rider, const GameObject* mount) {
    char line[128];
    std::snprintf(line, sizeof line, "take-over: type %d %s type %d at %.2f %.2f %.2f\n",
                  int(rider->typeIndex), what, int(mount->typeIndex), double(mount->pos.x),
                  double(mount->pos.y), double(mount->pos.z));
    QoDebugPrint(line);
}

constexpr int32_t kTakeOverEjectLocators = 3;

// In an area with eject locators: both players (the characters of slots 0
// and 1) go to the locator nearest the rider, standing still.
void TakeOver_ejectToLocator(const GameObject* rider) {
    AISys* sys = AISys_Get();
    if (!TakeOver_AreaEjectLocators || !sys || !rider)
        return;
    const AILOCATOR* best = nullptr;
    float bestD = 0.0f;
    // Tries the names ejectLocator0 to ejectLocator2; a missing one is skipped, so the numbers may
    // have gaps. The comparison is strict, so of two equally near locators the lower number wins,
    // and with none found nobody is moved.
    for (int32_t i = 0; i < kTakeOverEjectLocators; ++i) {
        char name[24];
        QoSNPrintf(name, sizeof name, "ejectLocator%i", i);
        const AILOCATOR* l = AISys_GetLocatorPos(sys, name);
        if (!l)
            continue;
        const float dx = l->position.x - rider->pos.x, dy = l->position.y - rider->pos.y,
                    dz = l->position.z - rider->pos.z;
        const float d = dx * dx + dy * dy + dz * dz;
        if (!best || d < bestD) {
            best = l;
            bestD = d;
        }
    }
    if (!best)
        return;
    for (int32_t slot = 0; slot < 2; ++slot) {
        if (GameObject* c = PlayerCharacters[slot]) {
            Char_SetPosition(c, &best->position);
            c->vel = {0.0f, 0.0f, 0.0f};
        }
    }
}

// Keeps a rider on its mount: at the mount's get-in point, facing its way.
void TakeOver_followMount(GameObject* rider, const GameObject* mount) {
    Char_GetInLocator(mount, &rider->pos);
    rider->heading = rider->targetHeading = mount->heading;
    rider->vel = {0.0f, 0.0f, 0.0f};
}

// A mount c may take over from where it stands (step 4's scan).
bool TakeOver_takeable(const GameObject* c, const GameObject* p) {
    if (p == c || !TakeOver_inUseActive(p) || !TakeOver_alive(p) || p->rider)
        return false;
    // A mount whose variant is 0 or 0xff takes a rider of any variant. Otherwise the numbers must
    // match: a mount asking for variant 2 turns away a character whose type has variant 1.
    const uint8_t variant = TakeOver_d(p).takeOverVariant;
    if (variant != kTakeOverVariantNone && variant != 0 && variant != TakeOver_d(c).variant)
        return false;
    if (Players_SlotOf(p) >= 0 || (leap::RowFlags(p) & kTakeOverRowHeld) ||
        !TakeOver_canTakeOver(p))
        return false;
    if ((p->tagByte & kCharTagExcluded) || p->takeOverLock)
        return false;
    if (leap::Kind(p, kTakeOverKindBeast) && leap::In(p, CharContextId_Buck))
        return false;
    // The second member of a coupled pair can be mounted only once the driving member has a rider,
    // so the driving place is filled first.
    if (p->coupledRole == 2 && p->coupledObject && !p->coupledObject->rider)
        return false;
    return !TakeOver_paddled(p) || (c->capabilityMask & kTakeOverPaddle);
}

// Step 1: the leap onto the mount, ending in the start of the ride.
void TakeOver_leap(GameObject* c) {
    GameObject* target = c->ctx.ctxTarget;
    // Without a target there is nothing to land on, so the character just leaves the context and
    // no ride begins. The target is kept in a local because the context is left before the ride
    // starts.
    if (!target) {
        leap::Leave(c);
        return;
    }
    c->ctx.ctxTimer += leap::FrameTime();
    const float duration = c->ctx.ctxDuration > 0.0f ? c->ctx.ctxDuration : kTakeOverLeapTime;
    if (c->ctx.ctxTimer >= duration) {
        Char_PlayLandSfx(c, 0);
        if (leap::IsPlayer(c)) {
            if (QoPad* pad = Char_RumblePad(c))
                Rumble_PadWeak(pad, kTakeOverGetInRumble);
        }
        leap::Leave(c);
        // Asked before Char_BeginTakeOver, because the exchange of control there can hand the
        // player over to the mount, after which this test on c would no longer hold.
        if (leap::IsPlayer(c)) {
            const bool crane = (TakeOver_d(c).flagWords[1] & kTakeOverF2Grabber) != 0;
            Hint_Request(crane                                    ? kTakeOverHintGetInCranes
                         : leap::Kind(target, kTakeOverKindBeast) ? kTakeOverHintRideBeasts
                                                                  : kTakeOverHintGetInVehicles);
        }
        // The result is not looked at: if the ride is refused, c has already left the leap and
        // stands without a partner where the last step of the leap put it.
        Char_BeginTakeOver(c, target, 1);
        return;
    }
    const float f = c->ctx.ctxTimer / duration;
    QoVec land;
    // The landing point is read again on each step, so the leap bends towards a mount that moves.
    // The sine term lifts the path by the mount's full height at halfway and is zero at both ends:
    // from y 0 to y 2 over a mount 2 high, the halfway point is 1 + 2 = 3.
    Char_GetInLocator(target, &land);
    const QoVec& start = c->ctx.ctxPoints[0];
    c->pos.x = start.x + f * (land.x - start.x);
    c->pos.y =
        start.y + f * (land.y - start.y) + std::sin(f * kTakeOverPi) * TakeOver_height(target);
    c->pos.z = start.z + f * (land.z - start.z);
    const uint16_t startYaw = uint16_t(c->ctx.ctxTargetWords[0]);
    // The 16-bit wrap picks the shorter way round. From 0xF000 to 0x1000 the difference is 0x2000,
    // a turn of +8192, not a long turn back. The cosine share starts and ends gently: about 0.15
    // at a quarter of the leap, 0.5 at half.
    const int16_t turn = int16_t(uint16_t(target->heading - startYaw));
    const float share = (1.0f - std::cos(f * kTakeOverPi)) * 0.5f;
    c->heading = uint16_t(startYaw + int32_t(float(turn) * share));
    c->targetHeading = c->heading;
}

// Step 3: riding; the exit button ends the ride.
void TakeOver_ride(GameObject* c) {
    GameObject* partner = c->rider;
    // The mount moves by itself, so the rider is put back on top of it on each update before its
    // animation is chosen and the button is read.
    TakeOver_followMount(c, partner);
    Char_PickRiderAnim(c, partner);
    const bool keepAi = (c->riderFlags | partner->riderFlags) & kCharRiderKeepAi;
    // After an exchange of control the player steers the mount, so the exit button is read from
    // the mount's input. With the keep-AI flag on either partner it is read from the rider's own
    // input instead.
    GameObject* driver = keepAi ? c : partner;
    GameObject* tested = partner;
    // For a rider on the second member of a coupled pair whose driving member is also ridden, the
    // driving member decides whether getting off is allowed.
    if (partner->coupledRole == 2 && partner->coupledObject && partner->coupledObject->rider)
        tested = partner->coupledObject;
    const bool cannot = TakeOver_f4(tested, kTakeOverF4CannotRelease);
    const bool coupled = Char_IsCoupledRider(tested);
    const bool jumpToExit = GameRules.takeoverJumpToExit != 0;
    const uint32_t exitButton = jumpToExit ? kPadInputJump : kPadInputFourth;
    const bool exitPressed = driver->input && (driver->input->pressed & exitButton);
    const bool jumpingBeast = GameRules.takeoverNoExitWhileJumping &&
                              leap::Kind(driver, kTakeOverKindBeast) &&
                              leap::In(driver, CharContextId_Jump);
    // While any of these holds, the ride goes on and the cooldown is set back to a full second. It
    // is counted down only in TakeOver_seek, which runs without a partner, so the second starts
    // when the ride is over. A mount that cannot be released is let go only if it is coupled and
    // the release hook agrees.
    if (Char_InTurnOrFloatStage2(tested) || (cannot && !coupled) ||
        (cannot && coupled && !TakeOver_CallReleaseHook(tested)) || jumpingBeast || !exitPressed) {
        c->takeOverCooldown = kTakeOverRideCooldown;
        return;
    }
    if (!jumpToExit && TakeOver_HoldTest && (TakeOver_HoldTest(c) || TakeOver_HoldTest(tested))) {
        // Each waits to hand the take-over to the other.
        c->tagPending |= kCharTagPending | kCharTagPendingTakeOver;
        tested->tagPending |= kCharTagPending | kCharTagPendingTakeOver;
        c->tagPendingPartner = tested;
        tested->tagPendingPartner = c;
        return;
    }
    // Set to 0.25 seconds when the ride starts, so a press in the first moments, such as a repeat
    // of the one that began it, does not throw the rider straight off.
    if (c->releaseCooldown > 0.0f)
        return;
    // A press with another free mount in reach changes mounts instead of getting off. When the
    // switch has been made the release is already done, so the steps below must not run again.
    if (Player_SwitchMount(c, nullptr, nullptr) || tested->takeOverLock)
        return;
    // The flying marks are set before the release because they are reached through the rider
    // links, which the release clears. The rider on the coupled member is marked only when the
    // flying hook returns non-zero.
    if (leap::TypeFlag(tested, 3, kTakeOverF3Flying) &&
        !leap::In(tested, CharContextId_Deactivated)) {
        c->riderFlags |= kCharRiderEjectedFlying;
        if (tested->coupledObject && tested->coupledObject->rider &&
            TakeOver_CallFlyingHook(tested))
            tested->coupledObject->rider->riderFlags |= kCharRiderEjectedFlying;
    }
    Player_ReleaseTakeOver(c, 0, nullptr);
    if (leap::IsPlayer(c))
        Hint_Request(kTakeOverHintGetOut);
}

// Step 4: c without a partner looks for a mount in front of it, shows the
// prompt or, with the press, leaps.
void TakeOver_seek(GameObject* c, int32_t pressed) {
    // While the cooldown runs there is neither a prompt nor a leap. The update that brings it to
    // zero also returns, so the search begins on the next one.
    if (c->takeOverCooldown > 0.0f) {
        c->takeOverCooldown -= leap::FrameTime();
        if (c->takeOverCooldown < 0.0f)
            c->takeOverCooldown = 0.0f;
        return;
    }
    if (!leap::IsPlayer(c) || !TakeOver_alive(c) || TakeOver_f4(c, kTakeOverF4Cannot) ||
        leap::In(c, CharContextId_Doomed))
        return;
    const bool floating = leap::In(c, CharContextId_Float);
    // A jump passes this test outside stages 3 and 4, but the ground test below still applies to
    // it; only Float is let through without ground contact.
    const bool jumping =
        leap::In(c, CharContextId_Jump) && c->ctx.ctxStage != 3 && c->ctx.ctxStage != 4;
    if (!(c->ctx.contextId < 0 || floating || jumping))
        return;
    if (!c->onGround && !floating)
        return;
    float best = kTakeOverPromptBest;
    GameObject* winner = nullptr;
    const float fx = QoSinAng(c->heading), fz = QoCosAng(c->heading);
    const int32_t count = GameObjects ? NumGameObjects : 0;
    for (int32_t i = 0; i < count; ++i) {
        GameObject* p = &GameObjects[i];
        if (!TakeOver_takeable(c, p))
            continue;
        // For a coupled pair the distance may be taken from the driving member, while the mount
        // that wins is still p itself. The two boxes must overlap in height, so a mount on a ledge
        // above or below is not offered.
        const GameObject* s = TakeOver_body(p);
        if (s->boxMax.y < c->boxMin.y || c->boxMax.y < s->boxMin.y)
            continue;
        // Two limits apply. With a mount radius of 1 and a character radius of 0.5 the reach is
        // 2.5 units. With a mount radius of 2 it would be 4.5, but the starting best of 9
        // (squared) caps it at 3. The dot product keeps only mounts in the half plane ahead.
        const float r = 2.0f * s->radius + c->radius;
        const float dx = s->pos.x - c->pos.x, dz = s->pos.z - c->pos.z;
        const float d = dx * dx + dz * dz;
        if (fx * dx + fz * dz > 0.0f && d < r * r && d < best) {
            best = d;
            winner = p;
        }
    }
    c->foundMount = winner;
    if (!winner)
        return;
    // A press acts at once and skips the comparison with party members below, which only decides
    // whether the prompt is drawn.
    if (pressed) {
        Char_BeginGetIn(c, c->foundMount);
        return;
    }
    // Step 5: a party member nearer than the mount takes the button.
    if (Tag_FindCloserThan(c, c->foundMount))
        return;
    c->takeOverPrompt = 1;
    GameObject* marked = c->foundMount->rider ? c->foundMount->rider : c->foundMount;
    marked->actionFlags |= kCharActionPromptMark;
}

}  // namespace

void TakeOver_SetReleaseHook(int32_t (*hook)(GameObject*)) { TakeOver_releaseHook = hook; }

// Without a hook the answer is 0, which TakeOver_ride takes as a refusal: a coupled mount flagged
// "cannot_release_take_over" then keeps its rider.
int32_t TakeOver_CallReleaseHook(GameObject* c) {
    return TakeOver_releaseHook ? TakeOver_releaseHook(c) : 0;
}

void TakeOver_SetFlyingHook(int32_t (*hook)(GameObject*)) { TakeOver_flyingHook = hook; }

int32_t TakeOver_CallFlyingHook(GameObject* c) {
    return TakeOver_flyingHook ? TakeOver_flyingHook(c) : 0;
}

bool Char_IsCoupledRider(const GameObject* c) { return c && c->rider && c->coupledObject; }

// Stricter than Char_IsCoupledRider: the coupled member must have a partner of its own as well, so
// both halves of the pair are occupied.
bool Char_IsCoupledPair(const GameObject* c) {
    return c && c->rider && c->coupledObject && c->coupledObject->rider;
}

bool Char_IsRiding(const GameObject* c) {
    if (!c || !c->rider)
        return false;
    // A ridden partner in the coupling counts as riding whatever the context. Without one, a
    // character in Deactivated counts only while the hold bit is among its pressed buttons.
    if (c->coupledObject && c->coupledObject->rider)
        return true;
    if (!leap::In(c, CharContextId_Deactivated))
        return true;
    return c->input && (c->input->pressed & kTakeOverPadHold);
}

bool Char_LinkAutoReleases(const GameObject* c) {
    if (!c || !c->coupledObject)
        return false;
    // The flag is read from the driving member of the pair, whichever member was passed in: role 1
    // means c drives, any other role means its coupled object does.
    const GameObject* driving = c->coupledRole == 1 ? c : c->coupledObject;
    return TakeOver_f4(driving, kTakeOverF4AutoRelease);
}

bool Char_LinkAutoReleasesAi(const GameObject* c) {
    // The first test is false without a coupled object, so the second one never sees a null. The
    // order of the two matters.
    return Char_LinkAutoReleases(c) && !leap::IsPlayer(c->coupledObject);
}

bool Char_InTurnOrFloatStage2(const GameObject* c) {
    return c && (leap::In(c, CharContextId_Turn) ||
                 (leap::In(c, CharContextId_Float) && c->ctx.ctxStage == 2));
}

void Char_GetInLocator(const GameObject* mount, QoVec* out) {
    // With a null mount the output is left as it was, so a caller passing an unset vector has to
    // check the mount first. Otherwise the point is the mount's position raised by its box height:
    // position y 2 and a box 1.5 high give y 3.5.
    if (!mount || !out)
        return;
    *out = mount->pos;
    out->y += TakeOver_height(mount);
}

GameObject* Char_FindMount(GameObject* c, float radius, float* outDistSqr) {
    if (outDistSqr)
        *outDistSqr = 0.0f;
    if (!c)
        return nullptr;
    // A positive value cancels exactly one search: it is set back to 0 here and the caller gets
    // null, as if nothing were near.
    if (c->tagForcedSlot > 0) {
        c->tagForcedSlot = 0;
        return nullptr;
    }
    const int32_t count = GameObjects ? NumGameObjects : 0;
    const int32_t own = int32_t(c - GameObjects);
    // The character must itself be a record of the array, since the scan starts from its index.
    if (count <= 0 || own < 0 || own >= count)
        return nullptr;
    // A rider on the driving member of a coupled pair searches from the mount's position instead
    // of its own.
    const GameObject* from = c;
    if (c->rider && c->rider->coupledRole == 1 && c->rider->coupledObject)
        from = c->rider;
    GameObject* winner = nullptr;
    float best = kTakeOverFindBest;
    int32_t i = own;
    // Starts at the record after c and wraps round, leaving c out: with 4 records and c at index 2
    // the order is 3, 0, 1. Equal distances go to the first one met.
    for (int32_t n = 1; n < count; ++n) {
        i = i + 1 == count ? 0 : i + 1;
        GameObject* p = &GameObjects[i];
        // A mount that already has a rider is not left out here, only c's own partner is;
        // Player_SwitchMount turns down an occupied one later.
        if (p == c->rider || !TakeOver_inUseActive(p) || !TakeOver_alive(p) || leap::IsPlayer(p))
            continue;
        if (Players_SlotOf(p) >= 0 || !TakeOver_canTakeOver(p))
            continue;
        if ((leap::RowFlags(p) & kTakeOverRowHeldSearch) || leap::In(p, CharContextId_Teleport))
            continue;
        if ((p->tagByte & kCharTagExcluded) || p->takeOverLock)
            continue;
        if (TakeOver_paddled(p) && !(c->capabilityMask & kTakeOverPaddle))
            continue;
        const float d = TakeOver_flatDistSqr(from->pos, TakeOver_body(p)->pos);
        // A radius of 0 or less switches this limit off, but the starting best of 10000 still
        // holds, so nothing 100 units away or farther on the flat is found.
        if (radius > 0.0f && d > radius * radius)
            continue;
        if (d < best) {
            best = d;
            winner = p;
        }
    }
    // The reported distance is between the two characters themselves. It can differ from the one
    // used to choose, which may be measured from c's mount and to the driving member of a pair. It
    // stays 0 when nothing is found.
    if (winner && outDistSqr)
        *outDistSqr = TakeOver_flatDistSqr(c->pos, winner->pos);
    return winner;
}

GameObject* Char_BeginGetIn(GameObject* c, GameObject* mount) {
    if (!c || !mount || CharContextId_GetIn < 0)
        return nullptr;
    const int32_t count = GameObjects ? NumGameObjects : 0;
    // A mount takes one leaping character at a time. If someone is already on the way, that
    // character is returned, so a result other than null does not prove that c has started;
    // compare it with c to be sure.
    for (int32_t i = 0; i < count; ++i) {
        GameObject* o = &GameObjects[i];
        if (leap::In(o, CharContextId_GetIn) && o->ctx.ctxTarget == mount)
            return o;
    }
    if (!(c->charFlags & kCharFlagInUse) || !(mount->charFlags & kCharFlagInUse) || c->rider ||
        mount->rider)
        return nullptr;
    leap::Enter(c, CharContextId_GetIn);
    const int32_t anim = leap::Has(c, "getin") ? leap::Anim("getin") : leap::JumpAnim();
    c->ctx.ctxAnim = int16_t(anim);
    CharAnimPlayer_SetAnim(&c->anim, anim);
    c->ctx.ctxDuration = kTakeOverLeapTime;
    c->ctx.ctxTimer = 0.0f;
    // TakeOver_leap blends from this stored position and heading, so both must be taken where c
    // stands before the leap moves it.
    c->ctx.ctxPoints[0] = c->pos;
    c->ctx.ctxTargetWords[0] = c->heading;
    c->ctx.ctxTarget = mount;
    Char_PlayJumpSfx(c, 0);
    return c;
}

int32_t Char_LinkPassenger(GameObject* rider, GameObject* mount, int32_t blendCamera) {
    // Existing partners are not tested here: the callers have already made sure that both sides
    // are free, and linking an occupied one would leave its former partner with a one-sided link.
    if (!rider || !mount)
        return 0;
    // The current context is left before BeenTakenOver is entered, and the link is set on both
    // sides, since other methods reach the pair from either end.
    leap::Leave(rider);
    rider->rider = mount;
    mount->rider = rider;
    rider->lastMount = mount;
    leap::Enter(rider, CharContextId_BeenTakenOver);
    Char_PickRiderAnim(rider, mount);
    rider->takeOverCooldown = kTakeOverRideCooldown;
    rider->ctx.ctxPoints[0] = rider->pos;
    if (blendCamera)
        GameCam_BlendFromCurrent(mount->gameCamera, kTakeOverLinkBlend, 0.0f, 0);
    if (QoPad* pad = Char_RumblePad(mount))
        Rumble_PadForTicks(pad, kTakeOverMountRumbleTicks);
    leap::Judder(kTakeOverJudder);
    return 1;
}

int32_t Char_BeginTakeOver(GameObject* rider, GameObject* mount, int32_t blendCamera) {
    if (!rider || !mount || rider == mount || !(rider->charFlags & kCharFlagInUse) ||
        !(mount->charFlags & kCharFlagInUse) || rider->rider || mount->rider)
        return 0;
    // A passenger is only linked. Control is not exchanged, so a player riding this way stays in
    // its own slot, and Player_ReleaseTakeOver skips the exchange back for the same flag.
    if (rider->riderFlags & kCharRiderPassenger)
        return Char_LinkPassenger(rider, mount, blendCamera);
    if (!Chars_SwapControl(rider, mount, 1, blendCamera))
        return 0;
    // Set only after the exchange was accepted; a refused take-over returns above and leaves the
    // rider's timers as they were.
    rider->releaseCooldown = kTakeOverReleaseWait;
    TakeOver_log("rides", rider, mount);
    return 1;
}

int32_t Char_MountRider(GameObject* rider, GameObject* object, int32_t leap, int32_t blendCamera) {
    if (TakeOverBlockFlag || !rider || !object || rider == object || rider->rider || object->rider)
        return 0;
    // Succeeds as well when another character is already leaping at this object, because
    // Char_BeginGetIn then returns that character.
    if (leap)
        return Char_BeginGetIn(rider, object) ? 1 : 0;
    if (Char_BeginTakeOver(rider, object, blendCamera))
        return 1;
    // If the exchange of control is refused, the rider is still put on the object as a plain link,
    // without becoming its driver.
    return Char_LinkPassenger(rider, object, blendCamera);
}

void TakeOver_Register(GameObject* character) {
    if (character)
        character->takeOverRegistered = 1;
}

void Char_PickRiderAnim(GameObject* rider, GameObject* mount) {
    if (!rider || !mount)
        return;
    if (TakeOver_f4(mount, kTakeOverF4SyncRider)) {
        // The whole animation state is copied so both play in step, but the instance belongs to
        // the rider's own model and has to be put back after the copy.
        CharInst* own = rider->anim.instance;
        rider->anim = mount->anim;
        rider->anim.instance = own;
        return;
    }
    // The mount type's own rider action comes first, then the paddle animations for a mount that
    // needs paddling, then "ride" when the rider lacks the chosen one. For example, with no rider
    // action and the stick moved, a rider able to paddle gets "paddle", or "ride" if its model has
    // no such animation.
    int32_t anim = TakeOver_d(mount).riderAction;
    if (anim < 0 && TakeOver_paddled(mount)) {
        const bool moving = mount->input && mount->input->stickMag > 0.0f;
        if (rider->capabilityMask & kTakeOverPaddle)
            anim = leap::Anim(moving ? "paddle" : "paddleidle");
        else
            anim = leap::Anim("nopaddle");
    }
    if (!leap::Has(rider, anim))
        anim = leap::Anim("ride");
    // Called on each update of the ride, so an animation already playing must not be started again
    // or it would stay on its first frame.
    if (anim < 0 || rider->ctx.ctxAnim == anim)
        return;
    rider->ctx.ctxAnim = int16_t(anim);
    CharAnimPlayer_SetAnim(&rider->anim, anim, true);
}

void Char_GetEjectPosition(const GameObject* ch, QoVec* out) {
    // The point lies the character's height above its position; a null character gives the origin,
    // so the output is set whenever there is one.
    if (!out)
        return;
    *out = ch ? QoVec{ch->pos.x, ch->pos.y + ch->height, ch->pos.z} : QoVec{0.0f, 0.0f, 0.0f};
}

void Char_EjectJump(GameObject* rider, GameObject* mount) {
    if (!rider || !mount)
        return;
    Char_ForceJump(rider, 0, -1);
    // The jump goes straight up. Mount_UpdateBuck adds its forward speed after the release for
    // this reason.
    rider->vel.x = rider->vel.z = 0.0f;
    rider->takeOverPrompt = 1;
    rider->ejectedFrom = mount;
    // The button that ended the ride may also be the jump button, so the rider's input is emptied
    // to keep the same press from being read again as a new action.
    if (rider->input)
        rider->input->held = rider->input->pressed = 0;
    // The height needed for the feet to clear the mount's top by 0.1: with the top at 3.0 and the
    // feet at 2.5 the rise is 0.6. Feet already at 3.2 give -0.1, and the plain forced jump is
    // kept.
    const float rise = mount->boxMax.y - rider->boxMin.y + kTakeOverEjectClearance;
    if (rise > 0.0f)
        Char_JumpToHeight(rider, rise, 1, nullptr);
}

void Player_ReleaseTakeOver(GameObject* ch, int32_t flag, const QoVec* jumpTo) {
    // Calls are counted and noted before any test, so the record also holds those that were
    // refused or had nothing to release.
    TakeOverSeamsRecord& r = TakeOverSeams_Record;
    ++r.releases;
    r.released = ch;
    r.releaseFlag = flag;
    if (!ch || TakeOver_ReleaseDisabled)
        return;
    // A mind-control pair: both are let go, and the controller leaves
    // "MindControl" if it is still there (one that was hit or died keeps
    // that state).
    MindControl_End(ch);
    // Either member of the mind-control pair may be passed in. The controlled flag on ch tells
    // which one it is, and the controller's context is read before the two are let go, because it
    // decides whether that context is left.
    if (GameObject* other = ch->partner) {
        const bool controlled = (ch->takeOverFlags & kTakeOverControlled) != 0;
        GameObject* controller = controlled ? other : ch;
        const bool controlling =
            Char_InContext(controller->ctx.contextId, CharContextId_MindControl);
        if (controlled || controlling) {
            MindControl_ReleaseOne(controlled ? ch : other);
            MindControl_ReleaseOne(controller);
            if (controlling)
                leap::Leave(controller);
        }
    }
    if (!ch->rider)
        return;
    // Both partners are accepted: the one in BeenTakenOver is the rider, otherwise ch is taken as
    // the mount. A remote driver is always treated as the mount side, whatever its context, and
    // its partner gets no jump.
    const bool remote = (ch->ridingByte & kTakeOverCoupledControl) != 0;
    const bool isRider = !remote && leap::In(ch, CharContextId_BeenTakenOver);
    GameObject* rider = isRider ? ch : ch->rider;
    GameObject* mount = isRider ? ch->rider : ch;
    // Control goes back before any link is cut. If the exchange is refused the pair stays linked
    // and the ride goes on, which callers can see from the rider field.
    if (!(rider->riderFlags & kCharRiderPassenger) && !Chars_SwapControl(rider, mount, 1, 1)) {
        TakeOver_ejectToLocator(rider);
        return;
    }
    rider->rider = nullptr;
    // The riding context has to end before the jump begins; leaving it afterwards would end the
    // jump instead.
    leap::Leave(rider);
    TakeOver_log("leaves", rider, mount);
    if (!remote) {
        if (jumpTo)
            Char_BigJumpTo(rider, jumpTo, 0, 1.0f, 1.0f, 0, 0);
        else
            Char_EjectJump(rider, mount);
    }
    // Must follow the jump, which gives the rider its upward speed. A hovering mount is pushed
    // down by half of it: a rider leaving at 8 changes the mount's vertical speed by -4.
    if (TakeOver_d(mount).hoverHeight > 0.0f)
        mount->vel.y -= 0.5f * rider->vel.y;
    mount->rider = nullptr;
    TakeOver_clearPromptMark(rider);
    TakeOver_clearPromptMark(mount);
    mount->releasePos = mount->pos;
    if (Players_SlotOf(rider) >= 0 || Players_SlotOf(mount) >= 0) {
        // The slots have been exchanged back by now, so this picks whichever of the two the player
        // steers after the release.
        GameObject* viewer = leap::IsPlayer(rider) ? rider : mount;
        GameCam_BlendFromCurrent(viewer->gameCamera, kTakeOverReleaseBlend, 0.0f, 0);
    }
    Char_SetAIState(rider, "ReleasedTakeOver");
    Char_SetAIState(mount, "ReleasedTakeOver");
    TakeOver_ejectToLocator(rider);
}

int32_t Player_SwitchMount(GameObject* c, GameObject** source, GameObject** target) {
    if (!c || !c->rider || !leap::In(c, CharContextId_BeenTakenOver))
        return 0;
    GameObject* from = c->rider;
    GameObject* to = c->foundMount;
    // Checked before the release, so a missing or occupied new mount leaves the present ride
    // untouched.
    if (!to || to == from || to->rider)
        return 0;
    // The release must come first, because Char_BeginGetIn refuses a character that still has a
    // partner. The leap then takes the place of the jump the release started.
    Player_ReleaseTakeOver(c, 0, nullptr);
    if (c->rider)
        return 0;  // the release was refused
    c->foundMount = nullptr;
    Char_BeginGetIn(c, to);
    // Both outputs are optional and are written only on success; after a 0 they hold whatever the
    // caller had put there.
    if (source)
        *source = from;
    if (target)
        *target = to;
    return 1;
}

void Chars_ForgetLastMount(GameObject* c) {
    // The pointer is only compared and never followed, so c may be a record that is no longer in
    // use.
    const int32_t count = GameObjects ? NumGameObjects : 0;
    for (int32_t i = 0; i < count; ++i)
        if (GameObjects[i].lastMount == c)
            GameObjects[i].lastMount = nullptr;
}

int32_t Mount_StartBuck(GameObject* mount, GameObject* rider) {
    // The rider is optional and serves only for the rumble. The mount needs both the type flag and
    // a "buck" animation, since the animation's length is also the length of the context.
    if (!mount || CharContextId_Buck < 0 || !leap::TypeFlag(mount, 1, kTakeOverF1BuckRider))
        return 0;
    const int32_t anim = leap::Anim("buck");
    if (!leap::Has(mount, anim))
        return 0;
    if (rider) {
        if (QoPad* pad = Char_RumblePad(rider))
            Rumble_Pad(pad, kTakeOverBuckRumble);
    }
    leap::Enter(mount, CharContextId_Buck);
    mount->ctx.ctxAnim = int16_t(anim);
    CharAnimPlayer_SetAnim(&mount->anim, anim);
    mount->ctx.ctxDuration = leap::AnimLength(mount, anim);
    mount->ctx.ctxTimer = 0.0f;
    // The mark from an earlier buck has to be cleared, or Mount_UpdateBuck would take this rider
    // as already thrown.
    mount->ctx.ctxBits &= ~kTakeOverBuckDone;
    return 1;
}

void Mount_UpdateBuck(GameObject* mount, int32_t buckRequest) {
    if (!mount)
        return;
    if (!leap::In(mount, CharContextId_Buck)) {
        // A buck starts only from a mount that is in no context and has a partner; a request made
        // during another action is dropped, not kept for later.
        if (mount->ctx.contextId < 0 && buckRequest && mount->rider)
            Mount_StartBuck(mount, mount->rider);
        return;
    }
    mount->ctx.ctxTimer += leap::FrameTime();
    // The rider is thrown at the key frame or, if none is crossed, at the end. With a length of
    // 1.2 seconds and a key at 0.7 the throw comes at 0.7, and the context runs on to 1.2, where
    // the done bit prevents a second release.
    const bool key =
        CharAnimPlayer_CrossedKeyFrame(&mount->anim, mount->model, mount->ctx.ctxAnim, 0) > 0.0f;
    const bool ended = mount->ctx.ctxTimer >= mount->ctx.ctxDuration;
    if (!key && !ended)
        return;
    if (ended)
        leap::Leave(mount);
    if (mount->ctx.ctxBits & kTakeOverBuckDone)
        return;
    mount->ctx.ctxBits |= kTakeOverBuckDone;
    // The slot is read before the release because the exchange of control moves it from the mount
    // to the rider. Afterwards the same slot gives the thrown character.
    const int32_t slot = Players_SlotOf(mount);
    Player_ReleaseTakeOver(mount, 0, nullptr);
    GameObject* thrown = slot >= 0 ? PlayerCharacters[slot] : nullptr;
    // Being in Jump shows that the release went through and the rider was sent up. Only then does
    // it get its run speed along its heading: a heading of 0 gives all of it to z.
    if (thrown && leap::In(thrown, CharContextId_Jump)) {
        const float run = TakeOver_d(thrown).runSpeed;
        thrown->vel.x = QoSinAng(thrown->heading) * run;
        thrown->vel.z = QoCosAng(thrown->heading) * run;
        Hint_Request(kTakeOverHintBuck);
    }
}

GameMessage* Char_ShowOverheadIcon(GameObject* c, float lifetime, uint8_t red, uint8_t green,
                                   uint8_t blue, int32_t, float bob, uint8_t alpha) {
    if (!c)
        return nullptr;
    constexpr float kIconRaise = 0.05f;  // above the head, times the icon scale (1)
    constexpr int8_t kIconKind = 3;
    // The icon sits over the middle of the box, not over the position point: a character at y 2
    // with a box 1.8 high gets it at 3.85. The bob sets how far above that the end position lies.
    const QoVec at = {c->centre.x, c->pos.y + TakeOver_height(c) + kIconRaise, c->centre.z};
    const QoVec to = {at.x, at.y + bob, at.z};
    GameMessageRequest r = GameMessageDefaultRequest;
    r.text = GameMessages_MarkerGlyphs[0];
    r.position = &at;
    r.endPosition = &to;
    r.red = red;
    r.green = green;
    r.blue = blue;
    r.alpha = alpha;
    r.lifetime = lifetime;
    r.kind = kIconKind;
    const int32_t slot = Players_SlotOf(c);
    // One more than the slot, so that 0 can stand for a character in no player slot.
    r.userWord1 = slot >= 0 ? uint32_t(slot + 1) : 0u;
    return GameMessages_Add(&r);
}

GameMessage* Char_ShowPlayerMarker(GameObject* c, float lifetime) {
    constexpr uint8_t kMarkerAlpha = 128;
    // Only slot 0 has its own colour and movement; slot 1 and characters without a slot share the
    // second one.
    if (Players_SlotOf(c) == 0)
        return Char_ShowOverheadIcon(c, lifetime, 0, 127, 255, 0, 0.002f, kMarkerAlpha);
    return Char_ShowOverheadIcon(c, lifetime, 63, 255, 0, 0, 0.0f, kMarkerAlpha);
}

int32_t Hints_RideCondition(HintRecord* hint) {
    if (!hint)
        return 0;
    for (const GameObject* p : PlayerCharacters) {
        // During a ride with exchanged control the slot holds the mount, so the beast flag and the
        // abilities are read from the slot's own type and not from its partner. A slot that does
        // not fit is passed over, and the next can still meet the condition.
        if (!p || !leap::IsPlayer(p) || !p->rider || !leap::Kind(p, kTakeOverKindBeast))
            continue;
        const CharTypeData& d = TakeOver_d(p);
        const bool carries = (d.flagWords[1] & kCharTypeCanSuperCarry) != 0;
        switch (hint->id) {
            case kTakeOverHintBuck:
                if (d.flagWords[0] & kTakeOverF1BuckRider)
                    return 1;
                break;
            case kTakeOverHintElephantCarry:
                if (carries)
                    return 1;
                break;
            case kTakeOverHintElephantMud:
                if (carries && (d.abilities & kTakeOverAbilityHazard))
                    return 1;
                break;
            default:
                break;
        }
    }
    return 0;
}

void Char_UpdateTakeOver(GameObject* c, int32_t pressed) {
    if (!c || CharContextId_BeenTakenOver < 0)
        return;
    if (leap::In(c, CharContextId_GetIn)) {
        TakeOver_leap(c);
        return;
    }
    const float dt = leap::FrameTime();
    // Takes the mark off the mount found last time before foundMount changes; done later, the old
    // mount would keep its mark with nothing left pointing to it.
    TakeOver_clearPromptMark(c->foundMount);
    // The wide search (reach radius + 1.5, any direction) looks for a mount
    // to switch to while riding; on foot the prompt needs a mount in front
    // within twice its radius plus the character's (the scan below).
    if (c->rider && (leap::IsPlayer(c) || leap::IsPlayer(c->rider))) {
        // While this timer runs the mount found earlier is kept, so it can still be switched to.
        if (c->mountSearchCooldown > 0.0f) {
            c->mountSearchCooldown -= dt;
        } else {
            c->foundMount = Char_FindMount(c, c->radius + kTakeOverPromptReach, nullptr);
        }
    } else {
        c->foundMount = nullptr;
    }
    if (c->releaseCooldown > 0.0f)
        c->releaseCooldown = c->releaseCooldown > dt ? c->releaseCooldown - dt : 0.0f;
    // Built anew on each update: TakeOver_seek sets it again only when a mount is in reach and no
    // party member is nearer.
    c->takeOverPrompt = 0;
    // Only the partner on top gets the ride update. The mount has a partner too but is not in this
    // context, so it does neither this nor the search below.
    if (c->rider && leap::In(c, CharContextId_BeenTakenOver)) {
        TakeOver_ride(c);
        return;
    }
    if (!c->rider)
        TakeOver_seek(c, pressed);
}

namespace {

constexpr int32_t kTakeOverRemoveCause = 5;  // taken out of the level by the area change

bool TakeOver_inArray(const GameObject* c) {
    return c && GameObjects && c >= GameObjects && c < GameObjects + NumGameObjects;
}

uint8_t TakeOver_areaByte() {
    // Squeezes the area index into a byte. Negative indices and those too large to fit below the
    // marker all become kRestoredNone.
    return currentAreaIndex >= 0 && currentAreaIndex < kRestoredNone ? uint8_t(currentAreaIndex)
                                                                     : kRestoredNone;
}

// The record of a mount, null none.
RestoredTakeOver* TakeOver_recordOf(const GameObject* mount) {
    RestoredTakeOvers& t = TakeOvers_Restored;
    for (int32_t i = 0; i < t.count; ++i)
        if (t.records[i].character == mount)
            return &t.records[i];
    return nullptr;
}

// Notes where a mount a player rides is now, adding its record when there
// is room.
void TakeOver_keep(GameObject* mount, int32_t slot) {
    RestoredTakeOvers& t = TakeOvers_Restored;
    RestoredTakeOver* r = TakeOver_recordOf(mount);
    // The name, the first area and the array index are written once, when the record is made; the
    // position, health and slot below are refreshed on each call. With the table full a new mount
    // is not noted, and those already in it go on being updated.
    if (!r) {
        if (t.count >= kRestoredTakeOvers)
            return;
        r = &t.records[t.count++];
        *r = RestoredTakeOver{};
        r->character = mount;
        r->area = TakeOver_areaByte();
        r->arrayIndex = kRestoredNone;
        if (mount->name)
            std::snprintf(r->name, sizeof r->name, "%s", mount->name);
    }
    r->pos = mount->pos;
    r->yaw = mount->heading;
    r->typeIndex = mount->typeIndex;
    r->hearts = mount->health;
    r->currentArea = TakeOver_areaByte();
    r->riderOfSlot = uint8_t(slot);
}

}  // namespace

void TakeOvers_RestoreInArea(int32_t clearFirst) {
    RestoredTakeOvers& t = TakeOvers_Restored;
    const uint8_t area = TakeOver_areaByte();
    for (int32_t i = 0; i < t.count; ++i) {
        RestoredTakeOver& r = t.records[i];
        GameObject* had = TakeOver_inArray(r.character) ? r.character : nullptr;
        if (clearFirst || r.currentArea != area)
            r.character = nullptr;
        if (r.riderOfSlot == kRestoredNone)
            r.currentArea = area;
        const bool here = r.currentArea == area || r.riderOfSlot != kRestoredNone;
        if (!here) {
            // It stays behind in the area it was left in.
            if (had && !had->rider)
                Char_RemoveFromLevel(had, kTakeOverRemoveCause);
            continue;
        }
        // A pointer that was dropped is replaced by the numbered array record if there is one,
        // else by a new character of the saved type at the saved place. Records made by
        // TakeOver_keep have no array index, so they take the second way.
        if (!r.character) {
            if (r.arrayIndex != kRestoredNone && r.arrayIndex < NumGameObjects) {
                r.character = &GameObjects[r.arrayIndex];
            } else {
                CharSpawnArgs args;
                args.type = r.typeIndex;
                args.position = &r.pos;
                args.yaw = uint16_t(r.yaw);
                r.character = Char_Spawn(args);
            }
        }
        GameObject* c = r.character;
        if (!c)
            continue;  // no record free or no model: nothing to ride here
        c->health = r.hearts;
        GameObject* player =
            r.riderOfSlot < kPlayerSlots ? PlayerCharacters[r.riderOfSlot] : nullptr;
        // With another character in the slot, the mount is made usable, placed on that player and
        // ridden at once, without a leap or a camera blend. If the slot is empty or already holds
        // this mount, it is only put back at its saved position and heading.
        if (player && player != c) {
            c->deadKind = 0;
            c->charFlags |= kCharFlagInUse;
            Char_SetActive(c, 1);
            Char_SetPosition(c, &player->pos);
            Char_ResetFromType(c);
            Char_BeginTakeOver(player, c, 0);
        } else {
            Char_SetPosition(c, &r.pos);
            c->heading = c->targetHeading = uint16_t(r.yaw);
        }
        r.currentArea = area;
    }
}

void TakeOver_Step(WorldInfo*) {
    RestoredTakeOvers& t = TakeOvers_Restored;
    // The mounts the players ride go along into the next area.
    for (int32_t slot = 0; slot < kPlayerSlots; ++slot) {
        GameObject* mount = PlayerCharacters[slot];
        // The slot must hold the mount with its rider on top. A player riding as a passenger holds
        // the slot itself and its partner is not in this context, so that mount is not noted.
        if (mount && mount->rider && leap::In(mount->rider, CharContextId_BeenTakenOver))
            TakeOver_keep(mount, slot);
    }
    // A mount no player rides any more stays where it was let go.
    for (int32_t i = 0; i < t.count; ++i) {
        RestoredTakeOver& r = t.records[i];
        if (r.riderOfSlot == kRestoredNone || !TakeOver_inArray(r.character))
            continue;
        // The slot now holds someone else, so the ride has ended. The place is saved once: with
        // the slot cleared, later passes skip the record, and it stays there until a player rides
        // the mount again.
        if (r.riderOfSlot >= kPlayerSlots || PlayerCharacters[r.riderOfSlot] != r.character) {
            r.riderOfSlot = kRestoredNone;
            r.pos = r.character->pos;
            r.yaw = r.character->heading;
        }
    }
    if (currentAreaIndex != t.area) {
        // The new area is stored before the restore runs, which limits it to one run per change.
        t.area = currentAreaIndex;
        TakeOvers_RestoreInArea(0);
    }
}

void TakeOver_Reset() {
    const WorldInfo* world = WorldInfo_Current;
    const bool forget =
        world && world->level && LevelData_HasFlag(world->level, kLevelBitForgetTakeovers);
    const LevelData* level = world ? world->level : nullptr;
    // Records outlive a reset only when the same level starts again and it does not carry the
    // forget flag. Clearing the count is enough, as TakeOver_keep empties an entry before using it
    // again.
    if (forget || level != TakeOvers_Restored.level)
        TakeOvers_Restored.count = 0;
    TakeOvers_Restored.level = level;
    // Makes the next TakeOver_Step see a change of area and restore the kept mounts, even if the
    // area index is the same as before the reset.
    TakeOvers_Restored.area = -1;
    Tag_Request = TagSwapRequest{};
    PlayerEffects_Reset();
}

bool TakeOver_IsPending() {
    // True from the leap through the whole ride, not just at its start. Both partners' contexts
    // are tested, since the slot may hold either the rider or the mount.
    for (const GameObject* c : PlayerCharacters)
        if (c && (leap::In(c, CharContextId_GetIn) ||
                  (c->rider && (leap::In(c, CharContextId_BeenTakenOver) ||
                                leap::In(c->rider, CharContextId_BeenTakenOver)))))
            return true;
    return false;
}

void TakeOver_End() {
    // The loop works on a copy of the slot's pointer, so c stays the same character when the
    // release exchanges the slots. A leap is simply dropped, while a ride goes through the normal
    // release and can still be refused there.
    for (GameObject* c : PlayerCharacters) {
        if (!c)
            continue;
        if (leap::In(c, CharContextId_GetIn))
            leap::Leave(c);
        if (c->rider)
            Player_ReleaseTakeOver(c, 0, nullptr);
    }
}

void TakeOverResetForTests() {
    // Restores the starting values of the records, switches and hooks, but unlike TakeOver_Reset
    // leaves the tag request and the sparkles alone.
    TakeOvers_Restored = RestoredTakeOvers{{}, 0, -1, nullptr};
    TakeOver_ReleaseDisabled = 0;
    TakeOverBlockFlag = 0;
    TakeOver_AreaEjectLocators = 0;
    TakeOver_HoldTest = nullptr;
    TakeOver_releaseHook = nullptr;
    TakeOver_flyingHook = nullptr;
}
