/*
 * Carries out draw commands: they send matrices, tint, fog, lights, skinning and view constants to
 * the device and draw meshes with them. The handlers share QoRndrDrawState, which remembers what
 * was last set, so a view, fog or light record that comes again is recognised by its address and
 * skipped. A draw uses the material, tint and fade left there by earlier commands, so those must
 * run first. Named constants are resolved through QoRndrConstantId, whose ids are cached. A new
 * frame forgets the remembered records, and a full reset also drops the cached ids and blend
 * weights.
 */
#include "davade/qo3d/qodrawcmd.h"

#include "davade/pc/qoinit.h"
#include "davade/qo3d/qod3dapi.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qodevicelayer.h"
#include "davade/qo3d/qodrawlist.h"
#include "davade/qo3d/qomesh.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qomtlsetup.h"
#include "davade/qo3d/qomtlstate.h"
#include "davade/qo3d/qopostjitter.h"
#include "davade/qo3d/qorndrcounters.h"
#include "davade/qo3d/qoshadermgr.h"
#include "davade/qo3d/qotextable.h"
#include "davade/qomath/qomtx.h"
#include "davade/shaderBuilder/qoshaderbuilder.h"
#include "platform/gfx/types.h"

#include <cstring>

namespace {

// The state in which nothing has been set. It is constexpr so that the global can be initialised
// at compile time, and QoRndrDrawStateReset reuses it. A worldMode of -1 equals no real mode,
// which forces the first world matrix out; fade and tint of 1 leave colours unchanged.
constexpr QoRndrDrawStateRecord DrawCmdInitialState() {
    QoRndrDrawStateRecord s{};
    s.worldMode = -1;
    s.objectFade = 1.0f;
    s.tint[0] = s.tint[1] = s.tint[2] = s.tint[3] = 1.0f;
    s.declIndex = -1;
    s.stageMode = -1;
    return s;
}

}  // namespace

constinit QoRndrDrawStateRecord QoRndrDrawState = DrawCmdInitialState();

