/*
 * Zapper_Update drives the zap through the character's action block: a press chooses an anim,
 * searches a target and enters the state, and later frames run the strike, the beam, the look at
 * the target and the countdown. The target is picked once, at the start, and may be null, in which
 * case the zap plays out as a miss. ZapStrike deals the knock-out once, guarded by the struck bit,
 * while ZapBeam redraws the beam on each frame of its key-frame window. The point helpers fall
 * back from posed locators to a point that needs none, so a beam has ends even for a model without
 * locators.
 */
#include "game/characters/Zapper.h"

#include "davade/qo3d/qolightning.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qorand.h"
#include "davade/qomath/qovec.h"
#include "davade/qomath/qoxform.h"
#include "dovidaz/Effects/CharEffectSeams.h"
#include "dovidaz/Effects/EmitterCalls.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "dovidaz/Maths/vuvec.h"
#include "game/characters/BlastApplySeams.h"
#include "game/characters/CharAirborne.h"
#include "game/characters/CharEffects.h"
#include "game/characters/CharHits.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharLighting.h"
#include "game/characters/CharLookAt.h"
#include "game/characters/CharMeleeImpact.h"
#include "game/characters/CharStun.h"
#include "game/characters/Cheats.h"
#include "game/characters/GameObjects.h"
#include "game/characters/MindControl.h"
#include "game/characters/Zap.h"
#include "game/flow/gameflow.h"
#include "game/levels/GameCamExtras.h"
#include "game/maths/gamemaths.h"

#include <initializer_list>

constinit ZapFxTypes ZapFx_Types = {};
constinit int32_t ElectricHand_Hint = 0;
constinit uint8_t Zapper_SuperZapFlag = 0;

