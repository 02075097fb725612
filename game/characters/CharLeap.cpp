/*
 * Runs a jump from take-off to landing, one frame per call of Char_UpdateJump. A landing context
 * goes to PlayLanding, "Jump" goes to InJump and on contact to LandFromJump, and anything else to
 * TryStart; a landing that chains leads straight into StartJump. The move is described by ctx,
 * which Enter wipes except for its two bit words, so callers save what must last and fill in the
 * rest afterwards. Falls, lunges, slams and backflips start through functions of their own, and
 * Char_JumpHooks lets the game adjust some choices.
 */
#include "game/characters/CharLeap.h"

#include "game/builder/BuilderKillSeams.h"
#include "game/characters/CharAirborne.h"
#include "game/characters/CharCombatSeams.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharGround.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharLeapSeams.h"
#include "game/characters/CharMeleeImpact.h"
#include "game/characters/CharReset.h"
#include "game/characters/CharResetSeams.h"
#include "game/characters/CharSafeGround.h"
#include "game/characters/CharStance.h"
#include "game/characters/CharStrikeSeams.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/RemoteControl.h"
#include "game/characters/padinput.h"
#include "game/flow/AreaLoad.h"
#include "game/flow/GameCamera.h"
#include "game/flow/ThrownParts.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/GizmoReleaseSeams.h"
#include "game/hud/HintSystem.h"
#include "game/interactions/GameSfx.h"
#include "game/interactions/PushStates.h"
#include "game/levels/GameCamExtras.h"
#include "game/levels/GameConfig.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/leveldata.h"
#include "game/levels/surfacetypes.h"
#include "game/progress/SlamDebrisSeams.h"

#include "davade/qocore/qostr.h"
#include "game/characters/CharModels.h"

#include <cmath>
#include <cstring>

CharJumpHooks Char_JumpHooks = {};
uint8_t Char_DefaultSlamDebris = 0;
int32_t Char_HighJumpHint = -1;
int32_t Char_DoubleJumpHint = -1;

// ---- Shared helpers ---------------------------------------------------------------

namespace leap {

// A character without type data gets a shared block of zeros, so callers can read speeds and
// heights without a test.
const CharTypeData& D(const GameObject* ch) {
    static const CharTypeData kNoData = {};
    const CharTypeData* d = Data(ch);
    return d ? *d : kNoData;
}

uint32_t RowFlags(const GameObject* ch) { return CharContext_Row(ch->ctx.contextId)->ctxFlags; }

uint32_t SuitFlags(const GameObject* ch) {
    return ch->custom ? static_cast<const CharSuitRecord*>(ch->custom)->flags : 0;
}

namespace {
struct AnimIdCache {
    // Names are compared by address, not by text, so a name has to stay in place as long as the
    // cache does, as a string literal does. Two copies of one text merely take two entries.
    const char* name;
    int32_t id;
};
constexpr int32_t kAnimIdCacheSize = 48;
AnimIdCache g_animIds[kAnimIdCacheSize];
int32_t g_animIdCount = 0;
}  // namespace

int32_t Anim(const char* name) {
    for (int32_t i = 0; i < g_animIdCount; ++i)
        if (g_animIds[i].name == name)
            return g_animIds[i].id;
    // The result is kept whatever it is, so ForgetAnimIds has to run when the ids change. Once the
    // 48 entries are full, further names are looked up on each call.
    const int32_t id = CharAnim_FindIdByName(name);
    if (g_animIdCount < kAnimIdCacheSize)
        g_animIds[g_animIdCount++] = {name, id};
    return id;
}

void ForgetAnimIds() { g_animIdCount = 0; }

float AnimLength(const GameObject* ch, int32_t anim) {
    if (!Has(ch, anim))
        return 0.0f;
    // The length is in seconds: 30 frames at a rate of 15 last 2 s. A missing anim or unusable
    // numbers give 0, and callers that need a real time put in a default.
    const float rate = CharAnim_GetRate(ch->model, anim);
    const float frames = CharModel_GetAnimFrames(ch->model, anim);
    return rate > 0.0f && frames > 0.0f ? frames / rate : 0.0f;
}

bool Playing(const GameObject* ch, int32_t anim) {
    return anim >= 0 && CharAnimPlayer_GetAnim(&ch->anim) == anim;
}

void Enter(GameObject* ch, int32_t id) {
    // The two bit words outlive the change of context, so flags of the previous move are still set
    // afterwards and each start clears the ones it must not inherit. The jump count, jump base,
    // target and press buffer are lost unless the caller saves them.
    const uint32_t bits = ch->ctx.ctxBits;
    const uint32_t bits2 = ch->ctx.ctxBits2;
    ch->ctx = GameObjectContext{};
    ch->ctx.contextId = int16_t(id);
    ch->ctx.ctxAnim = -1;
    ch->ctx.ctxBits = bits;
    ch->ctx.ctxBits2 = bits2;
    CharAnimCtrl_Reset(&ch->stateBlock, id);
}

void Rumble(GameObject* ch, float strength) {
    if (IsPlayer(ch) && ch->input)
        Rumble_Pad(Char_RumblePad(ch), strength);
}

void Judder(float amount) { GameCam_Judder(nullptr, amount, 0, nullptr); }

float FrameTime() { return GameFrameTime; }
bool StickPushed(const GameObject* ch) { return ch->input && ch->input->stickMag > 0.0f; }
uint32_t Held(const GameObject* ch) { return ch->input ? ch->input->held : 0; }
uint32_t Pressed(const GameObject* ch) { return ch->input ? ch->input->pressed : 0; }

}  // namespace leap

using namespace leap;