namespace {

constexpr int32_t kDrawCmdVertexRegisters = 256;
// The view constants of the engine constant registry.
constexpr int32_t kDrawCmdConstView = 19;
constexpr int32_t kDrawCmdConstViewProj = 20;
constexpr int32_t kDrawCmdConstCameraPos = 90;

// A constant's name with its registry id; -1 means that it has not been resolved yet.
struct DrawCmdIds {
    const char* name;
    int32_t id;
};
// Names of the constants the handlers upload, resolved once.
constinit DrawCmdIds g_drawCmdIds[] = {
    {"world", -1},
    {"prevWorld", -1},
    {"kTint", -1},
    {"vertexGroupStates", -1},
    {"offsetTable", -1},
    {"vs_fastBlendWeights", -1},
    {"blur_params", -1},
    {"prevSkinMatrixOffset", -1},
    {"skinMatrix", -1},
    {"envRotation", -1},
    {"lightmapOffset", -1},
    {"vs_lightingAdjust", -1},
    {"uvOffset01", -1},
    {"vs_viewportScaleBias", -1},
    {"vs_frustum_params", -1},
    {"fog_color", -1},
    {"fog_params", -1},
    {"sceneAmbientColor", -1},
    {"vs_sceneAmbientColor", -1},
    {"lightColor0", -1},
    {"lightColor1", -1},
    {"lightColor2", -1},
    {"lightPosition0", -1},
    {"lightPosition1", -1},
    {"lightPosition2", -1},
    {"vs_lightColor0", -1},
    {"vs_lightColor1", -1},
    {"vs_lightColor2", -1},
    {"vs_lightPosition0", -1},
    {"vs_lightPosition1", -1},
    {"vs_lightPosition2", -1},
};

// The blend weights last uploaded. blendKnown separates "nothing sent yet" from weights that
// really are zero.
struct DrawCmdPrivate {
    float blendWeights[2];
    uint8_t blendKnown;
};
constinit DrawCmdPrivate g_drawCmd = {};

// The matrix with its two per-object elements made matrix entries again.
void DrawCmdWorldCopy(QoMtx* copy, const QoMtx* m) {
    *copy = *m;
    // Element [3][3] carries the object's fade. It is saved for QoCmdDrawMeshFaded, and the copy
    // then gets the 1 that a transform needs there.
    QoRndrDrawState.objectFade = m->m[3][3];
    copy->m[2][3] = 0.0f;
    copy->m[3][3] = 1.0f;
}

void DrawCmdSetWorldCommon(const QoMtx* matrix, int32_t mode, bool env) {
    QoRndrDrawStateRecord& s = QoRndrDrawState;
    // Without a matrix the previous world transform stays in force.
    if (!matrix)
        return;
    QoMtx copy;
    DrawCmdWorldCopy(&copy, matrix);
    const bool velocity = QoRndrDrawMode == kQoPassVelocity;
    // The upload is skipped only when mode 1 follows mode 1 outside the velocity pass, so
    // consecutive mode 1 calls must carry the same transform. The fade is still taken from the new
    // matrix.
    if (!(mode == 1 && s.worldMode == 1 && !velocity))
        QoShaderSetConstant(QoRndrConstantId("world"), &copy.m[0][0]);
    s.worldMode = mode;
    // No earlier transform is supplied here, so the current one is sent as the previous one as
    // well and the object shows no movement of its own.
    if (velocity)
        QoShaderSetConstant(QoRndrConstantId("prevWorld"), &copy.m[0][0]);
    // The rotation is applied again after a world change, but only for materials that carry this
    // option bit.
    if (env && s.material && (s.material->inputs.options[5] & 0x04))
        QoMtlApplyEnvRotation();
}

// Uploads a matrix stored transposed (in register order) without a further
// transpose.
void DrawCmdUploadRegisterOrder(const char* name, const QoMtx* m) {
    // Four registers hold the sixteen floats; QoRndrSetConstantRegisters passes them on in the
    // order in which they are stored.
    QoRndrSetConstantRegisters(QoRndrConstantId(name), &m->m[0][0], 4);
}

// The render statistics of one mesh draw: blank when it has nothing to
// draw, else a geometry of its material's layer.
void DrawCmdCount(const QoRenderMesh* mesh) {
    // A mesh is blank only if it lacks both vertices and usable indices; one with indices alone
    // still counts as a geometry.
    if (mesh->vertexCount <= 0 && (!mesh->indices || mesh->indexCount <= 0)) {
        QoRndrCount(kQoCountBlankGeoms);
        return;
    }
    QoRndrCount(kQoCountGeoms);
    const QoMaterial* m = QoRndrDrawState.material;
    // A draw without a material is counted as opaque.
    QoRndrCount(!m || m->sortLayer == kQoMtlLayerOpaque ? kQoCountOpaqueGeoms : kQoCountTransGeoms);
}

void DrawCmdDraw(QoRenderMesh* mesh, float fade) {
    QoRndrDrawStateRecord& s = QoRndrDrawState;
    // skip is set by QoRndrDepthPassMaterial when its shader cannot be bound. Leaving here also
    // keeps such draws out of the statistics.
    if (s.suppressed || s.skip || !mesh)
        return;
    if (s.material && (s.material->inputs.options[2] & 0x04))
        QoMtlApplyLightmap();
    // Fade and tint are combined at draw time, so a tint command affects each later draw until
    // another replaces it.
    QoMtlFadeRecord record{fade, {s.tint[0], s.tint[1], s.tint[2], s.tint[3]}};
    QoMtlApplyFade(&record);
    DrawCmdCount(mesh);
    QoMeshDraw(mesh, s.frameWord);
}

void DrawCmdUploadArray(const char* name, const QoConstArrayRecord* r, int32_t registers,
                        int32_t most) {
    // A missing array or a count of zero or less uploads nothing, and the constant keeps its old
    // value.
    if (!r || !r->values || registers <= 0)
        return;
    QoRndrSetConstantRegisters(QoRndrConstantId(name), r->values,
                               registers < most ? registers : most);
}

}  // namespace

