/*
 * Puts a character back to the defaults of its type, frees it from the objects it is using, and
 * gives it a physics body and health. The type reset rewrites the movement, AI, control and
 * appearance words from the type's kind flags and data, and runs the AI reset near its end. The
 * motion reset nests two smaller ones: it clears the ability state, which in turn clears the
 * context and state. The type and the set-member bit of modeFlags should be in place before a type
 * reset, because the team mask and the flag words are worked out from them.
 */
#include "game/characters/CharReset.h"

#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/RouteMove.h"
#include "game/ai/AISets.h"
#include "game/ai/NamedRoutes.h"
#include "game/characters/CharAIFrame.h"
#include "game/characters/CharAnimPlayer.h"
#include "game/characters/CharAnimUpdate.h"
#include "game/characters/CharAppearanceSeams.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharLookAt.h"
#include "game/characters/CharPlacement.h"
#include "game/characters/CharResetSeams.h"
#include "game/characters/CharStateSeams.h"
#include "game/characters/CharSupport.h"
#include "game/characters/CharTypeAssign.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/Cheats.h"
#include "game/characters/PairMoveChoice.h"
#include "game/characters/RollHide.h"
#include "game/characters/SuperCarry.h"
#include "game/characters/WandLight.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/GameFlags.h"
#include "game/flow/GameHooks.h"
#include "game/flow/gameflow.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/frontend/ActionStateSeams.h"
#include "game/gizmokinds/GizSwitch.h"
#include "game/gizmokinds/GizmoLocomote.h"
#include "game/gizmokinds/GizmoReleaseSeams.h"
#include "game/gizmokinds/Hatchway.h"
#include "game/gizmokinds/SpellIts.h"
#include "game/gizmokinds/building/BuildIt.h"
#include "game/gizmokinds/chains/PullChain.h"
#include "game/gizmokinds/transport/GizmoTeleport.h"
#include "game/gizmos/GlowTargets.h"
#include "game/gizmos/WareDeeds.h"
#include "game/interactions/LinkTrav.h"
#include "game/interactions/PushStates.h"
#include "game/interactions/TakeOverSeams.h"
#include "game/levels/GameConfig.h"
#include "game/levels/LevelPhysics.h"
#include "game/maths/gamemaths.h"

#include "physics/dynamics/character.h"
#include "physics/dynamics/pholmworld.h"

#include <climits>

// While this is null, resetTeamMask gives every character all teams.
int32_t (*CharHook_AITeamLookup)(const char*) = nullptr;
// -1 matches no type, so each new body then keeps its ride and penetration flags.
constinit int32_t CharRules_FloatingType = -1;
// An index into the current cheat list; -1 turns the extra hearts off.
constinit int32_t CharRules_ExtraHeartsCheat = -1;

