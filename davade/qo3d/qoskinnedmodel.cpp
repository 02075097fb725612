/*
 * Decides whether a jointed model needs drawing for the current view, then submits its meshes
 * through a replaceable draw hook. A draw first asks for camera visibility and shadow-light reach,
 * both taken from the model's box, which a switch can move onto a joint. The set-up hook and the
 * remap then finish the joint matrices in place, and only afterwards are they read: multiplied by
 * the world matrix for rigid meshes, or turned into a palette for skinned ones. Several switches
 * are globals, so the draw saves, overrides and restores the ones it changes.
 */
#include "davade/qo3d/qoskinnedmodel.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qocharmodel.h"
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qopostservices.h"
#include "davade/qo3d/qoview.h"
#include "davade/qocore/qoscratch.h"
#include "davade/qomath/qomtx.h"

#include <cmath>
#include <initializer_list>

constinit uint8_t QoModelBoxOnJoint = 0;
constinit uint8_t QoModelBoxJoint = 0;
constinit uint8_t QoRndrWantPrevMatrices = 0;
// Constant initialisation puts the hook in place before any dynamic initialiser runs.
constinit QoModelMeshDrawFn QoModelMeshDraw = QoModelMeshDrawQueued;
constinit int32_t QoModelMeshPaletteCount = 0;
constinit QoSkinnedJointSetupFn QoSkinnedJointSetup = nullptr;