int32_t QoRndrConstantId(const char* name) {
    for (DrawCmdIds& e : g_drawCmdIds) {
        // Equal pointers settle the match without reading the text; strcmp runs only when the
        // addresses differ.
        if (e.name != name && std::strcmp(e.name, name) != 0)
            continue;
        // Only a successful lookup is stored. A name that the registry does not know yet is looked
        // up again at the next call.
        if (e.id < 0)
            if (const QoShaderConstRecord* r = QoShaderConstFindName(name))
                e.id = r->id;
        return e.id;
    }
    // Names outside the table work too, but they search the registry at each call; -1 means
    // unknown.
    const QoShaderConstRecord* r = QoShaderConstFindName(name);
    return r ? r->id : -1;
}

int32_t QoRndrSetConstantRegisters(int32_t id, const float* values, int32_t registers) {
    const QoShaderConstRecord* rec = QoShaderConstGet(id);
    if (!rec || !values || registers <= 0)
        return -3;
    // Never more than the constant owns, or the upload would run into the registers of the next
    // constant.
    if (registers > rec->registerCount)
        registers = rec->registerCount;
    // A constant with no register in either stage sends nothing and still returns kOk.
    int32_t r = plat::kOk;
    if ((rec->stages & kQoShaderConstVertex) && rec->vertexRegister >= 0) {
        int32_t n = registers;
        // Cuts the upload at the end of the vertex registers: 10 registers from 250 become 6.
        if (rec->vertexRegister + n > kDrawCmdVertexRegisters)
            n = kDrawCmdVertexRegisters - rec->vertexRegister;
        if (n > 0)
            r = QoD3DSetVertexShaderConstantF(uint32_t(rec->vertexRegister), values, uint32_t(n));
    }
    if ((rec->stages & kQoShaderConstPixel) && rec->pixelRegister >= 0)
        r = QoD3DSetPixelShaderConstantF(uint32_t(rec->pixelRegister), values, uint32_t(registers));
    return r;
}

void QoCmdSetWorld(const QoMtx* matrix, int32_t mode) { DrawCmdSetWorldCommon(matrix, mode, true); }

// Sets the world in the same way as QoCmdSetWorld but leaves the environment rotation alone.
void QoCmdSetWorldNoEnv(const QoMtx* matrix, int32_t mode) {
    DrawCmdSetWorldCommon(matrix, mode, false);
}

// "world" from a world record (and "prevWorld" in the velocity pass); false
// outside the velocity pass.
namespace {
bool DrawCmdWorldPrevUpload(const QoWorldPrevRecord* record) {
    // Stored transposed: [3][2] and [3][3] are the matrix's [2][3] and [3][3].
    QoMtx current = record->current;
    // The fade is read before its element is overwritten; the work is done on a copy, so the
    // record keeps its fade for later use.
    QoRndrDrawState.objectFade = current.m[3][3];
    current.m[3][2] = 0.0f;
    current.m[3][3] = 1.0f;
    DrawCmdUploadRegisterOrder("world", &current);
    // Mode 0 makes a following mode 1 matrix upload instead of being taken for the one already
    // set.
    QoRndrDrawState.worldMode = 0;
    if (QoRndrDrawMode != kQoPassVelocity)
        return false;
    DrawCmdUploadRegisterOrder("prevWorld", &record->previous);
    return true;
}
}  // namespace

