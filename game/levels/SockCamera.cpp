// The follow camera's shot from the level's camera socks: the sock search
// evaluates the camera position and look point over the socks that hold the
// gathered characters' places (blending two partner socks), and the
// sock found gives the lags, blend time and shake. Without a sock set, or
// with the characters outside every sock, the shot is the level's default
// eye and target.
#include "game/flow/GameCamera.h"
#include "game/flow/gameflow.h"
#include "game/levels/SockSearch.h"
#include "game/levels/SockTable.h"

void GameCam_SockCameraShot(const QoVec*, bool, const GameCamFollowPoint* points, int32_t count,
                            GameCamera* camera, GameCamCorridorShot* out) {
    if (!out)
        return;
    const WorldInfo* world = WorldInfo_Current;
    *out = GameCamCorridorShot{};
    out->eye = world ? world->cameraEye : QoVec{0.0f, 2.0f, -5.0f};
    out->target = world ? world->cameraTarget : QoVec{};
    out->blendTime = kGameCamBlendDefault;
    out->eyeLag = world ? world->cameraEyeLag : 5.0f;
    out->angleLag = world ? world->cameraAngleLag : 5.0f;
    out->minShake = -1.0f;
    const SockSet* set = world ? world->sockSet : nullptr;
    if (!set || !points || count <= 0) {
        if (camera)
            camera->corridor = -1;
        return;
    }
    // The evaluation runs over the characters' places (the sock the camera
    // was in is the search's hint); its look point then moves by the focus
    // points' offset from the places, so that it looks at their focus.
    QoVec focus[kGameCamFollowPoints], places[kGameCamFollowPoints];
    const int32_t n = count < kGameCamFollowPoints ? count : kGameCamFollowPoints;
    QoVec shift = {};
    for (int32_t i = 0; i < n; ++i) {
        focus[i] = points[i].focus;
        places[i] = points[i].point;
        shift = QoVec{shift.x + (focus[i].x - places[i].x) / float(n),
                      shift.y + (focus[i].y - places[i].y) / float(n),
                      shift.z + (focus[i].z - places[i].z) / float(n)};
    }
    SockResult at = {};
    at.sock = camera ? camera->corridor : -1;
    at.segment = -1;
    SockEval eval = {};
    const QoVec fallback = out->eye;
    const int32_t inside =
        GameCam_EvalSocksBlended(set, &fallback, false, places, focus, n, &at, &eval);
    if (camera)
        camera->corridor = static_cast<int8_t>(inside ? at.sock : -1);
    if (!inside || at.sock < 0)
        return;
    const Sock& sock = set->records[at.sock];
    out->eye = eval.camera;
    out->target = QoVec{eval.look.x + shift.x, eval.look.y + shift.y, eval.look.z + shift.z};
    // The sock's seek rates are the lags, its blend time the blend time, a
    // positive "cam_shake" the minimum shake (the evaluation's averages).
    out->eyeLag = eval.values[0];
    out->angleLag = eval.values[1];
    out->blendTime = eval.values[2];
    out->minShake = eval.values[3] > 0.0f ? eval.values[3] : -1.0f;
    // Bit 12 of the sock's flags ("set_misc_2") is the no-shift flag the
    // pull-back reads.
    out->noShift = (sock.flags & kSockMisc2) ? 1 : 0;
}
