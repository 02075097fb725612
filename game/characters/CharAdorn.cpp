// Char_DrawExtras: everything drawn with a character besides its own model,
// in a fixed order (the numbers below). Drawing only builds draw lists.
#include "game/characters/CharAdorn.h"

#include "davade/pc/qoframetime.h"
#include "davade/pc/qoreport.h"
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qorndrstub.h"
#include "davade/qo3d/qoscenedraw.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qorand.h"
#include "davade/qomath/qoxform.h"
#include "dovidaz/GUI/WorldLabels.h"
#include "game/builder/BuilderOverlay.h"
#include "game/characters/CharAddons.h"
#include "game/characters/CharAdornSeams.h"
#include "game/characters/CharAppearanceSeams.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharModels.h"
#include "game/characters/CharOrient.h"
#include "game/characters/CharShow.h"
#include "game/characters/CharTypeAssign.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/Cheats.h"
#include "game/characters/Figures.h"
#include "game/characters/Freeze.h"
#include "game/characters/PairMoves.h"
#include "game/characters/TorpedoRack.h"
#include "game/characters/WhipStrike.h"
#include "game/characters/WhipTether.h"
#include "game/characters/Zapper.h"
#include "game/characters/gameobject.h"
#include "game/flow/AreaLoad.h"
#include "game/flow/CameraRecords.h"
#include "game/flow/DrinkEffects.h"
#include "game/flow/gameflow.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/gizmokinds/CondGizmoSeams.h"
#include "game/gizmokinds/GizmoGrapple.h"
#include "game/gizmokinds/beams/LightBeam.h"
#include "game/gizmokinds/building/BuildIt.h"
#include "game/gizmokinds/magic/MagicTarget.h"
#include "game/gizmos/WareGizmo.h"
#include "game/gizmos/WareTote.h"
#include "game/hud/GameMessages.h"
#include "game/levels/CharEffects.h"
#include "game/levels/leveldata.h"
#include "game/maths/gamedraw.h"
#include "game/maths/gamemaths.h"
#include "game/maths/gamemtx.h"
#include "game/maths/numberedmodels.h"
#include "game/progress/CurioDrawSeams.h"

#include <cmath>
#include <cstdio>

// Draws everything that goes with a character besides its own body model. Char_DrawExtras is the
// entry point and runs the numbered steps in order, handing the larger ones to the CharAdorn_
// helpers in the unnamed namespace. The helpers take posed locators from the GameObject and ids
// and tunings from CharAdorn_Settings, where -1 stands for "none". Most level models go through
// DrawCharacterHeldModel with the character's locators, so those must already be posed. Draws may
// also change state: the rider's reflection fields, effect handles, the backpack request bit and
// CharAdorn_Counters.
constinit CharAdornSettings CharAdorn_Settings = {};