void QoCmdSetWorldPrev(const QoWorldPrevRecord* record) {
    QoRndrDrawStateRecord& s = QoRndrDrawState;
    if (!record)
        return;
    if (DrawCmdWorldPrevUpload(record)) {
        // Finds the smallest dot product between an axis of the previous matrix and the same axis
        // of the current one, a measure of how far the object has turned. Starting at 1 caps the
        // result for enlarged objects.
        float d = 1.0f;
        for (int32_t axis = 0; axis < 3; ++axis) {
            // The axis is column `axis` of the transposed copies.
            float dot = 0.0f;
            for (int32_t k = 0; k < 3; ++k)
                dot += record->previous.m[k][axis] * record->current.m[k][axis];
            if (dot < d)
                d = dot;
        }
        // Turns the agreement into a blur scale between 0.2 and 1. An unturned object has d = 1, t
        // = 1 and scale 1; d = 0.9 gives t = 0.7 and about 0.47; from d = 2/3 downwards t is 0 and
        // the scale 0.2. Fast rotation is thus blurred less.
        float t = 3.0f * d - 2.0f;
        t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
        const float scale = 0.8f * t * t * t + 0.2f;
        const float blur[4] = {scale * QoRndrMotion.blurParams[0],
                               scale * QoRndrMotion.blurParams[1], 0.0f, 0.0f};
        QoShaderSetConstant(QoRndrConstantId("blur_params"), blur);
    }
    // This runs in every pass, not just the velocity pass, because the world has changed in each
    // case.
    if (s.material && (s.material->inputs.options[5] & 0x04))
        QoMtlApplyEnvRotation();
}

void QoCmdDepthWorldPrev(const QoWorldPrevRecord* record) {
    // The depth variant sends the same matrices but needs neither the blur scale nor the
    // environment rotation, so the result is ignored.
    if (record)
        DrawCmdWorldPrevUpload(record);
}

// A fade of 1 is passed whatever objectFade holds; the faded variant below is the one that uses
// it.
void QoCmdDrawMesh(QoRenderMesh* mesh) { DrawCmdDraw(mesh, 1.0f); }

void QoCmdDrawMeshFaded(QoRenderMesh* mesh) {
    // DrawCmdDraw makes the same test, but it has to come before the light constants too, or a
    // suppressed draw would still upload them.
    if (QoRndrDrawState.suppressed || QoRndrDrawState.skip || !mesh)
        return;
    if (QoRndrDrawMode != kQoPassNormal)
        QoRndrObjectConstants();
    DrawCmdDraw(mesh, QoRndrDrawState.objectFade);
}

void QoCmdSetFade(const QoFadeRecord* record) {
    if (!record)
        return;
    QoRndrDrawStateRecord& s = QoRndrDrawState;
    s.fadeMode = record->mode;
    s.tint[0] = record->red;
    s.tint[1] = record->green;
    s.tint[2] = record->blue;
    s.tint[3] = record->alpha;
    // tintUploaded keeps a copy of what is sent to the shader, while tint is what the next draws
    // read.
    std::memcpy(s.tintUploaded, s.tint, sizeof s.tint);
    QoShaderSetConstant(QoRndrConstantId("kTint"), s.tint);
}

void QoCmdSetLighting(const QoFogRecord* record) {
    QoRndrDrawStateRecord& s = QoRndrDrawState;
    // Records are compared by address. Changing one in place has no effect here until another
    // record or a new frame intervenes, and while lightingLocked is set no command changes the
    // fog.
    if (!record || s.lightingLocked || record == s.lightingCurrent)
        return;
    // A snapshot of disabled fog is the enable word alone.
    s.lighting = QoFogRecord{};
    s.lighting.enable = record->enable;
    if (record->enable) {
        s.lighting.colour = record->colour;
        s.lighting.start = record->start;
        s.lighting.end = record->end;
        for (int32_t i = 0; i < 3; ++i)
            s.lighting.extra[i] = record->extra[i];
    }
    s.lightingCurrent = record;
    // The blend mode is taken from the material set at this moment, so the material has to be in
    // place before the fog command.
    const bool additive = s.material && QoMtlBlendMode(s.material) == 2;
    QoRndrApplyFog(additive, additive, &s.lighting);
}

void QoCmdSetLightSet(const QoLightSetRecord* record) {
    // A null record is stored as well; the call below then returns without uploading, and the
    // device keeps its earlier lights.
    QoRndrDrawState.lightSet = record;
    QoRndrObjectConstants();
}