namespace {

constexpr float kPressBuffer = 0.25f;
constexpr float kChainTime = 0.2f;
constexpr float kShortFall = 0.2f;
constexpr float kLeastAirTime = 0.1f;
constexpr float kStuckLimit = 2.0f;
constexpr float kAttackActiveTime = 2.5f;
constexpr float kSlowestAirMoveFall = -1.25f;
constexpr float kNoAirMoveJumpSpeed = 0.85f;
constexpr float kComputerHoverFactor = 1.5f;
constexpr float kRollJumpTime = 0.5f;
constexpr uint16_t kFlipTurnBack = 0x6AAA;    // 150 degrees
constexpr uint16_t kComboTurnLimit = 0x1555;  // 30 degrees
constexpr float kSlamLandTime = 0.75f;
constexpr float kSlamDebrisRate = 25.0f;  // pieces per second between the feet
constexpr float kSlamBurstRate = 20.0f;   // pieces per second at the first foot
constexpr float kLungeReach = 0.3f;
constexpr float kShootWait = 0.1f;
constexpr uint32_t kLevelNoJump = 0x40000000;
constexpr uint32_t kItemButton = kPadInputCarry;  // the item mask of the input layer
constexpr uint32_t kCtxFlagJumpAllowed = 0x1000;
constexpr uint32_t kCtxFlagFallAnim = 0x8;

bool OnGround(const GameObject* ch) { return ch->onGround != 0; }
uint16_t TurnDiff(uint16_t a, uint16_t b) {
    // The 16-bit difference wraps, so the result is the shorter way round: 0x0100 and 0xFF00 are
    // 0x0200 apart. Negating in 32 bits keeps exactly half a turn at 0x8000.
    const int16_t d = int16_t(uint16_t(a - b));
    return uint16_t(d < 0 ? -int32_t(d) : d);
}

void TurnAround(GameObject* ch) {
    ch->heading = uint16_t(ch->heading + 0x8000);
    ch->heading2 = uint16_t(ch->heading2 + 0x8000);
    // A locked heading keeps its target, while the two present headings turn regardless.
    if (!(ch->modeFlags & kModeFlagHeadingLocked))
        ch->targetHeading = uint16_t(ch->targetHeading + 0x8000);
}

bool InLandingContext(const GameObject* ch) {
    const int32_t id = ch->ctx.contextId;
    return Char_InContext(id, CharContextId_LandJump) ||
           Char_InContext(id, CharContextId_LandJump2) ||
           Char_InContext(id, CharContextId_LandFlip) ||
           Char_InContext(id, CharContextId_LandComboJump) ||
           Char_InContext(id, CharContextId_LandLunge) ||
           Char_InContext(id, CharContextId_LandSlam) ||
           Char_InContext(id, CharContextId_LandCombatRoll);
}

bool HookVeto(GameObject* ch) { return Char_JumpHooks.jumpVeto && Char_JumpHooks.jumpVeto(ch); }
bool HookCanGlide(GameObject* ch) { return Char_JumpHooks.canGlide && Char_JumpHooks.canGlide(ch); }
// A missing hook permits the jump here, while the two above answer no without their hooks.
bool HookLateJump(GameObject* ch) {
    return !Char_JumpHooks.lateJump || Char_JumpHooks.lateJump(ch);
}

void HighJump(GameObject* ch) {
    // The speed is forced, so it replaces whatever vertical speed the caller has just set.
    Char_SetJumpHeight(ch, GameRules.highJumpHeight, 1, nullptr);
    if (IsPlayer(ch))
        Hint_Show(Char_HighJumpHint);
}

// The strike of a lunge landing: the held item, or the special strike of
// kind-bit-0x8 types. A lunge with nothing in hand (a whip lunge) has no item
// to use, so it does not sound as a failed use.
void LungeStrike(GameObject* ch) {
    // The mark is set before the strike and tested in PlayLanding, which keeps one landing to one
    // strike.
    ch->ctx.ctxBits |= kJumpBitLungeStruck;
    if (Kind(ch, kKindBit8))
        Char_SpecialStrike(ch);
    else if (ch->heldItem)
        Char_UseHeldItem(ch);
}

// The state the per-frame jump works with.
struct JumpFrame {
    GameObject* ch;
    bool pressed;
    bool held;
    uint32_t flags;
    bool fire;
    bool attack;
    uint8_t debris;
    // 0 is no flip, 1 a model with "backflip", 2 a model with "flip" when the caller's flags allow
    // it.
    int32_t flipMode;
    // Set by LandFromJump and read by StartJump when the landing chains straight into a new jump:
    // the turn made in the air then allows a flip without an open flip window.
    bool turnAgain;
};

// ---- Step 10: start a jump ---------------------------------------------------------

void StartJump(JumpFrame& f) {
    GameObject* ch = f.ch;
    const CharTypeData& d = D(ch);
    if (Game_BuilderArea && ch->pos.y >= Builder_Height())
        return;
    if (const LevelData* level = Levels_Get(Levels_Current); level && (level->flags & kLevelNoJump))
        return;
    // Types that cannot jump, types that lift into a hover instead and a veto from the game all
    // end here, before anything on the character has changed.
    if (TypeFlag(ch, 1, kF1NoJump) || TypeFlag(ch, 1, kF1LiftHover) || HookVeto(ch))
        return;
    if (ch->ridingMode != 0)
        return;
    if ((ch->contactFlags & 0x1000) && !HookLateJump(ch))
        return;
    // A character at a techno object has to let go of it, and the camera blends back over half a
    // second.
    if (In(ch, CharContextId_Techno)) {
        GameCam_BlendFromCurrent(nullptr, 0.5f, 0.0f, 0);
        Char_ReleaseFromGizmos(ch, 0);
    }
    PushStates_End(ch);
    Char_CancelShootTargetting(ch);
    if (SuitFlags(ch) & kSuitNoMagnetJump) {
        const int32_t s = ch->surfaceType;
        if (s < kSurfaceTypeCount &&
            ((SurfaceTypeTable[s].flags & kSurfaceFlagClimb) || s == kSurfaceMagnet))
            return;
    }
    if (OnGround(ch))
        ch->moveFlags4 |= kMove4JumpedFromGround;
    // Once the chain time has run out the next jump counts as a first one again.
    if (ch->chainTime <= 0.0f)
        ch->ctx.jumpCount = 0;

    bool chained = false;
    bool flipWithAnim = false;
    // A flip needs a reason besides the anim: an open flip window, a turn made in the last jump,
    // or a character that jumps by itself.
    if (f.flipMode != 0 &&
        (ch->flipWindow > 0.0f || f.turnAgain || (ch->moveFlags1 & kMove1AutoJumper))) {
        // A started backflip has set up its own context, so none of the take-off work below
        // applies.
        if (f.flipMode == 1 && Char_StartBackFlip(ch))
            return;
        ch->ctx.ctxKind = kJumpKindFlip;
        const int32_t flip = Anim("flip");
        if (Has(ch, flip)) {
            ch->ctx.ctxAnim = int16_t(flip);
            CharAnimPlayer_SetAnim(&ch->anim, flip);
            flipWithAnim = true;
        }
        ch->vel.y = d.jump2Speed;
    } else {
        // Enter clears the count, so it is carried across by hand. With kJumpFlagKeepCount a jump
        // inside the chain time goes from 1 to 2 and becomes the second jump; without the flag it
        // starts again at 1.
        const uint8_t count = ch->ctx.jumpCount;
        Enter(ch, CharContextId_Jump);
        ch->ctx.jumpCount = count;
        const bool hover = (f.flags & kJumpFlagHover) != 0;
        ch->ctx.ctxKind = hover ? kJumpKindHover : kJumpKindPlain;
        ch->ctx.ctxAnim = int16_t(JumpAnim());
        // Later height changes are measured from here, see Char_SetJumpHeight.
        ch->ctx.jumpBase = ch->pos.y;
        if (!(f.flags & kJumpFlagKeepCount))
            ch->ctx.jumpCount = 0;
        ++ch->ctx.jumpCount;
        if (ch->ctx.jumpCount == 1) {
            if ((f.flags & kJumpFlagFallAnim) && !Has(ch, JumpAnim()))
                ch->ctx.ctxAnim = kAnimFall;
            // A hover keeps the anim player as it is.
            if (!hover)
                CharAnimPlayer_SetAnim(&ch->anim, ch->ctx.ctxAnim);
            ch->vel.y = (ch->moveFlags4 & kMove4NoAirMoves) ? kNoAirMoveJumpSpeed : d.jumpSpeed;
            if ((f.flags & kJumpFlagHighJump) && !(f.flags & kJumpFlagKeepCount))
                HighJump(ch);
        } else {
            chained = true;
            const int32_t jump2 = Anim("jump2");
            ch->ctx.ctxAnim = int16_t(Has(ch, jump2) ? jump2 : JumpAnim());
            ch->vel.y = d.jump2Speed;
            CharAnimPlayer_SetAnim(&ch->anim, ch->ctx.ctxAnim);
            // This bit belongs to a second jump made in the air. A chained jump from the ground
            // clears it, so it lands with "land2" and not "land3".
            ch->ctx.ctxBits &= ~kJumpBitDoubleJumped;
            if (f.flags & kJumpFlagHighJump)
                HighJump(ch);
        }
    }
    // Take-off.
    ch->ctx.ctxBits &= ~(0x11000u | 0xC0000u | kJumpBitRollFallAnim);
    // LandFromJump is reached after a least time in the air, and the stuck test has a limit, so
    // both need the timer to start from zero here.
    ch->ctx.ctxTimer = 0.0f;
    (void)flipWithAnim;  // a flip with its anim keeps ctxAnim "flip"
    // The bit stays until InJump sees the button released. A button held down since take-off
    // therefore does not start another jump at landing.
    ch->stateFlags1 |= kState1JumpHeld;
    ch->flipWindow = 0.0f;
    // The contact of the ground just left is dropped, or the character would still count as
    // standing on it.
    ch->onGround = 0;
    ch->groundContact = 0;
    if (f.flags & kJumpFlagHover) {
        // Computer characters hover half as long again: 2 s in the type data gives them 3 s.
        ch->hoverTime = d.hoverTime * (IsPlayer(ch) ? 1.0f : kComputerHoverFactor);
        ch->hoverState = 1;
    }
    ch->jumpedOff = nullptr;
    ch->ctx.jumpPressBuffer = 0.0f;
    ch->stateFlags2 &= ~kState2TakeOffClear;
    Char_PlayMoveSfx(ch, chained ? 1 : 0);
    // Leaving water or mud.
    if (ch->layerKind == kLayerWater && ch->atWaterSurface && ch->pos.y < ch->layerHeight)
        Char_SplashAt(ch, &ch->centre, 1, -1, 1);
    else if (ch->layerKind == kLayerMudKill && (ch->moveFlags5 & 0x1) &&
             Ability(ch, kAbilityHazardProtection))
        Char_PlayWaterSound(ch, 1);
}

// ---- Step 5: may a jump start? ------------------------------------------------------

bool ContextAllowsJump(const JumpFrame& f) {
    GameObject* ch = f.ch;
    // The context's row decides first. The cases after it open up single contexts whose row does
    // not allow a jump.
    const CharContextDef* row = CharContext_Row(ch->ctx.contextId);
    if (row->ctxFlags & kCtxFlagJumpAllowed)
        return true;
    const int32_t id = ch->ctx.contextId;
    if (Char_InContext(id, CharContextId_Techno) && ch->ctx.ctxObject &&
        TechnoType_HasFlag(static_cast<const TechnoGizmo*>(ch->ctx.ctxObject), 0x8))
        return true;
    if (Char_InContext(id, CharContextId_Punch) && IsPlayer(ch) && ch->ctx.ctxHit == -1)
        return true;
    // Char_WhipLetsGo is asked last, so it runs for a player in this context and for nobody else.
    if (Char_InContext(id, CharContextId_Whip) && IsPlayer(ch) && Char_WhipLetsGo(ch))
        return true;
    if (Char_InContext(id, CharContextId_Whip_Target) ||
        Char_InContext(id, CharContextId_Throw_Targeting) ||
        Char_InContext(id, CharContextId_LightBeam))
        return true;
    // A player with a "combojump" anim is refused here, while one without it may break out of the
    // combo with an ordinary jump.
    return Char_InContext(id, CharContextId_Combo) && IsPlayer(ch) && !Has(ch, "combojump");
}

void TryStart(JumpFrame& f) {
    GameObject* ch = f.ch;
    // An id of -1 means that the "Jump" context does not exist, so there would be nothing to
    // enter.
    if ((f.flags & kJumpFlagNoJump) || CharContextId_Jump == -1 || ch->scriptHold ||
        ch->noJumpTimer > 0.0f)
        return;
    // A character that jumps by itself needs no press as long as its model has a flip.
    if (!f.pressed && !((ch->moveFlags1 & kMove1AutoJumper) && f.flipMode != 0))
        return;
    // The grace time allows a jump shortly after the ground is gone. A builder area allows one
    // from the air at any time.
    if (!OnGround(ch) && ch->jumpGraceTime <= 0.0f && !Game_BuilderArea)
        return;
    if (!ContextAllowsJump(f))
        return;
    // A hover also waits for its own delay and is refused under water while the swim timer runs.
    if ((f.flags & kJumpFlagHover) &&
        (ch->hoverWait > 0.0f || (ch->underWater && ch->swimTimer > 0.0f)))
        return;
    StartJump(f);
}

// ---- Step 8: air moves ----------------------------------------------------------------

// The extra height of a lunge from the air: the second-jump height while
// rising, none while falling.
float RisingLungeHeight(const GameObject* ch) {
    return ch->vel.y > 0.0f ? D(ch).jump2Height : 0.0f;
}

void StartLungeFromAir(GameObject* ch) {
    std::memset(&ch->ctx.ctxTarget, 0, sizeof ch->ctx.ctxTarget);
    std::memset(ch->ctx.ctxTargetWords, 0, sizeof ch->ctx.ctxTargetWords);
    // Types with kKindBit8 get half their collision height even while falling. The others gain
    // height while rising and none otherwise.
    Char_StartLunge(ch, 0.0f,
                    Kind(ch, kKindBit8) ? ch->collisionHalfHeight : RisingLungeHeight(ch));
}

// Returns true when the frame's jump work ends here.
bool AirMoves(JumpFrame& f) {
    GameObject* ch = f.ch;
    const CharTypeData& d = D(ch);
    // Falling faster than 1.25 closes both lunges and, outside a builder area, the second jump.
    const bool slowFall = ch->vel.y > kSlowestAirMoveFall;
    const bool noAir = (ch->moveFlags4 & kMove4NoAirMoves) != 0;
    // The speed, flag, kind and count conditions both lunges share.
    const bool mayLunge = slowFall && !noAir &&
                          !(ch->ctx.ctxBits & (kJumpBitTrampoline | kJumpBitRollFallAnim)) &&
                          ch->ctx.ctxKind == kJumpKindPlain && ch->ctx.jumpCount < 2;
    const bool vehicleWord = TypeFlag(ch, 2, kF2VehicleWord);
    // a. The lunge of types with the vehicle item-system word.
    if (vehicleWord && f.fire && Has(ch, LungeAnim()) && mayLunge &&
        ((TypeFlag(ch, 2, kF2HasWhip) && !(ch->moveFlags4 & kMove4WhipPutAway)) ||
         d.variant != 255 || Kind(ch, kKindBit8))) {
        StartLungeFromAir(ch);
        return true;
    }
    // b. The lunge of other types with a held item whose type lunges.
    if (!vehicleWord && (Pressed(ch) & kItemButton) && mayLunge && Char_HeldItemHasLungeAnim(ch)) {
        Char_StartLunge(ch, 0.0f, RisingLungeHeight(ch));
        return true;
    }
    // c. The second jump.
    if (!f.pressed || !(f.flags & kJumpFlagSecondJump) || (ch->ctx.ctxBits & kJumpBitTrampoline) ||
        noAir || In(ch, CharContextId_Doomed))
        return false;
    // Outside a builder area the second jump needs a plain jump, a count below 2 and a slow fall.
    // In a builder area a used-up count or a fast fall starts a whole new jump instead, so jumps
    // there can follow one another without end.
    if (!Game_BuilderArea) {
        if (ch->ctx.ctxKind != kJumpKindPlain || ch->ctx.jumpCount >= 2 || !slowFall)
            return false;
    } else if (ch->ctx.jumpCount >= 2 || !slowFall) {
        StartJump(f);
        return true;
    }
    // These types go from the jump into a hover state, with the hover time cleared and the state
    // at its first value.
    if (TypeFlag(ch, 1, kF1DoubleJumpHover)) {
        Leave(ch);
        ch->hoverTime = 0.0f;
        ch->hoverState = 1;
        return true;
    }
    const bool highJump = Ability(ch, kAbilityHighJump);
    const bool combatRoll = Ability(ch, kAbilityCombatRoll);
    // The press is used up even when the character has no second move to make.
    if (!(f.flags & (kJumpFlagSlams | kJumpFlagHighJump)) && !highJump && !combatRoll)
        return true;
    // The heights count from the take-off point, so what has been climbed already is taken off. A
    // falling character without either flag gains no height: its fall is stopped and gravity takes
    // over again.
    if (f.flags & kJumpFlagHighJump)
        HighJump(ch);
    else if (f.flags & kJumpFlagSecondIsFirst)
        Char_SetJumpHeight(ch, d.jumpHeight, 0, nullptr);
    else if (ch->vel.y > 0.0f)
        Char_SetJumpHeight(ch, d.jump2Height, 0, nullptr);
    else
        ch->vel.y = 0.0f;
    // The glide is tried after the speed was set and before the count goes up, so a glide does not
    // use up the second jump.
    if (HookCanGlide(ch) && Char_StartGlide(ch))
        return true;
    // The count now blocks a further second jump and the lunges, which ask for less than 2.
    ++ch->ctx.jumpCount;
    ch->ctx.ctxBits |= kJumpBitDoubleJumped;
    // Slams and high jumps stay plain jumps and win over the combat roll when a character has
    // both.
    if ((f.flags & (kJumpFlagSlams | kJumpFlagHighJump)) || highJump) {
        ch->ctx.ctxKind = kJumpKindPlain;
        const int32_t jump3 = Anim("jump3"), jump2 = Anim("jump2");
        ch->ctx.ctxAnim = int16_t(Has(ch, jump3) ? jump3 : Has(ch, jump2) ? jump2 : JumpAnim());
        Hint_Show(Char_DoubleJumpHint);
    } else if (!(ch->moveFlags4 & kMove4NoAirMoves) && !((ch->capabilityMask >> 62) & 1)) {
        ch->ctx.ctxKind = kJumpKindCombatRoll;
        const int32_t roll = Anim("combatroll_jump");
        ch->ctx.ctxAnim = int16_t(roll);
        // The length decides when InJump changes to the falling part of the roll. Without a usable
        // length it is 0.5 s.
        const float length = AnimLength(ch, roll);
        ch->ctx.ctxDuration = length > 0.0f ? length : kRollJumpTime;
        ch->ctx.ctxBits &= ~kJumpBitRollFallAnim;
    }
    CharAnimPlayer_SetAnim(&ch->anim, ch->ctx.ctxAnim);
    ch->stateFlags1 |= kState1JumpHeld;
    // The least time in the air and the stuck limit now count from the second jump.
    ch->ctx.ctxTimer = 0.0f;
    Char_PlayMoveSfx(ch, 1);
    // InJump turns this bit into kState2LateJumpSeen on each frame that follows.
    if (!(f.flags & kJumpFlagSlams))
        ch->ctx.ctxBits |= kJumpBitLateHook;
    return true;
}

// ---- Step 9a: landing from "Jump" ----------------------------------------------------

// Enters a landing context with an anim, its length as the time left.
void EnterLanding(GameObject* ch, int32_t id, int32_t anim) {
    // Enter would wipe the target, its words and the jump count, so they are saved and put back.
    const uint32_t kept[3] = {ch->ctx.ctxTargetWords[0], ch->ctx.ctxTargetWords[1],
                              ch->ctx.ctxTargetWords[2]};
    GameObject* target = ch->ctx.ctxTarget;
    const uint8_t count = ch->ctx.jumpCount;
    Enter(ch, id);
    ch->ctx.ctxTarget = target;
    std::memcpy(ch->ctx.ctxTargetWords, kept, sizeof kept);
    ch->ctx.jumpCount = count;
    ch->ctx.ctxAnim = int16_t(anim);
    // A missing anim gives 0, and the landing then ends on its first frame in PlayLanding unless
    // the caller sets another time.
    ch->ctx.ctxTimer = AnimLength(ch, anim);
}

// Returns true when a new jump follows (step 10).
bool LandFromJump(JumpFrame& f) {
    GameObject* ch = f.ch;
    const CharTypeData& d = D(ch);
    if (IsPlayer(ch))
        ch->moveFlags1 |= kMove1PlayerJumped;
    const int8_t kind = ch->ctx.ctxKind;
    // The button must be down at contact and must have been released since take-off. A player who
    // presses again just before touching the ground jumps on without a pause.
    const bool reJump = f.held && !(ch->stateFlags1 & kState1JumpHeld) && kind != kJumpKindLunge &&
                        kind != kJumpKindSlam && kind != kJumpKindHover &&
                        kind != kJumpKindCombatRoll;
    const bool stick = StickPushed(ch);
    const bool turnBit = (ch->stateFlags1 & kState1TurnTest) != 0;
    const uint16_t turned = TurnDiff(ch->heading, ch->jumpRefHeading);
    // A flip repeats after a turn of more than 150 degrees from the reference heading, a combo
    // jump while the heading is still within 30 degrees of it. Both need the stick pushed.
    f.turnAgain = (kind == kJumpKindFlip && stick && turnBit && turned > kFlipTurnBack) ||
                  (kind == kJumpKindCombo && stick && turnBit && turned < kComboTurnLimit);
    // A fall of 0.2 s or more gets the heavier fall landing, unless the jump carries the bit that
    // rules it out.
    const bool shortFall = ch->fallTime < kShortFall || (ch->ctx.ctxBits & kJumpBitNoFallLand) != 0;
    int32_t soundKind = 0;
    bool landingContext = false;
    bool soundPlayed = false;

    if (kind == kJumpKindLunge) {
        const int32_t lungeLand = LungeLandAnim();
        // Without both lunge anims there is no landing to play. The contact is dealt with at once
        // and the character is free to chain a jump for 0.2 s.
        if (!Has(ch, LungeAnim()) || !Has(ch, lungeLand)) {
            if (!Kind(ch, kKindBit8))
                Char_LungeContact(ch, kLungeReach, kLungeReach);
            Leave(ch);
            ch->chainTime = kChainTime;
        } else {
            if (Ability(ch, kAbilitySuperStrength))
                Judder(0.5f);
            Rumble(ch, 0.3f);
            soundKind = 1;
            // A strike key at frame 0 means the blow falls on contact. For a later key PlayLanding
            // waits until the anim gets there.
            const bool strikeNow =
                !Kind(ch, kKindBit8) && CharAnim_GetKeyFrame(ch->model, lungeLand, 0) == 0.0f;
            EnterLanding(ch, CharContextId_LandLunge, lungeLand);
            // Enter keeps the bits, so the mark of an earlier lunge has to go before this one
            // strikes. The strike must come after the clearing, or its own mark would be lost and
            // it would strike twice.
            ch->ctx.ctxBits &= ~kJumpBitLungeStruck;  // this landing has not struck yet
            ch->chainTime = 0.0f;
            if (strikeNow)
                LungeStrike(ch);
            landingContext = true;
        }
    } else if (kind == kJumpKindSlam && Has(ch, "slamland")) {
        Judder(0.5f);
        Rumble(ch, 0.75f);
        ch->slamDebrisId =
            Char_JumpHooks.slamDebris ? Char_JumpHooks.slamDebris(ch, f.debris) : f.debris;
        EnterLanding(ch, CharContextId_LandSlam, Anim("slamland"));
        // Fractions of pieces left from an earlier slam would otherwise show up in this one.
        ch->debrisCarry = ch->burstCarry = 0.0f;
        if (ch->ctx.ctxTimer <= 0.0f)
            ch->ctx.ctxTimer = kSlamLandTime;
        ch->chainTime = 0.0f;
        soundKind = 2;
        // Both anim players get the landing at once, unless a new jump is about to replace it.
        if (!reJump) {
            CharAnimPlayer_SetAnim(&ch->anim, ch->ctx.ctxAnim);
            CharAnimPlayer_SetAnim(&ch->anim2, ch->ctx.ctxAnim);
        }
        landingContext = true;
    } else if (kind == kJumpKindCombo && Has(ch, "comboland")) {
        const bool noTurn = (ch->ctx.ctxBits & kJumpBitNoComboTurn) != 0;
        // The combo jump ends facing the other way, so the headings are turned to match, except
        // when its bit says that no turn was made.
        if (!noTurn)
            TurnAround(ch);
        ch->chainTime = 0.0f;
        // With the stick pushed the character goes straight on moving, and the landing anim plays
        // for one that stands still.
        if (!stick) {
            const int32_t anim =
                noTurn && Has(ch, "flipland") ? Anim("flipland") : Anim("comboland");
            EnterLanding(ch, CharContextId_LandComboJump, anim);
            landingContext = true;
        } else {
            Leave(ch);
        }
    } else if (kind == kJumpKindFlip && Has(ch, "flipland")) {
        ch->chainTime = 0.0f;
        if (stick) {
            Leave(ch);
        } else {
            EnterLanding(ch, CharContextId_LandFlip, Anim("flipland"));
            landingContext = true;
        }
    } else if (kind == kJumpKindCombatRoll && Has(ch, "combatroll_land")) {
        Rumble(ch, 0.4f);
        // A press counts when the button was released during the roll. It is kept as the follow-up
        // and carried out when the landing anim has ended.
        const bool jumpAgain = f.pressed && !(ch->stateFlags1 & kState1JumpHeld);
        EnterLanding(ch, CharContextId_LandCombatRoll, Anim("combatroll_land"));
        ch->ctx.ctxStage = 0;
        ch->ctx.ctxBits &= ~kJumpBitLungeStruck;
        ch->chainTime = 0.0f;
        soundKind = 4;
        // 1 asks for a jump, 2 for the shot. The jump wins when both were pressed.
        ch->ctx.rollFollowUp = jumpAgain ? 1 : f.fire && Has(ch, "combatroll_fire") ? 2 : 0;
        landingContext = true;
    } else if (kind == kJumpKindPlain && ch->ctx.jumpCount > 1 &&
               (Has(ch, "land2") ||
                ((ch->ctx.ctxBits & kJumpBitDoubleJumped) && Has(ch, "land3")))) {
        ch->chainTime = 0.0f;
        if (stick) {
            Leave(ch);
        } else if (shortFall) {
            // "land3" belongs to a second jump made in the air. If it does not apply, the
            // condition of this branch has already made sure that "land2" exists.
            const bool proper = (ch->ctx.ctxBits & kJumpBitDoubleJumped) && Has(ch, "land3");
            EnterLanding(ch, CharContextId_LandJump2, Anim(proper ? "land3" : "land2"));
            landingContext = true;
        } else {
            // Char_StartFallLand plays the landing sound itself, so the one below is left out
            // whether or not it found an anim.
            landingContext = Char_StartFallLand(ch, -1) != 0;
            soundPlayed = true;
        }
    } else if ((kind == kJumpKindPlain || kind == kJumpKindForced6 || kind == kJumpKindForced7 ||
                kind == kJumpKindForced9) &&
               Has(ch, LandAnim()) && !stick) {
        if (shortFall) {
            // A landing from the first jump opens 0.2 s in which the next jump may count as the
            // second. After the second jump the chain is closed.
            const float chain = ch->ctx.jumpCount > 1 ? 0.0f : kChainTime;
            EnterLanding(ch, CharContextId_LandJump, LandAnim());
            ch->chainTime = chain;
            landingContext = true;
        } else {
            landingContext = Char_StartFallLand(ch, -1) != 0;
            soundPlayed = true;
        }
    } else {
        Leave(ch);
        ch->chainTime = kChainTime;
        // A hover that has landed may start again without waiting.
        if (kind == kJumpKindHover)
            ch->hoverWait = 0.0f;
    }
    if (!soundPlayed)
        Char_PlayLandSfx(ch, soundKind);
    // The landing contexts of heavy characters shake the camera on their own paths, so this
    // lighter shake is for landings without one.
    if (!landingContext && Ability(ch, kAbilitySuperStrength)) {
        Judder(0.25f);
        Rumble(ch, 0.3f);
    }
    (void)d;
    if (!reJump)
        return false;
    // StartJump clears the ground contact in this same frame, so the spot is passed on now while
    // the character still counts as standing.
    Char_UpdateSafeGround(ch, WorldInfo_Current);
    return true;
}

// ---- Step 9b: in a landing context ------------------------------------------------------

// Adds a frame of a per-second rate to a carry and takes its whole pieces out.
int32_t TakeWhole(float* carry, float perSecond) {
    *carry += perSecond * FrameTime();
    // At 25 a second and frames of 1/60 s the carry grows by about 0.417. After three frames it
    // holds 1.25, which gives one piece and leaves 0.25.
    const int32_t whole = int32_t(*carry);
    *carry -= float(whole);
    return whole;
}

// Returns true when a new jump follows (step 10).
bool PlayLanding(JumpFrame& f) {
    GameObject* ch = f.ch;
    // A script that takes hold of the character cuts the landing short, without a strike or a
    // follow-up.
    if (ch->scriptHold) {
        Leave(ch);
        return false;
    }
    const int32_t id = ch->ctx.contextId;
    const bool lunge = Char_InContext(id, CharContextId_LandLunge);
    const bool slam = Char_InContext(id, CharContextId_LandSlam);
    const bool roll = Char_InContext(id, CharContextId_LandCombatRoll);
    if (lunge && !(ch->ctx.ctxBits & kJumpBitLungeStruck)) {
        // The blow waits until the landing anim itself is showing and has reached its strike key,
        // so the frame of a different anim is not compared with it.
        const float strike = CharAnim_GetKeyFrame(ch->model, ch->ctx.ctxAnim, 0);
        if (Playing(ch, ch->ctx.ctxAnim) && ch->anim.frame >= strike)
            LungeStrike(ch);
    }
    // Stage 1 means the roll has come to rest, or that there is no anim to wait for. From then on
    // a player can walk out of it.
    if (roll && ch->ctx.ctxStage == 0 &&
        (!Has(ch, ch->ctx.ctxAnim) ||
         (Playing(ch, ch->ctx.ctxAnim) && (ch->anim.flags & kCharAnimPlayerAtEnd))))
        ch->ctx.ctxStage = 1;
    // A fall landing marked with this bit cannot be cut short by the stick.
    const bool heldLanding = (ch->stateFlags2 & kState2FallLand) != 0;
    if (StickPushed(ch) && !heldLanding) {
        if (roll && ch->ctx.ctxStage == 1 && IsPlayer(ch)) {
            Leave(ch);
            return false;
        }
        // A computer character in a landing other than its plain one, such as a fall landing,
        // plays it to the end although it steers.
        const bool computerFallLand = !IsPlayer(ch) && Char_InContext(id, CharContextId_LandJump) &&
                                      ch->ctx.ctxAnim != LandAnim();
        // Lunges, slams and rolls hold the character for their full time, and the lighter landings
        // give way to movement.
        if (!lunge && !slam && !roll && !computerFallLand) {
            Leave(ch);
            return false;
        }
    }
    // A press in one of the light landings starts the next jump without waiting for the anim.
    if (f.pressed &&
        (Char_InContext(id, CharContextId_LandFlip) ||
         Char_InContext(id, CharContextId_LandComboJump) ||
         Char_InContext(id, CharContextId_LandJump) || Char_InContext(id, CharContextId_LandJump2)))
        return true;
    if (roll) {
        // The latest press decides the follow-up, and a jump beats a shot pressed in the same
        // frame.
        if (f.pressed)
            ch->ctx.rollFollowUp = 1;
        else if (f.fire && Has(ch, "combatroll_fire"))
            ch->ctx.rollFollowUp = 2;
    }
    ch->ctx.ctxTimer -= FrameTime();
    if (ch->ctx.ctxTimer > 0.0f) {
        if (slam) {
            // Debris is thrown during the landing at a steady rate, between both feet and in a
            // burst at the first one, whatever the frame rate.
            QoVec a, b;
            Char_GetFootPoints(ch, &a, &b);
            if (const int32_t pieces = TakeWhole(&ch->debrisCarry, kSlamDebrisRate))
                SlamDebris_Throw(ch->slamDebrisId, &a, &b, pieces);
            if (const int32_t burst = TakeWhole(&ch->burstCarry, kSlamBurstRate))
                SlamDebris_Burst(ch->slamDebrisId, &a, burst);
        }
        return false;
    }
    if (Char_JumpHooks.landingDone)
        Char_JumpHooks.landingDone(ch);
    // If the time ran out before the strike key was reached, the blow falls now, so a lunge
    // landing that runs its full time does not end without one.
    if (lunge && !(ch->ctx.ctxBits & kJumpBitLungeStruck))
        LungeStrike(ch);
    // The attack has to be pressed on the very frame the landing ends. The follow-up then takes
    // over from the landing context.
    if ((lunge || slam) && f.attack) {
        Char_FollowUpAttack(ch, 1);
        return false;
    }
    if (roll && ch->ctx.rollFollowUp == 2) {
        // The shot goes where the stick points, so all three headings are set at once instead of
        // letting the character turn over time.
        if (ch->input && ch->input->stickMag > 0.0f && !(ch->modeFlags & kModeFlagHeadingLocked))
            ch->targetHeading = ch->heading = ch->heading2 = ch->input->stickAngle;
        Char_FireNamedBolt(ch, "combatroll_fire");
        ch->shootTimer = kShootWait;
        Leave(ch);
        return false;
    }
    // The stored jump needs ground under the character, and without it the landing simply ends.
    if (roll && ch->ctx.rollFollowUp == 1 && OnGround(ch))
        return true;
    Leave(ch);
    return false;
}

// ---- Steps 6 and 7: in "Jump" --------------------------------------------------------------

// Returns 0 to stop, 1 for a landing (step 9a).
bool InJump(JumpFrame& f) {
    GameObject* ch = f.ch;
    const float dt = FrameTime();
    if (ch->ctx.ctxBits & kJumpBitLateHook)
        ch->stateFlags2 |= kState2LateJumpSeen;
    // The press is remembered for 0.25 s. Char_TrampolineBounce reads it, so a press just before
    // the contact still gives the full bounce.
    if (f.pressed)
        ch->ctx.jumpPressBuffer = kPressBuffer;
    else if (ch->ctx.jumpPressBuffer > 0.0f)
        ch->ctx.jumpPressBuffer -= dt;
    if (!f.held)
        ch->stateFlags1 &= ~kState1JumpHeld;
    if (ch->vel.y < 0.0f)
        ch->jumpedOff = nullptr;
    const int8_t kind = ch->ctx.ctxKind;
    // The hover time runs down in state 2 and its end moves the hover to state 3, where a computer
    // character may land on a body contact.
    if (kind == kJumpKindHover && ch->hoverState == 2) {
        ch->hoverTime -= dt;
        if (ch->hoverTime <= 0.0f)
            ch->hoverState = 3;
    }
    ch->ctx.ctxTimer += dt;
    // The bit makes this change of anim happen once per roll.
    if (kind == kJumpKindCombatRoll && !(ch->ctx.ctxBits & kJumpBitRollFallAnim) &&
        ch->ctx.ctxTimer >= ch->ctx.ctxDuration && Has(ch, "combatroll_fall")) {
        ch->ctx.ctxAnim = int16_t(Anim("combatroll_fall"));
        ch->ctx.ctxBits |= kJumpBitRollFallAnim;
    }
    // After 2 s in the air without sinking the character is taken to be stuck, and the jump is
    // given up. The fall time set below is just long enough that it no longer counts as a short
    // fall.
    if ((kind == kJumpKindPlain || kind == kJumpKindCombo || kind == kJumpKindCombatRoll) &&
        ch->ctx.ctxTimer > kStuckLimit && ch->pos.y >= ch->prevPos.y && !OnGround(ch)) {
        Leave(ch);
        ch->chainTime = 0.0f;
        ch->fallTime = kShortFall;
        return false;
    }
    bool lands;
    // A hover looks at the lowest ground bit alone and has no least time. The other kinds must
    // have been in the air for 0.1 s, so the contact left over from take-off does not end the
    // jump.
    if (kind == kJumpKindHover)
        lands = (ch->onGround & 1) != 0 ||
                (!IsPlayer(ch) && ch->bodyTouching != 0 && ch->hoverState == 3);
    else
        lands = OnGround(ch) && ch->ctx.ctxTimer >= kLeastAirTime;
    if (lands)
        return true;
    // Lunges and slams reach the air moves in their first 2.5 s, the other kinds at any time.
    if ((kind != kJumpKindLunge && kind != kJumpKindSlam) || ch->ctx.ctxTimer < kAttackActiveTime)
        AirMoves(f);
    return false;
}

}  // namespace

