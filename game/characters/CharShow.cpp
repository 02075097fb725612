/*
 * Submits character instances for drawing and queues the blob shadows under them. Each draw call
 * takes the instance from the animation player and gives up with 0 when there is no instance or
 * matrix. The model and instance draws share one submit step that runs the hooks around the
 * renderer state, and they add a shadow only if that step reports a draw; the attached draw just
 * poses the instance into locator matrices. Settings, hooks and counters are globals shared by all
 * of these paths.
 */
#include "game/characters/CharShow.h"

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qosprite.h"
#include "davade/qocore/qodrawlight.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/charsys/CharInst.h"
#include "dovidaz/charsys/SkinCalls.h"
#include "game/characters/CharAnimPlayer.h"
#include "game/characters/CharModels.h"
#include "game/characters/CharOrient.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CoopDrop.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/levels/leveldata.h"
#include "game/vehicles/MountHooks.h"

// Start values: shadows on, not a vehicle level, light height 0, and an empty ground mask, so no
// ground kind forbids shadows.
constinit CharShowSettings CharShow_Settings = {1, 0, 0.0f, 0};
constinit CharShowHooks CharShow_Hooks = {};
constinit CharShowCounters CharShow_Counters = {};

namespace {

constexpr uint32_t kCharShowKindSelfLit = 0x10000;  // the type's kind flags
constexpr uint32_t kCharShowMove3NoShadow = 0x1;
constexpr uint8_t kCharShowTypeAlphaLevel = 255;
constexpr float kCharShowShadowSizeThird = 99.0f;
constexpr uint32_t kCharShowLightColour = 0x17000000u;
constexpr float kCharShowLightPointX = 65536.0f;
constexpr float kCharShowVehicleRange = 150.0f;
constexpr float kCharShowRange = 30.0f;

// The rotation rows of the character's aligned object, when it follows one.
void CharShow_align(GameObject* ch, QoMtx* matrix) {
    BodyObject* obj = Char_AlignedObject(ch);
    if (!obj)
        return;
    // The object's matrix must be brought up to date from its body before its rows are read, or
    // the character would take an old rotation. Only the 3x3 part is copied, so the caller's
    // position in row 3 stays.
    ObjMtx_SyncFromBody(obj);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            matrix->m[r][c] = obj->matrix.m[r][c];
}

// Steps 4 of the model draws: the type's draw hook, probe lighting off, the
// pre-draw hook and the instance draw.
int32_t CharShow_submit(CharInst* inst, const QoMtx* matrix, const QoMtx* mirrorMtx,
                        GameObject* ch) {
    if (ch && CharShow_Hooks.selectTypeHook)
        CharShow_Hooks.selectTypeHook(ch->typeIndex);
    // The call hands back the previous setting, which is restored after the draw so that later
    // draws keep their probe lighting.
    const int32_t probe = QoRndrSetProbeLighting(0);
    // Unlike the type hook, this one also runs without a character, so an installed hook must
    // accept null.
    if (CharShow_Hooks.preDraw)
        CharShow_Hooks.preDraw(ch);
    const int32_t drawn = CharInst_Draw(inst, matrix, mirrorMtx);
    QoRndrSetProbeLighting(probe);
    return drawn;
}

// The draw light for a self-lit character drawn with a mirror; returns
// whether it was set.
bool CharShow_light(GameObject* ch, const QoMtx* mirrorMtx) {
    if (!ch || !(CharType_KindFlags(ch->type) & kCharShowKindSelfLit) || !mirrorMtx)
        return false;
    // A true result obliges the caller to set the null light again after drawing.
    Char_SetDrawLight(ch);
    return true;
}

}  // namespace

int32_t Char_AddBlobShadow(GameObject* ch, const QoMtx* shadowMtx) {
    if (!ch || !shadowMtx || (ch->moveFlags3 & kCharShowMove3NoShadow) ||
        (CharType_KindFlags(ch->type) & kCharShowKindSelfLit))
        return 0;
    const WorldInfo* world = WorldInfo_Current;
    const LevelData* level = world ? world->level : nullptr;
    const uint8_t levelAlpha = level ? level->blobShadowAlpha : 0;
    // The two fade factors; a record fresh from its reset (0 faded) is drawn
    // plainly.
    const float fade0 = 1.0f - ch->shadowFadeOut[0];
    const float fade1 = 1.0f - ch->shadowFadeOut[1];
    // Written as negated comparisons so that a NaN fade also ends here, as does a fade-out of 1 or
    // more.
    if (levelAlpha == 0 || !(fade0 > 0.0f) || !(fade1 > 0.0f) || !CharShow_Settings.blobShadowsOn)
        return 0;
    // The range test comes first because shifting a 32-bit value by 32 or more is undefined; kinds
    // from 32 up therefore can't be forbidden by the mask.
    if (ch->groundKind < 32 && (CharShow_Settings.noShadowGround & (1u << ch->groundKind)))
        return 0;
    const CharTypeData* data = CharType_Data(ch->type);
    uint8_t alpha = data ? data->blobShadowAlpha : kCharShowTypeAlphaLevel;
    // 255 in the type's data means "use the level's alpha", so a type can't ask for a fully opaque
    // shadow by itself.
    if (alpha == kCharShowTypeAlphaLevel)
        alpha = levelAlpha;
    float size = data ? data->blobShadowSize : 0.0f;
    // A size of 99 or more is a marker, not a measure: the character's own third type size
    // replaces it before scaling.
    if (size >= kCharShowShadowSizeThird)
        size = ch->typeSizes[2];
    size *= Char_DropScale(ch) * ch->scale;
    // For example, alpha 200 with fade-outs 0.5 and 0.25 gives 200 x 0.5 x 0.75 = 75. A negative
    // fade-out makes its factor exceed 1, hence the cap before the narrowing cast.
    float faded = float(alpha) * fade0 * fade1;
    if (faded > 255.0f)
        faded = 255.0f;
    const QoVec point = {shadowMtx->m[3][0], shadowMtx->m[3][1], shadowMtx->m[3][2]};
    QoRndrAddSprite(&point, size, uint16_t(faded), ch->groundTilt[0], 0, ch->groundTilt[1]);
    ++CharShow_Counters.shadows;
    return 1;
}

