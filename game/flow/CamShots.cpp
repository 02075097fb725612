/*
 * Feeds scripted shots to the main camera through the shared cut request. CamShot_Queue appends to
 * a fixed array, and CamShot_Update moves the front shot into the request once no cut is active.
 * CameraCut_Start writes the same request directly, replacing a running cut without touching the
 * queue, so waiting shots resume after it.
 */
#include "game/flow/CamShots.h"

#include "davade/qocore/qoseams.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameCamera.h"
#include "game/framework/GameCamViews.h"

constinit CamShotView CamShot_View = {};
constinit uint8_t MiniCut_BlockByte = 0;

namespace {

struct CamShotsState {
    CamShot queue[kCamShotQueueMax] = {};
    int32_t count = 0;
    int32_t fed = 0;
    CamShot current = {};
    bool hasCurrent = false;
};
constinit CamShotsState g_camShots;

// Squared distances order points as true distances do, so no root is needed: offsets 3, 4, 0 give
// 25.
float CamShots_distSqr(const QoVec& a, const QoVec& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

}  // namespace

int32_t CamShot_Queue(uint32_t flags, float distance, uint16_t angleX, uint16_t angleY,
                      uint16_t angleZ, const QoVec* target, const QoVec* cameraPoint,
                      const float values[kCamShotValues], float lead, float hold, int32_t key,
                      int32_t kind) {
    if (g_camShots.count >= kCamShotQueueMax)
        return 0;
    CamShot& s = g_camShots.queue[g_camShots.count++];
    // Slots are reused, so clearing first keeps an earlier shot's restore mark from carrying over.
    s = CamShot{};
    s.flags = flags;
    s.distance = distance;
    s.angles[0] = angleX;
    s.angles[1] = angleY;
    s.angles[2] = angleZ;
    s.target = target;
    s.targetPoint = target ? *target : QoVec{};
    s.cameraPoint = cameraPoint ? *cameraPoint : QoVec{};
    for (int32_t i = 0; i < kCamShotValues; ++i)
        s.values[i] = values ? values[i] : 0.0f;
    s.lead = lead;
    s.hold = hold;
    s.key = key;
    s.kind = kind;
    return 1;
}

void CamShot_SetRestore(int32_t on) {
    // The mark reaches a shot only while it waits; once CamShot_Update has taken it, this call
    // changes nothing for it.
    if (g_camShots.count > 0)
        g_camShots.queue[g_camShots.count - 1].restore = on ? 1 : 0;
}

void CamShot_Update() {
    if (GameCam_CutRequest.active || g_camShots.count <= 0)
        return;
    // Taken by value, because the shift below overwrites slot 0. With three shots queued, slots 1
    // and 2 move to 0 and 1 and the count becomes 2.
    const CamShot s = g_camShots.queue[0];
    for (int32_t i = 1; i < g_camShots.count; ++i)
        g_camShots.queue[i - 1] = g_camShots.queue[i];
    --g_camShots.count;
    QoSeamCall("CamShot_Update");
    GameCamCut& cut = GameCam_CutRequest;
    cut = GameCamCut{};
    cut.eye = s.cameraPoint;
    // The target is read again here, so a shot frames where it is now, not where it was when
    // queued. The pointer must therefore stay valid while the shot waits.
    cut.target = s.target ? *s.target : s.targetPoint;
    cut.start = 0.0f;
    // With the hold flag, a hold of 2.5 ends the cut at 2.5; a hold of 0 falls back to the
    // duration in values[1].
    cut.end = (s.flags & kCamShotHold) && s.hold > 0.0f ? s.hold : s.values[1];
    cut.blendIn = s.values[2];
    // Only the last shot of a sequence that asks for it blends back to the
    // previous view; the others cut to the next shot.
    cut.blendOut = s.restore ? s.values[3] : 0.0f;
    cut.active = 1;
    cut.followed[0] = s.target;
    g_camShots.current = s;
    g_camShots.hasCurrent = true;
    ++g_camShots.fed;
}

void CameraCut_Start(const QoVec* eye, const QoVec* target, int32_t, float start, float end,
                     float blendIn, float blendOut, int32_t followTarget, int32_t followCamera,
                     int32_t borders) {
    GameCamCut& cut = GameCam_CutRequest;
    // This all-empty call is the stop request. The active flag stays set and endNow is raised,
    // with the blend-out zeroed so the view does not ease back.
    if (!eye && !target && start == 0.0f && end == 0.0f && blendIn == 0.0f && blendOut == 0.0f) {
        if (cut.active) {
            cut.blendOut = 0.0f;
            cut.endNow = 1;
        }
        return;
    }
    cut = GameCamCut{};
    cut.eye = eye ? *eye : GameCam_Main.eye;
    cut.target = target ? *target : GameCam_Main.target;
    cut.start = start > 0.0f ? start : 0.0f;
    cut.end = end;
    cut.blendIn = blendIn;
    cut.blendOut = blendOut;
    // A follow flag counts only with a point: without one the pointer stays null and the flag
    // below becomes 0.
    cut.followed[0] = followTarget ? target : nullptr;
    cut.followed[1] = followCamera ? eye : nullptr;
    cut.followTarget = cut.followed[0] ? 1 : 0;
    cut.followCamera = cut.followed[1] ? 1 : 0;
    cut.borders = borders ? 1 : 0;
    cut.active = 1;
}

int32_t CamShot_Pending() { return g_camShots.count; }
int32_t CamShot_Fed() { return g_camShots.fed; }
// The pointer leads to a shared record that the next handed shot overwrites.
const CamShot* CamShot_Current() { return g_camShots.hasCurrent ? &g_camShots.current : nullptr; }

int32_t GameCam_Mode() {
    // Counting waiting shots keeps the mode at CAM_CUT in the gap between two shots of a sequence.
    if (GameCam_CutRequest.active || g_camShots.count > 0 || GameCam_Main.mode == CAM_CUT)
        return CAM_CUT;
    return GameCam_Main.mode == CAM_DOOR ? CAM_DOOR : 0;
}

void GameCam_UseViewNearestPoint(const QoVec* point, float a, float b) {
    // Written before the checks, so an early return leaves the main view chosen with the new blend
    // values.
    CamShot_View = CamShotView{0, a, b};
    const GameObject* p1 = PlayerCharacters[0];
    const GameObject* p2 = PlayerCharacters[1];
    if (!point || !p1 || !p2 || !GameCam_IsSplitBlendActive())
        return;
    CamShot_View.player =
        CamShots_distSqr(p1->pos, *point) < CamShots_distSqr(p2->pos, *point) ? 1 : 2;
}

void CamShotsResetForTests() {
    // The cut request is not reset here, so a cut already handed over stays active.
    g_camShots = CamShotsState{};
    CamShot_View = {};
    MiniCut_BlockByte = 0;
}
