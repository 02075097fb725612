/*
 * Advances the hit reactions and knock-outs of one character by one frame per call.
 * HitStates_Update handles the four hit contexts, and KnockOut_Update the getting up and the
 * knock-out itself. The progress lives in the character's action block and action fields, so it
 * carries over between frames, and the timers move while the block's anim plays. Inside a
 * knock-out the anim is chosen first, then come the struggle, the clock and the electric chain,
 * and a character freed by one step skips the rest. Deaths in these states end in KnockOut_die,
 * which also leaves the drops.
 */
#include "game/characters/CharKnockOut.h"

#include "dovidaz/Effects/CharEffectSeams.h"
#include "dovidaz/Sound/SoundInterface.h"
#include "game/characters/CarryTestSeams.h"
#include "game/characters/CharAirborne.h"
#include "game/characters/CharAnimPlayer.h"
#include "game/characters/CharAnimTable.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharDeaths.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharStateControls.h"
#include "game/characters/CharStun.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/Cheats.h"
#include "game/characters/GameObjects.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/gizmokinds/HitGizmoSeams.h"
#include "game/hud/GameMessages.h"
#include "game/interactions/GameSfx.h"
#include "game/levels/GameCamExtras.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/leveldata.h"
#include "game/maths/controlyaw.h"
#include "game/maths/gamemaths.h"
#include "game/progress/ArcadeManager.h"
#include "game/progress/CoinDropSeams.h"

#include <cmath>

constinit int32_t KnockOut_ZapEffects[2] = {-1, -1};

const char* const HitWords[kHitWordCount] = {
    "Pow!",    "Smack!", "Bing!", "KaPow!", "Krakt!", "Zowie!", "Clank!",
    "Crunch!", "Zap!",   "Slap!", "Zoink!", "Splat!", "Biff!",  "Crack!",
};