namespace {

// The reflectHeight value that stands for "no mirror height". It is compared for exact equality,
// so a nearby value would count as a real height.
constexpr float kCharAdornNoHeight = 2000000.0f;
// How long the ice grows in after a freeze (kFreezeTime).
constexpr float kCharAdornIceGrow = 0.75f;

bool CharAdorn_in(const GameObject* ch, int32_t id) {
    return Char_InContext(ch->ctx.contextId, id);
}

// Type data keeps these locators in a byte, where 255 means none. Here 255 becomes -1, the value
// the draw helpers turn down, and 0 to 254 pass through, so locator 0 is a real one.
int32_t CharAdorn_locator(uint8_t value) { return value == 255 ? -1 : int32_t(value); }

const CharTypeData* CharAdorn_data(const GameObject* ch) { return CharType_Data(ch->type); }

// Null type data counts as the flag being clear, so callers need no check of their own. The word
// index is not checked.
bool CharAdorn_typeFlag(const CharTypeData* d, int32_t word, uint32_t bit) {
    return d && (d->flagWords[word] & bit);
}

// The held-item locator: the type's first hand locator, else its fall-back.
int32_t CharAdorn_handLocator(const GameObject* ch) {
    const CharTypeData* d = CharAdorn_data(ch);
    if (!d)
        return -1;
    // The fall-back is used only when the first byte is 255. With bytes {255, 7} the result is 7,
    // with {3, 7} it is 3, and with {255, 255} it is -1.
    const int32_t first = CharAdorn_locator(d->handLocators[0]);
    return first != -1 ? first : CharAdorn_locator(d->handLocators[1]);
}

// A level model at one of the character's posed locators.
// A level model at one of the character's posed locators; turn, when not 0,
// is the held-model draw's one-shot turn, set only for a draw that happens
// (left set, it would turn the next held model drawn anywhere).
void CharAdorn_drawAt(GameObject* ch, int32_t model, int32_t locator, const QoMtx* extra,
                      const QoVec* offset, float size1, float size2, uint16_t turn = 0) {
    // Unset ids arrive here as -1 and end the draw, which lets callers pass on a model or locator
    // without testing it first.
    if (model < 0 || locator < 0)
        return;
    if (turn)
        HeldModelOptions.rotZ = turn;
    DrawCharacterHeldModel(WorldInfo_Current, ch, model, nullptr, locator, -1, ch->locators,
                           ch->reflectVisible, extra, offset, size1, size2, 0, nullptr, nullptr);
}

// Model 242 (the disguise) while "CHEAT_DISGUISES" is on: at locator 2 for
// the two named types, else at the type's head locator.
void CharAdorn_disguise(GameObject* ch) {
    if (!Cheats_IsActiveByName("CHEAT_DISGUISES"))
        return;
    const CharAdornSettings& s = CharAdorn_Settings;
    // Stays -1 when the character is neither named type and has no type data, and CharAdorn_drawAt
    // then draws nothing.
    int32_t locator = -1;
    if (ch->typeIndex == s.disguiseTypes[0] || ch->typeIndex == s.disguiseTypes[1])
        locator = 2;
    else if (const CharTypeData* d = CharAdorn_data(ch))
        locator = d->singleLocators[kCharLocHead];
    CharAdorn_drawAt(ch, kCharAdornModelDisguise, locator, nullptr, nullptr, 1.0f, 1.0f);
}

// The hat the character wears (its costume's hat special) on its hat
// locator, else its helmet locator; nothing when its model has neither.
void CharAdorn_wornHat(GameObject* ch) {
    // The hat is itself a type record, separate from the wearer's. The hat record supplies the
    // model and the wearer's own record d supplies the locators.
    const CharTypeData* hat = ch->hat;
    const CharTypeData* d = CharAdorn_data(ch);
    if (!hat || !d || !QoSpecialExists(&hat->hatSpecial))
        return;
    int32_t locator = d->singleLocators[kCharLocHat];
    if (!leap::HasLocator(ch, locator))
        locator = d->singleLocators[kCharLocHelmet];
    // This second test covers both outcomes above: it passes again for a good hat locator and
    // rejects a missing helmet locator.
    if (!leap::HasLocator(ch, locator))
        return;
    DrawCharacterHeldModel(WorldInfo_Current, ch, -1, &hat->hatSpecial, locator, -1, ch->locators,
                           ch->reflectVisible, nullptr, nullptr, 1.0f, 1.0f, 0, nullptr, nullptr);
}

// The held item's model (the special its item shows) at a locator of the
// character, turned by extra and moved by offset when given.
void CharAdorn_drawHeld(GameObject* ch, int32_t locator, const QoMtx* extra, const QoVec* offset) {
    // The item goes to Item_GetHeldModel unchecked, so both callers test ch->heldItem before they
    // come here.
    const QoHSpecial* model = Item_GetHeldModel(ch->heldItem);
    if (!model || locator < 0)
        return;
    QoMtx at;
    // The matrix at is read only when the draw returns non-zero; after a draw that returns 0 it
    // must not be used.
    const int drawn =
        DrawCharacterHeldModel(WorldInfo_Current, ch, -1, model, locator, -1, ch->locators,
                               ch->reflectVisible, extra, offset, 1.0f, 1.0f, 0, &at, nullptr);
    // Where the item was drawn, for whoever checks the running game from
    // outside (with the camera records).
    if (drawn && GameCam_RecordsOn()) {
        const GizItem* item = static_cast<const CarriedItem*>(ch->heldItem)->item;
        char line[128];
        std::snprintf(line, sizeof line, "held item drawn: %s at %.3f %.3f %.3f locator %d\n",
                      item ? item->name : "?", double(at.m[3][0]), double(at.m[3][1]),
                      double(at.m[3][2]), int(locator));
        QoDebugPrint(line);
    }
}

// The held item's model at the held-item locator.
void CharAdorn_heldItem(GameObject* ch) {
    if (ch->heldItem)
        CharAdorn_drawHeld(ch, CharAdorn_handLocator(ch), nullptr, nullptr);
}

// The item a character shows in its hand (step 10): its hand locator and
// the model of its weapon (its own, else its type's).
void CharAdorn_handItem(GameObject* ch, int32_t model) {
    const int32_t locator = Char_HandItemLocator(ch);
    if (locator == -1)
        return;
    // A negative model asks for the character's own choice through Char_HandItemModel. Model 0 is
    // a valid id and is drawn as given.
    CharAdorn_drawAt(ch, model >= 0 ? model : Char_HandItemModel(ch), locator, nullptr, nullptr,
                     1.0f, 1.0f);
}

// Step 1: the character carried on this one.
void CharAdorn_rider(GameObject* ch) {
    const CharTypePassData* pass = CharType_GetPassData(ch);
    const CharTypeData* data = CharAdorn_data(ch);
    GameObject* rider = ch->rider;
    // Every condition must hold for the rider to be drawn. When one fails, control does not stop
    // but goes on to the carried-target branch at the end of this function.
    const bool drawRider = rider && !CharAdorn_in(ch, CharContextId_BeenTakenOver) &&
                           !CharAdorn_in(ch, CharContextId_MindControl) &&
                           !CharAdorn_in(rider, CharContextId_BeenTakenOver) &&
                           !(rider->ai.flags & kCharAdornRiderApart) && !ch->holdsRider &&
                           !CharAdorn_typeFlag(data, 1, kCharTypeDontDrawRider);
    if (drawRider) {
        QoMtx m;
        const int32_t seat = data ? data->singleLocators[kCharLocRide] : -1;
        if (leap::HasLocator(ch, seat)) {
            m = ch->locators[seat];
        } else {
            // Without a seat locator the rider takes the carrier's rotation, and riderOffset is
            // turned by the upper 3x3 of the world matrix before being added to the centre. For an
            // unrotated, unscaled carrier, an offset of (0, 1, 0) puts the rider exactly 1 above
            // the centre.
            m = ch->world;
            QoVec turned;
            const QoMtx& w = ch->world;
            const QoVec& o = CharAdorn_Settings.riderOffset;
            turned.x = o.x * w.m[0][0] + o.y * w.m[1][0] + o.z * w.m[2][0];
            turned.y = o.x * w.m[0][1] + o.y * w.m[1][1] + o.z * w.m[2][1];
            turned.z = o.x * w.m[0][2] + o.y * w.m[1][2] + o.z * w.m[2][2];
            m.m[3][0] = ch->centre.x + turned.x;
            m.m[3][1] = ch->centre.y + turned.y;
            m.m[3][2] = ch->centre.z + turned.z;
        }
        // It reflects and is lit where it sits.
        rider->reflectPlaneId = ch->reflectPlaneId;
        rider->reflectHeight = ch->reflectHeight;
        rider->reflectVisible = ch->reflectVisible;
        QoMtx mirrored;
        const QoMtx* mirror = nullptr;
        // Reads the plane and height just copied from the carrier, so the copy has to come first.
        // mirror stays null, giving no reflected copy, unless there is a plane, a real height, a
        // fade under the limit and a successful MtxMirrorAxis.
        if (rider->reflectPlaneId && rider->reflectHeight != kCharAdornNoHeight &&
            CharOrient_Settings.reflectionLimit > ch->reflectFade &&
            MtxMirrorAxis(&m, rider->reflectPlaneId, rider->reflectHeight, rider->reflectHeight,
                          &mirrored))
            mirror = &mirrored;
        rider->light = ch->light;
        if (rider->anim.instance)
            rider->layerMask = Char_GetLayerMask(rider->layerMask, rider);
        // Both calls place the rider at m instead of its own world matrix. The instance path is
        // also given the rider's locators array.
        const int32_t drawn =
            (rider->moveFlags5 & kCharPassMove5Instance)
                ? Char_DrawInstance(rider->model, &rider->anim, &m, nullptr, mirror,
                                    rider->locators, rider)
                : Char_DrawModel(rider->model, &rider->anim, &m, nullptr, mirror, rider);
        // The rider's own extras hang on its locators, so they are drawn only after its model draw
        // reports success. They are drawn with mirror argument 0.
        if (drawn) {
            CharAdorn_heldItem(rider);
            CharAdorn_disguise(rider);
            Char_DrawHeldModels(rider, 0);
            // Probe lighting is off just for the trigger effects. The value returned here is
            // handed back afterwards, so an outer setting survives.
            const int32_t probe = QoRndrSetProbeLighting(0);
            Char_UpdateTriggerEffects(rider, 0);
            QoRndrSetProbeLighting(probe);
        }
        // Runs even when the model draw returned 0. The return that follows means a carrier whose
        // rider is drawn does not also draw a carried target.
        Tether_Draw(rider);
        return;
    }
    GameObject* target = ch->ctx.ctxTarget;
    if (!(ch->stateFlags2 & kCharPassState2CarryTarget) || !target)
        return;
    QoMtx m;
    const int32_t carry = pass ? pass->carryLocator : -1;
    if (leap::HasLocator(ch, carry)) {
        m = ch->locators[carry];
    } else {
        // In front of the character, 0.6 of the way up its box, lying down.
        const float reach = 1.75f * ch->collisionRadius;
        // Angles use 65536 units to a turn, so -0x4000 tips the target back a quarter turn before
        // it is turned to the heading. With a collision radius of 0.4 the reach is 0.7, and
        // heading 0 puts the target 0.7 along +z. A box from y 0 to 2 gives a height of 1.2.
        QoMtxSetIdentity(&m);
        QoMtxRotateX(&m, -0x4000);
        QoMtxRotateY(&m, ch->heading);
        m.m[3][0] = ch->pos.x + QoSinAng(ch->heading) * reach;
        m.m[3][1] = ch->boxMin.y + (ch->boxMax.y - ch->boxMin.y) * 0.6f;
        m.m[3][2] = ch->pos.z + QoCosAng(ch->heading) * reach;
    }
    // The carried target is drawn without a mirror matrix, so this path gives it no reflected
    // copy.
    Char_DrawModel(target->model, &target->anim, &m, nullptr, nullptr, target);
}

// Step 10: whether the character shows the item in its hand now.
bool CharAdorn_showsHandItem(GameObject* ch) {
    // Only kinds 3 and 4 of the Deactivated and Activate contexts show the item. The tests are
    // tried in order and the first that holds decides.
    const int8_t kind = ch->ctx.ctxKind;
    if (CharAdorn_in(ch, CharContextId_Deactivated) && (kind == 3 || kind == 4))
        return true;
    if (CharAdorn_in(ch, CharContextId_SpecialMoveVictim) &&
        SpecialMove_Flags(ch->specialMove, kCharAdornMoveShowsHandItem))
        return true;
    if (CharAdorn_in(ch, CharContextId_AIScriptAnimation) &&
        ch->ctx.ctxAnim == CharAdorn_Settings.tetheredAnim && ch->ctx.ctxAnim >= 0)
        return true;
    if (CharAdorn_in(ch, CharContextId_Activate) && (kind == 3 || kind == 4)) {
        // Until the anim reaches its first key frame.
        const float key = CharAdorn_Settings.keyFrame ? CharAdorn_Settings.keyFrame(ch) : 0.0f;
        const float* frame = CharAnimPlayer_GetFramePtr(&ch->anim, ch->ctx.ctxAnim, 1, 0);
        // A key below 1 counts as no key frame, and a missing frame pointer also leaves the item
        // showing. With a key of 12, frame 11.5 still shows the item and frame 12 hides it.
        return key < 1.0f || !frame || *frame < key;
    }
    return false;
}

// Step 15: the rings.
void CharAdorn_rings(GameObject* ch) {
    const CharAdornSettings& s = CharAdorn_Settings;
    if (CharAdorn_in(ch, CharContextId_ForcedBack)) {
        // The ring sits at the middle of the character's scaled height. With pos.y 10, scale 0.5,
        // bottomOffset 0 and topOffset 2, its y is 10 + 0.5 * 1 = 10.5.
        QoVec at = ch->centre;
        at.y =
            ch->pos.y + ch->scale * (ch->bottomOffset + (ch->topOffset - ch->bottomOffset) * 0.5f);
        // Takes the larger of the two extents, so a tall thin character and a low wide one both
        // get a ring that reaches past them.
        const float size = ch->collisionRadius > ch->collisionHalfHeight ? ch->collisionRadius
                                                                         : ch->collisionHalfHeight;
        InteractMarker_Draw(&at, 1.75f * size, s.ringEffects[0], 1.0f, ch);
        return;
    }
    // The marker update runs whenever the character is not being forced back, before the tests
    // that may leave the aim ring undrawn. The frame count is cut to 16 bits, so the number passed
    // wraps.
    InteractMarker_Update(ch, int16_t(QoFrameCount), 1.0f);
    const CharTypeData* data = CharAdorn_data(ch);
    const uint8_t kind = ch->aimTargetKind;
    const bool ringKind = kind == 0 || kind == 1 || kind == 5 || kind == 6 || kind == 47;
    // Characters whose type can use cable get no aim ring, whatever their lock timer says. Missing
    // type data does not block the ring.
    if (!(ch->torpedoLockTimer > 0.0f) || !(ch->aimRadius > 0.0f) || !ringKind ||
        (data && (data->abilities & kCharAbilityCanUseCable)))
        return;
    // Strength follows the lock timer on a scale of 0.1, so a timer of 0.05 gives 0.5. A held
    // target whose kind has its bit set in targetKindsLocked gets 1 instead; the test for kind
    // below 64 keeps the shift within the 64-bit mask.
    float alpha = ch->torpedoLockTimer / 0.1f;
    if (ch->aimTarget && kind < 64 && (s.targetKindsLocked & (uint64_t(1) << kind)))
        alpha = 1.0f;
    int32_t effect = s.ringEffects[0];
    // This variant picks the ring by kind: 5 and 6 take effect 2, while the other ring kinds take
    // effect 1 and only if aimSubKind is 0, 1 or 47. Any other sub-kind draws no ring.
    if (GameVariant == kGameVariantFenn) {
        if (kind == 5 || kind == 6) {
            effect = s.ringEffects[2];
        } else {
            const uint8_t sub = ch->aimSubKind;
            if (!(sub == 0 || sub == 1 || sub == 47))
                return;
            effect = s.ringEffects[1];
        }
    }
    InteractMarker_Draw(&ch->aimPoint, ch->aimRadius, effect, alpha, ch);
}

// Step 19: the power-up models.
void CharAdorn_powerUp(GameObject* ch) {
    float g = 1.0f;
    // The first catch animation that yields a grow fraction sets the models' growth, and the rest
    // are not asked. With none playing, g stays 1 for full size.
    for (int32_t anim : CharAdorn_Settings.catchAnims) {
        float f = 0.0f;
        if (anim >= 0 && CharAnim_GrowFraction(anim, ch, &f)) {
            g = f;
            break;
        }
    }
    const int32_t locator = Char_PowerUpLocator(ch);
    // The angle makes one full turn every 0.5 of GameTime, so the size p swings between 0.70 and
    // 1.00. At GameTime 0.125 the angle is 16384, the sine is 1 and p is 1.0; at 0.375 it is 49152
    // and p is 0.70.
    const float a = 2.0f * std::fmod(GameTime, 0.5f) * 65536.0f;
    const float p = 0.85f + 0.15f * QoSinAng(int(a));
    CharAdorn_Counters.powerUpPulse = p;
    CharAdorn_drawAt(ch, Char_PowerUpModel(ch, 0), locator, nullptr, nullptr, 1.0f, g, 0x4000);
    // Only this second model pulses, and the first keeps 1.0; both share the growth g. The quarter
    // turn is passed again because it lasts for one draw.
    CharAdorn_drawAt(ch, Char_PowerUpModel(ch, 1), locator, nullptr, nullptr, p, g, 0x4000);
}

// Step 22: the number label.
void CharAdorn_label(GameObject* ch) {
    const CharTypePassData* pass = CharType_GetPassData(ch);
    const int32_t locator = pass ? pass->labelLocator : -1;
    if (!leap::HasLocator(ch, locator))
        return;
    char text[16];
    // The cast keeps the value between 0 and 65535, so it never prints a minus sign and needs at
    // most five digits of the buffer. A single digit gets a leading zero: 7 prints as "07".
    const int32_t value = uint16_t(ch->labelValue);
    std::snprintf(text, sizeof text, value < 10 ? "0%i" : "%i", int(value));
    QoMtx m = ch->locators[locator];
    QoMtxPreRotateY(&m, 0x8000);
    // While the character is a mixer target the label is enlarged in step with the countdown: 0.2
    // left gives 0.7 + 0.3 = 1.0, and 0 left gives the usual 0.7.
    float scale = 0.7f;
    if (CharAdorn_in(ch, CharContextId_MixerTarget))
        scale += 0.3f * ch->ctx.ctxCountdown / 0.2f;
    const float s = CharAdorn_Settings.pulseValue;
    // Turns the pulse of -1 to 1 into an alpha that sits in the top byte over white. Pulse -1
    // gives 0.4 * 128, rounded to 51, and pulse 1 gives 0.8 * 128, rounded to 102.
    const uint32_t alpha = uint32_t(std::lround((s * 0.2f + 0.6f) * 128.0f));
    GameText_Print3D(nullptr, text, 0.0f, 0.04f, -0.0175f, scale, scale, 0, alpha << 24 | 0xFFFFFFu,
                     &m, 0);
}

// Step 23: a frozen character's text or ice.
void CharAdorn_frozen(GameObject* ch) {
    const CharAdornSettings& s = CharAdorn_Settings;
    const QoHSpecial* ice = WorldInfo_GetSpecial(WorldInfo_Current, s.iceSpecial);
    // A level without the ice special shows floating text instead and returns, so neither the
    // sound nor the shake happens there. The tests against -1 keep an unset spell id from matching
    // a freezeKind of -1.
    if (!ice) {
        const char* text = "!!!FROZEN!!!";
        if (ch->freezeKind == s.webSpell && s.webSpell != -1)
            text = "!!!WEBBED!!!";
        else if (ch->freezeKind == s.petrifySpell && s.petrifySpell != -1)
            text = "!!!PETRIFIED!!!";
        GameMessages_AddText(text, &ch->centre, 1.0f, nullptr, 1.0f, 255, 255, 255,
                             kCharAdornTextMode, 1.0f);
        return;
    }
    QoMtx m = ch->world;
    const float left = ch->ctx.ctxCountdown;
    QoVec scale = {1.0f, 1.0f, 1.0f};
    bool scaled = false;
    // ctxCountdown runs down from kFreezeTime, so this covers the first 0.75 of the freeze. e
    // eases from 0 to 1 along half a sine wave: t 0 gives 0, t 0.5 gives 0.5 and t 1 gives 1.
    if (left > kFreezeTime - kCharAdornIceGrow) {
        const float t = (kFreezeTime - left) / kCharAdornIceGrow;
        const float e = 1.0f - (QoSinAng(int(0x4000 + 0x8000 * t)) + 1.0f) * 0.5f;
        if (Area_IsVehicle) {
            scale = {3.5f * e, 1.5f * e, 3.5f * e};
        } else {
            // Outside vehicle areas the size is carried from frame to frame in ch->iceSize, which
            // moves towards e. Once the growth time is over this field is no longer read, and the
            // ice is drawn at the world matrix's own scale.
            ch->iceSize = SeekValue(ch->iceSize, t, e);
            scale = {ch->iceSize, ch->iceSize, ch->iceSize};
        }
        scaled = true;
    } else if (Area_IsVehicle) {
        // Vehicle areas keep the stretched shape after growing, with the same three factors the
        // growth ends on, so the size does not jump.
        scale = {3.5f, 1.5f, 3.5f};
        scaled = true;
    }
    if (scaled)
        QoMtxPreScale(&m, &scale);
    if (left < 2.0f) {
        // The ice shakes harder as the freeze runs out.
        const float amount = (1.0f - left * 0.5f) * (0.025f - QoRandFloat() * 0.05f);
        // The factor rises from 0 at 2 left to 1 at 0 left, so with 1 left the shake has half its
        // reach. The offset runs along (cos, -sin) of the heading, at right angles to the way the
        // character faces. It is added after scaling, so the ice's size does not change it.
        CharAdorn_Counters.lastShake = (1.0f - left * 0.5f);
        m.m[3][0] += QoCosAng(ch->heading) * amount;
        m.m[3][2] -= QoSinAng(ch->heading) * amount;
    } else {
        CharAdorn_Counters.lastShake = 0.0f;
    }
    QoSpecialDraw(ice, &m, 0);
    Sfx_Play(kCharAdornIceSound, &ch->centre, 0);
}

}  // namespace