namespace {

constexpr uint32_t kZapF2CanZap = 1u << 13;       // flag word 2: "can_zap"
constexpr uint32_t kZapKindRobot = 0x10;          // kind flags: robot-like
constexpr uint32_t kZapKindFourKnockOuts = 0x20;  // kind flags: four knock-out anims
constexpr uint32_t kZapRowNoZap = 0x8000;         // a state row no zap interrupts
constexpr uint32_t kZapHitFlags = 1025;
constexpr float kZapStrikeRumble = 0.1f;
constexpr float kZapJumpDelayBase = 0.2f;
constexpr float kZapJumpDelayRandom = 0.3f;
constexpr float kZapMissReach = 0.288f;
constexpr float kZapMissJitter = 0.1f;
constexpr float kZapLightBright = 2.55f;
constexpr float kZapLightDim = 0.25f;
constexpr float kZapLightRangeExtra = 0.5f;
// This is 0.8 of 65536, the scale on which the beam's random draw is compared.
constexpr float kZapLightningChanceScale = 52428.8f;
constexpr float kZapLightningWidth = 0.03f;
constexpr float kZapLightningSegment = 0.2f;
constexpr float kZapLightningJitter = 0.01f;
constexpr float kZapLightningEnd = 0.1f;
constexpr int32_t kZapBeamSparks = 60;
constexpr int32_t kZapHeadSparkCounts[2] = {16, 30};
constexpr uint8_t kZapRidingOnAnimal = 1;
constexpr int8_t kZapSubKindJump = 2;

// The point of a type locator (255 none) while the model has it and the
// locators are posed.
bool ZapLocator(const GameObject* ch, uint8_t locator, QoVec* out) {
    // out is written only on success, which lets callers chain tries with || and fall through to
    // the next locator.
    if (locator == 255 || !ch->locatorsPosed || !leap::HasLocator(ch, locator))
        return false;
    *out = leap::LocatorPoint(ch, locator);
    return true;
}

void ZapOrigin(const GameObject* ch, QoVec* out) { QoMtxGetTrans(&ch->world, out); }

bool ZapInAny(const GameObject* ch, std::initializer_list<int32_t> ids) {
    // State ids may be negative when a state is not present, and -1 is also the contextId of a
    // character in no state, so such ids are skipped before the comparison.
    for (int32_t id : ids)
        if (id >= 0 && leap::In(ch, id))
            return true;
    return false;
}

bool ZapSuperOn(const GameObject* ch) {
    return leap::IsPlayer(ch) && Cheats_IsActiveByName(kZapperSuperExtra);
}

// The current frame of the anim (0 when the player shows another).
float ZapFrame(GameObject* ch, int32_t anim) {
    const float* f = CharAnimPlayer_GetFramePtr(&ch->anim, anim, 1, 0);
    return f ? *f : 0.0f;
}

void ZapStrike(GameObject* ch) {
    Rumble_PadWeak(Char_RumblePad(ch), kZapStrikeRumble);
    GameObject* target = ch->ctx.ctxTarget;
    // A miss still rumbles the pad and shows its own effect at the weapon, but does nothing more.
    if (!target) {
        QoVec source;
        Char_GetZapSourcePoint(ch, &source);
        Particles_FireEffect(ZapFx_Types.zapMiss, &source, 0.0f);
        return;
    }
    const bool robot = leap::Kind(target, kZapKindRobot);
    // With the super extra on, a robot-like target takes a hit first. Result 2 ends the strike
    // there; any other result goes on to the ordinary knock-out.
    if (robot && ZapSuperOn(ch)) {
        Zapper_SuperZapFlag = 1;
        if (Char_TakeHit(ch, target, -1.0f, kZapHitFlags, 0, 1) == 2)
            return;
    }
    // The order of the two tests matters: Char_Deactivate must run for attackers that are not
    // players too, and only what follows is kept for players. Swapping them would stop other
    // characters from knocking anyone out.
    if (!Char_Deactivate(target, kZapperKnockOutTime, nullptr) || !leap::IsPlayer(ch))
        return;
    GameCam_JudderRandom(ch->gameCamera);
    if (robot && Cheats_IsActiveByName(kZapperJumpExtra) &&
        !leap::Ability(target, kZapAbilityResist)) {
        // Kind and delay are set after the knock-out has been accepted. The delay runs from 0.2 to
        // 0.5 seconds; a draw of 0 gives 0.2 and 65535 gives 0.5.
        target->ctx.ctxKind = kZapSubKindJump;
        target->actionPhase =
            kZapJumpDelayBase + kZapJumpDelayRandom * (float(Rand16()) / 65535.0f);
    }
}

void ZapBeam(GameObject* ch, int32_t anim, bool struckNow) {
    const float frames = CharModel_GetAnimFrames(ch->model, anim);
    const float k1 = CharAnim_GetKeyFrame(ch->model, anim, 1);
    float k2 = CharAnim_GetKeyFrame(ch->model, anim, 2);
    // The window cannot outlast the anim: with 30 frames, a key 2 of 40 becomes 30.
    if (k2 > frames)
        k2 = frames;
    const float frame = ZapFrame(ch, anim);
    // The beam needs a key 1 of at least 1 that lies before both key 2 and the end of the anim, a
    // current frame from k1 to k2 inclusive, and a light of its own. The hit effect and strike
    // sound at the end of this method need the same conditions on the frame of the strike.
    if (k1 < 1.0f || k1 >= frames || k1 >= k2 || frame < k1 || frame > k2 || ch->beamLight < 0)
        return;
    QoVec start, end;
    Char_GetZapStartPoint(ch, &start);
    GameObject* target = ch->ctx.ctxTarget;
    if (target) {
        Char_GetHeadLocatorPoint(target, &end);
    } else {
        // Without a target the beam points a short way along the character's target heading.
        const QoVec reach = {0.0f, 0.0f, kZapMissReach};
        QoVec ahead;
        QoVecRotateY(&ahead, &reach, ch->targetHeading);
        QoVecAdd(&end, &start, &ahead);
        // A draw from 0 to 1 becomes an offset from +0.1 down to -0.1, so 0.25 gives +0.05. Each
        // axis draws anew every frame, which makes the loose end of the beam shake.
        end.x += kZapMissJitter - 2.0f * kZapMissJitter * QoRandMinStdFloat(nullptr);
        end.y += kZapMissJitter - 2.0f * kZapMissJitter * QoRandMinStdFloat(nullptr);
        end.z += kZapMissJitter - 2.0f * kZapMissJitter * QoRandMinStdFloat(nullptr);
    }
    ZapBeam_Update(WorldInfo_Current, ch, &start, &end, QoVecDistOnly(&end, &start));
    if (!struckNow)
        return;
    if (target)
        Particles_FireEffect(ZapFx_Types.zapHit, &end, 0.0f);
    // The strike sounds on a miss as well; only the hit effect above needs a target.
    Sfx_Play(kZapperStrikeSound, &ch->centre, Char_PlayerBit(ch));
}

// Step 1: the zap under way.
void ZapRun(GameObject* ch) {
    const int32_t anim = ch->ctx.ctxAnim;
    bool struckNow = false;
    if (!(ch->ctx.ctxBits & kZapFlagStruck)) {
        const float key = CharAnim_GetKeyFrame(ch->model, anim, 0);
        // A key below 1 means the anim has no hit frame. The bit is set without striking, so the
        // zap runs to its end harmlessly and the key is not looked up again.
        if (key < 1.0f) {
            ch->ctx.ctxBits |= kZapFlagStruck;
        } else if (ZapFrame(ch, anim) >= key) {
            ch->ctx.ctxBits |= kZapFlagStruck;
            struckNow = true;
            ZapStrike(ch);
        }
    }
    // The beam comes after the strike test because it needs struckNow to place the hit effect and
    // sound on that same frame.
    ZapBeam(ch, anim, struckNow);
    if (ch->ctx.ctxTarget)
        Char_LookAtCharacter(ch, ch->ctx.ctxTarget);
    // The time left counts down here, and only on frames that show the zap's own anim, as
    // Zapper_Update calls this method on no others.
    ch->ctx.ctxTimer -= leap::FrameTime();
    if (ch->ctx.ctxTimer <= 0.0f)
        leap::Leave(ch);
}

// Step 2: the anim of a zap that may start now (-1 none).
int32_t ZapChooseAnim(GameObject* ch) {
    // A rider is judged by different rules: it must be in no state at all, and neither the ground
    // nor a holding state is asked for.
    if (ch->ridingByte == kZapRidingOnAnimal) {
        if (ch->ctx.contextId != -1)
            return -1;
        const int32_t shoot2 = leap::Anim("shoot2");
        return leap::Has(ch, shoot2) ? shoot2 : -1;
    }
    if (!ch->onGround || !Char_InHoldingState(ch))
        return -1;
    const int32_t zapEm = leap::Anim("zap_em");
    if (leap::Has(ch, zapEm))
        return zapEm;
    return leap::Has(ch, ch->shootAnim) ? ch->shootAnim : -1;
}

// Step 3: the nearest character in front that a zap may take.
GameObject* ZapFindTarget(GameObject* ch) {
    QoVec start;
    Char_GetZapStartPoint(ch, &start);
    GameObject* best = nullptr;
    float bestSq = kZapSearchRadiusSq;
    for (int32_t i = 0; GameObjects && i < NumGameObjects; ++i) {
        GameObject* p = &GameObjects[i];
        if (p == ch)
            continue;
        // The super test is a second chance: it can admit a character that the ordinary test
        // refuses, such as one in the middle of taking a hit.
        if (!Char_CanBeZapped(p) && !Zapper_SuperMayTake(ch, p))
            continue;
        QoVec head, d;
        Char_GetHeadLocatorPoint(p, &head);
        const float sq = QoVecDistSqr(&head, &start, &d);
        // Distance is measured in three dimensions from the zap start to the head, while the front
        // test ignores height. A head 0.5 units away gives 0.25, inside the 0.36 limit. The strict
        // comparison keeps the earlier of two equals, and bestSq shrinks with each find.
        if (sq < bestSq && Zapper_InFront(ch->targetHeading, d)) {
            best = p;
            bestSq = sq;
        }
    }
    return best;
}

}  // namespace