namespace {

// The control scale a pause restores.
constexpr float kCharResetControlScale = 1.0f;

// A team lookup's answer that means no team; answers from 64 up mean all.
constexpr int32_t kCharResetTeamNone = 255;
// A team number is a bit number in the 64-bit aiTeamMask, hence the limit.
constexpr int32_t kCharResetTeams = 64;

// Kind flags and type-data bits the type reset copies.
constexpr uint32_t kCharResetKindMove1 = 0x8000000;       // to moveFlags1 0x4000000
constexpr uint32_t kCharResetKindSolo = 0x4000;           // to charFlags 0x2 (not for a player's)
constexpr uint32_t kCharResetKindAppear = 0x20000000;     // to appearFlags 0x10
// Flag words are counted from 1 in these names, so word 2 is flagWords[1] and word 4 is
// flagWords[3].
constexpr uint32_t kCharResetFlagWord2Move4 = 1u << 24;   // flag word 2, to moveFlags4 bit 15
constexpr uint32_t kCharResetFlagWord4Appear = 1u << 16;  // flag word 4, to appearFlags 0x2
constexpr uint32_t kCharResetAbilityMove3 = 1u << 2;      // to moveFlags3 0x800
constexpr uint32_t kCharResetAbilityMove3b = 0x2000;      // to moveFlags3 0x20

// The body's collision group, contact mode and mass.
constexpr uint8_t kCharResetBodyGroup = 5;
constexpr uint8_t kCharResetBodyContactMode = 2;
constexpr float kCharResetBodyMass = 40.0f;
// The floating type's body neither rides nor resolves penetration.
constexpr uint32_t kCharResetBodyFloatingClear =
    kPholmCharacterRide | kPholmCharacterResolvePenetration;

inline uint32_t resetCopyBit(uint32_t word, uint32_t bit, bool on) {
    return on ? word | bit : word & ~bit;
}

bool resetIsSetMember(const GameObject* ch) { return (ch->modeFlags & kModeFlagAISetMember) != 0; }

// The key the AI-team lookup gets: the text key of the character's suit
// record, else its type's name.
const char* resetTeamKey(const GameObject* ch) {
    if (const auto* suit = static_cast<const SuitRecord*>(ch->custom); suit && suit->textKey)
        return suit->textKey;
    // A character without a type is looked up by its own name.
    return ch->type ? ch->type->fileName : ch->name;
}

// Turns the lookup's answer into a mask: 5 gives 0x20, 255 gives 0, and a negative number or one
// from 64 up gives all bits. In free play a character outside the AI sets gets all bits without a
// lookup, while a set member is still looked up.
uint64_t resetTeamMask(const GameObject* ch) {
    if ((freePlay && !resetIsSetMember(ch)) || !CharHook_AITeamLookup)
        return ~uint64_t(0);
    const int32_t team = CharHook_AITeamLookup(resetTeamKey(ch));
    if (team == kCharResetTeamNone)
        return 0;
    if (team >= 0 && team < kCharResetTeams)
        return uint64_t(1) << team;
    return ~uint64_t(0);
}

// Rewrites the five movement words in place, keeping the bits that the masks leave alone. The
// steps are ordered: a bit set early must not lie in a later mask. In moveFlags1, 0x80 and 0x200
// always come out set, so a word of 0 becomes 0x280, or 0x4000280 when the kind flag is there.
void resetMoveFlagWords(GameObject* ch) {
    const uint32_t kind = CharType_KindFlags(ch->type);
    const CharTypeData* data = CharType_Data(ch->type);
    const uint32_t abilities = data ? data->abilities : 0;

    uint32_t m1 = ch->moveFlags1;
    m1 = (m1 | 0x80) & ~0x100u;
    m1 = (m1 & 0x7FFF08FFu) | 0x200;
    m1 = resetCopyBit(m1, 0x4000000, (kind & kCharResetKindMove1) != 0);
    ch->moveFlags1 = m1 & ~0x48020077u;

    // Keeps 0xAFF9B008 of the old word. That includes bit 29, which Char_ResetFromType has just
    // set from the type's mark, so a changed mask must still let it through.
    ch->moveFlags2 = ch->moveFlags2 & 0xFFF9B009u & ~(0x40000001u | 0x10000000u);

    uint32_t m3 = (ch->moveFlags3 & 0x7FFFDF21u) | 0x10;
    m3 = resetCopyBit(m3, 0x800, (abilities & kCharResetAbilityMove3) != 0);
    m3 &= 0xFEFA7FFFu;
    // On for characters outside the AI sets. A moveFlags3 of 0 with neither ability bit ends as
    // 0x800010 for them and as 0x10 for a set member.
    m3 = resetCopyBit(m3, 0x800000, !resetIsSetMember(ch));
    m3 &= ~0x54000000u;
    m3 = resetCopyBit(m3, 0x20, (abilities & kCharResetAbilityMove3b) != 0);
    ch->moveFlags3 = m3 & ~0x101u;

    // Together the three masks keep 0xF390C88C. Bit 15, written earlier in the same reset from the
    // type's flag word 2, is among the kept bits.
    ch->moveFlags4 = ch->moveFlags4 & 0xFFFFCE8Cu & 0xF3FFFFFFu & 0xFF90F9FFu;
    ch->moveFlags5 = ch->moveFlags5 & ~0x8200u & 0xFFF8F323u;
}

// Writes the type's control mode (bits 2 to 4 of flagWords[4]) to bits 5 to 7, then copies it to
// bits 8 to 10, with bit 11 following the mode's lowest bit. Mode 5 gives 0xA0, 0x500 and 0x800,
// together 0xDA0, if CharControl_ApplyMode leaves the word alone. A type without data gets mode 0.
void resetControlWord(GameObject* ch) {
    const CharTypeData* data = CharType_Data(ch->type);
    const uint32_t mode = data ? (data->flagWords[4] >> 2) & 0x7 : 0;
    uint32_t c = (ch->controlFlags & ~0xE0u) | (mode << 5);
    ch->controlFlags = c;
    CharControl_ApplyMode(ch, int32_t(mode));
    // Read again, because CharControl_ApplyMode is handed the whole character and a stale copy
    // would undo a change it made to the word.
    c = ch->controlFlags;
    c = (c & ~0x700u) | (((c >> 5) & 0x7) << 8);
    c = resetCopyBit(c, 0x800, (c & 0x100) != 0);
    // The cleared bits include bit 12, physics-driven, so a Char_Warp after the reset switches
    // collisions off instead of setting the pending flag.
    ch->controlFlags = c & ~0x3000u;
    ch->stepScale = 1.0f;
}

}  // namespace