namespace {

// The matrix moved in its own space by joint `joint`'s translation.
void SkinnedModelOnJoint(QoMtx* out, const QoMtx* world, const QoMtx* joints, int32_t joint) {
    *out = *world;
    // Row 3 of a matrix holds its translation. The joint's rotation is left out, so the box keeps
    // the model's orientation.
    const QoVec t{joints[joint].m[3][0], joints[joint].m[3][1], joints[joint].m[3][2]};
    QoMtxPreTranslate(out, &t);
}

bool SkinnedModelMeshReady(const QoModelMesh* mesh) {
    return mesh && mesh->vertices && mesh->indices;
}

int32_t SkinnedModelSubmit(const QoModelMesh* mesh, const QoMtx* matrix, int32_t kind,
                           const QoMtx* palette, const void* params, const QoMtx* prevMatrix,
                           const QoMtx* prevPalette) {
    // Null meshes are turned away here, so the draw can pass both skinned slots without checking
    // which are filled.
    if (!SkinnedModelMeshReady(mesh) || !QoModelMeshDraw)
        return 0;
    return QoModelMeshDraw(mesh, matrix, kind, palette, params, prevMatrix, prevPalette) ? 1 : 0;
}

void SkinnedModelClearResults() {
    if (QoViewCurrentIndex >= 0 && QoViewCurrentIndex < kQoViews)
        QoViewShadowResultsValid[QoViewCurrentIndex] = 0;
}

// The shadow-map lights' reach of the model's box under the world matrix
// (moved onto the box joint when `onJoint`).
int32_t SkinnedModelShadowReach(const QoSkinnedModel* model, const QoMtx* world,
                                const QoMtx* joints, bool onJoint) {
    const int32_t view = QoViewCurrentIndex;
    if (view < 0 || view >= kQoViews || !QoViewShadowMapLights[view])
        return 0;
    const QoVec& lo = model->boxMin;
    const QoVec& hi = model->boxMax;
    const float c[3] = {(lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, (lo.z + hi.z) * 0.5f};
    const float h[3] = {(hi.x - lo.x) * 0.5f, (hi.y - lo.y) * 0.5f, (hi.z - lo.z) * 0.5f};
    QoMtx m = *world;
    if (onJoint && joints && QoModelBoxJoint < model->jointCount)
        SkinnedModelOnJoint(&m, world, joints, QoModelBoxJoint);
    float e[3] = {};
    float w[3];
    for (int32_t k = 0; k < 3; ++k) {
        // The absolute values give the half size of the world-aligned box around the turned one.
        // With half sizes (1, 2, 3) and a quarter turn about z, rows (0, 1, 0), (-1, 0, 0) and (0,
        // 0, 1), e becomes (2, 1, 3).
        for (int32_t axis = 0; axis < 3; ++axis)
            e[k] += std::fabs(h[axis] * m.m[axis][k]);
        w[k] = c[0] * m.m[0][k] + c[1] * m.m[1][k] + c[2] * m.m[2][k] + m.m[3][k];
    }
    const QoVec boxMin{w[0] - e[0], w[1] - e[1], w[2] - e[2]};
    const QoVec boxMax{w[0] + e[0], w[1] + e[1], w[2] + e[2]};
    return QoShadowLightBoxTest(&boxMin, &boxMax, 1);
}

// Palette entry j = inverse bind j x joint j.
void SkinnedModelPalette(QoMtx* out, const QoSkinnedModel* model, const QoMtx* joints) {
    // Vertices are row vectors, so the left factor acts first: out of the bind pose into the
    // joint's space, then to the joint's current pose. The world matrix is not part of the
    // palette; it goes to the mesh draw separately.
    for (int32_t j = 0; j < model->jointCount; ++j)
        QoMtxMulFull(&out[j], &model->inverseBind[j], &joints[j]);
}

}  // namespace

int32_t QoModelBoxVisible(const QoSkinnedModel* model, const QoMtx* world, const QoMtx* joints) {
    const bool onJoint = QoModelBoxOnJoint != 0;
    // Cleared ahead of the null checks, so a call that returns early uses up the switch as well.
    QoModelBoxOnJoint = 0;
    if (!model || !world)
        return 0;
    QoMtx m = *world;
    if (onJoint && joints && QoModelBoxJoint < model->jointCount)
        SkinnedModelOnJoint(&m, world, joints, QoModelBoxJoint);
    return QoViewIsBoxVisible(&model->boxMin, &model->boxMax, &m, 0.0f);
}

int32_t QoSkinnedModelDraw(const QoSkinnedModel* model, const QoMtx* world, int32_t partCount,
                           const int16_t* partList, QoMtx* joints, const void* const* params,
                           int32_t, const QoMtx* prevWorld, const QoMtx* prevJoints) {
    if (!model || !world || !joints)
        return 0;
    // 1-3: camera visibility, then the shadow-map lights' reach.
    const bool onJoint = QoModelBoxOnJoint != 0;
    const int32_t visible = QoRndrForcedVisibility != -1 ? QoRndrForcedVisibility
                                                         : QoModelBoxVisible(model, world, joints);
    const int32_t reach = SkinnedModelShadowReach(model, world, joints, onJoint);
    QoModelBoxOnJoint = 0;  // one draw only, whoever answered
    if (visible == 0 && reach == 0) {
        SkinnedModelClearResults();
        return 0;
    }

    // 4
    const int32_t savedVisibility = QoRndrForcedVisibility;
    // This is 0 when only a shadow light reaches the model. A return added between here and the
    // restores at the end would leak both overrides into later draws.
    QoRndrForcedVisibility = visible;
    const uint8_t savedProbe = QoRndrProbeLighting;
    QoRndrProbeLighting = 0;

    // 5: the joint set-up, then the remap copied in place.
    const int32_t joints32 = model->jointCount > 0 ? model->jointCount : 0;
    if (model->version >= kQoSkinnedRemapVersion && model->remap) {
        // The set-up works from another model's table when this one has no remap of its own and
        // names a source; the copy below still uses this model's table.
        const QoSkinnedModel* source = model->ownRemap ? model
                                       : model->source ? model->source
                                                       : model;
        if (QoSkinnedJointSetup)
            QoSkinnedJointSetup(source, world, joints, source->remap);
        // The copy runs upwards within one array, so an entry naming a lower slot reads it after
        // that slot's own remap: with {0, 0, 1}, slot 2 ends up with joint 0's matrix. Entries at
        // or past the joint count leave their slot alone.
        for (int32_t i = 0; i < joints32; ++i) {
            const int32_t j = model->remap[i];
            if (j != i && j < joints32)
                joints[i] = joints[j];
        }
    } else if (QoSkinnedJointSetup) {
        QoSkinnedJointSetup(model, world, joints, nullptr);
    }

    // 6
    const bool wantPrev = QoRndrWantPrevMatrices != 0;
    const bool rigidPrev = wantPrev && prevWorld && prevJoints;
    const int32_t entries = partList ? partCount : 1;
    int32_t result = 0;
    for (int32_t k = 0; k < entries; ++k) {
        const int32_t p = partList ? partList[k] : 0;
        if (p < 0 || p >= model->partCount || !model->parts)
            continue;
        const QoSkinnedModelPart& part = model->parts[p];
        const void* partParams = params && k < partCount ? params[k] : nullptr;
        // Counts the successful scratch pushes, so that exactly as many are popped on every path
        // through this part.
        int32_t pushed = 0;
        QoMtx* palette = nullptr;
        QoMtx* prevPalette = nullptr;
        bool skinnedOk = true;
        if ((part.skinnedA || part.skinnedB) && joints32 > 0) {
            palette = static_cast<QoMtx*>(QoScratchPush16(sizeof(QoMtx) * size_t(joints32)));
            pushed += palette != nullptr;
            // The previous palette is reserved whenever previous joints are given, even if the
            // renderer does not want them, and failing to get it drops the part's skinned meshes
            // too.
            if (palette && prevJoints) {
                prevPalette =
                    static_cast<QoMtx*>(QoScratchPush16(sizeof(QoMtx) * size_t(joints32)));
                pushed += prevPalette != nullptr;
            }
            if (!palette || (prevJoints && !prevPalette)) {
                QO_WARNING("QoSkinnedModelDraw: no scratch room for the palettes of %d joints",
                           joints32);
                skinnedOk = false;
            }
        }

        for (QoModelMesh* const* list : {part.rigidA, part.rigidB}) {
            if (!list)
                continue;
            for (int32_t i = 0; i < joints32; ++i) {
                const QoModelMesh* mesh = list[i];
                if (!mesh)
                    continue;
                QoMtx matrix;
                // Joint matrices are in model space; a rigid mesh has no palette, so its joint
                // goes into its own matrix.
                QoMtxMulFull(&matrix, &joints[i], world);
                QoMtx prev;
                if (rigidPrev)
                    QoMtxMulFull(&prev, &prevJoints[i], prevWorld);
                result |= SkinnedModelSubmit(mesh, &matrix, 0, nullptr, nullptr,
                                             rigidPrev ? &prev : nullptr, nullptr);
            }
        }

        if (skinnedOk && palette) {
            SkinnedModelPalette(palette, model, joints);
            if (prevPalette && wantPrev)
                SkinnedModelPalette(prevPalette, model, prevJoints);
            // Set only around the two submissions, since the draw hook's parameters carry the
            // palette pointer but not its length.
            QoModelMeshPaletteCount = joints32;
            for (const QoModelMesh* mesh : {part.skinnedA, part.skinnedB})
                result |= SkinnedModelSubmit(mesh, world, 2, palette, partParams,
                                             wantPrev ? prevWorld : nullptr,
                                             wantPrev ? prevPalette : nullptr);
            QoModelMeshPaletteCount = 0;
        }
        // The palettes go back to the scratch stack before the next part, so a hook that needs one
        // for longer has to copy it during its call.
        while (pushed-- > 0)
            QoScratchPop();
    }

    // 7
    QoRndrProbeLighting = savedProbe;
    QoRndrForcedVisibility = savedVisibility;
    SkinnedModelClearResults();
    return result;
}

void QoSkinnedModelResetForTests() {
    QoModelBoxOnJoint = 0;
    QoModelBoxJoint = 0;
    QoRndrWantPrevMatrices = 0;
    QoModelMeshDraw = QoModelMeshDrawQueued;
    QoModelMeshPaletteCount = 0;
    QoSkinnedJointSetup = nullptr;
}
