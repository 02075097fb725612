/*
 * Builds placement matrices for specials, held models and screen models, and sends most of the
 * draws through the GameDraw table. Held-model calls first take the one-shot options, then find
 * the model through the character or the pending record, build the matrix from locators, and draw
 * it with an optional mirrored copy. Screen draws share one helper that scales, rotates and places
 * the model before the camera matrix is applied. The animation functions write into the special's
 * own track, so a change there lasts beyond the call. Matrices keep their translation in row 3.
 */
#include "game/maths/gamedraw.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qoprimshape.h"
#include "davade/qo3d/qoribbon.h"
#include "davade/qo3d/qorndrswitch.h"
#include "davade/qo3d/qoscenedraw.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/charsys/CharInst.h"
#include "game/characters/CharModels.h"
#include "game/characters/CharRecords.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameTopLevel.h"
#include "game/flow/gameflow.h"
#include "game/levels/leveldata.h"
#include "game/maths/gamemtx.h"

#include <cmath>

namespace {

// Compared for exact equality, so a height that means "none" has to be this very value, not one
// merely as large.
constexpr float kGameDrawNoHeight = 2000000.0f;
constexpr float kGameDrawLastFrame = 1e9f;
constexpr HeldModelPendingRecord kGameDrawNoPending = {-1, 0, nullptr, 0, kGameDrawNoHeight};

// QoSpecialDrawPrev takes the previous matrix before the current one, the reverse of this
// function's own order.
int32_t GameDraw_engineSpecial(const QoHSpecial* special, const QoMtx* matrix,
                               const QoMtx* previous) {
    if (previous)
        return QoSpecialDrawPrev(special, previous, matrix);
    return QoSpecialDraw(special, matrix, 0);
}

int32_t GameDraw_engineRibbon(const QoVec4* points, int32_t n, int32_t subdivisions,
                              float startWidth, float endWidth, float textureLength,
                              QoMaterial* material, uint32_t colour, float maxLength,
                              float taperLength, float vSkew) {
    QoPrimRibbonView(points, n, subdivisions, startWidth, endWidth, textureLength, material, colour,
                     maxLength, taperLength, vSkew);
    return 1;
}

// Takes the placement's translation alone; its rotation and scale are dropped. A null placement
// leaves the matrix as it was.
void GameDraw_addTranslation(QoMtx* out, const QoMtx* placement) {
    if (!placement)
        return;
    out->m[3][0] += placement->m[3][0];
    out->m[3][1] += placement->m[3][1];
    out->m[3][2] += placement->m[3][2];
}

void GameDraw_normaliseRow(QoMtx* m, int32_t row) {
    float* r = m->m[row];
    const float length = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
    // A zero row has no direction and would divide by zero, so it stays as it is. A row of (0, 3,
    // 4) has length 5 and becomes (0, 0.6, 0.8).
    if (length <= 0.0f)
        return;
    r[0] /= length;
    r[1] /= length;
    r[2] /= length;
}

// The level's reflection height (the no-height marker without a level).
float GameDraw_levelReflectionHeight(const WorldInfo* w) {
    if (!w)
        w = WorldInfo_Current;
    return w && w->level ? w->level->reflectionHeight : kGameDrawNoHeight;
}

// Copies the options and clears them in one step. Callers do this before their first early return,
// so options set for a call that draws nothing cannot leak into the next one.
HeldModelOptionsRecord GameDraw_takeOptions() {
    const HeldModelOptionsRecord options = HeldModelOptions;
    HeldModelOptions = {};
    return options;
}

// The model, reflection axis and height of a held-model call: the
// character's, else the pending ones. False when neither is there.
bool GameDraw_heldSource(const GameObject* c, CharModel** model, int32_t* kind, int32_t* axis,
                         float* height) {
    // A character takes precedence and the pending record is not read. On a false return the
    // outputs keep the values the caller gave them.
    if (c) {
        *model = c->model;
        *kind = 0;
        *axis = c->reflectAxis;
        *height = c->reflectHeight;
        return true;
    }
    if (!HeldModelPending.set)
        return false;
    *model = HeldModelPending.model;
    *kind = HeldModelPending.kind;
    *axis = HeldModelPending.reflectAxis;
    *height = HeldModelPending.reflectHeight;
    return true;
}

// The scale, Euler rotation and screen placement of a model drawn at a screen
// position, in world space. False when every scale is 0.
bool GameDraw_screenMtx(float x, float y, float z, float sx, float sy, float sz, int ax, int ay,
                        int az, int order, QoMtx* out) {
    // One or two zero scales still pass; the test rejects a model with no extent on any axis.
    if (sx == 0.0f && sy == 0.0f && sz == 0.0f)
        return false;
    const QoVec scale = {sx, sy, sz};
    QoMtxSetScale(out, &scale);
    MtxRotateEuler16(out, order, ax, ay, az);
    // The translation is written after scale and rotation so that neither affects it, and before
    // the camera product, which carries the whole placement from camera space to world space.
    out->m[3][0] = x * HudViewSettings.screenX;
    out->m[3][1] = y * HudViewSettings.screenY;
    out->m[3][2] = z;
    QoMtxMulD3DX(out, out, &QoCameraCurrent->mtx);
    return true;
}

bool GameDraw_exists(const QoHSpecial* h) { return h && QoSpecialExists(h); }

}  // namespace