// ---- Points ----------------------------------------------------------------

void Char_GetZapSourcePoint(const GameObject* ch, QoVec* out) {
    *out = {0.0f, 0.0f, 0.0f};
    if (!ch)
        return;
    const CharTypeData* d = leap::Data(ch);
    // The shoot locator is tried before the weapon locator, and the first that succeeds has
    // already filled out.
    if (d && (ZapLocator(ch, d->weaponShootLocators[0], out) ||
              ZapLocator(ch, d->weaponLocators[0], out)))
        return;
    ZapOrigin(ch, out);
}

void Char_GetHandPoint(const GameObject* ch, QoVec* out) {
    *out = {0.0f, 0.0f, 0.0f};
    if (!ch)
        return;
    const CharTypeData* d = leap::Data(ch);
    if (d && (ZapLocator(ch, d->handLocators[0], out) || ZapLocator(ch, d->handLocators[1], out) ||
              ZapLocator(ch, d->weaponLocators[0], out)))
        return;
    ZapOrigin(ch, out);
}

void Char_GetHeadLocatorPoint(const GameObject* ch, QoVec* out) {
    *out = {0.0f, 0.0f, 0.0f};
    if (!ch)
        return;
    const CharTypeData* d = leap::Data(ch);
    const int8_t head = d ? d->singleLocators[kCharLocHead] : int8_t(-1);
    // The sign test must come before the cast: the entry is signed, and a negative value would
    // turn into a large unsigned index.
    if (head >= 0 && ZapLocator(ch, uint8_t(head), out))
        return;
    *out = ch->topPoint;
}