int32_t Char_DrawModel(CharModel*, CharAnimPlayer* animPlayer, QoMtx* matrix,
                       const QoMtx* shadowMtx, const QoMtx* mirrorMtx, GameObject* ch) {
    CharInst* inst = animPlayer ? animPlayer->instance : nullptr;
    if (!inst || !matrix)
        return 0;
    ++CharShow_Counters.models;
    // The overlay model of some types belongs to a cheat this title does not
    // list, so it is never drawn here.
    if (ch)
        CharShow_align(ch, matrix);
    // Set before the submit, since the draw light has to be in place when the instance is drawn.
    const bool lit = CharShow_light(ch, mirrorMtx);
    const int32_t drawn = CharShow_submit(inst, matrix, mirrorMtx, ch);
    if (drawn)
        Char_AddBlobShadow(ch, shadowMtx);
    if (lit)
        Char_SetDrawLight(nullptr);
    return drawn;
}

int32_t Char_DrawAttached(CharModel*, CharAnimPlayer* animPlayer, QoMtx* matrix,
                          QoMtx* locatorMatrices, GameObject* ch, uint32_t layerMask) {
    CharInst* inst = animPlayer ? animPlayer->instance : nullptr;
    if (!inst || !matrix)
        return 0;
    if (ch) {
        CharShow_align(ch, matrix);
        // Runs after the alignment, which would otherwise overwrite the rotation rows the vehicle
        // adjustment may have changed.
        if (ch->moveFlags5 & kCharMove5VehicleMatrix)
            Vehicle_AdjustMatrix(ch, matrix);
        ch->stateFlags2 |= kCharState2Posed;
    }
    ++CharShow_Counters.attached;
    return CharInst_DrawWithMask(inst, matrix, locatorMatrices, layerMask, kGameObjectLocators);
}

int32_t Char_DrawInstance(CharModel* model, CharAnimPlayer* animPlayer, QoMtx* matrix,
                          const QoMtx* shadowMtx, const QoMtx* mirrorMtx, QoMtx* locatorOut,
                          GameObject* ch) {
    CharInst* inst = animPlayer ? animPlayer->instance : nullptr;
    if (!inst || !matrix)
        return 0;
    ++CharShow_Counters.instances;
    // Raised only around the submit, so the hooks can tell this path from the others; it is
    // cleared below whether or not the instance was drawn.
    if (ch)
        ch->modeFlags |= kCharModeInstance;
    const int32_t drawn = CharShow_submit(inst, matrix, mirrorMtx, ch);
    if (drawn) {
        Char_AddBlobShadow(ch, shadowMtx);
    } else if (ch && locatorOut && !ch->locatorsPosed) {
        // Not drawn: the locators still stand in about the body's middle, so
        // what is held or carried is placed sensibly.
        QoMtx fill = ch->world;
        fill.m[3][0] = ch->centre.x;
        // With bottom offset 0, height 2 and draw scale 1, the locators land 1 unit below the
        // centre.
        fill.m[3][1] = ch->centre.y - (ch->bottomOffset + ch->height) * ch->drawScale * 0.5f;
        fill.m[3][2] = ch->centre.z;
        // Entries for locators the model lacks keep whatever the caller had in them.
        for (int32_t i = 0; i < kGameObjectLocators; ++i)
            if (CharModel_HasLocator(model, i))
                locatorOut[i] = fill;
        ++CharShow_Counters.locatorFills;
    }
    if (ch) {
        ch->modeFlags &= ~kCharModeInstance;
        // The bounding sphere: about the body's middle, wide enough for its
        // collision radius and half its height.
        const float half = 0.5f * (ch->topOffset - ch->bottomOffset);
        // With top 1.5, bottom -0.5, radius 0.4 and scale 2, half is 1: the centre lies 2 x (-0.5
        // + 1) = 1 above the matrix position and the radius is 2 x 1 = 2. This is refreshed for
        // undrawn characters too, so a culled one is tested next time at its present place.
        ch->boundCentre = {matrix->m[3][0], matrix->m[3][1] + ch->scale * (ch->bottomOffset + half),
                           matrix->m[3][2]};
        ch->boundRadius = (ch->radius > half ? ch->radius : half) * ch->scale;
    }
    return drawn;
}

void Char_SetDrawLight(const GameObject* ch) {
    const float range = CharShow_Settings.vehicleLevel ? kCharShowVehicleRange : kCharShowRange;
    if (!ch) {
        QoSetDrawLight(0.0f, -0.25f * CharShow_Settings.lightHeight, 0.0f, kCharShowLightColour,
                       range, range);
        return;
    }
    QoSetDrawLight(kCharShowLightPointX, ch->centre.y, ch->groundY - 0.1f, kCharShowLightColour,
                   range, range);
}

void CharShowResetForTests() {
    // Must match the initialisers at the top, as an empty record would leave blob shadows switched
    // off.
    CharShow_Settings = {1, 0, 0.0f, 0};
    CharShow_Hooks = {};
    CharShow_Counters = {};
}
