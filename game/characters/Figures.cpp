#include "game/characters/Figures.h"
#include "game/characters/CharLighting.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qorndrpass.h"
#include "davade/qo3d/qorndrstub.h"
#include "davade/qo3d/qorndrswitch.h"
#include "davade/qo3d/qoview.h"
#include "dovidaz/Effects/LightSwitch.h"
#include "dovidaz/charsys/CharInst.h"
#include "game/characters/CharAddons.h"
#include "game/characters/CharAdornSeams.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharOrient.h"
#include "game/characters/CharShow.h"
#include "game/characters/CustomiserEditor.h"
#include "game/characters/GameObjects.h"
#include "game/characters/Trailer.h"
#include "game/characters/WhipTether.h"
#include "game/characters/gameobject.h"
#include "game/flow/AreaLoad.h"

constinit CharPassSwitches CharPass_Switches = {};
constinit CharTypePassData CharType_PassData[kCharTypePassDataCount] = {};
constinit CharPassCounters CharPass_Counters = {};

CharTypePassData* CharType_GetPassData(const GameObject* ch) {
    if (!ch || ch->typeIndex < 0 || ch->typeIndex >= kCharTypePassDataCount)
        return nullptr;
    return &CharType_PassData[ch->typeIndex];
}

namespace {

// Kept out of sight by its script: its invisibility mode says it is not
// drawn, or its don't-draw frames last.
bool Figures_scriptHidden(const GameObject* ch) {
    return ch->invisibleMode >= 2.0f || ch->dontDrawFrames > 0;
}

}  // namespace

// ---- The pose pass ----------------------------------------------------------------

void Chars_PoseAll() {
    for (int32_t i = 0; GameObjects && i < NumGameObjects; ++i) {
        GameObject* ch = &GameObjects[i];
        // 1. Undrawn characters cost nothing, nor those not drawn last frame
        // unless they ask to be posed anyway. The flag then starts over for
        // this frame's draws.
        const uint8_t drawnLast = ch->drawnLastFrame;
        ch->drawnLastFrame = 0;
        if (ch->dontDrawFrames > 0)
            --ch->dontDrawFrames;
        if ((ch->modeFlags & kCharModeNotDrawn) ||
            (!(ch->moveFlags3 & kCharPassMove3PoseAlways) && !drawnLast))
            continue;
        // 2, 3. The pose, and the layers the instance now shows.
        Char_DrawAttached(ch->model, &ch->anim, &ch->world, ch->locators, ch, ch->layerMask);
        if (ch->anim.instance)
            ch->layerMask = ch->anim.instance->layerMask;
        // 4.
        ch->stateFlags2 |= kCharState2Posed;
        ch->locatorsPosed = 1;
        ++CharPass_Counters.posed;
        // 5, 6. The type's hook and the rider.
        const CharTypePassData* pass = CharType_GetPassData(ch);
        if (!CharPass_Switches.poseHooksOff && pass && pass->poseHook)
            pass->poseHook(ch);
        Char_DrawRider(ch, 0);
    }
}

// ---- The draw pass ----------------------------------------------------------------

void Chars_DrawWithCamera() {
    // The draw distance culls the characters and nothing else: the copy
    // made current keeps the camera's matrices, so the characters are drawn
    // with the projection (and so the depths) of the scene around them, and
    // only the copy's far clip, its planes and the far distance of the
    // culling record are held to the distance. Nothing of the view (its
    // camera matrix, its lights, the render state's camera) changes.
    static QoCamera charPoseLimited;
    QoCamera* const saved = QoCameraCurrent;
    const QoCullingRecord savedCulling = QoCulling;
    const float distance = Area_IsVehicle ? kCharDrawDistanceVehicle : kCharDrawDistance;
    charPoseLimited = *saved;
    if (charPoseLimited.farclip > distance)
        charPoseLimited.farclip = distance;
    QoCameraUpdatePlanes(&charPoseLimited);
    QoCameraCurrent = &charPoseLimited;
    if (QoCulling.farZ > charPoseLimited.farclip)
        QoCulling.farZ = charPoseLimited.farclip;
    Chars_DrawAll();
    QoCameraCurrent = saved;
    QoCulling = savedCulling;
}