void QoRndrObjectConstants() {
    QoRndrDrawStateRecord& s = QoRndrDrawState;
    const QoLightSetRecord* l = s.lightSet;
    // The address of the last uploaded set is kept, so the many constants below go out once per
    // change of set. A set edited in place is not noticed before the next frame.
    if (!l || l == s.lightSetUploaded)
        return;
    s.lightSetUploaded = l;
    const float ambient[4] = {l->ambient[0], l->ambient[1], l->ambient[2], 1.0f};
    QoShaderSetConstant(QoRndrConstantId("sceneAmbientColor"), ambient);
    QoShaderSetConstant(QoRndrConstantId("vs_sceneAmbientColor"), ambient);
    static const char* const kColours[2][3] = {
        {"lightColor0", "lightColor1", "lightColor2"},
        {"vs_lightColor0", "vs_lightColor1", "vs_lightColor2"}};
    static const char* const kPositions[2][3] = {
        {"lightPosition0", "lightPosition1", "lightPosition2"},
        {"vs_lightPosition0", "vs_lightPosition1", "vs_lightPosition2"}};
    // Each light goes out twice, under the plain name and under the name with the vs_ prefix.
    for (int32_t stage = 0; stage < 2; ++stage)
        for (int32_t i = 0; i < 3; ++i) {
            QoShaderSetConstant(QoRndrConstantId(kColours[stage][i]), l->colours[i]);
            // The record's directions fill the constants named as positions.
            QoShaderSetConstant(QoRndrConstantId(kPositions[stage][i]), l->directions[i]);
        }
}

void QoCmdSetBlendWeights(const QoBlendRecord* record) {
    if (!record)
        return;
    // The comparison covers the bytes of both floats. The first call always uploads, even for zero
    // weights.
    if (!g_drawCmd.blendKnown || std::memcmp(g_drawCmd.blendWeights, record->weights, 8) != 0) {
        std::memcpy(g_drawCmd.blendWeights, record->weights, 8);
        g_drawCmd.blendKnown = 1;
        const float v[4] = {record->weights[0], record->weights[1], 0.0f, 0.0f};
        QoRndrSetConstantRegisters(QoRndrConstantId("vs_fastBlendWeights"), v, 1);
    }
    // The morph targets are set even when the weights are unchanged, since the indices can differ
    // between two records with equal weights.
    QoRndrMorphTargets[0] = record->indexA;
    QoRndrMorphTargets[1] = record->indexB;
}

namespace {

// Constant 121, in the order the programs read it: scale (width, height),
// then bias (x, y).
void DrawCmdUploadViewport(float x, float y, float width, float height) {
    const float scaleBias[4] = {width, height, x, y};
    QoShaderSetConstant(QoRndrConstantId("vs_viewportScaleBias"), scaleBias);
}

}  // namespace

void QoRndrSetViewRecord(const QoDrawViewRecord* v) {
    if (!v)
        return;
    QoRndrViewRecord& r = QoRndrView;
    r.view = v->view;
    r.projection = v->projection;
    r.viewProj = v->viewProj;
    r.viewProjInverse = v->inverseViewProj;
    r.cameraPosition = v->cameraPos;
    const float camera[4] = {v->cameraPos.x, v->cameraPos.y, v->cameraPos.z, 1.0f};
    QoShaderSetConstant(kDrawCmdConstView, &v->view.m[0][0]);
    QoShaderSetConstant(kDrawCmdConstViewProj, &v->viewProj.m[0][0]);
    QoShaderSetConstant(kDrawCmdConstCameraPos, camera);
    // This call writes raw registers, so the matrix is transposed by hand and fills registers 0 to
    // 3.
    if (QoShaderLevel != 6 && !QoShaderFixedFunctionOverride) {
        QoMtx t;  // the fixed-function registers, as QoRndrSetViewProj writes them
        QoMtxTranspose(&t, &v->viewProj);
        QoD3DSetVertexShaderConstantF(0, &t.m[0][0], 4);
    }
    // The vectors stored in the record are sent as they are. They must match its projection, which
    // holds if QoRndrViewRecordFill made both.
    QoRndrUploadViewParam(0, v->depthParams, true);
    QoRndrUploadViewParam(1, v->projParams, true);
    QoRndrUploadViewParam(2, v->frustumParams, true);
    QoRndrSetViewportFractions(v->viewport[0], v->viewport[1], v->viewport[2], v->viewport[3]);
    float f[4];
    QoRndrGetViewportFractions(&f[0], &f[1], &f[2], &f[3]);
    DrawCmdUploadViewport(f[0], f[1], f[2], f[3]);
    QoRndrUploadPrevViewConstants();
}