// The entries are matched by position, so their order must follow the fields of GameDrawCalls.
// Several fields share a signature, and swapping two of those would still compile.
constexpr GameDrawCalls kGameDrawEngine = {
    GameDraw_engineSpecial, QoRndrDrawInstanceFaded, QoRndrBeginReflection, QoRndrEndReflection,
    QoRndrEnableTint,       QoPrimTexRect,           GameDraw_engineRibbon, QoPrimStripMtx,
    QoPrimDrawVerts,        QoRndrSetTintColour};
// constinit fills the table before any dynamic initialiser runs, so static constructors elsewhere
// can already draw through it.
constinit GameDrawCalls GameDraw = kGameDrawEngine;
constinit HeldModelOptionsRecord HeldModelOptions = {};
constinit HeldModelPendingRecord HeldModelPending = kGameDrawNoPending;

const QoHSpecial* GameDraw_Special(const WorldInfo* w, int32_t index, const QoHSpecial* h) {
    // The handle counts for index -1 alone; with any other index it is ignored, even when the
    // table has no such entry.
    if (index == -1)
        return GameDraw_exists(h) ? h : nullptr;
    return WorldInfo_GetSpecial(w, index);
}

void GetModelInstanceMtx(const QoHSpecial* h, float time, QoMtx* out, int addPlacement) {
    if (!h || !out)
        return;
    const QoSceneTrack* track = QoSpecialGetAnimTrack(h);
    // A failed evaluation falls through to the placement below, so out is filled either way.
    if (track && QoSceneAnimEval(h->scene, track->animIndex, time, out)) {
        if (addPlacement)
            GameDraw_addTranslation(out, QoSpecialGetPlacementMtx(h));
        return;
    }
    // Without an animation the whole placement is copied, rotation and scale included, whereas the
    // animated path adds just its translation.
    const QoMtx* placement = addPlacement ? QoSpecialGetPlacementMtx(h) : nullptr;
    if (placement)
        *out = *placement;
    else
        QoMtxSetIdentity(out);
}

void SpecialSetAnimTime(const QoHSpecial* h, float time) {
    QoSceneTrack* track = QoSpecialGetAnimTrack(h);
    if (!track || track->time == time)
        return;
    // The track's matrix is the scene's matrix of that animation: the draw
    // reads it through the instance's animation record.
    if (!QoSceneAnimEval(h->scene, track->animIndex, time, &track->mtx))
        return;
    // The time is stored after a successful evaluation. Had it been stored first, a failed one
    // would look up to date and the next call with the same time would skip it.
    track->time = time;
    GameDraw_addTranslation(&track->mtx, QoSpecialGetPlacementMtx(h));
    QoSpecialUpdateBounds(h);
}

// Evaluates into a local matrix and copies it to the track on success, so a frame out of range or
// a failed evaluation leaves both the matrix and the time untouched.
void SpecialSetAnimFrame(const QoHSpecial* h, float frame) {
    QoSceneTrack* track = QoSpecialGetAnimTrack(h);
    if (!track)
        return;
    const float length = QoSpecialGetAnimLength(h);
    if (frame == kGameDrawLastFrame)
        frame = length;
    // Written as a negated range so that a NaN frame is rejected too. With a length of 30, frames
    // 0.5 and 31 change nothing, while the 1e9 marker has already become 30.
    if (!(frame >= 1.0f && frame <= length))
        return;
    QoMtx m;
    if (!QoSceneAnimEval(h->scene, track->animIndex, frame, &m))
        return;
    GameDraw_addTranslation(&m, QoSpecialGetPlacementMtx(h));
    track->mtx = m;
    track->time = frame;
}