// ---- Hooks ---------------------------------------------------------------------------------

namespace {

bool GameCanGlide(GameObject* ch) {
    return TypeFlag(ch, 1, kF1GlideAnytime) || (SuitFlags(ch) & kSuitGlider);
}
bool GameBackpack(GameObject* ch) { return (SuitFlags(ch) & kSuitBackpack) != 0; }
// No party member carries a special debris id yet: the given id, else the
// game's default.
uint8_t GameSlamDebris(GameObject*, uint8_t given) {
    return given ? given : Char_DefaultSlamDebris;
}
bool GameLateJump(GameObject* ch) { return Char_LateJumpAllowed(ch) != 0; }

}  // namespace

void CharJumpHooks_InstallGame() {
    // All hooks are cleared first, so those not set below, such as jumpVeto and landingDone, are
    // off after this call.
    Char_JumpHooks = {};
    Char_JumpHooks.canGlide = GameCanGlide;
    Char_JumpHooks.backpack = GameBackpack;
    Char_JumpHooks.slamDebris = GameSlamDebris;
    Char_JumpHooks.lateJump = GameLateJump;
    Char_JumpHooks.bigJumpAnim = Char_GetDoubleJumpAnim;
    Char_JumpHooks.bigJumpLandAnim = Char_GetDoubleLandAnim;
}