void QoRndrCmdSetView(const QoDrawViewRecord* view) {
    QoRndrDrawStateRecord& s = QoRndrDrawState;
    // The same record twice in a row costs nothing; QoRndrDrawStateNewFrame clears the pointer so
    // that each frame sets its view afresh.
    if (!view || view == s.view)
        return;
    QoMtx jittered;
    // With a secondary camera the jitter setup is not called at all and jittered stays unset, so
    // only the jitter branch may read it.
    const bool jitter = !s.secondaryCamera && MotionAccumCameraSetUp(&view->projection, &jittered);
    if (s.secondaryCamera) {
        QoMtx combined;
        // The secondary camera is applied after the record's own view, and the constants are then
        // computed from the product.
        QoMtxMulD3DX(&combined, &view->view, s.secondaryCamera);
        QoRndrSetViewProj(&combined, &view->projection);
        QoRndrViewportFraction = QoViewportFraction{view->viewport[0], view->viewport[1],
                                                    view->viewport[2], view->viewport[3]};
        QoRndrApplyViewport();
        QoShaderSetConstant(QoRndrConstantId("vs_viewportScaleBias"), view->viewport);
    } else if (jitter) {
        // The record's parameter vectors belong to the unjittered projection:
        // every view constant is computed again.
        QoRndrSetViewProj(&view->view, &jittered);
        QoRndrSetViewportFractions(view->viewport[0], view->viewport[1], view->viewport[2],
                                   view->viewport[3]);
        DrawCmdUploadViewport(view->viewport[0], view->viewport[1], view->viewport[2],
                              view->viewport[3]);
    } else {
        // The plain case can use the values prepared in the record and needs no matrix work for
        // them.
        QoRndrSetViewRecord(view);
    }
    s.view = view;
}

// Derives the products and parameter vectors from the two matrices. The camera position and
// viewport are not written, so the caller has to supply them before the record is used.
void QoRndrViewRecordFill(QoDrawViewRecord* v, const QoMtx* view, const QoMtx* projection) {
    v->view = *view;
    v->projection = *projection;
    QoMtxMulD3DX(&v->viewProj, view, projection);
    // Gives the inverse a defined value before QoMtxInv writes its result there.
    v->inverseViewProj = v->viewProj;
    QoMtxInv(&v->inverseViewProj, &v->viewProj);
    QoRndrViewParams(projection, v->depthParams, v->projParams, v->frustumParams);
}

// The count comes from the draw record: it is clamped so that no upload
// passes the device's 256 vertex registers.
void QoCmdSkinMatrices(const QoSkinRecord* record) {
    if (!record || !record->matrices)
        return;
    // One word holds two counts, the total in the low half and a held-back part in the high half:
    // 0x00140028 means 40 matrices, 20 of them held back.
    const int32_t n = int32_t(record->countWord & 0xFFFF);
    const int32_t held = int32_t(record->countWord >> 16);
    const bool velocity = QoRndrDrawMode == kQoPassVelocity;
    int32_t count = n;
    // The velocity pass sends the whole set, up to 44 matrices. Other passes, and larger sets,
    // leave out the held part: 40 with 20 held sends 20.
    if (!velocity || n > 44) {
        count = n - held;
    } else {
        const float blur[4] = {QoRndrMotion.blurParams[0],
                               n > 44 ? 0.0f : QoRndrMotion.blurParams[1], 0.0f, 0.0f};
        QoShaderSetConstant(QoRndrConstantId("blur_params"), blur);
        const float offset[4] = {float(n), 0.0f, 0.0f, 0.0f};
        QoRndrSetConstantRegisters(QoRndrConstantId("prevSkinMatrixOffset"), offset, 1);
    }
    // Nothing is left to send when the held part is as large as the total.
    if (count <= 0)
        return;
    const QoShaderObjectPC* object = QoShaderMgr ? QoShaderMgr->current : nullptr;
    const QoShaderConstSlot* c = object ? &object->constants[kQoConstIdSkinMatrix] : nullptr;
    // If the current shader has its own register for the skin matrices, that slot is used;
    // otherwise the general skin register below takes over.
    if (c && c->reg >= 0) {
        QoShaderConstSetMatrices(c, 0, count, record->matrices);
        return;
    }
    const int32_t reg = QoRndrSkinMatrixRegister();
    if (reg < 0 || reg >= kDrawCmdVertexRegisters)
        return;
    // A matrix takes four registers, so starting at register 200 there is room for 56 / 4 = 14.
    const int32_t room = (kDrawCmdVertexRegisters - reg) / 4;
    if (count > room)
        count = room;
    QoD3DSetVertexShaderConstantF(uint32_t(reg), record->matrices, uint32_t(count * 4));
}