// Written by CharAdorn_powerUp and CharAdorn_frozen. Each value stays until the next such draw,
// for whichever character that is.
constinit CharAdornCounters CharAdorn_Counters = {};

int32_t Char_HandItemLocator(const GameObject* ch) { return ch ? CharAdorn_handLocator(ch) : -1; }

int32_t Char_HandItemModel(const GameObject* ch) {
    if (!ch)
        return -1;
    // Slot 3 of the character's own weapons wins over its type's weapon. Zero counts as a real
    // model, and only negative values fall through.
    if (ch->weapons[3] >= 0)
        return ch->weapons[3];
    const CharTypeData* d = CharAdorn_data(ch);
    return d ? d->weapon : -1;
}

void Char_DrawSceneElement(int32_t, const QoMtx*, const QoMtx*) {}

void Char_DrawExtras(GameObject* ch) {
    // Nothing below runs while drawing is switched off, including the state changes such as
    // clearing the backpack request or updating the state timer.
    if (!ch || !CharPass_Switches.drawing)
        return;
    ++CharPass_Counters.extras;
    const CharAdornSettings& s = CharAdorn_Settings;
    const CharTypePassData* pass = CharType_GetPassData(ch);
    const CharTypeData* data = CharAdorn_data(ch);
    const LevelData* level = WorldInfo_Current ? WorldInfo_Current->level : nullptr;
    // Taken once, before any step, and handed to the steps as the flag for drawing a mirrored copy
    // too.
    const uint8_t mirror = ch->reflectVisible;

    // 1, 2.
    CharAdorn_rider(ch);
    // Probe lighting stays off from here to the end of step 11, where the saved value is put back.
    // An early return added between the two would leave it off for whatever is drawn next.
    const int32_t probe = QoRndrSetProbeLighting(0);

    // 3. Scene elements.
    if (CharAdorn_typeFlag(data, 0, kCharTypeCurioWithScene) && Area_IsBonus && Area_IsVehicle)
        CurioScene_Draw(ch, &ch->world, mirror ? &ch->reflectMtx : nullptr);
    if (CharAdorn_typeFlag(data, 0, kCharTypeSceneElement)) {
        const int32_t loc = pass ? pass->sceneLocator : -1;
        // The locator is used only if it exists and was posed; otherwise the element follows the
        // character's world matrix.
        const bool atLocator = leap::HasLocator(ch, loc) && ch->locatorsPosed;
        Char_DrawSceneElement(ch->typeIndex, atLocator ? &ch->locators[loc] : &ch->world,
                              mirror ? &ch->reflectMtx : nullptr);
    }
    // 4.
    Char_LocatorStub(ch, mirror, ch->weaponOut > 0.0f ? ch->weaponOut : 0.0f);
    // 5. The kart handle.
    if (s.kartDriverType != -1 && ch->typeIndex == s.kartDriverType && ch->attachMode == 1 &&
        ch->attachedTo && data) {
        const QoHSpecial* handle = WorldInfo_GetSpecial(WorldInfo_Current, s.kartHandleSpecial);
        // Only the first hand locator will do here. There is no fall-back to the second, so a type
        // without it shows no handle.
        const int32_t hand = CharAdorn_locator(data->handLocators[0]);
        if (handle && leap::HasLocator(ch, hand)) {
            QoMtx m = ch->locators[hand];
            QoMtxPreRotateZ(&m, 0x4000);
            // In units of 65536 to a turn, 0xEE38 is 60984, which is 4552 short of a full turn, or
            // about -25 degrees.
            QoMtxPreRotateY(&m, 0xEE38);
            QoSpecialDraw(handle, &m, 0);
        }
    }
    // 6.
    Char_UpdateTriggerEffects(ch, mirror);
    Char_PlaceStaffModel(ch);
    // 7. The head model, the disguise.
    if (ch->headModelSize > 0.0f)
        Char_DrawHeadModel(ch, mirror);
    CharAdorn_disguise(ch);
    CharAdorn_wornHat(ch);
    // 8. The held item (in the hand while a hat is picked up).
    if (ch->heldItem) {
        // Only stage 0 of the pick-up uses the special turn and offset, at the first hand locator.
        // In later stages the item goes back to the usual held-item locator with no adjustment.
        if (CharAdorn_in(ch, CharContextId_PickingUpHat) && ch->ctx.ctxStage == 0) {
            QoMtx turn;
            const int angles[3] = {s.hatRotation[0], s.hatRotation[1], s.hatRotation[2]};
            QoMtxSetRotXYZ(&turn, angles);
            const int32_t hand = data ? CharAdorn_locator(data->handLocators[0]) : -1;
            CharAdorn_drawHeld(ch, hand, &turn, &s.hatOffset);
        } else {
            CharAdorn_heldItem(ch);
        }
    }
    // 9. The whip to its swing point.
    QoVec swing;
    // swing has no starting value and is filled by Whip_GetSwingPoint, so the context test and
    // that call must both pass before it is read.
    if (CharAdorn_in(ch, CharContextId_Whip) && Whip_GetSwingPoint(ch, &swing))
        Whip_DrawLash(ch, &swing);
    // 10. Items shown in the hand.
    if (CharAdorn_showsHandItem(ch)) {
        // -1 leaves the choice to CharAdorn_handItem, which takes the character's own weapon
        // model. The alternative model replaces it at stage 4, or for a victim when the attacker's
        // special move is kind 4 and the level has that special loaded.
        int32_t model = -1;
        const bool victim = CharAdorn_in(ch, CharContextId_SpecialMoveVictim);
        if (!victim && ch->ctx.ctxStage == 4)
            model = kCharAdornModelHandAlt;
        if (victim && ch->ctx.ctxTarget) {
            const CharTypePassData* attacker = CharType_GetPassData(ch->ctx.ctxTarget);
            if (attacker && attacker->specialMoveKind == 4 && s.kind4Loaded)
                model = kCharAdornModelHandAlt;
        }
        CharAdorn_handItem(ch, model);
    }
    if (GameObject* rider = ch->rider) {
        const int16_t anim = rider->ctx.ctxAnim;
        // The test for anim >= 0 is needed because unset rideAnims are -1 and would otherwise
        // match a rider with no context animation.
        if (anim >= 0 && (anim == s.rideAnims[0] || anim == s.rideAnims[1]))
            CharAdorn_handItem(rider, -1);
    }
    // 11. Carried objects, the balloon, the held models.
    if ((ch->stateFlags1 & kCharPassState1HeavyCarry) || CharAdorn_in(ch, CharContextId_SuperCarry))
        Char_DrawCarriedObject(ch);
    else if (CharAdorn_in(ch, CharContextId_Whip))
        Whip_Draw(ch);
    if (CharAdorn_in(ch, CharContextId_Ballooning))
        Char_DrawBalloon(ch, mirror);
    Char_DrawHeldModels(ch, mirror);
    // Closes the stretch opened before step 3. The steps from here on run with the caller's probe
    // lighting.
    QoRndrSetProbeLighting(probe);
    // 12. Attached effects.
    for (int32_t i = 0; i < 4; ++i) {
        // A slot whose timer has run out has its handle reset to -1, so an old handle is not
        // carried into the next effect. A running slot passes its handle by address to the update.
        if (ch->effectSlotTimers[i] <= 0.0f)
            ch->effectSlotHandles[i] = -1;
        else
            Char_UpdateAttachedVfx(ch, &ch->effectSlotHandles[i]);
    }
    // 13. The backpack, shown one frame per request.
    if (ch->stateFlags1 & kCharPassState1Backpack) {
        const SuitRecord* custom = static_cast<const SuitRecord*>(ch->custom);
        const QoHSpecial* pack = WorldInfo_GetSpecial(WorldInfo_Current, Backpack_FindSpecial(ch));
        // A character without a custom record shows the pack, while one with a record needs its
        // 0x4 flag. Locator 11 is drawn in either case, locator 10 only when the head has a size
        // above 0.
        if (pack && (!custom || (custom->flags & 0x4))) {
            if (ch->headModelSize > 0.0f)
                DrawCharacterHeldModel(WorldInfo_Current, ch, -1, pack, 10, -1, ch->locators,
                                       mirror, nullptr, nullptr, 1.0f, 1.0f, 0, nullptr, nullptr);
            DrawCharacterHeldModel(WorldInfo_Current, ch, -1, pack, 11, -1, ch->locators, mirror,
                                   nullptr, nullptr, 1.0f, 1.0f, 0, nullptr, nullptr);
        }
        // The request is dropped even when no pack was found or allowed, so it has to be set again
        // for each frame that should show one.
        ch->stateFlags1 &= ~kCharPassState1Backpack;
    }
    // 14. The blob, outside the stub pair.
    if (ch->effectValues[0] > 0.0f || ch->effectValues[1] > 0.0f) {
        QoRndrStubReset();
        Char_DrawLocatorBlob(ch, mirror);
        QoRndrStubSet(0);
    }
    // 15.
    CharAdorn_rings(ch);
    // 16.
    if (ch->drawnLastFrame && pass && pass->hasParts && ch->partsValue > 0.0f)
        Char_DrawLocatorParts(ch, mirror);
    // 17. Build-it and the detonators.
    if (CharAdorn_in(ch, CharContextId_BuildIt)) {
        BuildIt_DrawCarriedPiece(ch, mirror ? 1 : 0);
    } else if (CharAdorn_in(ch, CharContextId_PlaceDetonator)) {
        // Placing draws both detonator parts with flags 0 and only in stage 0, while picking up
        // uses kGrownPartShrink and needs a stage above 0. Both need a valid context animation,
        // since the parts' size follows it.
        if (ch->ctx.ctxStage == 0 && (ch->stateFlags2 & kCharState2Posed) && ch->ctx.ctxAnim >= 0) {
            const int32_t hand = Char_HandItemLocator(ch);
            Char_DrawAnimGrownPart(ch, mirror, hand, kCharModelDetonator, 0);
            Char_DrawAnimGrownPart(ch, mirror, hand, kCharAdornModelDetonatorB, 0);
        }
    } else if (CharAdorn_in(ch, CharContextId_PickUpDetonator)) {
        if (ch->ctx.ctxStage > 0 && ch->ctx.ctxAnim >= 0) {
            const int32_t hand = Char_HandItemLocator(ch);
            Char_DrawAnimGrownPart(ch, mirror, hand, kCharModelDetonator, kGrownPartShrink);
            Char_DrawAnimGrownPart(ch, mirror, hand, kCharAdornModelDetonatorB, kGrownPartShrink);
        }
    }
    // 18.
    if (level && (level->flags2 & kLevelFlag2BuiltByBuilder))
        Builder_DrawCharacter(ch);
    // 19.
    if (ch->stateFlags1 & kCharPassState1PowerUp)
        CharAdorn_powerUp(ch);
    // 20. The grapple gun.
    if (CharAdorn_in(ch, CharContextId_Grapple) ||
        CharAdorn_in(ch, CharContextId_GrappleBoomerang) ||
        CharAdorn_in(ch, CharContextId_GrappleCatch)) {
        // A grapple something carries about (its state byte's bit 0) holds
        // the gun back.
        if (!(GizGrapple_StateByte(static_cast<const GIZMO*>(ch->ctx.ctxObject)) & 1)) {
            GizmoGrapple_DrawCharacterRope(ch, nullptr);
            const int32_t locator = data ? CharAdorn_locator(data->grappleGunLocator) : -1;
            // While the gun-out animation plays the gun is sized by that animation; at other times
            // it is drawn at full size. The test for a negative animation keeps "no animation"
            // from matching an unset grappleGunOutAnim of -1.
            if (ch->ctx.ctxAnim < 0 || ch->ctx.ctxAnim != s.grappleGunOutAnim)
                CharAdorn_drawAt(ch, kCharAdornModelGrapple, locator, nullptr, nullptr, 1.0f, 1.0f);
            else
                Char_DrawAnimGrownPart(ch, mirror, locator, kCharAdornModelGrapple, 0);
        }
    }
    // 21.
    if (ch->torpedoStock && *static_cast<const uint8_t*>(ch->torpedoStock))
        Torpedo_DrawStock(ch);
    // 22. Character effects and the number label.
    const SuitRecord* custom = static_cast<const SuitRecord*>(ch->custom);
    // Flag 0x80 of the custom record governs both effects and label. With no record there are
    // effects but no label, with the flag set there are both (the label only once posed), and with
    // the flag clear there is neither.
    if (!custom || (custom->flags & 0x80))
        CharEffects_DrawCharacter(ch);
    if (custom && (custom->flags & 0x80) && (ch->stateFlags2 & kCharState2Posed))
        CharAdorn_label(ch);
    // 23. Frozen.
    if (CharContextId_Frozen != -1 &&
        (CharAdorn_in(ch, CharContextId_Frozen) || (ch->controlFlags2 & kCharControl2Frozen)))
        CharAdorn_frozen(ch);
    // 24.
    if (CharAdorn_in(ch, CharContextId_ElectricZap))
        ElectricHand_DrawModel(ch);
    // 25.
    if (GameVariant == kGameVariantFenn) {
        // The state timer is advanced from the draw in this variant, so it moves once for each
        // Char_DrawExtras call that gets past the first check.
        StateTimer_DebugText(ch);
        StateTimer_Update(ch);
    }
    // 26. The frozen-flag marker.
    if (WorldInfo_GetSpecial(WorldInfo_Current, s.frozenFlagSpecial) && ch->frozenFlag &&
        !(ch->moveFlags5 & kCharPassMove5NoFrozenFlag)) {
        // The level special is only tested for presence; what is drawn is model 340, centred over
        // the character and 0.1 above its top point.
        const QoVec at = {ch->pos.x, ch->topPoint.y + 0.1f, ch->pos.z};
        Model_DrawAt(WorldInfo_Current, kCharAdornModelFrozenFlag, &at, 0, s.spinAngle, 0, 1.0f,
                     1.0f, 1.0f, 0);
    }
    // 27. Game variant 3's marker.
    if (GameVariant == kGameVariantArcade && Char_MarkerTest(ch) && !ch->inactive &&
        !CharAdorn_in(ch, CharContextId_Doomed) && !CharAdorn_in(ch, CharContextId_DieAir) &&
        CharAdorn_MarkerMatches(s.markerCondition)) {
        // The alpha is cut down to a whole number here, not rounded as in the label. Pulse -1
        // gives 0.6 * 128 = 76.8, so 76, and pulse 1 gives 128.
        const uint32_t alpha = uint32_t((s.pulseValue * 0.2f + 0.8f) * 128.0f);
        Char_DrawMarkerText(ch, "?", alpha << 24 | 0xDC00C8u, 4, 2.0f, -0.085f);
    }
}

void CharAdornResetForTests() {
    // Puts every setting back to its default, so ids return to -1 and the keyFrame callback to
    // null. Values set up before this call have to be set again.
    CharAdorn_Settings = CharAdornSettings{};
    CharAdorn_Counters = CharAdornCounters{};
}