namespace {

constexpr float kKOForGood = kKnockOutForGood;
// "DieAir": the flight may end on the ground or on a contact after this.
constexpr float kKODieAirGrace = 0.5f;
constexpr float kKODieAirImpact = 0.8f;
// "DieTargeted" lands on a contact after this.
constexpr float kKODieTargetedContact = 1.0f;
// A follow-up stun anim without a length of its own lasts its nominal
// length this many times.
constexpr float kKOStunNoLengthFactor = 2.25f;
// A tethered character on the ground drags above this speed.
constexpr float kKOTetherDragSpeed = 0.25f;
// It turns to the tether's other end when farther than this.
constexpr float kKOTetherTurnDistance = 0.2f;
constexpr float kKOStruggleHop = 0.2f;
constexpr float kKOStruggleRumble = 0.25f;
constexpr float kKOStruggleJudder = 0.1f;
constexpr float kKOChainDelayBase = 0.2f;
constexpr float kKOChainDelayRandom = 0.3f;
// Death drops.
constexpr int32_t kKOPegsValue = 350;
constexpr int32_t kKOSplitLimit = 2499;
constexpr float kKODropLifetime = 2e6f;
constexpr const char* kKOPegsExtra = "CHEAT_CHARACTER_PEGS";
constexpr const char* kKOHitWordsExtra = "CHEAT_HITBUBBLES";
constexpr const char* kKOZapSound = "TibbetZap";
// Hit words: white, from scale 0 to 2 in 0.2 s, placed in the world and
// sized by distance.
constexpr uint32_t kKOHitWordFlags = kGameMessageWorld | kGameMessageReproject |
                                     kGameMessageSizeByDistance | kGameMessageScaleMotion;
constexpr float kKOHitWordEndScale = 2.0f;
constexpr float kKOHitWordLifetime = 0.2f;
// A draw of 65535 gives 65535 / 4682 = 13, the last index of the fourteen words.
constexpr int32_t kKOHitWordPick = 4682;

bool KnockOut_in(const GameObject* ch, int32_t id) { return leap::In(ch, id); }
float KnockOut_fraction() { return float(Rand16()) / 65535.0f; }

// The anim of the action block plays: it is set and the model lacks it or
// the anim player shows it.
bool KnockOut_playing(const GameObject* ch) {
    // An anim the model lacks counts as playing, so the timers that wait for this still run out.
    // With ctxAnim at -1 they stand still.
    const int32_t anim = ch->ctx.ctxAnim;
    return anim >= 0 && (!leap::Has(ch, anim) || leap::Playing(ch, anim));
}

void KnockOut_show(GameObject* ch, int32_t anim) {
    ch->ctx.ctxAnim = int16_t(anim);
    // The anim player is touched on a change alone, because KnockOut_knockOutAnim asks for the
    // same anim frame after frame.
    if (anim >= 0 && CharAnimPlayer_GetAnim(&ch->anim) != anim)
        CharAnimPlayer_SetAnim(&ch->anim, anim);
}

GameObject* KnockOut_playerOfSlot(int32_t slot) {
    return slot >= 0 ? Player_GetCharacter(slot) : nullptr;
}

bool KnockOut_bonusArea() { return (Areas_CurrentFlags() & kAreaFlagBonus) != 0; }

// A vehicle area that is neither a flying nor a floating one.
bool KnockOut_plainVehicleArea() {
    const uint32_t flags = Areas_CurrentFlags();
    return (flags & kAreaFlagVehicle) &&
           !(flags & (kAreaFlagFlyingVehicle | kAreaFlagFloatingVehicle));
}

// The money and hearts a creature killed in a reaction state leaves.
void KnockOut_deathDrops(GameObject* ch) {
    // A character in a player slot leaves nothing.
    if (ch->playerIndex >= 0)
        return;
    const bool bonus = KnockOut_bonusArea();
    int32_t value = 0;
    if (bonus)
        value = leap::D(ch).coinValue;
    else if (Cheats_IsActiveByName(kKOPegsExtra))
        value = kKOPegsValue;
    const int32_t hearts = Pickups_RollHeartDrop();
    if (value == 0 && hearts == 0)
        return;
    // Outside a bonus area the value is 0 or 350, both under the limit, so split is 1 there. In a
    // bonus area it is 0 whatever the coin value.
    const int32_t split = !bonus && value <= kKOSplitLimit ? 1 : 0;
    // The amount's two words (it is never above 32 bits here), then the hearts.
    Pickups_SpawnCoins(value, 0, hearts, 0, 0, &ch->centre, nullptr, 1.0f, -1, 1.0f,
                       kKODropLifetime, 0, split, bonus ? 1 : 0);
}

void KnockOut_die(GameObject* ch) {
    // A negative slot gives a null killer, so a death that no player caused is passed on without
    // one.
    GameObject* killer = KnockOut_playerOfSlot(ch->lastHitBySlot);
    Char_BreakApart(ch, -1, -1, 1, 0.0f, 0, -1, 0.0f);
    Char_Die(ch, 2, killer, 0, 1, 0.0f, 0);
    KnockOut_deathDrops(ch);
}

// "Stunned" once its timer has run out.
void KnockOut_stunEnded(GameObject* ch) {
    // actionKind becomes 1 when the follow-up anim below starts. Finding it set means that anim
    // has had its time too, so the character leaves instead of chaining again.
    if (ch->actionKind != 0) {
        leap::Leave(ch);
        return;
    }
    ch->areaFlags |= kCharAreaStunEnded;
    const int32_t anim = ch->ctx.ctxAnim;
    // Some stun anims are marked as deadly in their table row. They kill at their end and have no
    // follow-up.
    if (anim >= 0 && (CharAnimTable_RowFlags(anim) & kAnimRowStunDeath)) {
        KnockOut_die(ch);
        return;
    }
    int32_t next = -1;
    // The ten stun anims pair up with the stunned anims by offset: kAnimStun + 3 is followed by
    // kAnimStunned + 3. An anim outside that range, or a follow-up the model lacks, ends the state
    // at once.
    if (anim != kAnimTakeHit && anim >= kAnimStun && anim < kAnimStun + 10 &&
        leap::Has(ch, kAnimStunned + (anim - kAnimStun)))
        next = kAnimStunned + (anim - kAnimStun);
    if (next < 0) {
        leap::Leave(ch);
        return;
    }
    KnockOut_show(ch, next);
    ch->actionKind = 1;
    // A follow-up with a nominal length of 2 s for which CharModel_AnimTest holds stays for 4.5 s.
    float length = leap::AnimLength(ch, next);
    if (CharModel_AnimTest(ch->model, next))
        length *= kKOStunNoLengthFactor;
    ch->ctx.ctxTimer = length;
}

void KnockOut_dieAir(GameObject* ch) {
    GameObjectContext& c = ch->ctx;
    // The timer counts up in this state, unlike in "TakeHit" and "Stunned", and ctxDuration is the
    // limit it runs towards.
    c.ctxTimer += leap::FrameTime();
    const float limit = c.ctxDuration;
    bool dies = c.ctxTimer >= limit;
    // The first half second ignores ground and contacts, so the launch itself does not count as
    // the landing. The time limit is not held back by this.
    if (!dies && c.ctxTimer > kKODieAirGrace) {
        const bool landed = ch->fallSpeed < 0.0f && ch->onGround;
        // The impact needed shrinks as the flight goes on. With a limit of 2 s it takes more than
        // 0.4 after 1 s and more than 0.2 after 1.5 s.
        const bool struck =
            ch->contactValid && ch->impactSpeed > kKODieAirImpact * (1.0f - c.ctxTimer / limit);
        dies = landed || struck;
    }
    if (!dies)
        return;
    if (ArcadeManager* arcade = g_arcadeManager.Get())
        arcade->OnHit(KnockOut_playerOfSlot(ch->lastHitBySlot), ch, 0);
    KnockOut_die(ch);
}

void KnockOut_free(GameObject* ch) { Char_WhipUntie(ch); }

bool KnockOut_tethered(const GameObject* ch) {
    return (ch->tetherFlags & kTetherOn) &&
           (ch->ctx.ctxKind == kKnockOutTied || ch->ctx.ctxKind == kKnockOutTiedHeld);
}

// The knock-out anim and, tethered, the turn to the tether's other end.
void KnockOut_knockOutAnim(GameObject* ch) {
    // The opening anim is left to play out. KnockOut_knockOutTiming replaces it when its length
    // has passed.
    if (ch->ctx.ctxAnim == kAnimDeactivate)
        return;
    if (!KnockOut_tethered(ch)) {
        KnockOut_show(ch, kAnimDeactivated);
        return;
    }
    // Clearing the time on each tethered frame holds the clock back: KnockOut_knockOutTiming then
    // sees one frame's worth and does not add up to a wake-up.
    ch->ctx.ctxDuration = 0.0f;
    int32_t anim = kAnimDeactivated;
    const int32_t tether = ch->onGround ? (ch->speedXZ > kKOTetherDragSpeed ? kAnimWhipTetheredDrag
                                                                            : kAnimWhipTetheredIdle)
                                        : kAnimWhipTetheredAir;
    if (leap::Has(ch, tether))
        anim = tether;
    KnockOut_show(ch, anim);
    // The other end: a character's position; the anchor of a holding object
    // belongs to the whip tether's record.
    const GameObject* other = (ch->tetherFlags & kTetherToCharacter) ? ch->tetherPartner : nullptr;
    if (!other || (ch->modeFlags & kModeFlagHeadingLocked))
        return;
    const float dx = other->pos.x - ch->pos.x;
    const float dz = other->pos.z - ch->pos.z;
    // Height is left out of the distance, and within 0.2 the old target heading stays. The cast
    // wraps the result into the 16-bit angle, where 0x8000 is half a turn.
    if (dx * dx + dz * dz > kKOTetherTurnDistance * kKOTetherTurnDistance)
        ch->targetHeading = uint16_t(0x8000 - YawOfDirection(dx, dz));
}

// The struggle of a tied character; true when it jumped free.
bool KnockOut_struggle(GameObject* ch) {
    // A character of kind kKnockOutTiedHeld is tethered too but cannot struggle.
    if (ch->ctx.ctxKind != kKnockOutTied)
        return false;
    // A press counts on the ground and after the previous hop has ended. With hops of 0.5 s the
    // fourth press comes about 1.5 s after the first at the earliest.
    if (ch->onGround && (leap::Pressed(ch) & kPadInputJump) && ch->struggleTime == 0.0f) {
        ++ch->actionCount;
        ch->struggleTime = kKnockOutStruggleTime;
        ch->onGround = 0;
        ch->groundContacts = 0;
        if (leap::IsPlayer(ch)) {
            GameCam_Judder(ch->gameCamera, kKOStruggleJudder, 0, nullptr);
            Char_PlayGruntSfx(ch);
            leap::Rumble(ch, kKOStruggleRumble);
        }
        // The press that reaches the count throws the character into a jump and marks it as
        // escaped. Returning true makes KnockOut_Update skip the clock and the chain for this
        // frame.
        if (ch->actionCount >= kKnockOutStrugglePresses) {
            Char_ForceJump(ch, 0, -1);
            ch->actionFlags |= kKnockOutEscaped;
            return true;
        }
    }
    if (ch->struggleTime > 0.0f) {
        ch->struggleTime -= leap::FrameTime();
        if (ch->struggleTime <= 0.0f) {
            ch->struggleTime = 0.0f;
            ch->hopOffset = 0.0f;
        } else {
            // The hop is half a sine wave over the 0.5 s: 0 at the start, 0.2 after 0.25 s and
            // back to 0 at the end.
            ch->hopOffset = kKOStruggleHop * std::sin((kKnockOutStruggleTime - ch->struggleTime) *
                                                      2.0f * 3.14159265f);
        }
    }
    return false;
}

// The knock-out's clock; true when the character was freed.
bool KnockOut_knockOutTiming(GameObject* ch) {
    GameObjectContext& c = ch->ctx;
    if (!KnockOut_playing(ch))
        return false;
    // ctxDuration counts the time in the present anim, while ctxTimer holds what is left of the
    // knock-out.
    c.ctxDuration += leap::FrameTime();
    const int32_t anim = c.ctxAnim;
    if (anim == kAnimDeactivate) {
        if (c.ctxDuration >= leap::AnimLength(ch, anim)) {
            // Without a lying anim to go on to, the character wakes here, even from a knock-out
            // for good.
            if (!leap::Has(ch, kAnimDeactivated)) {
                KnockOut_free(ch);
                return true;
            }
            KnockOut_show(ch, kAnimDeactivated);
            // The time spent in the opening anim is taken off the rest: 8 s with an opening of 1 s
            // leaves 7 s. The value for good is a marker compared by equality, so subtracting from
            // it would turn it into an ordinary time.
            if (c.ctxTimer != kKOForGood)
                c.ctxTimer -= c.ctxDuration;
            c.ctxDuration = 0.0f;
        }
    } else if (leap::Has(ch, anim) && !CharModel_AnimTest(ch->model, anim) &&
               c.ctxDuration >= leap::AnimLength(ch, anim) && !KnockOut_plainVehicleArea()) {
        // An anim with a length of its own that has played through also wakes the character,
        // whatever the timer says. In a plain vehicle area just the timer below decides.
        KnockOut_free(ch);
        return true;
    }
    // This also covers an opening anim that used up the whole time: ctxTimer is then below zero,
    // ctxDuration has just been cleared, and 0 is already greater.
    if (c.ctxTimer != kKOForGood && c.ctxDuration > c.ctxTimer) {
        KnockOut_free(ch);
        return true;
    }
    return false;
}

// An electric knock-out passes the shock to one character near it.
void KnockOut_chain(GameObject* ch) {
    if (!(ch->actionPhase > 0.0f))
        return;
    // The delay crosses zero once and is not set again for this character here, so one knock-out
    // passes the shock on at most once.
    ch->actionPhase -= leap::FrameTime();
    if (ch->actionPhase > 0.0f || ch->ctx.ctxKind != kKnockOutZapped)
        return;
    GameObject* found[kKnockOutChainCandidates];
    int32_t n = 0;
    // The search stops at ten candidates in object order, not by distance. Characters already
    // knocked out fail Zap_CanKnockOut, so the shock does not go back to them.
    for (GameObject* o = GameObjects_NextActive(nullptr); o && n < kKnockOutChainCandidates;
         o = GameObjects_NextActive(o)) {
        if (o == ch || !Zap_CanKnockOut(o))
            continue;
        const float dx = o->centre.x - ch->centre.x;
        const float dy = o->centre.y - ch->centre.y;
        const float dz = o->centre.z - ch->centre.z;
        if (dx * dx + dy * dy + dz * dz < kKnockOutChainRange * kKnockOutChainRange)
            found[n++] = o;
    }
    if (n == 0)
        return;
    // The + 1 keeps the index in range. For three candidates the divisor is 21846 and a draw of
    // 65535 gives 2, whereas 21845 would give 3, one past the end.
    GameObject* victim = n == 1 ? found[0] : found[Rand16() / (0xFFFF / n + 1)];
    // If the victim cannot be knocked out the chain ends here, because the delay has been used up.
    if (!Char_Deactivate(victim, kKnockOutChainTime, nullptr))
        return;
    // The victim needs this kind for its own KnockOut_chain to carry the shock further. The copied
    // colour bit keeps the same effect along the whole chain.
    victim->ctx.ctxKind = kKnockOutZapped;
    victim->actionFlags =
        (victim->actionFlags & ~kKnockOutZapColour) | (ch->actionFlags & kKnockOutZapColour);
    SoundObj_PlayNamedAt(kKOZapSound, &ch->centre.x);
    Particles_FireEffect(KnockOut_ZapEffects[(victim->actionFlags & kKnockOutZapColour) ? 1 : 0],
                         &victim->centre, 0.0f);
    if (leap::IsPlayer(victim))
        GameCam_JudderRandom(victim->gameCamera);
    // The next jump of the shock follows after 0.2 to 0.5 s.
    victim->actionPhase = kKOChainDelayBase + kKOChainDelayRandom * KnockOut_fraction();
}

bool KnockOut_staysDown(const GameObject* ch) {
    // Players, characters with a partner and those for which the take-over test answers non-zero
    // may wake up; so may those in the contexts listed below.
    if (ch->partner || leap::IsPlayer(ch) ||
        Char_TakeOverTest(const_cast<GameObject*>(ch), nullptr) != 0)
        return false;
    for (int32_t id : {CharContextId_Flatten, CharContextId_Doomed, CharContextId_Float,
                       CharContextId_AIScriptAnimation, CharContextId_SpecialMoveVictim})
        if (KnockOut_in(ch, id))
            return false;
    return true;
}

}  // namespace