// ---- The per-frame jump ------------------------------------------------------------------

void Char_UpdateJump(GameObject* ch, uint32_t pressed, uint32_t held, uint32_t flags,
                     uint32_t firePressed, uint32_t attackPressed, uint8_t slamDebris) {
    if (!ch)
        return;
    // The trampoline goes first because its bounce replaces the landing that the same contact
    // would cause. A gliding character is left alone.
    if (Char_TrampolineBounce(ch) || (ch->stateFlags2 & kState2Gliding))
        return;
    JumpFrame f{
        ch, pressed != 0, held != 0, flags, firePressed != 0, attackPressed != 0, slamDebris,
        0,  false};
    // Other characters keep flip mode 0 and so get ordinary jumps.
    if (IsPlayer(ch) || (ch->moveFlags1 & kMove1AutoJumper)) {
        if (Has(ch, "backflip"))
            f.flipMode = 1;
        else if ((flags & kJumpFlagFlipAnim) && Has(ch, "flip"))
            f.flipMode = 2;
    }
    // Both waits run down in each state handled below, before a landing or a new jump reads them.
    const float dt = FrameTime();
    if (ch->chainTime > 0.0f)
        ch->chainTime -= dt;
    if (ch->hoverWait > 0.0f)
        ch->hoverWait -= dt;

    if (InLandingContext(ch)) {
        if (PlayLanding(f))
            StartJump(f);
        return;
    }
    if (In(ch, CharContextId_Jump)) {
        if (InJump(f) && LandFromJump(f))
            StartJump(f);
        return;
    }
    TryStart(f);
}