// The count is of floats: the last entry is filled up with zeros here rather
// than read past the record's values.
void QoCmdVertexGroups(const QoConstArrayRecord* record) {
    if (!record || !record->values || record->count <= 0)
        return;
    constexpr int32_t kMost = 32;
    float values[kMost * 4] = {};
    // At most 128 floats are copied, the size of the local array; the rest of a longer record is
    // dropped.
    const int32_t n = record->count < kMost * 4 ? record->count : kMost * 4;
    std::memcpy(values, record->values, sizeof(float) * size_t(n));
    const QoConstArrayRecord padded{n, values};
    // The float count is rounded up to whole registers: 5 floats need 2, the last one ending in
    // three zeros.
    DrawCmdUploadArray("vertexGroupStates", &padded, (n + 3) / 4, kMost);
}

void QoCmdOffsetTable(const QoConstArrayRecord* record) {
    // Unlike the vertex groups, this count is already in registers, and at most 8 are sent.
    if (record)
        DrawCmdUploadArray("offsetTable", record, record->count, 8);
}

void QoCmdOverrideRecord(const QoMtlOverrideRecord* record) {
    // Mode 0 makes sure that the matrix is uploaded and not skipped as a repeat.
    if (record)
        QoCmdSetWorld(&record->matrix, 0);
}

// An argument list ends with its own end command, where the nested run
// returns.
void QoCmdOverrideArgs(const QoDrawCmd* list) {
    if (list)
        QoDrawListRun(list, QoDrawListNormalTable, 0);
}

// The depth table's material command: one of eight depth-pass shaders by the
// textured flag, attribute byte B bit 1 and whether colour output is wanted
// (kQoBuiltinDepthSlots).
namespace {

// The stage-mode cache guards the cached binding of stage 0: a new mode
// forgets that binding, so the next texture set on the stage is sent.
void DrawCmdStageMode(int32_t mode, bool always) {
    QoRndrDrawStateRecord& s = QoRndrDrawState;
    // The always flag forgets the binding even if the mode is the same.
    if (s.stageMode == mode && !always)
        return;
    s.stageMode = mode;
    QoD3DStateCache.texture[0] = kQoCacheNone;
}

}  // namespace