bool Char_IsPlayers(const GameObject* ch) {
    return (ch->charFlags & kCharFlagPlayerControlled) != 0;
}

// ---- Resets ------------------------------------------------------------------------

void Char_ResetFromType(GameObject* ch) {
    if (!ch)
        return;
    const uint32_t kind = CharType_KindFlags(ch->type);
    const CharTypeData* data = CharType_Data(ch->type);

    // 1. The action code's per-type resets; the vehicle type.
    CharAction_TypeReset(ch);
    CharAction_TypeReset2(ch);
    // Cleared first, so that a vehicle type from the character's former type does not outlive a
    // type change.
    ch->vehicleType = nullptr;
    if (GameVariant != kGameVariantFenn && data && data->sceneMarker)
        ch->vehicleType = ch->type;

    // 2.
    ch->moveFlags4 = resetCopyBit(ch->moveFlags4, 1u << 15,
                                  data && (data->flagWords[1] & kCharResetFlagWord2Move4));
    ch->ai.flags &= ~0x10000u;
    ch->moveFlags2 = resetCopyBit(ch->moveFlags2, 1u << 29, CharType_Mark(ch->typeIndex) & 1);

    // 3. The AI team mask.
    ch->aiTeamMask = resetTeamMask(ch);

    // 4. Speeds and distances.
    ch->walkSpeedOverride = ch->runSpeedOverride = kCharNoValue;
    ch->gravityHeight = kCharNoValue;
    ch->moveDistances[0] = ch->moveDistances[1] = kCharNoValue;
    ch->ai.resetByte = 0;
    ch->ai.resetTimers[0] = ch->ai.resetTimers[1] = 0.0f;
    ch->moveTimers[0] = ch->moveTimers[1] = 0.0f;

    // 5. to 8. The movement flag words.
    resetMoveFlagWords(ch);

    // 9. The AI flags and reach.
    uint32_t aiFlags = ch->ai.flags & ~0x10000000u;
    // With a default reach of 0 or less both reach flags stay clear; a positive one sets the plain
    // flag, never the locator flag.
    ch->ai.reachDistance = CharAction_DefaultReach;
    aiFlags &= ~(kCharAIFlagReach | kCharAIFlagReachLocator);
    if (ch->ai.reachDistance > 0.0f)
        aiFlags |= kCharAIFlagReach;
    ch->ai.flags = aiFlags & ~(0x1000u | 0x4000u);
    ch->ai.distances[0] = ch->ai.distances[1] = kCharNoValue;
    for (void*& link : ch->ai.links)
        link = nullptr;
    ch->ai.value = 0.0f;

    // 10. charFlags.
    uint32_t cf = ch->charFlags & ~(0x40000u | 0x200000u | 0x1000u | 0x100000u);
    // A player's character gets the bit too while it has a vehicle; without one it is cleared even
    // if the kind flag is set.
    ch->charFlags =
        resetCopyBit(cf, 0x2, (kind & kCharResetKindSolo) && (!Char_IsPlayers(ch) || ch->vehicle));

    // 11. Hits, rides, carries and grabs.
    ch->scaleFactor = 1.0f;
    ch->pendingHits[0] = ch->pendingHits[1] = 0;
    ch->rideLinks[0] = ch->rideLinks[1] = nullptr;
    ch->carryLinks[0] = ch->carryLinks[1] = nullptr;
    ch->grabWords[0] = ch->grabWords[1] = 0;
    for (uint32_t& h : ch->hitHistory)
        h = 0;
    ch->hitCount = 0;
    ch->knockBack = {};
    ch->tailFlags &= ~0x1u;

    // 12. The control mode.
    resetControlWord(ch);

    // 13. The appearance word.
    uint32_t af =
        resetCopyBit(ch->appearFlags, kCharAppearDeactivated, (kind & kCharResetKindAppear) != 0);
    ch->appearFlags = resetCopyBit(af, kCharAppearTypeFlag,
                                   data && (data->flagWords[3] & kCharResetFlagWord4Appear));

    // 14. Timers, path, ride.
    ch->moveTimers[2] = ch->moveTimers[3] = 0.0f;
    ch->pathIndex = -1;
    ch->torpedoBoltOverride = -1;  // the type's torpedo bolt
    ch->animSlots[3] = -1;
    ch->byteFlags[0] = ch->byteFlags[1] = ch->byteFlags[2] = 0;
    // 255 stands for no ride, so the drop has to come before the index is overwritten; afterwards
    // this test could not tell that there was a ride to leave.
    if (ch->rideIndex != 255)
        Char_DropRide(ch, 1);
    ch->rideIndex = 255;
    ch->rideTimer = 0.0f;

    // 15.
    Char_ResetAI(ch);
    // Runs after Char_ResetAI, so that the AI reset does not wipe what this sets up.
    CharBehaviour_TypeReset(ch);
    // The AI links the type may use.
    LinkTrav_SetAbilityMask(ch);
}