// ---- Falls, lunges, slams, backflips ---------------------------------------------------------

void Char_StartFall(GameObject* ch) {
    if (!ch)
        return;
    ch->jumpedOff = nullptr;
    if (CharContextId_Jump == -1)
        return;
    Enter(ch, CharContextId_Jump);
    ch->ctx.ctxKind = kJumpKindPlain;
    ch->ctx.ctxAnim = kAnimFall;
    // A count of 2 tells AirMoves that the second jump and the lunges are used up, so walking off
    // an edge does not grant them.
    ch->ctx.jumpCount = 2;
    ch->ctx.jumpBase = ch->pos.y;
    ch->ctx.ctxBits = (ch->ctx.ctxBits & ~(0x1000u | 0x4000u | 0x10000u | 0x80000u)) | 0x48000u;
}

void Char_StartLunge(GameObject* ch, float speed, float extraHeight) {
    if (!ch || CharContextId_Jump == -1 || !Has(ch, LungeAnim()))
        return;
    // Enter wipes the jump base and changes the context, so the old base and the test for a wall
    // jump have to be read before it.
    const float base = ch->ctx.jumpBase;
    uint8_t mode = In(ch, CharContextId_WallJumpWait) ? 1 : 0x11;
    Enter(ch, CharContextId_Jump);
    ch->ctx.ctxKind = kJumpKindLunge;
    ch->ctx.ctxAnim = int16_t(LungeAnim());
    ch->ctx.ctxTimer = 0.0f;
    ch->ctx.ctxBits &= ~kJumpBitNoTurnOnHover;
    if (IsPlayer(ch))
        ch->moveFlags1 |= kMove1PlayerJumped;
    ch->ctx.jumpCount = 0;
    ch->vel.y = speed;
    // The extra height is measured from the take-off of the jump that led here, not from the point
    // where the lunge begins.
    if (extraHeight > 0.0f)
        Char_SetJumpHeight(ch, extraHeight, 0, &base);
    ch->ctx.jumpBase = ch->pos.y;
    ch->ctx.jumpPressBuffer = 0.0f;
    ch->ctx.ctxBits = (ch->ctx.ctxBits & ~kJumpBitNoFallLand) | kJumpBitForcedAttack;
    // The mode depends on weaponOut, which is cleared at the end for some types, so it has to be
    // read first.
    if (TypeFlag(ch, 2, kF2HasWhip) && ch->weaponOut > 0.0f)
        mode |= 2;
    ch->lungeMode = mode;
    if (ch->input)
        Rumble_PadForTicks(Char_RumblePad(ch), 1);
    const float forward = CharAnim_GetZSpeed(ch->model, LungeAnim());
    // An anim that brings no forward speed of its own gets 1.5.
    ch->lungeSpeed = forward != 0.0f ? forward : 1.5f;
    CharActionTargets found;
    Char_FindActionTarget(ch, 2.0f, 1.0f, 2, 0, &found, mode);
    if (Kind(ch, kKindBit8))
        ch->weaponOut = 0.0f;
}

