/*
 * Lets a player's vehicle draw in airborne characters around it and hit those it touches. Each
 * update first checks that the beam runs at all, then walks the whole object array and sorts the
 * eligible characters by squared distance: touching ones take a hit, those within reach are
 * pulled. The pull blends the victim's velocity, so it builds up over repeated calls. One sound
 * handle is shared by all carriers and is refreshed on every running update, even when nothing is
 * caught.
 */
#include "game/characters/TractorBeam.h"

#include "davade/qomath/qoangle.h"
#include "dovidaz/Effects/EmitterCalls.h"
#include "dovidaz/Maths/vuvec.h"
#include "dovidaz/Sound/SoundInterface.h"
#include "dovidaz/Sound/SoundSample.h"
#include "game/characters/BlastApplySeams.h"
#include "game/characters/CharHits.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharTypes.h"
#include "game/characters/Cheats.h"
#include "game/characters/Disorientate.h"
#include "game/characters/GameObjects.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/AreaLoad.h"
#include "game/maths/gamemaths.h"

constinit int32_t TractorBeam_ParticleType = -1;

namespace {

constexpr const char* kTractorBeamExtra = "CHEAT_TRACTORBEAM";
constexpr const char* kTractorBeamLoop = "env_tractorbeam_lp";
constexpr uint32_t kTractorBeamImmune = 0x200;  // controlFlags2
constexpr float kTractorBeamHitRumble = 0.5f;
constexpr float kTractorBeamHitRumbleLow = 0.1f;
constexpr float kTractorBeamFar = 1e9f;

SoundHandle TractorBeam_loop;

// The extra or remaining power-up time is enough, but the area, player and vehicle conditions must
// hold in either case.
bool TractorBeam_runs(const GameObject* ch) {
    return Area_IsVehicle && leap::IsPlayer(ch) &&
           (Cheats_IsActiveByName(kTractorBeamExtra) || ch->powerUpTime > 0.0f) &&
           leap::Kind(ch, kCharTypeKindVehicle);
}

bool TractorBeam_pulls(const GameObject* q) {
    return GameObject_IsActive(q) && leap::Kind(q, leap::kKindTeam) &&
           !(q->controlFlags2 & kTractorBeamImmune) && !(q->statusFlags & kCharStatusCannotDie) &&
           q->playerIndex < 0 && !q->onGround;
}

// Expects d2 below the squared reach, which the caller has checked; that also keeps the divisor
// above 0.
void TractorBeam_pull(GameObject* ch, GameObject* q, const QoVec& v, float d2, float reach) {
    const float r2 = reach * reach;
    uint16_t ax = 0, ay = 0;
    DirToAnglesYX(&v, &ax, &ay);
    const VuVec at(ch->pos);
    Particles_EmitRotated(TractorBeam_ParticleType, &at, int32_t(kTractorBeamParticleRate),
                          leap::FrameTime(), ax, ay, nullptr);
    // The strength is 0 at the edge of the reach and grows to kTractorBeamPull at the centre. At
    // half the reach d2 / r2 is 0.25, the phase is 0xF000 and the factor about 0.62.
    const float rate =
        kTractorBeamPull * (1.0f + QoSinAng(int32_t(0xC000 + (1.0f - d2 / r2) * 0x4000)));
    // The carrier's velocity less the offset: with the carrier at 10 and the victim 6 ahead, the
    // target is 4, so the gap closes faster the wider it is.
    const QoVec target = {ch->vel.x - v.x, ch->vel.y - v.y, ch->vel.z - v.z};
    VecLerpFrameScaled(&q->vel, &q->vel, &target, rate);
    const QoVec far = {kTractorBeamFar, kTractorBeamFar, kTractorBeamFar};
    Disorientate_Enter(q, &far, reach);
}

}  // namespace

void TractorBeam_Update(GameObject* ch) {
    if (!ch || !TractorBeam_runs(ch))
        return;
    const float reach = kTractorBeamReach * ch->collisionRadius;
    const float r2 = reach * reach;
    for (int32_t i = 0; GameObjects && i < NumGameObjects; ++i) {
        GameObject* q = &GameObjects[i];
        if (q == ch || !TractorBeam_pulls(q))
            continue;
        const QoVec v = {q->centre.x - ch->centre.x, q->centre.y - ch->centre.y,
                         q->centre.z - ch->centre.z};
        const float d2 = v.x * v.x + v.y * v.y + v.z * v.z;
        const float touch = q->collisionRadius + ch->collisionRadius;
        // Tested before the reach, so a touching character is hit and not pulled. Radii of 1 and 2
        // touch at a squared distance of 9 or less.
        if (d2 <= touch * touch) {
            Char_TakeHit(nullptr, q, -1.0f, 0, 0, 1);
            Rumble_Pad(Char_RumblePad(ch), kTractorBeamHitRumble);
            Rumble_PadWeak(Char_RumblePad(ch), kTractorBeamHitRumbleLow);
        } else if (d2 < r2) {
            TractorBeam_pull(ch, q, v, d2, reach);
        }
    }
    // The loop sounds at the first player's character, whichever carrier is being updated.
    if (GameObject* first = Player_GetCharacter(0))
        Sound_KeepNamedLoop(&TractorBeam_loop, kTractorBeamLoop, &first->centre, 1.0f);
}

void TractorBeamResetForTests() {
    TractorBeam_ParticleType = -1;
    TractorBeam_loop = SoundHandle{};
}