// Empties the links, target and route fields first and hands the record to the AI system last, so
// that the route call starts from a clean record. Also usable alone, without a type reset.
void Char_ResetAI(GameObject* ch) {
    if (!ch)
        return;
    CharAIRecord& ai = ch->ai;
    ch->moveFlags2 &= ~0x8000000u;
    ai.vehicleLink = nullptr;
    ai.flags &= ~(0x20u | 0x40u | 0x200u);
    ai.timers[0] = ai.timers[1] = 0.0f;
    ai.takeOver = nullptr;
    ai.takeOverBytes[0] = ai.takeOverBytes[1] = 0;
    ch->heldObject = nullptr;
    ai.target = nullptr;
    for (uint32_t& w : ai.bookkeeping)
        w = 0;
    ai.routeIndex = -1;
    ai.routeSetEntry = 255;
    ai.specialRoute = kSpecialRouteNone;
    ai.phase = 0;
    // Brings the AI point up to the character's present place before Char_WriteAIBody runs. For a
    // character without a type it changes nothing.
    Char_UpdateCentre(ch);
    // Without an AI system the fields above are still reset; just the AI body and route steps are
    // skipped.
    if (AISys* sys = AISys_Get()) {
        Char_WriteAIBody(ch);
        AICreature_FollowRoute(sys, ai.body, &ai, INT_MAX, true);
    }
}