void Chars_DrawAll() {
    CharPass_Counters.drawFarClip = QoCameraCurrent->farclip;
    QoRndrStubSet(0);
    Lighting_SetDrawSwitch(0);
    for (int32_t i = 0; GameObjects && i < NumGameObjects; ++i) {
        GameObject* ch = &GameObjects[i];
        if (ch->modeFlags & kCharModeNotDrawn) {
            // A character taken over shows through its rider.
            if (Char_InContext(ch->ctx.contextId, CharContextId_BeenTakenOver) && ch->rider)
                ch->drawnLastFrame = ch->rider->drawnLastFrame;
            continue;
        }
        if (Figures_scriptHidden(ch))
            continue;
        const CharTypePassData* pass = CharType_GetPassData(ch);
        const uint8_t drawPass = pass ? pass->drawPass : 0;
        if ((drawPass == 2 && CharPass_Switches.secondPass) ||
            (drawPass == 1 && !CharPass_Switches.secondPass))
            continue;
        Char_Draw(ch);
        if (ch->drawnLastFrame && ch->rider && !ch->rider->drawnLastFrame)
            ch->rider->drawnLastFrame = 1;
    }
    QoRndrStubReset();
    Lighting_SetDrawSwitch(1);
}

void Char_Draw(GameObject* ch) {
    if (!ch)
        return;
    // 1, 2. Carried on another's locator; the customiser's editor.
    if (ch->attachedTo && ch->attachMode != 1)
        Char_AlignToCarrier(ch, ch->attachedTo);
    // A trailer's skeleton is put on its body's hitch.
    if (ch->linkRole == kLinkRoleTrailer)
        Trailer_SnapToHitch(ch, ch->padSource);
    if (ch->customiserEditor)
        static_cast<const CustomiserEditor*>(ch->customiserEditor)->Draw();
    // 3. The model, in the light of its position.
    Lighting_ApplyCharacter(ch);
    const QoMtx* shadow = (ch->moveFlags2 & kCharMove2ShadowValid) ? &ch->shadowMtx : nullptr;
    const QoMtx* mirror = ch->reflectVisible ? &ch->reflectMtx : nullptr;
    int32_t drawn = 0;
    if ((ch->moveFlags5 & kCharPassMove5Instance) || ch->fadeValue != 0.0f) {
        if (ch->fadeValue != kCharFadeHidden) {
            const float tint = 0.15f + 0.85f * (1.0f - ch->fadeValue);
            CharPass_Counters.lastTint = tint;
            QoRndrEnableTint(1, tint);
            drawn = Char_DrawInstance(ch->model, &ch->anim, &ch->world, shadow, mirror,
                                      ch->locators, ch);
            QoRndrEnableTint(0, tint);
        }
    } else {
        drawn = Char_DrawModel(ch->model, &ch->anim, &ch->world, shadow, mirror, ch);
    }
    // 4-7.
    ch->drawnLastFrame |= drawn ? 1 : 0;
    if (drawn)
        ++CharPass_Counters.drawn;
    if (ch->drawnLastFrame)
        Char_DrawExtras(ch);
    if (ch->tetherFlags & kTetherFlagTethered)
        Tether_Draw(ch);
    if (ch->drawnLastFrame)
        ch->moveFlags2 |= kCharPassMove2Drawn;
}

void CharPoseResetForTests() {
    CharPass_Switches = CharPassSwitches{};
    for (CharTypePassData& entry : CharType_PassData)
        entry = CharTypePassData{};
    CharPass_Counters = CharPassCounters{};
}