float SpecialGetAnimProgress(const QoHSpecial* h) {
    const QoSceneTrack* track = QoSpecialGetAnimTrack(h);
    if (!track)
        return 0.0f;
    // A clip of one frame (or none) has no span to be part of.
    const float span = QoSpecialGetAnimLength(h) - 1.0f;
    if (!(span > 0.0f))
        return 0.0f;
    // Frames count from 1, so frame 16 of 31 gives 15 / 30 = 0.5. The clamp covers a track time
    // outside the clip, such as 0.
    return std::fmin(std::fmax((track->time - 1.0f) / span, 0.0f), 1.0f);
}

// Works in a fixed order: locator A, midpoint with B, Z rotation, model-space offset, parent
// rotation, the other offset, scale. Each step builds on the matrix left by the one before, so
// reordering them moves or turns the model. out must not be one of the locators, because they are
// read again after out has been written.
void BuildHeldModelMtx(const CharModel* m, int translationOnly, int normaliseAxes, int rotZ, int,
                       int locA, int locB, const QoMtx* locators, const QoMtx* parentRot,
                       const QoVec* offset, float scale, int offsetInModelSpace, QoMtx* out) {
    if (!m || !out || !locators || !CharModel_HasLocator(m, locA))
        return;
    const QoMtx& a = locators[locA];
    if (translationOnly) {
        QoMtxSetIdentity(out);
        out->m[3][0] = a.m[3][0];
        out->m[3][1] = a.m[3][1];
        out->m[3][2] = a.m[3][2];
    } else {
        *out = a;
        if (normaliseAxes)
            for (int32_t row = 0; row < 3; ++row)
                GameDraw_normaliseRow(out, row);
    }
    if (CharModel_HasLocator(m, locB)) {
        const QoMtx& b = locators[locB];
        if (!translationOnly) {
            QoMtx rotA = *out;
            QoMtx rotB = b;
            // The translations are cleared so that the halfway blend works on the axes alone; the
            // position is averaged separately below.
            rotA.m[3][0] = rotA.m[3][1] = rotA.m[3][2] = 0.0f;
            rotB.m[3][0] = rotB.m[3][1] = rotB.m[3][2] = 0.0f;
            MtxSlerpRot(out, &rotA, &rotB, 0.5f);
        }
        // The midpoint replaces whatever translation out holds: heights 1 and 3 give 2. This also
        // runs with translationOnly, where the axes stay identity.
        for (int32_t k = 0; k < 3; ++k)
            out->m[3][k] = (a.m[3][k] + b.m[3][k]) * 0.5f;
    }
    if (rotZ != 0)
        QoMtxPreRotateZ(out, rotZ);
    // Applied along the model's own axes, after the Z rotation, so that rotation turns the
    // direction of the offset as well.
    if (offset && offsetInModelSpace)
        QoMtxPreTranslate(out, offset);
    if (parentRot) {
        // The position is saved and put back so that the parent rotation turns the model in place
        // instead of swinging it about the origin.
        const float t[3] = {out->m[3][0], out->m[3][1], out->m[3][2]};
        QoMtxMul3x3(out, parentRot, out);
        out->m[3][0] = t[0];
        out->m[3][1] = t[1];
        out->m[3][2] = t[2];
    }
    if (offset && !offsetInModelSpace)
        QoMtxAddTrans(out, offset);
    // Scale comes last and touches the 3x3 part alone, so an offset of 2 still moves the model by
    // 2 at scale 0.5.
    if (scale != 1.0f)
        QoMtxScale3x3(out, scale);
}

void ComputeHeldModelMtx(const WorldInfo* w, GameObject* c, int specialIndex, const QoHSpecial* h,
                         int locA, int locB, const QoMtx* locators, const QoMtx* parentRot,
                         const QoVec* offset, float scale, int offsetInModelSpace, QoMtx* out) {
    const HeldModelOptionsRecord options = GameDraw_takeOptions();
    CharModel* model = nullptr;
    int32_t kind = 0, axis = 0;
    float height = kGameDrawNoHeight;
    if (!GameDraw_heldSource(c, &model, &kind, &axis, &height))
        return;
    // A call with a character leaves the pending record for a later call.
    if (!c)
        HeldModelPending = kGameDrawNoPending;
    if (!GameDraw_Special(w, specialIndex, h))
        return;
    BuildHeldModelMtx(model, options.translationOnly, options.normaliseAxes, options.rotZ, kind,
                      locA, locB, locators, parentRot, offset, scale, offsetInModelSpace, out);
}