void Char_ResetMotion(GameObject* ch) {
    if (!ch)
        return;
    // 1.
    Char_SelectMoveAnims(ch, 1);
    // Also runs Char_ResetState, so the context, the stick input and the carried links are gone
    // before the idle anim is chosen below.
    Char_ClearAbilityState(ch);
    ch->stepTimer = 0.0f;
    ch->forcedMove = {};
    ch->controlValues[0] = 0.0f;
    ch->moveFlags2 |= 0x2000;
    ch->controlScale = kCharResetControlScale;

    // 2. The idle anim, and on the main player when the model has it.
    Char_SetIdleAnim(ch, 2, ch->idleAnimId);
    // An id of -1 or an anim the model lacks takes the other branch, which sets -1 so that the
    // anim from before the reset does not play on.
    if (ch->idleAnimId >= 0 && CharModel_HasAnim(ch->model, ch->idleAnimId)) {
        CharAnimPlayer_SetAnim(&ch->anim, ch->idleAnimId);
        CharAnimPlayer_RandomFrame(ch->model, &ch->anim);
    } else {
        CharAnimPlayer_SetAnim(&ch->anim, -1);
    }

    // 3.
    ch->prevOnGround = ch->onGround = 0;
    Char_CopyTypeSizes(ch);
    ch->motionCounters[0] = ch->motionCounters[1] = ch->motionCounters[2] = 0;
    // Besides zeroing the time, this clears the three flicker-mode bits of renderFlags.
    Char_SetFlicker(ch, 0.0f);
    CharCounterRecord_Reset(ch->counters);
    ch->charFlags &= ~0x4000u;
    ch->spareFloat = 0.0f;
    Char_ResetActionStates(ch);
    ch->moveFlags5 &= ~0x3E00000u;
    ch->motionTimer = 0.0f;
}

// Clears what the character's abilities hold: timers, links, carry slots, effects and lights. It
// calls Char_ResetState early, so the context is already left when the links are dropped.
void Char_ClearAbilityState(GameObject* ch) {
    if (!ch)
        return;
    // 1.
    ch->ctx.ctxKind &= ~1;
    ch->abilityTimers[0] = ch->abilityTimers[1] = 0.0f;
    ch->tilt[0] = ch->tilt[1] = ch->tilt[2] = 0;
    Char_ResetState(ch);

    // 2. The input record.
    if (PadInput* in = ch->input) {
        in->stickAngle = 0;
        in->stickMag = 0.0f;
        in->stickX = in->stickY = 0.0f;
        in->facePoint = nullptr;
        // Other input flags keep their value. The cast brings the inverted int mask back to the
        // byte's width.
        in->flags &= uint8_t(~(0x2 | 0x4 | 0x10));
    }

    // 3. Links and carried objects.
    ch->stateFlags1 &= ~(0x800u | 0x1u);
    ch->abilityLinks[0] = ch->abilityLinks[1] = nullptr;
    for (int32_t i = 0; i < 4; ++i) {
        ch->carrySlots[i][0] = ch->carrySlots[i][1] = nullptr;
        ch->carrySlotBytes[i] = 255;
    }
    ch->holdBlock = nullptr;
    ch->pathFollower2 = nullptr;

    // 4.
    ch->fallHeight = kGameObjectNoGround;
    ch->heightValue = kGameObjectNoGround;  // no ceiling known: room for the idle pose
    for (int16_t& slot : ch->slotIndices)
        slot = -1;
    ch->groundNormal = {0.0f, 1.0f, 0.0f};

    // 5. Five draws: the pick, then the four size bytes.
    ch->randomPick = Rand16() >= 0x8000 ? 80 : 38;
    // Each byte is the upper half of a 16-bit draw: 0xA37F gives 0xA3. Char_ResetState has already
    // drawn once for randomSide, so adding or removing a draw shifts the random numbers of all
    // later callers.
    for (uint8_t& b : ch->randomBytes)
        b = uint8_t(Rand16() >> 8);

    // 6.
    ch->stateFlags2 &= ~(0x10u | 0x100000u | 0x200000u | 0xE0000000u);
    ch->tetherFlags &= ~(0x1u | 0x40u | 0x80u | 0x100u | 0x200u);
    ch->partyOrder = 0;

    // 7. The effect slots' objects.
    for (void*& slot : ch->effectSlots) {
        if (slot)
            CharEffectSlot_Delete(slot);
        // The slot is emptied after the delete, so a second reset finds null and does not delete
        // the same object twice.
        slot = nullptr;
    }
    // The beam emitters' effects and the wand's light.
    Char_ReleaseBeams(ch);
    WandLight_Release(ch);
}