void Char_GetZapStartPoint(const GameObject* ch, QoVec* out) {
    *out = {0.0f, 0.0f, 0.0f};
    if (!ch)
        return;
    const CharTypeData* d = leap::Data(ch);
    const uint8_t locator = d ? d->weaponShootLocators[0] : uint8_t(255);
    // The index is checked against the array size alone. The result can differ from
    // Char_GetZapSourcePoint, which asks the model for the locator and tries a second one before
    // it falls back.
    if (ch->locatorsPosed && locator < kGameObjectLocators)
        *out = leap::LocatorPoint(ch, locator);
    else
        *out = ch->topPoint;
}

// ---- The target test -------------------------------------------------------

int32_t Char_CanBeZapped(GameObject* ch) {
    if (!ch || !GameObject_IsActive(ch) || ch->deadKind != 0 || !leap::Has(ch, "deactivated"))
        return 0;
    // Row flags are read only for a character that is in a state, as -1 has no row.
    if (ch->ctx.contextId != -1 && (leap::RowFlags(ch) & kZapRowNoZap))
        return 0;
    if (ZapInAny(ch, {CharContextId_TakeHit, CharContextId_Activate, CharContextId_Slide,
                      CharContextId_BeenTakenOver, CharContextId_Eaten}))
        return 0;
    if (leap::Kind(ch, kZapKindFourKnockOuts) &&
        !(leap::Has(ch, "deactivated2") && leap::Has(ch, "deactivated3") &&
          leap::Has(ch, "deactivated4")))
        return 0;
    return 1;
}

// Looser than Char_CanBeZapped: row flags, the list of barred states and the extra anims of
// four-knock-out types are not asked. p must not be null; ZapFindTarget passes array elements.
bool Zapper_SuperMayTake(const GameObject* ch, const GameObject* p) {
    return ZapSuperOn(ch) && GameObject_IsActive(p) && p->deadKind == 0 &&
           !(CharContextId_Deactivated >= 0 && leap::In(p, CharContextId_Deactivated)) &&
           leap::Has(p, "deactivated");
}

// The sign of a dot product with the heading splits the ground plane in half. At yaw 0 the test is
// d.z > 0, at 0x4000 it is d.x > 0. A point exactly to the side or straight above gives 0 and is
// not in front.
bool Zapper_InFront(uint16_t yaw, const QoVec& d) {
    return QoSinAng(yaw) * d.x + QoCosAng(yaw) * d.z > 0.0f;
}

// ---- The zapper ------------------------------------------------------------

void Zapper_Update(GameObject* ch, uint32_t, uint32_t specialPressed) {
    if (!ch)
        return;
    // While the state lasts, presses are ignored, and a frame on which another anim shows neither
    // strikes nor uses up time.
    if (CharContextId_Zap >= 0 && leap::In(ch, CharContextId_Zap)) {
        if (leap::Playing(ch, ch->ctx.ctxAnim))
            ZapRun(ch);
        return;
    }
    if (!specialPressed || !leap::TypeFlag(ch, 2, kZapF2CanZap) || CharContextId_Zap < 0)
        return;
    const int32_t anim = ZapChooseAnim(ch);
    if (anim < 0)
        return;
    // Finding nobody does not stop the zap, which then starts with a null target.
    GameObject* target = ZapFindTarget(ch);
    leap::Enter(ch, CharContextId_Zap);
    ch->ctx.ctxAnim = int16_t(anim);
    ch->ctx.ctxTimer = CharAnim_GetDuration(ch->typeIndex, anim, 0.0f, 0.0f, 0);
    // A struck bit left from an earlier zap would make ZapRun skip the strike, so it is cleared on
    // each start.
    ch->ctx.ctxBits &= ~kZapFlagStruck;
    ch->ctx.ctxTarget = target;
    ch->lastAbility = kZapLastAbilityZapper;
    Char_TurnToFace(ch, target ? &target->centre : nullptr);
}