int DrawCharacterHeldModel(const WorldInfo* w, GameObject* c, int specialIndex, const QoHSpecial* h,
                           int locA, int locB, const QoMtx* locators, int reflect,
                           const QoMtx* parentRot, const QoVec* offset, float alpha, float scale,
                           int offsetInModelSpace, QoMtx* out, const QoMtx* prevLocators) {
    const HeldModelOptionsRecord options = GameDraw_takeOptions();
    CharModel* model = nullptr;
    int32_t kind = 0, axis = 0;
    float height = kGameDrawNoHeight;
    const bool source = GameDraw_heldSource(c, &model, &kind, &axis, &height);
    // Cleared on every call, with or without a character; the model and its mirror values have
    // already been copied to locals.
    HeldModelPending = kGameDrawNoPending;
    if (!source)
        return 0;
    const QoHSpecial* special = GameDraw_Special(w, specialIndex, h);
    if (!special || !CharModel_HasLocator(model, locA) || !locators)
        return 0;

    QoMtx local;
    // The caller's matrix, when given, receives the placement and is also the one drawn from.
    QoMtx* matrix = out ? out : &local;
    BuildHeldModelMtx(model, options.translationOnly, options.normaliseAxes, options.rotZ, kind,
                      locA, locB, locators, parentRot, offset, scale, offsetInModelSpace, matrix);
    QoMtx previous;
    const QoMtx* second = nullptr;
    // The second matrix costs a full build, so it is made when the post effect flag is on. It uses
    // the same options, which is why they were copied to a local before being cleared.
    if (prevLocators && QoRndrGetPostEffectFlag()) {
        BuildHeldModelMtx(model, options.translationOnly, options.normaliseAxes, options.rotZ, kind,
                          locA, locB, prevLocators, parentRot, offset, scale, offsetInModelSpace,
                          &previous);
        second = &previous;
    }
    // alpha has an effect just for entries the fade table marks; the others go through the plain
    // draw.
    int result = SpecialFadeTable_Marks(specialIndex)
                     ? GameDraw.drawFaded(special, matrix, alpha, second)
                     : GameDraw.specialDraw(special, matrix, second);
    if (reflect) {
        QoMtx mirror;
        // Without a usable mirror the reflection pass is never opened and the first draw's result
        // stands. Otherwise the mirrored draw's result replaces it.
        if (MtxMirrorAxis(matrix, axis, height, GameDraw_levelReflectionHeight(w), &mirror)) {
            GameDraw.beginReflection(0);
            result = GameDraw.specialDraw(special, &mirror, nullptr);
            GameDraw.endReflection();
        }
    }
    return result;
}

int DrawCharModelMirrored(GameObject* c, int modelType, int locator, const QoMtx* locators,
                          const QoMtx* explicitMtx, int reflect, float tint, int options) {
    const WorldInfo* world = WorldInfo_Current;
    CharModel* model = CharModels_Get(world ? world->charModels : nullptr, modelType);
    const QoMtx* place = explicitMtx;
    // An explicit matrix wins, and the locator arguments are then not looked at.
    if (!place) {
        if (locator == -1 || !locators || !CharModel_HasLocator(model, locator))
            return 0;
        place = &locators[locator];
    }
    if (!model)
        return 0;
    QoMtx mirror;
    const QoMtx* second = nullptr;
    // The mirror needs a character with reflection enabled and a real height. When any of these
    // tests fails the model is still drawn, just without its second matrix.
    if (reflect && c && c->reflectEnabled && c->reflectHeight != kGameDrawNoHeight &&
        MtxMirrorAxis(place, c->reflectAxis, c->reflectHeight,
                      GameDraw_levelReflectionHeight(world), &mirror))
        second = &mirror;
    if (tint == 1.0f)
        return Char_DrawModel(model, options, place, nullptr, second, 0, nullptr);
    GameDraw.enableTint(1, tint);
    const int result = Char_DrawModelTinted(model, options, place, nullptr, second, 0, nullptr);
    // Switched off again straight after the draw, or the tint would carry over to whatever is
    // drawn next.
    GameDraw.enableTint(0, tint);
    return result;
}