// Takes the character out of its context and clears the state that goes with it. The old context
// id is remembered across the wipe, because leaving a take-over needs one more step at the end.
void Char_ResetState(GameObject* ch) {
    if (!ch)
        return;
    // 1. and 2.
    ch->stateWord = 0;
    ch->stateMarker = 255;
    // The timer starts at 1.0 when bit 0x200000 of stateFlags1 is set; this function leaves that
    // bit as it is.
    ch->effectTimer = (ch->stateFlags1 & 0x200000) ? 1.0f : 0.0f;
    ch->effectLimit = 5.0f;
    ch->effectValues[0] = ch->effectValues[1] = 0.0f;
    ch->stateBytes[1] = 0;

    // 3. Out of every context.
    const int32_t was = ch->ctx.contextId;
    // This wipes contextId as well, so `was` has to be read before it; a test on ctx further down
    // would see -1 and never find the take-over.
    ch->ctx = GameObjectContext{};
    ch->ctx.contextId = -1;
    CharAnimCtrl_Reset(&ch->stateBlock, -1);
    // No interaction target stays behind, shown or offered.
    Character_ClearInteractTarget(ch);
    ch->interactFrameTarget = nullptr;
    ch->interactFrameKind = kGlowNone;
    Char_ForgetItemTargets(ch);

    // 4.
    if (PadInput* in = ch->input)
        in->flags &= uint8_t(~(0x4 | 0x10));
    ch->stateFlags1 &= ~0x800u;
    ch->actionTimers[0] = ch->actionTimers[1] = 0.0f;

    // 5. to 7.
    ch->randomSide = Rand16() >= 0x8000 ? 1 : 0;
    ch->carryAnim = 0;
    ch->animSlots[0] = ch->animSlots[1] = ch->animSlots[2] = -1;
    ch->ridingByte = 0;
    // The release runs with the character already out of its context. Timers 2 to 8 are zeroed
    // after it, so a value it might put there does not last; timers 0 and 1 were zeroed before it.
    if (Char_InContext(was, CharContextId_BeenTakenOver))
        Player_ReleaseTakeOver(ch, 1, nullptr);

    // 8.
    for (int32_t i = 2; i < 9; ++i)
        ch->actionTimers[i] = 0.0f;
}

// ---- Release -----------------------------------------------------------------------

void Char_ReleaseFromGizmos(GameObject* ch, int32_t reason) {
    // Runs each system's own release in turn, without first asking which of them holds the
    // character. `reason` reaches the optional hook alone; the calls that take a number get a
    // fixed 0.
    if (!ch)
        return;
    Char_EndBuildIt(ch, 0);
    SpellIt_ReleaseCharacter(ch);
    GizmoLocomote_EndAction(ch, 0);
    PushStates_End(ch);
    if (CharHook_Release)
        CharHook_Release(ch, reason);
    Whip_ReleaseCharacter(ch);
    SuperCarry_ReleaseCharacter(ch);
    InBarrel_Release(ch);
    SpecialMove_End(ch, 0);
    ch->stateFlags2 &= ~(0x100000u | 0x200000u);
    Teleport_ReleaseCharacter(ch);
    GizSwitch_ReleaseCharacter(ch);
    PullChain_ReleaseCharacter(ch);
    Char_CancelShootTargetting(ch);
    SecurityDoor_ReleaseCharacter(ch);
}

// ---- Body --------------------------------------------------------------------------