void HitStates_Update(GameObject* ch) {
    if (!ch || ch->deadKind != 0)
        return;
    GameObjectContext& c = ch->ctx;
    const float dt = leap::FrameTime();
    if (KnockOut_in(ch, CharContextId_TakeHit)) {
        if (KnockOut_playing(ch)) {
            c.ctxTimer -= dt;
            if (c.ctxTimer <= 0.0f)
                leap::Leave(ch);
        }
    } else if (KnockOut_in(ch, CharContextId_Stunned)) {
        if (KnockOut_playing(ch)) {
            c.ctxTimer -= dt;
            if (c.ctxTimer <= 0.0f)
                KnockOut_stunEnded(ch);
        }
    } else if (KnockOut_in(ch, CharContextId_DieAir)) {
        if (KnockOut_playing(ch))
            KnockOut_dieAir(ch);
    } else if (KnockOut_in(ch, CharContextId_DieTargeted)) {
        // ctxTimer is read here but not advanced, so the time in this state has to be counted
        // elsewhere.
        if (KnockOut_playing(ch) && ch->contactValid && c.ctxTimer > kKODieTargetedContact)
            DieTargeted_Land(ch);
    }
}

void KnockOut_Update(GameObject* ch) {
    if (!ch)
        return;
    GameObjectContext& c = ch->ctx;
    if (KnockOut_in(ch, CharContextId_Activate)) {
        if (KnockOut_playing(ch)) {
            c.ctxDuration += leap::FrameTime();
            c.ctxTimer -= leap::FrameTime();
            if (c.ctxTimer <= 0.0f)
                leap::Leave(ch);
        }
        return;
    }
    if (ch->lifeFlags & kCharLifeKnockOut) {
        if (KnockOut_staysDown(ch)) {
            // A timed knock-out already running is turned into one for good, and a character that
            // is still up is put down.
            if (KnockOut_in(ch, CharContextId_Deactivated))
                c.ctxTimer = kKOForGood;
            else
                Char_Deactivate(ch, kKOForGood, nullptr);
        } else if (KnockOut_in(ch, CharContextId_Deactivated)) {
            // When a reason to stay down ends, for instance because a player took the character,
            // it is freed on the next frame.
            KnockOut_free(ch);
        }
    }
    if (!KnockOut_in(ch, CharContextId_Deactivated))
        return;
    // The anim comes first because the clock reads ctxAnim and relies on the time that the
    // tethered case clears.
    KnockOut_knockOutAnim(ch);
    if (KnockOut_struggle(ch) || KnockOut_knockOutTiming(ch))
        return;
    KnockOut_chain(ch);
}

void HitWords_Show(float amount, const QoVec* position) {
    if (amount == 0.0f || !position || !Cheats_IsActiveByName(kKOHitWordsExtra))
        return;
    int32_t pick = Rand16() / kKOHitWordPick;
    if (pick >= kHitWordCount)
        pick = kHitWordCount - 1;
    GameMessages_AddText(HitWords[pick], position, 0.0f, nullptr, kKOHitWordEndScale, 255, 255, 255,
                         kKOHitWordFlags, kKOHitWordLifetime);
}

bool Zap_CanKnockOut(const GameObject* ch) {
    if (!ch || !GameObject_IsActive(ch) || ch->deadKind != 0 || leap::IsPlayer(ch) ||
        ch->playerIndex >= 0 || ch->protectTime > 0.0f || ch->vehicle || ch->ridingMode)
        return false;
    for (int32_t id : {CharContextId_Deactivated, CharContextId_Grapple, CharContextId_Teleport})
        if (KnockOut_in(ch, id))
            return false;
    return true;
}

void CharKnockOutResetForTests() {
    KnockOut_ZapEffects[0] = -1;
    KnockOut_ZapEffects[1] = -1;
}