int DrawSpecialTransformed(const WorldInfo* w, int specialIndex, const QoVec* pos, int ax, int ay,
                           int az, float sx, float sy, float sz, int order) {
    if (specialIndex == -1 || !w)
        return 1;
    const QoHSpecial* special = WorldInfo_GetSpecial(w, specialIndex);
    if (!special || (sx == 0.0f && sy == 0.0f && sz == 0.0f))
        return 0;
    QoMtx m;
    const QoVec scale = {sx, sy, sz};
    QoMtxSetScale(&m, &scale);
    MtxRotateEuler16(&m, order, ax, ay, az);
    // Without a position the model stays at the origin. The matrix is used as a world placement,
    // with no camera product as in the screen draws.
    if (pos) {
        m.m[3][0] = pos->x;
        m.m[3][1] = pos->y;
        m.m[3][2] = pos->z;
    }
    return GameDraw.specialDraw(special, &m, nullptr);
}

int DrawModelScreen(float x, float y, float z, float sx, float sy, float sz, int ax, int ay, int az,
                    const QoHSpecial* h, int order) {
    QoMtx m;
    if (GameDraw_exists(h) && GameDraw_screenMtx(x, y, z, sx, sy, sz, ax, ay, az, order, &m))
        GameDraw.specialDraw(h, &m, nullptr);
    // The result is 0 whether or not anything was drawn, so callers cannot tell from it.
    return 0;
}

int DrawModelScreenFaded(float x, float y, float z, float sx, float sy, float sz, int ax, int ay,
                         int az, const QoHSpecial* h, int order, float alpha, const float* colour) {
    QoMtx m;
    // The negated test turns away a NaN alpha along with zero and below.
    if (!(alpha > 0.0f) || !GameDraw_exists(h) ||
        !GameDraw_screenMtx(x, y, z, sx, sy, sz, ax, ay, az, order, &m))
        return 0;
    if (!colour || !GameDraw.tintColour) {
        // An alpha of 1 goes in as 0.999, while 0.4 passes unchanged.
        GameDraw.drawFaded(h, &m, std::fmin(alpha, 0.999f), nullptr);
        return 0;
    }
    // The tint in force before (a tinted pass around the call) comes back.
    const int32_t previousMode = QoRndrSwitches.tintMode;
    // Copied by value rather than kept as a pointer, so that setting the new tint cannot alter
    // what is put back.
    float previous[3];
    for (int32_t i = 0; i < 3; ++i)
        previous[i] = QoRndrSwitches.tintColour[i];
    GameDraw.tintColour(1, colour);
    GameDraw.drawFaded(h, &m, std::fmin(alpha, 0.999f), nullptr);
    // The mode is restored with the colour, so a tint that was off before the call is off again
    // after it.
    GameDraw.tintColour(previousMode, previous);
    return 0;
}

int DrawCharInstScreen(float x, float y, float z, float sx, float sy, float sz, int ax, int ay,
                       int az, CharInst* inst, int order) {
    QoMtx m;
    // The instance renders itself, so this draw does not pass through the GameDraw table.
    if (inst && GameDraw_screenMtx(x, y, z, sx, sy, sz, ax, ay, az, order, &m))
        inst->Render(&m, nullptr, nullptr);
    return 0;
}

int DrawSpecialMtxFaded(const QoHSpecial* h, const QoMtx* m, float alpha) {
    if (alpha > 0.0f && GameDraw_exists(h) && m) {
        QoMtx placed;
        // The product goes to a local, leaving the caller's matrix unchanged. Unlike
        // DrawModelScreenFaded, alpha is passed on without the 0.999 cap.
        QoMtxMulD3DX(&placed, m, &QoCameraCurrent->mtx);
        GameDraw.drawFaded(h, &placed, alpha, nullptr);
    }
    return 0;
}

// The table and both records are globals that outlast a test, so one that swaps in its own draw
// calls needs this before the next test runs.
void GameDrawResetForTests() {
    GameDraw = kGameDrawEngine;
    HeldModelOptions = {};
    HeldModelPending = kGameDrawNoPending;
}