// ---- The beam --------------------------------------------------------------

void ZapBeam_Update(WorldInfo*, GameObject* ch, const QoVec* start, const QoVec* end,
                    float length) {
    if (!ch || !start || !end)
        return;
    // The light index is used as it is. ZapBeam has turned away negative ones before calling; any
    // other caller has to do the same.
    const int32_t light = ch->beamLight;
    rtlEnable(light, 1);
    // The range grows with the beam: a length of 2 gives 1 and 1.5.
    rtlSetRange(light, length * 0.5f, length * 0.5f + kZapLightRangeExtra);
    // A coin toss each frame between bright and dim makes the light flicker, and the bolt below
    // takes the same colour so the two match.
    const float c = Rand16() < 0x8000 ? kZapLightBright : kZapLightDim;
    const QoVec colour = {ch->takeOverKind == kTakeOverKindTimed ? c : 0.0f, c, 0.0f};
    rtlSetColours(light, &colour.x, nullptr);
    QoVec d;
    QoVecSub(&d, end, start);
    // Half the beam is added to the character's centre, not to start, so the light sits off the
    // beam's true midpoint by the gap between centre and weapon.
    const QoVec at = {ch->centre.x + d.x * 0.5f, ch->centre.y + d.y * 0.5f,
                      ch->centre.z + d.z * 0.5f};
    rtlSetPosition(light, &at.x);

    // Short beams always get their bolt. Beyond 2.5 the draw must exceed a threshold that rises
    // with length: at 5 it is 52428.8, so about one draw in five passes, and from about 5.625 no
    // 16-bit value can.
    if (length < kZapBeamLightningLength || float(Rand16()) > (length - kZapBeamLightningLength) /
                                                                  kZapBeamLightningLength *
                                                                  kZapLightningChanceScale) {
        // Scaling by 100 maps 2.55 to 255 and 0.25 to 25. The cast keeps just 8 bits, so a channel
        // brighter than 2.55 would wrap round: 2.56 would give 0.
        const auto byte = [](float v) { return uint32_t(uint8_t(int32_t(v * 100.0f))); };
        const uint32_t word =
            0xFF000000u | byte(colour.x) << 16 | byte(colour.y) << 8 | byte(colour.z);
        QoLightningAdd(CharFx_Types.lightningKind, kZapLightningWidth, kZapLightningSegment,
                       kZapLightningJitter, start, &d, word, kZapLightningEnd, length);
    }

    // Without a spark type the two ray casts are spared as well.
    if (ZapFx_Types.spark < 0)
        return;
    const QoVec* from[2] = {start, end};
    // One ray runs from each end towards the other, so a wall across the beam can spark on both
    // faces.
    const QoVec along[2] = {d, {-d.x, -d.y, -d.z}};
    for (int32_t i = 0; i < 2; ++i) {
        // A copy is passed because the cast shortens it to the hit, and the sum below relies on
        // that.
        QoVec disp = along[i];
        if (WorldRayCast_Simple(from[i], &disp, 0.0f, nullptr) == kWorldRayMiss)
            continue;
        const VuVec hit(QoVec{from[i]->x + disp.x, from[i]->y + disp.y, from[i]->z + disp.z});
        Particles_EmitRotated(ZapFx_Types.spark, &hit, kZapBeamSparks, leap::FrameTime(), 0, 0,
                              nullptr);
    }
}

void Char_HeadSparks(GameObject* ch) {
    if (!ch)
        return;
    QoVec head;
    // The head point falls back to the top of the bounds, so the sparks have a place even without
    // a head locator.
    Char_GetHeadLocatorPoint(ch, &head);
    const VuVec at(head);
    for (int32_t i = 0; i < 2; ++i)
        Particles_EmitRotated(ZapFx_Types.headSparks[i], &at, kZapHeadSparkCounts[i],
                              leap::FrameTime(), 0, 0, nullptr);
}

void ZapperResetForTests() {
    // A fresh value brings back the -1 defaults, not zeros, which would count as valid types.
    ZapFx_Types = ZapFxTypes{};
    ElectricHand_Hint = 0;
    Zapper_SuperZapFlag = 0;
}
