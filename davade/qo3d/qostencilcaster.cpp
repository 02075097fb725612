/*
 * Keeps shadow casters grouped by view and turns one view's group into extruded shadow volumes.
 * Registration inserts into the list being built, while volume building reads the list handed over
 * for drawing. The light, the alpha and the default values are copied into a caster as it is
 * registered, so later changes affect only later casters. The frame reset must empty a list before
 * it is filled again, or the old casters would stay in it.
 */
#include "davade/qo3d/qostencilcaster.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qomath/qodirfan.h"
#include "davade/qomath/qomtx.h"

#include <algorithm>

constinit QoStencilShadowState QoStencilShadows = {};

QoStencilCasterList* QoStencilCastersBuilding() {
    const int32_t half = QoRenderBufferRecord.current.load(std::memory_order_relaxed);
    return &QoStencilShadows.lists[half & 1];
}

const QoStencilCasterList* QoStencilCastersDrawing() {
    // Acquire ordering keeps the reads of the list from moving ahead of this load.
    const int32_t half = QoRenderBufferRecord.handed.load(std::memory_order_acquire);
    return &QoStencilShadows.lists[half < 0 ? 0 : half & 1];
}

void QoStencilShadowAddCaster(const QoMtx* matrix, const QoShadowShape* rings, int32_t ringCount,
                              const QoShadowShape* shapes, int32_t shapeCount,
                              const QoShadowMesh* meshes, int32_t meshCount) {
    QoStencilShadowState& s = QoStencilShadows;
    QoStencilCasterList& l = *QoStencilCastersBuilding();
    const int32_t view = QoViewCurrentIndex;
    if (l.casterCount >= kQoStencilCasterMax || view < 0 || view >= kQoViews)
        return;
    // Each view's casters follow those of the views before it.
    int32_t at = 0;
    for (int32_t v = 0; v <= view; ++v)
        at += l.viewCounts[v];
    // Here at is the end of the current view's group, so the casters of later views move up one
    // place. With counts {2, 1} and view 0, the caster at 2 moves to 3 and the new one takes 2.
    std::move_backward(l.casters + at, l.casters + l.casterCount, l.casters + l.casterCount + 1);
    QoStencilCaster& c = l.casters[at];
    c.matrix = matrix ? *matrix : s.matrixTemplate;
    // Only the pointers are kept, so the arrays must stay valid until the volumes have been built
    // from them.
    c.rings = rings;
    c.shapes = shapes;
    c.meshes = meshes;
    c.light = s.light;
    c.alpha = uint8_t(s.colour >> 24);
    c.values[0] = s.casterValues[0];
    c.values[1] = s.casterValues[1];
    c.ringCount = uint8_t(std::clamp(rings ? ringCount : 0, 0, 255));
    c.shapeCount = uint8_t(std::clamp(shapes ? shapeCount : 0, 0, 255));
    c.meshCount = uint8_t(std::clamp(meshes ? meshCount : 0, 0, 255));
    // The id is eight bits wide and runs from 255 back to 0.
    c.lightId = s.nextId++;
    ++l.casterCount;
    ++l.viewCounts[view];
}

void QoStencilCastersFrameReset() {
    QoStencilCasterList& l = *QoStencilCastersBuilding();
    l.casterCount = 0;
    for (int32_t& n : l.viewCounts)
        n = 0;
}

void QoStencilShadowsReset() {
    QoStencilShadowState& s = QoStencilShadows;
    s.enabled[0] = s.enabled[1] = 1;
    s.casterValues[0] = 4.0f;
    s.casterValues[1] = 6.0f;
    QoMtxSetIdentity(&s.matrixTemplate);
    s.light = {0.0f, -0.75f, -0.75f};
    s.colour = 0x101010;
    for (QoShadowSlot& slot : s.slots)
        slot.id = 0;
    for (QoMaterial*& m : s.materials)
        if (!m)
            m = QoMtlCreate(-1, 0);
}

namespace {
// The extrusion direction of a caster's light vector and its ring limits.
void StencilCasterDirection(const QoStencilCaster& c, QoVec* dir, float limits[2]) {
    limits[0] = 10000000.0f;
    limits[1] = -10000000.0f;
    // A light of {65536, 10, 50} is overhead: the direction is down and the ring limits are 10 and
    // 50. Other lights keep the pair set above and have all three components scaled by 4.
    if (c.light.x >= kQoStencilOverheadX) {
        *dir = {0.0f, -1.0f, 0.0f};
        QoDirFan(dir);
        dir->y = -4.0f;
        limits[0] = c.light.y;
        limits[1] = c.light.z;
    } else {
        *dir = c.light;
        QoDirFan(dir);
        dir->x *= 4.0f;
        dir->y *= 4.0f;
        dir->z *= 4.0f;
    }
}
}  // namespace

int32_t QoShadowVolumesBuild(int32_t view) {
    QoStencilShadowState& s = QoStencilShadows;
    if (view < 0 || view >= kQoViews)
        return 0;
    const QoStencilCasterList& l = *QoStencilCastersDrawing();
    int32_t first = 0;
    for (int32_t v = 0; v < view; ++v)
        first += l.viewCounts[v];
    // The count is held to the casters that really follow the earlier views' groups, so the loop
    // cannot run past casterCount.
    const int32_t count = std::clamp(l.viewCounts[view], 0, std::max(0, l.casterCount - first));
    QoShadowExtrudeClear();
    QoVec dir = s.direction;
    for (int32_t i = 0; i < count; ++i) {
        const QoStencilCaster& c = l.casters[first + i];
        // Neighbours with the same id share one direction. The first caster always works it out,
        // so the direction of an earlier build is carried on only when the view has no casters.
        if (i == 0 || c.lightId != l.casters[first + i - 1].lightId)
            StencilCasterDirection(c, &dir, s.ringLimits);
        for (int32_t k = 0; k < c.shapeCount; ++k)
            QoShadowExtrudeShape(&c.shapes[k], &c.matrix, &dir);
        for (int32_t k = 0; k < c.ringCount; ++k)
            QoShadowExtrudeRing(&c.rings[k], &c.matrix, &dir);
        for (int32_t k = 0; k < c.meshCount; ++k)
            if (c.meshes[k].faces && c.meshes[k].vertices)
                QoShadowExtrudeFaces(&c.matrix, c.meshes[k].faces, c.meshes[k].vertices, &dir);
    }
    s.direction = dir;
    return count;
}

void QoStencilCastersResetForTests() {
    QoStencilShadows = QoStencilShadowState{};
    QoShadowExtrudeResetForTests();
}
