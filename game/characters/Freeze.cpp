/*
 * Freezes characters hit by a freezing shot, shatters those hit again and thaws the rest when
 * their time runs out. Freeze_Hit enters the state and sets ctxCountdown, which Frozen_Update runs
 * down each frame until it falls below 0. The kCharControl2Frozen marker, set by the shot and
 * removed by the thaw, tells a freeze by a shot from one that rests on frozenFlag alone.
 */
#include "game/characters/Freeze.h"

#include "dovidaz/Effects/EmitterCalls.h"
#include "dovidaz/Maths/vuvec.h"
#include "dovidaz/Sound/SoundInterface.h"
#include "game/characters/CharDeaths.h"
#include "game/characters/CharHits.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharTickSeams.h"
#include "game/characters/IceShells.h"
#include "game/cutscenes/CutsceneHoldSeams.h"
#include "game/flow/gameflow.h"
#include "game/framework/GameHelpers.h"
#include "game/gizmokinds/pickups/CoinSpawn.h"
#include "game/gizmokinds/pickups/PickupCollect.h"
#include "game/hud/HintSystem.h"
#include "game/interactions/TakeOverSeams.h"
#include "game/maths/gamemaths.h"

constinit FreezeSettings Freeze_Settings = {};

namespace {

bool frozen(const GameObject* ch) { return leap::In(ch, CharContextId_Frozen) || ch->frozenFlag; }

bool immune(const GameObject* ch) {
    if (ch->freezeImmune & kFreezeImmune)
        return true;
    if (leap::TypeFlag(ch, 3, kCharTypeCannotBeFrozen))
        return true;
    // In a hub level a vehicle passes this test and can be frozen.
    if ((CharType_KindFlags(ch->type) & kCharTypeKindVehicle) && !WorldInfo_IsHubLevel(nullptr))
        return true;
    if (Character_IsProtected(ch))
        return true;
    return leap::IsPlayer(ch) && (Party_AbilityMaskHigh() & kFreezePartyImmune);
}

// 50, 60 or 70 in steps of ten from a 16-bit random value; 80 only for
// 65535.
int32_t coinAmount(int32_t r) { return 10 * ((50 + r * 30 / 65535) / 10); }

}  // namespace

int32_t Freeze_Hit(GameObject* ch, int32_t, GameObject* attacker) {
    if (!ch || CharContextId_Frozen < 0)
        return 0;
    // Cleared before the immunity test, so even a shot that returns 0 here halts the character.
    ch->vel = {};
    if (immune(ch) || (ch->statusFlags & kCharStatusCannotDie))
        return 0;
    // A frozen character with 9.25 s or more left matches neither branch: the shot only shows the
    // hint and returns 1. The delay is read from the countdown, so struggling shortens it too.
    if (!frozen(ch)) {
        Player_ReleaseTakeOver(ch, 1, nullptr);
        leap::Enter(ch, CharContextId_Frozen);
        ch->ctx.ctxCountdown = kFreezeTime;
        ch->ctx.ctxTimer2 = 0.0f;
        ch->controlFlags2 |= kCharControl2Frozen;
        SoundObj_PlayNamedAt(kFreezeHitSound, &ch->centre.x);
    } else if (ch->ctx.ctxCountdown < kFreezeTime - kFreezeShatterDelay) {
        // Drawn first: the hit and the kill take random values of their own.
        const int32_t amount = ch->playerIndex == -1 ? coinAmount(Rand16()) : 0;
        if (ch->protectTime > 0.0f || (ch->statusFlags & kCharStatusImmuneByMask)) {
            Char_TakeHit(attacker, ch, 1.0f, 0, 0, 1);
        } else {
            Char_BreakApart(ch, -1, -1, 1, 0.0f, 0, 0, 0.0f);
            Char_Die(ch, 2, attacker, 0, 1, 0.0f, 0);
            SoundObj_PlayNamedAt(kFreezeHitSound, &ch->centre.x);
        }
        Pickups_SpawnCoinsAt(&ch->centre, -1, amount, 0, 1);
    }
    Hint_Show(Freeze_Settings.freezeHint);
    return 1;
}

void Frozen_Update(GameObject* ch, float dt) {
    if (!ch)
        return;
    if (!frozen(ch)) {
        // Taken out of "Frozen" some other way (a type change, a reset): the
        // shot's marker goes too, or hits would go on treating it as frozen.
        ch->controlFlags2 &= ~kCharControl2Frozen;
        return;
    }
    GameObjectContext& c = ch->ctx;
    if (leap::Held(ch) & kPadInputFourth) {
        // Held throughout, the button cuts the 10 s to half a second.
        c.ctxCountdown -= kFreezeStruggleSpeed * dt;
        Hint_Show(Freeze_Settings.struggleHint);
    } else {
        c.ctxCountdown -= dt;
    }
    const VuVec centre(ch->centre);
    Particles_EmitRotated(Freeze_Settings.frostParticles, &centre, kFreezeFrostRate,
                          leap::FrameTime(), 0, 0, nullptr);
    if (c.ctxCountdown >= 0.0f)
        return;
    // Read before Leave, which ends the state. A character that carries only the marker must not
    // call Leave, as that would end whatever other state it is in.
    const bool inState = leap::In(ch, CharContextId_Frozen);
    if (!inState && !(ch->controlFlags2 & kCharControl2Frozen))
        return;  // frozen some other way: no shot froze it, there is nothing to thaw
    if (inState)
        leap::Leave(ch);
    ch->controlFlags2 &= ~kCharControl2Frozen;
    IceShell_Start(WorldInfo_Current ? WorldInfo_Current->iceShells : nullptr, &ch->world);
    Particles_EmitRotated(Freeze_Settings.thawParticles, &centre, kFreezeThawBurst, 0.0f, 0, 0,
                          nullptr);
}

void FreezeResetForTests() { Freeze_Settings = FreezeSettings{}; }