int32_t Char_StartSlam(GameObject* ch, float speed) {
    if (!ch || CharContextId_Jump == -1)
        return 0;
    Enter(ch, CharContextId_Jump);
    ch->ctx.ctxKind = kJumpKindSlam;
    ch->ctx.ctxAnim = int16_t(Anim("slam"));
    ch->ctx.ctxTimer = 0.0f;
    if (IsPlayer(ch))
        ch->moveFlags1 |= kMove1PlayerJumped;
    ch->vel.y = speed;
    ch->ctx.jumpCount = 0;
    Char_PlayMoveSfx(ch, 4);
    Rumble(ch, 0.3f);
    // An older press is dropped so that it does not count for a trampoline under the slam.
    ch->ctx.jumpPressBuffer = 0.0f;
    ch->ctx.ctxBits = (ch->ctx.ctxBits & ~kJumpBitNoFallLand) | 0x50000u;
    return 1;
}

int32_t Char_StartBackFlip(GameObject* ch) {
    if (!ch || CharContextId_BackFlip == -1 || !Has(ch, "backflip"))
        return 0;
    const int32_t anim = Anim("backflip");
    Enter(ch, CharContextId_BackFlip);
    CharAnimPlayer_SetAnim(&ch->anim, anim);
    ch->ctx.ctxAnim = int16_t(anim);
    const float length = AnimLength(ch, anim);
    // Without a usable length the backflip lasts 1 s.
    ch->ctx.ctxTimer = length > 0.0f ? length : 1.0f;
    // The button has to be released once during the flip before Char_UpdateBackFlip will repeat
    // it.
    ch->stateFlags1 |= kState1JumpHeld;
    ch->flipWindow = 0.0f;
    ch->ctx.ctxBits &= ~kJumpBitRollFallAnim;
    Char_PlayMoveSfx(ch, 2);
    return 1;
}