int32_t QoRndrDepthPassMaterial(QoMaterial* m) {
    namespace rs = plat::gfx::rs;
    QoRndrDrawStateRecord& s = QoRndrDrawState;
    if (!m)
        return plat::kOk;
    // Forced, so that a stage 0 texture bound by an earlier material is not taken for this one's.
    DrawCmdStageMode(-1, true);
    s.constantOverride = nullptr;
    s.declIndex = -1;
    const bool textured = m->inputs.textured != 0;
    // Colour is written in pass state 3 even if colour writes are otherwise off.
    const bool colour = QoRndrPassState == 3 || !QoRndrColourWriteOff;
    const bool option = (m->inputs.attrB & 0x02) != 0;
    if (textured) {
        // A texture index of 0 or below names no texture: nothing is bound
        // (the stage keeps what it had).
        const int32_t index = m->overrideTexture ? m->overrideTexture : m->textureHandle;
        if (index > 0) {
            const QoTexTableEntry* e = QoTexTableEntryOf(index);
            QoRndrSetTexture(e ? e->texture : nullptr, 0);
        }
        QoShaderSetConstant(QoRndrConstantId("uvOffset01"), m->constValues.uvOffset01);
    } else if (!option) {
        DrawCmdStageMode(1, false);
    }
    // The option picks the pair and colour the entry within it: both set gives 3, colour alone
    // gives 1.
    const int32_t which = (option ? 2 : 0) + (colour ? 1 : 0);
    // If the shader cannot be bound, skip stops DrawCmdDraw until a later material binds
    // successfully.
    s.skip = QoBuiltinShaderBind(kQoBuiltinDepthSlots[textured ? 1 : 0][which]) ? 0 : 1;
    s.material = m;
    // The material's own state comes first, because the lines below overrule its blending, colour
    // mask and stencil for the depth pass.
    QoMtlApplyState(m);
    QoD3DSetRenderState(rs::kSeparateAlphaBlendEnable, 0);
    QoD3DSetRenderState(rs::kAlphaBlendEnable, 0);
    // Blending was switched off directly, so the cached mode has to follow, or a later request
    // could be dropped as already set.
    QoD3DStateCache.blendMode = 0;
    // 15 enables all four channels, red, green, blue and alpha; 0 leaves only depth to be written.
    plat::Result r = QoD3DSetRenderState(rs::kColourWriteEnable, colour ? 15 : 0);
    // The masks of the additional targets are touched only on devices that can bind more than one
    // target.
    if (QoDeviceRecord.caps.numSimultaneousRTs > 1) {
        QoD3DSetRenderState(rs::kColourWriteEnable1, 0);
        QoD3DSetRenderState(rs::kColourWriteEnable2, 0);
        QoD3DSetRenderState(rs::kColourWriteEnable3, 0);
    }
    QoD3DSetRenderState(rs::kStencilEnable, 0);
    r = QoD3DSetRenderState(rs::kTwoSidedStencilMode, 0);
    // Bits 4-5 of the cull byte: clockwise, counter-clockwise, none; 3 keeps
    // the device's mode.
    static constexpr uint32_t kCull[3] = {plat::gfx::kCullCw, plat::gfx::kCullCcw,
                                          plat::gfx::kCullNone};
    const int32_t cull = QoMtlCullMode(m);
    // The test also keeps the index inside the three-entry table.
    if (cull < 3)
        r = QoD3DSetRenderState(rs::kCullMode, kCull[cull]);
    return int32_t(r);
}

void QoRndrDrawStateNewFrame() {
    // Remembered addresses must not outlive the frame: a new record could reuse an old address and
    // be skipped as already set. Tint, fade, blend weights and constant ids are kept.
    QoRndrDrawStateRecord& s = QoRndrDrawState;
    s.view = nullptr;
    s.lightingCurrent = nullptr;
    s.lightSet = nullptr;
    s.lightSetUploaded = nullptr;
    s.lightmap = nullptr;
    s.lightmapApplied = nullptr;
    s.material = nullptr;
    s.skip = 0;
    s.worldMode = -1;
}

int32_t QoRenderStateCachesReset() {
    // Clears both levels, the device state cache and the draw state, so that neither suppresses a
    // call on the strength of old values.
    QoRndrStateCacheReset(&QoD3DStateCache);
    QoRndrDrawStateNewFrame();
    return 0;
}

void QoRndrDrawStateReset() {
    // Goes further than a new frame: tint, fade and blend weights return to their start values as
    // well.
    QoRndrDrawState = DrawCmdInitialState();
    g_drawCmd = DrawCmdPrivate{};
    // Makes each name resolve again at its next use, since ids from an earlier registry may no
    // longer apply.
    for (DrawCmdIds& e : g_drawCmdIds)
        e.id = -1;
}