Character* Char_CreateBody(GameObject* ch) {
    if (!ch)
        return nullptr;
    // A second call hands back the existing body unchanged, so callers need not check first.
    if (ch->body)
        return ch->body;
    Character* body = CharBody_Alloc();
    // Nothing in the character has been touched yet, so a failed allocation leaves it as it was,
    // without a body.
    if (!body)
        return nullptr;
    body->SetName(ch->name);
    // The body stays of the character kind; its group is 5.
    body->SetLayer(uint8_t((body->GetLayer() & ~kPholmLayerGroupMask) | kCharResetBodyGroup));
    body->RefreshInWorld();

    // Marks the slot as used but not yet ready.
    ch->bodyState = uint8_t((ch->bodyState & ~kCharBodyReady) | kCharBodySlotUsed);
    ch->body = body;
    ch->self = ch;
    ch->selfKind = kGameObjectUserCharacter;
    // The body keeps the address of a field inside the character record, so the record must stay
    // in place for as long as the body can be asked for its user object.
    body->SetUserObject(&ch->self);
    if (CharRules_FloatingType >= 0 && ch->typeIndex == CharRules_FloatingType)
        body->movementFlags &= ~kCharResetBodyFloatingClear;

    // A capsule: the straight section is radius x factor - radius, at least 0.
    const float radius = ch->radius;
    // The stored ratio serves just a character without a type; with one, the ratio is worked out
    // afresh, and a type radius of 0 gives 0.
    float factor = ch->heightRatio;
    if (const CharTypeInfo* type = ch->type) {
        const float typeRadius = type->defaults[1];
        factor = typeRadius != 0.0f ? (type->defaults[3] - type->defaults[2]) / (2.0f * typeRadius)
                                    : 0.0f;
    }
    // Radius x factor is the half height, and taking off the radius leaves the part beyond the
    // round cap. With radius 0.3, bottom 0 and top 1.2 the factor is 2 and the straight part 0.3.
    // A squat type with factor 0.8 comes to -0.06 and is held at 0.
    const float straight = radius * factor - radius;
    body->SetCapsuleShape(radius, straight > 0.0f ? straight : 0.0f);

    body->gameFlag = kCharResetBodyContactMode;
    body->mass = kCharResetBodyMass;
    // pos is the feet, so the body is offset by the scaled bottom offset: 0.1 at scale 2 puts it
    // 0.2 above pos.
    const PholmVec at = {ch->pos.x, ch->pos.y + ch->scale * ch->bottomOffset, ch->pos.z, 1.0f};
    // Placed before it can join the world, so that it does not enter at a stale position.
    CharacterBody_SetPosition(body, at, 0);
    // Only an active character's body is in the world; Char_SetActive adds
    // it when the character is switched on.
    if ((ch->charFlags & kCharFlagActive) && WorldInfo_Current)
        if (PholmWorld* world = WorldInfo_PhysicsWorld(WorldInfo_Current))
            world->AddEntity(body);
    return body;
}

// ---- Health ------------------------------------------------------------------------

int32_t Char_DefaultMaxHealth(const GameObject* ch) {
    // The extra maximum needs a player's character, a cheat list, an index inside that list and
    // the cheat switched on. A null character gets the normal maximum.
    int32_t hearts = GameRules.heartsMax;
    const CheatList* list = Cheats_Current;
    const int32_t cheat = CharRules_ExtraHeartsCheat;
    if (ch && Char_IsPlayers(ch) && list && cheat >= 0 && cheat < list->count &&
        Cheats_IsActive(list->entries[cheat].record))
        hearts = GameRules.heartsExtraMax;
    // Held to 1 to 255, the non-zero range of a byte: 0 becomes 1 and 300 becomes 255.
    return hearts < 1 ? 1 : (hearts > 255 ? 255 : hearts);
}

void Char_SetHealth(GameObject* ch, int32_t value) {
    if (!ch)
        return;
    if (value < 0)
        value = 0;
    // maxHealth has to be set first: while it is 0, every value is stored as 0. With a maximum of
    // 4, a value of 7 is stored as 4.
    ch->health = uint8_t(value < ch->maxHealth ? value : ch->maxHealth);
}