void Char_UpdateBackFlip(GameObject* ch) {
    if (!ch || !In(ch, CharContextId_BackFlip))
        return;
    const bool held = (Held(ch) & kPadInputJump) != 0;
    if (!held)
        ch->stateFlags1 &= ~kState1JumpHeld;
    // The time stands still while another anim is showing, and runs on when the model lacks the
    // anim, so the flip still ends.
    if (!Has(ch, ch->ctx.ctxAnim) || Playing(ch, ch->ctx.ctxAnim))
        ch->ctx.ctxTimer -= FrameTime();
    if (ch->ctx.ctxTimer > 0.0f)
        return;
    Leave(ch);
    if (Ability(ch, kAbilitySuperStrength)) {
        Judder(0.25f);
        Rumble(ch, 0.3f);
    }
    // A button released and pressed again during the flip, and still down at its end, starts
    // another one. Otherwise the sideways speed is cleared and the character stops where it is.
    if (held && !(ch->stateFlags1 & kState1JumpHeld) && Char_StartBackFlip(ch))
        return;
    ch->vel.x = ch->vel.z = 0.0f;
}

int32_t Char_StartFallLand(GameObject* ch, int32_t anim) {
    if (!ch)
        return 0;
    // The sound plays even if no anim is found below, and LandFromJump counts on that.
    Char_PlayLandSfx(ch, 0);
    int32_t chosen = -1;
    const uint32_t suit = SuitFlags(ch);
    // The order is the caller's anim, then the suit's, the backpack's and last the general ones.
    // Each is taken if the model has it.
    if (Has(ch, anim))
        chosen = anim;
    else if ((suit & kSuitSonarFallLand) && Has(ch, "sonar_fallland"))
        chosen = Anim("sonar_fallland");
    else if ((suit & kSuitBombFallLand) && Has(ch, "bomb_fallland"))
        chosen = Anim("bomb_fallland");
    else if ((suit & kSuitAttractFallLand) && Has(ch, "attract_fallland"))
        chosen = Anim("attract_fallland");
    else if (Char_JumpHooks.backpack && Char_JumpHooks.backpack(ch) && Has(ch, "backpackfallland"))
        chosen = Anim("backpackfallland");
    else if (Has(ch, "fallland"))
        chosen = Anim("fallland");
    else if (Has(ch, "land2"))
        chosen = Anim("land2");
    else
        chosen = LandAnim();
    // With nothing to play the request for a held landing is dropped too, so it does not carry
    // over to a later fall.
    if (!Has(ch, chosen) || CharContextId_LandJump == -1) {
        ch->stateFlags2 &= ~kState2FallLandCopy;
        return 0;
    }
    EnterLanding(ch, CharContextId_LandJump, chosen);
    CharAnimPlayer_SetAnim(&ch->anim, chosen);
    CharAnimPlayer_SetAnim(&ch->anim2, chosen);
    ch->fallTime = 0.0f;
    // The request bit becomes the bit that PlayLanding reads to ignore the stick. Without a
    // request the old bit is cleared.
    ch->stateFlags2 = (ch->stateFlags2 & ~kState2FallLand) |
                      ((ch->stateFlags2 & kState2FallLandCopy) ? kState2FallLand : 0u);
    if (Ability(ch, kAbilitySuperStrength)) {
        Judder(0.5f);
        Rumble(ch, 0.4f);
    }
    return 1;
}

