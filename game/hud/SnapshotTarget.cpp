/*
 * Keeps one snapshot record and the render target that redraws the current world's scene into it.
 * SnapshotTarget_Get makes the target and registers the callback with the record as its user
 * pointer; the callback enters SnapshotTarget_DrawScene in phase 0. The call that creates the
 * record leaves scene null, so drawing starts only after a later call has armed it.
 */
#include "game/hud/SnapshotTarget.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qorndrpass.h"
#include "davade/qo3d/qorndrtotex.h"
#include "davade/qo3d/qoscenedraw.h"
#include "davade/qo3d/qoview.h"
#include "davade/qomath/qomtx.h"
#include "game/flow/gameflow.h"
#include "game/framework/ZuboGameFramework.h"

namespace {

constinit SnapshotTarget SnapshotTarget_record = {};
constinit bool SnapshotTarget_made = false;

void SnapshotTarget_callback(QoRndrTarget*, void* user) {
    const auto* s = static_cast<const SnapshotTarget*>(user);
    SnapshotTarget_DrawScene(s ? s->owner : 0, 0);
}

void SnapshotTarget_arm(SnapshotTarget* s) {
    // Without a game camera the matrix keeps its last value, the identity if no camera was ever
    // copied.
    if (Game_EngineCamera)
        s->matrix = Game_EngineCamera->mtx;
    s->scale[0] = s->scale[1] = 1.0f;
    // The corner at 0.75 plus the size of 0.25 reaches 1.0 on both axes.
    s->rect[0] = s->rect[1] = 0.75f;
    s->rect[2] = s->rect[3] = 0.25f;
    s->drawSlot = kSnapshotDrawSlot;
    s->scene = WorldInfo_Current ? WorldInfo_Current->levelScene : nullptr;
    s->active = 1;
    QoRndrTargetRefresh(s->target);
}

}  // namespace

SnapshotTarget* SnapshotTarget_Get(uint32_t owner) {
    SnapshotTarget* s = &SnapshotTarget_record;
    if (SnapshotTarget_made) {
        // The owner passed on a later call is ignored; the record keeps the first one.
        SnapshotTarget_arm(s);
        return s;
    }
    QoRndrTarget* target = QoRndrTargetNew(kQoRndrTargetKindTexture, kSnapshotSide, kSnapshotSide);
    if (!target) {
        QoWarning("snapshot: no render target\n");
        return nullptr;
    }
    *s = SnapshotTarget{};
    s->target = target;
    s->owner = owner;
    for (int32_t i = 0; i < kSnapshotSettingCount; ++i)
        s->settings[i] = kSnapshotSettings[i];
    QoMtxSetIdentity(&s->matrix);
    QoRndrTargetSetCallback(target, SnapshotTarget_callback, s);
    // Set last, so a failed creation leaves it false and the next call tries again.
    SnapshotTarget_made = true;
    return s;
}

void SnapshotTarget_DrawScene(uint32_t, int32_t phase) {
    SnapshotTarget* s = SnapshotTarget_made ? &SnapshotTarget_record : nullptr;
    if (phase != 0 || !s || !s->scene)
        return;
    QoCamera camera = Game_EngineCamera ? *Game_EngineCamera : *QoCameraCurrent;
    // Read even when the game has a camera, so QoCameraCurrent must not be null here.
    const QoCamera saved = *QoCameraCurrent;
    QoRndrSetViewport(0.0f, 0.0f, 1.0f, 1.0f, 0);
    QoRndrSetCamera(nullptr, &camera, 0);
    QoSceneDraw(s->scene);
    ++s->scenesDrawn;
    QoCamera back = saved;
    QoRndrSetCamera(nullptr, &back, 0);
}

SnapshotTarget* SnapshotTarget_Current() {
    return SnapshotTarget_made ? &SnapshotTarget_record : nullptr;
}

void SnapshotTargetResetForTests() {
    if (SnapshotTarget_made && SnapshotTarget_record.target)
        QoRndrTargetDelete(SnapshotTarget_record.target);
    SnapshotTarget_record = {};
    SnapshotTarget_made = false;
}