// ---- Heights, trampolines, anims, feet ---------------------------------------------------------

float Char_SetJumpHeight(GameObject* ch, float height, int32_t force, const float* base) {
    if (!ch)
        return (base ? *base : 0.0f) + height;
    const float b = base ? *base : ch->ctx.jumpBase;
    // What is left to climb is the height less what has been gained above the base. The speed is
    // the root of -2 times gravity times that rest: with gravity -10, height 1.2 and 0.4 gained it
    // is the root of 16, so 4.
    const float r = height - (ch->pos.y - b);
    if (r > 0.0f) {
        const float product = -2.0f * D(ch).gravity * r;
        const float speed = product > 0.0f ? std::sqrt(product) : 0.0f;
        // Without force a faster climb is kept.
        if (force || speed > ch->vel.y)
            ch->vel.y = speed;
    } else if (force) {
        // At or above the wanted height a forced call stops the climb, and an unforced one changes
        // nothing. The returned height is the top in world terms either way.
        ch->vel.y = 0.0f;
    }
    return b + height;
}

int32_t Char_TrampolineBounce(GameObject* ch) {
    // The surface index is tested against the table size before the table is read.
    if (!ch || CharContextId_Jump == -1 || Game_BuilderArea || !OnGround(ch) ||
        ch->surfaceType >= kSurfaceTypeCount ||
        !(SurfaceTypeTable[ch->surfaceType].flags & kSurfaceFlagTrampoline))
        return 0;
    // The remembered press is read now because the forced jump below replaces the state it belongs
    // to.
    const bool buffering = In(ch, CharContextId_Jump) && ch->ctx.jumpPressBuffer > 0.0f;
    Char_ReleaseFromGizmos(ch, 0);
    Char_ForceJump(ch, kJumpKindPlain, -1);
    ch->ctx.ctxBits |= kJumpBitTrampoline;
    if (Has(ch, "jump_trampoline"))
        ch->ctx.ctxAnim = int16_t(Anim("jump_trampoline"));
    const bool held = (Held(ch) & kPadInputJump) != 0;
    // A player who neither holds nor has just pressed the button gets a small bounce of 0.3. The
    // full bounce of 1.0 goes to the others, computer characters included.
    if (IsPlayer(ch) && !held && !buffering) {
        Char_SetJumpHeight(ch, 0.3f, 1, nullptr);
        Sfx_Play(158, &ch->bottomPoint, 0);
        return 1;
    }
    ch->ctx.ctxBits |= kJumpBitTrampolineHeld;
    // The top of the bounce is kept in world height.
    ch->trampolineApex = Char_SetJumpHeight(ch, 1.0f, 1, nullptr);
    Sfx_Play(159, &ch->bottomPoint, 0);
    return 1;
}

int32_t Char_GetDoubleJumpAnim(GameObject* ch) {
    if (ch && Has(ch, "combojump"))
        return Anim("combojump");
    if (ch && Has(ch, "jump2"))
        return Anim("jump2");
    return JumpAnim();
}

int32_t Char_GetDoubleLandAnim(GameObject* ch) {
    if (ch && Has(ch, "comboland"))
        return Anim("comboland");
    if (ch && Has(ch, "land2"))
        return Anim("land2");
    return LandAnim();
}

void Char_GetFootPoints(GameObject* ch, QoVec* a, QoVec* b) {
    if (!ch || !a)
        return;
    // The type data names no foot locators, so both points are the feet.
    if (Char_JumpHooks.footPointOverride && Char_JumpHooks.footPointOverride(ch))
        *a = {ch->centre.x, 0.0f, ch->centre.z};
    else
        *a = ch->pos;
    // Both points lie on the ground below the character, even while its position is above it.
    a->y = ch->groundY;
    if (b)
        *b = *a;
}

int32_t Char_CanPlayFallAnim(GameObject* ch) {
    if (!ch)
        return 0;
    return (CharContext_Row(ch->ctx.contextId)->ctxFlags & kCtxFlagFallAnim) && Has(ch, kAnimFall)
               ? 1
               : 0;
}

void CharLeapResetForTests() {
    ForgetAnimIds();
    // The game's hooks are gone after this, so CharJumpHooks_InstallGame has to run again where
    // they are needed.
    Char_JumpHooks = {};
    Char_DefaultSlamDebris = 0;
    Char_HighJumpHint = -1;
    Char_DoubleJumpHint = -1;
}
